#pragma once
// The data root and the Windows paths of the system.
//
// One folder holds everything a Windows installation kept on its drives and in its registry: the
// environment variable CORVALT_ROOT, else /var/lib/corvalt for services and $XDG_DATA_HOME/corvalt
// (~/.local/share/corvalt) for desktop programs. It is created on first use (mode 0750).
//
// A Windows path ("c:\corvalt\logs\x.log", "C:\BASE\OLD\", "\CorvaltSet.xml", "W:\vypiska\mbasa.xls")
// maps to a path under the root with the drive letter as a folder ("<root>/c/corvalt/logs/x.log").
// Existing entries are matched without regard to case, so names built in different cases meet the same
// file; new entries keep the case they are given. "/" separates like "\"; "." and ".." are resolved
// textually and never climb above the drive; a path without a drive is taken on the current drive
// (relative to the current directory when it does not start with a separator). UNC paths ("\\server")
// and names with ":" after the drive are refused with EPathError.

#include "rtl/Exception.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace os {

class EPathError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum class ProgramKind { Desktop, Service };

// Services call this at start-up, before anything uses the data root.
void SetProgramKind(ProgramKind kind);
ProgramKind CurrentProgramKind();

// The data root, created on first use.
std::filesystem::path DataRoot();
// Replaces the data root for the process (tests, tools); an empty path restores the default.
void SetDataRoot(const std::filesystem::path& root);

class ScopedDataRoot {
public:
    explicit ScopedDataRoot(const std::filesystem::path& root);
    ~ScopedDataRoot();
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

private:
    std::filesystem::path previous_;
    bool hadOverride_;
};

// Maps a Windows path of the system to a path under the data root.
std::filesystem::path MapPath(std::string_view windowsPath);
// The same path in normalised Windows form ("C:\CORVALT\LOGS\X.LOG" stays as given, "c:/a/../b" gives
// "C:\b"); trailing separators are dropped except at the drive root.
std::string NormalizeWindowsPath(std::string_view windowsPath);

// The emulated current directory of the process (default "C:\").
std::string GetCurrentDir();
void SetCurrentDir(std::string_view windowsPath);

// File operations on Windows paths.
bool FileExists(std::string_view windowsPath);
bool DirectoryExists(std::string_view windowsPath);
// Creates the folder with all missing parents; true when it exists afterwards.
bool ForceDirectories(std::string_view windowsPath);

// The running program's file and folder (native paths).
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();

} // namespace os
