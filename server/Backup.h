#pragma once
// Tfr_workBD: the database backup and restore frame of the server console.
//
// Backup writes "<folder>\<database>.bcd" with BACKUP DATABASE ... WITH INIT on the frame's
// connection. On SQL Server the folder is one of the database server's machine, as typed; on the
// embedded engine it is a path of the system mapped under the data root, and the engine writes a
// consistent copy of the database file. The statement carries no password clause (SQL Server no longer
// accepts media passwords); the backup password setting is kept for the administrator's records only.
//
// Restore on SQL Server writes the RESTORE DATABASE statement to "C:\restore_base.sql" (under the data
// root) for the administrator to run, and ends the program. On the embedded engine the backup file is
// checked first; then the console ends every session (OnEndSessions), the database file is replaced
// from the backup through SQLite's backup API, and the program ends (OnEndProgram). In neither case
// are the open sessions marked as ended.
//
// Each action runs once per opening of the window: afterwards its button reads "Готово" and closes
// the window, and the other button is hidden.

#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ado {
class TADOConnection;
}

namespace pelmora {

class EBackupError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// "<folder>\<database>.bcd": a backslash is added unless the folder ends with one. An empty folder or
// database name raises EBackupError.
std::string BackupFileName(const std::string& folder, const std::string& database);
// "BACKUP DATABASE [db] TO DISK = N'file' WITH INIT" ("]" and "'" doubled).
std::string BackupStatement(const std::string& database, const std::string& file);
// "RESTORE DATABASE [db] FROM DISK = N'file'".
std::string RestoreStatement(const std::string& database, const std::string& file);
// Replaces the embedded database file from a backup file after checking that the backup is a sound
// database of the engine (EBackupError otherwise, with the database left as it was). No other
// connection may be open on the database meanwhile.
void RestoreEmbeddedDatabase(const std::filesystem::path& backup, const std::filesystem::path& database);

// The backup password setting: value "BackupPassword" of HKLM "SOFTWARE\CORVALT\MAIN", stored
// protected with the machine key (a plain value is read as it stands); empty when missing.
std::string BackupPassword();
void SetBackupPassword(const std::string& password);

// The backup folder of the data root ("C:\CORVALT\SERVER\" mapped), where the console keeps its
// backups: the embedded engine's BACKUP and the console's embedded backup and restore reach files in
// it only.
std::filesystem::path BackupFolder();
// Raises EBackupError unless file (a path of the system) lies in BackupFolder().
void CheckInBackupFolder(const std::filesystem::path& file);
// Makes BackupFolder() the folder of every embedded BACKUP of the process (tsql::SetBackupFolder).
void ConfineBackupsToTheBackupFolder();

// The restore script the console writes for SQL Server.
inline constexpr const char* kRestoreScript = "C:\\restore_base.sql";

class Tfr_workBD : public vcl::TFrame {
public:
    explicit Tfr_workBD(vcl::TComponent* AOwner);
    ~Tfr_workBD() override;

    void BackupClick();  // cxButton1
    void RestoreClick(); // cxButton2
    void ChooseFolderClick();

    ado::TADOConnection& AD1() { return *connection_; }
    std::string FileName() const;

    vcl::TLabel* Label1 = nullptr;
    vcl::TEdit* cxTextEdit1 = nullptr; // database name
    vcl::TLabel* Label2 = nullptr;
    vcl::TEdit* cxTextEdit2 = nullptr; // folder of the backup file
    vcl::TSpeedButton* RzToolButton1 = nullptr;
    vcl::TButton* cxButton1 = nullptr;
    vcl::TButton* cxButton2 = nullptr;
    vcl::TOpenDialog* FolderDialog = nullptr;
    // The data-link text the console hands over for restoring.
    std::string UdlConnectText;

    // Set by the console: ends every session of the server (before an embedded restore), and ends the
    // program without the closing step.
    std::function<void()> OnEndSessions;
    std::function<void()> OnEndProgram;

private:
    bool Embedded() const;
    void CloseWindow();
    std::unique_ptr<ado::TADOConnection> connection_;
};

} // namespace pelmora
