#pragma once
// ZIP containers (the supplier e-invoice packages): list the entries, read one entry, extract all of them
// into a folder. Entry names never leave the target folder: absolute names, drive letters and ".." parts
// are refused with EZipError, as are links. Sizes are bounded (a zip bomb stops with EZipError when an
// entry or the whole extraction grows past the limits).

#include "rtl/Exception.h"

#include <cstdint>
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
    ZipArchive() = default;
    void Scan();
    // Calls visit(archive, entry) for each entry until it returns false.
    void Walk(const std::function<bool(void*, void*)>& visit) const;

    std::filesystem::path file_;
    std::vector<std::uint8_t> bytes_;
    bool inMemory_ = false;
    ZipLimits limits_;
    std::vector<ZipEntry> entries_;
};

// Writes a zip archive (deflated entries; an entry named "mimetype" first and stored, as office documents
// want). Used by the document writers and tests.
class ZipWriter {
public:
    explicit ZipWriter(std::filesystem::path file);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void Add(const std::string& name, const std::string& data, bool store = false);
    void Close(); // raises EZipError when the file cannot be completed

private:
    void* archive_ = nullptr;
    std::filesystem::path file_;
};

} // namespace zip
