// The inventory window (Tfr_INVENT.h).

#include "modules/storeroom/inventory/Tfr_INVENT.h"

#include "modules/storeroom/inventory/TDataMobileComp.h"

#include "common/foundation/SpreadsheetImport.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "com/Dispatch.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/MPlayer.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <charconv>
#include <cmath>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Lets the user enter the actual counts of an inventory and post it. Setup gives the connection
// and ids, then LoadInventory fills clInventSee, which the grid and the fact editor share. Counts
// come from typing, a scanned code, a spreadsheet or the terminal; they go to the database, and
// the row or the whole list is then read back, so the screen follows the server's values.
// StoreTypedFact and RefreshRow merge their row edits at once, leaving none of these pending. Post
// refuses while a row has no count, and view mode closes the ways of entry.
bool FieldNull(const data::TDataSet& row, std::string_view name) {
    const data::TField* f = row.FindField(name);
    return !f || f->IsNull();
}

// A missing or null field reads as 0, so a caller that must tell "no value" from a real 0 asks
// FieldNull as well.
double FieldNumber(const data::TDataSet& row, std::string_view name) {
    const data::TField* f = row.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Cuts spaces and tabs only. The result is a view into the argument's characters, so the string
// behind it must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

// ReadFormFile gets this table to tie handler names in the form file to methods, so a renamed
// handler needs the same name in both places.
const vcl::TMethodTable<Tfr_INVENT>& Tfr_INVENT::Methods() {
    static const vcl::TMethodTable<Tfr_INVENT> table{
        {"cbScannerClick", &Tfr_INVENT::cbScannerClick},   {"btnPostClick", &Tfr_INVENT::btnPostClick},
        {"btnCloseClick", &Tfr_INVENT::btnCloseClick},     {"btnFillFactClick", &Tfr_INVENT::btnFillFactClick},
        {"btnFillCalcClick", &Tfr_INVENT::btnFillCalcClick}, {"btnLoadTSDClick", &Tfr_INVENT::btnLoadTSDClick},
        {"btnExportTSDClick", &Tfr_INVENT::btnExportTSDClick}, {"miZeroClick", &Tfr_INVENT::miZeroClick},
        {"miUnZeroClick", &Tfr_INVENT::miUnZeroClick},     {"miXlsClick", &Tfr_INVENT::miXlsClick},
        {"miCodeClick", &Tfr_INVENT::miCodeClick},         {"miPasteClick", &Tfr_INVENT::miPasteClick},
        {"miCopyClick", &Tfr_INVENT::miCopyClick}};
    return table;
}

Tfr_INVENT::Tfr_INVENT(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file creates the components, so it has to be read before any FindAs below can find
    // them.
    vcl::ReadFormFile(*this, "Tfr_INVENT.vfm", Methods());
    using vcl::FindAs;
    // Points at the dataset inside the form's component, which keeps ownership; the frame must not
    // delete it.
    clInventSee = &FindAs<vcl::TClientDataSetComponent>(*this, "clInventSee")->DataSet();
    gridInvent = FindAs<vcl::TDBGridEh>(*this, "gridInvent");
    pnTop = FindAs<vcl::TRzPanel>(*this, "pnTop");
    pnBottom = FindAs<vcl::TRzPanel>(*this, "pnBottom");
    edFact = FindAs<vcl::TEdit>(*this, "edFact");
    edScan = FindAs<vcl::TEdit>(*this, "edScan");
    cbScanner = FindAs<vcl::TCheckBox>(*this, "cbScanner");
    lbStateCap = FindAs<vcl::TLabel>(*this, "lbStateCap");
    lbState = FindAs<vcl::TLabel>(*this, "lbState");
    btnPost = FindAs<vcl::TButton>(*this, "btnPost");
    btnClose = FindAs<vcl::TButton>(*this, "btnClose");
    btnFillFact = FindAs<vcl::TButton>(*this, "btnFillFact");
    btnFillCalc = FindAs<vcl::TButton>(*this, "btnFillCalc");
    btnLoadTSD = FindAs<vcl::TButton>(*this, "btnLoadTSD");
    btnExportTSD = FindAs<vcl::TButton>(*this, "btnExportTSD");
    mmLog = FindAs<vcl::TMemo>(*this, "mmLog");
    pmInvent = FindAs<vcl::TPopupMenu>(*this, "pmInvent");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    MediaPlayer1 = FindAs<vcl::TMediaPlayer>(*this, "MediaPlayer1");
    SQLWork = new TmySQL_Work(this);
    DataMobile = new TDataMobileComp(this);
    DataMobile->SetIsDellAndCreateNew(true);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    // a form of its own is the frame's size and a margin
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The frame's own size is used here, before SetAlign ties that size to the parent's.
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    SetAlign(vcl::alClient);

    // the fact editor shows the current row's fact; typing in it starts the row's edit
    FindAs<vcl::TDataSourceComponent>(*this, "dsInventSee")->Source().OnDataChange = [this](data::TDataSource&,
                                                                                            data::TField* field) {
        // A field is passed when just that field of the row changed. Only a change of the whole
        // record, such as a move to another row, reloads the editor, so edits of single fields do
        // not overwrite what is typed.
        if (field || !clInventSee->Active()) return;
        edFact->SetText(FieldNull(*clInventSee, "CREAL") ? std::string()
                                                         : clInventSee->FieldByName("CREAL").AsString());
        // Text put in by the program is not a typed value; StoreTypedFact stores only when this
        // flag has been set by typing.
        edFact->SetModified(false);
    };
    edFact->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        // In view mode the key is passed on unhandled; otherwise it is zeroed so that the control
        // does not process Enter a second time.
        if (key != vcl::VK_RETURN || view_) return;
        key = 0;
        StoreTypedFact();
    };
    edScan->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_RETURN || view_) return;
        key = 0;
        if (!edScan->Text().empty()) CountByCode();
    };
    gridInvent->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        // View mode swallows every key pressed in the grid, the arrow keys included.
        if (view_) {
            key = 0;
            return;
        }
        if (key == vcl::VK_INSERT) key = 0; // rows are never inserted
        if (key == vcl::VK_RETURN) {
            key = 0;
            // Enter leads from the grid to the fact editor, and StoreTypedFact gives the focus
            // back, so counts can be entered from the keyboard alone.
            if (edFact->CanFocus()) edFact->SetFocus();
        }
    };
    gridInvent->OnDblClick = [this](vcl::TObject*) {
        if (!view_ && edFact->CanFocus()) edFact->SetFocus();
    };
    gridInvent->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                         vcl::TGridDrawState) {
        if (!clInventSee->Active() || clInventSee->IsEmpty()) return;
        try {
            background = RowColor(*clInventSee, column ? column->FieldName() : std::string());
        } catch (const std::exception&) {
            // colours only
        }
    };
    gridInvent->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                          vcl::TGridDrawState state) {
        // The default drawing comes first, as it would otherwise paint over the marker.
        gridInvent->DefaultDrawColumnCell(rect, dataCol, column, state);
        if (!column || column->FieldName() != "SGS1" || !clInventSee->Active() || clInventSee->IsEmpty()) return;
        const data::TField* kind = clInventSee->FindField("idKindInputInventarData");
        const int index = MarkerImage(kind && !kind->IsNull() ? kind->AsInteger() : 0);
        // The upper bound guards against an image list with fewer pictures than MarkerImage
        // expects; the lower one skips the -1 of a row without a marker.
        if (index >= 0 && index < ImageList1->Count())
            ImageList1->Draw(gridInvent->Canvas(), rect.Left + 2, rect.Top + 1, index);
    };
    // Stops inserts from every path, such as moving down past the last grid row. EAbort cancels
    // the operation without an error message.
    clInventSee->BeforeInsert = [](data::TDataSet&) { throw rtl::EAbort(); };
}

