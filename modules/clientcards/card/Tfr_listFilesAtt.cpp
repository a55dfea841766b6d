#include "modules/clientcards/card/Tfr_listFilesAtt.h"

#include "modules/clientcards/card/CardSql.h"

#include "common/foundation/SendMail.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/TStringList.h"
#include "rtl/Variant.h"
#include "vcl/Dialogs.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace clientcards {
namespace {

using common::TmySQL_Work;

// The stored name reduced to its last part (no folder, no drive); empty for "." and "..".
std::string LastPart(const std::string& name) {
    const auto cut = name.find_last_of("\\/:");
    std::string bare = cut == std::string::npos ? name : name.substr(cut + 1);
    if (bare == "." || bare == "..") return {};
    return bare;
}

// A key as a folder name: the GUID's letters, digits and dashes (braces and anything else left out).
std::string KeyFolder(const std::string& key) {
    std::string out;
    for (char c : key)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') out += c;
    return out;
}

void MakeProvider(remote::TCustomRemoteServer* server, const std::string& name) {
    TmySQL_Work worker(nullptr);
    worker.SetRemoteServer(server);
    worker.MakeProvider(name);
}

void OpenOn(remote::TCustomRemoteServer* server, data::TClientDataSet& ds, const std::string& name,
            const std::string& text) {
    MakeProvider(server, name);
    ds.SetProviderName("ds" + name);
    ds.SetRemoteServer(server);
    ds.SetCommandText(text);
    ds.Open();
}

void OpenFile(remote::TCustomRemoteServer* server, const std::string& text) {
    std::string folder;
    try {
        folder = AttachedFilesFolder();
    } catch (const rtl::Exception&) {
        return;
    }
    if (!os::ForceDirectories(folder) || !os::DirectoryExists(folder)) return;
    data::TClientDataSet ds;
    OpenOn(server, ds, "clfslistrot", text);
    if (ds.IsEmpty()) return;
    const std::string name = LastPart(ds.FieldByName("RealFN").AsString());
    const std::string key = KeyFolder(ds.FieldByName("IDFL").AsString());
    if (name.empty() || key.empty()) return;
    const std::string own = folder + (folder.back() == '\\' ? "" : "\\") + key;
    if (!os::ForceDirectories(own)) return;
    const std::string path = own + "\\" + name;
    const auto native = os::MapPath(path);
    {
        std::ofstream out(native, std::ios::binary | std::ios::trunc);
        out << ds.FieldByName("FFFL01").AsBytes();
    }
    namespace fs = std::filesystem;
    fs::permissions(native, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::remove);
    os::ShellOpen(path);
}

} // namespace

void SplitFileName(const std::string& path, std::string& name, std::string& extension) {
    const auto slash = path.find_last_of("\\/");
    const std::string whole = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = whole.find('.');
    name = dot == std::string::npos ? whole : whole.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : whole.substr(dot + 1);
}

std::string AttachedFilesFolder() {
    std::string folder;
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) folder = reg.ReadString("TMP");
    } catch (const rtl::Exception&) {
        folder.clear();
    }
    if (folder.empty()) folder = "C:\\CORVALT\\TMP";
    return folder;
}

