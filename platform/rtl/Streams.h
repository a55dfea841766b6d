#pragma once
// Streams of bytes: the abstract TStream and the memory, bytes, string and file streams.
//
// File names go through the file-name resolver (SetFileNameResolver) before they are opened, so that the OS
// layer can map the system's Windows paths ("c:\corvalt\logs\x.txt") to its data root. Without a resolver the
// name is used as it is.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

// Maps a file name before it is opened; an empty function restores the identity.
using FileNameResolver = std::function<std::string(std::string_view)>;
void SetFileNameResolver(FileNameResolver resolver);
std::string ResolveFileName(std::string_view fileName);

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream();

    // Read and Write move at most count bytes and return how many were moved.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // The new position; a position before the start raises EStreamError.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position();
    void SetPosition(std::int64_t position);
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size);

    // Exactly count bytes or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from the source's position; count 0 copies the whole source from its start.
    // Returns the number of bytes copied.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

    // Conveniences: the rest of the stream, or bytes written as they are.
    std::string ReadAllText();
    void WriteText(std::string_view text);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    std::uint8_t* Memory() { return data_.data(); }
    const std::uint8_t* Memory() const { return data_.data(); }
    void Clear();
    void LoadFromStream(TStream& source); // the whole source; position 0 afterwards
    void SaveToStream(TStream& dest) const;
    void LoadFromFile(std::string_view fileName);
    void SaveToFile(std::string_view fileName) const;

protected:
    std::vector<std::uint8_t> data_;
    std::int64_t position_ = 0;
};

class TBytesStream : public TMemoryStream {
public:
    TBytesStream() = default;
    explicit TBytesStream(std::vector<std::uint8_t> bytes);
    const std::vector<std::uint8_t>& Bytes() const { return data_; }
};

class TStringStream : public TMemoryStream {
public:
    TStringStream() = default;
    explicit TStringStream(std::string_view text);
    std::string DataString() const { return std::string(data_.begin(), data_.end()); }
    void WriteString(std::string_view text) { WriteText(text); }
    std::string ReadString(std::int64_t count);
};

// File open modes; the share modes are accepted and have no effect.
constexpr unsigned fmCreate = 0xFF00;
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyRead = 0x0030;
constexpr unsigned fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
public:
    // fmCreate creates or empties the file (read and write); errors raise EFCreateError / EFOpenError
    // "Cannot open file "name". reason".
    TFileStream(std::string_view fileName, unsigned mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;

    const std::string& FileName() const { return fileName_; }
    int Handle() const { return fd_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

} // namespace rtl
