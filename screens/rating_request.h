// The rating request of the end-of-run card. Every way out of the card goes through
// RatingRequest::Leave: the leave is counted in the preference "rounds", and at a count that the
// remote list "popup_increments" holds (and before the player agreed to rate) the card asks
// whether the player enjoys the game, then whether the player will rate it, and on a yes shows a
// five-star dialog: four or five stars open the store page, fewer a feedback mail. Only after the
// answers does the card leave. StarButton keeps the chosen number of stars.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "services/quibix_messages.h"

class DynamicDialog;

class StarButton : public platform::Component {
public:
    // The chosen number of stars, 0 while none is chosen; kept for the life of the process.
    static int rating;
    static const platform::Color kYellow;

    std::vector<platform::Ref<platform::SceneObject>> stars;  // in order; each carries a button
    platform::Ref<platform::SceneObject> sumbit;               // shown only while a rating is chosen

    // Star i (from 0) turns yellow below `value`, white from it on.
    void selected(int value);
    // Wires star i's button to selected(i + 1).
    void OnCreate() override;
    void OnFrame() override;
};

class RatingRequest : public platform::Component {
public:
    static constexpr const char* kGameName = "Tumbo Boostling";
    static constexpr const char* kRateUsPref = "rateus";
    static constexpr const char* kRoundsPref = "rounds";
    static constexpr const char* kFeedbackSetting = "feedback_email";
    static constexpr const char* kDefaultFeedback = "feedback@tumborocket.invalid";
    static constexpr double kShowDelay = 0.1;      // real seconds from building a dialog to showing it
    static constexpr double kThankYouDelay = 2.5;  // game seconds from the yes to the thank-you

    static platform::Ref<RatingRequest> instance;

    RatingRequest();
    ~RatingRequest() override;

    // The children "DynamicDialog_Like" and "DynamicDialog_Rate_Android".
    std::unique_ptr<DynamicDialog> likeUsPopup, androidRatePopup;
    std::function<void()> onFinish, onStopped;
    std::int64_t shownAtMicros = 0;  // UTC time the first question was shown

    // The entry point of every way out of the end card. Counts the leave in "rounds", runs the
    // rating flow when this count asks for it, and then `finish`. While a leave is under way
    // (from the press until `finish` has returned, or the flow stopped on a dismissed dialog)
    // further calls do nothing and answer false. `stopped` runs when a dismissed question ends
    // the flow without leaving, so a card with a guard of its own can let the next press in.
    static bool Leave(std::function<void()> finish, std::function<void()> stopped = {});
    static bool leaveUnderWay() { return leaving_; }
    // The counts list holds `rounds` and the player has not agreed to rate yet.
    static bool ShouldAsk(int rounds);

    // Starts the flow; `finish` runs once the answers let the card leave.
    void rateGamePopup(std::function<void()> finish, std::function<void()> stopped = {});
    void androidRatingPopup();
    // The feedback mail: "mailto:" + address + "?subject=" + ... + "&body=" + ..., blanks as %20.
    static std::string MailLink(const std::string& gameName, int rating);
    static void OpenMail(const std::string& gameName, int rating);
    static std::string MyEscapeURL(std::string_view text);

    void OnCreate() override;
    void OnDestroyed() override;

    static void ResetForTests();

private:
    // A button that reports its answer and lets the card leave.
    QuibixMessages::Popup::ButtonInfo Answer(const char* label, const char* offer, const char* answer, bool accepted);
    void ShowQuestion1();
    void ShowQuestion2();
    void ShowThankYou();
    // Shows `show` after the real-time delay of every dialog of the flow.
    void AfterDelay(std::function<void()> show);
    // Runs the card's finish action: the leave goes on.
    void FinishLeave();
    // A dialog closed without an answer: the card stays, and a later press leaves again.
    void StopFlow();
    std::int32_t SecondsSinceShown() const;

    static bool leaving_;
};
