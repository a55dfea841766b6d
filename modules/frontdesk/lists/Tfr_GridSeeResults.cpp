// The catalogue's results grid (Tfr_GridSeeResults.h).

#include "modules/frontdesk/lists/Tfr_GridSeeResults.h"

#include "common/entry/ClientCards.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/Tfr_listCalls.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComponentStream.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

#include <fstream>

namespace frontdesk {

namespace {

// Fills a grid whose query and columns both come from database configuration, and draws marks over
// its cells. LoadLayout rebuilds the columns and attaches the drawing and double-click handlers,
// while LoadResults runs the function configured for RunCode into a single result dataset. The
// grid, the account panes, the cell marks and the card lookup all read that dataset, mostly its
// current row. Queries share one executor, whose collected errors are shown and then cleared.
// Edition, read at creation, selects the marks, the key field and the card library. A successful
// move leaves a flag that the next OpenCard uses up.
constexpr const char* kMainKey = "SOFTWARE\\CORVALT\\MAIN";
constexpr const char* kSeekHostClsid = "{C46F9A49-7812-44C2-8FFA-29796417D9AA}";
constexpr const char* kSeekHostProgId = "seekhost.coSeekHost";
constexpr const char* kGridClass = "TDBGridEh";
// Colours are in the VCL order blue, green, red from the high byte down, so 0x0000FF is red and
// 0x00FFFF is red plus green.
constexpr unsigned kWhite = 0xFFFFFF, kGrey = 0xE5E5E5, kYellow = 0x00FFFF, kRed = 0x0000FF;

// The four kinds of visit (IDSLU) drawn with the kind pictures 0 to 3.
constexpr const char* kVisitKinds[] = {"{A6F1BD7F-4304-4F7C-B787-A65DC3353982}",
                                       "{339CFEC4-720A-44A6-9B64-9B4E05AE5066}",
                                       "{E0BDC209-18C8-4B78-B4DB-1B84BC134BBE}",
                                       "{D0ACC615-A464-44F9-B548-D57DEC2D517D}"};

// A key that does not open and a value that raises on reading both end in `fallback`, so callers
// cannot tell a missing setting from one equal to it.
int ReadMainInteger(const char* name, int fallback) {
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(kMainKey)) return fallback;
        return reg.ReadInteger(name);
    } catch (const rtl::Exception&) {
        return fallback;
    }
}

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

// Brings an identifier to the spelling used in kVisitKinds: trimmed, upper case, in braces. For
// example " a6f1bd7f-..." becomes "{A6F1BD7F-...}". Empty text stays empty and so matches no kind.
std::string GuidText(std::string text) {
    text = rtl::UpperCase(rtl::Trim(text));
    if (!text.empty() && text.front() != '{') text = "{" + text + "}";
    return text;
}

// A bracket-quoted identifier: [name] with "]" doubled.
std::string Bracketed(const std::string& name) {
    // A name such as a]b becomes [a]]b], which SQL Server reads back as the single identifier a]b.
    return "[" + rtl::StringReplace(name, "]", "]]", rtl::rfReplaceAll) + "]";
}

} // namespace

int ReadSystemSY() {
    // The fallback 0 matches neither edition, so cells then get no marks and the built-in double
    // click opens no card.
    return ReadMainInteger("SY", 0);
}

int ReadFilialIDF() {
    return ReadMainInteger("IDF", 1);
}

const vcl::TMethodTable<Tfr_GridSeeResults>& Tfr_GridSeeResults::Methods() {
    // Pairs the handler names used in the form file with methods. It is built once, on the first
    // call, and the constructor passes it to ReadFormFile.
    static const vcl::TMethodTable<Tfr_GridSeeResults> table{
        {"RzToolButton4Click", &Tfr_GridSeeResults::RzToolButton4Click},
        {"RzToolButton5Click", &Tfr_GridSeeResults::RzToolButton5Click},
        {"RzToolButton7Click", &Tfr_GridSeeResults::RzToolButton7Click},
        {"DBGridEhsss1DblClick", &Tfr_GridSeeResults::DBGridEhsss1DblClick}};
    return table;
}

