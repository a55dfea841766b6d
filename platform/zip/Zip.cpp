/*
 * Lists, reads and unpacks archives held in a file or in memory. Construction scans at once: Scan
 * looks at the first bytes and sends zip files to ScanZip, which parses the central directory
 * itself, and the rest to libarchive through Walk. For a zip, entries_ and records_ run in
 * parallel, and ReadZipEntry uses the record at the same index to find and inflate the data. Other
 * formats keep no records, so Read and ExtractTo walk the archive again from its start. Names go
 * through the same normalization on both ways, and the limits bound entry count and sizes.
 */
#include "zip/Zip.h"

#include "rtl/Encoding.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <locale.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>

namespace zip {
namespace {

// Frees the libarchive handle also when Walk or a visitor throws.
struct ReadArchive {
    archive* a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};

// libarchive converts names through the locale of the calling thread; a process that never set a locale
// would get no names at all for non-ASCII entries. The thread runs in C.UTF-8 while libarchive reads.
class Utf8Locale {
public:
    Utf8Locale() {
        // Created once for the process and kept. uselocale affects the calling thread alone, so
        // other threads keep their locale.
        static locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        // When the locale cannot be created, previous_ stays null and the destructor leaves the
        // thread as it is.
        if (utf8) previous_ = uselocale(utf8);
    }
    ~Utf8Locale() {
        if (previous_) uselocale(previous_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_ = nullptr;
};

// Applied to names from the archive and to names asked for, so "a\b.txt" and "a/b.txt" find the
// same entry.
std::string Normalized(std::string name) {
    for (auto& c : name)
        if (c == '\\') c = '/';
    return name;
}

// A name as the archive holds it, made UTF-8: valid UTF-8 stays, anything else is read as CP866.
std::string NameText(std::string_view raw, bool dosMaker) {
    // For a DOS-type maker the UTF-8 test is skipped, because CP866 bytes can happen to form valid
    // UTF-8 and would then be kept unconverted.
    if (!dosMaker && rtl::IsValidUtf8(raw)) return std::string(raw);
    // Pure ASCII reads the same in CP866, so it needs no conversion.
    bool ascii = true;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    return ascii ? std::string(raw) : rtl::Cp866ToUtf8(raw);
}

// Scan, Read and ExtractTo take libarchive names from here, so they compare equal. When libarchive
// has no UTF-8 form, the raw bytes are decoded; with no name at all the result is empty.
std::string EntryName(archive_entry* e) {
    if (const char* n = archive_entry_pathname_utf8(e)) return Normalized(n);
    const char* n = archive_entry_pathname(e);
    return Normalized(NameText(n ? n : "", false));
}

// Built from single bytes, so neither alignment nor the byte order of the machine matters. The
// bytes 50 4B 03 04 give 0x4B50 and 0x0403, joined to 0x04034B50, which is kLocalSig.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }
std::uint64_t U64(const std::uint8_t* p) { return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32; }

constexpr std::uint32_t kLocalSig = 0x04034b50, kCentralSig = 0x02014b50, kEndSig = 0x06054b50,
                        kEnd64Sig = 0x06064b50, kLocator64Sig = 0x07064b50;

// libarchive may have no message for an error, and a null pointer must not reach std::string.
std::string ErrorText(archive* a) {
    const char* s = archive_error_string(a);
    return s ? s : "unknown error";
}

} // namespace

ZipArchive::ZipArchive(std::filesystem::path file, ZipLimits limits)
    : file_(std::move(file)), limits_(limits) {
    // With an error code the test does not throw filesystem errors, so a missing or unreachable
    // file ends in EZipError too.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) throw EZipError("Archive not found: " + file_.string());
    Scan();
}

ZipArchive ZipArchive::FromBytes(std::vector<std::uint8_t> bytes, ZipLimits limits) {
    ZipArchive z;
    z.bytes_ = std::move(bytes);
    // Set before Scan, because SourceSize, ReadAt and Walk choose between bytes_ and file_ by this
    // flag.
    z.inMemory_ = true;
    z.limits_ = limits;
    z.Scan();
    return z;
}

std::uint64_t ZipArchive::SourceSize() const {
    if (inMemory_) return bytes_.size();
    std::error_code ec;
    auto n = std::filesystem::file_size(file_, ec);
    if (ec) throw EZipError("Cannot read " + file_.string());
    return n;
}

// Delivers exactly n bytes or throws; callers rely on this and do not check for short reads.
void ZipArchive::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
    if (inMemory_) {
        // Written as a subtraction because offset + n could overflow with values from a damaged
        // archive. With 100 bytes, offset 98 and n 4, 4 is more than the 2 left, so it throws.
        if (offset > bytes_.size() || n > bytes_.size() - offset) throw EZipError("Damaged archive: truncated");
        std::memcpy(out, bytes_.data() + offset, n);
        return;
    }
    // Opened anew for each call, so this const method shares no stream position. The offsets in
    // records_ hold just as long as the file stays unchanged after the scan.
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    if (!in || static_cast<std::size_t>(in.gcount()) != n) throw EZipError("Damaged archive: truncated");
}

// Calls visit with the libarchive handle and the current entry until the end or until visit
// returns false. The void pointers stand for archive and archive_entry. An entry's data must be
// read inside visit, since the next header moves past it.
void ZipArchive::Walk(const std::function<bool(void*, void*)>& visit) const {
    // Declared before the handle, so the handle is freed while the UTF-8 locale is still set.
    Utf8Locale utf8;
    ReadArchive r;
    // Filters undo an outer compression such as gzip, which lets a compressed tar be read like a
    // plain one.
    archive_read_support_filter_all(r.a);
    archive_read_support_format_zip(r.a);
    archive_read_support_format_7zip(r.a);
    archive_read_support_format_tar(r.a);
    int rc = inMemory_ ? archive_read_open_memory(r.a, bytes_.data(), bytes_.size())
                       : archive_read_open_filename(r.a, file_.c_str(), 65536);
    if (rc != ARCHIVE_OK) throw EZipError("Cannot open archive: " + ErrorText(r.a));
    for (;;) {
        archive_entry* e = nullptr;
        rc = archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        // Warnings are tolerated; the codes below ARCHIVE_WARN mean that the entry or the archive
        // cannot be used.
        if (rc < ARCHIVE_WARN) throw EZipError("Damaged archive: " + ErrorText(r.a));
        if (!visit(r.a, e)) break;
    }
}

void ZipArchive::Scan() {
    entries_.clear();
    records_.clear();
    std::uint8_t magic[4] = {};
    // A shorter source leaves magic at zero, matches no signature and is left to libarchive.
    if (SourceSize() >= 4) ReadAt(0, magic, 4);
    auto sig = U32(magic);
    // An archive without entries has no local header and begins with the end record, hence the
    // second signature.
    isZip_ = sig == kLocalSig || sig == kEndSig || sig == 0x08074b50;
    if (isZip_) return ScanZip();
    Walk([this](void*, void* ev) {
        auto* e = static_cast<archive_entry*>(ev);
        // Tested before the entry is added, so the list does not grow past maxEntries.
        if (entries_.size() >= limits_.maxEntries) throw EZipError("Archive holds too many entries");
        ZipEntry z;
        z.name = EntryName(e);
        // -1 marks a size the archive does not state; what is really read is still counted against
        // the limit in ReadData.
        z.size = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
        z.isDirectory = archive_entry_filetype(e) == AE_IFDIR || (!z.name.empty() && z.name.back() == '/');
        entries_.push_back(std::move(z));
        return true;
    });
}

// The central directory: the end record (ZIP64 when a count, size or offset overflows), then one header a
// file with its name, flags, maker, sizes and where its local header lies.
void ZipArchive::ScanZip() {
    const std::uint64_t total = SourceSize();
    if (total < 22) throw EZipError("Damaged archive: no end of central directory");
    // The end record has 22 bytes and may be followed by a comment of up to 65535, so it must
    // begin within this tail.
    std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(total, 22 + 65535));
    std::vector<std::uint8_t> tail(tailSize);
    ReadAt(total - tailSize, tail.data(), tailSize);
    std::size_t endAt = std::string::npos;
    // Runs from the last possible place backwards: with a tail of 100 bytes the first i is 78. The
    // signature alone could occur by chance, so the comment length at offset 20 must also fit into
    // what remains.
    for (std::size_t i = tailSize - 22 + 1; i-- > 0;)
        if (U32(&tail[i]) == kEndSig && i + 22 + U16(&tail[i + 20]) <= tailSize) {
            endAt = i;
            break;
        }
    if (endAt == std::string::npos) throw EZipError("Damaged archive: no end of central directory");
    const std::uint64_t endPos = total - tailSize + endAt;
    const std::uint8_t* end = &tail[endAt];
    std::uint64_t count = U16(end + 10), dirSize = U32(end + 12), dirOffset = U32(end + 16);
    bool zip64 = false;
    // The ZIP64 locator, if present, is the 20 bytes right before the end record. It points to a
    // record whose 64-bit count, size and offset replace the short ones.
    if (endPos >= 20) {
        std::uint8_t loc[20];
        ReadAt(endPos - 20, loc, 20);
        if (U32(loc) == kLocator64Sig) {
            std::uint8_t rec[56];
            ReadAt(U64(loc + 8), rec, 56);
            if (U32(rec) != kEnd64Sig) throw EZipError("Damaged archive: bad ZIP64 end record");
            count = U64(rec + 32);
            dirSize = U64(rec + 40);
            dirOffset = U64(rec + 48);
            zip64 = true;
        }
    }
    // Data before the archive (a self-extracting stub) shifts every offset.
    std::uint64_t shift = 0;
    // The directory normally ends where the end record begins, so a gap is the length of the data
    // in front: offset 1000, size 200 and an end record at 1700 give a shift of 500. With ZIP64
    // its own records lie in that gap, so it proves nothing.
    if (!zip64 && dirOffset + dirSize < endPos) shift = endPos - (dirOffset + dirSize);
    // The first comparison keeps the subtraction in the second from wrapping. Passing both also
    // bounds the buffer allocated below by the size of the source.
    if (dirOffset + shift > total || dirSize > total - dirOffset - shift)
        throw EZipError("Damaged archive: central directory outside the file");
    if (count > limits_.maxEntries) throw EZipError("Archive holds too many entries");
    std::vector<std::uint8_t> dir(static_cast<std::size_t>(dirSize));
    ReadAt(dirOffset + shift, dir.data(), dir.size());
    std::size_t p = 0;
    for (std::uint64_t n = 0; n < count; ++n) {
        // The fixed part of a header has 46 bytes. Its presence is checked before the lengths in
        // it are read, and those lengths are checked before the name and extra fields are touched.
        if (p + 46 > dir.size() || U32(&dir[p]) != kCentralSig)
            throw EZipError("Damaged archive: bad central directory");
        const std::uint8_t* h = &dir[p];
        std::size_t nameLen = U16(h + 28), extraLen = U16(h + 30), commentLen = U16(h + 32);
        if (p + 46 + nameLen + extraLen + commentLen > dir.size())
            throw EZipError("Damaged archive: bad central directory");
        Record rec;
        unsigned host = U16(h + 4) >> 8;
        rec.flags = U16(h + 8);
        rec.method = U16(h + 10);
        rec.crc = U32(h + 16);
        rec.packedSize = U32(h + 20);
        rec.size = U32(h + 24);
        rec.localOffset = U32(h + 42);
        std::uint32_t external = U32(h + 38);
        std::string_view raw(reinterpret_cast<const char*>(h + 46), nameLen);
        std::string unicodeName;
        // Extra fields follow one another as a 2-byte id, a 2-byte length and data. avail cuts the
        // stated length down to what the extra area holds, so a false length cannot lead outside
        // it.
        for (std::size_t x = 46 + nameLen; x + 4 <= 46 + nameLen + extraLen;) {
            std::uint16_t id = U16(h + x), len = U16(h + x + 2);
            const std::uint8_t* f = h + x + 4;
            std::size_t avail = std::min<std::size_t>(len, 46 + nameLen + extraLen - x - 4);
            if (id == 0x0001) {
                std::size_t at = 0;
                // The ZIP64 field holds 8 bytes just for those values that are 0xFFFFFFFF in the
                // header, so the calls below must keep this order. If size and offset are
                // saturated but the packed size is not, size is read at 0 and the offset at 8.
                auto take = [&](std::uint64_t& v) {
                    if (v != 0xFFFFFFFFu) return;
                    if (at + 8 > avail) throw EZipError("Damaged archive: bad ZIP64 field");
                    v = U64(f + at);
                    at += 8;
                };
                take(rec.size);
                take(rec.packedSize);
                take(rec.localOffset);
            } else if (id == 0x7075 && avail >= 5 && f[0] == 1 &&
                       U32(f + 1) == crc32(0, h + 46, static_cast<uInt>(nameLen))) {
                unicodeName.assign(reinterpret_cast<const char*>(f + 5), avail - 5);
            }
            x += 4 + len;
        }
        // 0 MS-DOS, 6 OS/2, 10 Windows NTFS, 14 VFAT: names without the flag are in the OEM code page.
        bool dosMaker = host == 0 || host == 6 || host == 10 || host == 14;
        ZipEntry e;
        // The UTF-8 flag goes first, then the name from the extra field, then a guess by maker.
        // Even a flagged name is read as CP866 when it is not valid UTF-8.
        if (rec.flags & 0x800)
            e.name = NameText(raw, false);
        else if (!unicodeName.empty() && rtl::IsValidUtf8(unicodeName))
            e.name = unicodeName;
        else
            e.name = NameText(raw, dosMaker);
        e.name = Normalized(std::move(e.name));
        // For these two hosts the upper half of the external attributes is taken as a Unix mode;
        // elsewhere 0 means that no mode is known.
        unsigned mode = host == 3 || host == 19 ? external >> 16 : 0;
        // Any one of three signs is enough: a trailing slash, the Unix mode or the DOS directory
        // bit.
        e.isDirectory = (!e.name.empty() && e.name.back() == '/') || (mode && S_ISDIR(mode)) ||
                        (dosMaker && (external & 0x10));
        rec.link = mode && S_ISLNK(mode);
        e.size = static_cast<std::int64_t>(rec.size);
        // Added after the ZIP64 value has been taken, since the shift applies to that one as well.
        rec.localOffset += shift;
        // Both lists grow together; ReadZipEntry and ExtractTo depend on equal indexes.
        entries_.push_back(std::move(e));
        records_.push_back(rec);
        p += 46 + nameLen + extraLen + commentLen;
    }
}

// Streams the unpacked data to sink in pieces of up to 64 KB. Size and checksum are compared after
// the last piece, so a caller must not use what it received until this returns.
void ZipArchive::ReadZipEntry(std::size_t index, std::int64_t limit, const Sink& sink) const {
    const Record& rec = records_[index];
    const std::string& name = entries_[index].name;
    if (rec.flags & 1) throw EZipError("Archive entry " + name + " is encrypted");
    if (rec.method != 0 && rec.method != 8)
        throw EZipError("Archive entry " + name + " uses an unsupported compression method " +
                        std::to_string(rec.method));
    // The cast turns sizes from 2^63 up negative, which would pass the first comparison; the
    // second one catches them.
    if (static_cast<std::int64_t>(rec.size) > limit || rec.size > (1ULL << 62))
        throw EZipError("Archive entry " + name + " is larger than allowed");
    std::uint8_t local[30];
    ReadAt(rec.localOffset, local, 30);
    if (U32(local) != kLocalSig) throw EZipError("Damaged archive entry " + name + ": no local header");
    // Name and extra lengths come from the local header, because its extra area may differ in
    // length from the central one.
    std::uint64_t at = rec.localOffset + 30 + U16(local + 26) + U16(local + 28);
    // The packed size comes from the central directory; a local header may hold zeros when the
    // sizes were written after the data.
    std::uint64_t left = rec.packedSize;
    if (at > SourceSize() || left > SourceSize() - at) throw EZipError("Damaged archive entry " + name);
    std::vector<std::uint8_t> in(1 << 16), out(1 << 16);
    std::uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    // Counts the bytes really produced, since the size in the directory is just a claim. The limit
    // is tested before the piece is handed on.
    auto emit = [&](const std::uint8_t* d, std::size_t n) {
        produced += n;
        if (static_cast<std::int64_t>(produced) > limit)
            throw EZipError("Archive entry " + name + " is larger than allowed");
        crc = crc32(crc, d, static_cast<uInt>(n));
        sink(d, n);
    };
    if (rec.method == 0) {
        while (left) {
            auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
            ReadAt(at, in.data(), n);
            emit(in.data(), n);
            at += n;
            left -= n;
        }
    } else {
        // Negative window bits select raw deflate, as zip entries have no zlib header or trailer.
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) throw EZipError("Cannot inflate " + name);
        // Calls inflateEnd on leaving the block, including when ReadAt, emit or sink throws.
        std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (zs.avail_in == 0) {
                if (!left) throw EZipError("Damaged archive entry " + name + ": truncated data");
                auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
                ReadAt(at, in.data(), n);
                at += n;
                left -= n;
                zs.next_in = in.data();
                zs.avail_in = static_cast<uInt>(n);
            }
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) throw EZipError("Damaged archive entry " + name);
            emit(out.data(), out.size() - zs.avail_out);
        }
    }
    // An empty stored entry passes too: nothing is produced, and the checksum of nothing is 0.
    if (produced != rec.size || crc != rec.crc)
        throw EZipError("Damaged archive entry " + name + ": checksum mismatch");
}

