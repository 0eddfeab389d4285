/*
 * Runs the questions that can stand between the end card and leaving it. Leave counts the press,
 * then either calls the finish action at once or hands it to the live instance, which keeps it
 * while the questions pass through likeUsPopup one after another. An answer that ends the flow
 * goes through FinishLeave and a dismissed question through StopFlow; both release the static
 * leaving_ flag that turns further presses away. The star dialog runs beside this: it reads
 * StarButton::rating and has no say in whether the card leaves.
 */
#include "screens/rating_request.h"

#include <algorithm>
#include <utility>

#include "foundation/debug_overlay.h"
#include "foundation/global.h"
#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "services/ad_configuration.h"
#include "services/analytics.h"
#include "services/quibix_messages.h"
#include "ui_toolkit/dynamic_dialog.h"

using Popup = QuibixMessages::Popup;
using ButtonInfo = QuibixMessages::Popup::ButtonInfo;

// ---- StarButton

int StarButton::rating = 0;
const platform::Color StarButton::kYellow{1, 235 / 255.0f, 4 / 255.0f, 1};

void StarButton::OnCreate() {
    for (std::size_t i = 0; i < stars.size(); ++i) {
        platform::SceneObject* star = stars[i].get();
        auto* button = star ? star->GetComponent<platform::ui::Button>() : nullptr;
        // Captured by value, so the first star answers 1 and the fifth 5; 0 stays free to mean
        // that nothing is chosen.
        const int value = static_cast<int>(i) + 1;
        if (button) button->onClick.AddListener([this, value] { selected(value); });
    }
}

void StarButton::selected(int value) {
    rating = value;
    for (std::size_t i = 0; i < stars.size(); ++i) {
        platform::SceneObject* star = stars[i].get();
        auto* graphic = star ? star->GetComponent<platform::ui::Graphic>() : nullptr;
        if (graphic) graphic->SetColor(static_cast<int>(i) < value ? kYellow : platform::Color(1, 1, 1, 1));
    }
}

void StarButton::OnFrame() {
    // Compares first, so SetActive is called only on the frame where the button's state and the
    // rating disagree.
    if (platform::SceneObject* s = sumbit.get(); s && s->activeSelf() != (rating != 0)) s->SetActive(rating != 0);
}

// ---- RatingRequest

platform::Ref<RatingRequest> RatingRequest::instance;
bool RatingRequest::leaving_ = false;

// Constructor and destructor are defined here because the header only forward-declares
// DynamicDialog, and unique_ptr needs the complete type to delete it.
RatingRequest::RatingRequest() = default;
RatingRequest::~RatingRequest() = default;

void RatingRequest::OnCreate() {
    instance = this;
    likeUsPopup = std::make_unique<DynamicDialog>(QuibixExtensions::FindDescendant(&sceneObject(), "DynamicDialog_Like"));
    androidRatePopup =
        std::make_unique<DynamicDialog>(QuibixExtensions::FindDescendant(&sceneObject(), "DynamicDialog_Rate_Android"));
    // The option buttons answer with their index.
    for (DynamicDialog* dialog : {likeUsPopup.get(), androidRatePopup.get()}) {
        for (std::size_t i = 0; i < dialog->buttonBtns.size(); ++i) {
            if (auto* button = dialog->buttonBtns[i].get()) {
                // The closure keeps a bare pointer to the dialog, which likeUsPopup or
                // androidRatePopup owns.
                button->onClick.AddListener([dialog, i] { dialog->Hide(static_cast<int>(i)); });
            }
        }
    }
    if (auto* close = QuibixExtensions::Get<platform::ui::Button>(this, "DynamicDialog_Rate_Android/Margins/Dialog/Close")) {
        // Closing the star dialog sends nothing: no button answers the result -1.
        close->onClick.AddListener([this] { androidRatePopup->Hide(-1); });
    }
}

void RatingRequest::OnDestroyed() {
    // A newer instance may have registered itself already; its entry must survive the end of this
    // one.
    if (instance.get() == this) instance.reset();
    // The flag is static and outlives the component. A flow cut off by the card's destruction
    // would otherwise leave it set, and Leave would refuse every later press.
    leaving_ = false;
}

void RatingRequest::ResetForTests() {
    leaving_ = false;
    StarButton::rating = 0;
}

bool RatingRequest::ShouldAsk(int rounds) {
    const auto& counts = AdConfiguration::ratePopUpRounds;
    return !counts.empty() && std::find(counts.begin(), counts.end(), rounds) != counts.end() &&
           platform::PlayerPrefs::GetInt(kRateUsPref, 0) == 0;
}

// The new count is saved before the decision, so a leave counts even when its question is
// dismissed. With 2 stored, this call stores 3 and asks only if the list holds 3. Without an
// instance there is nobody to ask, and the card leaves directly.
bool RatingRequest::Leave(std::function<void()> finish, std::function<void()> stopped) {
    if (leaving_) return false;
    leaving_ = true;
    const int rounds = platform::PlayerPrefs::GetInt(kRoundsPref, 0) + 1;
    platform::PlayerPrefs::SetInt(kRoundsPref, rounds);
    platform::PlayerPrefs::Save();
    RatingRequest* request = instance.get();
    if (request && ShouldAsk(rounds)) {
        request->rateGamePopup(std::move(finish), std::move(stopped));
        return true;
    }
    if (finish) finish();
    // Cleared after finish has returned, so a call to Leave from inside finish is still refused.
    leaving_ = false;
    return true;
}