Tfr_GridSeeResults::Tfr_GridSeeResults(vcl::TComponent* owner)
    : vcl::TFrame(owner), findServer_(std::make_unique<remote::TDCOMConnection>()),
      worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_GridSeeResults.vfm", Methods());
    using vcl::FindAs;
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton3 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    RzToolButton4 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton4");
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    RzToolButton6 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton6");
    RzToolButton7 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton7");
    DBGridEhsss1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEhsss1");
    RzStatusBar1 = FindAs<vcl::TRzStatusBar>(*this, "RzStatusBar1");
    spRange = FindAs<vcl::TRzStatusPane>(*this, "spRange");
    spAccount = FindAs<vcl::TRzStatusPane>(*this, "spAccount");
    dbAccount = FindAs<vcl::TDBText>(*this, "dbAccount");
    spNotBilled = FindAs<vcl::TRzStatusPane>(*this, "spNotBilled");
    dbNotBilled = FindAs<vcl::TDBText>(*this, "dbNotBilled");
    ilStatus = FindAs<vcl::TImageList>(*this, "ilStatus");
    ilKinds = FindAs<vcl::TImageList>(*this, "ilKinds");
    clrsProv_ = FindAs<vcl::TClientDataSetComponent>(*this, "clrsProv");
    dsrsProv = FindAs<vcl::TDataSourceComponent>(*this, "dsrsProv");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    Filial = ReadFilialIDF();
    Edition = ReadSystemSY();
    findServer_->SetLoginPrompt(false);
    // The frame's own connection is the starting one, not yet opened, so server_ is not null from
    // here on. Before any query the host must supply a connection or call CreateAndOpenFindServer.
    server_ = findServer_.get();
    worker_->SetRemoteServer(server_);
}

// The result is closed first because it is reached through a component that belongs to the frame.
// Members are destroyed in reverse order of declaration, so worker_ goes before findServer_ and
// does not outlive the frame's own connection; keep that order in the class.
Tfr_GridSeeResults::~Tfr_GridSeeResults() {
    Result().Close();
    Destroying();
    server_ = nullptr;
}

data::TClientDataSet& Tfr_GridSeeResults::Result() {
    return clrsProv_->DataSet();
}

void Tfr_GridSeeResults::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Null means going back to the frame's own connection. server_ and the executor are changed
    // together so that card libraries and queries use the same one.
    server_ = server ? server : findServer_.get();
    worker_->SetRemoteServer(server_);
}

void Tfr_GridSeeResults::CreateAndOpenFindServer() {
    findServer_->SetServerGUID(kSeekHostClsid);
    findServer_->SetServerName(kSeekHostProgId);
    findServer_->Open(); // a failure reaches the host
    // A std::exception from SetConnectString is only reported: the connection is open by now and
    // still becomes the current one below.
    try {
        rtl::Variant error;
        findServer_->AppServer()->Call("SetConnectString", {0, com::ByRef(error)});
    } catch (const std::exception& e) {
        ErrorBox(std::string("CreateAndOpenFindServer() -> ") + e.what());
    }
    SetRemoteServer(findServer_.get());
}

void Tfr_GridSeeResults::ShowCollected() {
    if (worker_->ErrorCount() == 0) return;
    ErrorBox("Ошибка -> " + worker_->GetErrorText());
    // Cleared after showing, so that the next call reports only new errors.
    worker_->Errors().Clear();
}

// ---- the layout

void Tfr_GridSeeResults::LoadLayout() {
    data::TClientDataSet layout;
    worker_->Errors().Clear();
    worker_->OpenQuery("SELECT * FROM cfg_AA_MK_LISTTABLES WHERE idtable=" + common::TmySQL_Work::Quoted(TableId),
                       "clTTT", layout);
    ShowCollected();
    if (!layout.Active() || layout.IsEmpty()) {
        DBGridEhsss1->ClearColumns();
        return;
    }
    try {
        // only a grid with its columns: the stream's own object must be the grid's class, and nothing
        // may be created below it
        const std::string bytes = layout.FieldByName("tablestream").AsBytes();
        // Parsing yields a tree of nodes, so the class name can be checked, regardless of case,
        // before anything is applied to the grid.
        const vcl::TStreamNode node = vcl::ReadBinaryStream(vcl::UnwrapResource(bytes));
        if (!rtl::SameText(node.ClassName, kGridClass))
            throw vcl::EReadError("Class " + node.ClassName + " may not be created here");
        // The options keep a pointer to this list, so it has to outlive the read. Being empty, it
        // permits no child class.
        static const std::vector<std::string> nothingBelow;
        vcl::TReadOptions options;
        options.AllowedClasses = &nothingBelow;
        options.SkipUnknownProperties = true;
        DBGridEhsss1->ClearColumns();
        vcl::ReadComponent(node, DBGridEhsss1, options);
    } catch (const rtl::Exception& e) {
        DBGridEhsss1->ClearColumns();
        ErrorBox("Ошибка -> " + e.Message());
    }
    // Set after the read so that these values win over whatever the stored layout carried. They
    // are applied after a refused layout too, when the grid has no stored columns left.
    DBGridEhsss1->SetAlign(vcl::alClient);
    DBGridEhsss1->SetColor(vcl::clGray);
    DBGridEhsss1->SetReadOnly(true);
    BindGridEvents();
    layout.Close();
}