Tfr_INVENT::~Tfr_INVENT() = default;

// Only stores the connection and ids and loads no rows; LoadInventory has to follow, since its
// batch uses the inventory id kept here.
void Tfr_INVENT::Setup(remote::TCustomRemoteServer* server, const std::string& inventory, int stock) {
    server_ = server;
    inventory_ = inventory;
    stock_ = stock;
    SQLWork->SetRemoteServer(server);
    DataMobile->SetServer(server);
    DataMobile->IdInventar = inventory;
    DataMobile->IdStock = stock;
}

void Tfr_INVENT::SetViewMode(bool view) {
    view_ = view;
    // Disabling the panel also blocks the controls on it. The post and close buttons are not in
    // this list: Post tests view_ itself, and closing stays possible.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{pnTop, btnFillFact, btnFillCalc, btnLoadTSD,
                                                                 btnExportTSD})
        c->SetEnabled(!view);
    gridInvent->SetPopupMenu(view ? nullptr : pmInvent);
    gridInvent->SetReadOnly(view);
}

// ---- helpers

int Tfr_INVENT::FilialNumber() {
    os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
    // The number falls back to 0 when the key is absent or the value cannot be read, and posting
    // then sends 0.
    if (!registry.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return 0;
    try {
        return registry.ReadInteger("IDF");
    } catch (const std::exception&) {
        return 0;
    }
}

// Accepts plain decimals with a point or a comma: "2,5" gives 2.5 and "+3" gives 3. Only the first
// comma is replaced, so "1,234,5" becomes "1.234,5" and is refused. On failure value is left as it
// was.
bool Tfr_INVENT::ParseFact(std::string_view text, double& value) {
    std::string s(Trim(text));
    if (const auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
    if (s.empty()) return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars does not accept a leading plus, so it is stepped over here.
    if (*first == '+') ++first;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    // The fixed format stops at an exponent, so for "1e3" the end is not reached and the text is
    // refused; the same test catches any trailing characters.
    if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string Tfr_INVENT::NumberText(double value) {
    char buffer[64];
    // Writes the shortest digits that read back as the same value, with a point whatever the
    // locale, as an SQL number needs: 2.5 gives "2.5", where a comma would split it into two
    // arguments.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

vcl::TColor Tfr_INVENT::RowColor(const data::TDataSet& row, const std::string& fieldName) {
    // The two entry columns are coloured by how the count was entered. An unknown or null kind
    // falls through to the colours by value.
    if (fieldName == "dtedit" || fieldName == "NameInputInventarData") {
        const data::TField* kind = row.FindField("idKindInputInventarData");
        switch (kind && !kind->IsNull() ? kind->AsInteger() : 0) {
        case 1: return 11075496;
        case 2: return 12180202;
        case 3: return 13092862;
        case 4: return 11271391;
        default: break;
        }
    }
    // Later tests override earlier ones, so the order matters. Calculated 5 and fact 3 give
    // 4227327; 5 and 5 stay white; 0 and 0 keep 15461355. A null calculated rest is compared as 0,
    // so a fact of 2 then gives 15910839.
    vcl::TColor color = vcl::clWhite;
    const double calc = FieldNumber(row, "CMAX");
    if (!FieldNull(row, "CMAX") && calc < 0) color = 13685501;
    if (!FieldNull(row, "CMAX") && calc == 0) color = 15461355;
    // A row without a fact returns here, before the comparisons, because FieldNumber would give 0
    // and colour it as a shortage.
    if (FieldNull(row, "CREAL")) return 14079702;
    const double fact = FieldNumber(row, "CREAL");
    if (fact < calc) color = 4227327;
    if (fact > calc) color = 15910839;
    return color;
}

// The result is an index into ImageList1; -1 means that nothing is drawn.
int Tfr_INVENT::MarkerImage(int kind) {
    if (kind == 1) return 1;
    if (kind == 4) return 0;
    return -1;
}

void Tfr_INVENT::Log(const std::string& text) {
    // The newest line goes on top, so the memo need not be scrolled to see it.
    mmLog->Lines().Insert(0, rtl::FormatDateTime("yyyymmdd hh:nn:ss", rtl::Now()) + " > " + text);
}

void Tfr_INVENT::SetStatus(const std::string& text) { lbState->SetCaption(text); }

void Tfr_INVENT::ErrorSound() {
    try {
        MediaPlayer1->SetFileName(kErrorSoundFile);
        MediaPlayer1->Open();
        MediaPlayer1->Play();
    } catch (const std::exception&) {
        // a sound that cannot be played only stays silent
    }
}

void Tfr_INVENT::CloseWith(int result) {
    // Works through the modal result of the owning form; with any other owner nothing happens.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_INVENT::ExecAndShow(const std::string& batch) {
    // Cleared first, so the messages shown belong to this batch alone.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(batch);
    SQLWork->ShowErrors();
}

// ---- rows

void Tfr_INVENT::LoadInventory() {
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idDocumInvent uniqueidentifier;",
                                           "declare @idglobal_Clinic  uniqueidentifier;",
                                           "set @idDocumInvent=" + TmySQL_Work::Quoted(inventory_) + ";",
                                           "set @idglobal_Clinic=dbo.getClinicID();",
                                           "exec dbo.prsys_stock_inventar_DetailDocument @idDocumInvent,@idglobal_Clinic;"}),
                       "clInventSee", *clInventSee);
    SQLWork->ShowErrors();
    if (!clInventSee->Active()) return;
    // RefreshRow writes server columns such as CMAX into the local row, which a field left
    // read-only would refuse.
    for (int i = 0; i < clInventSee->FieldCount(); ++i) clInventSee->Fields()[i].SetReadOnly(false);
    // The sort by name is local to the dataset and is set again after each load, before the cursor
    // goes to the first row.
    clInventSee->SetIndexFieldNames("NAmeMAterial");
    clInventSee->First();
}

void Tfr_INVENT::ReloadAt(int recNo) {
    LoadInventory();
    // The place is kept by number and not by key. At row 7 a reload that gives 10 rows returns to
    // 7; one that gives 5 stays on the first row. Callers pass 0 when no dataset was open.
    if (clInventSee->Active() && recNo > 0 && recNo <= clInventSee->RecordCount()) clInventSee->SetRecNo(recNo);
}

// Reads the current row back from the server, so the cursor must already stand on the position
// that changed.
void Tfr_INVENT::RefreshRow() {
    if (!clInventSee->Active() || clInventSee->IsEmpty()) return;
    const std::string pos = clInventSee->FieldByName("idinvpos").AsString();
    data::TClientDataSet one;
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "declare @idDocumInvent uniqueidentifier;",
                                           "declare @idinvpos uniqueidentifier;",
                                           "set @idglobal_Clinic=dbo.getClinicID();",
                                           "set @idinvpos=" + TmySQL_Work::Quoted(pos) + ";",
                                           "set @idDocumInvent=" + TmySQL_Work::Quoted(inventory_) + ";",
                                           "exec prsys_stock_inventar_DetailDocumentOneRecord \t@idDocumInvent,@idinvpos,\t@idglobal_Clinic;"}),
                       "cldefwasq1", one);
    SQLWork->ShowErrors();
    if (!one.Active() || one.IsEmpty()) return;
    if (clInventSee->State() != data::TDataSetState::dsEdit) clInventSee->Edit();
    // Only the values a count can change are copied; the position's key and the name it is sorted
    // by stay, so the row keeps its place.
    for (const char* name : {"CMAX", "dt_getRest", "dtedit", "CREAL", "idKindInputInventarData", "NameInputInventarData"}) {
        const data::TField& from = one.FieldByName(name);
        data::TField& to = clInventSee->FieldByName(name);
        // Null is carried over as null: an uncounted position must not turn into a count of 0,
        // since Post and RowColor tell the two apart.
        if (from.IsNull())
            to.Clear();
        else
            to.SetAsString(from.AsString());
    }
    clInventSee->Post();
    // Makes the copied values part of the base data; otherwise the client dataset would keep them
    // in its change log as an edit still to be applied.
    clInventSee->MergeChangeLog();
}

