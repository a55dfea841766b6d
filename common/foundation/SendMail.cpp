// The e-mail frame: recipients, the default body, the clinic's details, attachments and both ways of
// sending.

#include "common/foundation/SendMail.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"
#include "common/reception/TOperator.h"

#include "data/TClientDataSet.h"
#include "net/TIdMessage.h"
#include "net/TIdSMTP.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ListView.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace common {

namespace {

// The folder comes from the machine-wide registry value TMP. A key that cannot be opened, a read
// that raises or an empty value all lead to the fixed folder, and the folder is created when
// missing, so callers can write into the result at once.
std::string TempFolder() {
    std::string folder;
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) folder = reg.ReadString("TMP");
    } catch (const rtl::Exception&) {
        folder.clear();
    }
    if (folder.empty()) folder = "C:\\CORVALT\\TMP";
    if (!os::DirectoryExists(folder)) os::ForceDirectories(folder);
    return folder;
}

// The last part of a name from the database: no folder, no drive, never "." or "..".
std::string BareFileName(const std::string& name) {
    // The colon counts as a separator too, so "C:a.txt" gives "a.txt" just as "..\x\a.pdf" gives
    // "a.pdf".
    const auto cut = name.find_last_of("\\/:");
    std::string bare = cut == std::string::npos ? name : name.substr(cut + 1);
    // A name that ends in a separator leaves an empty text here; "file" stands in so that a path
    // built from the result never ends in a folder.
    if (bare.empty() || bare == "." || bare == "..") bare = "file";
    return bare;
}

// Makes an identifier usable as the front of a file name: "{A1-B2}" becomes "A1-B2", and a text
// without braces comes back unchanged.
std::string WithoutBraces(const std::string& id) {
    std::string out;
    for (char c : id)
        if (c != '{' && c != '}') out.push_back(c);
    return out;
}

// Binary mode keeps line ends and end-of-file bytes as they are on disk. The whole file is held in
// memory, and one that cannot be opened gives an empty string, not an exception.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Links handler names, as text, to methods for ReadFormFile, so a method renamed here must keep
// its key in step with the form file. The table is built once, at the first call.
const vcl::TMethodTable<Tfr_SendMail>& Methods() {
    static const vcl::TMethodTable<Tfr_SendMail> table{{"RzButton1Click", &Tfr_SendMail::RzButton1Click},
                                                       {"rzEmailCopyChange", &Tfr_SendMail::rzEmailCopyChange}};
    return table;
}

} // namespace

// ownServer_ is declared before remoteServer_ in the class, and members are initialised in that
// order; swapping the declarations would make remoteServer_ read a pointer that does not exist
// yet.
Tfr_SendMail::Tfr_SendMail(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()) {
    // The form file has to be read first: the lookups below find the controls by the names it
    // gives them.
    vcl::ReadFormFile(*this, "SendMail.vfm", Methods());
    Label1 = vcl::FindAs<vcl::TLabel>(*this, "Label1");
    RzEdit1 = vcl::FindAs<vcl::TRzEdit>(*this, "RzEdit1");
    Label2 = vcl::FindAs<vcl::TLabel>(*this, "Label2");
    rzListMails = vcl::FindAs<vcl::TComboBox>(*this, "rzListMails");
    Label3 = vcl::FindAs<vcl::TLabel>(*this, "Label3");
    rzEmailCopy = vcl::FindAs<vcl::TRzEdit>(*this, "rzEmailCopy");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzListView1 = vcl::FindAs<vcl::TListView>(*this, "RzListView1");
    Memo1 = vcl::FindAs<vcl::TMemo>(*this, "Memo1");
    Memo2 = vcl::FindAs<vcl::TMemo>(*this, "Memo2");
    // Only an owner whose class is exactly TForm, a bare window around the frame, is resized and
    // given a caption; a form of a derived class keeps its own.
    if (owner && owner->ClassName() == "TForm") {
        auto* form = static_cast<vcl::TForm*>(owner);
        form->SetWidth(Width() + 15);
        form->SetHeight(Height() + 25);
        form->SetCaption("Форма отправки E-mail сообщения");
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // The frame is the worker's owner and frees it with its other components, which is why a plain
    // pointer is enough.
    sqlWork_ = new TmySQL_Work(this);
    sqlWork_->SetRemoteServer(remoteServer_);
}

Tfr_SendMail::~Tfr_SendMail() {
    Destroying();
    // Only the reference is dropped. The frame's own connection goes with ownServer_, and one
    // given by the opener stays alive.
    remoteServer_ = nullptr;
}

void Tfr_SendMail::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // A null server brings back the frame's own connection, so remoteServer_ is never null while
    // the frame is in use. The worker is switched in the same call to keep both on one connection.
    remoteServer_ = server ? server : ownServer_.get();
    sqlWork_->SetRemoteServer(remoteServer_);
}

