// A host of the online services against a local game server: it starts network time, fills a
// bundle cache from the list the master configuration names (verifying every download), shows
// the loading picture and its remote rotation, loads a packaged picture through a resource
// loader, schedules the retention reminders through the Java notifier, starts the gaming
// services, raises host-only analytics events and reads the advert diagnostics overlay.
// Everything runs on loopback with scripted clocks; exits non-zero on a fault.
#include <chrono>
#include <functional>
#include <string>

#include "example_check.h"
#include "foundation/global.h"
#include "platform/android/java_notifier.h"
#include "platform/core/scene_object.h"
#include "platform/http/http_client.h"
#include "platform/http/http_date.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/sdk/sdk_log.h"
#include "platform/settings/settings.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/ad_configuration.h"
#include "services/ads_debugger.h"
#include "services/analytics.h"
#include "services/bundle_cache.h"
#include "services/cloud_config.h"
#include "services/gaming_services.h"
#include "services/loading_background.h"
#include "services/local_notifications.h"
#include "services/resource_loaders.h"
#include "services/time_checker.h"
#include "support/game_server.h"

using example::Check;
using test_support::Document;
using test_support::GameServer;

namespace {

platform::testing::TestEngine* engine = nullptr;

// One frame after every transfer and file read in flight has finished.
void Frame() {
    platform::http::Client::Shared().WaitForIdle(std::chrono::seconds(10));
    platform::WorkerPool::Shared().WaitForIdle();
    engine->Step();
}
bool PumpUntil(const std::function<bool()>& done, int frames = 30) {
    for (int i = 0; i < frames && !done(); ++i) Frame();
    return done();
}

std::string Png(int side) {
    platform::Texture2D texture(side, side);
    auto bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

std::string Md5(const std::string& s) {
    return BundleCache::CalcMD5String({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

struct CommonPicture : BaseAsyncResourceImageLoader {
    std::optional<std::string> GetResourceFormat() const override { return "Common/{0}"; }
};

}  // namespace

int main() {
    example::Start();
    platform::testing::TestEngine t;
    engine = &t;
    GameServer server;

    // ---- The server: master configuration, bundle list and bundles, pictures, time page.
    const std::string bundleA = std::string(300, 'a'), bundleB = "level data of the second bundle";
    const std::string list = R"({"items":[{"name":"levels/a","size":300,"md5":")" + Md5(bundleA) +
                             R"(","crc":1},{"name":"levels/b","size":)" + std::to_string(bundleB.size()) +
                             R"(,"md5":")" + Md5(bundleB) + R"(","crc":2}]})";
    server.Serve("/bundles/android.json", {GameServer::SignWithDevelopmentKey(list)});
    server.Serve("/bundles/levels/a", {bundleA, "application/octet-stream"});
    server.Serve("/bundles/levels/b", {bundleB, "application/octet-stream"});
    server.Serve("/pictures/one.png", {Png(8), "image/png"});
    server.Serve("/loading.json", {R"([{"uri":")" + server.url("/pictures/one.png") + R"("}])"});
    server.SetMaster(R"({"bundleRoot":")" + server.url("/bundles/") + R"(","loadingScreenConfig":")" +
                     server.url("/loading.json") + "\"}");
    const std::int64_t ahead = 300 * 1'000'000LL;  // the server's clock is five minutes ahead
    test_support::TestServer timeServer;
    timeServer.Get("/time", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Date", platform::http::FormatHttpDate(t.utcMicros() + ahead));
        res.set_content("ok", "text/plain");
    });
    server.Start();
    timeServer.Start();
    auto& settings = platform::Settings::Global();
    settings.Set("config_host", server.host());
    settings.Set(TimeChecker::kServerSetting, timeServer.url("/time"));

    t->CreateObject("Global")->AddComponent<Global>();

    // ---- Network time: the first frame checks; the offset is kept in time.dat.
    TimeChecker::Create();
    t.AdvanceUtc(0.001);
    PumpUntil([] { return TimeChecker::GetDifference() != TimeChecker::TimeSpan{0}; });
    const double offset = std::chrono::duration<double>(TimeChecker::GetDifference()).count();
    Check(offset > 299 && offset < 301, "network time: the offset is the server's five minutes");
    TimeChecker reread;
    Check(reread.LoadData() && reread.cachedDifference == TimeChecker::GetDifference(), "network time: kept in time.dat");