bool Tfr_INVENT::StoreTypedFact() {
    // Enter without typing stores nothing, so passing through the editor does not stamp a new
    // entry time on the row.
    if (!clInventSee->Active() || clInventSee->IsEmpty() || !edFact->Modified()) return false;
    double fact = 0;
    // After a refused value the editor keeps the text and its modified flag, so it can be
    // corrected and entered again.
    if (!ParseFact(edFact->Text(), fact)) {
        vcl::MessageDlg("Неверное значение факта: " + edFact->Text(), vcl::mtError, vcl::mbOK);
        return false;
    }
    // The local row is changed first and the server afterwards. RefreshRow then replaces these
    // values, the local clock's time included, with what the server holds.
    clInventSee->Edit();
    clInventSee->FieldByName("dtedit").SetAsDateTime(rtl::Now());
    clInventSee->FieldByName("CREAL").SetAsFloat(fact);
    clInventSee->Post();
    clInventSee->MergeChangeLog();
    const std::string pos = clInventSee->FieldByName("idinvpos").AsString();
    // a failure of this statement is not caught here
    SQLWork->ExecSQL(" EXEC dbo.pr_setRealMat_Inventor " + TmySQL_Work::Quoted(pos) + "," + NumberText(fact));
    edFact->SetModified(false);
    RefreshRow();
    if (gridInvent->CanFocus()) gridInvent->SetFocus();
    return true;
}

