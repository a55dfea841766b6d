/*
 * Turns Windows path text into native paths below one root folder. Parse does the shared work: it
 * resolves the text against the emulated current directory and yields a lower-case drive letter
 * plus clean parts. MapPath walks those parts down from DataRoot, matching names on disk, while
 * NormalizeWindowsPath only prints them back without looking at the disk. The file checks go
 * through MapPath, so they too may create the root folder as a side effect.
 */
#include "os/Paths.h"

#include "os/Text.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace os {

namespace {

// Guards the root override and the current directory. It is not recursive, so functions here
// release it before calling another one that locks it.
std::mutex g_mutex;
fs::path g_rootOverride;
bool g_hasOverride = false;
std::atomic<ProgramKind> g_kind{ProgramKind::Desktop};
// Holds a normalised path with a drive, so Parse can read current[0] and skip two characters
// without checking the length.
std::string g_currentDir = "C:\\";

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// Evaluated again at each DataRoot call without an override, so a later change of the environment
// or the program kind moves the root. It runs with g_mutex held and must not lock it.
fs::path DefaultRoot() {
    if (const char* env = std::getenv("CORVALT_ROOT"); env && *env) return env;
    if (g_kind.load() == ProgramKind::Service) return "/var/lib/corvalt";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "corvalt";
    return HomeFolder() / ".local" / "share" / "corvalt";
}

struct Parsed {
    char drive = 'c';
    std::vector<std::string> parts;
};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Empty parts vanish, so "a\\b/" gives "a" and "b", and doubled or trailing separators make no
// difference.
std::vector<std::string> SplitParts(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (IsSeparator(c)) {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// Adds to what out already holds, which lets ".." in a path remove parts of the current directory:
// with "a", "b" in out, "..\x" leaves "a", "x".
void Append(std::vector<std::string>& out, const std::vector<std::string>& parts, std::string_view original) {
    for (const std::string& p : parts) {
        if (p == ".") continue;
        if (p == "..") {
            if (!out.empty()) out.pop_back(); // never above the drive
            continue;
        }
        if (p.find(':') != std::string::npos) {
            throw EPathError("Invalid path: \"" + std::string(original) + "\"");
        }
        out.push_back(p);
    }
}

Parsed Parse(std::string_view path) {
    // Native calls stop at a zero character and would act on a shorter path than the one checked
    // here.
    if (path.find('\0') != std::string_view::npos) throw EPathError("Invalid path: embedded zero character");
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        throw EPathError("Network paths are not supported: \"" + std::string(path) + "\"");
    }
    std::string current;
    {
        std::lock_guard lock(g_mutex);
        current = g_currentDir;
    }
    const char currentDrive = static_cast<char>(std::tolower(static_cast<unsigned char>(current[0])));

    Parsed result;
    std::string_view rest = path;
    bool hasDrive = false;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        result.drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
        rest = path.substr(2);
        hasDrive = true;
    } else {
        result.drive = currentDrive;
    }
    const bool absolute = !rest.empty() && IsSeparator(rest[0]);
    // With current directory "C:\a", both "x" and "c:x" give a\x on drive c, "\x" gives x on drive
    // c, and "d:x" gives x on drive d.
    if (!absolute) {
        // Relative: from the current directory on its drive, from the root on another drive.
        if (!hasDrive || result.drive == currentDrive) {
            Append(result.parts, SplitParts(std::string_view(current).substr(2)), current);
        }
    }
    Append(result.parts, SplitParts(rest), path);
    return result;
}

// The existing entry of folder whose name matches name without regard to case, else name itself.
std::string MatchEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // An exact match wins without scanning the folder. The link itself is examined, so a dangling
    // symbolic link also counts as existing.
    if (fs::symlink_status(folder / name, ec).type() != fs::file_type::not_found && !ec) return name;
    if (!fs::is_directory(folder, ec)) return name;
    const std::string folded = detail::FoldCase(name);
    std::string best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Directory order is arbitrary, so the smallest name in byte order wins: with "LOG" and
        // "Log" present, "log" finds "LOG".
        if (detail::FoldCase(entry) == folded && (best.empty() || entry < best)) best = entry;
    }
    return best.empty() ? name : best;
}

} // namespace