void Tfr_GridSeeResults::BindGridEvents() {
    // The background depends on the dataset's current record, which the grid moves to the row it
    // is painting.
    DBGridEhsss1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                           vcl::TGridDrawState) { background = static_cast<vcl::TColor>(RowColor()); };
    DBGridEhsss1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                            vcl::TGridDrawState state) {
        // The normal cell goes first, since the marks are meant to lie on top of it.
        DBGridEhsss1->DefaultDrawColumnCell(rect, dataCol, column, state);
        if (!column) return;
        vcl::TCanvas& canvas = DBGridEhsss1->Canvas();
        // The marks are painted in list order, so a later one covers an earlier one. CellMarks
        // relies on this when it puts a picture after a fill.
        for (const CellMark& m : CellMarks(column->FieldName(), rect)) {
            if (m.What == CellMark::Fill) {
                canvas.Brush().SetColor(static_cast<vcl::TColor>(m.Color));
                canvas.FillRect(vcl::TRect{m.Left, m.Top, m.Right, m.Bottom});
            } else {
                (m.KindList ? ilKinds : ilStatus)->Draw(canvas, m.X, m.Y, m.Index);
            }
        }
    };
    DBGridEhsss1->OnDblClick = [this](vcl::TObject* sender) { DBGridEhsss1DblClick(sender); };
}

// ---- the rows

std::string Tfr_GridSeeResults::Arguments(bool clinic, bool begin, bool end) const {
    std::string list;
    if (clinic) list += std::to_string(CabinetMode ? CabinetNumber : Filial) + ",";
    // The unseparated yyyymmdd form is read the same way under any SQL Server date-format setting.
    // In the pattern "nn" stands for minutes, because "mm" is the month.
    if (begin) list += "'" + rtl::FormatDateTime("yyyymmdd hh:nn:ss:zzz", DateBegin) + "',";
    if (end) list += "'" + rtl::FormatDateTime("yyyymmdd hh:nn:ss:zzz", DateEnd) + "',";
    if (!list.empty()) list.pop_back();
    return list;
}

// An empty result has two meanings: either `refusal` holds the reason, or the lookup itself failed
// and its errors are still in the executor. LoadGridData reports both cases.
std::string Tfr_GridSeeResults::FunctionStatement(const std::string& idsql, const std::string& arguments,
                                                  std::string& refusal) {
    refusal.clear();
    if (rtl::Trim(idsql).empty()) {
        refusal = "для кода " + std::to_string(RunCode) + " не задана функция списка";
        return {};
    }
    // the configured name must be a table function of the database; it is written as the catalog
    // names it, never as configured
    data::TClientDataSet found;
    // OBJECT_ID resolves a name with or without a schema. The types IF, TF and FT are inline,
    // multi-statement and CLR table functions, so a procedure, view or scalar function finds no
    // row.
    worker_->OpenQuery("select SCHEMA_NAME(schema_id) as sch, name from sys.objects where object_id=OBJECT_ID(" +
                           common::TmySQL_Work::QuotedN(rtl::Trim(idsql)) + ") and type in ('IF','TF','FT')",
                       "clWsde2", found);
    // `refusal` stays empty on purpose, as the errors are left for the caller's ShowCollected.
    if (worker_->ErrorCount() > 0) return {};
    if (!found.Active() || found.IsEmpty()) {
        refusal = "функция списка " + idsql + " не является табличной функцией базы данных";
        return {};
    }
    // With schema dbo, name f and arguments "3" this gives select * from [dbo].[f](3). Empty
    // arguments still leave the parentheses, which a table function call needs.
    return "select * from " + Bracketed(found.FieldByName("sch").AsString()) + "." +
           Bracketed(found.FieldByName("name").AsString()) + "(" + arguments + ")";
}

