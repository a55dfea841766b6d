/*
 * Keeps the contents of picture and data-file fields on disk and swaps them in and out as data
 * sets pass through a provider. Attach sets the hooks: GetData fills outgoing records from files,
 * UpdateData takes the contents out of incoming ones and clears the fields. New contents wait
 * under temporary names in a FileStage until EndApply learns whether the transaction was
 * committed, then are renamed or deleted. An apply therefore runs as BeginApply, the provider's
 * updates, EndApply. A configured FTP mirror supplies missing data files and receives new ones
 * after the commit.
 */
#include "server/BlobFiles.h"

#include "data/TClientDataSet.h"
#include "data/TDataSetProvider.h"
#include "net/TIdFTP.h"
#include "os/Paths.h"
#include "os/Secrets.h"
#include "os/TRegistry.h"
#include "server/PelmoServer.h"
#include "vcl/Graphics.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

// ---- settings ----

namespace {

constexpr const char* kMainKey = "SOFTWARE\\CORVALT\\MAIN";
constexpr const char* kDefaultDataFolder = "C:\\CORVALT\\DATAFILES";

// A failure reads as an empty text, so one bad value does not keep the remaining settings from
// being read.
std::string ReadText(os::TRegistry& reg, const std::string& name) {
    try {
        return reg.ValueExists(name) ? reg.ReadString(name) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

fs::path FolderOf(const std::string& windowsOrLocal) {
    return os::MapPath(windowsOrLocal);
}

} // namespace

// Starts from the defaults and overwrites what the registry yields. Errors are swallowed at each
// level, so the caller gets usable folders even when the key is missing.
BlobSettings BlobSettings::ReadDataFolders() {
    BlobSettings s;
    s.imageFolder = FolderOf(kImageFolder);
    std::string dataFolder, globalFolder;
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly(kMainKey)) {
            dataFolder = ReadText(reg, "FTPDir");
            globalFolder = ReadText(reg, "GLOBAL_FTPDir");
            try {
                s.useFTP = reg.ValueExists("useFTP") && reg.ReadBool("useFTP");
            } catch (const std::exception&) {
                s.useFTP = false;
            }
            s.ftpHost = ReadText(reg, "FTPHost");
            s.ftpUser = ReadText(reg, "FTPUser");
            std::string password = ReadText(reg, "FTPPassword");
            // A protected password that cannot be unprotected becomes empty; otherwise its stored
            // form would be sent to the server as the password.
            if (os::IsProtected(password)) {
                try {
                    password = os::Unprotect(password);
                } catch (const std::exception&) {
                    password.clear();
                }
            }
            s.ftpPassword = password;
            // An unreadable port leaves the default of BlobSettings in force.
            try {
                if (reg.ValueExists("FTPPort")) s.ftpPort = reg.ReadInteger("FTPPort");
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    s.dataFileFolder = FolderOf(dataFolder.empty() ? kDefaultDataFolder : dataFolder);
    s.globalDataFileFolder = FolderOf(globalFolder.empty() ? kDefaultDataFolder : globalFolder);
    // A failure to create the folder is ignored here; it surfaces when FileStage::Write cannot
    // create its file.
    std::error_code ec;
    fs::create_directories(s.dataFileFolder, ec);
    return s;
}

// ---- names ----

bool IsPlainFileName(std::string_view name) {
    // Record keys become file names, so whatever could lead to another folder is refused: both
    // separators, the drive colon, and a NUL, which would end the name early in system calls. Dots
    // matter only as the whole name: "a..b" is accepted.
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || c == ':' || c == '\0'; });
}

// Returns its own argument, so a result made from a temporary must be copied in the same
// statement, as the callers do by storing it in a std::string.
const std::string& CheckedFileName(const std::string& name) {
    if (!IsPlainFileName(name)) throw EBlobFileName("File name not allowed: \"" + name + "\"");
    return name;
}

// ---- pictures ----

namespace {

// Stretches to exactly the given size, so keeping the proportions is up to the caller. The result
// is encoded anew as JPEG.
std::string Redraw(const vcl::TGraphic& picture, int width, int height) {
    vcl::TBitmap bitmap(width, height);
    bitmap.Canvas().StretchDraw(vcl::Rect(0, 0, width, height), &picture);
    vcl::TJPEGImage out;
    out.Assign(bitmap);
    return out.SaveToBytes();
}

} // namespace

// Brings the longer side down to 300 pixels. A picture already within 300 by 300 is returned byte
// for byte, which spares it another lossy encoding.
std::string LimitCardPicture(const std::string& bytes) {
    vcl::TJPEGImage jpeg;
    try {
        jpeg.LoadFromBytes(bytes);
    } catch (const std::exception&) {
        return bytes; // not a JPEG: stored as it came
    }
    int w = jpeg.Width(), h = jpeg.Height();
    if (w <= 300 && h <= 300) return bytes;
    // 1200 by 800 gives the factor 0.25 and the size 300 by 200. For a strip of 5000 by 4 the
    // factor is 0.06 and the height 0.24 rounds to 0, which the lower bound raises to 1.
    double factor = 300.0 / std::max(w, h);
    // nearbyint rounds halves to even in the default rounding mode.
    int nw = std::max(1, static_cast<int>(std::nearbyint(w * factor)));
    int nh = std::max(1, static_cast<int>(std::nearbyint(h * factor)));
    return Redraw(jpeg, nw, nh);
}

// Forces the picture into a square without regard to its proportions. Bytes that do not load as
// JPEG raise here, unlike in LimitCardPicture.
std::string Thumbnail(const std::string& jpegBytes) {
    vcl::TJPEGImage jpeg;
    jpeg.LoadFromBytes(jpegBytes);
    return Redraw(jpeg, 50, 50);
}

// ---- zlib ----

std::string CompressData(std::string_view bytes) {
    // compressBound gives the worst case, so the buffer cannot prove too small. compress2 then
    // replaces size with the length really used, to which the string is cut.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    int rc =
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw EBlobData("Data file compression failed");
    out.resize(size);
    return out;
}

// Inflates in chunks because the zlib format does not record the unpacked length. Empty input
// gives empty output and no error; GetData relies on this when a data file is missing.
std::string DecompressData(std::string_view zlib, std::size_t limit) {
    std::string out;
    if (zlib.empty()) return out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EBlobData("Data file decompression failed");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlib.data()));
    z.avail_in = static_cast<uInt>(zlib.size());
    char buffer[61440];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR, returned when inflate can make no progress, ends up here as damage too.
        // inflateEnd must come before each throw, as z_stream has no destructor to free its
        // memory.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw EBlobData("Data file is damaged");
        }
        std::size_t got = sizeof buffer - z.avail_out;
        // Tested before appending, so the result never grows past the limit. With a limit of
        // 100000, a first full chunk of 61440 bytes fits and a second one, making 122880, throws.
        if (out.size() + got > limit) {
            inflateEnd(&z);
            throw EBlobData("Data file is too large");
        }
        out.append(buffer, got);
        // The input ran out before the end mark of the stream, so the data were cut short.
        if (rc == Z_OK && got == 0 && z.avail_in == 0) {
            inflateEnd(&z);
            throw EBlobData("Data file is damaged");
        }
    }
    inflateEnd(&z);
    return out;
}