void RatingRequest::FinishLeave() {
    // Both callbacks are taken out of the members before finish runs, so neither can run a second
    // time for this leave.
    auto finish = std::move(onFinish);
    onFinish = nullptr;
    onStopped = nullptr;
    if (finish) finish();
    leaving_ = false;
}

void RatingRequest::StopFlow() {
    auto stopped = std::move(onStopped);
    onFinish = nullptr;
    onStopped = nullptr;
    // Unlike in FinishLeave, the flag falls before the callback, so stopped may itself begin a new
    // leave.
    leaving_ = false;
    if (stopped) stopped();
}

std::int32_t RatingRequest::SecondsSinceShown() const {
    // Whole seconds, cut off: 2,900,000 microseconds give 2. Only ShowQuestion1 sets the start, so
    // later answers are also measured from the first question.
    return static_cast<std::int32_t>((platform::Time::utcNowMicros() - shownAtMicros) / 1000000);
}

void RatingRequest::AfterDelay(std::function<void()> show) {
    // The action is passed as a parameter and not captured: a coroutine's parameters live in its
    // frame, while this lambda object is gone before the wait ends.
    platform::StartRoutine(*this, [](std::function<void()> then) -> platform::Routine {
        co_await platform::WaitForSecondsRealtime{kShowDelay};
        then();
    }(std::move(show)));
}

void RatingRequest::rateGamePopup(std::function<void()> finish, std::function<void()> stopped) {
    onFinish = std::move(finish);
    onStopped = std::move(stopped);
    AfterDelay([this] { ShowQuestion1(); });
}

QuibixMessages::Popup::ButtonInfo RatingRequest::Answer(const char* label, const char* offer, const char* answer,
                                                       bool accepted) {
    // The closure keeps the bare pointers, so offer and answer must outlive the popup; the callers
    // pass string literals.
    return ButtonInfo(label, [this, offer, answer, accepted] {
        Analytics::PopupOfferDismissed(offer, answer, accepted, SecondsSinceShown(), 0);
        FinishLeave();
    });
}

void RatingRequest::ShowQuestion1() {
    Popup popup;
    popup.body = Translation::Format("offerwall.enjoying.1", kGameName);
    popup.buttons = std::vector<ButtonInfo>{
        Answer("t9n:popup.no", "rate_us_p1", "decline", false),
        ButtonInfo("t9n:popup.yes", [this] { AfterDelay([this] { ShowQuestion2(); }); }),
    };
    popup.onAbort = [this] { StopFlow(); };
    shownAtMicros = platform::Time::utcNowMicros();
    likeUsPopup->Show(popup);
}

void RatingRequest::ShowQuestion2() {
    // The first yes is reported here and not in its button, so its time includes the delay between
    // the two dialogs.
    Analytics::PopupOfferDismissed("rate_us_p1", "accept", true, SecondsSinceShown(), 0);
    Popup popup;
    popup.body = Translation::Format("offerwall.enjoying.2", kGameName);
    popup.buttons = std::vector<ButtonInfo>{
        Answer("t9n:startscreen.xPromotion.no", "rate_us_p2", "decline", false),
        ButtonInfo("t9n:startscreen.xPromotion.yes",
                   [this] {
                       Analytics::PopupOfferDismissed("rate_us_p3", "accept", true, SecondsSinceShown(), 0);
                       // Stored on the yes, before a star is chosen. ShouldAsk is false from here
                       // on, even if the star dialog is closed unused.
                       platform::PlayerPrefs::SetInt(kRateUsPref, 1);
                       platform::PlayerPrefs::Save();
                       androidRatingPopup();
                       // The thank-you is timed from the yes and does not wait for the star
                       // dialog. Its button is what finally calls FinishLeave.
                       platform::StartRoutine(*this, [](RatingRequest* self) -> platform::Routine {
                           co_await platform::WaitForSeconds{kThankYouDelay};
                           self->AfterDelay([self] { self->ShowThankYou(); });
                       }(this));
                   }),
    };
    popup.onAbort = [this] { StopFlow(); };
    likeUsPopup->Show(popup);
}

void RatingRequest::ShowThankYou() {
    Popup popup;
    popup.body = "t9n:popup.thankyou";
    popup.buttons = std::vector<ButtonInfo>{Answer("t9n:popup.continue", "rate_us_p3", "accept", true)};
    popup.onAbort = [this] { StopFlow(); };
    likeUsPopup->Show(popup);
}

void RatingRequest::androidRatingPopup() {
    AfterDelay([this] {
        Popup popup;
        popup.head = "t9n:rating.rateus";
        popup.buttons = std::vector<ButtonInfo>{ButtonInfo("t9n:rating.submit", [] {
            // Read when the button is pressed, so the latest choice counts: 3 opens the mail, 4
            // the store.
            if (StarButton::rating < 4) OpenMail(kGameName, StarButton::rating);
            else Global::GoToStore();
        })};
        androidRatePopup->Show(popup);
    });
}

std::string RatingRequest::MyEscapeURL(std::string_view text) { return DebuggerScreen::MyEscapeURL(text); }

std::string RatingRequest::MailLink(const std::string& gameName, int rating) {
    const std::string address = platform::Settings::Global().GetString(kFeedbackSetting, kDefaultFeedback);
    // Subject and body are escaped separately, so the separators of the link itself stay intact. A
    // rating of 3 gives a body of "Rating: 3", an empty line and "Feedback :".
    return "mailto:" + address + "?subject=" + MyEscapeURL("Feedback for " + gameName) +
           "&body=" + MyEscapeURL("Rating: " + std::to_string(rating) + "\n\nFeedback :");
}

void RatingRequest::OpenMail(const std::string& gameName, int rating) {
    platform::Application::OpenURL(MailLink(gameName, rating));
}