void Tfr_GridSeeResults::LoadGridData(int runCode) {
    worker_->Errors().Clear();
    data::TClientDataSet config;
    worker_->OpenQuery("select * from cfg_mkrt_rg_gridsvysok where idcode=" + std::to_string(runCode), "clWsde1",
                       config);
    // Showing also clears the errors, which matters because FunctionStatement takes any remaining
    // error as a failure of its own lookup.
    ShowCollected();
    const vcl::TCursor cursor = vcl::Screen->Cursor();
    std::string idsql;
    bool clinic = false, begin = false, end = false;
    if (config.Active() && !config.IsEmpty()) {
        try {
            idsql = config.FieldByName("idsql").AsString();
            clinic = config.FieldByName("isclinik").AsBoolean();
            begin = config.FieldByName("isdtbeg").AsBoolean();
            end = config.FieldByName("isdtend").AsBoolean();
        } catch (const rtl::Exception&) {
            // A configuration row that cannot be read in full is treated as having no function, so
            // FunctionStatement refuses it instead of running with half-read flags.
            idsql.clear();
        }
    }
    config.Close();
    std::string refusal;
    const std::string statement = FunctionStatement(idsql, Arguments(clinic, begin, end), refusal);
    // Without a statement the result is not opened. LoadResults has closed it before, so no rows
    // of the previous run remain on show.
    if (!statement.empty()) worker_->OpenQuery(statement, "clrsProv", Result());
    if (!refusal.empty()) ErrorBox("Ошибка -> " + refusal);
    ShowCollected();
    vcl::Screen->SetCursor(cursor);
}

void Tfr_GridSeeResults::LoadResults() {
    vcl::Screen->SetCursor(vcl::crSQLWait);
    // Closed before messages are processed, so the grid repaints without the old rows while the
    // query runs.
    Result().Close();
    vcl::Application->ProcessMessages();
    LoadGridData(RunCode);
    DBGridEhsss1->SetDataSource(dsrsProv->SourcePtr());
    DBGridEhsss1->SetVisible(true);
    vcl::Application->ProcessMessages();
    SetVisible(true);
    // Needed because LoadGridData puts back the cursor it found, which on this path is the wait
    // cursor.
    vcl::Screen->SetCursor(vcl::crDefault);
}

unsigned Tfr_GridSeeResults::RowColor() const {
    const auto& ds = const_cast<Tfr_GridSeeResults*>(this)->Result();
    // Record numbers start at 1, so record 1 is white, record 2 grey and record 3 white again.
    return ds.RecNo() % 2 == 1 ? kWhite : kGrey;
}

