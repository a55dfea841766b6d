// The catalogue's search tab.

#include "common/reception/Tfr_seachfr.h"

#include "common/entry/ClientCards.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/myJSONItem.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Clock.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/StockPictures.h"
#include "vcl/VendorClasses.h"

#include <cstdio>
#include <vector>

namespace common {

namespace {

constexpr const char* kFindError = "CreateAndOpenFindServer() -> ";

// The column text goes into the statement as it stands, so callers pass fixed names; only the
// pattern is quoted. A pattern without a percent sign matches the whole value, which is how
// Discont or UNI_Cod are compared unless the user types an asterisk.
std::string Like(const std::string& column, const std::string& pattern) {
    return column + " LIKE " + TmySQL_Work::Quoted(pattern);
}

// " (" c1 ") AND  (" c2 ") " ...: each condition bracketed, the last closed with ") ".
std::string Joined(const std::vector<std::string>& conditions) {
    // The brackets carry meaning: some conditions contain an OR of their own (FAMIL with NCU, the
    // two ExLetal tests), and AND would bind tighter than that OR without them. An empty list
    // gives an empty string, which after WHERE would be invalid SQL, so both callers return before
    // joining nothing.
    std::string out;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        out += " (" + conditions[i];
        out += i + 1 < conditions.size() ? ") AND " : ") ";
    }
    return out;
}

// Lets the user type an asterisk as the wildcard: 12* becomes 12%. It runs over the joined
// conditions after quoting, which is harmless because one character replaces one. It must not be
// given the whole statement, since the star of the select list would be changed too.
std::string Stars(std::string text) {
    for (char& c : text)
        if (c == '*') c = '%';
    return text;
}

// One grid column: the field it shows, its title and its width. A vertical bar in the title
// separates header levels, so neighbouring columns that begin with the same part can share one
// heading above them.
struct TColumnSpec {
    const char* field;
    const char* caption;
    int width;
};

// A missing field and a null both count as no match. The same grid shows results of three
// different queries, so a column that the current one lacks must not raise while a cell is
// painted.
bool FieldIs(const data::TDataSet& ds, const char* name, int value) {
    const data::TField* f = ds.FindField(name);
    return f && !f->IsNull() && f->AsInteger() == value;
}

} // namespace