// ---- staging ----

namespace {

// Shared by all stages of the process, so two sessions writing the same target get different
// temporary names; the process id in the name separates processes.
std::atomic<unsigned long> stageCounter{0};

// An empty file and one that cannot be opened both return an empty string; only ok tells them
// apart.
std::string ReadWhole(const fs::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

bool ReadFileBytes(const fs::path& file, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    bool ok = false;
    bytes = ReadWhole(file, ok);
    return ok;
}

FileStage::~FileStage() {
    Discard();
}

// Writes to a temporary file in the target's own folder, so that Commit can rename it without
// crossing file systems. That folder must already exist. The target itself stays unchanged until
// the commit.
void FileStage::Write(const fs::path& target, std::string_view bytes) {
    fs::path temp =
        target.parent_path() / ("~" + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                                std::to_string(++stageCounter) + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The flush brings out write errors, such as a full disk, while the caller can still be
        // stopped. The partial file is removed before the throw.
        if (!out || !out.flush()) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            if (ReportFailure) ReportFailure("Не удалось записать файл " + target.string());
            throw rtl::EFCreateError("Cannot create file \"" + target.filename().string() + "\"");
        }
    }
    // Each target has one entry: a second write drops the earlier temporary file and takes over
    // the current record range, so the last content wins.
    for (auto& s : files_)
        if (s.target == target) {
            std::error_code ec;
            fs::remove(s.temp, ec);
            s.temp = temp;
            s.first = first_;
            s.last = last_;
            return;
        }
    files_.push_back({target, temp, first_, last_});
}

// Sets the range stamped on the writes that follow. A modification uses 1 to 2, so that a failure
// of either record drops its file.
void FileStage::SetRecords(int first, int last) {
    first_ = first;
    last_ = last;
}

// The range includes both ends: Fail(2) removes a file staged for records 1 to 2 and keeps one
// staged for 3 to 3.
void FileStage::Fail(int record) {
    std::erase_if(files_, [record](const Staged& s) {
        if (record < s.first || record > s.last) return false;
        std::error_code ec;
        fs::remove(s.temp, ec);
        return true;
    });
}

void FileStage::AfterCommit(std::function<void()> action) {
    actions_.push_back(std::move(action));
}

// Belongs after the database commit. Each rename replaces its target in one step, so a reader
// meets either the old content or the new one. A failed rename does not stop the others; its
// target is returned for the caller to report.
std::vector<fs::path> FileStage::Commit() {
    std::vector<fs::path> failed;
    for (auto& s : files_) {
        std::error_code ec;
        fs::rename(s.temp, s.target, ec);
        if (ec) {
            failed.push_back(s.target);
            fs::remove(s.temp, ec);
        }
    }
    files_.clear();
    WholeDelta();
    // The list is moved out first, so an action that calls AfterCommit adds to a new list and not
    // to the one being walked.
    auto actions = std::move(actions_);
    actions_.clear();
    for (auto& a : actions) {
        // The files are already in place, so a failing action must neither stop the next one nor
        // keep the list of failed targets from the caller.
        try {
            a();
        } catch (...) {
        }
    }
    return failed;
}

// Existing targets are not touched, as only temporary files are removed. The waiting actions go
// too, so nothing is uploaded for an apply that was rolled back.
void FileStage::Discard() {
    for (auto& s : files_) {
        std::error_code ec;
        fs::remove(s.temp, ec);
    }
    files_.clear();
    actions_.clear();
    WholeDelta();
}

// ---- the session's handlers ----

struct BlobFiles::Ftp {
    net::TIdFTP client;
};

BlobFiles::BlobFiles(std::shared_ptr<ServerState> state, std::function<void()> stamp)
    : state_(std::move(state)), stamp_(std::move(stamp)), ftp_(std::make_unique<Ftp>()) {}

BlobFiles::~BlobFiles() = default;

// Read once and kept until BeginApply resets the flag, so an apply works with the same folders
// from start to end.
const BlobSettings& BlobFiles::Settings() {
    if (!settingsRead_) {
        settings_ = state_->Blobs();
        settingsRead_ = true;
    }
    return settings_;
}

// Turns every failure into false, so that the caller can go on as if the file did not exist. A
// connection left over from an earlier transfer is dropped and a new one made with the current
// settings.
bool BlobFiles::Download(const std::string& name, const fs::path& localFile) {
    const auto& s = Settings();
    if (!s.MirrorConfigured()) return false;
    auto& ftp = ftp_->client;
    try {
        if (ftp.Connected()) ftp.Disconnect();
        ftp.Host = s.ftpHost;
        ftp.Port = s.ftpPort;
        if (!s.ftpUser.empty()) ftp.Username = s.ftpUser;
        ftp.Password = s.ftpPassword;
        ftp.Passive = true;
        ftp.TransferTimeout = 900;
        ftp.Connect();
        ftp.ChangeDir(kMirrorFolder);
        ftp.Get(name, localFile.string());
        ftp.Disconnect();
        return true;
    } catch (const std::exception&) {
        // Disconnecting a broken link may throw as well; this must not replace the plain false.
        try {
            ftp.Disconnect();
        } catch (...) {
        }
        return false;
    }
}

// Called through AfterCommit, when the local file already has its final name and content. A failed
// transfer is not reported, and the local file remains.
void BlobFiles::Upload(const fs::path& localFile, const std::string& name) {
    const auto& s = Settings();
    if (!s.MirrorConfigured()) return;
    auto& ftp = ftp_->client;
    try {
        if (ftp.Connected()) ftp.Disconnect();
        ftp.Host = s.ftpHost;
        ftp.Port = s.ftpPort;
        if (!s.ftpUser.empty()) ftp.Username = s.ftpUser;
        ftp.Password = s.ftpPassword;
        ftp.Passive = true;
        ftp.TransferTimeout = 900;
        ftp.Connect();
        ftp.ChangeDir(kMirrorFolder);
        ftp.Put(localFile.string(), name);
    } catch (const std::exception&) {
    }
    try {
        ftp.Disconnect();
    } catch (...) {
    }
}

namespace {

// The first two are matched anywhere in the name, so longer names containing them count as
// pictures; PCJPG must match exactly.
bool IsPictureField(const std::string& name) {
    return name.find("JPGDOC") != std::string::npos || name.find("FFFJPG") != std::string::npos ||
           name == "PCJPG";
}

// What GetData fills: pictures, or the data file of a record with its key.
bool HasFileBackedFields(const data::TDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (IsPictureField(ds.Fields()[i].FieldName())) return true;
    // Both columns are needed: IDFL names the file whose content goes into FFFL01.
    return ds.FindField("FFFL01") && ds.FindField("IDFL");
}

} // namespace

void BlobFiles::Attach(data::TDataSetProvider& provider) {
    // The handlers capture this object, so it must live as long as the provider can still call
    // them.
    provider.OnGetData = [this](data::TDataSetProvider&, data::TClientDataSet& ds) { GetData(ds); };
    // Records without file-backed fields go out as the database sent them, without a copy to look at.
    provider.WantsGetData = [](const data::TDataSet& ds) { return HasFileBackedFields(ds); };
    provider.OnUpdateData = [this](data::TDataSetProvider&, data::TClientDataSet& ds) { UpdateData(ds); };
    provider.OnUpdateError = [this](data::TDataSetProvider& p, data::TClientDataSet& ds,
                                    data::EUpdateError& e, data::TUpdateKind kind, data::TResolverResponse&) {
        UpdateError(p, ds, e.Message(), static_cast<int>(kind));
    };
}

// A delta describes a modification as two records: the old values, marked unmodified, then the
// changed values, marked modified. The count alone is not enough, as two insertions give two
// records as well. The cursor is put back afterwards.
bool IsModificationPair(data::TClientDataSet& ds) {
    if (ds.RecordCount() != 2) return false;
    auto at = ds.GetBookmark();
    ds.First();
    bool first = ds.UpdateStatus() == data::TUpdateStatus::usUnmodified;
    ds.Next();
    bool second = ds.UpdateStatus() == data::TUpdateStatus::usModified;
    if (ds.BookmarkValid(at)) ds.GotoBookmark(at);
    return first && second;
}

namespace {

std::vector<data::TField*> PictureFields(data::TClientDataSet& ds) {
    std::vector<data::TField*> out;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (IsPictureField(ds.Fields()[i].FieldName())) out.push_back(&ds.Fields()[i]);
    return out;
}

// A card picture takes its key from IDKART, the others from DOCUM_CODE. With PictureName, a PCJPG
// field whose key is 15 leads to PCJPG15.jpg.
std::string PictureKey(data::TClientDataSet& ds, const data::TField& f) {
    return ds.FieldByName(f.FieldName() == "PCJPG" ? "IDKART" : "DOCUM_CODE").AsString();
}

std::string PictureName(const data::TField& f, const std::string& key) {
    return f.FieldName() + key + ".jpg";
}

} // namespace

// Fills FFFL01 of the first record from its data file, then the picture fields of all records from
// the image folder. A missing file is treated differently in the two parts: the data field goes
// out empty, while a picture field keeps what the database sent.
void BlobFiles::GetData(data::TClientDataSet& ds) {
    if (stamp_) stamp_();
    const auto& s = Settings();
    auto pictures = PictureFields(ds);
    data::TField* file = ds.FindField("FFFL01");
    data::TField* fileKey = ds.FindField("IDFL");
    if (file && fileKey && !ds.IsEmpty()) {
        ds.First();
        std::string content;
        std::string name = fileKey->AsString() + ".mkn";
        if (IsPlainFileName(name)) {
            fs::path path = s.dataFileFolder / name;
            bool ok = false;
            std::error_code ec;
            // The mirror is asked only when the local copy is missing. The result of Download is
            // not needed, because the read that follows yields empty content if there is still no
            // file.
            if (!fs::exists(path, ec) && s.MirrorConfigured()) Download(name, path);
            content = ReadWhole(path, ok);
        } else {
            state_->Event("Недопустимое имя файла данных: " + name);
        }
        std::string bytes;
        // A damaged or too large file is logged and goes out as an empty field, so it does not
        // fail the whole request.
        try {
            bytes = DecompressData(content);
        } catch (const std::exception& e) {
            state_->Event(name + ": " + e.what());
        }
        ds.Edit();
        file->SetAsBytes(std::move(bytes));
        ds.Post();
    }
    if (pictures.empty()) return;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        for (auto* f : pictures) {
            // Without its key column the field stays as the database sent it.
            auto* key = ds.FindField(f->FieldName() == "PCJPG" ? "IDKART" : "DOCUM_CODE");
            if (!key) continue;
            std::string name = PictureName(*f, key->AsString());
            if (!IsPlainFileName(name)) continue;
            fs::path path = s.imageFolder / name;
            std::error_code ec;
            if (!fs::exists(path, ec)) continue;
            bool ok = false;
            std::string bytes = ReadWhole(path, ok);
            if (!ok) continue;
            ds.Edit();
            f->SetAsBytes(std::move(bytes));
            ds.Post();
        }
    }
}

