// The marking codes of a position (MarkingCodes.h).

#include "modules/storeroom/history/MarkingCodes.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "rtl/Base64.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Lists the marking codes of a stock position and sends newly scanned ones to a web service. The
// panel hosts the list and gives it a position and server before loading; the list's New button
// passes both on to the scanner in its edit panel and sets the method to call. In the scanner a
// key release leads to Accept, which checks the text, and SendCode then posts it as a JSON
// request. Results and errors go to the scanner's log instead of message boxes, so that scanning
// isn't interrupted.
std::string WithoutBraces(std::string id) {
    std::string out;
    for (char c : id)
        if (c != '{' && c != '}') out += c;
    return out;
}

// In UTF-8 each byte of a non-ASCII character is 0x80 or above, so testing bytes is enough. The
// unsigned type matters: with a signed char such bytes are negative and the comparison would never
// be true.
bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

// ---- the scanner

Tfr_QRCode_scanner::Tfr_QRCode_scanner(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_QRCode_scanner.vfm");
    using vcl::FindAs;
    rzNameMaterial = FindAs<vcl::TLabel>(*this, "rzNameMaterial");
    rzQREdit = FindAs<vcl::TEdit>(*this, "rzQREdit");
    rzErrList = FindAs<vcl::TMemo>(*this, "rzErrList");
    cbKeepInput = FindAs<vcl::TCheckBox>(*this, "cbKeepInput");
    cbCopy = FindAs<vcl::TCheckBox>(*this, "cbCopy");
    if (owner) SetParent(owner);
    SetAlign(vcl::alClient);
    SetMaterialName("");
    Work = new TmySQL_Work(this);
    Web = new common::Tmknew_WebLink(this);
    // Escape clears the box, while Enter or Down submits it.
    rzQREdit->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE) {
            rzQREdit->SetText("");
        } else if (key == vcl::VK_RETURN || key == vcl::VK_DOWN) {
            Accept();
        }
    };
    cbKeepInput->OnClick = [this](vcl::TObject*) {
        // Setting a check box from code also fires its click handler. The syncing_ flag stops that
        // second call, which would otherwise switch the option straight back.
        if (!syncing_) SetKeepInput(!keepInput_);
    };
    cbCopy->OnClick = [this](vcl::TObject*) {
        if (!syncing_) SetCopyToClipboard(!copyToClipboard_);
    };
    SetCheckLayout(true);
}

Tfr_QRCode_scanner::~Tfr_QRCode_scanner() = default;

void Tfr_QRCode_scanner::SetMaterialName(const std::string& name) { rzNameMaterial->SetCaption(name); }

// Works for a click and for a call from code alike: it stores the option, brings the check box
// into line and logs the change.
void Tfr_QRCode_scanner::SetKeepInput(bool on) {
    keepInput_ = on;
    syncing_ = true;
    cbKeepInput->SetChecked(on);
    syncing_ = false;
    AddLog(on ? "ВКЛ НЕ очищать поле ввода." : "ВЫКЛ НЕ очищать поле ввода.");
}

void Tfr_QRCode_scanner::SetCopyToClipboard(bool on) {
    copyToClipboard_ = on;
    syncing_ = true;
    cbCopy->SetChecked(on);
    syncing_ = false;
    AddLog(on ? "ВКЛ режим копирования в буфер." : "ВЫКЛ режим копирования в буфер.");
}

void Tfr_QRCode_scanner::AddLog(const std::string& text) {
    // New lines go in at the top, so the latest result is visible without scrolling.
    rzErrList->Lines().Insert(0, rtl::FormatDateTime("hh:nn:ss", rtl::Now()) + " -> " + text);
}

// Handles one scan. Text with non-ASCII characters is refused while the layout check is on, since
// a scanner that types through a Cyrillic layout delivers Cyrillic letters in place of Latin ones.
void Tfr_QRCode_scanner::Accept() {
    const std::string text = rzQREdit->Text();
    if (text.empty()) return;
    // The copy is made before the checks, so text that is refused below also reaches the
    // clipboard.
    if (copyToClipboard_) vcl::Clipboard().SetAsText(text);
    if (checkLayout_ && !IsAscii(text)) {
        AddLog("ОШИБКА!!! Переключите клавиатуру на английскую раскладку!");
        rzQREdit->SetText("");
        return;
    }
    // the characters as typed: one byte each at the keyboard's code page
    if (rtl::Utf8ToCp1251(text).size() > 14) {
        // The limit is strict: 15 characters are sent, 14 are refused as too short.
        AddLog("Код считан.");
        SendCode(text);
        // The option to keep the input applies only to codes that were sent; refused text is
        // cleared in either case.
        if (!keepInput_) rzQREdit->SetText("");
    } else {
        AddLog("ОШИБКА!!! Считайте код маркировки сканером!");
        rzQREdit->SetText("");
    }
}

