// The zip writer: local header, data (stored or deflated with zlib), and at Close the central directory
// and the end records. The CRC and the packed size are patched into the local header once the data is
// written, so no data descriptor is needed.
#include "zip/Zip.h"

#include <zlib.h>

#include <memory>

namespace zip {
namespace {

// The high byte 3 names Unix as the maker, which lets readers take the upper half of the external
// attributes written in Close as a Unix file mode.
constexpr std::uint16_t kMadeBy = 3 << 8 | 30; // Unix, format 3.0
constexpr std::uint16_t kDosTime = 12 << 11;   // 12:00:00
// Years count from 1980 above four bits of month and five of day: 44 << 9 | 1 << 5 | 1 is 0x5821.
constexpr std::uint16_t kDosDate = (2024 - 1980) << 9 | 1 << 5 | 1; // 2024-01-01

// Low byte first: 0x04034b50 in 4 bytes becomes 50 4B 03 04. Bits above the given width are
// dropped without notice, so the caller must pick a width that holds the value.
void Le(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

bool Ascii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

ZipWriter::ZipWriter(std::filesystem::path file, std::uint64_t zip64From)
    : file_(std::move(file)), zip64From_(zip64From) {
    out_ = std::fopen(file_.c_str(), "wb");
    if (!out_) throw EZipError("Cannot create " + file_.string());
}

ZipWriter::~ZipWriter() {
    // An archive not closed is completed with what was added, as far as the disk allows.
    try {
        Close();
    } catch (const EZipError&) {
        // out_ is still set only when a write inside Close failed. Close clears it before its own
        // fclose, so the file is never closed twice.
        if (out_) std::fclose(out_);
    }
}

// pos_ mirrors the file position, and every offset stored in the headers comes from it, so
// appended bytes must go through here.
void ZipWriter::Put(const void* data, std::size_t n) {
    if (n && std::fwrite(data, 1, n, out_) != n) throw EZipError("Cannot write " + file_.string());
    pos_ += n;
}

void ZipWriter::Add(const std::string& name, const std::string& data, bool store) {
    if (!out_) throw EZipError("Archive is closed");
    // The header's name length field has 16 bits, and Close calls back() on the name, which needs
    // at least one character.
    if (name.empty() || name.size() > 0xFFFF) throw EZipError("Bad entry name for " + file_.string());
    Written w{name, pos_, 0, data.size(), 0, static_cast<std::uint16_t>(store ? 0 : 8),
              static_cast<std::uint16_t>(Ascii(name) ? 0 : 0x800), false};
    w.crc = 0;
    {
        uLong crc = crc32(0, nullptr, 0);
        for (std::size_t done = 0; done < data.size();) {
            // zlib takes lengths as uInt, so long data goes in pieces of at most 1 GiB: 2.5 GiB
            // makes three calls.
            auto chunk = static_cast<uInt>(std::min<std::size_t>(data.size() - done, 1u << 30));
            crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), chunk);
            done += chunk;
        }
        w.crc = static_cast<std::uint32_t>(crc);
    }
    // The local header needs the ZIP64 form when a size may reach the limit; the packed size is known only
    // afterwards, so the bound of deflate decides.
    std::uint64_t bound = store ? data.size() : data.size() + data.size() / 1000 + 1024;
    // This must be settled before the header is written, since the extra field changes its length.
    // With a limit of 1024, even an empty deflated entry gets the ZIP64 form (0 + 0 + 1024), while
    // an empty stored one does not.
    w.zip64 = data.size() >= zip64From_ || bound >= zip64From_;
    std::string h;
    Le(h, 0x04034b50, 4);
    Le(h, w.zip64 ? 45 : 20, 2);
    Le(h, w.flags, 2);
    Le(h, w.method, 2);
    Le(h, kDosTime, 2);
    Le(h, kDosDate, 2);
    Le(h, w.crc, 4);
    Le(h, w.zip64 ? 0xFFFFFFFFu : 0, 4); // packed size, patched below
    Le(h, w.zip64 ? 0xFFFFFFFFu : data.size(), 4);
    Le(h, name.size(), 2);
    Le(h, w.zip64 ? 20 : 0, 2);
    h += name;
    // The packed size follows 18 bytes of fixed fields: 4 + 2 + 2 + 2 + 2 + 2 + 4.
    std::uint64_t sizesAt = pos_ + 18;
    if (w.zip64) {
        Le(h, 0x0001, 2);
        Le(h, 16, 2);
        Le(h, data.size(), 8);
        Le(h, 0, 8); // packed size, patched below
        // In ZIP64 form the 32-bit fields stay all ones and the real packed size is the last 8
        // bytes of the extra field. A 10-byte name gives a 60-byte header, patched at its byte 52.
        sizesAt = pos_ + h.size() - 8;
    }
    Put(h.data(), h.size());
    std::uint64_t start = pos_;
    if (store) {
        Put(data.data(), data.size());
    } else {
        z_stream zs{};
        // Negative window bits give a raw deflate stream without the zlib header and trailer, as
        // zip entries require.
        if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EZipError("Cannot deflate " + name);
        std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
        std::vector<unsigned char> buf(1 << 16);
        std::size_t done = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (zs.avail_in == 0 && done < data.size()) {
                auto chunk = static_cast<uInt>(std::min<std::size_t>(data.size() - done, 1u << 30));
                zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + done));
                zs.avail_in = chunk;
                done += chunk;
            }
            zs.next_out = buf.data();
            zs.avail_out = static_cast<uInt>(buf.size());
            // Z_FINISH starts once the last piece has been handed over and repeats until the
            // stream ends, however many output buffers that takes. Empty data gets it on the first
            // call, which still writes a valid empty stream.
            rc = deflate(&zs, done == data.size() ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) throw EZipError("Cannot deflate " + name);
            Put(buf.data(), buf.size() - zs.avail_out);
        }
    }
    w.packedSize = pos_ - start;
    if (!w.zip64 && w.packedSize >= zip64From_) throw EZipError("Entry " + name + " grew past the ZIP64 bound");
    std::string patch;
    if (w.zip64)
        Le(patch, w.packedSize, 8);
    else
        Le(patch, w.packedSize, 4);
    // This writes with fwrite rather than Put because overwriting must not advance pos_. The last
    // seek returns to the end, where the next header or the directory goes.
    if (fseeko(out_, static_cast<off_t>(sizesAt), SEEK_SET) != 0 ||
        std::fwrite(patch.data(), 1, patch.size(), out_) != patch.size() ||
        fseeko(out_, static_cast<off_t>(pos_), SEEK_SET) != 0)
        throw EZipError("Cannot write " + file_.string());
    written_.push_back(std::move(w));
}