// Stages the contents as files and clears their fields, so that the database does not receive
// them. A key that gives a forbidden file name, or a failed write, throws out of here.
void BlobFiles::UpdateData(data::TClientDataSet& ds) {
    if (stamp_) stamp_();
    const auto& s = Settings();
    auto pictures = PictureFields(ds);
    std::vector<data::TField*> dataFields;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields()[i].FieldName().find("FFFL") != std::string::npos)
            dataFields.push_back(&ds.Fields()[i]);
    if (ds.IsEmpty()) return;
    int count = ds.RecordCount();

    if (!dataFields.empty()) {
        ds.First();
        state_->Event("Выгрузка на сервер...");
        std::string name = CheckedFileName(ds.FieldByName("IDFL").AsString() + ".mkn");
        bool modified = IsModificationPair(ds);
        stage_.SetRecords(1, modified ? 2 : 1); // the file belongs to the first change
        for (auto* f : dataFields) {
            // A modification carries the new content on its second record; an unchanged field none.
            ds.First();
            std::string bytes = f->AsBytes();
            bool changed = true;
            if (modified) {
                ds.Next();
                // IsAssigned tells a field set to empty from one left alone. The former still
                // counts as a change and stages a file that unpacks to nothing.
                changed = f->IsAssigned();
                if (changed) bytes = f->AsBytes();
                ds.First();
            }
            if (changed) {
                fs::path path = s.dataFileFolder / name;
                stage_.Write(path, CompressData(bytes));
                // The upload has to wait for the commit: until the rename, the path holds the old
                // content or no file at all.
                if (s.MirrorConfigured()) stage_.AfterCommit([this, path, name] { Upload(path, name); });
            }
            // The records whose content went to the file: the current one, and the changed values of a
            // modification when they carry one.
            ds.First();
            ds.Edit();
            f->Clear();
            ds.Post();
            if (modified) {
                ds.Next();
                if (f->IsAssigned()) {
                    ds.Edit();
                    f->Clear();
                    ds.Post();
                }
            }
        }
        ds.First();
        stage_.WholeDelta();
    }

    if (pictures.empty()) return;
    state_->Event("Записей в обновлении " + std::to_string(count));
    auto size = [](const std::string& b) { return std::to_string(b.size()); };
    auto clearAll = [&] {
        ds.Edit();
        for (auto* f : pictures)
            f->Clear();
        ds.Post();
    };
    // A lone record has no counterpart with old values, so its pictures go straight to the image
    // folder. An empty field stages nothing, and a file already there stays.
    if (count == 1) {
        ds.First();
        for (auto* f : pictures) {
            std::string bytes = f->AsBytes();
            state_->Event("Размер потока данных 1 записи " + size(bytes) + " байт");
            if (!bytes.empty()) {
                std::string name = CheckedFileName(PictureName(*f, PictureKey(ds, *f)));
                if (f->FieldName() == "PCJPG") bytes = LimitCardPicture(bytes);
                stage_.Write(s.imageFolder / name, bytes);
            }
            state_->Event("Произвели запись файла на диск Размер 1 записи " + size(bytes) + " байт");
        }
        clearAll();
    } else if (IsModificationPair(ds)) {
        ds.First();
        // The keys are remembered from the first record because the second carries only changed
        // values, where an unchanged key would be missing. They stand in the same order as
        // pictures, which the second loop relies on.
        std::vector<std::string> keys;
        for (auto* f : pictures) {
            std::string key = PictureKey(ds, *f);
            keys.push_back(key);
            std::string bytes = f->AsBytes();
            if (bytes.empty()) continue;
            if (f->FieldName() == "PCJPG") bytes = LimitCardPicture(bytes);
            // The old picture is kept as, for example, OLD/_PCJPG15.jpg. The name has no counter,
            // so the next modification with the same key replaces it.
            std::string name = CheckedFileName("_" + PictureName(*f, key));
            stage_.Write(s.imageFolder / "OLD" / name, bytes);
            state_->Event("Произвели запись старого файла на диск Размер 1 записи " + size(bytes) + " байт");
        }
        clearAll();
        ds.Next();
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            auto* f = pictures[i];
            // An unassigned field means the picture was not changed. An assigned but empty one is
            // passed over as well, so the current file stays.
            if (!f->IsAssigned()) continue;
            std::string bytes = f->AsBytes();
            if (bytes.empty()) continue;
            if (f->FieldName() == "PCJPG") bytes = LimitCardPicture(bytes);
            std::string name = CheckedFileName(PictureName(*f, keys[i]));
            stage_.Write(s.imageFolder / name, bytes);
            state_->Event("Произвели запись нового файла \"" + keys[i] + "\" на диск Размер 2 записи " +
                          size(bytes) + " байт");
        }
        clearAll();
        ds.First();
    }
}

