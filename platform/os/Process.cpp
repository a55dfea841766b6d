/*
 * Starts programs, turns their end into one integer, and passes files and addresses to a desktop
 * handler. RunProcess is StartProcess followed by WaitProcess; a caller that uses StartProcess
 * alone must wait for the id itself, or the ended child stays in the process table. ShellOpen uses
 * the installed handler if there is one, else XdgOpen, which leaves the waiting to a detached
 * thread.
 */
#include "os/Process.h"

#include "os/Paths.h"
#include "os/Text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {
std::mutex g_handlerMutex;
DesktopHandler g_handler;

// For "mailto:x" the scan stops at the colon with i = 6, so it is an address; for "c:\x" it stops
// at i = 1.
bool IsAddress(const std::string& s) {
    // A scheme of two letters or more ("c:\x" is a drive, not a scheme).
    std::size_t i = 0;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.')) {
        ++i;
    }
    return i >= 2 && i < s.size() && s[i] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

bool XdgOpen(const std::string& target) {
    try {
        const int pid = StartProcess("xdg-open", {target});
        std::thread([pid] { WaitProcess(pid); }).detach(); // reaps it without holding the caller
        // Means only that xdg-open was started; its exit code is not looked at.
        return true;
    } catch (const EProcessError&) {
        return false;
    }
}
} // namespace

int StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const ProcessOptions& options) {
    if (program.empty()) throw EProcessError("No program to start");
    // The pointers borrow the callers' strings, which must stay unchanged until posix_spawnp
    // returns. Both arrays need a closing null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** e = environ; e && *e; ++e)
        envp.push_back(*e);
    for (const auto& e : options.environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingDirectory.empty()) {
        // Takes effect in the child, so the caller's own directory does not change.
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message uses rc and not errno.
    if (rc != 0) throw EProcessError("Cannot start " + program + ": " + std::strerror(rc));
    return pid;
}

// Collects the child, so an id can be waited for only once. A wait interrupted by a signal is
// repeated.
int WaitProcess(int pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) >= 0) break;
        if (errno != EINTR)
            throw EProcessError("Cannot wait for process " + std::to_string(pid) + ": " +
                                std::strerror(errno));
    }
    if (WIFEXITED(status)) {
        // posix_spawnp reports a program that could not be run as exit code 127 of the child.
        return WEXITSTATUS(status);
    }
    // A child ended by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int RunProcess(const std::string& program, const std::vector<std::string>& arguments,
               const ProcessOptions& options) {
    return WaitProcess(StartProcess(program, arguments, options));
}

DesktopHandler SetDesktopHandler(DesktopHandler handler) {
    std::lock_guard lock(g_handlerMutex);
    DesktopHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

bool ShellOpen(const std::string& fileOrUrl) {
    if (fileOrUrl.empty()) return false;
    const bool address = IsAddress(fileOrUrl);
    // Local files are opened through the data root only, never as "file:" addresses.
    if (address && detail::FoldCase(fileOrUrl.substr(0, 5)) == "file:") return false;
    const std::string target = address ? fileOrUrl : MapPath(fileOrUrl).string();
    // The handler is copied and called after the lock is released, so it may call
    // SetDesktopHandler itself without a deadlock.
    DesktopHandler handler;
    {
        std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    return handler ? handler(target) : XdgOpen(target);
}

std::string UserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return std::to_string(geteuid());
}

std::string ComputerName() {
    // Zero-filled and passed one byte short, so a cut name still ends in a zero.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

} // namespace os