void Tfr_SendMail::SetCopyAddresses(const std::string& text) {
    // The field is stored before the control is touched, so it is right even if the control
    // raises. The comparison below ends the round trip: setting the edit can fire
    // rzEmailCopyChange, which calls back here, and that second pass finds the texts equal.
    if (copyAddresses_ != text) copyAddresses_ = text;
    try {
        if (rzEmailCopy->Text() != text) rzEmailCopy->SetText(text);
    } catch (const rtl::Exception&) {
    }
}

void Tfr_SendMail::rzEmailCopyChange(vcl::TObject*) { SetCopyAddresses(rzEmailCopy->Text()); }

// Runs one query per key and returns the first column of the first row. A missing key and a query
// that did not open both give an empty text, so callers cannot tell them from an empty value.
std::string Tfr_SendMail::GetMailParameter(const std::string& key) {
    data::TClientDataSet ds;
    sqlWork_->OpenQuery("select valpar from dbo.mk_params where idpar=" + TmySQL_Work::Quoted(key), "clMailParams",
                        ds);
    if (!ds.Active() || ds.IsEmpty()) return {};
    return ds.Fields()[0].AsString();
}

void Tfr_SendMail::LoadDefaultCopyAddresses() {
    try {
        // A missing parameter empties the copy field, while an exception leaves the addresses as
        // they were.
        SetCopyAddresses(GetMailParameter("MLECC"));
    } catch (const rtl::Exception&) {
    }
}

std::string Tfr_SendMail::GetFilialRequisites() {
    const int idf = ReadRegistryIDF();
    data::TClientDataSet ds;
    sqlWork_->OpenQuery("SELECT * FROM dbo.listfilials where idfilial=" + std::to_string(idf), "clLopdatSee", ds);
    // Unlike GetMailParameter, a query that did not open raises here with the worker's error text,
    // which also stops LoadRecipients before it replaces the body.
    if (!ds.Active()) throw rtl::EDatabaseError(sqlWork_->GetErrorText());
    return ds.FieldByName("namefilial").AsString() + "\r\n" + ds.FieldByName("rekprint").AsString() + "\r\n" +
           ds.FieldByName("contextfilial").AsString();
}

// Mode, and DocumentCode or CardId with it, must be set before the call. The recipient list is
// refilled first and the body is assigned last, so text already typed in Memo1 is lost on success.
void Tfr_SendMail::LoadRecipients() {
    rzListMails->Items().Clear();
    const std::string clientsLine =
        " SELECT dbo.fn_getClientFio(ID_CLIENT) AS NameDoc, Email as docmail FROM Clients ";
    std::string batch;
    switch (Mode) {
    case 1: batch = TmySQL_Work::Lines({" SELECT NameDoc, docmail FROM mkuser ", " WHERE not docmail is null "}); break;
    case 2:
        // Goes from the document code to the cards in its history, and from those to the client
        // identifiers.
        batch = TmySQL_Work::Lines({clientsLine, "WHERE ID_CLIENT IN ( ",
                                    "SELECT dbo.fn_getClientID(IDKart_P) FROM HH_HISTORY_DOCUMENTS  ",
                                    "WHERE DOCUM_CODE=" + TmySQL_Work::Quoted(DocumentCode), ") "});
        break;
    // Handles Mode 3 and every other value except 1 and 2, so an unexpected mode looks up the
    // client of CardId.
    default:
        batch = TmySQL_Work::Lines({clientsLine, " WHERE ID_CLIENT=dbo.fn_getClientID(" + TmySQL_Work::Quoted(CardId) + ")"});
        break;
    }
    data::TClientDataSet ds;
    sqlWork_->OpenQuery(batch, "clLpSpMails", ds);
    // Entries have the form "Name <address>", which Send later hands unchanged to the address
    // parser.
    if (ds.Active())
        for (ds.First(); !ds.Eof(); ds.Next())
            rzListMails->Items().Add(ds.FieldByName("NameDoc").AsString() + " <" +
                                     ds.FieldByName("docmail").AsString() + ">");

    const std::string rule = " " + std::string(62, '-');
    rtl::TStringList body;
    body.Add("Уважаемый(ая),  ");
    // Seven empty lines leave room for the message between the greeting and the clinic's details.
    for (int i = 0; i < 7; ++i) body.Add("");
    rtl::TStringList requisites;
    // SetText splits the details at their line breaks, so each becomes a line of the body instead
    // of one entry with breaks inside.
    requisites.SetText(GetFilialRequisites());
    body.AddStrings(requisites);
    body.Add("");
    body.Add(rule);
    body.Add(" Сообщение создано в программном  ");
    // The link is written as markup because the body is sent as text/html; the memo shows the tags
    // literally.
    body.Add(std::string(" комплексе \"КОРВАЛТ-ХАЛВИКОР\" <a href=\"") + kMakerAddress + "\">" + kMakerAddress + "</a>");
    body.Add(rule + " ");
    Memo1->Lines().Assign(body);
}

