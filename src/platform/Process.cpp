/*
 * Runs one external program to its end on the calling thread. The argument list becomes a
 * null-terminated argv, spawn file actions set up the child's descriptors and directory, and
 * waitpid's status decides between true and an error text. Failures all leave through fail, which
 * fills the caller's string if there is one and returns false.
 */
#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool runProcess(const std::vector<std::string>& arguments, const std::string& workingDir, std::string* error) {
    if (arguments.empty() || arguments[0].empty()) return fail(error, "no program given");

    // These pointers borrow the caller's strings, which outlive the spawn; the cast only satisfies
    // posix_spawnp's parameter type.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors this process opened (files, sockets, the console connection)
    // are none of the tool's business, whether or not they were opened close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (rc != 0) return fail(error, "cannot start " + arguments[0] + ": " + std::strerror(rc));

    int status = 0;
    // An interrupted wait is repeated, otherwise the child would be left unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail(error, std::string("waiting for child: ") + std::strerror(errno));
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return true;
        return fail(error, arguments[0] + " exited with status " + std::to_string(WEXITSTATUS(status)));
    }
    if (WIFSIGNALED(status)) {
        return fail(error, arguments[0] + " ended by signal " + std::to_string(WTERMSIG(status)));
    }
    return fail(error, arguments[0] + " ended abnormally");
}