// The form file has to be read first, because the lookups below find the components it creates,
// and the handlers wired at the end use those pointers. The SQL worker starts without a connection
// and gets one further down, once the find server has its GUID and name.
Tfr_seachfr::Tfr_seachfr(vcl::TComponent* owner)
    : vcl::TFrame(owner), findServer_(std::make_unique<remote::TDCOMConnection>()),
      sqlWork_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_seachfr.vfm");
    using vcl::FindAs;
    sfPets = FindAs<vcl::TRzPanel>(*this, "sfPets");
    sfDocs = FindAs<vcl::TRzPanel>(*this, "sfDocs");
    sfLabor = FindAs<vcl::TRzPanel>(*this, "sfLabor");
    sfResult = FindAs<vcl::TRzPanel>(*this, "sfResult");
    hdPets = FindAs<vcl::TRzPanel>(*this, "hdPets");
    hdDocs = FindAs<vcl::TRzPanel>(*this, "hdDocs");
    hdLabor = FindAs<vcl::TRzPanel>(*this, "hdLabor");
    imClosePets = FindAs<vcl::TImage>(*this, "imClosePets");
    imCloseDocs = FindAs<vcl::TImage>(*this, "imCloseDocs");
    imCloseLabor = FindAs<vcl::TImage>(*this, "imCloseLabor");
    swPets = FindAs<vcl::TImage>(*this, "swPets");
    swDocs = FindAs<vcl::TImage>(*this, "swDocs");
    swLabor = FindAs<vcl::TImage>(*this, "swLabor");
    lbSwPets = FindAs<vcl::TRzLabel>(*this, "lbSwPets");
    lbSwDocs = FindAs<vcl::TRzLabel>(*this, "lbSwDocs");
    lbSwLabor = FindAs<vcl::TRzLabel>(*this, "lbSwLabor");
    RzEdit1 = FindAs<vcl::TRzEdit>(*this, "RzEdit1");
    RzEdit2 = FindAs<vcl::TRzEdit>(*this, "RzEdit2");
    RzFamil = FindAs<vcl::TRzEdit>(*this, "RzFamil");
    RzAdress = FindAs<vcl::TRzEdit>(*this, "RzAdress");
    RzPhone = FindAs<vcl::TRzEdit>(*this, "RzPhone");
    RzUNI = FindAs<vcl::TRzEdit>(*this, "RzUNI");
    RzShortName = FindAs<vcl::TRzEdit>(*this, "RzShortName");
    RzVid_name = FindAs<vcl::TRzEdit>(*this, "RzVid_name");
    RzPoroda_name = FindAs<vcl::TRzEdit>(*this, "RzPoroda_name");
    RzOldKartID = FindAs<vcl::TRzEdit>(*this, "RzOldKartID");
    rzIDClienta = FindAs<vcl::TRzEdit>(*this, "rzIDClienta");
    RzLVRACH = FindAs<vcl::TRzEdit>(*this, "RzLVRACH");
    rzCH_Live = FindAs<vcl::TCheckBox>(*this, "rzCH_Live");
    rzCH_GO = FindAs<vcl::TCheckBox>(*this, "rzCH_GO");
    CheckisSeePetCards = FindAs<vcl::TCheckBox>(*this, "CheckisSeePetCards");
    CheckisSeePredCards = FindAs<vcl::TCheckBox>(*this, "CheckisSeePredCards");
    CheckisSeeLabCards = FindAs<vcl::TCheckBox>(*this, "CheckisSeeLabCards");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    d_NomDoc = FindAs<vcl::TRzEdit>(*this, "d_NomDoc");
    d_DocId = FindAs<vcl::TcxDBLookupComboBox>(*this, "d_DocId");
    d_DB = FindAs<vcl::TcxDateEdit>(*this, "d_DB");
    d_DE = FindAs<vcl::TcxDateEdit>(*this, "d_DE");
    RzButton4 = FindAs<vcl::TRzButton>(*this, "RzButton4");
    rzLabtxDoctor = FindAs<vcl::TRzEdit>(*this, "rzLabtxDoctor");
    rzLabtxTel = FindAs<vcl::TRzEdit>(*this, "rzLabtxTel");
    rzLabtxEmail = FindAs<vcl::TRzEdit>(*this, "rzLabtxEmail");
    rzLabtxVladel = FindAs<vcl::TRzEdit>(*this, "rzLabtxVladel");
    rzLabtxShortName = FindAs<vcl::TRzEdit>(*this, "rzLabtxShortName");
    rzLabtxPetVid = FindAs<vcl::TRzEdit>(*this, "rzLabtxPetVid");
    rzLabtxPetPoroda = FindAs<vcl::TRzEdit>(*this, "rzLabtxPetPoroda");
    rzLabID = FindAs<vcl::TRzEdit>(*this, "rzLabID");
    cxDateEdit1 = FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    cxDateEdit2 = FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit2");
    RzButton5 = FindAs<vcl::TRzButton>(*this, "RzButton5");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    clResDataSFComponent = FindAs<vcl::TClientDataSetComponent>(*this, "clResDataSF");
    dsResDataSF = FindAs<vcl::TDataSourceComponent>(*this, "dsResDataSF");
    clListUSVwwwComponent = FindAs<vcl::TClientDataSetComponent>(*this, "clListUSVwww");
    dsListUSVwww = FindAs<vcl::TDataSourceComponent>(*this, "dsListUSVwww");
    // An owner that is not a windowed control, or no owner, leaves the frame without a parent;
    // otherwise the frame is placed on its owner and fills it.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    // The connection is only described here. ConnectFindServer opens it, and the worker already
    // points at it by then.
    findServer_->SetServerGUID(kFindServerGuid);
    findServer_->SetServerName(kFindServerName);
    findServer_->SetLoginPrompt(false);
    sqlWork_->SetRemoteServer(findServer_.get());

    // the document period starts unset; the laboratory period is the last week
    d_DB->Clear();
    d_DE->Clear();
    // LaboratoryBatch writes both dates into each search, so they need values from the start:
    // opened on the 15th, the fields show the 8th and the 15th. DocumentStatement, by contrast,
    // leaves the period out while either of its dates is empty.
    cxDateEdit1->SetDate(rtl::IncDay(rtl::Date(), -7));
    cxDateEdit2->SetDate(rtl::Date());

    auto onClick = [](vcl::TControl* c, std::function<void()> f) {
        c->OnClick = [f](vcl::TObject*) { f(); };
    };
    onClick(swPets, [this] { SwitchKind(1); });
    onClick(lbSwPets, [this] { SwitchKind(1); });
    onClick(swDocs, [this] { SwitchKind(2); });
    onClick(lbSwDocs, [this] { SwitchKind(2); });
    onClick(swLabor, [this] { SwitchKind(3); });
    onClick(lbSwLabor, [this] { SwitchKind(3); });
    onClick(imClosePets, [this] { sfPets->SetVisible(false); });
    onClick(imCloseDocs, [this] { sfDocs->SetVisible(false); });
    onClick(imCloseLabor, [this] { sfLabor->SetVisible(false); });
    RzButton1->OnClick = [this](vcl::TObject*) { Search(); };
    RzButton4->OnClick = [this](vcl::TObject*) { Search(); };
    RzButton5->OnClick = [this](vcl::TObject*) { Search(); };
    for (vcl::TRzPanel* header : {hdPets, hdDocs, hdLabor}) {
        // The cast is unchecked, so each header must lie directly on the panel it moves. The panel
        // is captured by value, which gives each handler its own one rather than the last of the
        // loop.
        vcl::TRzPanel* panel = static_cast<vcl::TRzPanel*>(header->Parent());
        header->OnMouseDown = [this, panel](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            if (b == vcl::mbLeft) DragPanel(panel);
        };
    }
    // Enter in any text field presses the "Искать" of the current kind
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* edit = dynamic_cast<vcl::TRzEdit*>(Components(i)))
            edit->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
                if (key != vcl::VK_RETURN) return;
                // A zeroed key tells the VCL that the key has been handled. The button is then
                // chosen by kind_, not by the panel the field lies on, which works because
                // SwitchKind sets kind_ whenever it opens a panel.
                key = 0;
                (kind_ == 1 ? RzButton1 : kind_ == 2 ? RzButton4 : RzButton5)->Click();
            };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenCurrentCard(); };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& bg,
                                        vcl::TGridDrawState) { RowBackground(bg); };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& r, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        DrawCell(r, dataCol, column, static_cast<unsigned>(state));
    };
}

