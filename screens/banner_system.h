// BannerSystem: a widget of three slots showing up to three promotional banners, picked from the
// earn, spend and promotion groups in a rotating, shuffled order (at most one earn and one spend
// banner per fill, promotions for the rest). The host registers banners by id (the object of that
// name below the child "Banners") with a tap action and an optional eligibility test; the remote
// setting "gameover-banner-" + id in lower case switches a banner off. Filled slots appear one
// after another with a sound, and the banner buttons can be linked into the controller navigation
// between the screen's top and bottom buttons. No screen of the game carries the widget; the
// scene "Showcase" hosts it through BannerShowcase.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"

namespace platform {
class SceneObject;
class Sprite;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace platform

class BannerSystem : public platform::Component {
public:
    enum class BannerType : int { Earn = 0, Spend = 1, Promo = 2 };
    static constexpr int NUM_BANNER_SLOTS = 3;

    class Banner {
    public:
        std::string ID;
        platform::Ref<platform::SceneObject> root;
        platform::Ref<platform::ui::Button> button;
        std::function<void()> onClick;
        std::function<bool(const Banner&)> eligibilityCheck;
        platform::Ref<platform::SceneObject> onAppear, onConsume;
        platform::Ref<platform::ui::Text> onAppearTxt, onConsumeTxt;

        // Off when the remote setting says so, else the host's test (true without one).
        bool eligible() const;
        // The banner sits in a slot: its object's parent is not "Banners".
        bool active() const;
        void SetActive(bool on);
        // A part shows exactly when its text is given; the button answers exactly with an appear text.
        void SetFillState(const std::optional<std::string>& appear, const std::optional<std::string>& consume);
        void SetVisibleState(bool show);
        // Restarts the banner's animations when it sits in a slot.
        void Flash();
        void SetBannerColor(const platform::Color& color);
        void SetButtonImage(std::shared_ptr<platform::Sprite> sprite);
        void SetButtonIcon(std::shared_ptr<platform::Sprite> sprite, const platform::Color& color);
        void Tap();
    };
    using BannerPtr = std::shared_ptr<Banner>;

    // Rotation state of one group, kept for the process.
    struct BannerGroup {
        std::vector<BannerPtr> banners;
        std::vector<int> indices;
        int lastBannerIndex = 0;
        // Takes the list; a permutation of another length is made anew (identity, shuffled).
        void Setup(const std::vector<BannerPtr>& list);
        void Shuffle();
        // Places eligible banners from the rotation position on until the tally reaches the
        // slot count, `request` banners were placed (a negative request has no limit) or the
        // group went round once.
        void Pick(BannerSystem& widget, int& tally, int request);
    };

    std::array<platform::Ref<platform::SceneObject>, NUM_BANNER_SLOTS> bannerSlots;
    float bannerSequenceDelay = 0.15f;
    static platform::Ref<platform::SceneObject> bannerRoot;
    static std::map<std::string, BannerPtr> banners;
    static BannerGroup earnBannerGroup, spendBannerGroup, promoBannerGroup;
    // Seeds the shuffles' generator; the UTC clock unless a test replaces it.
    static std::function<std::uint32_t()> seedSource;
    std::vector<BannerPtr> earn, spend, promo;
    std::function<void()> onRefresh;
    std::function<void(const std::string&)> onBannerAdded;
    bool setup = false;
    bool filled = false;
    bool entryAnimationComplete = false;

    BannerPtr AddBanner(BannerType type, const std::string& id, std::function<void()> onClick,
                        std::function<bool(const Banner&)> isEligible = {});
    void FillComplete(std::function<void(const std::string&)> onAdded = {});
    static void RemoveBanner(const BannerPtr& banner);
    void SetActive(bool on);

    static std::vector<platform::ui::Button*> GetValidButtons(const std::vector<platform::ui::Button*>* buttons);
    void RefreshControllerNavigation(const std::vector<platform::ui::Button*>* top,
                                     const std::vector<platform::ui::Button*>* bottom);

    void OnCreate() override;

    static void ResetForTests();

private:
    void Place(const BannerPtr& banner);
    platform::Routine EntryAnimation();
};

// The host of the widget in "Showcase": registers an earn, a spend and two promotion banners and
// fills the slots when first shown; a tap flashes the banner.
class BannerShowcase : public platform::Component {
public:
    void OnFirstFrame() override;
};