// Only works out what to paint and leaves the painting to the grid's handler. The values come from
// the current record, so a call is meaningful only while the dataset stands on the row being
// drawn.
std::vector<Tfr_GridSeeResults::CellMark> Tfr_GridSeeResults::CellMarks(const std::string& field,
                                                                          const vcl::TRect& rect) {
    std::vector<CellMark> marks;
    if (Edition != 1) return marks;
    data::TClientDataSet& ds = Result();
    if (!ds.Active()) return marks;
    const auto value = [&](const char* name) -> data::TField* { return ds.FindField(name); };
    const auto centred = [&](int index) {
        CellMark m;
        m.Index = index;
        // For a cell from 10 to 50 this gives 10 + 20 - 8 = 22, so a picture 16 wide would cover
        // 22 to 38, the middle of the cell.
        m.X = rect.Left + (rect.Right - rect.Left) / 2 - 8;
        m.Y = rect.Top + (rect.Bottom - rect.Top) / 2 - 8;
        marks.push_back(m);
    };
    // A missing field, NULL, zero and a negative number all mean no mark.
    const auto positive = [&](const char* name) {
        data::TField* f = value(name);
        return f && !f->IsNull() && f->AsFloat() > 0;
    };
    // a mark whose fields cannot be read is skipped
    try {
        // Upper case makes the comparison independent of how the layout spells its field names.
        const std::string name = rtl::UpperCase(field);
        if (name == "SGSTOP") {
            if (auto* f = value("idprich"); f && !f->IsNull()) centred(4);
        } else if (name == "SGV3") {
            if (positive("BILLSCNT")) centred(7);
        } else if (name == "SGV2") {
            if (positive("USLCNT")) centred(6);
        } else if (name == "SGV1") {
            if (positive("RECOMCNT")) centred(8);
        } else if (name == "SGV0") {
            if (auto* f = value("IDSLU"); f && !f->IsNull()) {
                // IDSLU is normalised first because the comparison with kVisitKinds below is
                // exact.
                const std::string kind = GuidText(f->AsString());
                for (int i = 0; i < 4; ++i)
                    if (kind == kVisitKinds[i]) {
                        CellMark m;
                        m.KindList = true;
                        m.Index = i;
                        m.X = rect.Left + 1;
                        m.Y = rect.Top + 1;
                        marks.push_back(m);
                    }
            }
        } else if (name == "SGAT1") {
            if (positive("C_OPPET")) centred(5);
        } else if (name == "SGAT2") {
            if (positive("C_OPCL")) centred(5);
        } else if (name == "SGFG" || name == "SGS") {
            data::TField* notBilled = value("SUSLO");
            data::TField* rest = value("RESTMONEY");
            // Both fields must exist in the result, otherwise the cell gets no fill at all and
            // keeps the row's background.
            if (notBilled && rest) {
                CellMark fill;
                fill.What = CellMark::Fill;
                fill.Left = rect.Left;
                fill.Top = rect.Top;
                fill.Right = rect.Right;
                fill.Bottom = rect.Bottom;
                // White is painted as well, so on a grey row the cell still stands out; NULL
                // counts as nothing unbilled.
                fill.Color = !notBilled->IsNull() && notBilled->AsFloat() > 0 ? kYellow : kWhite;
                marks.push_back(fill);
                if (!rest->IsNull() && rest->AsFloat() < 0) {
                    // Copies the full fill and moves only its top. In a cell from 0 to 20 with
                    // SUSLO 150 and RESTMONEY -40, yellow covers 0 to 20 and red then covers 10 to
                    // 20.
                    CellMark lower = fill;
                    lower.Top = rect.Top + (rect.Bottom - rect.Top) / 2;
                    lower.Color = kRed;
                    marks.push_back(lower);
                }
            }
            // SGS stops at the fills, while SGFG may add one picture on top of them. ExLetal is
            // tested first, so a row with both flags set shows picture 1 and not picture 0. If a
            // field raises here, the fills already collected are still returned.
            if (name == "SGFG") {
                data::TField* letal = value("ExLetal");
                data::TField* call = value("IsCall");
                CellMark m;
                m.X = rect.Left;
                m.Y = rect.Top;
                if (letal && !letal->IsNull() && letal->AsBoolean()) {
                    m.Index = 1;
                    marks.push_back(m);
                } else if (call && !call->IsNull() && call->AsBoolean()) {
                    m.Index = 0;
                    marks.push_back(m);
                }
            }
        }
    } catch (const rtl::Exception&) {
    }
    return marks;
}

// ---- the tool bar

void Tfr_GridSeeResults::SetButtons(bool newCard, bool editCard, bool all, bool period, bool move, bool remove) {
    RzToolButton1->SetEnabled(newCard);
    RzToolButton2->SetEnabled(editCard);
    RzToolButton6->SetEnabled(all);
    RzToolButton5->SetEnabled(period);
    RzToolButton4->SetEnabled(move);
    RzToolButton3->SetEnabled(remove);
}

void Tfr_GridSeeResults::ShowAccountPanes() {
    // The texts use the same data source as the grid, so they follow the selected row without
    // further code.
    dbAccount->SetDataSource(dsrsProv->SourcePtr());
    dbAccount->SetDataField("RESTMONEY");
    dbNotBilled->SetDataSource(dsrsProv->SourcePtr());
    dbNotBilled->SetDataField("SUSLO");
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{spAccount, dbAccount, spNotBilled, dbNotBilled})
        c->SetVisible(true);
}

