/*
 * Creates a uniquely named folder on construction and deletes it on destruction.
 */
#include "platform/testing/temp_folder.h"

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform::testing {

TempFolder::TempFolder() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    std::string pattern = base + "/tr-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = ::mkdtemp(buffer.data());
    assert(made && "TempFolder: cannot create a folder under the temporary directory.");
    if (made) path_ = made;
}

TempFolder::~TempFolder() {
    // The path is empty if creation failed in a build without asserts; there is then nothing to
    // remove.
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace platform::testing
