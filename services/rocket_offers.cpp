/*
 * Registers upgrade and costume offers with OfferPopupController, shows one in a dialog on request
 * and reports how it was closed. Setup hands over each offer with an eligibility test and an
 * accept button. ShowAnOffer stores the dialog in static state and lets the controller choose; the
 * controller's callback, ShowOffer, takes the dialog from that state, so the storing has to come
 * first. Accepting runs the button's action, which fades the screen, resets the world and opens
 * the target screen. The close callback given to the dialog sends the analytics report.
 */
#include "services/rocket_offers.h"

#include <cstdint>
#include <utility>

#include "foundation/composite_format.h"
#include "foundation/translation.h"
#include "foundation/unicode_case.h"
#include "platform/core/time.h"
#include "run/audio_manager.h"
#include "run/costume_database.h"
#include "run/game_manager.h"
#include "screens/costume_screen.h"
#include "screens/fader.h"
#include "screens/upgrade_screen.h"
#include "services/analytics.h"
#include "ui_toolkit/dynamic_dialog.h"

// Indexed by the numeric value of UpgradeTab in BuildUpgradeDescriptionString, so the order here
// must follow the enum: reordering either one alone would name the wrong track in an offer.
const std::array<const char*, 4> RocketOffers::upgradeRankTranslationStrings = {
    "t9n:offerwall.upgrade.available.desc.fuel", "t9n:offerwall.upgrade.available.desc.thrust",
    "t9n:offerwall.upgrade.available.desc.turn", "t9n:offerwall.upgrade.available.desc.armor"};

// Held weakly so that a stored dialog is not kept alive by this class; ShowOffer locks it and
// shows nothing if it has gone.
std::weak_ptr<DynamicDialog> RocketOffers::popupDialog;
std::function<void(const std::string&, bool)> RocketOffers::OnFeedback;
std::function<void(bool)> RocketOffers::EnableInteraction;

namespace {

bool g_registered = false;

// Fades out, then opens `destination` while fading back in; the sound is left as it is.
void FadeInto(std::function<void()> destination) {
    Fader* fader = Fader::instance.get();
    if (!fader) {
        // Without a fader the screen still opens, at once and with no transition.
        destination();
        return;
    }
    fader->FadeOut(0.1f, false, [destination = std::move(destination)] {
        // The fader is looked up again instead of capturing the pointer from above, so one that
        // has gone by now is skipped and the destination still opens.
        if (Fader* f = Fader::instance.get()) f->FadeIn(0.1f, false);
        destination();
    });
}

// Shared first step of both accept actions: the world is reset before the new screen opens. The
// click sound plays even when there is no game manager to reset.
void LeaveToLaunchPad() {
    if (GameManager* manager = GameManager::instance.get()) manager->ResetWorld();
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select, 1, 1, false);
}

}  // namespace

bool RocketOffers::registered() { return g_registered; }

void RocketOffers::ResetForTests() {
    // Lets the next Setup register again. Offers already handed to OfferPopupController are not
    // removed here.
    g_registered = false;
    popupDialog.reset();
    OnFeedback = nullptr;
    EnableInteraction = nullptr;
}

void RocketOffers::Setup() {
    if (g_registered) return;
    // Set before the offers are added, so that a repeated call cannot register duplicates.
    g_registered = true;
    for (UpgradeTab tab : {UpgradeTab::Fuel, UpgradeTab::Power, UpgradeTab::Steer, UpgradeTab::Armour}) {
        AddUpgradeContextOffer(tab, [tab] { return UpgradeScreen::UpgradeAvailable(tab); }, kCooloffSeconds);
    }
    AddCostumeContextOffer(kCooloffSeconds);
}

std::string RocketOffers::BuildUpgradeDescriptionString(UpgradeTab tab) {
    const int i = static_cast<int>(tab);
    // A tab outside 0 to 3 gives an empty track name instead of reading past the table; the
    // sentence around it is still built.
    const std::string track = (i >= 0 && i < 4) ? Translation::Str(upgradeRankTranslationStrings[i]) : std::string();
    // CompositeFormat: a patched text with a bad placeholder shows what it can and never throws.
    return CompositeFormat::Format(Translation::Str("t9n:offerwall.upgrade.available.desc"), {UnicodeCase::ToLower(track)},
                                   Translation::CultureInfo());
}

