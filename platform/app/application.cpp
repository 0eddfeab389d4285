/*
 * Holds what the game can ask about its surroundings: version, folders, memory, screen, network
 * and opened addresses. AppInfo is an engine service that carries the state, and the static
 * Application, Screen and SystemInfo functions forward to the one belonging to the current engine.
 * Settings and environment are read when AppInfo is constructed, while folders are created when
 * their path is first asked for and reachability is worked out on each call.
 */
#include "platform/app/application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/log.h"
#include "platform/settings/settings.h"

namespace platform {
namespace {

// An unset variable becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') out += c;
    }
    return out;
}

int ReadMemInfo() {
    std::ifstream in("/proc/meminfo");
    if (!in) return 0;
    std::stringstream text;
    text << in.rdbuf();
    return AppInfo::ParseMemInfoMegabytes(text.str());
}

// The flag is set only on success, so a failed creation is logged and tried again on the next
// call, and the caller still gets the path. Once it is set, a folder deleted later is not made
// again.
void EnsureFolder(const std::string& path, bool& created) {
    if (created || path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        Log("Application: cannot create the folder " + path + " (" + ec.message() + ").");
        return;
    }
    created = true;
}

// Control characters would let an address forge log lines; they are shown escaped.
std::string Printable(std::string_view text) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass through unchanged instead of
    // comparing as negative.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "%";
            // High half first, then low: a line feed, 0x0A, becomes "%0A".
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

AppInfo::AppInfo(Engine& engine) : engine_(engine) {
    const Settings& settings = Settings::Global();
    version_ = settings.GetString("app_version", "1.0.0");
    productName_ = settings.GetString("product_name", "Tumbo Rocket");
    std::string home = Env("HOME");
    dataPath_ = XdgFolder(Env("XDG_DATA_HOME"), home, ".local/share", productName_);
    cachePath_ = XdgFolder(Env("XDG_CACHE_HOME"), home, ".cache", productName_);
    memoryMb_ = ReadMemInfo();
}

// A base that is not an absolute path is ignored, as the XDG rules ask. With home "/home/u",
// fallback ".cache" and product "My Game" the result is "/home/u/.cache/MyGame"; without a home
// the system's temporary folder is the root.
std::string AppInfo::XdgFolder(std::string_view base, std::string_view home, std::string_view fallback,
                               std::string_view productName) {
    std::string root;
    if (!base.empty() && base.front() == '/') {
        root = std::string(base);
    } else if (!home.empty()) {
        root = std::string(home) + "/" + std::string(fallback);
    } else {
        std::error_code ec;
        root = std::filesystem::temp_directory_path(ec).string();
        if (ec || root.empty()) root = "/tmp";
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root + "/" + WithoutBlanks(productName);
}

std::string AppInfo::persistentDataPath() {
    EnsureFolder(dataPath_, dataCreated_);
    return dataPath_;
}

std::string AppInfo::temporaryCachePath() {
    EnsureFolder(cachePath_, cacheCreated_);
    return cachePath_;
}

// Clearing the flag makes the next read create the new folder. The loop stops at one character so
// that "/" stays "/".
void AppInfo::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    dataPath_ = std::move(path);
    dataCreated_ = false;
}

void AppInfo::SetTemporaryCachePath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    cachePath_ = std::move(path);
    cacheCreated_ = false;
}

// Gives 0 when the entry or its number is missing. "MemTotal:  8192000 kB" gives 8192000 / 1024 =
// 8000.
int AppInfo::ParseMemInfoMegabytes(std::string_view meminfo) {
    std::size_t at = meminfo.find("MemTotal:");
    if (at == std::string_view::npos) return 0;
    std::size_t i = at + 9;
    while (i < meminfo.size() && (meminfo[i] == ' ' || meminfo[i] == '\t')) ++i;
    long long kb = 0;
    bool any = false;
    while (i < meminfo.size() && meminfo[i] >= '0' && meminfo[i] <= '9') {
        // Checked before the multiplication, so kb * 10 stays far below the limit of long long
        // however many digits follow.
        if (kb > (1LL << 50)) return 0;  // not a real memory size
        kb = kb * 10 + (meminfo[i] - '0');
        any = true;
        ++i;
    }
    if (!any) return 0;
    long long mb = kb / 1024;
    // The check above still lets through values whose megabytes exceed an int, so they are capped
    // here.
    return mb > 0x7fffffff ? 0x7fffffff : static_cast<int>(mb);
}