// The worker holds a plain pointer to the find connection, so it is released before the connection
// it points to.
Tfr_seachfr::~Tfr_seachfr() {
    Destroying();
    sqlWork_.reset();
    findServer_.reset();
}

data::TClientDataSet& Tfr_seachfr::clResDataSF() const {
    return clResDataSFComponent->DataSet();
}

// ---- the find server

void Tfr_seachfr::ConnectFindServer() {
    // The steps have separate handlers so that one failure does not stop the next: with no
    // parameter index from the module's server, 0 is used and the find server is still opened and
    // given its connect string.
    int index = 0;
    try {
        // A missing module connection is raised as an exception to share the handler below, so the
        // user reads "CreateAndOpenFindServer() -> no connection" and the index stays 0.
        if (!moduleServer_) throw rtl::Exception("no connection");
        rtl::Variant value;
        moduleServer_->AppServer()->Call("getIDParam", {com::ByRef(value)});
        index = value.AsInteger();
    } catch (const std::exception& e) {
        vcl::MessageDlg(kFindError + std::string(e.what()), vcl::mtError, vcl::mbOK);
        index = 0;
    }
    // A first failure is not reported: the calling thread waits kRetryDelayMs and tries once more.
    // A second failure is also silent at this point, and it is left to the SetConnectString step
    // to show a message if its call raises.
    try {
        findServer_->Open();
    } catch (const std::exception&) {
        os::Sleep(kRetryDelayMs);
        try {
            findServer_->Open();
        } catch (const std::exception&) {
        }
    }
    try {
        rtl::Variant error;
        findServer_->AppServer()->Call("SetConnectString", {index, com::ByRef(error)});
    } catch (const std::exception& e) {
        vcl::MessageDlg(kFindError + std::string(e.what()), vcl::mtError, vcl::mbOK);
    }
    sqlWork_->SetRemoteServer(findServer_.get());
}

void Tfr_seachfr::LoadSettings() {
    // Settings are optional. After a query error, or with no open result, version_ and the check
    // boxes keep the values they had. A flag whose column is absent or null leaves its box alone
    // too, so the server can send just some of them.
    data::TClientDataSet ds;
    sqlWork_->OpenQuery("exec dbo.prsys_reception_find_settings;", "dsclsdgfhgef", ds);
    sqlWork_->ShowErrors();
    if (sqlWork_->ErrorCount() > 0 || !ds.Active()) return;
    auto flag = [&ds](const char* name, vcl::TCheckBox* box) {
        if (auto* f = ds.FindField(name); f && !f->IsNull()) box->SetChecked(f->AsBoolean());
    };
    try {
        // Read first and through FieldByName, which raises when the column is missing; the handler
        // below then ends the loading quietly before a flag is applied. The number selects the
        // search in SearchCards: 1 builds a SELECT here, 2 sends JSON to a stored procedure.
        version_ = ds.FieldByName("VersionFind").AsInteger();
        // The three boxes matter just to the JSON request, as CardStatement does not read them, so
        // version 1 hides them and version 2 shows them. Another number leaves their visibility as
        // designed.
        if (version_ == 1 || version_ == 2)
            for (auto* box : {CheckisSeePetCards, CheckisSeePredCards, CheckisSeeLabCards}) box->SetVisible(version_ == 2);
        flag("isSeePetCards", CheckisSeePetCards);
        flag("isSeePredCards", CheckisSeePredCards);
        flag("isSeeLabCards", CheckisSeeLabCards);
        flag("isSeeOnlyLive", rzCH_Live);
        flag("isSeeOnlyActive", rzCH_GO);
    } catch (const rtl::Exception&) {
    }
}

// ---- the kinds