// The code travels as Base64 of its code page 1251 bytes: "ABC" becomes "QUJD". That alphabet has
// no quotes, backslashes or control characters, so the value can go into the JSON string without
// escaping.
std::string Tfr_QRCode_scanner::ParamsOf(const std::string& code) const {
    std::string code64;
    for (char c : rtl::EncodeBase64(rtl::Utf8ToCp1251(code)))
        if (c != '\r' && c != '\n') code64 += c;
    return "{\"findcode\" : \"" + code64 + "\", \"gl-id-position\" : \"" + WithoutBraces(idPosition_) + "\"}";
}

// Sends one code for the current position. The server, method, id and parameters must all be set
// before BuildRequest puts them together.
void Tfr_QRCode_scanner::SendCode(const std::string& code) {
    Web->Worker().SetRemoteServer(Work->RemoteServer());
    Web->SetPath("/rpc");
    Web->Rpc().SetMethod(actionName_);
    // Each request gets a fresh id.
    Web->Rpc().SetId(WithoutBraces(Work->NewGUID()));
    const std::string params = ParamsOf(code);
    Web->Rpc().SetParams(params);
    // the log names the position only: the code stays in the request
    AddLog("gl-id-position : " + WithoutBraces(idPosition_));
    // no message boxes of the web client around each scan
    Web->SetDebugMode(false);
    try {
        Web->LoadSettings();
        Web->PostJson(Web->Rpc().BuildRequest());
    } catch (const rtl::Exception& e) {
        // A failed request becomes a log line, and the scanner stays ready for the next code.
        AddLog(e.Message());
    }
}

// ---- the list of codes

TmkMarkingCodesList::TmkMarkingCodesList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    if (owner) SetParent(owner);
    SetAlign(vcl::alClient);
    LoadProviderName = "clMarkingCodes";
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    RzToolButton1->SetHint("Новый");
    RzToolButton1->OnClick = [this](vcl::TObject*) { NewCodes(); };
    // The scanner sits in the list's edit panel, which NewCodes opens through SetEditMode.
    Scanner = new Tfr_QRCode_scanner(rzEditPanel);
    SetEditPanelSize(580, 360);
    SetupGrid();
}

TmkMarkingCodesList::~TmkMarkingCodesList() { Destroying(); }

void TmkMarkingCodesList::SetupGrid() {
    // Existing columns are removed first, so that a repeated call doesn't double them.
    DBGridEh1->ClearColumns();
    auto column = [this](const char* field, const char* title, int width, bool sort) {
        auto& c = DBGridEh1->AddColumn(field);
        c.SetTitleCaption(title);
        c.SetWidth(width);
        c.SetTitleButton(sort);
    };
    column("marking_code64", "Код маркировки", 200, true);
    column("dt_input", "Дата вхождения", 80, false);
    column("dt_output", "Дата выхода", 80, true);
    column("state_marking_code", "Статус", 60, false);
    column("kiz64", "Код входа", 200, true);
    Tfr_listSystemModuls::SetupGrid();
}

void TmkMarkingCodesList::PrepareLoadSQL() {
    // Starts from empty text, as the lines of an earlier load would otherwise remain and declare
    // the same variable twice, which SQL Server rejects.
    LoadSQL.Clear();
    LoadSQL.Add("declare @gl_id_position uniqueidentifier;");
    LoadSQL.Add("set @gl_id_position=" + TmySQL_Work::Quoted(idPosition_) + ";");
    LoadSQL.Add("exec dbo.prsys_stock_getListMarkinCodesOfPosition @gl_id_position;");
    Tfr_listSystemModuls::PrepareLoadSQL();
}

void TmkMarkingCodesList::NewCodes() {
    SetEditMode(true);
    // The server and position are handed over on each press of New, because they are set on the
    // list only after the scanner has been built.
    Scanner->Work->SetRemoteServer(RemoteServer);
    Scanner->SetIdPosition(idPosition_);
    Scanner->SetActionName(Tfr_QRCode_scanner::kAddMethod);
}

// ---- the panel

TmkPanel_Kis::TmkPanel_Kis(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    SetName("mkPanel_Kis");
    List = new TmkMarkingCodesList(this);
    SetPanelSize(800, 600);
    // The panel starts hidden, and ShowCodes makes it visible once it has a position.
    SetVisible(false);
}

TmkPanel_Kis::~TmkPanel_Kis() = default;

void TmkPanel_Kis::SetIdPosition(const std::string& id) {
    try {
        List->SetIdPosition(id);
    } catch (const std::exception&) {
    }
}

// The load comes last, when the position and both server references are in place. The panel is
// already visible by then, so it appears before the codes do.
void TmkPanel_Kis::ShowCodes(remote::TCustomRemoteServer* server, const std::string& position, const std::string& material) {
    SetIdPosition(position);
    List->RemoteServer = server;
    List->SQLWork->SetRemoteServer(server);
    SetCaption("Коды маркировки - " + material);
    CenterOnScreen();
    SetVisible(true);
    BringToFront();
    List->LoadData();
}

} // namespace storeroom
