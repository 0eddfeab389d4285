// Where the missions engine meets the file and resource services: the progress file
// "user-missions" (.dat, .tmp, .old, encrypted) and the packaged configuration text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace missions {

// The progress file's base path: the persistent data folder + "/user-missions".
std::string ProgressFileBase();
// Loads the progress file or one of its copies through MissionsSystem::ReadUserFile; false when
// none reads (the caller then installs a new record).
bool LoadProgressFile();
// Hands a snapshot of the record to be written with backups; false when it was not accepted.
bool WriteProgressFile(std::span<const std::uint8_t> bytes);
// The packaged text resource ResourceRoot + "/" + filename, else the same path without its
// extension; nullopt when neither exists.
std::optional<std::string> LoadPackagedText(std::string_view filename);

}  // namespace missions