void Tfr_INVENT::CountByCode() {
    const std::string code = edScan->Text();
    SetStatus(code);
    if (code.empty()) return;
    try {
        data::TClientDataSet answer;
        SQLWork->OpenQuery(
            TmySQL_Work::Lines({"declare @SCode nvarchar(250);", "declare @idDocumInvent uniqueidentifier;",
                                "declare @idglobal_Clinic uniqueidentifier;",
                                "set @SCode=" + TmySQL_Work::QuotedN(code) + ";",
                                "set @idDocumInvent=" + TmySQL_Work::Quoted(inventory_) + ";",
                                "set @idglobal_Clinic=dbo.getClinicID();", "declare @errCode int;",
                                "declare @idinvpos  uniqueidentifier;",
                                "exec dbo.prsys_stock_invetar_UchetMaterialBySCode @SCode,\t@idDocumInvent,\t@idglobal_Clinic,"
                                "\t@errCode=@errCode output,@idinvpos=@idinvpos output;",
                                "select @errCode as fError, @idinvpos as fId;"}),
            "cldfdscf", answer);
        SQLWork->ShowErrors();
        if (!answer.Active() || answer.IsEmpty()) return;
        // A null answer becomes -1, which matches no case, so the text and the rows stay as they
        // are.
        const int error = answer.FieldByName("fError").IsNull() ? -1 : answer.FieldByName("fError").AsInteger();
        switch (error) {
        case 0:
            SetStatus("ОК Позиция найдена!");
            // RefreshRow works on the current row, so the cursor is first moved to the position
            // the server counted. A position that is not in the loaded list is not refreshed.
            if (clInventSee->Locate("idinvpos", rtl::Variant(answer.FieldByName("fId").AsString()),
                                    data::loCaseInsensitive))
                RefreshRow();
            edScan->SetText("");
            clInventSee->SetIndexFieldNames("NAmeMAterial");
            SetStatus("Товар добавлен");
            vcl::Beep();
            break;
        case 300:
            SetStatus("Более 1 товара");
            // The code stays but is selected, so the next scan replaces it instead of being added
            // to its end.
            edScan->SelectAll();
            ErrorSound();
            break;
        case 400:
            SetStatus("Позиция не найдена!");
            vcl::Beep();
            edScan->SetText("");
            ErrorSound();
            break;
        default: break;
        }
    } catch (const std::exception&) {
        // a failure of the count changes nothing more
    }
}

