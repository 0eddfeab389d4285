// Colour groups and palettes.
// UIColorGroup / UIColorGroupSet push one colour to lists of UI graphics and shadow effects
// whenever it changes. UIPaletteManager loads every palette data asset of the packaged folder
// "UIPalettes" into one lookup keyed "<palette name>.<ID>" (ordinal); UIPaletteGraphic colours
// its graphic from its key when enabled and whenever that key's colour is updated.
// Palette asset JSON: {"colors": [{"ID": "Accent", "color": [r, g, b, a]}, ...]}.
// Depends on: platform resources, ui (graphic, shadow), core events.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "platform/math/color.h"
#include "platform/resources/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/shadow.h"

class UIColorGroup : public platform::Component {
public:
    class ColorGroup {
    public:
        platform::Color color{1, 1, 1, 1};
        platform::Color lastColor{1, 1, 1, 1};
        std::vector<platform::Ref<platform::ui::Graphic>> elements;
        std::vector<platform::Ref<platform::ui::Shadow>> shadows;

        // Pushes `color` to every present element and shadow when it differs from lastColor.
        void SyncColor();
        void SetColor(const platform::Color& c);
        void AddElement(platform::ui::Graphic* element);
        void AddShadow(platform::ui::Shadow* shadow);
    };

    ColorGroup colorGroup;

    void SyncColor() { colorGroup.SyncColor(); }
    void SetColor(const platform::Color& c) { colorGroup.SetColor(c); }
    void AddElement(platform::ui::Graphic* element) { colorGroup.AddElement(element); }
    void AddShadow(platform::ui::Shadow* shadow) { colorGroup.AddShadow(shadow); }
    void OnFrame() override { SyncColor(); }
};

class UIColorGroupSet : public platform::Component {
public:
    std::vector<UIColorGroup::ColorGroup> colorGroups;

    // An index outside the groups is ignored.
    void SetColor(const platform::Color& color, int index);
    // Group i takes colors[i]; groups without a colour keep theirs.
    void SetColors(const std::vector<platform::Color>& colors);
    void OnFrame() override;
};

class UIPaletteData {
public:
    struct PaletteColor {
        std::string ID;
        platform::Color color;
    };

    std::string name;  // the asset's own name: the palette name
    std::vector<PaletteColor> colors;

    // From an asset's JSON; entries without a text "ID" or a colour of 3 or 4 numbers are
    // skipped with one log line each.
    static UIPaletteData FromJson(std::string name, const platform::Json& json);

    std::vector<std::pair<std::string, platform::Color>> GenerateData() const;
    static void RefreshMain();
    void OnEditorValidate();
};

class UIPaletteManager {
public:
    static UIPaletteManager& instance();
    static platform::Event<const std::string&> onPaletteColorUpdated;

    // Reloads every palette of "UIPalettes".
    static void Refresh();
    static bool TryGetColor(const std::string& key, platform::Color& color);
    // Magenta for a key that no palette defines.
    static platform::Color GetColor(const std::string& key);
    static std::vector<std::string> GetPaletteNames();
    static std::vector<std::string> GetKeyNames(const std::string& paletteName);
    static void OnPaletteUpdated(const UIPaletteData& data);

    void LoadPalettes();

    std::vector<UIPaletteData> data;
    std::unordered_map<std::string, platform::Color> colorLookup;

private:
    static std::unique_ptr<UIPaletteManager> _instance;
};

class UIPaletteGraphic : public platform::Component {
public:
    std::string key;
    std::string paletteID;
    std::string keyID;
    platform::Ref<platform::ui::Graphic> graphic;
    bool awake = false;

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnEditorValidate();
    void SyncColor();
    void OnPaletteColorUpdated(const std::string& updatedKey);

private:
    platform::Event<const std::string&>::Token token_ = 0;
};
