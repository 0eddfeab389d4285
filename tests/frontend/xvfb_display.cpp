/*
 * Finds the Xvfb program, starts it as a child process, points this process at it through
 * environment variables and opens SDL video there. All of this runs in the constructor of a
 * function-local static on the first XvfbDisplay call, and later calls only copy out the stored
 * result. A step that fails leaves ok false and its reason in why.
 */
#include "xvfb_display.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tests {
namespace {

// Tries the colon-separated directories in order: "/a:/b" gives "/a" with end 2, then start 3
// finds no further colon and takes the rest. Empty entries are passed over, and an empty result
// means not found.
std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        const std::size_t end = paths.find(':', start);
        const std::string dir = paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

struct Server {
    pid_t pid = -1;
    bool ok = false;
    std::string why;

    Server() {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) {
            why = "Xvfb is not installed (tools/setup.sh installs it): the window tests are skipped";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            why = "no pipe for Xvfb";
            return;
        }
        pid = ::fork();
        if (pid == 0) {
            // The server ends with the test program, after every exit handler that may still
            // talk to it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        // The parent's write end is closed by now, so a child that exits without writing makes
        // read return 0 and the loop ends with number empty instead of blocking.
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (pid < 0 || number.empty()) {
            why = "Xvfb did not start";
            return;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        ::setenv("LP_NUM_THREADS", "0", 1);
        // Held for the whole program, so the display and the GL driver stay loaded between tests.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("no video on the virtual display: ") + SDL_GetError();
            return;
        }
        ok = true;
    }
};

}  // namespace

bool XvfbDisplay(std::string& why) {
    // A failed start is kept too, so later tests get the same reason without another attempt.
    static Server server;
    why = server.why;
    return server.ok;
}

}  // namespace tests