    // ---- Bundles: the list from the configuration, downloads verified and stored by digest.
    BundleCache cache("bundles");
    std::optional<std::string> listText;
    bool answered = false;
    CloudConfig::GetBundleConfig([&](std::optional<std::string> root, std::optional<std::string> text) {
        listText = text;
        answered = true;
        if (root) Check(*root == server.url("/bundles/"), "bundles: the root address of the configuration");
    });
    PumpUntil([&] { return answered; });
    Check(listText.has_value(), "bundles: the signed list verifies");
    Check(listText && !cache.SetConfig(*listText, server.url("/bundles/")), "bundles: the list is read");
    cache.Scan();
    Check(!cache.IsReady() && cache.GetRemainingDownloadSize() == 300 + static_cast<int>(bundleB.size()),
          "bundles: all missing at first");
    std::optional<bool> downloaded;
    cache.DownloadAll([&](bool ok) { downloaded = ok; });
    PumpUntil([&] { return downloaded.has_value(); });
    Check(downloaded == true && cache.IsReady(), "bundles: downloaded and verified");
    auto data = cache.LoadDataSync("levels/b");
    Check(data && std::string(data->begin(), data->end()) == bundleB, "bundles: the stored content");

    // ---- Loading pictures: the packaged default, then the remote rotation after Setup.
    auto* loading = t->CreateObject("LoadingScreen");
    auto* picture = loading->AddComponent<platform::ui::Image>();
    loading->AddComponent<LoadingBackground>();
    Check(picture->sprite() && picture->sprite()->name == LoadingBackground::kDefaultImage,
          "loading picture: the packaged default");
    LoadingBackground::Setup();
    PumpUntil([] { return LoadingBackground::bInited && !LoadingBackground::bLoading; });
    loading->SetActive(false);
    loading->SetActive(true);
    Check(picture->sprite() && picture->sprite()->texture()->width() == 8, "loading picture: the remote one");

    // ---- A resource loader: the same packaged picture, named after its object.
    auto* named = t->CreateObject("DefaultLoadingScreen.jpg");
    auto* namedImage = named->AddComponent<platform::ui::Image>();
    named->AddComponent<CommonPicture>();
    Frame();  // the loader disables the image at its first frame until the picture is there
    PumpUntil([&] { return namedImage->enabled(); });
    Check(namedImage->sprite() && namedImage->sprite()->texture()->width() == 540, "resource loader: the picture");

    // ---- Local notifications through the Java notifier.
    auto* reminders = TumboRocketLocalNotificationsService::Create();
    Frame();
    reminders->OnAppPause(true);
    const auto& scheduled = platform::android::JavaNotifier::scheduled;
    Check(scheduled.size() == 4 && scheduled[3].delayMillis == 30LL * 86'400'000LL,
          "notifications: four reminders, the last in 30 days");
    reminders->OnAppPause(false);
    Check(scheduled.empty(), "notifications: cleared in the foreground");

    // ---- Gaming services and host-only events.
    auto* services = t->CreateObject("GamingServices")->AddComponent<InitialiseGamingServices>();
    PumpUntil([&] { return services->finished; });
    Check(services->finished, "gaming services: started");
    platform::sdk::SdkLog::Clear();
    Analytics::RaceGhost();
    Analytics::SocialEvent("discord", "open");
    auto events = platform::sdk::SdkLog::Calls("engine-analytics");
    Check(events.size() == 2 && events[1].Arg("event") == "SocialEvent" && events[1].Arg("network") == "s:discord",
          "analytics: host-only events");

    // ---- The advert diagnostics overlay.
    AdsDebugger::getText = [] { return AdConfiguration::GetAdsDebugText(); };
    AdsDebugger::Activate();
    auto* overlay = t->CreateObject("AdsDebugger");
    auto* label = t->CreateObject("Text", overlay)->AddComponent<platform::ui::Text>();
    overlay->AddComponent<AdsDebugger>();
    AdConfiguration::maximumGames = 3;
    Frame();
    Check(label->text().find("runs = 3(") != std::string::npos &&
              label->text().find("showAdNow = False") != std::string::npos,
          "diagnostics: the five lines");
    AdsDebugger::TryPlayInterstitial();
    Check(AdConfiguration::gamesSinceAd == 1, "diagnostics: the interstitial test button");

    server.Stop();
    timeServer.Stop();
    platform::http::Client::Shared().WaitForIdle(std::chrono::seconds(10));
    return example::Result();
}