// Follows the screen size until SetSafeArea is called; from then on the given area is returned,
// even if the size changes.
Rect AppInfo::safeArea() const {
    if (hasSafeArea_) return safeArea_;
    return Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
}

void AppInfo::SetScreenSize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
}

void AppInfo::SetSafeArea(const Rect& area) {
    safeArea_ = area;
    hasSafeArea_ = true;
}

void AppInfo::SetOrientation(ScreenOrientation orientation) {
    if (orientation == orientation_) return;
    // Stored before the event, so a listener that reads the orientation sees the new one. Setting
    // the same value again raises no event.
    orientation_ = orientation;
    onOrientationChanged.Invoke(orientation);
}

void AppInfo::OpenURL(std::string_view url) {
    if (url.empty()) return;
    // The address is kept as given and only the log line is escaped. No browser is started here.
    openedUrls_.emplace_back(url);
    Log("Application.OpenURL: " + Printable(url));
}

void AppInfo::Quit() { engine_.Quit(); }

// ---------------------------------------------------------------------------------------------
// Facades

AppInfo& Application::info() { return Engine::Current().Service<AppInfo>(); }
std::string Application::version() { return info().version(); }
std::string Application::productName() { return info().productName(); }
std::string Application::platform() { return info().platform(); }
std::string Application::persistentDataPath() { return info().persistentDataPath(); }
std::string Application::temporaryCachePath() { return info().temporaryCachePath(); }
// A value set on the object wins, then the setting. Any other setting text, including the default
// "interfaces", leads to the live interface list, which can yield the local network or nothing but
// never the carrier.
NetworkReachability AppInfo::internetReachability() const {
    if (reachabilitySet_) return reachability_;
    const std::string mode = Settings::Global().GetString("network_reachability", "interfaces");
    if (mode == "none") return NetworkReachability::NotReachable;
    if (mode == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (mode == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
    return ReachabilityOf(ListNetworkInterfaces());
}

NetworkReachability AppInfo::ReachabilityOf(const std::vector<NetworkInterface>& interfaces) {
    for (const auto& i : interfaces) {
        if (i.up && !i.loopback && i.hasAddress) return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

// If the system call fails the list is empty, which ReachabilityOf reports as not reachable.
std::vector<AppInfo::NetworkInterface> AppInfo::ListNetworkInterfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    // getifaddrs lists an interface once per address (and once for its link): merge by name.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const NetworkInterface& i) { return i.name == a->ifa_name; });
        if (it == out.end()) {
            out.push_back({a->ifa_name});
            // Taken again because push_back may have moved the elements.
            it = out.end() - 1;
        }
        it->up = it->up || ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING));
        it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
        // ifa_addr can be null. Link-level entries have another family, so an interface without an
        // IPv4 or IPv6 address does not count as having one.
        const int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
        it->hasAddress = it->hasAddress || family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(list);
    return out;
}

NetworkReachability Application::internetReachability() { return info().internetReachability(); }
bool Application::isFocused() { return info().isFocused(); }
void Application::OpenURL(std::string_view url) { info().OpenURL(url); }

bool Application::IsWebAddress(std::string_view url) {
    auto startsWithIgnoringCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            // Only the address is lowered, so the prefix must be given in lower case.
            if (c != prefix[i]) return false;
        }
        return true;
    };
    std::size_t hostStart = 0;
    if (startsWithIgnoringCase("https://")) hostStart = 8;
    else if (startsWithIgnoringCase("http://")) hostStart = 7;
    else return false;
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#') return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}
void Application::Quit() { info().Quit(); }
Event<>& Application::lowMemory() { return info().lowMemory; }

int Screen::width() { return Application::info().screenWidth(); }
int Screen::height() { return Application::info().screenHeight(); }
float Screen::dpi() { return Application::info().dpi(); }
Rect Screen::safeArea() { return Application::info().safeArea(); }
ScreenOrientation Screen::orientation() { return Application::info().orientation(); }

int SystemInfo::systemMemorySize() { return Application::info().systemMemorySize(); }

}  // namespace platform