// Compares full names with case. A directory listed as "docs/" is found with its slash and not as
// "docs".
bool ZipArchive::Contains(const std::string& name) const {
    auto n = Normalized(name);
    for (const auto& e : entries_)
        if (e.name == n) return true;
    return false;
}

namespace {
// Reads the entry the handle currently stands on, so it must run inside a Walk visitor. The limit
// is tested before the piece is added, which keeps the buffer within it.
std::vector<std::uint8_t> ReadData(archive* a, const std::string& name, std::int64_t limit) {
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    for (;;) {
        la_ssize_t n = archive_read_data(a, buf, sizeof buf);
        if (n < 0) throw EZipError("Damaged archive entry " + name + ": " + ErrorText(a));
        if (n == 0) break;
        if (static_cast<std::int64_t>(out.size()) + n > limit)
            throw EZipError("Archive entry " + name + " is larger than allowed");
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}
} // namespace

// If a name occurs twice, the first entry in archive order wins in both branches.
std::vector<std::uint8_t> ZipArchive::Read(const std::string& name) const {
    auto wanted = Normalized(name);
    std::vector<std::uint8_t> data;
    if (isZip_) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].name == wanted) {
                ReadZipEntry(i, limits_.maxEntrySize,
                             [&](const std::uint8_t* d, std::size_t n) { data.insert(data.end(), d, d + n); });
                return data;
            }
        throw EZipError("Archive entry not found: " + name);
    }
    bool found = false;
    // Returning true goes on to the next entry; after a match, false ends the walk without reading
    // the rest.
    Walk([&](void* av, void* ev) {
        auto* e = static_cast<archive_entry*>(ev);
        if (EntryName(e) != wanted) return true;
        data = ReadData(static_cast<archive*>(av), wanted, limits_.maxEntrySize);
        found = true;
        return false;
    });
    if (!found) throw EZipError("Archive entry not found: " + name);
    return data;
}

