/*
 * Keeps the state of an advert service in memory: it logs SDK calls, counts load requests and
 * answers them as the public load settings say. Each load goes through RequestLoad, which either
 * queues an answer or holds the request until AnswerLoad names its outcome. Answers are closures
 * in queue_, run at the Input stage, where they update readiness and raise the events. A caller
 * therefore never gets its answer inside the call that asked for it.
 */
#include "platform/sdk/ad_sdk.h"

#include "platform/sdk/sdk_log.h"

namespace platform::sdk {
namespace {

constexpr const char* kService = "ad-mediation";

void Record(const char* method, std::vector<std::pair<std::string, std::string>> args = {}) {
    SdkLog::Record({kService, method, std::move(args)});
}

}  // namespace

AdSdk::AdSdk(Engine& engine) : engine_(engine) {
    // The hook captures this and must not outlive the object; the destructor removes it.
    hook_ = engine_.AddStageHook(Stage::Input, [this] { DeliverPending(); });
}

AdSdk::~AdSdk() { engine_.RemoveStageHook(hook_); }

AdSdk& AdSdk::Current() { return Engine::Current().Service<AdSdk>(); }

void AdSdk::Initialize() {
    Record("Initialize");
    Deliver([this] {
        // Set before the event, so its handlers already find the SDK initialized. Until that
        // delivery the flag is unchanged, even though Initialize has returned.
        initialized_ = true;
        onSdkInitialized.Invoke();
    });
}

// ---- Loads

void AdSdk::RequestLoad(AdKind kind, const std::string& adUnitId) {
    ++loadCounts_[kind];
    // The setting and the failure code are read at request time; changing them later does not
    // alter an answer already queued.
    switch (loadAnswer) {
        case LoadAnswer::Fail: QueueAnswer(kind, adUnitId, false, loadFailureCode); break;
        case LoadAnswer::Succeed: QueueAnswer(kind, adUnitId, true, 0); break;
        case LoadAnswer::Hold: held_.emplace_back(kind, adUnitId); break;
    }
}

void AdSdk::QueueAnswer(AdKind kind, const std::string& adUnitId, bool success, int code) {
    // The unit id is captured by value, because the caller's string may be gone when the answer is
    // delivered.
    Deliver([this, kind, adUnitId, success, code] {
        // Readiness is set before the event, so a loaded handler can show the advert at once. A
        // failure leaves the flag alone: a unit that was ready stays ready when a second load of
        // it fails.
        if (success) ready_[{kind, adUnitId}] = true;
        switch (kind) {
            case AdKind::Rewarded:
                success ? rewarded.loaded.Invoke(adUnitId) : rewarded.loadFailed.Invoke(adUnitId, code);
                break;
            case AdKind::Interstitial:
                success ? interstitial.loaded.Invoke(adUnitId) : interstitial.loadFailed.Invoke(adUnitId, code);
                break;
            case AdKind::AppOpen:
                success ? appOpen.loaded.Invoke(adUnitId) : appOpen.loadFailed.Invoke(adUnitId, code);
                break;
            case AdKind::Banner:
                success ? bannerLoaded.Invoke(adUnitId) : bannerLoadFailed.Invoke(adUnitId, code);
                break;
        }
    });
}

// Answers the oldest held request of this kind. With Rewarded A, Interstitial B and Rewarded C
// held, two calls for Rewarded answer A, then C; a third finds none and gives false. The events
// still wait for the next delivery.
bool AdSdk::AnswerLoad(AdKind kind, bool success, int errorCode) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first != kind) continue;
        // Copied out first, since erase destroys the element and invalidates the iterator.
        std::string unit = it->second;
        held_.erase(it);
        QueueAnswer(kind, unit, success, errorCode);
        return true;
    }
    return false;
}

// Counts requests, not answers, so held and failed loads are included; for banners, each
// CreateBanner counts as one.
int AdSdk::loadRequests(AdKind kind) const {
    auto it = loadCounts_.find(kind);
    return it == loadCounts_.end() ? 0 : it->second;
}

