#pragma once
// Programs, the desktop's handler for files and addresses, and who runs the program.
//
// Programs start with an argument list, never through a shell: no argument is ever interpreted by a
// command interpreter. ShellOpen hands a file or an address to the desktop's handler (xdg-open); tests
// install a handler of their own that records the requests instead.

#include "rtl/Exception.h"

#include <functional>
#include <string>
#include <vector>

namespace os {

class EProcessError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct ProcessOptions {
    std::string workingDirectory;         // native path; empty: the caller's
    std::vector<std::string> environment; // extra "NAME=value" entries added to the caller's environment
};

// Starts program (a native path, or a name looked up in PATH) with the arguments; returns its process
// id without waiting. EProcessError when it cannot be started.
int StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const ProcessOptions& options = {});
// Waits for a started process; returns its exit code (128 + signal number when a signal ended it).
int WaitProcess(int pid);
// Starts and waits; returns the exit code.
int RunProcess(const std::string& program, const std::vector<std::string>& arguments,
               const ProcessOptions& options = {});

// Opens a file (a Windows path of the system, mapped under the data root) or an address
// ("http://...", "https://...", "mailto:...") with the desktop's handler. False when no handler could
// be started, and for "file:" addresses (local files go by their Windows path, inside the data root).
bool ShellOpen(const std::string& fileOrUrl);

// The handler behind ShellOpen receives the native file path or the address. An empty function
// restores xdg-open.
using DesktopHandler = std::function<bool(const std::string& target)>;
DesktopHandler SetDesktopHandler(DesktopHandler handler);

// The Windows user name (the login of the account that runs the program) and the computer name.
std::string UserName();
std::string ComputerName();

} // namespace os
