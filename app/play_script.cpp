/*
 * Turns a text script into a list of steps and plays them against the running engine through fed
 * touch and key events, as a player's hands would. Loading reads the file and parses it line by
 * line, stopping at the first bad line. Playing walks the steps in order; each one steps frames
 * itself, waiting up to a limit for elements or screens, and the first step that fails ends the
 * play with status 2. Frames have a fixed length, so waits are counted in frames and not in
 * wall-clock time.
 */
#include "app/play_script.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/scripted_pilot.h"
#include "foundation/quibix_extensions.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scenes/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "run/costume_database.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/upgrade_system.h"
#include "screens/game_screens.h"
#include "ui_toolkit/dynamic_dialog.h"
#include "ui_toolkit/popup_dialog.h"

using platform::SceneObject;
using platform::Vector2;

namespace {

// Seconds become frames by dividing by this and rounding: 0.5 s is 30 frames.
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kPatience = 10.0;      // seconds a step waits for its element or screen
constexpr double kLongestRun = 300.0;   // seconds a flown run may last
constexpr int kFinger = 1;              // the tapping finger (the pilot steers with finger 0)
// At 60 frames a second this is half a second, and every tap and drag pays it before the press.
constexpr int kSettleFrames = 30;       // frames an element stays put and reachable before a tap

// Splits at any run of whitespace. A blank line gives an empty list, so a caller that reads the
// first word must rule that out.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole text must be a number from 0 up to, but not including, 1e6: "1.5" passes, "1.5s" fails
// because strtod stops at the s. Empty text needs its own test, since strtod leaves `end` on the
// terminating zero there too. The range also turns away "inf" and "nan". `out` is written even
// when the answer is false.
bool Number(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0 && out < 1e6;
}

bool Whole(const std::string& text, long& out) {
    double v = 0;
    // Number keeps the value below 1e6, so the cast to long cannot overflow. "2.5" becomes 2,
    // differs from 2.5 and is refused; "1e3" passes as 1000.
    if (!Number(text, v) || v != static_cast<double>(static_cast<long>(v))) return false;
    out = static_cast<long>(v);
    return true;
}

// Reads "0.5,0.25" into 0.5 and 0.25. There can be no space around the comma, because the line was
// split into words before.
bool Pair(const std::string& text, double (&out)[2]) {
    const auto comma = text.find(',');
    return comma != std::string::npos && Number(text.substr(0, comma), out[0]) && Number(text.substr(comma + 1), out[1]);
}

// The rest of the line after the first `skip` words.
std::string Rest(const std::string& line, std::size_t skip) {
    // Each round moves `at` to the start of a word and then just past its end. With skip 2,
    // "expect text Play again" leaves "Play again"; spaces inside the rest are kept, those at its
    // ends are dropped.
    std::size_t at = 0;
    for (std::size_t i = 0; i < skip; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
    }
    at = line.find_first_not_of(" \t", at == std::string::npos ? line.size() : at);
    if (at == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(at, last - at + 1);
}

// Reads one line into `step`; the answer is what is wrong with it (empty when nothing).
std::string ParseStep(const std::string& line, PlayScript::Step& step) {
    using Kind = PlayScript::Kind;
    // The line must hold at least one word, because the first is read without a check. Parse skips
    // blank lines before calling here.
    const auto w = Words(line);
    const std::string& verb = w[0];
    // Answers false for a word that is not there, so the branches may ask about any position
    // before they know the length.
    auto is = [&](std::size_t i, const char* word) { return i < w.size() && w[i] == word; };
    if (verb == "tap") {
        if (w.size() != 2) return "tap takes one path";
        step.kind = Kind::Tap;
        step.path = w[1];
    } else if (verb == "drag") {
        // The word count is tested first; the reads of w[3], w[5] and w[7] after it rely on that.
        if (w.size() != 8 || !is(2, "from") || !is(4, "to") || !is(6, "in") || !Pair(w[3], step.from) ||
            !Pair(w[5], step.to) || !Number(w[7], step.seconds)) {
            return "drag is written: drag PATH from X,Y to X,Y in SECONDS";
        }
        step.kind = Kind::Drag;
        step.path = w[1];
    } else if (verb == "hold") {
        if (w.size() != 3 || !(is(1, "left") || is(1, "right")) || !Number(w[2], step.seconds)) {
            return "hold is written: hold left|right SECONDS";
        }
        step.kind = Kind::Hold;
        step.name = w[1];
    } else if (verb == "wait") {
        if (w.size() != 2 || !Number(w[1], step.seconds)) return "wait takes a number of seconds";
        step.kind = Kind::Wait;
    } else if (verb == "back" && w.size() == 1) {
        step.kind = Kind::Back;
    } else if (verb == "fly" && w.size() == 1) {
        step.kind = Kind::Fly;
    } else if (verb == "repeat") {
        // repeat runs until coins >= N (at most K)
        if (w.size() != 9 || !is(1, "runs") || !is(2, "until") || !is(3, "coins") || !is(4, ">=") ||
            !Whole(w[5], step.number) || !is(6, "(at") || !is(7, "most") || w[8].empty() || w[8].back() != ')' ||
            !Whole(w[8].substr(0, w[8].size() - 1), step.atMost)) {
            return "repeat is written: repeat runs until coins >= N (at most K)";
        }
        step.kind = Kind::RepeatRuns;
    } else if (verb == "leave" && is(1, "card") && w.size() == 2) {
        step.kind = Kind::LeaveCard;
    } else if (verb == "remember" && is(1, "coins") && w.size() == 2) {
        step.kind = Kind::RememberCoins;
    } else if (verb == "expect" && w.size() >= 3) {
        // Texts and costume names may hold spaces, so they are taken from the line itself and not
        // from the split words. A screen name is a single word.
        const std::string rest = Rest(line, 2);
        if (is(1, "screen") && w.size() == 3) {
            step.kind = Kind::ExpectScreen;
            step.name = w[2];
        } else if (is(1, "text")) {
            step.kind = Kind::ExpectText;
            step.name = rest;
        } else if (is(1, "coins") && is(2, ">=") && w.size() == 4 && Whole(w[3], step.number)) {
            step.kind = Kind::ExpectCoinsAtLeast;
        } else if (is(1, "coins") && is(2, "spent") && w.size() == 4 && Whole(w[3], step.number)) {
            step.kind = Kind::ExpectCoinsSpent;
        } else if (is(1, "upgrades") && w.size() == 3 && Whole(w[2], step.number)) {
            step.kind = Kind::ExpectUpgrades;
        } else if (is(1, "costume")) {
            step.kind = Kind::ExpectCostume;
            step.name = rest;
        } else {
            return "unknown expectation";
        }
    } else {
        return "unknown step '" + verb + "'";
    }
    return {};
}

// ---- What the player sees

void CollectTexts(SceneObject* root, std::vector<std::string>& out) {
    // A missing or hidden root adds nothing, so callers need not check it first.
    if (!root || !root->activeInHierarchy()) return;
    for (auto* text : root->GetComponentsInChildren<platform::ui::Text>()) {
        if (!text->isActiveAndEnabled() || text->text().empty()) continue;
        std::string t = text->text();
        // A label broken over two lines reads as one, so that a script, whose steps are single
        // lines, can name words on both sides of the break.
        for (char& c : t) {
            if (c == '\n') c = ' ';
        }
        out.push_back(std::move(t));
    }
}

// Searches the scene afresh on each call, so the pointers are meant for use before the next frame,
// in which a popup may go away.
std::vector<SceneObject*> ActivePopups(platform::Engine& engine) {
    std::vector<SceneObject*> out;
    for (SceneObject* root : engine.roots()) {
        for (auto* popup : root->GetComponentsInChildren<PopupDialog>()) {
            if (popup->sceneObject().activeInHierarchy()) out.push_back(&popup->sceneObject());
        }
    }
    return out;
}

// The screen open now: the switcher's screen, else the scene.
std::string BaseScreenName() {
    // Scenes without a switcher screen, such as one shown before the menus exist, are known by
    // their scene name.
    UIScreen* screen = UIScreenManager::currentScreen();
    return screen ? screen->screenName() : platform::SceneManager::Current().activeScene().name;
}

// The screen with any popup over it.
std::string ScreenName(platform::Engine& engine) {
    // Two popups over screen A give "A + B + C", in the order the scene holds them. The player
    // compares this string from frame to frame to notice a change.
    std::string name = BaseScreenName();
    for (SceneObject* popup : ActivePopups(engine)) name += " + " + popup->name();
    return name;
}

void PrintScreen(platform::Engine& engine, const char* why) {
    std::vector<std::string> texts;
    if (UIScreen* screen = UIScreenManager::currentScreen()) {
        CollectTexts(&screen->sceneObject(), texts);
    } else {
        for (SceneObject* root : engine.roots()) {
            // A root that holds a popup is left out whole here; the texts of active popups are
            // added below, and would otherwise be listed twice.
            if (!root->GetComponentInChildren<PopupDialog>(true)) CollectTexts(root, texts);
        }
    }
    for (SceneObject* popup : ActivePopups(engine)) CollectTexts(popup, texts);
    std::printf("%s %s:", why, ScreenName(engine).c_str());
    for (const auto& t : texts) std::printf(" \"%s\"", t.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

// Looks for `wanted` as a part of a single text, with case counting: "Play" is found in "Play
// again" but not in "PLAY". The texts come from the switcher's screen and the active popups.
bool TextVisible(platform::Engine& engine, const std::string& wanted) {
    std::vector<std::string> texts;
    if (UIScreen* screen = UIScreenManager::currentScreen()) CollectTexts(&screen->sceneObject(), texts);
    for (SceneObject* popup : ActivePopups(engine)) CollectTexts(popup, texts);
    for (const auto& t : texts) {
        if (t.find(wanted) != std::string::npos) return true;
    }
    return false;
}

// ---- Elements

SceneObject* FindNamed(SceneObject* root, const std::string& name) {
    // Depth first, with a parent before its children, and the first match wins whether it is
    // active or not.
    if (root->name() == name) return root;
    for (SceneObject* child : root->children()) {
        if (SceneObject* found = FindNamed(child, name)) return found;
    }
    return nullptr;
}

// The first part of the path may lie at any depth; what follows the slash is looked up from there.
// For "MenuScreen/Navigation/PlayButton", "MenuScreen" is searched for by name and
// "Navigation/PlayButton" is then handed to Find.
SceneObject* FindPath(platform::Engine& engine, const std::string& path) {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    // An active object of that name first, for names a scene holds twice.
    SceneObject* start = nullptr;
    for (SceneObject* root : engine.roots()) {
        SceneObject* found = FindNamed(root, first);
        // One candidate per root is weighed. An active one replaces an inactive one; between
        // equals the earlier root keeps its place.
        if (found && (!start || (found->activeInHierarchy() && !start->activeInHierarchy()))) start = found;
    }
    if (!start || slash == std::string::npos) return start;
    return start->Find(path.substr(slash + 1));
}

// The element's rectangle on the screen (pixels from the lower-left corner).
bool ScreenRect(SceneObject* object, platform::Rect& out) {
    auto* rect = object->GetComponent<platform::ui::RectTransform>();
    if (!rect) return false;
    auto* canvas = object->GetComponentInParent<platform::ui::Canvas>();
    platform::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
    // Corners 0 and 2 are taken as opposite ones, so their difference on the screen gives the
    // width and height.
    const auto corners = rect->GetWorldCorners();
    const Vector2 a = platform::ui::RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
    const Vector2 b = platform::ui::RectTransformUtility::WorldToScreenPoint(camera, corners[2]);
    out = platform::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
    return true;
}

// A press on a button often hits its label or image, which are children of it. Climbing the
// parents counts such a hit as the button's own; a null hit belongs to nothing.
bool IsWithin(SceneObject* hit, SceneObject* element) {
    for (SceneObject* o = hit; o; o = o->parent()) {
        if (o == element) return true;
    }
    return false;
}

// Why a press at `point` of the element would not reach it; empty when it would.
std::string Untappable(SceneObject* element, const Vector2& point) {
    // The answers complete a sentence about the element in the failure message. They run from the
    // plainest cause to the raycast, which needs an event system to ask.
    if (!element->activeInHierarchy()) return "it is not shown";
    // The component must sit on the named object itself, so a script's path has to end at the
    // button and not at the label inside it.
    auto* selectable = element->GetComponent<platform::ui::Selectable>();
    if (!selectable) return "it takes no presses";
    if (!selectable->IsInteractable()) return "it is not interactable";
    platform::ui::EventSystem* events = platform::ui::EventSystem::current();
    if (!events) return "the scene has no event system";
    platform::ui::PointerEventData data(events);
    data.position = point;
    std::vector<platform::ui::RaycastResult> hits;
    events->RaycastAll(data, hits);
    if (hits.empty()) return "a press there hits nothing";
    // The first hit is taken as the one that would receive the press. Anything else there that is
    // not part of the element counts as a cover.
    SceneObject* top = hits.front().gameObject.get();
    if (!IsWithin(top, element)) return "it is covered by '" + (top ? top->name() : std::string("?")) + "'";
    return {};
}

// Plays one script once. All stepping of the engine goes through Frame, which is where the window
// is served and screen changes are printed; the steps are built from Until and Frames on top of
// it.
class Player {
public:
    // The pilot's seed is spread by a multiplication that wraps at 32 bits: seed 1 gives
    // 2654435762, seed 2 gives 1013904227. The same script seed thus starts the same pilot.
    Player(platform::Engine& engine, std::string file, std::uint32_t seed, std::function<bool(bool)> present)
        : engine_(engine), file_(std::move(file)), pilot_(seed * 2654435761u + 1u), present_(std::move(present)) {}

    int Run(const std::vector<PlayScript::Step>& steps) {
        // Set before the first frame, so that the screen the play starts on is not printed as a
        // change.
        lastScreen_ = ScreenName(engine_);
        for (const auto& step : steps) {
            step_ = &step;
            // Closing the window makes a waiting step fail as well, but that is the player's
            // choice and ends with status 0. A step that fails with the window open gives 2.
            if (!Play(step)) return closed_ ? 0 : 2;
            // Steps such as `wait` report success even when the window closed during them, so the
            // flag is read after each step too.
            if (closed_) return 0;
        }
        std::printf("play script done: coins %d, upgrade ranks %d/%d/%d/%d, costume %s, runs completed %d\n",
                    GameData::GetTotalCoinCount(), UpgradeSystem::upgradeRankFuel(), UpgradeSystem::upgradeRankThrust(),
                    UpgradeSystem::upgradeRankTurn(), UpgradeSystem::upgradeRankArmour(), CostumeName().c_str(),
                    GameData::GetNumberOfRunsCompleted());
        return 0;
    }

private:
    using Kind = PlayScript::Kind;

    static std::string CostumeName() {
        const CostumeData* data = CostumeDatabase::GetData(GameData::GetCostume());
        return data ? data->displayName.value_or(std::string("?")) : std::string("?");
    }
    // The sum over the four upgrades: ranks 2, 1, 0 and 3 count as 6.
    static int Upgrades() {
        return UpgradeSystem::upgradeRankFuel() + UpgradeSystem::upgradeRankThrust() + UpgradeSystem::upgradeRankTurn() +
               UpgradeSystem::upgradeRankArmour();
    }

    // Answers false so that a step can end with `return Fail(...)`. It reads `step_`, which Run
    // sets before it plays a step.
    bool Fail(const std::string& what) {
        PrintScreen(engine_, "screen at the failure:");
        std::fprintf(stderr, "tumbo_rocket: %s line %d (\"%s\"): %s\n", file_.c_str(), step_->line, step_->text.c_str(),
                     what.c_str());
        return false;
    }

    bool Stopped() { return closed_ || engine_.quitRequested(); }
    void Frame() {
        if (Stopped()) return;
        // True asks for the window's events before the frame, and a false answer means it was
        // closed: the engine is then not stepped. The call with false after the frame shows the
        // picture, and its answer is not used.
        if (present_ && !present_(true)) {
            closed_ = true;
            return;
        }
        engine_.Frame(kFrameTime);
        if (present_) present_(false);
        const std::string now = ScreenName(engine_);
        // Names are compared, not contents, so a label that changes on the same screen prints
        // nothing.
        if (now != lastScreen_) {
            lastScreen_ = now;
            PrintScreen(engine_, "screen");
        }
    }
    void Frames(double seconds) {
        for (long i = 0, n = std::lround(seconds / kFrameTime); i < n && !Stopped(); ++i) Frame();
    }
    // Steps frames until `done` holds, at most `seconds` of frames; answers whether it held.
    bool Until(const std::function<bool()>& done, double seconds = kPatience) {
        // `done` is asked before the first frame and once more after the last: 10 s means up to
        // 601 questions around 600 frames. Callers rely on being asked once between frames, since
        // Reach counts and Fly steers inside it.
        for (long i = 0, n = std::lround(seconds / kFrameTime); i <= n; ++i) {
            if (done()) return true;
            if (i == n || Stopped()) break;
            Frame();
        }
        return false;
    }

    // Waits for the element and a point of it that a press would reach.
    bool Reach(const std::string& path, const double (&at)[2], Vector2& point, SceneObject*& element) {
        std::string why = "it is missing";
        // A person taps an element that has settled: reachable at the same rectangle for a while.
        std::optional<platform::Rect> before;
        int settledFrames = 0;
        const bool ok = Until([&] {
            // Looked up again at each check, because the element may appear late or be replaced
            // while the screen builds up.
            element = FindPath(engine_, path);
            if (!element) {
                why = "it is missing";
                // Forgetting the rectangle makes the count start over when the element comes back,
                // even at the same place.
                before.reset();
                return false;
            }
            platform::Rect rect;
            if (!ScreenRect(element, rect)) {
                why = "it has no rectangle on the screen";
                return false;
            }
            // The first sighting has nothing to compare with, so it counts as 0. At least 30
            // frames pass before an element is accepted, and any movement sets the count back.
            const bool same = before && before->x == rect.x && before->y == rect.y && before->width == rect.width &&
                              before->height == rect.height;
            before = rect;
            // `at` is a fraction of the rectangle: with x 100 and width 200, 0.5 gives 200.
            point = {rect.x + rect.width * static_cast<float>(at[0]), rect.y + rect.height * static_cast<float>(at[1])};
            why = Untappable(element, point);
            settledFrames = why.empty() && same ? settledFrames + 1 : 0;
            // Replaces an empty reason only, so that a real obstacle is still the one named if the
            // wait runs out.
            if (why.empty() && settledFrames < kSettleFrames) why = "it is still moving or being uncovered";
            return why.empty();
        });
        if (!ok) return Fail("the element '" + path + "' cannot be tapped: " + why);
        return true;
    }

    bool Tap(const std::string& path) {
        Vector2 point;
        SceneObject* element = nullptr;
        const double centre[2] = {0.5, 0.5};
        if (!Reach(path, centre, point, element)) return false;
        auto& input = platform::Input::service();
        // Each event is fed before a frame that can take it in. Press and release therefore fall
        // into different frames.
        input.Feed(platform::InputEvent::TouchBegan(kFinger, point));
        Frame();
        // Something that moved over the element between press and release takes the release.
        const std::string why = Untappable(element, point);
        input.Feed(platform::InputEvent::TouchEnded(kFinger));
        Frame();
        if (!why.empty()) return Fail("the tap on '" + path + "' did not take: " + why);
        return true;
    }

    bool Drag(const PlayScript::Step& step) {
        Vector2 start;
        SceneObject* element = nullptr;
        if (!Reach(step.path, step.from, start, element)) return false;
        platform::Rect rect;
        // Measured once, before the press, so the end point stays fixed even if the element moves
        // along with the finger.
        ScreenRect(element, rect);
        const Vector2 end{rect.x + rect.width * static_cast<float>(step.to[0]),
                          rect.y + rect.height * static_cast<float>(step.to[1])};
        auto& input = platform::Input::service();
        input.Feed(platform::InputEvent::TouchBegan(kFinger, start));
        Frame();
        // At least one move is sent, so "in 0" still reaches the end point. Over 0.5 s there are
        // 30 moves, and the 15th lies halfway.
        const long n = std::max(1L, std::lround(step.seconds / kFrameTime));
        for (long i = 1; i <= n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            input.Feed(platform::InputEvent::TouchMoved(kFinger, {start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f}));
            Frame();
        }
        input.Feed(platform::InputEvent::TouchEnded(kFinger));
        Frame();
        return true;
    }

    bool Hold(const PlayScript::Step& step) {
        const float w = static_cast<float>(platform::Screen::width());
        const float h = static_cast<float>(platform::Screen::height());
        auto& input = platform::Input::service();
        // In a screen of 540 x 960 this presses at x 54 or 486 and y 288. Nothing is looked up
        // there: the step steers by the side of the screen, not by an element.
        input.Feed(platform::InputEvent::TouchBegan(kFinger, {step.name == "left" ? w * 0.1f : w * 0.9f, h * 0.3f}));
        Frames(step.seconds);
        input.Feed(platform::InputEvent::TouchEnded(kFinger));
        Frame();
        return true;
    }

    // Flies the run that is starting or under way until it is booked.
    bool Fly() {
        GameManager* manager = nullptr;
        // The run may still be starting after a tap on Play, so the step waits up to kPatience for
        // it.
        if (!Until([&] {
                manager = GameManager::instance.get();
                return manager && manager->gamePlaying;
            })) {
            return Fail("no run is under way");
        }
        // The end of the run is seen as a rise of this count, so the crash alone does not end the
        // step.
        const int booked = manager->runsBooked;
        pilot_.NewRun();
        const bool done = Until(
            [&] {
                // Fetched anew for each frame; while there is none, the step goes on waiting. The
                // condition also steers, once before each frame, and lets go whenever the rocket
                // is not flying.
                GameManager* m = GameManager::instance.get();
                if (!m) return false;
                if (m->runsBooked > booked) return true;
                RocketController* rocket = m->currentRocket.get();
                if (rocket && rocket->activeState == RocketState::Flying) pilot_.Fly(*rocket, platform::Time::time());
                else pilot_.Release();
                return false;
            },
            kLongestRun);
        // Needed after a timeout as well, or the pilot's finger could stay down into later steps.
        pilot_.Release();
        if (!done) return Fail("the run did not end");
        RocketController* rocket = manager->currentRocket.get();
        std::printf("run: height %.1f m, coins %d, crash %s\n", rocket ? rocket->greatestHeight : 0.0f,
                    GameData::GetTotalCoinCount() - manager->startingCoins, GameManager::CrashTypeName(manager->crashType));
        std::fflush(stdout);
        return true;
    }

    // The end-of-run card to the main menu. The card of today shows its results for 2 s and has
    // no button of its own, so the menu is opened once the results are up.
    // The card's count-up ends, an offer it shows is closed, and the card is left by its Menu
    // button: taps, as a player's.
    bool LeaveCard() {
        if (!Until([] {
                GameOverScreen* card = GameOverScreen::instance.get();
                return UIScreenManager::IsOnScreen<GameOverScreen>() && card && card->sequenceDone();
            })) {
            return Fail("no end-of-run card has finished counting up");
        }
        GameOverScreen* card = GameOverScreen::instance.get();
        // An open offer is closed by its own button first. Reach then waits for the Menu button to
        // be uncovered and to settle.
        if (card->popupRewardDialogue && card->popupRewardDialogue->active() &&
            !Tap("GameOverScreen/PopupOfferDialog/Dialog/Close")) {
            return false;
        }
        return Tap("GameOverScreen/Navigation/MenuButton");
    }

    bool RepeatRuns(const PlayScript::Step& step) {
        // The bank is read before each run, so one that already holds enough plays none. For 500
        // coins and at most 3 runs, a bank of 200 that grows to 350 and then 520 stops after two;
        // if it is still short after three, the step fails.
        for (long run = 0; GameData::GetTotalCoinCount() < step.number; ++run) {
            if (run == step.atMost) {
                return Fail("the bank holds " + std::to_string(GameData::GetTotalCoinCount()) + " coins after " +
                            std::to_string(run) + " runs");
            }
            // The card is left before the second and later runs. The first run therefore has to
            // start at the menu, and the last card stays up for the script to leave.
            if (run > 0 && !LeaveCard()) return false;
            if (!Tap("MenuScreen/Navigation/PlayButton") || !Fly()) return false;
        }
        return true;
    }

    // Prints the screen whether or not the expectation held, so the output shows what each one was
    // judged on.
    bool Expect(bool held, const std::string& otherwise) {
        PrintScreen(engine_, "expect");
        return held || Fail(otherwise);
    }

    // A false answer has been reported through Fail by the step or by one it calls, so Run prints
    // nothing more.
    bool Play(const PlayScript::Step& step) {
        switch (step.kind) {
            case Kind::Tap: return Tap(step.path);
            case Kind::Drag: return Drag(step);
            case Kind::Hold: return Hold(step);
            case Kind::Wait: Frames(step.seconds); return true;
            case Kind::Back: {
                auto& input = platform::Input::service();
                // Key down and key up get a frame each, as with a tap.
                input.Feed(platform::InputEvent::KeyDown(platform::KeyCode::Escape));
                Frame();
                input.Feed(platform::InputEvent::KeyUp(platform::KeyCode::Escape));
                Frame();
                return true;
            }
            case Kind::Fly: return Fly();
            case Kind::RepeatRuns: return RepeatRuns(step);
            case Kind::LeaveCard: return LeaveCard();
            case Kind::RememberCoins: remembered_ = GameData::GetTotalCoinCount(); return true;
            case Kind::ExpectScreen: {
                // Waited for in a statement of its own, so that the message below names the screen
                // as it is after the wait and not before it.
                const bool held = Until([&] { return BaseScreenName() == step.name || ScreenName(engine_) == step.name; });
                return Expect(held, "the screen is " + ScreenName(engine_) + ", not " + step.name);
            }
            case Kind::ExpectText:
                return Expect(Until([&] { return TextVisible(engine_, step.name); }), "no visible text holds \"" + step.name + "\"");
            case Kind::ExpectCoinsAtLeast:
                // Coins, upgrades and costume are judged at once, without waiting; a script that
                // needs time for them puts a `wait` before.
                return Expect(GameData::GetTotalCoinCount() >= step.number,
                              "the bank holds " + std::to_string(GameData::GetTotalCoinCount()) + " coins");
            case Kind::ExpectCoinsSpent: {
                // 800 remembered and 550 now make 250 spent. Coins earned in between lower the
                // figure, and without an earlier `remember coins` it counts from 0.
                const long spent = static_cast<long>(remembered_) - GameData::GetTotalCoinCount();
                return Expect(spent == step.number, std::to_string(spent) + " coins were spent");
            }
            case Kind::ExpectUpgrades:
                return Expect(Upgrades() == step.number, std::to_string(Upgrades()) + " upgrade ranks were bought");
            case Kind::ExpectCostume:
                // Compares the whole display name, with case counting, unlike the search for a
                // part in `expect text`.
                return Expect(CostumeName() == step.name, "the costume " + CostumeName() + " is equipped");
        }
        return Fail("unknown step");
    }

    platform::Engine& engine_;
    std::string file_;
    ScriptedPilot pilot_;
    // Points into the list given to Run, which has to outlive the play.
    const PlayScript::Step* step_ = nullptr;
    std::string lastScreen_;
    std::int32_t remembered_ = 0;
    // Empty when there is no window; Frame then just steps the engine.
    std::function<bool(bool)> present_;
    // Once set it stays set, and each later Frame does nothing.
    bool closed_ = false;
};

}  // namespace

std::optional<PlayScript> PlayScript::Load(const std::string& file, std::string& error) {
    // Binary mode leaves line ends as they are in the file; Parse takes off the carriage returns.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the play script '" + file + "'";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file, error);
}

std::optional<PlayScript> PlayScript::Parse(const std::string& text, const std::string& file, std::string& error) {
    PlayScript script;
    script.file_ = file;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and comments are counted too, so the numbers in messages match those of a
        // text editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        // A # starts a comment only as the first character after the indent; further on it belongs
        // to the step.
        if (first == std::string::npos || line[first] == '#') continue;
        Step step;
        step.line = number;
        step.text = line.substr(first);
        // `step.line` and `step.text` are set before this and kept, because a failure during the
        // play quotes them.
        if (std::string why = ParseStep(step.text, step); !why.empty()) {
            error = file + " line " + std::to_string(number) + " (\"" + step.text + "\"): " + why;
            return std::nullopt;
        }
        script.steps_.push_back(std::move(step));
    }
    return script;
}

int PlayScript::Run(platform::Engine& engine, std::uint32_t seed, std::function<bool(bool)> present) const {
    // Real time passes with the frames, so that real-time waits take as many frames as on a
    // device and a play is the same on every machine.
    engine.clocks().realSeconds = [start = engine.clocks().realSeconds(), &engine] { return start + engine.time().unscaledTime; };
    // The player's state lives for this call only, so the script stays unchanged and can be run
    // again.
    Player player(engine, file_, seed, std::move(present));
    return player.Run(steps_);
}