void SetProgramKind(ProgramKind kind) {
    g_kind.store(kind);
}
ProgramKind CurrentProgramKind() {
    return g_kind.load();
}

fs::path DataRoot() {
    fs::path root;
    {
        std::lock_guard lock(g_mutex);
        root = g_hasOverride ? g_rootOverride : DefaultRoot();
    }
    std::error_code ec;
    // Mode 0750 is set only on a root made here; a folder that already exists keeps its mode.
    if (!fs::is_directory(root, ec)) {
        fs::create_directories(root, ec);
        if (ec)
            throw rtl::EOSError("Cannot create the data folder " + root.string() + ": " + ec.message(),
                                ec.value());
        ::chmod(root.c_str(), 0750);
    }
    return root;
}

void SetDataRoot(const fs::path& root) {
    std::lock_guard lock(g_mutex);
    g_rootOverride = root;
    g_hasOverride = !root.empty();
}

// Saves the path and the flag together, so the destructor can also restore the state without an
// override. Nested scopes must end in reverse order.
ScopedDataRoot::ScopedDataRoot(const fs::path& root) {
    {
        std::lock_guard lock(g_mutex);
        previous_ = g_rootOverride;
        hadOverride_ = g_hasOverride;
    }
    SetDataRoot(root);
}

ScopedDataRoot::~ScopedDataRoot() {
    std::lock_guard lock(g_mutex);
    g_rootOverride = previous_;
    g_hasOverride = hadOverride_;
}

fs::path MapPath(std::string_view windowsPath) {
    const Parsed parsed = Parse(windowsPath);
    fs::path result = DataRoot() / std::string(1, parsed.drive);
    // Each part is looked up in the folder matched so far, so the order matters. Once a part is
    // missing, the rest keep the case given, which lets callers name files yet to be created.
    for (const std::string& part : parsed.parts)
        result /= MatchEntry(result, part);
    return result;
}

std::string NormalizeWindowsPath(std::string_view windowsPath) {
    const Parsed parsed = Parse(windowsPath);
    std::string out;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(parsed.drive))));
    out += ":\\";
    for (std::size_t i = 0; i < parsed.parts.size(); ++i) {
        if (i) out.push_back('\\');
        out += parsed.parts[i];
    }
    return out;
}

std::string GetCurrentDir() {
    std::lock_guard lock(g_mutex);
    return g_currentDir;
}

void SetCurrentDir(std::string_view windowsPath) {
    // Done before locking because Parse takes g_mutex itself. A bad path throws here and leaves
    // the old directory in place; whether the folder exists is not checked.
    const std::string normal = NormalizeWindowsPath(windowsPath);
    std::lock_guard lock(g_mutex);
    g_currentDir = normal;
}

bool FileExists(std::string_view windowsPath) {
    // Silences only the status query: errors thrown by MapPath for a bad path or an unusable root
    // still reach the caller.
    std::error_code ec;
    return fs::is_regular_file(MapPath(windowsPath), ec);
}

bool DirectoryExists(std::string_view windowsPath) {
    std::error_code ec;
    return fs::is_directory(MapPath(windowsPath), ec);
}

bool ForceDirectories(std::string_view windowsPath) {
    const fs::path target = MapPath(windowsPath);
    std::error_code ec;
    fs::create_directories(target, ec);
    // Asks the disk again because create_directories also returns false when the folder was
    // already there.
    return fs::is_directory(target, ec);
}

fs::path ProgramPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

fs::path ProgramFolder() {
    return ProgramPath().parent_path();
}

} // namespace os
