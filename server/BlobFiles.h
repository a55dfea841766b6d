#pragma once
// Blob fields kept as files beside the database.
//
// Every provider that a session makes dynamically carries three handlers (Attach):
// - get data: fills file-backed fields of the outgoing packet from the files;
// - update data: writes the incoming values of those fields to the files and sets them to null in the
//   delta before the resolver writes the rest to the database;
// - update error: appends a dump of the failed change to the console's event history.
//
// Which fields are file-backed is decided by the field's name (letter case respected):
//   contains "JPGDOC" or "FFFJPG"  picture, <ImageFolder>/<field><DOCUM_CODE>.jpg
//   exactly "PCJPG"                 card picture, <ImageFolder>/PCJPG<IDKART>.jpg, limited to 300 px
//   "FFFL01" (read), contains "FFFL" (write)  zlib data file <DataFileFolder>/<IDFL>.mkn
// Previous versions of pictures go to <ImageFolder>/OLD/_<field><key>.jpg.
//
// File names come from record values: a name with a path separator, a drive colon, a NUL, or that is
// "." or "..", is refused (EBlobFileName) on the write side, so a change can never write outside its
// folder; on the read side such a record is left as the database sent it.
//
// Writes are staged: every file is written under a temporary name in its folder at once (so a folder
// that is missing or not writable fails the apply before the database is touched) and belongs to the
// delta records of its change. A change that fails drops the files of its records; when the apply
// commits (every change applied, or no more failures than the caller allowed) the files of the applied
// changes move into place; when it rolls back every temporary file is removed and no file has changed. The FTP mirror is updated after
// the move; its failures are ignored.

#include "rtl/Exception.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class TDataSetProvider;
class TClientDataSet;
class TField;
} // namespace data

namespace pelmora {

struct ServerState;

// The folders and mirror of the blob files, shared by every session of the process.
struct BlobSettings {
    std::filesystem::path imageFolder;          // "C:\BASE\" under the data root
    std::filesystem::path dataFileFolder;       // registry "FTPDir", default "C:\CORVALT\DATAFILES"
    std::filesystem::path globalDataFileFolder; // registry "GLOBAL_FTPDir", same default
    bool useFTP = false;                        // registry "useFTP"
    // The mirror: registry "FTPHost", "FTPPort" (21), "FTPUser", "FTPPassword" (kept protected with
    // the machine key; a value written in the clear is read as it stands). No host: nothing mirrored.
    std::string ftpHost;
    int ftpPort = 21;
    std::string ftpUser;
    std::string ftpPassword;

    bool MirrorConfigured() const { return useFTP && !ftpHost.empty(); }
    // The data folders under "SOFTWARE\CORVALT\MAIN" of the local machine; the data-file folder is
    // created when missing (a failure to create it is left to the first write).
    static BlobSettings ReadDataFolders();
};

inline constexpr const char* kImageFolder = "C:\\BASE\\";
inline constexpr const char* kMirrorFolder = "ALL_DATAFILES";

class EBlobFileName : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// True for a plain file name that stays in its folder.
bool IsPlainFileName(std::string_view name);
// The name itself, or EBlobFileName "File name not allowed: ..." for one that would leave its folder.
const std::string& CheckedFileName(const std::string& name);

// A card picture limited to 300 pixels on its longer side (scaled, halves rounded to even, encoded
// again); pictures within the limit and bytes that are not a JPEG come back unchanged.
std::string LimitCardPicture(const std::string& bytes);
// A 50 × 50 JPEG of the picture drawn stretched; EInvalidGraphic when the bytes are not a JPEG.
std::string Thumbnail(const std::string& jpegBytes);
// One zlib stream (default level), and back. Decompression stops with EBlobData past `limit` bytes
// or on a damaged stream.
class EBlobData : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
std::string CompressData(std::string_view bytes);
std::string DecompressData(std::string_view zlib, std::size_t limit = std::size_t(1) << 30);

// The whole content of a file; false when it cannot be read.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes);

// Files written under temporary names and moved into place together.
class FileStage {
public:
    FileStage() = default;
    ~FileStage();
    FileStage(const FileStage&) = delete;
    FileStage& operator=(const FileStage&) = delete;

    // Writes the bytes beside the target now. A later write of the same target replaces the earlier
    // one. When that fails: rtl::EFCreateError naming only the file (the folder is the server's own),
    // and the full path in the console's events when a reporter is set.
    void Write(const std::filesystem::path& target, std::string_view bytes);
    // The delta records (1-based, inclusive) the next writes belong to; by default the whole delta.
    void SetRecords(int first, int last);
    void WholeDelta() { SetRecords(1, kAllRecords); }
    // The change holding this delta record failed: its files are removed now.
    void Fail(int record);
    std::function<void(const std::string&)> ReportFailure;
    // Runs after a successful commit (the mirror's uploads).
    void AfterCommit(std::function<void()> action);
    // Moves the files into place, then runs the actions; returns the targets that could not be moved.
    std::vector<std::filesystem::path> Commit();
    // Removes the temporary files.
    void Discard();
    bool Empty() const { return files_.empty() && actions_.empty(); }

private:
    static constexpr int kAllRecords = 1 << 30;
    struct Staged {
        std::filesystem::path target;
        std::filesystem::path temp;
        int first = 1, last = kAllRecords;
    };
    int first_ = 1, last_ = kAllRecords;
    std::vector<Staged> files_;
    std::vector<std::function<void()>> actions_;
};

// The blob files of one session.
class BlobFiles {
public:
    BlobFiles(std::shared_ptr<ServerState> state, std::function<void()> stamp);
    ~BlobFiles();

    // The generic handlers on a provider made by the session.
    void Attach(data::TDataSetProvider& provider);

    void GetData(data::TClientDataSet& packet);
    void UpdateData(data::TClientDataSet& delta);
    void UpdateError(const data::TDataSetProvider& provider, data::TClientDataSet& delta,
                     const std::string& message, int kind);

    // Around one ApplyUpdates of the session: the failed changes' files are dropped as they fail
    // (FailedRecord); EndApply moves the others into place when the apply committed.
    void BeginApply();
    void FailedRecord(int record) { stage_.Fail(record); }
    void EndApply(bool committed);

    FileStage& Stage() { return stage_; }
    const BlobSettings& Settings();
    ServerState& State() { return *state_; }

    // Reads a data file from the mirror into the data-file folder; false when it could not.
    bool Download(const std::string& name, const std::filesystem::path& localFile);
    // Uploads a local file to the mirror, ignoring every failure.
    void Upload(const std::filesystem::path& localFile, const std::string& name);

private:
    struct Ftp;
    std::shared_ptr<ServerState> state_;
    std::function<void()> stamp_;
    BlobSettings settings_;
    bool settingsRead_ = false;
    FileStage stage_;
    std::unique_ptr<Ftp> ftp_;
};

// True when the delta is one modification: the original values, then the changed ones.
bool IsModificationPair(data::TClientDataSet& delta);

// The text of a field for the console's dumps: blobs as their size, secrets masked.
std::string DumpRecord(const data::TClientDataSet& ds);

} // namespace pelmora
