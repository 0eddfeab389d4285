/*
 * Fills a row of slots with banners and reveals them one after another. AddBanner ties a banner to
 * its child of "Banners" and files it by type; FillComplete then lets the groups pick eligible
 * banners, which Place moves into free slots before EntryAnimation shows them. The groups are
 * static, so their rotation outlives a single widget. OnCreate must come before AddBanner, which
 * needs bannerRoot, and the banners must be added before FillComplete.
 */
#include "screens/banner_system.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <utility>

#include "foundation/cloud_settings.h"
#include "foundation/quibix_extensions.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/random.h"
#include "platform/render/animator.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "run/audio_manager.h"
#include "screens/screen_helpers.h"
#include "ui_toolkit/sdf_image.h"
#include "ui_toolkit/ui_shapes.h"

using platform::SceneObject;
using platform::ui::Button;
using screen_helpers::SetActive;

// Parent of the banners that are not in a slot. Banner::active compares against it, so moving a
// banner here is what marks it as unplaced.
platform::Ref<SceneObject> BannerSystem::bannerRoot;
std::map<std::string, BannerSystem::BannerPtr> BannerSystem::banners;
BannerSystem::BannerGroup BannerSystem::earnBannerGroup;
BannerSystem::BannerGroup BannerSystem::spendBannerGroup;
BannerSystem::BannerGroup BannerSystem::promoBannerGroup;
// When set, it supplies the shuffle seed in place of the clock, which makes the order repeatable.
std::function<std::uint32_t()> BannerSystem::seedSource;

// ---- Banner

bool BannerSystem::Banner::eligible() const {
    // The ID "Earn-Coins" gives the key "gameover-banner-earn-coins". A remote false rules the
    // banner out before its own check is asked; an absent setting counts as true.
    std::string key = "gameover-banner-" + ID;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!CloudSettings::GetBoolean(key, true)) return false;
    return eligibilityCheck ? eligibilityCheck(*this) : true;
}

// Tells whether the banner has been placed, not whether it is visible: a hidden banner in a slot
// still counts.
bool BannerSystem::Banner::active() const {
    const SceneObject* r = root.get();
    return r && r->parent() != bannerRoot.get();
}

// The leading :: reaches the free helper, which this member's name would otherwise hide.
void BannerSystem::Banner::SetActive(bool on) { ::SetActive(root, on); }

// An absent value hides its part, while an empty string shows the part and leaves its text as it
// was. The button follows appear alone, so a banner showing just its consume part cannot be
// pressed.
void BannerSystem::Banner::SetFillState(const std::optional<std::string>& appear, const std::optional<std::string>& consume) {
    ::SetActive(onAppear, appear.has_value());
    if (auto* t = onAppearTxt.get(); t && appear && !appear->empty()) t->SetText(*appear);
    if (onConsume) {
        ::SetActive(onConsume, consume.has_value());
        if (auto* t = onConsumeTxt.get(); t && consume && !consume->empty()) t->SetText(*consume);
    }
    if (auto* b = button.get()) b->SetInteractable(appear.has_value());
}

// Swaps the two parts without touching their texts. A banner with no "OnConsume" child simply
// loses its appear part when show is false.
void BannerSystem::Banner::SetVisibleState(bool show) {
    ::SetActive(onAppear, show);
    if (onConsume) ::SetActive(onConsume, !show);
    if (auto* b = button.get()) b->SetInteractable(show);
}

void BannerSystem::Banner::Flash() {
    // Without this test, a banner resting under bannerRoot would be left switched on by the second
    // call below.
    if (!active()) return;
    SetActive(false);
    SetActive(true);
}

void BannerSystem::Banner::SetBannerColor(const platform::Color& color) {
    SceneObject* r = root.get();
    if (auto* image = r ? r->GetComponent<platform::ui::Image>() : nullptr) image->SetColor(color);
}