// ---- posting and fills

void Tfr_INVENT::Post() {
    // posted_ is set after a successful posting, so a second call cannot post the same document
    // again.
    if (posted_ || view_ || !clInventSee->Active()) return;
    int empty = 0;
    {
        const data::TBookmark mark = clInventSee->GetBookmark();
        // The scan walks the shared cursor through every row. With controls disabled the grid does
        // not scroll along and the fact editor is not rewritten; the bookmark then restores the
        // user's row.
        clInventSee->DisableControls();
        for (clInventSee->First(); !clInventSee->Eof(); clInventSee->Next())
            if (clInventSee->FieldByName("CREAL").IsNull()) ++empty;
        clInventSee->GotoBookmark(mark);
        clInventSee->EnableControls();
    }
    if (empty > 0) {
        vcl::MessageDlg("Провести документ невозможно, т.к. имеются незаполненные позиции!", vcl::mtError, vcl::mbOK);
        return;
    }
    // Disabled while the statement runs so that a second click does nothing. It is enabled again
    // only after an error, when posting may be retried.
    btnPost->SetEnabled(false);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(" EXEC [dbo].[pr_INVENTAR_GO] " + std::to_string(FilialNumber()) + "," +
                            std::to_string(stock_) + "," + TmySQL_Work::Quoted(inventory_) + "," +
                            TmySQL_Work::QuotedN(kPostReason));
    if (SQLWork->ErrorCount() > 0) {
        SQLWork->ShowErrors();
        btnPost->SetEnabled(true);
        return;
    }
    posted_ = true;
    Log("Документ проведен");
    CloseWith(vcl::mrOk);
}

