// LoadingBackground: the picture of a loading screen's image element. It shows the packaged
// default picture ("Common/DefaultLoadingScreen.jpg") and, once Setup() has read the list of the
// master configuration's "loadingScreenConfig" address, one remote picture each time the screen is
// shown while fetching the next one, in a shuffled rotation. All state but the element is shared
// by every instance. Nothing in the game calls Setup(); a host that does gets the rotation.
// Main thread only.
// Depends on: services (download cache, cloud config), platform (ui image, random).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

class DownloadCache;
namespace platform {
class Sprite;
namespace ui {
class Image;
}
}  // namespace platform

class LoadingBackground : public platform::Component {
public:
    static constexpr const char* kDefaultImage = "Common/DefaultLoadingScreen.jpg";
    static constexpr const char* kCacheName = "LoadingScreenImages";
    static constexpr int kCacheEntries = 10;

    static std::unique_ptr<DownloadCache> cache;
    static std::vector<std::string> filenames;
    static int index;
    static std::shared_ptr<platform::Sprite> loadedImage;
    static bool bInited;
    static bool bIniting;
    static bool bLoading;
    static bool bDisabled;

    platform::Ref<platform::ui::Image> display;

    static void Setup();
    static void LoadImage();
    static void Shuffle();
    static void LoadDefaultImage();
    // Clears the shared state (tests).
    static void ResetForTests();

    void OnCreate() override;
    void OnEnabled() override;

private:
    static void ReadList(const std::string& text);
    static void EndDisabled();
};

