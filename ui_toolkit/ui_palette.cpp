/*
 * Colours UI graphics by two separate routes. Colour groups hold a colour and hand it to their
 * graphics and shadows once it differs from the last one pushed, which they check every frame.
 * Palettes are parsed from JSON into the manager's list, then flattened into one lookup that
 * palette graphics read by key. An edited palette rewrites its entries in that lookup and raises
 * an event for keys already there, on which enabled graphics holding that key read the lookup
 * again. The manager is created and loaded on the first call to instance().
 */
#include "ui_toolkit/ui_palette.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

using platform::Color;

// ================================================================================ Colour groups

void UIColorGroup::ColorGroup::SyncColor() {
    // Comparing with the last pushed colour keeps the per-frame call cheap, and also picks up code
    // that writes `color` directly instead of calling SetColor.
    if (color == lastColor) return;
    for (auto& e : elements) {
        // A reference that yields null is passed over but stays in the list.
        if (auto* g = e.get()) g->SetColor(color);
    }
    for (auto& s : shadows) {
        if (auto* sh = s.get()) sh->SetEffectColor(color);
    }
    lastColor = color;
}

void UIColorGroup::ColorGroup::SetColor(const Color& c) {
    color = c;
    SyncColor();
}

void UIColorGroup::ColorGroup::AddElement(platform::ui::Graphic* element) {
    elements.emplace_back(element);
    SyncColor();
}

void UIColorGroup::ColorGroup::AddShadow(platform::ui::Shadow* shadow) {
    shadows.emplace_back(shadow);
    SyncColor();
}

void UIColorGroupSet::SetColor(const Color& color, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= colorGroups.size()) return;
    colorGroups[static_cast<std::size_t>(index)].SetColor(color);
}

void UIColorGroupSet::SetColors(const std::vector<Color>& colors) {
    std::size_t n = std::min(colors.size(), colorGroups.size());
    for (std::size_t i = 0; i < n; ++i) colorGroups[i].SetColor(colors[i]);
}

void UIColorGroupSet::OnFrame() {
    for (auto& g : colorGroups) g.SyncColor();
}

// ================================================================================ Palette data