// Each carriage return becomes a tag and the line feed still separates the lines: "a\r\nb" turns
// into the lines "a<br>" and "b". Other characters pass unchanged, which keeps the link in the
// default body working.
std::string Tfr_SendMail::TextToHtml(const std::string& text) {
    rtl::TStringList lines;
    lines.SetText(rtl::StringReplace(text, "\r", "<br>", rtl::rfReplaceAll));
    return lines.Text();
}

// Reads each listed file from the database by the identifier in the row's first sub-item and
// returns the paths written. Rows without a sub-item are passed over.
std::vector<std::string> Tfr_SendMail::SaveAttachmentsToTemp() {
    std::vector<std::string> paths;
    const std::string folder = TempFolder();
    sqlWork_->SetRemoteServer(remoteServer_);
    for (int i = 0; i < RzListView1->ItemCount(); ++i) {
        const auto* item = RzListView1->Items(i);
        if (item->SubItems().empty()) continue;
        const std::string& fileId = item->SubItems()[0];
        data::TClientDataSet ds;
        sqlWork_->OpenQuery(TmySQL_Work::Lines({"declare @idfl uniqueidentifier;",
                                                "set @idfl=" + TmySQL_Work::Quoted(fileId) + ";",
                                                "select * from MK_ATF ", "where IDFL=@idfl"}),
                            "dscjkfhdafbg", ds);
        sqlWork_->ShowErrors();
        // A file that cannot be read is skipped after its errors are shown, and the loop goes on
        // with the rest.
        if (sqlWork_->ErrorCount() > 0 || !ds.Active() || ds.IsEmpty()) continue;
        const std::string name = BareFileName(ds.FieldByName("RealFN").AsString());
        // With folder "C:\T", identifier "{A1}" and name "scan.pdf" the path is
        // "C:\T\A1_scan.pdf"; the separator is added only when the folder lacks one.
        const std::string path = folder + (folder.back() == '\\' ? "" : "\\") + WithoutBraces(fileId) + "_" + name;
        std::ofstream out(os::MapPath(path), std::ios::binary | std::ios::trunc);
        out << ds.FieldByName("FFFL01").AsBytes();
        out.close();
        // The key is the same unmapped path that is returned, since AttachmentName looks it up by
        // exact text.
        attachmentNames_[path] = name;
        paths.push_back(path);
    }
    return paths;
}

std::string Tfr_SendMail::AttachmentName(const std::string& path) const {
    auto it = attachmentNames_.find(path);
    if (it != attachmentNames_.end()) return it->second;
    return BareFileName(path);
}

// Newest entries go on top. The memo is overwritten with the whole of sendLog_, so lines placed in
// the memo alone, as AddLogLine does, disappear at the next call.
void Tfr_SendMail::AddLog(const std::string& text) {
    sendLog_.Insert(0, rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + " > " + text);
    Memo2->Lines().Assign(sendLog_);
}

void Tfr_SendMail::AddLogLine(const std::string& text) { Memo2->Lines().Insert(0, text); }

// Stops at the first empty field, so the user sees one message at a time. Blanks alone count as
// empty, and the log is written only when asked for.
bool Tfr_SendMail::CheckFields(bool log) {
    if (rtl::Trim(rzListMails->Text()).empty()) {
        vcl::MessageDlg(kNoRecipient, vcl::mtWarning, vcl::mbOK);
        if (log) AddLog(std::string("ERROR : ") + kNoRecipient);
        return false;
    }
    if (rtl::Trim(RzEdit1->Text()).empty()) {
        vcl::MessageDlg(kNoSubject, vcl::mtWarning, vcl::mbOK);
        if (log) AddLog(std::string("ERROR : ") + kNoSubject);
        return false;
    }
    return true;
}