void AdSdk::Deliver(std::function<void()> event) { queue_.push_back(std::move(event)); }

void AdSdk::DeliverPending() {
    // Answers queued by these handlers wait for the next delivery.
    auto batch = std::move(queue_);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly
    // before handlers add to it.
    queue_.clear();
    for (auto& event : batch) {
        // Calling an empty std::function would throw.
        if (event) event();
    }
}

// ---- Full-screen adverts

void AdSdk::LoadRewardedAd(const std::string& adUnitId) {
    Record("LoadRewardedAd", {{"adUnitId", adUnitId}});
    RequestLoad(AdKind::Rewarded, adUnitId);
}

bool AdSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    auto it = ready_.find({AdKind::Rewarded, adUnitId});
    // A unit without an entry has never loaded and counts as not ready; find keeps the query from
    // adding one.
    return it != ready_.end() && it->second;
}

void AdSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
    Record("ShowRewardedAd", {{"adUnitId", adUnitId}, {"placement", placement}});
    // Cleared without a check of its earlier value; the unit is ready again only after another
    // load succeeds.
    ready_[{AdKind::Rewarded, adUnitId}] = false;  // a shown advert is used up
}

void AdSdk::LoadInterstitial(const std::string& adUnitId) {
    Record("LoadInterstitial", {{"adUnitId", adUnitId}});
    RequestLoad(AdKind::Interstitial, adUnitId);
}

bool AdSdk::IsInterstitialReady(const std::string& adUnitId) const {
    auto it = ready_.find({AdKind::Interstitial, adUnitId});
    return it != ready_.end() && it->second;
}

void AdSdk::ShowInterstitial(const std::string& adUnitId) {
    Record("ShowInterstitial", {{"adUnitId", adUnitId}});
    ready_[{AdKind::Interstitial, adUnitId}] = false;
}

void AdSdk::LoadAppOpenAd(const std::string& adUnitId) {
    Record("LoadAppOpenAd", {{"adUnitId", adUnitId}});
    RequestLoad(AdKind::AppOpen, adUnitId);
}

bool AdSdk::IsAppOpenAdReady(const std::string& adUnitId) const {
    auto it = ready_.find({AdKind::AppOpen, adUnitId});
    return it != ready_.end() && it->second;
}

void AdSdk::ShowAppOpenAd(const std::string& adUnitId) {
    Record("ShowAppOpenAd", {{"adUnitId", adUnitId}});
    ready_[{AdKind::AppOpen, adUnitId}] = false;
}

// ---- Banners

void AdSdk::CreateBanner(const std::string& adUnitId, int position) {
    Record("CreateBanner", {{"adUnitId", adUnitId}, {"position", std::to_string(position)}});
    RequestLoad(AdKind::Banner, adUnitId);
}

void AdSdk::SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) {
    // std::to_string writes six decimals, so opaque red is logged as
    // "1.000000,0.000000,0.000000,1.000000".
    Record("SetBannerBackgroundColor", {{"adUnitId", adUnitId},
                                        {"color", std::to_string(color.r) + "," + std::to_string(color.g) + "," +
                                                      std::to_string(color.b) + "," + std::to_string(color.a)}});
}

void AdSdk::ShowBanner(const std::string& adUnitId) {
    Record("ShowBanner", {{"adUnitId", adUnitId}});
    // Showing is tracked apart from loading: the flag turns true even while the banner's load is
    // unanswered.
    bannerShowing_[adUnitId] = true;
}

void AdSdk::HideBanner(const std::string& adUnitId) {
    Record("HideBanner", {{"adUnitId", adUnitId}});
    bannerShowing_[adUnitId] = false;
}

// Leaves only a log entry; no position is stored here.
void AdSdk::UpdateBannerPosition(const std::string& adUnitId, int position) {
    Record("UpdateBannerPosition", {{"adUnitId", adUnitId}, {"position", std::to_string(position)}});
}

bool AdSdk::IsBannerShowing(const std::string& adUnitId) const {
    auto it = bannerShowing_.find(adUnitId);
    return it != bannerShowing_.end() && it->second;
}

}  // namespace platform::sdk