void Tfr_GridSeeResults::AskPeriod() {
    common::Tfrm_Calendar1 dialog(this);
    dialog.deBegin->SetDate(DateBegin);
    dialog.deEnd->SetDate(DateEnd);
    // A cancelled dialog leaves the period and the loaded rows as they were.
    if (dialog.ShowModal() != vcl::mrOk) return;
    // The time of day is dropped, so the first day counts from midnight.
    DateBegin = rtl::DateOf(dialog.deBegin->Date());
    DateEnd = common::PeriodEnd(dialog.deEnd->Date());
    LoadResults();
}

void Tfr_GridSeeResults::RzToolButton5Click(vcl::TObject*) {
    AskPeriod();
}

void Tfr_GridSeeResults::RzToolButton7Click(vcl::TObject*) {
    // A std::exception from the reload ends here silently. Errors collected by the executor are
    // still shown, inside LoadGridData.
    try {
        LoadResults();
    } catch (const std::exception&) {
    }
}

void Tfr_GridSeeResults::RzToolButton4Click(vcl::TObject*) {
    MoveFromPreliminaryBase();
}

void Tfr_GridSeeResults::DBGridEhsss1DblClick(vcl::TObject*) {
    GridDblClick();
}

// ---- cards

std::string Tfr_GridSeeResults::GetRowCardCode() {
    try {
        if (Edition == 1) return Result().FieldByName("IDKART").AsString();
        if (Edition == 2) return Result().FieldByName("ID_Client").AsString();
        return {};
    } catch (const std::exception&) {
        // This text stands for a code that could not be read. GridDblClick compares with the same
        // literal in edition 2, so the two must be changed together.
        return "XX-XXX-XXXXXX";
    }
}

void Tfr_GridSeeResults::GridDblClick() {
    // A host handler replaces the built-in action completely, and it runs even when no result is
    // open.
    if (OnRowDblClick) {
        OnRowDblClick();
        return;
    }
    if (!Result().Active()) return;
    if (Edition == 1) {
        // Only the presence of the column is tested, so a row with NULL in it gets the message
        // too.
        if (Result().FindField("idpred_client")) {
            vcl::ShowMessage("Перевод карт");
            return;
        }
        if (!GetRowCardCode().empty()) OpenCard(3);
        return;
    }
    if (Edition != 2) return;
    const std::string client = GetRowCardCode();
    if (client.empty() || client == "XX-XXX-XXXXXX") return;
    auto lib = common::TModuleLibrary::Open("toothcards");
    if (!lib) return;
    auto see = lib->Function<common::TKartaSee>("KartaSee");
    if (!see) return;
    // The texts are held in named variables because the library receives bare pointers into them,
    // which must stay valid for the whole call.
    const std::string l = common::ToEntryText(Login), p = common::ToEntryText(Password),
                      k = common::ToEntryText(client), o = common::ToEntryText(common::CardOpenCode(3));
    try {
        see(vcl::Application->Handle(), l.c_str(), p.c_str(), k.c_str(), o.c_str(), worker_->RemoteServer());
    } catch (const std::exception&) {
        ErrorBox(common::kKartaSeeFailed);
    }
}

// The batch first takes the client's main-base code and clinic from the preliminary row, then
// looks for a card with both. A client with several cards gives one of them, in no fixed order,
// since "top 1" has no "order by".
std::string Tfr_GridSeeResults::MovedClientCard() {
    data::TClientDataSet ds;
    worker_->OpenQuery(common::TmySQL_Work::Lines(
                           {"declare @idcl varchar(13);", "declare @idglobal_clinic uniqueidentifier;",
                            "select @idcl=fst_global_Client, @idglobal_clinic=fst_idglobal_clinic from "
                            "xum_pred_Clients where idpred_Client=" +
                                common::TmySQL_Work::Quoted(movedClient_) + ";",
                            "select top 1 idkart from repl_PAcients where ID_Client=@idcl and "
                            "idglobal_clinic=@idglobal_clinic"}),
                       "clvwer1", ds);
    ShowCollected();
    if (!ds.Active() || ds.IsEmpty()) return {};
    return ds.Fields()[0].AsString();
}

