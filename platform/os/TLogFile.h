#pragma once
// The system's log files: newest line first, the whole file rewritten after each line, bounded.
//
// A log keeps its lines in memory (newest first) and writes the file again after every Add (or on
// Save, when written "after every line" is off). The file is replaced atomically, so a reader never
// sees half a file. Past MaxBytes (default 1 MiB) the oldest lines fall off the end, so that a
// long-running service cannot fill the disk. Failures to write are ignored (a log never stops its
// program) and counted in WriteFailures(). A log belongs to one thread at a time (no locking inside).
//
// Line formats (the time comes from the installed clock, in local time):
//   Stamp::Console   "yyyymmdd hh:nn:ss > text"          (console, history log, fiscal register log)
//   Stamp::Bracketed "[dd.mm.yyyy hh:nn:ss] -> text"     (the WhatsApp services)
//   Stamp::Precise   "yyyy.mm.dd hh:nn:ss.zzz -> text"   (the document editor)
//   Stamp::None      "text"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace os {

class TLogFile {
public:
    enum class Stamp { None, Console, Bracketed, Precise };

    static constexpr std::size_t DefaultMaxBytes = 1024 * 1024;

    // file is a Windows path of the system ("c:\corvalt\logs\x.log"), mapped under the data root.
    explicit TLogFile(std::string_view windowsPath, Stamp stamp = Stamp::Console,
                      std::size_t maxBytes = DefaultMaxBytes);
    // A native file path (tests, tools).
    static TLogFile AtNativePath(const std::filesystem::path& file, Stamp stamp = Stamp::Console,
                                 std::size_t maxBytes = DefaultMaxBytes);

    // Adds a line at the top (with the time stamp of the format) and, when WriteEachLine, writes the file.
    void Add(std::string_view text);
    // Writes the file now; false when it could not be written.
    bool Save();
    // Reads the lines of an existing file (newest first, as written); false when there is none.
    bool Load();
    void Clear();

    const std::vector<std::string>& Lines() const { return lines_; }
    const std::filesystem::path& File() const { return file_; }
    std::size_t MaxBytes() const { return maxBytes_; }
    void SetMaxBytes(std::size_t maxBytes);
    bool WriteEachLine() const { return writeEachLine_; }
    void SetWriteEachLine(bool on) { writeEachLine_ = on; }
    int WriteFailures() const { return writeFailures_; }

    // The stamped form of a line at the current time of the installed clock.
    static std::string Format(Stamp stamp, std::string_view text);

private:
    TLogFile() = default;
    void Trim();

    std::filesystem::path file_;
    Stamp stamp_ = Stamp::Console;
    std::size_t maxBytes_ = DefaultMaxBytes;
    bool writeEachLine_ = true;
    int writeFailures_ = 0;
    std::size_t bytes_ = 0;
    std::vector<std::string> lines_;
};

} // namespace os