void Tfr_seachfr::SwitchKind(int kind) {
    // 1 is the card search, 2 the documents, and another value the laboratory. A click on the
    // switch of an open panel merely closes it and leaves kind_ as it was.
    vcl::TRzPanel* panel = kind == 1 ? sfPets : kind == 2 ? sfDocs : sfLabor;
    if (panel->Visible()) {
        panel->SetVisible(false);
        return;
    }
    // Keeps at most one search panel open, which the Enter key relies on, since it presses the
    // button of the current kind.
    for (vcl::TRzPanel* other : {sfPets, sfDocs, sfLabor})
        if (other != panel) other->SetVisible(false);
    // From here Search, ShowResult and OpenCurrentCard follow the new kind, although the grid may
    // still hold rows of the previous one until the next search.
    kind_ = kind;
    if (kind != 1) LoadDoctors();
    panel->SetVisible(true);
    panel->BringToFront();
    if (kind == 1 && RzShortName->CanFocus()) RzShortName->SetFocus();
}

void Tfr_seachfr::LoadDoctors() {
    // The list is closed and read again each time the document or laboratory panel opens, so a
    // doctor added meanwhile appears without the frame being made anew.
    auto& ds = clListUSVwwwComponent->DataSet();
    ds.Close();
    sqlWork_->OpenQuery("SELECT IDDOCTOR, NameDoc From mkuser", "clListUSVwww", ds);
    d_DocId->SetListSource(dsListUSVwww->SourcePtr());
}

void Tfr_seachfr::DragPanel(vcl::TRzPanel* panel) {
    // The mouse press has given the capture to the header. It must be released first, or Windows
    // could not take the mouse over for its own move loop, which the system command then starts on
    // the panel as if a title bar were dragged.
    vcl::ReleaseCapture();
    panel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
}

void Tfr_seachfr::ShowResult() {
    (kind_ == 1 ? sfPets : kind_ == 2 ? sfDocs : sfLabor)->SetVisible(false);
    sfResult->SetVisible(true);
    // SetFocus raises in the VCL on a control that cannot take the focus, for example while the
    // frame is hidden, hence the test.
    if (DBGridEh1->CanFocus()) DBGridEh1->SetFocus();
}

void Tfr_seachfr::Search() {
    // Cards and documents may end without running a query, when no condition was entered, so the
    // old rows are dropped up front. The laboratory search has no such exit, and its old rows stay
    // until its own query is opened.
    if (kind_ != 3) clResDataSF().Close();
    if (kind_ == 1)
        SearchCards();
    else if (kind_ == 2)
        SearchDocuments();
    else
        SearchLaboratory();
    ShowResult();
}

// ---- the card search

std::string Tfr_seachfr::CardStatement() const {
    // An empty field adds no condition and the filled ones must all hold. With 12 in RzEdit1 and
    // 7* in RzEdit2 the conditions become IDKART LIKE %12% and Discont LIKE 7%: the first is
    // searched anywhere in the value, the second from its start because of the typed asterisk.
    std::vector<std::string> c;
    auto text = [](vcl::TRzEdit* e) { return e->Text(); };
    if (!text(RzEdit1).empty()) c.push_back(Like("IDKART", "%" + text(RzEdit1) + "%"));
    if (!text(RzEdit2).empty()) c.push_back(Like("Discont", text(RzEdit2)));
    // One field searches two columns: FAMIL must begin with the text, NCU may contain it anywhere.
    // The outer brackets around this OR come from Joined.
    if (!text(RzFamil).empty())
        c.push_back("(FAMIL LIKE " + TmySQL_Work::Quoted(text(RzFamil) + "%") + ") OR (NCU like " +
                    TmySQL_Work::Quoted("%" + text(RzFamil) + "%") + ")");
    if (!text(RzAdress).empty()) c.push_back(Like("ADRESS", "%" + text(RzAdress) + "%"));
    if (!text(RzPhone).empty()) c.push_back("PHONES LIKE (" + TmySQL_Work::Quoted("%" + text(RzPhone) + "%") + ")");
    if (!text(RzUNI).empty()) c.push_back(Like("UNI_Cod", text(RzUNI)));
    // Spaces become wildcards, so "Max II" is searched as %Max%II%: the words must come in this
    // order, but other characters may stand between them.
    if (!text(RzShortName).empty())
        c.push_back(Like("SHORTNAME2", "%" + rtl::StringReplace(text(RzShortName), " ", "%", rtl::rfReplaceAll) + "%"));
    if (!text(RzVid_name).empty()) c.push_back(Like("VID_NAME", text(RzVid_name)));
    if (!text(RzPoroda_name).empty()) c.push_back(Like("PORODA_NAME", text(RzPoroda_name)));
    if (!text(RzOldKartID).empty()) c.push_back(Like("OldKartID", text(RzOldKartID)));
    if (!text(rzIDClienta).empty()) c.push_back(Like("ID_Client", text(rzIDClienta)));
    // A null ExLetal counts as alive, the same reading DrawCell uses when it leaves out the exlet
    // picture.
    if (rzCH_Live->Checked()) c.push_back("(ExLetal IS NULL) OR (ExLetal = 0)");
    if (rzCH_GO->Checked()) c.push_back("idprich IS NULL");
    if (!text(RzLVRACH).empty()) c.push_back(Like("LVRACH", text(RzLVRACH)));
    // The empty string tells SearchCards not to query at all, so the whole view is not fetched for
    // a blank form. A ticked check box counts as a condition by itself.
    if (c.empty()) return {};
    // selfID travels with each row because RowBackground compares it with idglobal_clinic to tell
    // the clinic's own cards from those of others.
    return "SELECT TOP 100 PERCENT *, dbo.getClinicID() as selfID FROM repl_V_VV_SEARCHPACIENTA WHERE " +
           Stars(Joined(c));
}

