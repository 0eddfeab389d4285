// The play script of the executable (--play-script FILE): a text file of steps that plays the
// game through its screens as a person would. Every tap and drag is a pointer press, moves and a
// release fed to the input at the element's screen rectangle, so the event system decides what
// they hit. At each screen change and each `expect` the player prints the screen's name and its
// visible texts. Lines (blank lines and lines starting with # are skipped):
//   tap PATH                           press and release at the centre of PATH
//   drag PATH from X,Y to X,Y in T     press, move and release over T seconds; X,Y are fractions
//                                      of PATH's rectangle from its lower-left corner
//   hold left|right T                  hold a finger on the left or right half for T seconds
//   wait T                             let T seconds pass
//   back                               the back key goes down and up
//   fly                                fly the run under way with the scripted pilot until booked
//   repeat runs until coins >= N (at most K)
//                                      runs from the menu's Play button until the bank holds N
//   leave card                         from the end-of-run card to the main menu
//   remember coins                     note the bank for a later `expect coins spent`
//   expect screen NAME | expect text TEXT | expect coins >= N | expect coins spent N |
//   expect upgrades N | expect costume NAME
// PATH starts at a screen object's name (any object of the scene, looked up by name), followed
// by child names: "MenuScreen/Navigation/PlayButton". A step waits up to 10 s of game time for its
// element to be there and tappable (and `expect screen` for its screen). A missing or
// untappable element, a failed expectation or a bad line stops the play with a message naming
// the line, the step and the path; Run then answers 2.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

class PlayScript {
public:
    enum class Kind { Tap, Drag, Hold, Wait, Back, Fly, RepeatRuns, LeaveCard, RememberCoins, ExpectScreen,
                      ExpectText, ExpectCoinsAtLeast, ExpectCoinsSpent, ExpectUpgrades, ExpectCostume };
    struct Step {
        int line = 0;
        std::string text;  // the line as written
        Kind kind = Kind::Wait;
        std::string path;   // tap, drag
        std::string name;   // the screen, text or costume expected; "left" or "right" for hold
        double from[2] = {0, 0}, to[2] = {0, 0};
        double seconds = 0;  // drag, hold, wait
        long number = 0;     // coins, upgrades
        long atMost = 0;     // repeat runs
    };

    // The script's steps, or nothing with `error` set to what is wrong and where.
    static std::optional<PlayScript> Load(const std::string& file, std::string& error);
    static std::optional<PlayScript> Parse(const std::string& text, const std::string& file, std::string& error);

    // Plays the steps on `engine` at a fixed frame time; 0 when every step passed (or `present`
    // answered false: the window closed), else 2. `present`, when given, runs around each frame
    // (a window's events before it, its picture after it).
    int Run(platform::Engine& engine, std::uint32_t seed, std::function<bool(bool before)> present = {}) const;

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::string file_;
    std::vector<Step> steps_;
};
