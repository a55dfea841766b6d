// The HTML document view: the three loads, the page capture, printing, saving, mailing and the exports.

#include "common/foundation/PrintWebForm.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/SendMail.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "rtl/Guid.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <filesystem>
#include <fstream>

namespace common {

namespace {

const vcl::TMethodTable<Tfr_printWebForm>& Methods() {
    using F = Tfr_printWebForm;
    // Built on the first call and then shared by all the frames. The keys are the handler names
    // used in the form file, so renaming a handler means changing both places.
    static const vcl::TMethodTable<F> table{
        {"RzToolButton1Click", &F::RzToolButton1Click}, {"rzSaveHTMLClick", &F::rzSaveHTMLClick},
        {"rzSendMailClick", &F::rzSendMailClick},       {"RzToolButton2Click", &F::RzToolButton2Click},
        {"Excel1Click", &F::Excel1Click},               {"Word1Click", &F::Word1Click},
        {"OpenOffice1Click", &F::OpenOffice1Click},     {"rzBtnHaveDateClick", &F::rzBtnHaveDateClick},
        {"RzBackground2Click", &F::RzBackground2Click}, {"RzButton3Click", &F::RzButton3Click},
        {"RzButton4Click", &F::RzButton4Click},         {"RzLabel1MouseDown", &F::RzLabel1MouseDown}};
    return table;
}

template <typename T> void Store(T& field, const T& value) {
    if (field != value) field = value;
}

// "host[:port]" of a URL.
std::string HostOf(const std::string& url) {
    // Without "://" the host starts at 0. For "user@srv:8080/app" the slash at 13 ends the part
    // "user@srv:8080", and cutting up to the "@" at 4 leaves "srv:8080".
    auto start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    auto end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    return host;
}

// The automation object a variant holds; raises when it holds none.
com::DispatchPtr Obj(const rtl::Variant& v) {
    // The cast gives null both for an empty reference and for an object of another kind, so
    // callers can use the result with -> without checking it.
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

// Without a page engine, for the reason the program gave (run as root), the commands that need the page
// say that reason in a box instead of failing.
bool ViewRefuses(const web::TChromium& view) {
    // An empty text means the page can be used. True comes back only after the box was shown, and
    // the caller then just returns.
    const std::string text = view.UnavailableText();
    if (text.empty()) return false;
    vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK);
    return true;
}

} // namespace

// ---------------------------------------------------------------- URL parameters

void Tmk_UrlParam::SetName(const std::string& value) { Store(name_, value); }
void Tmk_UrlParam::SetValue(const std::string& value) { Store(value_, value); }

Tmk_UrlParam& Tmk_UrlParams::Add() {
    // Items are held by pointer, so a reference returned here stays valid when the vector grows;
    // Clear ends its life.
    items_.push_back(std::make_unique<Tmk_UrlParam>());
    return *items_.back();
}

Tmk_UrlParam& Tmk_UrlParams::Add(const std::string& name, const std::string& value) {
    auto& item = Add();
    item.SetName(name);
    item.SetValue(value);
    return item;
}

// SetName and SetValue notify nobody, so code that changes an item calls this afterwards when
// listeners have to know. Without a handler it does nothing.
void Tmk_UrlParams::Update(Tmk_UrlParam* item) { DoItemChange(item); }

void Tmk_UrlParams::DoItemChange(Tmk_UrlParam* item) {
    if (OnItemChange) OnItemChange(*this, item);
}

// ---------------------------------------------------------------- the view

Tfr_printWebForm::Tfr_printWebForm(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()),
      urlParams_(this), loadData_(std::make_unique<data::TClientDataSet>()) {
    // Must come before the lookups below, which search for the components that reading the form
    // file creates. The component pointers have no value until then.
    vcl::ReadFormFile(*this, "PrintWebForm.vfm", Methods());
    RzToolbar1 = vcl::FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    RzToolButton1 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    rzSaveHTML = vcl::FindAs<vcl::TRzToolButton>(*this, "rzSaveHTML");
    rzSendMail = vcl::FindAs<vcl::TRzToolButton>(*this, "rzSendMail");
    RzToolButton2 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    rzBtnHaveDate = vcl::FindAs<vcl::TRzToolButton>(*this, "rzBtnHaveDate");
    WebChromium = vcl::FindAs<web::TChromium>(*this, "WebChromium");
    rzCalendarSee = vcl::FindAs<vcl::TRzPanel>(*this, "rzCalendarSee");
    cxDateEdit1 = vcl::FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    cxDateEdit2 = vcl::FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit2");
    RzButton3 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton3");
    RzButton4 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton4");
    PopupMenu1 = vcl::FindAs<vcl::TPopupMenu>(*this, "PopupMenu1");
    Excel1 = vcl::FindAs<vcl::TMenuItem>(*this, "Excel1");
    Word1 = vcl::FindAs<vcl::TMenuItem>(*this, "Word1");
    OpenOffice1 = vcl::FindAs<vcl::TMenuItem>(*this, "OpenOffice1");
    SaveDialog1 = vcl::FindAs<vcl::TSaveDialog>(*this, "SaveDialog1");
    RzToolButton2->SetDropdownMenu(PopupMenu1);
    WebChromium->OnLoadEnd = [this](vcl::TObject* s, const web::TWebFrame& f, int status) {
        WebChromiumLoadEnd(s, f, status);
    };
    // The exact class name is compared, so only a plain form that merely hosts the view is sized
    // and captioned here; a form reporting another class name keeps its own look.
    if (owner && owner->ClassName() == "TForm") {
        auto* form = static_cast<vcl::TForm*>(owner);
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        form->SetCaption("Просмотр документа");
        form->SetPosition(vcl::poMainFormCenter);
    }
    // A null owner, or one that is not a windowed control, leaves the frame without a parent; the
    // caller then has to set it.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // SetRemoteServer passes the connection on to worker_, so it must not be called before this
    // line. The worker starts with the view's own connection, chosen in the initializer list.
    worker_ = new TmySQL_Work(this);
    worker_->SetRemoteServer(remoteServer_);
    SetShowDateRange(false);
    rzBtnHaveDate->SetVisible(false);
    mailFromBrowser_ = false;
}

Tfr_printWebForm::~Tfr_printWebForm() {
    Destroying();
    // The pointer may refer to the host's connection, so it is only cleared, not deleted; the
    // view's own connection is freed by ownServer_.
    remoteServer_ = nullptr;
}

void Tfr_printWebForm::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Null puts the view back on its own connection, so neither remoteServer_ nor the worker is
    // left with a null one by this call.
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

void Tfr_printWebForm::UseOwnRemoteServer() {
    // The assignment destroys the previous own connection, to which remoteServer_ and the worker
    // may still point, so the new one is handed to both straight away.
    ownServer_ = std::make_unique<remote::TDCOMConnection>();
    SetRemoteServer(ownServer_.get());
}

void Tfr_printWebForm::SetShowToolbar(bool v) {
    showToolbar_ = v;
    RzToolbar1->SetVisible(v);
}
void Tfr_printWebForm::SetShowPrint(bool v) {
    showPrint_ = v;
    RzToolButton1->SetVisible(v);
}
void Tfr_printWebForm::SetShowSave(bool v) {
    showSave_ = v;
    rzSaveHTML->SetVisible(v);
}
void Tfr_printWebForm::SetShowExport(bool v) {
    showExport_ = v;
    RzToolButton2->SetVisible(v);
}
void Tfr_printWebForm::SetShowSendMail(bool v) {
    showSendMail_ = v;
    rzSendMail->SetVisible(v);
}
void Tfr_printWebForm::SetShowDateRange(bool v) {
    showDateRange_ = v;
    rzBtnHaveDate->SetVisible(v);
}
// This setter and those below only store the value. Nothing is reloaded until a load method is
// called.
void Tfr_printWebForm::SetDateFrom(rtl::TDateTime v) { Store(dateFrom_, v); }
void Tfr_printWebForm::SetDateTo(rtl::TDateTime v) { Store(dateTo_, v); }
void Tfr_printWebForm::SetAuthorization(const std::string& v) { Store(authorization_, v); }
void Tfr_printWebForm::SetBaseUrl(const std::string& v) { Store(baseUrl_, v); }
void Tfr_printWebForm::SetUrlPath(const std::string& v) { Store(urlPath_, v); }
void Tfr_printWebForm::SetMailFromBrowser(bool v) { Store(mailFromBrowser_, v); }

void Tfr_printWebForm::ShowHtml() { WebChromium->LoadString(htmlLines_.Text(), kBaseAddress); }

void Tfr_printWebForm::LoadData() {
    // Closing first means that the branch for an empty batch also leaves no rows of an earlier
    // query behind.
    loadData_->Close();
    // Trimming makes a batch of nothing but blanks count as empty, so it never reaches the server.
    if (rtl::Trim(sqlText_.Text()).empty()) {
        htmlLines_.Clear();
        htmlLines_.AddStrings(std::vector<std::string>{"<!DOCTYPE html><html><body>", "пусто в запросе", "</body></html>"});
        ShowHtml();
        return;
    }
    worker_->OpenQuery(sqlText_.Text(), DataSetName, *loadData_);
    htmlLines_.Clear();
    // A query that succeeds without rows gives a blank page, not the error page. Otherwise only
    // the first column of the current row is shown; a result without any column counts as a
    // failure.
    if (worker_->ErrorCount() == 0 && loadData_->Active() && loadData_->FieldCount() > 0) {
        htmlLines_.SetText(loadData_->IsEmpty() ? std::string() : loadData_->Fields()[0].AsString());
    } else {
        htmlLines_.AddStrings(std::vector<std::string>{"<!DOCTYPE html><html><body>", "Ошибка" + worker_->GetErrorText(),
                                                       "</body></html>"});
    }
    ShowHtml();
}

std::vector<std::pair<std::string, std::string>> Tfr_printWebForm::Headers(bool json) const {
    std::vector<std::pair<std::string, std::string>> headers;
    // The stored text is sent as it is, so a scheme word, if the service wants one, must already
    // be part of it.
    if (!authorization_.empty()) headers.emplace_back("Authorization", authorization_);
    const std::string host = HostOf(baseUrl_);
    if (!host.empty()) headers.emplace_back("Host", host);
    if (json) headers.emplace_back("Content-Type", "application/json");
    headers.emplace_back("User-Agent", kUserAgent);
    headers.emplace_back("Accept", "*/*");
    return headers;
}

void Tfr_printWebForm::LoadUrlWithParams() {
    web::TWebRequest request;
    // The two parts are joined without a separator: "srv" needs the path "/app", not "app".
    // PostJson builds its address the same way.
    request.Url = baseUrl_ + urlPath_;
    request.Method = "GET";
    request.Headers = Headers(false);
    for (int i = 0; i < urlParams_.Count(); ++i)
        request.PostData.push_back(urlParams_.GetItem(i).Name() + "=" + urlParams_.GetItem(i).Value());
    WebChromium->LoadRequest(request);
}

void Tfr_printWebForm::PostJson(const std::string& json) {
    web::TWebRequest request;
    request.Url = baseUrl_ + urlPath_;
    request.Method = "post";
    request.Headers = Headers(true);
    request.PostData.push_back(rtl::Utf8ToCp1251(json));
    WebChromium->LoadRequest(request);
}

std::string Tfr_printWebForm::GetConfigParameter(const std::string& parameterGuid) {
    return ReadConfigSettingsParameter(*worker_, parameterGuid);
}

void Tfr_printWebForm::LoadServiceSettings() {
    // Both values are read through the worker, so its connection must be usable by now. Call this
    // before LoadUrlWithParams or PostJson, which take the address and the key from these fields.
    SetBaseUrl(GetConfigParameter(kServiceUrlParameter));
    SetAuthorization(GetConfigParameter(kServiceKeyParameter));
}

void Tfr_printWebForm::WebChromiumLoadEnd(vcl::TObject*, const web::TWebFrame& frame, int) {
    // Mailing (unless MailFromBrowser is set) and the OpenOffice export take their HTML from
    // pageSource_, so they depend on this event. The status code is ignored, so the text of an
    // HTTP error page is kept as well.
    if (frame.IsMain)
        pageSource_.SetText(frame.Source);
    else
        pageSource_.Clear();
}

void Tfr_printWebForm::ShowDateRangePanel(bool show) {
    rzCalendarSee->SetVisible(show);
    if (show) rzCalendarSee->BringToFront();
    // The browser is disabled while the date panel lies over it and enabled again on closing, so
    // every way of closing the panel has to go through this method.
    WebChromium->SetEnabled(!show);
}

std::string Tfr_printWebForm::StripScripts(const std::string& html) {
    std::string text = html;
    for (;;) {
        // The lower-case copy serves only for searching; its positions are applied to the text
        // itself. It is made anew on each pass because an erase shifts everything behind it. Each
        // pass removes at least the seven characters of "<script", so the loop ends.
        const std::string lower = rtl::LowerCase(text);
        const auto start = lower.find("<script");
        if (start == std::string::npos) break;
        const auto end = lower.find("</script>", start);
        // 9 is the length of "</script>". In "a<script>x</script>b" start is 1 and end is 10, so
        // 18 characters go and "ab" remains.
        text.erase(start, end == std::string::npos ? std::string::npos : end + 9 - start);
    }
    return text;
}

void Tfr_printWebForm::SaveHtmlToFile() {
    SaveDialog1->SetTitle("Укажите имя файла");
    if (!SaveDialog1->Execute()) return;
    // The extension is added to whatever name the dialog returns, and an existing file is
    // overwritten. Binary mode keeps the line ends of the page unchanged.
    std::ofstream out(os::MapPath(SaveDialog1->FileName() + ".html"), std::ios::binary | std::ios::trunc);
    out << WebChromium->MainFrameSource();
}

void Tfr_printWebForm::SendByMail() {
    vcl::TForm form(this);
    // The mail frame belongs to the local form and goes away with it. ShowModal returns before
    // that, so the raw pointer captured by the click handler below is valid whenever the button
    // can be pressed.
    auto* mail = new Tfr_SendMail(&form);
    mail->SetRemoteServer(remoteServer_);
    mail->Mode = 3;
    mail->CardId = MailCardId;
    mail->RzEdit1->SetText(MailSubject);
    // Scripts are removed only from the stored page source; the browser's current source is mailed
    // unchanged.
    mail->HtmlBody().SetText(mailFromBrowser_ ? WebChromium->MainFrameSource() : StripScripts(pageSource_.Text()));
    mail->RzListView1->SetVisible(false);
    mail->rzListMails->Items().SetText(MailRecipients);
    mail->LoadDefaultCopyAddresses();
    // Replaces any handler the button had, so that pressing it sends the HTML prepared above.
    mail->RzButton1->OnClick = [mail](vcl::TObject* s) { mail->SendPreparedHtml(s); };
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

void Tfr_printWebForm::ExportToExcel() {
    if (ViewRefuses(*WebChromium)) return;
    auto excel = com::CreateOleObject("Excel.Application");
    rtl::Variant books = excel->Get("Workbooks");
    Obj(books)->Call("Add", {});
    excel->Put("Visible", true);
    rtl::Variant sheet = excel->Call("Worksheets", {1});
    Obj(sheet)->Put("Name", std::string("Суточный_отчет"));
    rtl::Variant cell = Obj(sheet)->Call("Cells", {1, 1});
    // Excel pastes a sheet's clipboard content at the selection, so selecting cell (1, 1) puts the
    // page in the top left corner.
    Obj(cell)->Call("Select", {});
    // Emptied first so that, if the copy yields nothing, older clipboard content does not land in
    // the sheet.
    vcl::Clipboard().Clear();
    WebChromium->SelectAll();
    WebChromium->Copy();
    // Lets waiting messages be handled between the copy and the paste.
    vcl::Application->ProcessMessages();
    try {
        Obj(sheet)->Call("Paste", {});
    } catch (const rtl::Exception&) {
        // The paste is tried once more after a failure; a second failure is not caught here and
        // reaches the caller.
        Obj(sheet)->Call("Paste", {});
    }
}

void Tfr_printWebForm::ExportToWord() {
    if (ViewRefuses(*WebChromium)) return;
    com::DispatchPtr word;
    try {
        // Only a failure to start Word is answered with the message box; errors in the later
        // automation calls pass on to the caller.
        word = com::CreateOleObject("Word.Application");
    } catch (const rtl::Exception&) {
        vcl::MessageDlg("Microsoft Word отсутствует!", vcl::mtError, vcl::mbOK);
        return;
    }
    rtl::Variant docs = word->Get("Documents");
    Obj(docs)->Call("Add", {});
    rtl::Variant doc = Obj(docs)->Call("Item", {1});
    // The range covers the whole new document, so nothing needs to be selected before pasting,
    // unlike in Excel.
    rtl::Variant range = Obj(doc)->Get("Content");
    WebChromium->SelectAll();
    WebChromium->Copy();
    vcl::Application->ProcessMessages();
    try {
        Obj(range)->Call("Paste", {});
    } catch (const rtl::Exception&) {
        Obj(range)->Call("Paste", {});
    }
    // Word is shown only after the paste, and only if the frame itself is visible.
    if (Visible()) word->Put("Visible", true);
}

bool Tfr_printWebForm::ConnectOffice() {
    // The service manager is kept after the first success and reused by later exports. A failure
    // returns false without a message and stores nothing, so the next call tries again.
    if (!officeManager_.IsEmpty()) return true;
    try {
        officeManager_ = rtl::Variant(std::shared_ptr<rtl::IUnknownObject>(com::CreateOleObject("com.sun.star.ServiceManager")));
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

rtl::Variant Tfr_printWebForm::MakeOfficePropertyValue(const std::string& name, const rtl::Variant& value) {
    // Needs a successful ConnectOffice first; with an empty manager Obj raises. The structure is
    // requested from the office's automation bridge, because loading expects its own PropertyValue
    // type.
    rtl::Variant prop = Obj(officeManager_)->Call("Bridge_GetStruct", {std::string("com.sun.star.beans.PropertyValue")});
    Obj(prop)->Put("Name", name);
    Obj(prop)->Put("Value", value);
    return prop;
}

bool Tfr_printWebForm::OpenInOffice(const std::string& url) {
    rtl::Variant desktop = Obj(officeManager_)->Call("createInstance", {std::string("com.sun.star.frame.Desktop")});
    rtl::Variant args = rtl::Variant(std::vector<rtl::Variant>{MakeOfficePropertyValue("FilterName", std::string("MS Word 97"))});
    // "_blank" asks for a new window, and the 0 means no search flags for an existing frame. The
    // result stays in OfficeDocument even when it is empty, which the return value reports.
    OfficeDocument = Obj(desktop)->Call("loadComponentFromURL", {url, std::string("_blank"), 0, args});
    return !OfficeDocument.IsEmpty() && !OfficeDocument.IsNull();
}

void Tfr_printWebForm::ExportToOpenOffice() {
    if (!ConnectOffice()) return;
    const std::string folder = "C:\\corvalt\\export";
    os::ForceDirectories(folder);
    // A fresh GUID gives each export its own file, so a document still open in the office from an
    // earlier export is not overwritten.
    officeFile_ = folder + "\\" + rtl::GUIDToStringNoBraces(rtl::CreateGUID()) + ".htm";
    {
        // The inner block closes the stream, so the whole page is written out before the office
        // opens the file.
        std::ofstream out(os::MapPath(officeFile_), std::ios::binary | std::ios::trunc);
        out << pageSource_.Text();
    }
    // File URLs use forward slashes, so "C:\a\b.htm" is turned into "C:/a/b.htm" behind the
    // prefix.
    OpenInOffice("file:///" + rtl::StringReplace(officeFile_, "\\", "/", rtl::rfReplaceAll));
}

void Tfr_printWebForm::RzToolButton1Click(vcl::TObject*) {
    if (ViewRefuses(*WebChromium)) return;
    WebChromium->ExecuteJavaScript("window.print()");
}
void Tfr_printWebForm::rzSaveHTMLClick(vcl::TObject*) { SaveHtmlToFile(); }
void Tfr_printWebForm::rzSendMailClick(vcl::TObject*) { SendByMail(); }
// Does nothing itself: the exports start from the items of PopupMenu1, which the constructor
// attaches to this button. The method table still refers to this handler.
void Tfr_printWebForm::RzToolButton2Click(vcl::TObject*) {}
void Tfr_printWebForm::Excel1Click(vcl::TObject*) { ExportToExcel(); }
void Tfr_printWebForm::Word1Click(vcl::TObject*) { ExportToWord(); }
void Tfr_printWebForm::OpenOffice1Click(vcl::TObject*) { ExportToOpenOffice(); }
void Tfr_printWebForm::rzBtnHaveDateClick(vcl::TObject*) { ShowDateRangePanel(true); }
// Closing this way, or with RzButton4, leaves the stored dates and the shown page as they were.
void Tfr_printWebForm::RzBackground2Click(vcl::TObject*) { ShowDateRangePanel(false); }
void Tfr_printWebForm::RzButton4Click(vcl::TObject*) { ShowDateRangePanel(false); }

void Tfr_printWebForm::RzButton3Click(vcl::TObject*) {
    ShowDateRangePanel(false);
    // The dates are stored before LoadData because it is virtual: an override can build its batch
    // from DateFrom and DateTo. The base version does not read them.
    SetDateFrom(cxDateEdit1->Date());
    SetDateTo(cxDateEdit2->Date());
    LoadData();
}

void Tfr_printWebForm::RzLabel1MouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    // The command is sent to the whole panel, not to the label that was pressed.
    rzCalendarSee->Perform(vcl::WM_SYSCOMMAND, 61458, 0);
}

} // namespace common
