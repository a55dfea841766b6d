#pragma once
// ZIP containers (the supplier e-invoice packages): list the entries, read one entry, extract all of them
// into a folder. Entry names never leave the target folder: absolute names, drive letters and ".." parts
// are refused with EZipError, as are links. Sizes are bounded (a zip bomb stops with EZipError when an
// entry or the whole extraction grows past the limits).
//
// Entry names come out as UTF-8 whatever the process locale: names flagged UTF-8 (or carrying the
// Info-ZIP Unicode path field) as they are, names without the flag from DOS and Windows makers as CP866,
// other unflagged names as UTF-8 when they are valid UTF-8 and as CP866 otherwise.

#include "rtl/Exception.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zip {

class EZipError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct ZipEntry {
    std::string name;       // as stored ("/" separated, UTF-8)
    std::int64_t size = -1; // uncompressed size as declared (-1 when unknown)
    bool isDirectory = false;
};

struct ZipLimits {
    std::int64_t maxEntrySize = 256LL << 20; // bytes of one entry
    std::int64_t maxTotalSize = 1LL << 30;   // bytes of one extraction
    std::size_t maxEntries = 100000;
};

class ZipArchive {
public:
    // Opens an archive file (the format is detected: zip, 7z, tar...). Raises EZipError when it cannot be
    // read.
    explicit ZipArchive(std::filesystem::path file, ZipLimits limits = {});
    // An archive held in memory.
    static ZipArchive FromBytes(std::vector<std::uint8_t> bytes, ZipLimits limits = {});

    const std::vector<ZipEntry>& Entries() const { return entries_; }
    bool Contains(const std::string& name) const;
    // The bytes of one entry (names compared exactly, "\" taken as "/"). EZipError when missing or too large.
    std::vector<std::uint8_t> Read(const std::string& name) const;
    std::string ReadText(const std::string& name) const;
    // Extracts every entry under folder (created when missing) and returns the written files. Refuses the
    // whole archive before writing anything when one name would leave the folder.
    std::vector<std::filesystem::path> ExtractTo(const std::filesystem::path& folder) const;

    // The checked relative form of an entry name ("a/b.xml"); raises EZipError for names that would escape.
    static std::filesystem::path SafeRelativePath(const std::string& name);

private:
    // Where a zip entry's data lies (zip files are read from their central directory; 7z and tar
    // through libarchive).
    struct Record {
        std::uint64_t localOffset = 0;
        std::uint64_t packedSize = 0;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
        bool link = false;
    };
    using Sink = std::function<void(const std::uint8_t*, std::size_t)>;

    ZipArchive() = default;
    void Scan();
    void ScanZip();
    // Calls visit(archive, entry) for each entry until it returns false (libarchive formats).
    void Walk(const std::function<bool(void*, void*)>& visit) const;
    void ReadAt(std::uint64_t offset, void* out, std::size_t n) const;
    std::uint64_t SourceSize() const;
    // Streams one zip entry's bytes to sink; limit bounds the output.
    void ReadZipEntry(std::size_t index, std::int64_t limit, const Sink& sink) const;

    std::filesystem::path file_;
    std::vector<std::uint8_t> bytes_;
    bool inMemory_ = false;
    bool isZip_ = false;
    ZipLimits limits_;
    std::vector<ZipEntry> entries_;
    std::vector<Record> records_; // parallel to entries_ for zip files
};

// Writes a zip archive (deflated or stored entries, UTF-8 names flagged, made on Unix so that Info-ZIP,
// bsdtar and Python all read the names; an entry named "mimetype" first and stored, as office documents
// want). Sizes and offsets from zip64From on are written in ZIP64 form (local and central headers and the
// end records); the default is the 32-bit limit, tests lower it to see the ZIP64 form on small files.
class ZipWriter {
public:
    explicit ZipWriter(std::filesystem::path file, std::uint64_t zip64From = 0xFFFFFFFFu);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void Add(const std::string& name, const std::string& data, bool store = false);
    void Close(); // raises EZipError when the file cannot be completed; the destructor closes too

private:
    struct Written {
        std::string name;
        std::uint64_t offset, packedSize, size;
        std::uint32_t crc;
        std::uint16_t method, flags;
        bool zip64;
    };
    void Put(const void* data, std::size_t n);

    std::FILE* out_ = nullptr;
    std::filesystem::path file_;
    std::uint64_t zip64From_;
    std::uint64_t pos_ = 0;
    std::vector<Written> written_;
};

} // namespace zip