std::string ZipArchive::ReadText(const std::string& name) const {
    auto b = Read(name);
    return {b.begin(), b.end()};
}

// Turns an entry name into a relative path or throws. Empty parts and "." are dropped, so
// "a//./b.txt" becomes a/b.txt and "dir/" becomes dir. A ".." is refused wherever it stands, even
// in "a/../b", which would stay inside the folder.
std::filesystem::path ZipArchive::SafeRelativePath(const std::string& raw) {
    auto name = Normalized(raw);
    if (name.empty()) throw EZipError("Archive entry without a name");
    if (name.front() == '/') throw EZipError("Archive entry with an absolute name: " + raw);
    // Refuses a colon in second place, as in "C:x".
    if (name.size() >= 2 && name[1] == ':') throw EZipError("Archive entry with a drive name: " + raw);
    if (name.find('\0') != std::string::npos) throw EZipError("Archive entry with a bad name");
    std::filesystem::path rel;
    std::size_t pos = 0;
    while (pos <= name.size()) {
        auto next = name.find('/', pos);
        if (next == std::string::npos) next = name.size();
        auto part = name.substr(pos, next - pos);
        if (part == "..") throw EZipError("Archive entry outside the target folder: " + raw);
        if (!part.empty() && part != ".") rel /= part;
        pos = next + 1;
    }
    // Reached by names made of nothing but dots and slashes, such as "./".
    if (rel.empty()) throw EZipError("Archive entry without a name: " + raw);
    return rel;
}

