/*
 * Builds the child's environment and arguments as strings, then starts it with posix_spawn,
 * leaving the caller to wait for the returned pid.
 */
#include "support/game_spawn.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace test_support {

pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& overrides, int outputFd, bool errorsToOutput,
                   const std::vector<std::string>& removed) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Overridden names are skipped here and added below, so none appears twice. A name that is
        // both removed and overridden ends up set.
        if (overrides.count(name) == 0 && std::find(removed.begin(), removed.end(), name) == removed.end())
            envText.push_back(entry);
    }
    for (const auto& [name, value] : overrides) envText.push_back(name + "=" + value);
    std::vector<std::string> argText = {program};
    argText.insert(argText.end(), args.begin(), args.end());

    // These arrays point into the strings of argText and envText, which must not change from here
    // until the spawn. Both lists end with a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Carried out in the child, so this process keeps its own output.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    if (errorsToOutput) posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    pid_t pid = -1;
    // The program is taken as a path, with no search through PATH.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace test_support