void Tfr_GridSeeResults::OpenCard(int mode) {
    auto lib = common::TModuleLibrary::Open(common::kClientCardsLibrary);
    if (!lib) return;
    auto see = lib->Function<common::TKartaSee_Global>("KartaSee_Global");
    if (!see) return;
    std::string card;
    // The row under the cursor need not be the moved client, so the card is looked up by
    // movedClient_ instead. The flag is dropped before the lookup, so a later opening goes by the
    // row again even if the lookup raises.
    if (Edition == 1 && moved_) {
        moved_ = false;
        card = MovedClientCard();
        vcl::ShowMessage("Создана карта " + card);
    } else {
        card = GetRowCardCode();
    }
    std::string clinic;
    // Failing to get the clinic is reported but does not stop the opening; the library then
    // receives an empty clinic text.
    try {
        clinic = worker_->GetClinicID();
    } catch (const std::exception& e) {
        ErrorBox(e.what());
    }
    const std::string l = common::ToEntryText(Login), p = common::ToEntryText(Password),
                      k = common::ToEntryText(card), o = common::ToEntryText(common::CardOpenCode(mode)),
                      g = common::ToEntryText(clinic);
    try {
        see(vcl::Application->Handle(), l.c_str(), p.c_str(), k.c_str(), o.c_str(), g.c_str(), "",
            worker_->RemoteServer());
    } catch (const std::exception& e) {
        ErrorBox(std::string("Ошибка в выполнении функции KartaSee_Global. ") + e.what());
    }
}

// ---- the move from the preliminary base

void Tfr_GridSeeResults::MoveFromPreliminaryBase() {
    if (vcl::MessageDlg("Перенести выбранный дисконт и его амбулаторные карты из предварительной базы в основную?",
                        vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    data::TField* pred = Result().Active() ? Result().FindField("idpred_client") : nullptr;
    // A closed result, a list without the column and a NULL value all end quietly here, after the
    // question has been answered.
    if (!pred || pred->IsNull()) return;
    // Copied now because the refresh below may move the cursor or remove the row.
    const std::string client = pred->AsString();
    using Q = common::TmySQL_Work;
    // The operator is found by login inside the same batch. If no mkuser row matches, @idoperator
    // keeps its initial NULL and the procedure is called with that.
    const std::string batch = Q::Lines({"declare @mk varchar(50);", "declare @idoperator int;",
                                        "declare @idpred_client uniqueidentifier;", "set @mk=" + Q::Quoted(Login) + ";",
                                        "select @idoperator=iddoctor from mkuser where mklog=@mk;",
                                        "set @idpred_client=" + Q::Quoted(client) + ";",
                                        "EXEC dbo.pr_Transform_Client_AllPacients_From_PredvaritBase  "
                                        "@idpred_client, @idoperator"});
    // Emptied first because the count tested next decides whether the move succeeded.
    worker_->Errors().Clear();
    worker_->ExecSQL(batch);
    if (worker_->ErrorCount() > 0) {
        // the move failed: its errors are offered and no card is opened as if it had been made
        worker_->ShowErrors();
        worker_->Errors().Clear();
        // Reloads the rows even after a failed move; a std::exception from the refresh is ignored,
        // since the move's own errors have been offered already.
        try {
            Result().Refresh();
        } catch (const std::exception&) {
        }
        return;
    }
    try {
        Result().Refresh();
        // Both are set only once the batch has reported no errors and the refresh has passed, so
        // OpenCard does not look for a new card after a failed move.
        movedClient_ = client;
        moved_ = true;
        OpenCard(3);
    } catch (const std::exception& e) {
        // Reached when the refresh, or something in OpenCard outside its own handlers, raises. By
        // then the batch has run without collected errors.
        try {
            Result().Refresh();
        } catch (const std::exception&) {
        }
        if (vcl::MessageDlg(std::string("Ошибка переноса карты из предварительной базы в основную : ") + "\r" +
                                e.what() + "\r" + "Сохранить текст запроса в файл?",
                            vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
            return;
        vcl::TSaveDialog save(this);
        save.SetFileName("Ошибка_при_переносе_карты");
        if (!save.Execute()) return;
        // Binary mode writes the batch exactly as it was sent, with its line ends untouched.
        std::ofstream(save.FileName() + ".sql", std::ios::binary) << batch;
    }
}

} // namespace frontdesk