void Tfr_INVENT::FillFactFromCalc() {
    // The database copies the rests into the facts; the screen sees the result only through the
    // reload.
    ExecAndShow(TmySQL_Work::Lines({"declare @idinventar uniqueidentifier;",
                                    "set @idinventar=" + TmySQL_Work::Quoted(inventory_) + ";",
                                    "exec dbo.prsys_stock_invent_setRealRestsFromCalc @idinventar;"}));
    // Ends an edit still open in the grid, so the reload does not meet a dataset in edit state.
    if (clInventSee->State() == data::TDataSetState::dsEdit) clInventSee->Post();
    ReloadAt(clInventSee->Active() ? clInventSee->RecNo() : 0);
}

void Tfr_INVENT::FillCalcRests() {
    // a failure of this statement is not caught here
    SQLWork->ExecSQL("EXEC [dbo].[pr_Upd_INVENT_DOC] " + TmySQL_Work::Quoted(inventory_));
    if (clInventSee->State() == data::TDataSetState::dsEdit) clInventSee->Post();
    try {
        // RecNo is evaluated before ReloadAt runs and so still names the user's row in the old
        // list.
        ReloadAt(clInventSee->Active() ? clInventSee->RecNo() : 0);
    } catch (const std::exception&) {
        // the rows stay as they were
    }
}

