/*
 * Rotates downloaded pictures behind loading screens, with the list, position and current sprite
 * shared by all instances. Setup fetches the configuration and then a JSON list through the cache;
 * ReadList stores the addresses and starts the first download. Enabling an instance shows the
 * sprite already held and then requests the next, so a download normally appears at a later
 * showing.
 */
#include "services/loading_background.h"

#include <nlohmann/json.hpp>

#include "platform/core/scene_object.h"
#include "platform/math/random.h"
#include "platform/resources/resources.h"
#include "platform/ui/image.h"
#include "services/cloud_config.h"
#include "services/download_cache.h"

std::unique_ptr<DownloadCache> LoadingBackground::cache;
std::vector<std::string> LoadingBackground::filenames;
int LoadingBackground::index = 0;
std::shared_ptr<platform::Sprite> LoadingBackground::loadedImage;
bool LoadingBackground::bInited = false;
bool LoadingBackground::bIniting = false;
bool LoadingBackground::bLoading = false;
bool LoadingBackground::bDisabled = false;

// Leaves set-up repeatable: bDisabled makes OnEnabled call Setup again, and the cleared bIniting
// lets that call past its guard.
void LoadingBackground::EndDisabled() {
    bDisabled = true;
    bIniting = false;
}

void LoadingBackground::Setup() {
    if (bIniting || bInited) return;
    cache = std::make_unique<DownloadCache>(kCacheName, true, kCacheEntries, false);
    // Set before the request, so that if the answer comes at once, EndDisabled or ReadList has the
    // last word on the flag.
    bIniting = true;
    CloudConfig::GetCurrent([](std::shared_ptr<const CloudConfig> config) {
        if (!config || !config->loadingScreenConfigUri || config->loadingScreenConfigUri->empty()) {
            EndDisabled();
            return;
        }
        cache->FetchText(*config->loadingScreenConfigUri, [](std::optional<std::string> text) {
            // A list that could not be had is tried again at the next showing.
            if (!text) {
                EndDisabled();
                return;
            }
            ReadList(*text);
        });
    });
}

void LoadingBackground::ReadList(const std::string& text) {
    auto list = nlohmann::ordered_json::parse(text, nullptr, false);
    // A faulty list stops the set-up for the rest of the process (it stays "running").
    if (!list.is_array()) return;
    std::vector<std::string> found;
    for (const auto& element : list) {
        if (!element.is_object()) return;
        auto uri = element.find("uri");
        if (uri == element.end()) continue;
        // An object without "uri" is skipped, but a "uri" that is not a string keeps its place as
        // an empty address: [{"uri":"a"},{},{"uri":5}] gives "a" and "".
        found.push_back(uri->is_string() ? uri->get<std::string>() : std::string());
    }
    filenames = std::move(found);
    if (filenames.empty()) {
        EndDisabled();
        return;
    }
    bInited = true;
    bIniting = false;
    bDisabled = false;  // a retry that found pictures shows them from now on
    LoadImage();
}

void LoadingBackground::LoadImage() {
    if (bLoading || filenames.empty() || !cache) return;
    // Reshuffles at the start of each round: with three pictures index runs 0, 1, 2, 0, and the
    // second 0 draws a new order.
    if (index == 0) Shuffle();
    bLoading = true;
    cache->FetchSprite(filenames[static_cast<std::size_t>(index)], [](std::shared_ptr<platform::Sprite> sprite) {
        // A fetch without a result stores null; OnEnabled then leaves the display as it is, and
        // the next OnCreate loads the default picture.
        loadedImage = std::move(sprite);
        bLoading = false;
        index = (index + 1) % static_cast<int>(filenames.size());
    });
}

void LoadingBackground::Shuffle() {
    const int n = static_cast<int>(filenames.size());
    for (int i = 0; i < n; ++i) {
        int j = platform::Random::Shared().Range(0, n);
        std::swap(filenames[static_cast<std::size_t>(i)], filenames[static_cast<std::size_t>(j)]);
    }
}

void LoadingBackground::LoadDefaultImage() {
    auto bytes = platform::Resources::LoadBytes(kDefaultImage);
    loadedImage = bytes ? DownloadCache::LoadSprite(*bytes, kDefaultImage) : nullptr;
}

void LoadingBackground::ResetForTests() {
    cache.reset();
    filenames.clear();
    index = 0;
    loadedImage.reset();
    bInited = bIniting = bLoading = bDisabled = false;
}

void LoadingBackground::OnCreate() {
    display = owner()->GetComponent<platform::ui::Image>();
    if (!loadedImage) LoadDefaultImage();
    if (display) display->SetSprite(loadedImage);
}

void LoadingBackground::OnEnabled() {
    if (bDisabled) {
        Setup();
        return;
    }
    // Shown before LoadImage, whose callback replaces loadedImage.
    if (loadedImage && display) display->SetSprite(loadedImage);
    if (bInited) LoadImage();
}
