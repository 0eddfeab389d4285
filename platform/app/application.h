// Application information and actions: version, product name, platform, data and cache folders
// (XDG on Linux), screen size, safe area, dpi, orientation, memory size, the low-memory
// notification, internet reachability, open URL and quit.
// `AppInfo` is the engine's state (one per engine, so tests start fresh); the front end or a test
// sets what a device would report. `Application`, `Screen` and `SystemInfo` are static facades
// over the current engine's AppInfo.
// Depends on: core (engine, event, log), math (Rect), settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/math/rect.h"

namespace platform {

enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,  // a request, never a reported orientation
};

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

class AppInfo : public EngineService {
public:
    explicit AppInfo(Engine& engine);

    // ---- Identity. Version and product name come from the settings "app_version" (default
    // "1.0.0") and "product_name" (default "Tumbo Rocket").
    const std::string& version() const { return version_; }
    const std::string& productName() const { return productName_; }
    // The engine's platform name ("Linux" here; "Android" on a phone).
    const std::string& platform() const { return platform_; }
    void SetVersion(std::string version) { version_ = std::move(version); }
    void SetProductName(std::string name) { productName_ = std::move(name); }
    void SetPlatform(std::string name) { platform_ = std::move(name); }

    // ---- Folders, without a trailing separator, created on first use.
    // Data: $XDG_DATA_HOME (when absolute) or ~/.local/share, + "/" + the product name without
    // blanks. Cache: $XDG_CACHE_HOME or ~/.cache, + the same folder; it may be emptied by the
    // system at any time.
    std::string persistentDataPath();
    std::string temporaryCachePath();
    void SetPersistentDataPath(std::string path);
    void SetTemporaryCachePath(std::string path);
    // The folder rule, for tests: `base` is the XDG variable's value (may be empty), `home` $HOME.
    static std::string XdgFolder(std::string_view base, std::string_view home, std::string_view fallback,
                                 std::string_view productName);

    // ---- Screen (pixels, origin at the bottom left). Defaults: a 1080 x 1920 portrait phone
    // at 160 dpi whose safe area is the whole screen.
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    float dpi() const { return dpi_; }
    // The whole screen unless a safe area was set.
    Rect safeArea() const;
    ScreenOrientation orientation() const { return orientation_; }
    void SetScreenSize(int width, int height);
    void SetDpi(float dpi) { dpi_ = dpi; }
    void SetSafeArea(const Rect& area);
    void ClearSafeArea() { hasSafeArea_ = false; }
    // Raises onOrientationChanged when the orientation changes.
    void SetOrientation(ScreenOrientation orientation);
    Event<ScreenOrientation> onOrientationChanged;
    bool isFocused() const { return focused_; }
    void SetFocused(bool focused) { focused_ = focused; }

    // ---- Memory. From /proc/meminfo at start (0 when not reported); settable in tests.
    int systemMemorySize() const { return memoryMb_; }
    void SetSystemMemorySize(int megabytes) { memoryMb_ = megabytes; }
    // MemTotal of a /proc/meminfo text in megabytes; 0 when absent or unreadable.
    static int ParseMemInfoMegabytes(std::string_view meminfo);
    // The platform's low-memory notification; the front end or a test raises it.
    Event<> lowMemory;
    void RaiseLowMemory() { lowMemory.Invoke(); }

    // ---- Network. Until the front end or a test sets a value, the setting
    // "network_reachability" decides: "interfaces" (the default) answers from the machine's
    // network interfaces, "none", "carrier" and "lan" answer that value.
    NetworkReachability internetReachability() const;
    void SetInternetReachability(NetworkReachability r) {
        reachability_ = r;
        reachabilitySet_ = true;
    }
    // One network interface as the system lists it.
    struct NetworkInterface {
        std::string name;
        bool up = false;        // administratively up and running
        bool loopback = false;
        bool hasAddress = false;  // holds an IPv4 or IPv6 address
    };
    // Reachable through the local network when an interface other than loopback is up with an
    // address; otherwise not reachable.
    static NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces);
    // The machine's interfaces (getifaddrs); empty when they cannot be listed.
    static std::vector<NetworkInterface> ListNetworkInterfaces();

    // ---- Actions
    // Records the address and logs one line; no program is started with it. An empty address
    // does nothing.
    void OpenURL(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    void ClearOpenedUrls() { openedUrls_.clear(); }
    // Asks the engine to quit after this frame.
    void Quit();

private:
    Engine& engine_;
    std::string version_;
    std::string productName_;
    std::string platform_ = "Linux";
    std::string dataPath_;
    std::string cachePath_;
    bool dataCreated_ = false;
    bool cacheCreated_ = false;
    int width_ = 1080;
    int height_ = 1920;
    float dpi_ = 160;
    bool hasSafeArea_ = false;
    Rect safeArea_;
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    bool focused_ = true;
    int memoryMb_ = 0;
    NetworkReachability reachability_ = NetworkReachability::NotReachable;
    bool reachabilitySet_ = false;
    std::vector<std::string> openedUrls_;
};

// ---- Static facades over Engine::Current()'s AppInfo.
struct Application {
    static AppInfo& info();
    static std::string version();
    static std::string productName();
    static std::string platform();
    static std::string persistentDataPath();
    static std::string temporaryCachePath();
    static NetworkReachability internetReachability();
    static bool isFocused();
    static void OpenURL(std::string_view url);
    // True for an absolute "http://" or "https://" address (scheme in any case) with a host and
    // without blanks or control characters: the only addresses taken from outside input.
    static bool IsWebAddress(std::string_view url);
    static void Quit();
    static Event<>& lowMemory();
};

struct Screen {
    static int width();
    static int height();
    static float dpi();
    static Rect safeArea();
    static ScreenOrientation orientation();
};

struct SystemInfo {
    static int systemMemorySize();
};

}  // namespace platform
