// Starts a program with its environment overridden and its standard output (and, where asked, its
// error output) on a given descriptor. Shared by the tests that run the game's executable.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace test_support {

// Runs `program` with `args` in this process's environment less the names in `removed`, with each of
// `overrides` set. Returns the child's pid, or -1 when it did not start.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& overrides, int outputFd, bool errorsToOutput,
                   const std::vector<std::string>& removed = {});

}  // namespace test_support