std::vector<std::filesystem::path> ZipArchive::ExtractTo(const std::filesystem::path& folder) const {
    // Every name is checked before anything is written.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        SafeRelativePath(entries_[i].name);
        // records_ is filled for zip archives alone, so isZip_ must be tested before it is
        // indexed.
        if (isZip_ && records_[i].link) throw EZipError("Archive entry is not a plain file: " + entries_[i].name);
    }
    std::filesystem::create_directories(folder);
    // Resolved after the folder exists, so that it can be compared part by part with the canonical
    // parents below.
    auto root = std::filesystem::weakly_canonical(folder);
    std::vector<std::filesystem::path> written;
    std::int64_t total = 0;
    // The target of a plain file, checked against links planted under root.
    auto fileTarget = [&](const std::string& name) {
        auto target = root / SafeRelativePath(name);
        std::filesystem::create_directories(target.parent_path());
        // Resolves links in the parent. With root /data/out, a folder in it that links to
        // /data/other gives "../other", which is refused; a file directly in root gives ".", which
        // passes.
        auto parent = std::filesystem::canonical(target.parent_path());
        auto rel = parent.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            throw EZipError("Archive entry outside the target folder: " + name);
        // Opening the target for writing would follow a link that stands in its place, and the
        // parent check does not see that one.
        if (std::filesystem::is_symlink(target)) throw EZipError("Archive entry over a link: " + name);
        return target;
    };
    auto save = [&](const std::filesystem::path& target, const std::vector<std::uint8_t>& data) {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) throw EZipError("Cannot write " + target.string());
        // Lists files alone; created directories are not reported to the caller.
        written.push_back(target);
    };
    if (isZip_) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const auto& e = entries_[i];
            if (e.isDirectory) {
                std::filesystem::create_directories(root / SafeRelativePath(e.name));
                continue;
            }
            auto target = fileTarget(e.name);
            std::vector<std::uint8_t> data;
            // An entry may use the smaller of its own limit and what is left of the total: with a
            // total of 100 and 70 already unpacked, 30 remain. The data is collected first, so an
            // entry that fails its checksum leaves no file, though files saved earlier stay.
            ReadZipEntry(i, std::min(limits_.maxEntrySize, limits_.maxTotalSize - total),
                         [&](const std::uint8_t* d, std::size_t n) { data.insert(data.end(), d, d + n); });
            total += static_cast<std::int64_t>(data.size());
            save(target, data);
        }
        return written;
    }
    Walk([&](void* av, void* ev) {
        auto* a = static_cast<archive*>(av);
        auto* e = static_cast<archive_entry*>(ev);
        std::string name = EntryName(e);
        auto type = archive_entry_filetype(e);
        if (type == AE_IFDIR || name.back() == '/') {
            std::filesystem::create_directories(root / SafeRelativePath(name));
            return true;
        }
        // Links and devices are refused here, when the walk reaches them, because Scan keeps no
        // entry type for these formats. Files saved before that point remain.
        if (type != AE_IFREG) throw EZipError("Archive entry is not a plain file: " + name);
        auto target = fileTarget(name);
        auto data = ReadData(a, name, std::min(limits_.maxEntrySize, limits_.maxTotalSize - total));
        total += static_cast<std::int64_t>(data.size());
        save(target, data);
        return true;
    });
    return written;
}

} // namespace zip
