#include "zip/Zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <fstream>
#include <memory>
#include <set>

namespace zip {
namespace {

struct ReadArchive {
    archive* a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};

std::string Normalized(std::string name) {
    for (auto& c : name)
        if (c == '\\') c = '/';
    return name;
}

std::string ErrorText(archive* a) {
    const char* s = archive_error_string(a);
    return s ? s : "unknown error";
}

} // namespace

ZipArchive::ZipArchive(std::filesystem::path file, ZipLimits limits)
    : file_(std::move(file)), limits_(limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) throw EZipError("Archive not found: " + file_.string());
    Scan();
}

ZipArchive ZipArchive::FromBytes(std::vector<std::uint8_t> bytes, ZipLimits limits) {
    ZipArchive z;
    z.bytes_ = std::move(bytes);
    z.inMemory_ = true;
    z.limits_ = limits;
    z.Scan();
    return z;
}

void ZipArchive::Walk(const std::function<bool(void*, void*)>& visit) const {
    ReadArchive r;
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
        if (rc < ARCHIVE_WARN) throw EZipError("Damaged archive: " + ErrorText(r.a));
        if (!visit(r.a, e)) break;
    }
}

void ZipArchive::Scan() {
    entries_.clear();
    Walk([this](void*, void* ev) {
        auto* e = static_cast<archive_entry*>(ev);
        if (entries_.size() >= limits_.maxEntries) throw EZipError("Archive holds too many entries");
        ZipEntry z;
        const char* n = archive_entry_pathname_utf8(e);
        if (!n) n = archive_entry_pathname(e);
        z.name = Normalized(n ? n : "");
        z.size = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
        z.isDirectory = archive_entry_filetype(e) == AE_IFDIR || (!z.name.empty() && z.name.back() == '/');
        entries_.push_back(std::move(z));
        return true;
    });
}

bool ZipArchive::Contains(const std::string& name) const {
    auto n = Normalized(name);
    for (const auto& e : entries_)
        if (e.name == n) return true;
    return false;
}

namespace {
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

std::vector<std::uint8_t> ZipArchive::Read(const std::string& name) const {
    auto wanted = Normalized(name);
    std::vector<std::uint8_t> data;
    bool found = false;
    Walk([&](void* av, void* ev) {
        auto* e = static_cast<archive_entry*>(ev);
        const char* n = archive_entry_pathname_utf8(e);
        if (!n) n = archive_entry_pathname(e);
        if (Normalized(n ? n : "") != wanted) return true;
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

std::filesystem::path ZipArchive::SafeRelativePath(const std::string& raw) {
    auto name = Normalized(raw);
    if (name.empty()) throw EZipError("Archive entry without a name");
    if (name.front() == '/') throw EZipError("Archive entry with an absolute name: " + raw);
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
    if (rel.empty()) throw EZipError("Archive entry without a name: " + raw);
    return rel;
}

std::vector<std::filesystem::path> ZipArchive::ExtractTo(const std::filesystem::path& folder) const {
    // Every name is checked before anything is written.
    for (const auto& e : entries_)
        SafeRelativePath(e.name);
    std::filesystem::create_directories(folder);
    auto root = std::filesystem::weakly_canonical(folder);
    std::vector<std::filesystem::path> written;
    std::int64_t total = 0;
    Walk([&](void* av, void* ev) {
        auto* a = static_cast<archive*>(av);
        auto* e = static_cast<archive_entry*>(ev);
        const char* n = archive_entry_pathname_utf8(e);
        if (!n) n = archive_entry_pathname(e);
        std::string name = n ? n : "";
        auto type = archive_entry_filetype(e);
        auto target = root / SafeRelativePath(name);
        if (type == AE_IFDIR || Normalized(name).back() == '/') {
            std::filesystem::create_directories(target);
            return true;
        }
        if (type != AE_IFREG) throw EZipError("Archive entry is not a plain file: " + name);
        // A folder made by an earlier link could lead outside: refuse anything that resolves out of root.
        std::filesystem::create_directories(target.parent_path());
        auto parent = std::filesystem::canonical(target.parent_path());
        auto rel = parent.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            throw EZipError("Archive entry outside the target folder: " + name);
        if (std::filesystem::is_symlink(target)) throw EZipError("Archive entry over a link: " + name);
        auto data = ReadData(a, name, std::min(limits_.maxEntrySize, limits_.maxTotalSize - total));
        total += static_cast<std::int64_t>(data.size());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        if (!out) throw EZipError("Cannot write " + target.string());
        written.push_back(target);
        return true;
    });
    return written;
}

ZipWriter::ZipWriter(std::filesystem::path file) : file_(std::move(file)) {
    archive_ = zipOpen64(file_.c_str(), APPEND_STATUS_CREATE);
    if (!archive_) throw EZipError("Cannot create " + file_.string());
}

ZipWriter::~ZipWriter() {
    if (archive_) zipClose(static_cast<zipFile>(archive_), nullptr);
}

void ZipWriter::Add(const std::string& name, const std::string& data, bool store) {
    auto z = static_cast<zipFile>(archive_);
    if (!z) throw EZipError("Archive is closed");
    zip_fileinfo info{};
    info.tmz_date = {0, 0, 12, 1, 0, 2024};
    int rc = zipOpenNewFileInZip4_64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     store ? 0 : Z_DEFLATED, store ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                     DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                     1 << 11 /* UTF-8 names */, data.size() >= 0xffffffffu ? 1 : 0);
    if (rc != ZIP_OK) throw EZipError("Cannot add " + name + " to " + file_.string());
    if (!data.empty()) {
        std::size_t done = 0;
        while (done < data.size()) {
            auto chunk = static_cast<unsigned>(std::min<std::size_t>(data.size() - done, 1u << 30));
            if (zipWriteInFileInZip(z, data.data() + done, chunk) != ZIP_OK)
                throw EZipError("Cannot write " + name + " to " + file_.string());
            done += chunk;
        }
    }
    if (zipCloseFileInZip(z) != ZIP_OK) throw EZipError("Cannot add " + name + " to " + file_.string());
}

void ZipWriter::Close() {
    auto z = static_cast<zipFile>(archive_);
    if (!z) return;
    archive_ = nullptr;
    if (zipClose(z, nullptr) != ZIP_OK) throw EZipError("Cannot complete " + file_.string());
}

} // namespace zip