std::string Tfr_seachfr::JsonEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The byte must be unsigned. With a signed char, bytes of non-Latin UTF-8 text would be
    // negative, fall below 0x20 and be written as control codes; this way they pass unchanged.
    for (unsigned char ch : text) {
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (ch < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                out += buf;
            } else {
                out += static_cast<char>(ch);
            }
        }
    }
    return out;
}

// Unlike CardStatement, this sends the fields even when empty, adds no wildcards and leaves
// asterisks as typed, so how a text is matched is up to the procedure. The names are its contract
// and have to stay as they are.
std::string Tfr_seachfr::CardJson() const {
    myJSONItem root;
    root.SetKind(myJSONItem::kindObject);
    auto str = [&root](const char* name, vcl::TRzEdit* e) { root.GetField(name)->SetStr(JsonEscaped(e->Text())); };
    auto flag = [&root](const char* name, bool v) { root.GetField(name)->SetBool(v); };
    str("DiscontCard", RzEdit2);
    str("OldCard", RzOldKartID);
    str("ClientCard", rzIDClienta);
    str("PetCard", RzEdit1);
    str("ShortName", RzShortName);
    str("ChipCode", RzUNI);
    str("PetVid", RzVid_name);
    str("PetPoroda", RzPoroda_name);
    str("OwnerName", RzFamil);
    flag("isFindInOtherOwner", false);
    str("Adress", RzAdress);
    str("Phone", RzPhone);
    str("Doctor", RzLVRACH);
    flag("isOnlyLive", rzCH_Live->Checked());
    flag("isOnlyActive", rzCH_GO->Checked());
    flag("isSeePetCards", CheckisSeePetCards->Checked());
    flag("isSeePredCards", CheckisSeePredCards->Checked());
    flag("isSeeLabCards", CheckisSeeLabCards->Checked());
    return root.GetJSON();
}

std::string Tfr_seachfr::CardJsonBatch() const {
    // The text is escaped twice, in this order: JsonEscaped makes it valid inside the JSON, then
    // Quoted makes the whole JSON a valid SQL literal. A double quote in a name is handled by the
    // first step, an apostrophe by the second.
    return TmySQL_Work::Lines({"declare @jdata nvarchar(max);", "set @jdata=" + TmySQL_Work::Quoted(CardJson()) + ";",
                               "exec dbo.prsys_reception_find @jdata;"});
}

void Tfr_seachfr::SearchCards() {
    auto& ds = clResDataSF();
    if (version_ == 1) {
        const std::string statement = CardStatement();
        // With nothing to search for, the grid is emptied of columns as well as rows, so no
        // headings of an earlier search remain. The version 2 branch has no such test and always
        // asks the server.
        if (statement.empty()) {
            ds.Close();
            DBGridEh1->ClearColumns();
            return;
        }
        SetupCardColumns();
        sqlWork_->OpenQuery(statement, "clResDataSF", ds);
        sqlWork_->ShowErrors();
    } else if (version_ == 2) {
        SetupCardColumns();
        sqlWork_->OpenQuery(CardJsonBatch(), "clResDataSF", ds);
        sqlWork_->ShowErrors();
    }
}