void ZipWriter::Close() {
    if (!out_) return;
    const std::uint64_t dirStart = pos_;
    const std::uint32_t all = 0xFFFFFFFFu;
    for (const auto& w : written_) {
        bool dir = w.name.back() == '/';
        std::string extra;
        // All ones in a 32-bit field means "see the extra field", so a value equal to it has to
        // move there too. The extra field holds only the moved values, in the order size, packed
        // size, offset: with a limit of 1024, size 3000, packed size 900 and offset 0 leave just
        // the 8 bytes of the size.
        auto big = [&](std::uint64_t v) { return v >= zip64From_ || v >= all; };
        if (big(w.size)) Le(extra, w.size, 8);
        if (big(w.packedSize)) Le(extra, w.packedSize, 8);
        if (big(w.offset)) Le(extra, w.offset, 8);
        std::string h;
        Le(h, 0x02014b50, 4);
        Le(h, kMadeBy, 2);
        Le(h, w.zip64 || !extra.empty() ? 45 : 20, 2);
        Le(h, w.flags, 2);
        Le(h, w.method, 2);
        Le(h, kDosTime, 2);
        Le(h, kDosDate, 2);
        Le(h, w.crc, 4);
        Le(h, big(w.packedSize) ? all : w.packedSize, 4);
        Le(h, big(w.size) ? all : w.size, 4);
        Le(h, w.name.size(), 2);
        Le(h, extra.empty() ? 0 : extra.size() + 4, 2);
        Le(h, 0, 2); // comment
        Le(h, 0, 2); // disk
        Le(h, 0, 2); // internal attributes
        // The upper 16 bits are the Unix type and mode (a folder with 755 or a regular file with
        // 644), and 0x10 is the DOS folder bit.
        Le(h, dir ? (040755u << 16 | 0x10) : (0100644u << 16), 4);
        Le(h, big(w.offset) ? all : w.offset, 4);
        h += w.name;
        if (!extra.empty()) {
            Le(h, 0x0001, 2);
            Le(h, extra.size(), 2);
            h += extra;
        }
        Put(h.data(), h.size());
    }
    const std::uint64_t dirSize = pos_ - dirStart;
    const std::uint64_t count = written_.size();
    std::string e;
    // The count field has 16 bits and 0xFFFF is its marker, so 65535 entries already need the
    // ZIP64 records.
    bool zip64 = count >= 0xFFFF || dirStart >= zip64From_ || dirSize >= zip64From_ || dirStart >= all ||
                 dirSize >= all;
    if (zip64) {
        std::uint64_t recordAt = pos_;
        Le(e, 0x06064b50, 4);
        // The length leaves out the signature and this field itself: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        Le(e, 44, 8);
        Le(e, kMadeBy, 2);
        Le(e, 45, 2);
        Le(e, 0, 4);
        Le(e, 0, 4);
        Le(e, count, 8);
        Le(e, count, 8);
        Le(e, dirSize, 8);
        Le(e, dirStart, 8);
        Le(e, 0x07064b50, 4);
        Le(e, 0, 4);
        Le(e, recordAt, 8);
        Le(e, 1, 4);
    }
    Le(e, 0x06054b50, 4);
    Le(e, 0, 2);
    Le(e, 0, 2);
    Le(e, zip64 ? 0xFFFF : count, 2);
    Le(e, zip64 ? 0xFFFF : count, 2);
    Le(e, zip64 ? all : dirSize, 4);
    Le(e, zip64 ? all : dirStart, 4);
    Le(e, 0, 2);
    Put(e.data(), e.size());
    std::FILE* f = out_;
    // Cleared first because the stream is gone even when fclose fails. That failure matters:
    // buffered bytes may reach the disk only here.
    out_ = nullptr;
    if (std::fclose(f) != 0) throw EZipError("Cannot complete " + file_.string());
}

} // namespace zip
