/*
 * Backs up and restores the console's database, either through T-SQL statements for a SQL Server
 * or on the files of the embedded SQLite-based engine. The frame's buttons drive it: the two edits
 * give the file name, and Embedded() chooses the way taken. On the embedded way the file must lie
 * in one backup folder, and a restore checks it before sessions are ended and its pages are copied
 * over the database. For a SQL Server a restore only writes a script. Free functions build the
 * names and statements and keep the password setting in the registry.
 */
#include "server/Backup.h"

#include "ado/ConnectionString.h"
#include "ado/Driver.h"
#include "ado/TADOConnection.h"
#include "os/Paths.h"
#include "os/Secrets.h"
#include "os/TRegistry.h"
#include "tsql/Connection.h"

#include <sqlite3.h>

#include <fstream>

namespace pelmora {

namespace {

const char* const kMainKey = "SOFTWARE\\CORVALT\\MAIN";

// Doubling the closing bracket keeps the whole name inside its delimiters: a]b becomes [a]]b]. An
// opening bracket needs no escape in T-SQL.
std::string Bracketed(const std::string& name) {
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

// The N prefix makes the literal Unicode, so Cyrillic paths survive whatever the database's code
// page is; it's becomes N'it''s'.
std::string Quoted(const std::string& text) {
    std::string out = "N'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Closes the handle on every way out, a throw from Check included. SQLite may hand back a handle
// even when opening fails, and sqlite3_close accepts null, so neither case needs code of its own.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

// Takes the text from the connection when there is one, as it says more than the bare code. The
// handle must therefore still be open when this is called.
void Check(int rc, sqlite3* db, const std::string& what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    throw EBackupError(what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// The backup must be a database of the engine: its schema reads and holds the engine's catalog. (An
// integrity check would need the engine's collations; the backup API reports damaged pages it copies.)
void CheckBackup(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    // Opening a file does not yet read it, so SQLite reports foreign content only here, when the
    // first query needs the schema.
    Check(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'tsql_objects'", -1, &st,
                             nullptr),
          db, "The backup file is not a database");
    // count(*) yields one row even when nothing matches, so any result other than SQLITE_ROW is a
    // read error and not a missing catalog.
    int rc = sqlite3_step(st);
    bool found = rc == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
    // Copied before the statement is finalized, since later calls on the connection may replace
    // the message.
    std::string error = rc == SQLITE_ROW ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (!error.empty()) throw EBackupError("The backup file is not a database: " + error);
    if (!found) throw EBackupError("The backup file is not a database of the system");
}

} // namespace

std::filesystem::path BackupFolder() {
    return os::MapPath("C:\\CORVALT\\SERVER\\");
}

void CheckInBackupFolder(const std::filesystem::path& file) {
    std::error_code ec;
    // Both paths are resolved first, so links and ".." parts cannot distort the comparison. The
    // weak form also accepts a file that does not exist yet, as is usual for a new backup.
    const auto root = std::filesystem::weakly_canonical(BackupFolder(), ec);
    const auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    // With the root /d/SERVER, /d/SERVER/a.bcd gives "a.bcd" and passes, /d/x.bcd gives "../x.bcd"
    // and is refused, and the folder itself gives "." and is refused too.
    const auto rel = target.lexically_relative(root);
    if (ec || rel.empty() || *rel.begin() == ".." || rel == ".")
        throw EBackupError("Архив данных хранится только в папке C:\\CORVALT\\SERVER\\ (" + root.string() +
                           ")");
}

void ConfineBackupsToTheBackupFolder() {
    tsql::SetBackupFolder(BackupFolder().string());
}

std::string BackupFileName(const std::string& folder, const std::string& database) {
    if (folder.empty()) throw EBackupError("Не указан путь до архива данных");
    if (database.empty()) throw EBackupError("Не указана база данных");
    std::string name = folder;
    if (name.back() != '\\') name += '\\';
    return name + database + ".bcd";
}

// WITH INIT overwrites the backup sets already in the file; without it each run would append
// another one and the file would keep growing.
std::string BackupStatement(const std::string& database, const std::string& file) {
    return "BACKUP DATABASE " + Bracketed(database) + " TO DISK = " + Quoted(file) + " WITH INIT";
}

std::string RestoreStatement(const std::string& database, const std::string& file) {
    return "RESTORE DATABASE " + Bracketed(database) + " FROM DISK = " + Quoted(file);
}

// Copies through SQLite's backup API, which rewrites the database under SQLite's own locks instead
// of swapping files on disk. The source is checked before the target is opened or created, so a
// refused backup does not touch the database.
void RestoreEmbeddedDatabase(const std::filesystem::path& backup, const std::filesystem::path& database) {
    CheckInBackupFolder(backup);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(backup, ec))
        throw EBackupError("The backup file " + backup.filename().string() + " does not exist");
    Db source;
    Check(sqlite3_open_v2(backup.c_str(), &source.db, SQLITE_OPEN_READONLY, nullptr), source.db,
          "Cannot open the backup file");
    CheckBackup(source.db);
    Db target;
    Check(sqlite3_open_v2(database.c_str(), &target.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          target.db, "Cannot open the database");
    // Lets SQLite retry for up to 10 seconds when the target is locked, instead of giving up at
    // once.
    sqlite3_busy_timeout(target.db, 10000);
    sqlite3_backup* b = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!b) Check(sqlite3_errcode(target.db), target.db, "Cannot restore the database");
    // -1 copies all pages in one step. The finish call must follow whatever the step returned,
    // because it releases the backup object; only then are both codes checked, the step's first.
    int rc = sqlite3_backup_step(b, -1);
    int done = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) Check(rc, target.db, "Cannot restore the database");
    Check(done, target.db, "Cannot restore the database");
}

std::string BackupPassword() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kMainKey) || !reg.ValueExists("BackupPassword")) return {};
    std::string stored = reg.ReadString("BackupPassword");
    return os::IsProtected(stored) ? os::Unprotect(stored) : stored;
}