void Tfr_seachfr::SetupCardColumns() {
    // The compact layout is the fallback: a failed query, an empty result or a null keeps it, and
    // just a false value from the server brings the full one. The value is read by position
    // because the selected expression has no column name.
    bool compact = true;
    {
        data::TClientDataSet ds;
        sqlWork_->OpenQuery("select dbo.fn_recept_find_kindSeeGrid();", "dsclsdef", ds);
        if (sqlWork_->ErrorCount() == 0 && ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull())
            compact = ds.Fields()[0].AsBoolean();
    }
    // The narrow columns with blank titles hold pictures that DrawCell chooses by field name, so
    // renaming one here means changing it there as well.
    static const std::vector<TColumnSpec> compactLayout = {
        {"SGS1", " ", 24},          {"sdf", " ", 18},
        {"status", " ", 18},        {"exlet", " ", 16},
        {"IDKART", "Код амбулаторной карты животного", 80},
        {"SHORTNAME", "Кличка", 120}, {"Vid_name", "Вид", 80},
        {"Poroda_name", "Порода", 80}, {"FAMIL", "Владелец|фамилия И.О.", 250},
        {"namefilial", "Клиника карты|название", 80}, {"NCU", "Владелец|Организация", 120}};
    static const std::vector<TColumnSpec> fullLayout = {
        {"SGS1", " ", 24},
        {"sdf", " ", 18},
        {"status", " ", 18},
        {"exlet", " ", 16},
        {"IDKART", "Код амбулаторной карты животного", 80},
        {"have_group_1", " ", 16},
        {"SGSTp", "Клиника карты| ", 24},
        {"namefilial", "Клиника карты|название", 80},
        {"SHORTNAME", "Кличка", 120},
        {"Vid_name", "Вид", 120},
        {"Poroda_name", "Порода", 120},
        {"FAMIL", "Владелец|фамилия И.О.", 150},
        {"have_group_2", "Владелец| ", 16},
        {"ID_Client", "Владелец|Код владельца", 120},
        {"ADRESS", "Владелец|Координаты|Адрес", 120},
        {"PHONES", "Владелец|Координаты|Телефон", 120},
        {"NCU", "Владелец|Организация", 120},
        {"LVRACH", "Лечащий врач", 120}};
    DBGridEh1->ClearColumns();
    for (const auto& spec : compact ? compactLayout : fullLayout) {
        auto& c = DBGridEh1->AddColumn(spec.field);
        c.SetTitleCaption(spec.caption);
        c.SetWidth(spec.width);
        c.SetColor(vcl::clWindow);
        const std::string f = spec.field;
        // Title buttons make a heading clickable; the listed narrow columns go without one.
        c.SetTitleButton(!(f == "status" || f == "exlet" || f == "have_group_1" || f == "SGSTp" || f == "have_group_2"));
    }
    DBGridEh1->SetAutoFitColWidths(true);
    DBGridEh1->SetRowLines(2);
}

// ---- the document search

std::string Tfr_seachfr::DocumentStatement() const {
    std::vector<std::string> c;
    if (!d_NomDoc->Text().empty()) c.push_back(Like("A.DOCUM_CODE", d_NomDoc->Text()));
    // With no doctor chosen the key is null or empty and the filter is left out, instead of
    // comparing IDDOCTOR with an empty text.
    if (!d_DocId->KeyValue().IsNull() && !d_DocId->KeyValue().IsEmpty())
        c.push_back("A.IDDOCTOR=" + TmySQL_Work::Quoted(d_DocId->KeyValue().AsString()));
    // The period counts only when both dates are set; a single one is ignored. SQL Server reads
    // the yyyymmdd form the same way under each language setting, so 5 March cannot turn into 3
    // May.
    if (!d_DB->IsEmpty() && !d_DE->IsEmpty())
        c.push_back("DatDoc BETWEEN " + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", d_DB->Date())) + " AND " +
                    TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", d_DE->Date())));
    if (c.empty()) return {};
    // The aliases are the field names used by SetupDocumentColumns, and A.* supplies the card
    // number and clinic that OpenCurrentCard needs. The left join keeps documents whose type code
    // has no entry. The last condition drops card numbers ending in 000000; as it starts with AND,
    // at least one condition must precede it, which the check above ensures.
    return " SELECT  A2.HH_DOC_NAME, A.DOCUM_CODE AS NOMDOC,  A.DatDoc As DTDOC,  dbo.repl_fn_getPETInfo(A.IDKart_P, "
           "A.idglobal_clinic) AS PETINFO,   dbo.repl_fn_getClientFioNew([dbo].[repl_fn_getClientID](A.IDKart_P, "
           "A.idglobal_clinic), A.idglobal_clinic) AS CLIENTINFO ,  dbo.repl_fn_getDoctorFIO(A.IDDoctor, "
           "A.idglobal_Clinic) AS NameDoctor, A.*   FROM dbo.repl_HH_HISTORY_DOCUMENTS A  LEFT JOIN "
           "dbo.cfg_hh_doc_Codes A2 ON A2.HH_DOC_CODE=A.HH_DOC_CODE \r\n WHERE " +
           Stars(Joined(c)) + " AND NOT A.IDKart_P LIKE " + TmySQL_Work::Quoted("%000000");
}

void Tfr_seachfr::SetupDocumentColumns() {
    static const std::vector<TColumnSpec> layout = {
        {"IDKART_P", "Амбулаторная карта|Номер", 95},
        {"PETINFO", "Амбулаторная карта|Информация по питомцу", 180},
        {"DTDOC", "Документ|Дата документа", 120},
        {"HH_DOC_NAME", "Документ|Тип документа", 180},
        {"NOMDOC", "Документ|Номер", 120},
        {"namefilial", "Клиника", 120},
        {"IDKArt_P", "Владелец|Дисконтная карта", 120},
        {"CLIENTINFO", "Владелец|Фамилия Имя Отчество", 180},
        {"NameDoctor", "Врач, создавший документ", 120}};
    // The three searches share this grid, so each set-up starts by removing the columns of the one
    // before.
    DBGridEh1->ClearColumns();
    for (const auto& spec : layout) {
        auto& c = DBGridEh1->AddColumn(spec.field);
        c.SetTitleCaption(spec.caption);
        c.SetWidth(spec.width);
        c.SetTitleButton(true);
        c.SetWordWrap(true);
    }
    DBGridEh1->SetRowLines(2);
}

void Tfr_seachfr::SearchDocuments() {
    const std::string statement = DocumentStatement();
    // Search has already closed the result, so leaving here shows an empty grid with its previous
    // headings.
    if (statement.empty()) return;
    SetupDocumentColumns();
    sqlWork_->OpenQuery(statement, "clResDataSF", clResDataSF());
    sqlWork_->ShowErrors();
}

// ---- the laboratory search

std::string Tfr_seachfr::LaboratoryBatch() const {
    // An empty field becomes the word null without quotes, so a blank phone gives "set
    // @fnd_LbrTel=null;" and the procedure receives a real null rather than an empty text.
    auto value = [](vcl::TRzEdit* e) { return e->Text().empty() ? std::string("null") : TmySQL_Work::Quoted(e->Text()); };
    // The procedure takes its arguments by position, so the order in the exec line must match its
    // declaration. Asterisks are not turned into wildcards here. The clinic id is obtained on the
    // server, not from the form.
    return TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;",
         "declare @fnd_LbrDoctor nvarchar(150);", "declare @fnd_LbrTel nvarchar(150);",
         "declare @fnd_LbrEmail nvarchar(150);", "declare @fnd_LbrVladel nvarchar(150);",
         "declare @fnd_LbrShortName nvarchar(150);", "declare @fnd_LbrPetVid nvarchar(150);",
         "declare @fnd_LbrPetPoroda nvarchar(150);", "declare @fnd_LbrID nvarchar(150);",
         "declare @dtBeg datetime;", "declare @dtEnd datetime;",
         "set @idglobal_Clinic=dbo.getClinicID();",
         "set @fnd_LbrDoctor=" + value(rzLabtxDoctor) + ";", "set @fnd_LbrTel=" + value(rzLabtxTel) + ";",
         "set @fnd_LbrEmail=" + value(rzLabtxEmail) + ";", "set @fnd_LbrVladel=" + value(rzLabtxVladel) + ";",
         "set @fnd_LbrShortName=" + value(rzLabtxShortName) + ";",
         "set @fnd_LbrPetVid=" + value(rzLabtxPetVid) + ";",
         "set @fnd_LbrPetPoroda=" + value(rzLabtxPetPoroda) + ";", "set @fnd_LbrID=" + value(rzLabID) + ";",
         "set @dtBeg=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", cxDateEdit1->Date())) + ";",
         "set @dtEnd=" + TmySQL_Work::Quoted(PeriodEndText(cxDateEdit2->Date())) + ";",
         "exec dbo.prsys_find_in_Laborat @idglobal_Clinic,@fnd_LbrDoctor,@fnd_LbrTel,@fnd_LbrEmail,@fnd_LbrVladel,"
         "@fnd_LbrShortName,@fnd_LbrPetVid,@fnd_LbrPetPoroda, @fnd_LbrID, @dtBeg,@dtEnd;"});
}