UIPaletteData UIPaletteData::FromJson(std::string name, const platform::Json& json) {
    UIPaletteData palette;
    palette.name = std::move(name);
    // Without a usable list the palette still keeps its name, so GetPaletteNames reports it
    // although it adds nothing to the lookup.
    if (!json.is_object() || !json.contains("colors") || !json["colors"].is_array()) {
        platform::Log("UIPaletteData: palette \"" + palette.name + "\" has no \"colors\" list.");
        return palette;
    }
    for (const auto& entry : json["colors"]) {
        const platform::Json* id = entry.is_object() && entry.contains("ID") ? &entry["ID"] : nullptr;
        const platform::Json* c = entry.is_object() && entry.contains("color") ? &entry["color"] : nullptr;
        // The pointer tests come first so that a missing field is not dereferenced; the loop below
        // relies on `ok` for the same reason.
        bool ok = id && id->is_string() && c && c->is_array() && (c->size() == 3 || c->size() == 4);
        if (ok) {
            for (const auto& v : *c) ok = ok && v.is_number();
        }
        if (!ok) {
            platform::Log("UIPaletteData: an entry of palette \"" + palette.name +
                          "\" needs a text \"ID\" and a \"color\" of 3 or 4 numbers; it is skipped.");
            continue;
        }
        // Three numbers mean opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1). Components are taken as
        // given, without clamping.
        Color color((*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(),
                    c->size() == 4 ? (*c)[3].get<float>() : 1.0f);
        palette.colors.push_back({id->get<std::string>(), color});
    }
    return palette;
}

// Builds the lookup keys: ID "Accent" in palette "Main" gives "Main.Accent".
std::vector<std::pair<std::string, Color>> UIPaletteData::GenerateData() const {
    std::vector<std::pair<std::string, Color>> out;
    out.reserve(colors.size());
    for (const auto& c : colors) out.emplace_back(name + "." + c.ID, c.color);
    return out;
}

void UIPaletteData::RefreshMain() { UIPaletteManager::Refresh(); }

void UIPaletteData::OnEditorValidate() { UIPaletteManager::OnPaletteUpdated(*this); }

// ============================================================================= Palette manager

std::unique_ptr<UIPaletteManager> UIPaletteManager::_instance;
platform::Event<const std::string&> UIPaletteManager::onPaletteColorUpdated;

UIPaletteManager& UIPaletteManager::instance() {
    if (!_instance) {
        _instance = std::make_unique<UIPaletteManager>();
        _instance->LoadPalettes();
    }
    return *_instance;
}

void UIPaletteManager::Refresh() { instance().LoadPalettes(); }

// Rebuilds list and lookup from scratch, so keys added through OnPaletteUpdated last only if an
// asset defines them. Raises no colour event.
void UIPaletteManager::LoadPalettes() {
    data.clear();
    for (auto& asset : platform::Resources::LoadAllJson("UIPalettes")) {
        data.push_back(UIPaletteData::FromJson(asset.name, asset.value));
    }
    colorLookup.clear();
    for (const auto& palette : data) {
        for (auto& [key, color] : palette.GenerateData()) {
            // Keys are meant to be unique: the first palette entry of a key is kept.
            if (!colorLookup.emplace(key, color).second) {
                platform::Log("UIPaletteManager: palette key \"" + key + "\" is defined twice; the first colour is kept.");
            }
        }
    }
}

bool UIPaletteManager::TryGetColor(const std::string& key, Color& color) {
    auto& lookup = instance().colorLookup;
    auto it = lookup.find(key);
    if (it == lookup.end()) {
        // A miss overwrites the caller's colour with transparent black, so the return value must
        // be checked before using it.
        color = Color(0, 0, 0, 0);
        return false;
    }
    color = it->second;
    return true;
}

Color UIPaletteManager::GetColor(const std::string& key) {
    Color c;
    return TryGetColor(key, c) ? c : Color::magenta();
}

std::vector<std::string> UIPaletteManager::GetPaletteNames() {
    std::vector<std::string> names;
    for (const auto& p : instance().data) names.push_back(p.name);
    return names;
}

std::vector<std::string> UIPaletteManager::GetKeyNames(const std::string& paletteName) {
    std::vector<std::string> ids;
    for (const auto& p : instance().data) {
        // The scan does not stop at the first match: palettes sharing a name all contribute. The
        // IDs come back without the palette prefix, and an unknown name gives an empty list.
        if (p.name != paletteName) continue;
        for (const auto& c : p.colors) ids.push_back(c.ID);
    }
    return ids;
}

// Changes the lookup only, not the stored palette list. A key seen for the first time is added
// without an event.
void UIPaletteManager::OnPaletteUpdated(const UIPaletteData& data) {
    auto& lookup = instance().colorLookup;
    for (const auto& [key, color] : data.GenerateData()) {
        auto it = lookup.find(key);
        if (it != lookup.end()) {
            // The colour must be stored before the event, because listeners read it back through
            // TryGetColor.
            it->second = color;
            onPaletteColorUpdated.Invoke(key);
        } else {
            lookup.emplace(key, color);
        }
    }
}

// ============================================================================= Palette graphic

void UIPaletteGraphic::OnCreate() {
    graphic = sceneObject().GetComponent<platform::ui::Graphic>();
    awake = true;
}

void UIPaletteGraphic::OnEnabled() {
    // The handler captures `this`, so the token has to be kept and removed in OnDisabled.
    token_ = UIPaletteManager::onPaletteColorUpdated.Add([this](const std::string& k) { OnPaletteColorUpdated(k); });
    // Catches up on colour changes made while this component was disabled and not listening.
    SyncColor();
}

void UIPaletteGraphic::OnDisabled() {
    UIPaletteManager::onPaletteColorUpdated.Remove(token_);
    token_ = 0;
}

void UIPaletteGraphic::OnEditorValidate() {
    // Before OnCreate has run, `graphic` has not been looked up yet.
    if (awake) SyncColor();
}

void UIPaletteGraphic::SyncColor() {
    if (key.empty()) return;
    Color c;
    // An empty or unknown key leaves the graphic's present colour untouched.
    if (!UIPaletteManager::TryGetColor(key, c)) return;
    if (auto* g = graphic.get()) g->SetColor(c);
}

void UIPaletteGraphic::OnPaletteColorUpdated(const std::string& updatedKey) {
    if (updatedKey == key) SyncColor();
}