void BannerSystem::Banner::SetButtonImage(std::shared_ptr<platform::Sprite> sprite) {
    SceneObject* appear = onAppear.get();
    SceneObject* b = appear ? appear->Find("Button") : nullptr;
    if (auto* image = b ? b->GetComponent<platform::ui::Image>() : nullptr) image->SetSprite(std::move(sprite));
}

// The icon child is optional: without it the button's own image still takes the colour.
void BannerSystem::Banner::SetButtonIcon(std::shared_ptr<platform::Sprite> sprite, const platform::Color& color) {
    SceneObject* appear = onAppear.get();
    SceneObject* b = appear ? appear->Find("Button") : nullptr;
    if (!b) return;
    if (SceneObject* icon = b->Find("Image")) {
        if (auto* sdf = icon->GetComponent<SdfImage>()) sdf->SetSprite(std::move(sprite));
        icon->SetActive(true);
        if (auto* cycle = icon->GetComponent<ImageColourCycle>()) cycle->colorEnd = color;
    }
    if (auto* image = b->GetComponent<platform::ui::Image>()) image->SetColor(color);
}

void BannerSystem::Banner::Tap() {
    if (onClick) onClick();
    // The button is looked up after onClick, so the handler may remove it first.
    Button* b = button.get();
    if (auto* animator = b ? b->sceneObject().GetComponent<platform::Animator>() : nullptr) animator->SetTrigger("Normal");
}

// ---- Groups

void BannerSystem::BannerGroup::Setup(const std::vector<BannerPtr>& list) {
    banners = list;
    // The indices are positions in the list, so with an unchanged count the shuffled order carries
    // over to a new widget's banners. That keeps the rotation meaningful as long as banners are
    // added in the same order.
    if (indices.size() == banners.size()) return;
    indices.resize(banners.size());
    std::iota(indices.begin(), indices.end(), 0);
    Shuffle();
}

void BannerSystem::BannerGroup::Shuffle() {
    const int n = static_cast<int>(indices.size());
    // One or two banners keep their order, so two eligible ones picked singly simply alternate.
    if (n < 3) return;
    platform::Random random(seedSource ? seedSource() : static_cast<std::uint32_t>(platform::Time::utcNowMicros()));
    for (int i = 0; i < n; ++i) std::swap(indices[i], indices[random.Range(0, n)]);
}

// Places up to request banners, starting where the last call stopped. A request of -1 counts down
// and never meets 0, so that call ends when the slots are full or the position is back at the
// start. The groups share tally, which keeps their sum within NUM_BANNER_SLOTS.
void BannerSystem::BannerGroup::Pick(BannerSystem& widget, int& tally, int request) {
    const int n = static_cast<int>(banners.size());
    if (n == 0) return;
    const int start = lastBannerIndex;
    int p = start;
    while (tally < NUM_BANNER_SLOTS) {
        const BannerPtr& banner = banners[indices[p]];
        if (banner && banner->eligible()) {
            widget.Place(banner);
            ++tally;
            --request;
        }
        // The position moves on even past an ineligible banner. With three banners, a start at 1
        // and that one ineligible, position 2 is placed, the index wraps to 0 and the order is
        // shuffled before the return.
        lastBannerIndex = (lastBannerIndex + 1) % n;
        if (lastBannerIndex == 0) Shuffle();
        if (request == 0) return;
        p = lastBannerIndex;
        if (p == start) return;
    }
}

// ---- The widget

void BannerSystem::OnCreate() {
    if (setup) return;
    setup = true;
    SceneObject& self = sceneObject();
    // Slots are taken from the first children, so "Banners" has to stand after them.
    for (int i = 0; i < NUM_BANNER_SLOTS && i < static_cast<int>(self.childCount()); ++i) bannerSlots[i] = self.GetChild(i);
    bannerRoot = self.Find("Banners");
    banners.clear();
}

void BannerSystem::ResetForTests() {
    bannerRoot.reset();
    banners.clear();
    earnBannerGroup = {};
    spendBannerGroup = {};
    promoBannerGroup = {};
    seedSource = nullptr;
}