void Tfr_seachfr::SetupLaboratoryColumns() {
    static const std::vector<TColumnSpec> layout = {
        {"DatDoc", "Документ|Дата документа", 120}, {"txFIODoctor", "Врач клиники|ФИО", 80},
        {"txPhone", "Врач клиники|Тел", 80},        {"txFIOOwner", "Владелец", 80},
        {"txShortName", "Питомец", 80},             {"Vid_Name", "Вид", 80},
        {"Poroda_Name", "Порода", 80},              {"NameContrAgenta", "Контрагент", 120}};
    DBGridEh1->ClearColumns();
    for (const auto& spec : layout) {
        auto& c = DBGridEh1->AddColumn(spec.field);
        c.SetTitleCaption(spec.caption);
        c.SetWidth(spec.width);
    }
}

void Tfr_seachfr::SearchLaboratory() {
    // This search always runs, even with all text fields blank, since the two dates are part of
    // each request.
    SetupLaboratoryColumns();
    sqlWork_->OpenQuery(LaboratoryBatch(), "clResDataSF", clResDataSF());
    sqlWork_->ShowErrors();
}

// ---- the rows

void Tfr_seachfr::RowBackground(vcl::TColor& background) const {
    auto& ds = clResDataSF();
    if (!ds.Active()) return;
    // A row counts as own unless both clinic columns are present and differ, so a result without
    // them gets the plain colours. The comparison ignores case, as the same id may be written
    // either way.
    bool own = true;
    const data::TField* clinic = ds.FindField("idglobal_clinic");
    const data::TField* self = ds.FindField("selfID");
    if (clinic && self) own = rtl::SameText(clinic->AsString(), self->AsString());
    // RecNo starts at 1, so the first row is odd: row 3 of another clinic gets kOtherOdd and row 4
    // kOtherEven.
    const bool odd = ds.RecNo() % 2 == 1;
    if (own)
        background = odd ? vcl::clWhite : kOwnEven;
    else
        background = odd ? kOtherOdd : kOtherEven;
}

