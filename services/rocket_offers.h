// RocketOffers: the game's in-context offers, registered with OfferPopupController at start-up:
// one per upgrade track (eligible while the next rank is affordable and below the maximum) and
// one for costumes (eligible while some costume can be obtained and is not yet owned). The
// end-of-run card asks for one at the end of its count-up; accepting fades the screen and opens
// the upgrade screen on that track or the costume screen on the first obtainable costume.
// Main thread only. Depends on: services (offer controller, analytics), ui_toolkit (dynamic
// dialog), screens (fader, upgrade and costume screens), run (game manager, upgrade rules,
// costume database).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "run/upgrade_system.h"
#include "services/offer_popup_controller.h"

class DynamicDialog;

class RocketOffers {
public:
    static constexpr const char* OFFERS_DIRECTORY = "res:Common/Offers/Images/";
    static constexpr const char* kOfferTag = "offers.upgrade.available";
    static constexpr float kCooloffSeconds = 180;
    static const std::array<const char*, 4> upgradeRankTranslationStrings;

    static std::weak_ptr<DynamicDialog> popupDialog;
    static std::function<void(const std::string&, bool)> OnFeedback;
    static std::function<void(bool)> EnableInteraction;

    // Registers the five offers; once per process (a second call does nothing).
    static void Setup();
    static bool registered();
    // Stores the three, then shows an offer of group 0 in `dialog`; true when one was shown.
    static bool ShowAnOffer(std::shared_ptr<DynamicDialog> dialog, std::function<void(const std::string&, bool)> onFeedback,
                            std::function<void(bool)> enableInteraction);
    static void ShowOffer(OfferPopupController::Offer& offer);
    static void OpenUpgradeScreen(UpgradeTab tab);
    static void OpenCostumeScreen();
    static void AddUpgradeContextOffer(UpgradeTab tab, OfferPopupController::Predicate isEligible, float cooldown);
    static void AddCostumeContextOffer(float cooldown);
    // The translated description with the track's name, lower-cased, in place of {0}.
    static std::string BuildUpgradeDescriptionString(UpgradeTab tab);

    static void ResetForTests();
};