// Expects fields already passed by CheckFields. Errors in connecting or sending reach the caller,
// so its "sent" line appears only after success.
void Tfr_SendMail::Send(const std::string& htmlBody, const std::vector<Attachment>& attachments,
                        const std::string& organisation, bool fromButton) {
    net::TIdMessage message;
    message.CharSet = "windows-1251";
    // Quoted-printable carries the 8-bit windows-1251 letters as plain ASCII, which mail servers
    // limited to 7 bits can pass on.
    message.ContentTransferEncoding = "quoted-printable";
    message.ContentType = "text/html";
    message.Body = htmlBody;
    for (const auto& a : attachments) {
        const auto path = os::MapPath(a.Path);
        // A path with no file behind it is left out, and the message goes on without that
        // attachment.
        if (std::filesystem::exists(path)) message.AddAttachment(a.Name, ReadBytes(path));
    }
    message.From.Name = GetMailParameter("MLWHO");
    message.From.Address = GetMailParameter("MLMYL");
    message.Subject = RzEdit1->Text();
    message.Recipients.SetEMailAddresses(rzListMails->Text());
    if (!copyAddresses_.empty()) message.CCList.SetEMailAddresses(copyAddresses_);
    message.Date = std::time(nullptr);
    message.Priority = net::TIdMessagePriority::mpNormal;
    message.Organization = organisation;

    net::TIdSMTP smtp;
    smtp.Host = GetMailParameter("MLSMT");
    smtp.Username = GetMailParameter("MLUSR");
    smtp.Password = GetMailParameter("MLPAS");
    // An empty or non-numeric port raises here, before any connection is opened.
    smtp.Port = rtl::StrToInt(GetMailParameter("MLPRT"));
    try {
        // Implicit TLS starts the handshake as soon as the connection opens, so MLPRT must name a
        // port where the server expects that.
        smtp.UseTLS = net::TIdUseTLS::utUseImplicitTLS;
        smtp.VerifyPeer = !TrustAnyCertificate();
        // The flag decides only where progress lines go: the end of the memo for the button, the
        // top for prepared messages.
        if (fromButton)
            Memo2->Lines().Add("Установили SSL параметры... поехали по клику кнопки");
        else
            AddLogLine("Установили SSL параметры...");
    } catch (const rtl::Exception& e) {
        if (fromButton)
            Memo2->Lines().Add("Ошибка " + e.Message());
        else
            AddLogLine("Ошибка " + e.Message());
    }
    try {
        smtp.Connect();
        smtp.Send(message);
    } catch (...) {
        // The connection is closed on failure as well, and the original exception then continues
        // to the caller.
        smtp.Disconnect();
        throw;
    }
    smtp.Disconnect();
}

void Tfr_SendMail::RzButton1Click(vcl::TObject*) {
    AddLog("N Начинаем отправку...");
    AddLog("N Выполняем проверку заполнения полей...");
    if (!CheckFields(true)) return;
    AddLog("N Успешная проверка заполнения полей.");
    std::vector<Attachment> attachments;
    // The disk path and the name the recipient sees travel separately, because the saved file
    // carries its identifier in front.
    for (const auto& path : SaveAttachmentsToTemp()) attachments.push_back({path, AttachmentName(path)});
    Send(TextToHtml(Memo1->Lines().Text()), attachments, GetMailParameter("MLWHO"), true);
    AddLog("N Сообщение отправлено.");
}

void Tfr_SendMail::SendPreparedHtml(vcl::TObject*) {
    if (!CheckFields(false)) return;
    std::vector<Attachment> attachments;
    for (int i = 0; i < RzListView1->ItemCount(); ++i) {
        // Here the row's caption is itself the file path, unlike the button's way, where a
        // sub-item holds a database identifier.
        const std::string path = RzListView1->Items(i)->Caption();
        attachments.push_back({path, BareFileName(path)});
    }
    // The organisation is optional: if reading it raises, the message is sent with an empty one.
    std::string organisation;
    try {
        organisation = GetMailParameter("MLCOM");
    } catch (const rtl::Exception&) {
    }
    // The prepared body is already HTML, so it does not go through TextToHtml.
    Send(htmlBody_.Text(), attachments, organisation, false);
    AddLogLine("Сообщение отправлено");
}

} // namespace common