void Tfr_seachfr::DrawCell(const vcl::TRect& r, int dataCol, vcl::TColumnEh* column, unsigned state) {
    // The default drawing comes first because it fills the cell; a picture drawn before it would
    // be painted over.
    DBGridEh1->DefaultDrawColumnCell(r, dataCol, column, state);
    if (!column) return;
    auto& ds = clResDataSF();
    if (!ds.Active() || ds.IsEmpty()) return;
    auto draw = [this](int index, int x, int y) {
        vcl::TCanvas& canvas = DBGridEh1->Canvas();
        // An index beyond the image list falls back to a stock picture, and if there is none the
        // cell stays without one.
        if (index < ImageList1->Count())
            ImageList1->Draw(canvas, x, y, index);
        else if (const vcl::TBitmap* stock = vcl::StockPictureOf(*ImageList1, index))
            vcl::DrawStockPicture(canvas, x, y, *stock, true);
    };
    // Returns whether the field exists and reports null separately. The group columns draw their
    // picture on null, so a missing field has to be told apart or it would mark each row.
    auto isNull = [&ds](const char* name, bool& isNullOut) {
        const data::TField* f = ds.FindField(name);
        if (!f) return false;
        isNullOut = f->IsNull();
        return true;
    };
    const std::string& name = column->FieldName();
    bool null = false;
    if (rtl::SameText(name, "SGS1")) {
        const data::TField* f = ds.FindField("idTypeCodeKart");
        if (!f) return;
        const int kind = f->IsNull() ? 0 : f->AsInteger();
        // A null type is treated as 0: types 0, 2 and 1 give pictures 9, 10 and 11, others none.
        // The picture is centred as if 18 pixels wide, so in a cell from 0 to 24 it starts at 12 -
        // 9 = 3.
        const int index = kind == 0 ? 9 : kind == 2 ? 10 : kind == 1 ? 11 : -1;
        if (index >= 0) draw(index, (r.Left + r.Right) / 2 - 9, (r.Top + r.Bottom) / 2 - 9);
    } else if (rtl::SameText(name, "sdf")) {
        if (FieldIs(ds, "Basa_vid", 2)) draw(4, r.Left, r.Top);
    } else if (rtl::SameText(name, "status")) {
        // Drawn when idprich is filled, which are the very rows the rzCH_GO filter removes.
        if (isNull("idprich", null) && !null) draw(5, r.Left, r.Top);
    } else if (rtl::SameText(name, "have_group_1")) {
        if (isNull("idgr_pets", null) && null) draw(7, r.Left, r.Top);
    } else if (rtl::SameText(name, "have_group_2")) {
        if (isNull("id_grclients", null) && null) draw(7, r.Left, r.Top);
    } else if (rtl::SameText(name, "exlet")) {
        const data::TField* f = ds.FindField("exLetal");
        if (f && !f->IsNull() && f->AsBoolean()) draw(6, r.Left, r.Top);
    }
}

// ---- opening a card

void Tfr_seachfr::OpenCurrentCard() {
    auto& ds = clResDataSF();
    if (!ds.Active() || ds.IsEmpty()) return;
    std::string card, clinic, document;
    if (kind_ == 1) {
        const data::TField* base = ds.FindField("Basa_Vid");
        // A missing or null Basa_Vid becomes 0 and the double click does nothing. Only 1 opens a
        // card; 2 is a preliminary one, marked by picture 4 in the sdf column, and just gets the
        // message.
        const int vid = base && !base->IsNull() ? base->AsInteger() : 0;
        if (vid == 2) {
            vcl::ShowMessage("Это предварительная карта!!!");
            return;
        }
        if (vid != 1) return;
        const data::TField* id = ds.FindField("IDKART");
        const data::TField* cl = ds.FindField("idglobal_clinic");
        if (!id || !cl) return;
        card = id->AsString();
        clinic = cl->AsString();
    } else {
        const data::TField* id = ds.FindField("IDKART_P");
        const data::TField* cl = ds.FindField("idglobal_clinic");
        // kind_ changes as soon as another panel is opened, while the grid can still hold card
        // rows, so the document kind checks for its columns and leaves quietly.
        if (kind_ == 2 && (!id || !cl)) return; // a row of another kind's result
        try {
            card = ds.FieldByName("IDKART_P").AsString();
            clinic = ds.FieldByName("idglobal_clinic").AsString();
            // Only a laboratory row passes its document code on; for the other kinds the text
            // stays empty and just the card and clinic are given.
            if (kind_ == 3) document = ds.FieldByName("docum_code").AsString();
        } catch (const rtl::Exception& e) {
            if (kind_ != 3) return;
            vcl::ShowMessage("а тут ошибка " + e.Message());
        }
    }
    // The card is opened over the module's own connection, not the find server's, which serves the
    // searches of this frame alone.
    SeeClientCardGlobalWith({}, Login, Password, card, "R003", clinic, document, moduleServer_);
}

} // namespace common
