/*
 * Moves bytes between callers, memory and files through one small interface of Read, Write and
 * Seek. The base class builds exact transfers, copying, position and size from those three, so a
 * new stream type gets them by implementing the primitives. Primitives may move fewer bytes than
 * asked, and the buffer methods loop until all are moved or raise an error. File names pass
 * through a process-wide resolver, guarded by a mutex, just before opening.
 */
#include "rtl/Streams.h"

#include "rtl/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

std::mutex& ResolverMutex() {
    static std::mutex m;
    return m;
}

FileNameResolver& Resolver() {
    static FileNameResolver r;
    return r;
}

[[noreturn]] void SeekError() {
    throw EStreamError("Invalid stream position");
}

} // namespace

void SetFileNameResolver(FileNameResolver resolver) {
    std::lock_guard<std::mutex> lock(ResolverMutex());
    Resolver() = std::move(resolver);
}

std::string ResolveFileName(std::string_view fileName) {
    // The function is copied under the lock and called after it is released, so a resolver that
    // takes long, or itself calls SetFileNameResolver, does not block on this mutex.
    FileNameResolver r;
    {
        std::lock_guard<std::mutex> lock(ResolverMutex());
        r = Resolver();
    }
    return r ? r(fileName) : std::string(fileName);
}

// ---- TStream ----

TStream::~TStream() = default;

std::int64_t TStream::Position() {
    return Seek(0, soCurrent);
}
void TStream::SetPosition(std::int64_t position) {
    Seek(position, soBeginning);
}

// Finds the size by seeking to the end and back, so the position is disturbed for a moment;
// another thread must not use the stream meanwhile. TMemoryStream overrides this with its vector's
// size.
std::int64_t TStream::Size() {
    std::int64_t pos = Seek(0, soCurrent);
    std::int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) {
    throw EStreamError("Stream size cannot be changed");
}

// Repeats Read until count bytes have arrived. A result of 0 means no progress, at the end or
// after a failure, and raises. By then part of the buffer may be filled and the position moved.
void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count < 0) throw EReadError("Stream read error");
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        std::int64_t n = Read(p, count);
        if (n <= 0) throw EReadError("Stream read error");
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count < 0) throw EWriteError("Stream write error");
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        std::int64_t n = Write(p, count);
        if (n <= 0) throw EWriteError("Stream write error");
        p += n;
        count -= n;
    }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // Zero is the request for the whole source, so an empty source reaches the loop with count 0
    // and copies nothing. With any other count the source is read from where it stands.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0) throw EReadError("Stream read error");
    std::int64_t total = count;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 65536)) + 1);
    while (count > 0) {
        std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return total;
}

std::string TStream::ReadAllText() {
    std::string out;
    char buf[8192];
    for (;;) {
        // Stops at the first result of 0 or less. TFileStream::Read also returns 0 when the system
        // call fails, so the text ends there in that case too.
        std::int64_t n = Read(buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void TStream::WriteText(std::string_view text) {
    WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

// ---- TMemoryStream ----

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    // Seek may leave the position beyond the end; reading there gives 0 bytes, not an error.
    if (count <= 0 || position_ >= Size()) return 0;
    std::int64_t n = std::min(count, Size() - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    std::int64_t end = position_ + count;
    // Growing fills any gap with zeros: writing 3 bytes at position 10 of an empty stream gives
    // size 13 with ten zero bytes in front. A write inside the data overwrites it and keeps the
    // size.
    if (end > Size()) data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
    std::int64_t p = base + offset;
    // The check comes before the assignment, so a failed seek leaves the position unchanged. There
    // is no upper limit.
    if (p < 0) SeekError();
    position_ = p;
    return p;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<std::size_t>(size));
    // Shrinking pulls the position back to the new end, while growing leaves it where it was.
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    std::int64_t size = source.Size();
    // Reads into a separate buffer and moves it in at the end, so a read error leaves the old
    // content and position intact.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
    if (size > 0) source.ReadBuffer(buf.data(), size);
    data_ = std::move(buf);
    position_ = 0;
}

// Writes the whole content whatever the current position, and does not move that position.
void TMemoryStream::SaveToStream(TStream& dest) const {
    if (!data_.empty()) dest.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(std::string_view fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(f);
}

void TMemoryStream::SaveToFile(std::string_view fileName) const {
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
}

TBytesStream::TBytesStream(std::vector<std::uint8_t> bytes) {
    data_ = std::move(bytes);
}

TStringStream::TStringStream(std::string_view text) {
    data_.assign(text.begin(), text.end());
}

std::string TStringStream::ReadString(std::int64_t count) {
    if (count <= 0) return {};
    // The inner max turns a negative remainder, when the position lies past the end, into a length
    // of zero.
    std::int64_t n = std::min(count, std::max<std::int64_t>(0, Size() - position_));
    std::string r(reinterpret_cast<const char*>(data_.data()) + position_, static_cast<std::size_t>(n));
    position_ += n;
    return r;
}

// ---- TFileStream ----

TFileStream::TFileStream(std::string_view fileName, unsigned mode) : fileName_(fileName) {
    // The resolved path is used for opening, while fileName_ keeps the caller's name for messages
    // and FileName().
    std::string path = ResolveFileName(fileName);
    int flags;
    bool create = (mode & fmCreate) == fmCreate;
    if (create) {
        flags = O_RDWR | O_CREAT | O_TRUNC;
    } else {
        // Only the two lowest bits select the access, so share flags such as 0x0020 drop out here.
        switch (mode & 0x3) {
        case fmOpenWrite:
            flags = O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags = O_RDWR;
            break;
        default:
            flags = O_RDONLY;
            break;
        }
    }
    fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // errno is turned into text first, because building the message strings below could change
        // it.
        std::string reason = std::strerror(errno);
        if (create) throw EFCreateError("Cannot create file \"" + fileName_ + "\". " + reason);
        throw EFOpenError("Cannot open file \"" + fileName_ + "\". " + reason);
    }
    // Opening a directory read-only succeeds on Linux, so it is detected here. The descriptor is
    // closed by hand because the destructor does not run when a constructor throws.
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + fileName_ + "\". " + std::strerror(EISDIR));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    // A call interrupted by a signal before moving data is repeated; another error gives 0, which
    // ReadBuffer turns into an exception.
    for (;;) {
        ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(count));
        if (n >= 0) return n;
        if (errno != EINTR) return 0;
    }
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::write(fd_, buffer, static_cast<std::size_t>(count));
        if (n >= 0) return n;
        if (errno != EINTR) return 0;
    }
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t p = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (p < 0) SeekError();
    return p;
}

void TFileStream::SetSize(std::int64_t size) {
    if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw EStreamError("Cannot set the size of \"" + fileName_ + "\". " + std::strerror(errno));
    // ftruncate leaves the file offset alone, so a position beyond the new end is moved back, as
    // TMemoryStream::SetSize does.
    if (Position() > size) Seek(size, soBeginning);
}

} // namespace rtl
