/*
 * Keeps log lines in memory, newest at the front, and writes the whole list out again on each
 * save. bytes_ mirrors the size of the text Save builds, so Add, Trim, Clear and Load have to
 * change it together with lines_. Load reads an earlier file back in the same order; a program
 * that wants to keep those lines calls it before its first Add, because a save replaces the file
 * with what memory holds.
 */
#include "os/TLogFile.h"

#include "os/Clock.h"
#include "os/Paths.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

std::string LocalStamp(const char* pattern, bool millis) {
    const SystemTime now = SystemNow();
    const auto sinceEpoch = now.time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - secs).count();
    if (ms < 0) ms += 1000;
    const std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, pattern, &tm);
    std::string out = buf;
    if (millis) {
        char msbuf[24];
        std::snprintf(msbuf, sizeof msbuf, ".%03lld", ms);
        out += msbuf;
    }
    return out;
}

} // namespace

TLogFile::TLogFile(std::string_view windowsPath, Stamp stamp, std::size_t maxBytes)
    : file_(MapPath(windowsPath)), stamp_(stamp), maxBytes_(maxBytes) {}

TLogFile TLogFile::AtNativePath(const fs::path& file, Stamp stamp, std::size_t maxBytes) {
    TLogFile log;
    log.file_ = file;
    log.stamp_ = stamp;
    log.maxBytes_ = maxBytes;
    return log;
}

std::string TLogFile::Format(Stamp stamp, std::string_view text) {
    switch (stamp) {
    case Stamp::Console:
        return LocalStamp("%Y%m%d %H:%M:%S", false) + " > " + std::string(text);
    case Stamp::Bracketed:
        return "[" + LocalStamp("%d.%m.%Y %H:%M:%S", false) + "] -> " + std::string(text);
    case Stamp::Precise:
        return LocalStamp("%Y.%m.%d %H:%M:%S", true) + " -> " + std::string(text);
    default:
        return std::string(text);
    }
}

void TLogFile::Add(std::string_view text) {
    std::string line = Format(stamp_, text);
    // A line is one line of the file.
    for (char& c : line) {
        // One space for each character, so a text with "\r\n" in it gets two spaces and the length
        // stays the same.
        if (c == '\n' || c == '\r') c = ' ';
    }
    // The 2 stands for the "\r\n" that Save appends. The size has to be taken before the line is
    // moved away below.
    bytes_ += line.size() + 2;
    lines_.insert(lines_.begin(), std::move(line));
    Trim();
    if (writeEachLine_) Save();
}

// Drops lines from the back until the rest fits. With a limit of 10, three lines of 3 characters
// count 15, so one goes and 10 remains.
void TLogFile::Trim() {
    // The newest line always stays, even when it alone is larger than the limit.
    while (lines_.size() > 1 && bytes_ > maxBytes_) {
        bytes_ -= lines_.back().size() + 2;
        lines_.pop_back();
    }
}

// Shortens only the lines in memory; the file follows at the next save.
void TLogFile::SetMaxBytes(std::size_t maxBytes) {
    maxBytes_ = maxBytes;
    Trim();
}

void TLogFile::Clear() {
    lines_.clear();
    bytes_ = 0;
}

bool TLogFile::Save() {
    std::string text;
    text.reserve(bytes_);
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    // The temporary file lies beside the target, so the rename stays within one file system, and
    // the process id keeps two programs from writing the same one.
    const std::string temp = file_.string() + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) {
        ++writeFailures_;
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        // A write may take only part of the text; the loop goes on from done.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file_.c_str()) != 0) {
        ::unlink(temp.c_str());
        ++writeFailures_;
        return false;
    }
    return true;
}

bool TLogFile::Load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return false;
    // Cleared only once the file is open, so a missing file leaves the lines in memory as they
    // were.
    Clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bytes_ += line.size() + 2;
        lines_.push_back(std::move(line));
    }
    Trim();
    return true;
}

} // namespace os