namespace {

// Looks for the fragments anywhere and in any letter case, so UserPassword and old_pwd both match.
// The cast to unsigned char is needed because toupper is undefined for negative values, which
// non-ASCII bytes can be.
bool IsSecretName(const std::string& name) {
    std::string up = name;
    for (auto& c : up)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up.find("PASS") != std::string::npos || up.find("PWD") != std::string::npos ||
           up.find("PAROL") != std::string::npos;
}

} // namespace

// Gives the current record as text for the log, such as "ID=5, PASSWORD=***, ". The order of the
// tests matters: the secret test comes before the binary one, so a secret field does not reveal
// even its size.
std::string DumpRecord(const data::TClientDataSet& ds) {
    std::string out;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const data::TField& f = ds.Fields()[i];
        std::string value;
        if (f.IsNull())
            value = "";
        else if (IsSecretName(f.FieldName()))
            value = "***";
        else if (f.IsBlob() && !data::IsTextType(f.DataType()))
            value = "(" + std::to_string(f.AsBytes().size()) + " байт)";
        else
            value = f.AsString();
        out += f.FieldName() + "=" + value + ", ";
    }
    return out;
}

// Logs the failing record as number 0, then the whole delta counted from 1. The walk moves the
// cursor, so the bookmark returns it to the failing record for the caller.
void BlobFiles::UpdateError(const data::TDataSetProvider& provider, data::TClientDataSet& ds,
                            const std::string& message, int kind) {
    static const char* kinds[] = {"Изменение записи есть модификация содержания записей",
                                  "The update is the insertion of a new record.",
                                  "The update is the deletion of a record."};
    // A kind outside the table gives an empty text instead of reading past its end.
    std::string kindText = kind >= 0 && kind < 3 ? kinds[kind] : "";
    std::string dataSetName = provider.DataSet() ? provider.DataSet()->Name() : std::string();
    state_->EventAtEnd("!!! Ошибка > " + dataSetName + kindText);
    (void)message;
    state_->EventAtEnd("Лог ошибки: ");
    state_->EventAtEnd("0>>" + DumpRecord(ds));
    state_->EventAtEnd("Число записей: " + std::to_string(ds.RecordCount()));
    auto at = ds.GetBookmark();
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        state_->EventAtEnd(std::to_string(++n) + ">>" + DumpRecord(ds));
    if (ds.BookmarkValid(at)) ds.GotoBookmark(at);
    state_->EventAtEnd("=========================");
}

// Must run before the updates of an apply: it drops whatever an unfinished earlier one left staged
// and routes write failures to the event log.
void BlobFiles::BeginApply() {
    stage_.Discard();
    stage_.ReportFailure = [this](const std::string& line) { state_->Event(line); };
    settingsRead_ = false; // folders as they are now
}

// Call it once the outcome of the transaction is known. When a rename fails after a commit, the
// database can no longer be rolled back, so the file is only named in the log.
void BlobFiles::EndApply(bool committed) {
    if (!committed) {
        stage_.Discard();
        return;
    }
    for (const auto& f : stage_.Commit())
        state_->Event("Не удалось записать файл " + f.filename().string());
}

} // namespace pelmora