void SetBackupPassword(const std::string& password) {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(kMainKey, true)) throw EBackupError("Cannot open the settings key");
    reg.WriteString("BackupPassword", os::Protect(password));
}

Tfr_workBD::Tfr_workBD(vcl::TComponent* AOwner)
    : TFrame(AOwner), connection_(std::make_unique<ado::TADOConnection>("AD1")) {
    SetName("fr_workBD");
    SetBounds(0, 0, 420, 150);
    connection_->SetLoginPrompt(false);
    // BackupClick opens and closes the connection around its single statement.
    connection_->SetKeepConnection(false);

    Label1 = new vcl::TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(8, 12, 90, 13);
    Label1->SetCaption("База данных:");
    cxTextEdit1 = new vcl::TEdit(this);
    cxTextEdit1->SetName("cxTextEdit1");
    cxTextEdit1->SetParent(this);
    cxTextEdit1->SetBounds(140, 8, 260, 21);
    cxTextEdit1->SetReadOnly(true);
    cxTextEdit1->SetText("");
    Label2 = new vcl::TLabel(this);
    Label2->SetName("Label2");
    Label2->SetParent(this);
    Label2->SetBounds(8, 44, 130, 13);
    Label2->SetCaption("Путь до архива данных:");
    cxTextEdit2 = new vcl::TEdit(this);
    cxTextEdit2->SetName("cxTextEdit2");
    cxTextEdit2->SetParent(this);
    cxTextEdit2->SetBounds(140, 40, 232, 21);
    cxTextEdit2->SetText("C:\\");
    RzToolButton1 = new vcl::TSpeedButton(this);
    RzToolButton1->SetName("RzToolButton1");
    RzToolButton1->SetParent(this);
    RzToolButton1->SetBounds(376, 40, 24, 21);
    RzToolButton1->SetHint("Выбрать путь для резервного копирования данных");
    RzToolButton1->OnClick = [this](vcl::TObject*) { ChooseFolderClick(); };
    cxButton1 = new vcl::TButton(this);
    cxButton1->SetName("cxButton1");
    cxButton1->SetParent(this);
    cxButton1->SetBounds(8, 80, 196, 32);
    cxButton1->SetCaption("Резервное копирование данных");
    cxButton1->OnClick = [this](vcl::TObject*) { BackupClick(); };
    cxButton2 = new vcl::TButton(this);
    cxButton2->SetName("cxButton2");
    cxButton2->SetParent(this);
    cxButton2->SetBounds(212, 80, 196, 32);
    cxButton2->SetCaption("Восстановление данных из архива");
    cxButton2->OnClick = [this](vcl::TObject*) { RestoreClick(); };
    FolderDialog = new vcl::TOpenDialog(this);
    FolderDialog->SetName("FolderDialog");
    FolderDialog->SetTitle("Выбрать путь для резервного копирования данных");

    // The form is sized while the frame still has the bounds set above; the alignment afterwards
    // ties the frame to its parent's client area.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(AOwner)) {
        SetParent(form);
        SizeOwnerForm(10, 20);
    }
    SetAlign(vcl::alClient);
}