void AddDocumentFile(remote::TCustomRemoteServer* server, int doctorId, const std::string& documentCode) {
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetTitle("Выберите файл для документа " + documentCode);
    if (!dialog.Execute() || dialog.FileName().empty() || !os::FileExists(dialog.FileName())) return;
    std::string bytes;
    {
        std::ifstream in(os::MapPath(dialog.FileName()), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    data::TClientDataSet files;
    OpenOn(server, files, "clDecFile", "SELECT TOP 1 * FROM MK_ATF");
    files.Insert();
    data::TClientDataSet key;
    OpenOn(server, key, "clgokr", "SELECT newid()");
    std::string name, extension;
    SplitFileName(dialog.FileName(), name, extension);
    files.FieldByName("IDFL").SetAsString(key.Fields()[0].AsString());
    files.FieldByName("IDDOCTOR").SetAsInteger(doctorId);
    files.FieldByName("DOCUM_CODE").SetAsString(documentCode);
    files.FieldByName("RealFN").SetAsString(extension.empty() ? name : name + "." + extension);
    files.FieldByName("FFFL01").SetAsBytes(bytes);
    files.Post();
    std::string failure;
    files.OnReconcileError = [&](data::TClientDataSet&, data::EReconcileError& error, data::TUpdateKind,
                                 data::TReconcileAction&) { failure = error.Message(); };
    if (files.ApplyUpdates(0) > 0)
        vcl::MessageDlg("Файл не сохранен: " + failure, vcl::mtError, vcl::mbOK);
}

void OpenDocumentFile(remote::TCustomRemoteServer* server, const std::string& fileKey) {
    OpenFile(server, "SELECT * FROM MK_ATF WHERE IDFL=" + Q(fileKey));
}

void OpenDocumentFileOfClinic(remote::TCustomRemoteServer* server, const std::string& fileKey,
                              const std::string& clinic) {
    OpenFile(server, "SELECT * FROM repl_MK_ATF WHERE IDFL=" + Q(fileKey) + " and idglobal_clinic=" + Q(clinic));
}

// ---- the list frame

Tfr_listFilesAtt::Tfr_listFilesAtt(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_listFilesAtt");
    RzListView1 = new vcl::TListView(this);
    RzListView1->SetName("RzListView1");
    RzListView1->SetParent(this);
    RzListView1->SetAlign(vcl::alClient);
    RzListView1->SetViewStyle(vcl::vsReport);
    RzListView1->SetMultiSelect(true);
    RzListView1->AddColumn("Файл", 250);
    RzListView1->OnDblClick = [this](vcl::TObject* s) { RzListView1DblClick(s); };
    RzListView1->OnKeyDown = [this](vcl::TObject* s, int& k, vcl::TShiftState sh) { RzListView1KeyDown(s, k, sh); };
    PopupMenu1 = new vcl::TPopupMenu(this);
    auto item = [this](vcl::TMenuItem* parent, const char* caption, std::function<void()> click) {
        auto* m = new vcl::TMenuItem(this);
        m->SetCaption(caption);
        if (click) m->OnClick = [click](vcl::TObject*) { click(); };
        (parent ? parent : PopupMenu1->Items())->Add(m);
        return m;
    };
    miAddFile = item(nullptr, "Добавить файл", [this] { AddFile(); });
    miMail = item(nullptr, "Отправить по почте", nullptr);
    miMailDoctor = item(miMail, "Врачу", [this] { SendByMail(1); });
    miMailOwner = item(miMail, "Владельцу", [this] { SendByMail(2); });
    miTelegram = item(nullptr, "Отправить в Telegram", nullptr);
    miTelegramDoctor = item(miTelegram, "Врачу", nullptr);
    miTelegramOwner = item(miTelegram, "Владельцу", nullptr);
    miTelegramDoctor->SetEnabled(false);
    miTelegramOwner->SetEnabled(false);
    miDelete = item(nullptr, "Удалить", [this] { MarkDeleted(); });
    miRestore = item(nullptr, "Восстановить", [this] { Restore(); });
    RzListView1->SetPopupMenu(PopupMenu1);
}

Tfr_listFilesAtt::~Tfr_listFilesAtt() = default;

std::string Tfr_listFilesAtt::KeyOf(int index) const {
    return index >= 0 && index < static_cast<int>(keys_.size()) ? keys_[static_cast<std::size_t>(index)] : std::string();
}

void Tfr_listFilesAtt::LoadFiles() {
    MakeProvider(RemoteServer, "clLTseeAllFiles");
    RzListView1->Clear();
    keys_.clear();
    rtl::TStringList text;
    if (IsGlobal) {
        text.Add("SELECT A2.NameDoc, A1.IDFL, A1.Decript, A1.RealFN, A1.IsDell, A1.DT FROM repl_MK_ATF A1");
        text.Add("LEFT JOIN repl_mkuser A2 ON A2.iddoctor=A1.iddoctor and A2.idglobal_clinic=A1.idglobal_clinic ");
        text.Add("WHERE  A1.DOCUM_CODE=" + Q(DocumentCode) + " AND A1.idglobal_clinic=" + Q(ClinicKey));
    } else {
        text.Add("SELECT A2.NameDoc, A1.IDFL, A1.Decript, A1.RealFN, A1.IsDell, A1.DT FROM MK_ATF A1");
        text.Add("LEFT JOIN mkuser A2 ON A2.iddoctor=A1.iddoctor ");
        text.Add("WHERE  A1.DOCUM_CODE=" + Q(DocumentCode));
    }
    data::TClientDataSet ds;
    try {
        ds.SetProviderName("dsclLTseeAllFiles");
        ds.SetRemoteServer(RemoteServer);
        ds.SetCommandText(text.Text());
        ds.Open();
    } catch (const rtl::Exception&) {
        vcl::ShowMessage("Ошибка в запросе...");
        vcl::TSaveDialog save(nullptr);
        if (save.Execute() && !save.FileName().empty()) text.SaveToFile(os::MapPath(save.FileName()).string());
        return;
    }
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* it = RzListView1->AddItem(ds.FieldByName("RealFN").AsString());
        keys_.push_back(ds.FieldByName("IDFL").AsString());
        it->SubItems().push_back(keys_.back());
        const auto& deleted = ds.FieldByName("IsDell");
        it->SetImageIndex(!deleted.IsNull() && deleted.AsBoolean() ? 0 : 1);
    }
}

void Tfr_listFilesAtt::LoadFilesOfDocument(remote::TCustomRemoteServer* server, const std::string& documCode,
                                           const std::string& clinicId, bool central) {
    RemoteServer = server;
    DocumentCode = documCode;
    ClinicKey = clinicId;
    IsGlobal = central;
    LoadFiles();
}

int Tfr_listFilesAtt::AuthorId() {
    if (OverCardServer) return WindowDoctorId;
    rtl::Variant id;
    RemoteServer->AppServer()->Call("GetIDFromLog", {Login, com::ByRef(id)});
    return id.IsEmpty() || id.IsNull() ? 0 : id.AsInteger();
}

void Tfr_listFilesAtt::OpenSelected() {
    auto* item = RzListView1->Selected();
    if (!item) return;
    const std::string key = KeyOf(item->Index());
    if (IsGlobal)
        OpenDocumentFileOfClinic(RemoteServer, key, ClinicKey);
    else
        OpenDocumentFile(RemoteServer, key);
}

void Tfr_listFilesAtt::AddFile() {
    AddDocumentFile(RemoteServer, AuthorId(), DocumentCode);
    LoadFiles();
}

void Tfr_listFilesAtt::SetDeleted(bool deleted) {
    auto* item = RzListView1->Selected();
    if (item && vcl::MessageDlg(deleted ? kDeleteQuestion : kRestoreQuestion, vcl::mtConfirmation,
                                vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
        const std::string key = KeyOf(item->Index());
        const std::string set = deleted ? "1" : "0";
        data::TClientDataSet ds;
        MakeProvider(RemoteServer, "clfslistrot");
        ds.SetProviderName("dsclfslistrot");
        ds.SetRemoteServer(RemoteServer);
        // the central base's row is that of the document's clinic
        ds.SetCommandText(IsGlobal ? "UPDATE repl_MK_ATF SET IsDell=" + set + " WHERE IDFL=" + Q(key) +
                                         " AND idglobal_clinic=" + Q(ClinicKey)
                                   : "UPDATE MK_ATF SET IsDell=" + set + " WHERE IDFL=" + Q(key));
        ds.Execute();
    }
    LoadFiles();
}

void Tfr_listFilesAtt::MarkDeleted() { SetDeleted(true); }
void Tfr_listFilesAtt::Restore() { SetDeleted(false); }

void Tfr_listFilesAtt::SendByMail(int recipientMode) {
    if (RzListView1->SelCount() == 0) return;
    vcl::TForm form(nullptr);
    form.SetName("frmSendFiles");
    form.SetPosition(vcl::poMainFormCenter);
    auto* mail = new common::Tfr_SendMail(&form);
    mail->SetParent(&form);
    mail->SetRemoteServer(RemoteServer);
    mail->Mode = recipientMode;
    if (recipientMode == 2) mail->DocumentCode = DocumentCode;
    mail->LoadRecipients();
    mail->LoadDefaultCopyAddresses();
    for (int i = 0; i < RzListView1->ItemCount(); ++i) {
        auto* from = RzListView1->Items(i);
        if (!from->Selected()) continue;
        auto* to = mail->RzListView1->AddItem(from->Caption());
        to->SubItems().push_back(KeyOf(i));
    }
    form.ShowModal();
}

void Tfr_listFilesAtt::RzListView1DblClick(vcl::TObject*) { OpenSelected(); }

void Tfr_listFilesAtt::RzListView1KeyDown(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_DELETE && RzListView1->Selected()) MarkDeleted();
}

} // namespace clientcards
