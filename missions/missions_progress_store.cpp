/*
 * Connects the missions engine to its stored data. Saving and loading build their three file names
 * from one base path and pass the same encryption flag, so the two must change together. Packaged
 * text is looked up separately, under the resource root.
 */
#include "missions/missions_progress_store.h"

#include <istream>
#include <iterator>
#include <vector>

#include "foundation/global.h"
#include "foundation/persist.h"
#include "foundation/quibix_io.h"
#include "missions/missions_system.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"

namespace missions {

std::string ProgressFileBase() { return QuibixIO::PersistentDataPath() + "/" + std::string(MissionsSystem::UserFileName); }

bool LoadProgressFile() {
    const std::string base = ProgressFileBase();
    return Persist::LoadDataOrBackup(
        base + ".dat", base + ".tmp", base + ".old",
        [](std::istream& in) {
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // ReadUserFile installs the record itself; its false answer marks this copy as
            // unreadable.
            return MissionsSystem::ReadUserFile(bytes);
        },
        /*encrypted=*/true, MissionsSystem::maxProgressFileBytes);
}

bool WriteProgressFile(std::span<const std::uint8_t> bytes) {
    const std::string base = ProgressFileBase();
    // The bytes are copied into an owned buffer because Save_ passes a temporary that is gone once
    // its statement ends.
    return Persist::SaveDataWithBackup(base + ".dat", base + ".tmp", base + ".old",
                                       Persist::Bytes(bytes.begin(), bytes.end()), /*encrypted=*/true);
}

std::optional<std::string> LoadPackagedText(std::string_view filename) {
    const auto root = Global::ResourceRoot();
    if (!root) {
        platform::Log("MissionsSystem: the packaged resource \"ResourceRoot\" is missing.");
        return std::nullopt;
    }
    const std::string path = *root + "/" + std::string(filename);
    if (platform::Resources::Exists(path)) return platform::Resources::LoadText(path);
    // For "missions.json" the second lookup is "missions" in the same folder.
    if (const auto dot = path.rfind('.'); dot != std::string::npos) {
        const std::string bare = path.substr(0, dot);
        if (platform::Resources::Exists(bare)) return platform::Resources::LoadText(bare);
    }
    return std::nullopt;
}

}  // namespace missions
