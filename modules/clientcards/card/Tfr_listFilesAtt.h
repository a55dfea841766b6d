#pragma once
// The attached files of a document: the list frame of the card window's panel "Прикрепленные файлы"
// (Tfr_listFilesAtt) and the module's free routines that attach a file to a document and open an
// attached file of the local or the central table.
//
// An opened file is written to the temporary folder ("TMP" of HKLM "SOFTWARE\CORVALT\MAIN", else
// "C:\CORVALT\TMP") as <IDFL>\<name>: the stored name reduced to its last part, in a folder of the file's
// own key, so that files of one name never overwrite each other, written without execute permission,
// then handed to the desktop's handler. In central mode the list reads repl_MK_ATF of the document's
// clinic and marking and restoring change that clinic's row. Failed updates of an added file are shown.
// Every value put into a statement is a quoted literal with single quotes doubled.

#include "modules/clientcards/card/TmkTreeHistory.h"

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TListView;
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace clientcards {

// The whole name after the last "\" (or "/"), split at its first ".".
void SplitFileName(const std::string& path, std::string& name, std::string& extension);
// Asks for a file and stores it as a new attached file of the document (the author: doctorId).
void AddDocumentFile(remote::TCustomRemoteServer* server, int doctorId, const std::string& documentCode);
// Open a file of MK_ATF / of repl_MK_ATF of the clinic.
void OpenDocumentFile(remote::TCustomRemoteServer* server, const std::string& fileKey);
void OpenDocumentFileOfClinic(remote::TCustomRemoteServer* server, const std::string& fileKey,
                              const std::string& clinic);
// The temporary folder of opened files (read-only registry access).
std::string AttachedFilesFolder();

class Tfr_listFilesAtt : public vcl::TFrame, public IJournalFilesFrame {
public:
    static constexpr const char* kDeleteQuestion = "Вы действительно хотите пометить на удаление файл?";
    static constexpr const char* kRestoreQuestion =
        "Вы действительно хотите удалить восстановить помеченный на удаление файл?";

    explicit Tfr_listFilesAtt(vcl::TComponent* owner);
    ~Tfr_listFilesAtt() override;

    // ---- context
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string DocumentCode;
    std::string ClinicKey;
    bool IsGlobal = false;
    std::string Login;
    // Over the card server (which has no GetIDFromLog) the author of an added file is the window's doctor.
    bool OverCardServer = false;
    int WindowDoctorId = 0;

    vcl::TListView* RzListView1;
    vcl::TPopupMenu* PopupMenu1;
    vcl::TMenuItem* miAddFile;
    vcl::TMenuItem* miMail;
    vcl::TMenuItem* miMailDoctor;
    vcl::TMenuItem* miMailOwner;
    vcl::TMenuItem* miTelegram;
    vcl::TMenuItem* miTelegramDoctor;
    vcl::TMenuItem* miTelegramOwner;
    vcl::TMenuItem* miDelete;
    vcl::TMenuItem* miRestore;

    void LoadFiles();
    // The journal's hand-over: the connection, the document, its clinic and the mode, then LoadFiles.
    void LoadFilesOfDocument(remote::TCustomRemoteServer* server, const std::string& documCode,
                             const std::string& clinicId, bool central) override;
    // The key of a list item.
    std::string KeyOf(int index) const;
    // The author of an added file: GetIDFromLog of the login, or the window's doctor over the card server.
    int AuthorId();

    void OpenSelected();
    void AddFile();
    void MarkDeleted();
    void Restore();
    // recipient mode 1 the users with an e-mail address, 2 the clients of the document
    void SendByMail(int recipientMode);

    void RzListView1DblClick(vcl::TObject* sender);
    void RzListView1KeyDown(vcl::TObject* sender, int& key, vcl::TShiftState shift);

private:
    void SetDeleted(bool deleted);
    std::vector<std::string> keys_;
};

} // namespace clientcards