BannerSystem::BannerPtr BannerSystem::AddBanner(BannerType type, const std::string& id, std::function<void()> onClick,
                                                std::function<bool(const Banner&)> isEligible) {
    auto banner = std::make_shared<Banner>();
    banner->ID = id;
    banner->onClick = std::move(onClick);
    banner->eligibilityCheck = std::move(isEligible);
    // A banner without a matching child is still registered and can be picked; Place then reports
    // it but has nothing to move.
    SceneObject* root = bannerRoot ? bannerRoot->Find(id) : nullptr;
    banner->root = root;
    if (root) {
        banner->button = root->GetComponent<Button>();
        banner->onAppear = root->Find("OnAppear");
        banner->onAppearTxt = QuibixExtensions::Get<platform::ui::Text>(root, "OnAppear/Text");
        banner->onConsume = root->Find("OnConsume");
        banner->onConsumeTxt = QuibixExtensions::Get<platform::ui::Text>(root, "OnConsume/Text");
    }
    if (auto* b = banner->button.get()) {
        // A weak pointer keeps the listener from holding the banner alive. Tap reads onClick when
        // pressed, so a handler assigned after AddBanner works too.
        std::weak_ptr<Banner> weak = banner;
        b->onClick.AddListener([weak] {
            if (auto live = weak.lock()) live->Tap();
        });
    }
    switch (type) {
        case BannerType::Earn: earn.push_back(banner); break;
        case BannerType::Spend: spend.push_back(banner); break;
        case BannerType::Promo: promo.push_back(banner); break;
    }
    // A repeated id replaces the map entry, while the earlier banner stays in its type list.
    banners[id] = banner;
    return banner;
}

void BannerSystem::FillComplete(std::function<void(const std::string&)> onAdded) {
    // Stored before the picks because Place calls it, and dropped at the end so it reports banners
    // of this fill alone.
    onBannerAdded = std::move(onAdded);
    earnBannerGroup.Setup(earn);
    spendBannerGroup.Setup(spend);
    promoBannerGroup.Setup(promo);
    int tally = 0;
    earnBannerGroup.Pick(*this, tally, 1);
    spendBannerGroup.Pick(*this, tally, 1);
    // Promos come last and without a limit, so they also take the places left when no earn or
    // spend banner is eligible.
    promoBannerGroup.Pick(*this, tally, -1);
    filled = true;
    if (sceneObject().activeInHierarchy()) platform::StartRoutine(*this, EntryAnimation());
    if (onRefresh) onRefresh();
    onBannerAdded = nullptr;
}

void BannerSystem::Place(const BannerPtr& banner) {
    for (auto& slotRef : bannerSlots) {
        SceneObject* slot = slotRef.get();
        // A slot with a child is taken. If none is free, the banner stays where it is and is not
        // reported.
        if (!slot || slot->childCount() != 0) continue;
        if (SceneObject* root = banner->root.get()) {
            root->SetParent(slot, false);
            root->SetActive(true);
        }
        if (onBannerAdded) onBannerAdded(banner->ID);
        return;
    }
}

void BannerSystem::RemoveBanner(const BannerPtr& banner) {
    SceneObject* root = banner ? banner->root.get() : nullptr;
    if (!root) return;
    root->SetActive(false);
    // Leaving the slot empties it, so a later Place can use it again.
    root->SetParent(bannerRoot.get(), false);
}

void BannerSystem::SetActive(bool on) {
    sceneObject().SetActive(on);
    // Covers a fill made while the widget was inactive: FillComplete skipped the animation then,
    // so it starts here, after the object has been switched on.
    if (on && filled && !entryAnimationComplete) platform::StartRoutine(*this, EntryAnimation());
}

