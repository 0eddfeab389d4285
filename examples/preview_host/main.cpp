// Pictures of the costumes' rockets from the item preview system, which no code of the game
// calls: the packaged rig "TumboRocket/ItemPreview" renders the rocket of every costume of the
// catalogue off screen. With --window (where there is a display) a hidden window's renderer
// draws them and each picture must show its rocket; headless, each is transparent of the asked
// size. --out DIR writes them there as <costume id>.png. Exits non-zero on a fault.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "example_check.h"
#include "platform/core/engine.h"
#include "platform/frontend/window.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "run/costume_database.h"
#include "run/game_components.h"
#include "screens/item_preview.h"

using example::Check;

namespace {

// The share of the picture's pixels that are not transparent.
double OpaqueShare(const platform::Texture2D& picture) {
    const auto pixels = picture.GetPixels32();
    std::size_t opaque = 0;
    for (const auto& c : pixels) opaque += c.a > 0;
    return pixels.empty() ? 0 : static_cast<double>(opaque) / static_cast<double>(pixels.size());
}

}  // namespace

int main(int argc, char** argv) {
    example::Start();
    bool inWindow = false;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) inWindow = true;
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else {
            std::fprintf(stderr, "usage: example_preview_host [--window] [--out DIR]\n");
            return 2;
        }
    }
    platform::Engine engine;
    RegisterGameComponents();
    std::unique_ptr<platform::frontend::Window> window;
    if (inWindow) {
        platform::frontend::WindowOptions options;
        options.width = options.height = 64;
        options.hidden = true;
        options.audio = false;
        window = std::make_unique<platform::frontend::Window>(engine, options);
        if (!window->ok()) {
            std::printf("no window (%s): the pictures are drawn headless\n", window->error().c_str());
            window.reset();
        }
    }
    auto rig = platform::Resources::LoadTemplate("TumboRocket/ItemPreview");
    Check(rig && platform::Instantiate(engine, *rig), "the preview rig is packaged and builds");
    ItemPreviewSystem* system = ItemPreviewSystem::instance.get();
    Check(system != nullptr, "the rig carries the preview system");
    if (!system) return example::Result();
    if (!out.empty()) std::filesystem::create_directories(out);

    const auto& costumes = CostumeDatabase::data();
    Check(costumes.size() > 1, "the costume catalogue is read");
    const int size = ItemPreviewSystem::ITEM_TEX_SIZE_LOW_MEM;
    bool allSized = true, allAsExpected = true;
    for (std::size_t i = 0; i < costumes.size(); ++i) {
        const auto bytes =
            system->CreateItemTextureBytes(ItemPreviewSystem::ItemType::Rocket, static_cast<int>(i), -1, size, size);
        platform::Texture2D picture;
        const bool decoded = picture.LoadImage(bytes);
        allSized = allSized && decoded && picture.width() == size && picture.height() == size;
        const double share = OpaqueShare(picture);
        // A rocket covers a good part of its picture but not the corners; headless, nothing shows.
        const bool expected = window ? share > 0.1 && share < 0.8 && picture.GetPixel32(0, 0).a == 0 : share == 0;
        allAsExpected = allAsExpected && expected;
        const std::string id = costumes[i].id.value_or("costume" + std::to_string(i));
        std::printf("%s: %.0f%% of the picture shows the rocket\n", id.c_str(), share * 100);
        if (!out.empty()) {
            std::ofstream file(out + "/" + id + ".png", std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    Check(allSized, "every picture is a PNG of the asked size");
    Check(allAsExpected, window ? "every picture shows its rocket on a transparent ground"
                                : "without a front end every picture is transparent");
    Check(system->itemPreviewPool[ItemPreviewSystem::ItemType::Rocket].pool.size() == 1,
          "one pooled preview object served every picture");
    return example::Result();
}