void RocketOffers::AddUpgradeContextOffer(UpgradeTab tab, OfferPopupController::Predicate isEligible, float cooldown) {
    QuibixMessages::Popup popup;
    popup.head = "t9n:offerwall.upgrade.available";
    // Unlike the heading and the button label, which are passed on as translation keys, the body
    // is finished text, because the track name has to be inserted. It is therefore in the language
    // in effect at registration.
    popup.body = BuildUpgradeDescriptionString(tab);
    popup.icon = QuibixMessages::ImageInfo(std::string(OFFERS_DIRECTORY) + "upgrade", true);
    popup.buttons = std::vector<QuibixMessages::Popup::ButtonInfo>{
        {"t9n:offerwall.upgrade.available.accept", [tab] { FadeInto([tab] { OpenUpgradeScreen(tab); }); }}};
    OfferPopupController::AddOffer(kOfferTag, popup, std::move(isEligible), cooldown, 0);
}

void RocketOffers::AddCostumeContextOffer(float cooldown) {
    QuibixMessages::Popup popup;
    popup.head = "t9n:offerwall.costume.available";
    popup.body = "t9n:offerwall.costume.available.desc";
    popup.icon = QuibixMessages::ImageInfo(std::string(OFFERS_DIRECTORY) + "costume", true);
    popup.buttons = std::vector<QuibixMessages::Popup::ButtonInfo>{
        {"t9n:offerwall.costume.available.accept", [] { FadeInto([] { OpenCostumeScreen(); }); }}};
    OfferPopupController::AddOffer(
        kOfferTag, popup,
        [] {
            const CostumeData* entry = nullptr;
            // Only the yes or no counts here; the entry found is dropped, and OpenCostumeScreen
            // looks one up again when the offer is accepted.
            return CostumeDatabase::GetAnyCostumeAvailable(entry);
        },
        cooldown, 0);
}

bool RocketOffers::ShowAnOffer(std::shared_ptr<DynamicDialog> dialog, std::function<void(const std::string&, bool)> onFeedback,
                               std::function<void(bool)> enableInteraction) {
    popupDialog = dialog;
    OnFeedback = std::move(onFeedback);
    EnableInteraction = std::move(enableInteraction);
    if (!dialog) return false;  // nowhere to show one: no offer is used up
    return OfferPopupController::ShowAnOffer([](OfferPopupController::Offer& offer) { ShowOffer(offer); }, 0, 0);
}

// The dialog hands back the 0-based index of the pressed button and a negative result for a
// dismissal; the report counts buttons from 1 and anything below 1 as closed.
void RocketOffers::ShowOffer(OfferPopupController::Offer& offer) {
    auto dialog = popupDialog.lock();
    if (!dialog) return;
    const std::int64_t shownAt = platform::Time::utcNowMicros();
    // Tag, template and labels are copied because the callback below runs when the dialog closes
    // and must not depend on the offer reference still being valid.
    const std::string tag = offer.tag;
    const int templateId = offer.template_;
    std::vector<std::string> labels;
    if (offer.popup.buttons) {
        for (const auto& button : *offer.popup.buttons) labels.push_back(button.label);
    }
    dialog->Show(offer.popup, [tag, templateId, labels, shownAt](int index) {
        // With two buttons, index 1 becomes r = 2 and reports labels[1] as accepted; index -1
        // becomes 0 and reports "closed", not accepted. An index past the labels still counts as
        // accepted, with an empty label.
        const int r = index < 0 ? 0 : index + 1;
        const bool accepted = r >= 1;
        const std::string label = !accepted ? "closed" : (r - 1 < static_cast<int>(labels.size()) ? labels[r - 1] : "");
        // Integer division drops the fraction: a popup open for 2.9 seconds is reported as 2.
        const auto seconds = static_cast<std::int32_t>((platform::Time::utcNowMicros() - shownAt) / 1'000'000);
        Analytics::PopupOfferDismissed(tag, label, accepted, seconds, templateId);
    });
}

void RocketOffers::OpenUpgradeScreen(UpgradeTab tab) {
    LeaveToLaunchPad();
    // Chosen before the screen is opened, so that the tab is already in place when Open runs.
    UpgradeScreen::currentTab = tab;
    UIScreenManager::Open<UpgradeScreen>();
}

void RocketOffers::OpenCostumeScreen() {
    LeaveToLaunchPad();
    const CostumeData* entry = nullptr;
    // Nothing obtainable any more (not reachable while the popup is modal): no preselection.
    CostumeScreen::overrideIndex = CostumeDatabase::GetAnyCostumeAvailable(entry) && entry ? entry->index : -1;
    UIScreenManager::Open<CostumeScreen>();
}