Tfr_workBD::~Tfr_workBD() = default;

// Parses the connection string on each call, so a string set through AD1() after construction is
// taken into account.
bool Tfr_workBD::Embedded() const {
    return ado::KindOf(ado::ConnectionString::Parse(connection_->ConnectionString())) ==
           ado::DriverKind::Embedded;
}

std::string Tfr_workBD::FileName() const {
    return BackupFileName(cxTextEdit2->Text(), cxTextEdit1->Text());
}

void Tfr_workBD::CloseWindow() {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->Close();
}

void Tfr_workBD::ChooseFolderClick() {
    FolderDialog->SetInitialDir(cxTextEdit2->Text());
    if (!FolderDialog->Execute()) return;
    std::string chosen = FolderDialog->FileName();
    // a file of the folder may be picked as well as the folder itself
    if (!os::DirectoryExists(chosen)) {
        auto cut = chosen.find_last_of("\\/");
        if (cut != std::string::npos) chosen = chosen.substr(0, cut == 2 ? 3 : cut);
    }
    cxTextEdit2->SetText(chosen);
    FolderDialog->SetInitialDir(chosen);
}

void Tfr_workBD::BackupClick() {
    // The caption is also the state: it changes only after success, and from then on a click
    // closes the window. After a throw it is unchanged, so another click tries again.
    if (cxButton1->Caption() == "Готово") {
        CloseWindow();
        return;
    }
    cxButton2->Hide();
    std::string file = FileName();
    if (Embedded()) {
        auto native = os::MapPath(file);
        CheckInBackupFolder(native);
        ConfineBackupsToTheBackupFolder(); // the engine writes there
        std::filesystem::create_directories(native.parent_path());
        file = native.string();
    }
    connection_->Open();
    // The connection is closed on failure too, and the error then goes on to the caller.
    try {
        connection_->Execute(BackupStatement(cxTextEdit1->Text(), file));
    } catch (...) {
        connection_->Close();
        throw;
    }
    connection_->Close();
    cxButton1->SetCaption("Готово");
}

void Tfr_workBD::RestoreClick() {
    if (cxButton2->Caption() == "Готово") {
        CloseWindow();
        return;
    }
    cxButton1->Hide();
    std::string file = FileName();
    if (Embedded()) {
        auto backup = os::MapPath(file);
        CheckInBackupFolder(backup);
        auto database = ado::EmbeddedPath(ado::ConnectionString::Parse(connection_->ConnectionString()));
        {
            // refuse a missing or damaged backup before anything is ended
            Db probe;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(backup, ec))
                throw EBackupError("The backup file " + backup.filename().string() + " does not exist");
            Check(sqlite3_open_v2(backup.c_str(), &probe.db, SQLITE_OPEN_READONLY, nullptr), probe.db,
                  "Cannot open the backup file");
            // The probe closes at the end of this block, so its handle on the backup file is gone
            // before the restore opens that file again.
            CheckBackup(probe.db);
        }
        // The order matters: the frame's own connection goes first, then the sessions, and only
        // then is the database overwritten, which needs it free of other users.
        connection_->Close();
        if (OnEndSessions) OnEndSessions();
        RestoreEmbeddedDatabase(backup, database);
    } else {
        auto script = os::MapPath(kRestoreScript);
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << RestoreStatement(cxTextEdit1->Text(), file) << "\r\n";
        // Closing before the test writes out the buffer, so a full disk shows in the stream's
        // state instead of going unseen in the destructor.
        out.close();
        if (!out) throw EBackupError("Cannot write " + std::string(kRestoreScript));
    }
    cxButton2->SetCaption("Готово");
    if (OnEndProgram) OnEndProgram();
}

} // namespace pelmora