platform::Routine BannerSystem::EntryAnimation() {
    for (auto& slotRef : bannerSlots) {
        SceneObject* slot = slotRef.get();
        if (!slot) continue;
        // Occupied slots stay on with their content hidden; the others are switched off, which is
        // how the second loop knows to skip them.
        if (slot->childCount() == 1) slot->GetChild(0)->SetActive(false);
        else slot->SetActive(false);
    }
    for (auto& slotRef : bannerSlots) {
        SceneObject* slot = slotRef.get();
        if (!slot || !slot->activeSelf()) continue;
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_WooshIn, 1, 1, false);
        if (SceneObject* first = slot->GetChild(0)) first->SetActive(true);
        co_await platform::WaitForSeconds{bannerSequenceDelay};
    }
    // Set after the last slot, so an animation that did not reach its end is started again by the
    // next SetActive(true).
    entryAnimationComplete = true;
}

// ---- Controller navigation

std::vector<Button*> BannerSystem::GetValidButtons(const std::vector<Button*>* buttons) {
    std::vector<Button*> valid;
    if (!buttons) return valid;
    for (Button* b : *buttons) {
        if (b && b->sceneObject().activeSelf()) valid.push_back(b);
    }
    return valid;
}

// Links the slot buttons into a vertical chain and joins its ends to the middle buttons of the
// rows above and below. Slots are read up to the first empty one. A button that cannot be pressed
// is left out: with A, a disabled one and C, down from A leads to C and up from C to A.
void BannerSystem::RefreshControllerNavigation(const std::vector<Button*>* top, const std::vector<Button*>* bottom) {
    const std::vector<Button*> T = GetValidButtons(top);
    const std::vector<Button*> B = GetValidButtons(bottom);
    std::vector<Button*> slots;
    for (auto& slotRef : bannerSlots) {
        SceneObject* slot = slotRef.get();
        if (!slot || slot->childCount() == 0) break;
        Button* b = slot->GetComponentInChildren<Button>(true);
        slots.push_back(b && b->interactable() ? b : nullptr);
    }
    if (slots.empty()) return;
    std::vector<Button*> linked;
    for (Button* b : slots) {
        if (b) linked.push_back(b);
    }
    if (linked.empty()) return;
    std::vector<platform::ui::Navigation> nav;
    for (Button* b : linked) {
        // Starting from a copy keeps the links not set here, such as left and right, or the first
        // button's up link when the top row is empty.
        platform::ui::Navigation n = b->navigation;
        n.mode = platform::ui::Navigation::Mode::Explicit;
        nav.push_back(n);
    }
    // Integer division picks the middle: index 1 of three buttons, index 2 of four.
    if (!T.empty()) nav.front().selectOnUp = T[T.size() / 2];
    for (std::size_t i = 0; i + 1 < linked.size(); ++i) {
        nav[i].selectOnDown = linked[i + 1];
        nav[i + 1].selectOnUp = linked[i];
    }
    if (!B.empty()) nav.back().selectOnDown = B[B.size() / 2];
    for (std::size_t i = 0; i < linked.size(); ++i) linked[i]->navigation = nav[i];
    for (Button* b : T) {
        if (b->interactable()) b->navigation.selectOnDown = linked.front();
    }
    for (Button* b : B) {
        if (b->interactable()) b->navigation.selectOnUp = linked.back();
    }
}

// ---- The host in "Showcase"

void BannerShowcase::OnFirstFrame() {
    auto* widget = sceneObject().GetComponentInChildren<BannerSystem>(true);
    if (!widget) return;
    using Type = BannerSystem::BannerType;
    for (auto [type, id] : {std::pair{Type::Earn, "earn-coins"}, {Type::Spend, "spend-coins"}, {Type::Promo, "promo-costumes"},
                            {Type::Promo, "promo-upgrades"}}) {
        auto banner = widget->AddBanner(type, id, nullptr);
        // The banner owns onClick, so capturing a shared pointer would make it own itself and
        // never be freed.
        std::weak_ptr<BannerSystem::Banner> weak = banner;
        banner->onClick = [weak] {
            if (auto live = weak.lock()) live->Flash();
        };
    }
    widget->FillComplete();
}