void Tfr_INVENT::FillEmptyWithZeros(bool undo) {
    // undo chooses the question here and the procedure below; the rest of the path is the same in
    // both directions.
    const char* question = undo ? "Вы действительно хотите отменить заполнение  факта нулями?"
                                : "Вы действительно хотите заполнить не веденные позиции факта нулями?";
    if (vcl::MessageDlg(question, vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    // Remembered before the statement, because both reloads below return to this row.
    const int recNo = clInventSee->Active() ? clInventSee->RecNo() : 0;
    ExecAndShow(TmySQL_Work::Lines({"declare @idInventarDocum uniqueidentifier;",
                                    "set @idInventarDocum=" + TmySQL_Work::Quoted(inventory_),
                                    undo ? "exec dbo.pr_setCountNon0InventarDocum @idInventarDocum;"
                                         : "exec dbo.pr_setCount0InventarDocum @idInventarDocum;"}));
    if (clInventSee->State() == data::TDataSetState::dsEdit) clInventSee->Post();
    ReloadAt(recNo);
    if (vcl::MessageDlg("Обновить данные?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) == vcl::mrYes)
        ReloadAt(recNo);
}

// ---- the terminal

void Tfr_INVENT::ImportFromTerminal() {
    DataMobile->SetServer(server_);
    DataMobile->IdGlobalClinic = SQLWork->GetClinicID();
    DataMobile->SetIsDellAndCreateNew(true);
    DataMobile->OpenResultFile();
    // Covers a cancelled dialog, a refused file and an empty one; OpenResultFile has already shown
    // its error, so nothing is logged.
    if (DataMobile->Lines.empty()) return;
    // This order is required: saving creates the file id with which the lines are then loaded into
    // the inventory.
    DataMobile->SaveFileToDB();
    DataMobile->LoadIntoInventory(inventory_);
    ReloadAt(clInventSee->Active() ? clInventSee->RecNo() : 0);
    Log("Импорт данных из ТСД завершен");
}

void Tfr_INVENT::ExportToTerminal() {
    DataMobile->SetServer(server_);
    DataMobile->IdInventar = inventory_;
    // Setup leaves this flag alone, and without it the exports would cover the stock IdStock
    // instead of the inventory's positions.
    DataMobile->ByInventory = true;
    DataMobile->SetIsDellAndCreateNew(true);
    DataMobile->IdGlobalClinic = SQLWork->GetClinicID();
    // Each export shows its own failures and returns no result, so the line logged next tells only
    // that the three have run.
    DataMobile->ExportAll();
    Log("Экспорт данных в ТСД завершен");
}

// ---- the menus

void Tfr_INVENT::CopyCodeToClipboard() {
    if (!clInventSee->Active() || clInventSee->IsEmpty()) return;
    vcl::Clipboard().SetAsText(clInventSee->FieldByName("CodeMaterial").AsString());
}

void Tfr_INVENT::miXlsClick(vcl::TObject*) {
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetFilter("Excel (*.xls;*.xlsx)|*.xls;*.xlsx");
    if (!dialog.Execute()) return;
    ImportFactFromSpreadsheet(dialog.FileName());
}

// Spreadsheet numbers usually arrive as doubles: 12.0 gives 12, while 12.5 gives nothing instead
// of being rounded. Text is accepted if it is a whole number throughout, so " 12 " gives 12 and
// "12 pcs" nothing.
std::optional<int> Tfr_INVENT::IntegerCell(const rtl::Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return std::nullopt;
    if (value.IsNumeric() && !value.IsString()) {
        const double d = value.AsDouble();
        // The range is tested before the cast, since converting a double outside the int range is
        // undefined.
        if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return std::nullopt;
        return static_cast<int>(d);
    }
    // The text is kept in a named string because Trim returns a view into it; trimming a temporary
    // would leave text dangling.
    const std::string cellText = common::ImportCellText(value);
    const std::string_view text = Trim(cellText);
    int n = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, n);
    if (text.empty() || ec != std::errc() || end != last) return std::nullopt;
    return n;
}

void Tfr_INVENT::ImportFactFromSpreadsheet(const std::string& file) {
    if (!common::ImportFileExists(file) && !os::FileExists(file)) return;
    common::TImportWorkbook excel;
    if (!excel.Started()) return;
    // Marks the rows of this import in the staging table, so the procedure at the end picks up
    // these and not those of another session.
    const std::string session = SQLWork->NewGUID();
    try {
        std::shared_ptr<com::IDispatchObject> sheet;
        try {
            sheet = excel.OpenFirstSheet(file);
        } catch (const std::exception& e) {
            Log(common::kImportSheetError + std::string(e.what()));
            return;
        }
        ExecAndShow(TmySQL_Work::Lines({"delete from tmp_materials_of_TSD",
                                        "where idsession=" + TmySQL_Work::Quoted(session)}));
        data::TClientDataSet rows;
        // No row has this session yet, so the query opens an empty dataset with the table's
        // columns, to which the sheet's rows are appended.
        SQLWork->OpenQuery(TmySQL_Work::Lines({"select top 1 * from tmp_materials_of_TSD",
                                               "where idsession=" + TmySQL_Work::Quoted(session)}),
                           "clbigRecordsSee", rows);
        if (SQLWork->ErrorCount() > 0) Log(SQLWork->GetErrorText());
        if (!rows.Active()) return;
        const int last = common::TImportWorkbook::RowCount(*sheet);
        for (int row = 2; row <= last; ++row) {
            const std::string line = std::to_string(row - 1);
            try {
                // Element 0 is unused, so the index equals the sheet's column number.
                rtl::Variant cell[7];
                for (int c = 1; c <= 6; ++c) cell[c] = common::TImportWorkbook::Cell(*sheet, row, c);
                const std::string name = common::ImportCellText(cell[4]);
                // A row without a name is left out, whereas a missing unit below is only logged
                // and the row is still staged.
                if (name.empty()) {
                    Log("Пустое наименование в строке " + line);
                    continue;
                }
                if (common::ImportCellText(cell[5]).empty())
                    Log("Не указана Ед. измерения в строке " + line + " -> " + common::ImportCellText(cell[5]));
                rows.Append();
                rows.FieldByName("idposition").SetAsString(SQLWork->NewGUID());
                rows.FieldByName("idsession").SetAsString(session);
                // An id that is missing or not a whole number is staged as -1, while the code and
                // the name still go along.
                rows.FieldByName("id_svc_materials").SetAsInteger(IntegerCell(cell[1]).value_or(-1));
                rows.FieldByName("id_e").SetAsInteger(IntegerCell(cell[2]).value_or(-1));
                common::PutImportText(rows.FieldByName("codeMaterial"), cell[3]);
                common::PutImportText(rows.FieldByName("NameMaterial"), cell[4]);
                common::PutImportText(rows.FieldByName("NameEdism"), cell[5]);
                // A count such as 2.5 is not a whole number: it is logged, countMat is not set and
                // the row is staged all the same.
                if (const auto count = IntegerCell(cell[6]))
                    rows.FieldByName("countMat").SetAsInteger(*count);
                else
                    Log("Ошибка в строке " + line + " -> количество = " + common::ImportCellText(cell[6]));
                rows.Post();
            } catch (const std::exception& e) {
                // Drops the half-filled row; left open, it could be posted by the next Append.
                if (rows.State() != data::TDataSetState::dsBrowse) rows.Cancel();
                Log("Ошибка в строке " + line + " -> " + e.what());
            }
        }
        // The staged rows must be in the table before the procedure below reads them by session.
        // Refused rows are only counted, and the rest are loaded.
        if (const int refused = common::ApplyStagedRows(rows); refused > 0)
            Log("Строк не записано: " + std::to_string(refused));
        ExecAndShow(TmySQL_Work::Lines({"declare @idsession uniqueidentifier;", "declare @idinventar uniqueidentifier;",
                                        "set @idsession=" + TmySQL_Work::Quoted(session) + ";",
                                        "set @idinventar=" + TmySQL_Work::Quoted(inventory_) + ";",
                                        "exec dbo.prsys_stock_invent_LoadDataFrom_tmp_materials_of_TSD  @idsession,@idinventar"}));
        LoadInventory();
    } catch (const std::exception& e) {
        Log(e.what());
    }
}

// Only fills the field; the code is counted when Enter is pressed in it.
void Tfr_INVENT::miPasteClick(vcl::TObject*) { edScan->SetText(vcl::Clipboard().AsText()); }

void Tfr_INVENT::miCopyClick(vcl::TObject*) { vcl::Clipboard().SetAsText(edScan->Text()); }

void Tfr_INVENT::cbScannerClick(vcl::TObject*) {
    const bool on = cbScanner->Checked();
    edScan->SetVisible(on);
    lbStateCap->SetVisible(on);
    lbState->SetVisible(on);
    // Comes after SetVisible, because a hidden control cannot take the focus.
    if (on && edScan->CanFocus()) edScan->SetFocus();
}

} // namespace storeroom
