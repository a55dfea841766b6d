// The line pickers of the document editor (LinePickers.h).

#include "modules/storeroom/lines/LinePickers.h"

#include "modules/storeroom/goods/GoodsEntry.h"
#include "modules/storeroom/goods/Tfr_InsNewMaterialNV.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cstdio>

namespace storeroom {

namespace {

using common::TmySQL_Work;

// Four widgets through which the document editor adds or corrects lines. The catalogue picker
// fills the editor's own dataset record, shows a modal entry window and then inserts the record
// through SQL, while the other three only collect values and hand control back through callbacks.
// The rests list embeds the count editor in a panel and gives it the current rest as the upper
// limit; while that panel is open the grid is disabled, so the limit and the current row stay
// matched. A connection has to be set before anything is loaded or stored.
bool Editing(const data::TClientDataSet& ds) {
    return ds.State() == data::TDataSetState::dsInsert || ds.State() == data::TDataSetState::dsEdit;
}

// Fixed three decimals, so 2.5 becomes "2.500"; the text goes into the count box and is parsed
// back from there.
std::string Count3(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

} // namespace

// ---- Tnew_Sp_Materials

Tnew_Sp_Materials::Tnew_Sp_Materials(vcl::TWinControl* owner)
    : common::Tfr_SPRAV_MATERIALOV_NEW(owner), executor_(std::make_unique<TmySQL_Work>(nullptr)) {}

// Defined here because the header only forward-declares TmySQL_Work, and unique_ptr needs the
// complete type to delete it.
Tnew_Sp_Materials::~Tnew_Sp_Materials() = default;

// The connection goes to three users: the inherited catalogue, this class's own executor and,
// through connection_, the goods entry frame made in EnterGoods.
void Tnew_Sp_Materials::SetConnection(remote::TCustomRemoteServer* server) {
    connection_ = server;
    SetServer(server);
    executor_->SetRemoteServer(server);
}

// The catalogue handles the key first and gets it by reference, so the test below sees whatever it
// left there. Enter with Shift, Ctrl or Alt is left to the catalogue. The lines are refreshed even
// when the entry was cancelled, and focus returns to the search box for the next material.
void Tnew_Sp_Materials::GridKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift) {
    common::Tfr_SPRAV_MATERIALOV_NEW::GridKeyUp(sender, key, shift);
    if (key != vcl::VK_RETURN || (shift & (vcl::ssShift | vcl::ssCtrl | vcl::ssAlt)) != 0) return;
    EnterGoods();
    if (RefreshLines) RefreshLines();
    if (edFind->CanFocus()) edFind->SetFocus();
}

// Needs an assigned Line and an open, non-empty catalogue list; otherwise it returns false without
// touching the record.
bool Tnew_Sp_Materials::EnterGoods() {
    if (!Line || !List().Active() || List().IsEmpty()) return false;
    const int comb = rtl::StrToIntDef(RowText("ID_SVC_MATERIALS_COMB"), 0);
    if (comb <= 0) return false; // a material without a unit has nothing to enter
    vcl::TForm form(nullptr);
    form.SetName("frmGoodsEntry");
    // The form on the stack owns the frame, so there is no delete; the frame must not be used
    // after this method returns.
    auto* entry = new Tfr_InsNewMaterialNV(&form);
    entry->SetServer(connection_);
    entry->Login = Login;
    entry->DocumCode = DocumCode;
    entry->ClinicId = ClinicId;
    entry->CombId = comb;
    entry->LoadMaterialComb();
    entry->LoadUserSettings();

    auto& line = *Line;
    // An insert that is already open is reused, so a record left pending does not get a second one
    // beside it.
    if (line.State() != data::TDataSetState::dsInsert) line.Append();
    entry->Line = &line;
    line.FieldByName("docum_code").SetAsString(DocumCode);
    line.FieldByName("idglobal_Clinic").SetAsString(LinesClinicId);
    PositionId = executor_->NewGUID(); // every good entered is a position of its own
    line.FieldByName("gl_id_position").SetAsString(PositionId);
    line.FieldByName("gl_id_docum").SetAsString(DocumId);
    line.FieldByName("ID_SVC_MATERIALS").SetAsString(RowText("ID_SVC_MATERIALS"));
    line.FieldByName("ID_EDISM").SetAsString(RowText("ID_EDISM"));
    line.FieldByName("ID_PSTOCK").SetAsInteger(StockId);

    bool stored = false;
    if (form.ShowModal() == vcl::mrOk) {
        // Posted only if still being edited, since the record may already have been posted while
        // the window was open.
        if (Editing(line)) line.Post();
        executor_->TableName = "repl_AA_D_MATERDOCUMS";
        executor_->SetDefaultDataSet(&line);
        // Old errors are dropped first, so a zero count below speaks for this insert alone. The
        // result is taken before ShowErrors and does not depend on what that does with the list.
        executor_->Errors().Clear();
        executor_->ExecSQL(executor_->GetInsertSQLUniversal());
        stored = executor_->ErrorCount() == 0;
        executor_->ShowErrors();
    } else if (line.State() == data::TDataSetState::dsInsert) {
        line.Cancel();
    }
    return stored;
}

// ---- Tfr_EditCountSpisMat

Tfr_EditCountSpisMat::Tfr_EditCountSpisMat(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditCountSpisMat.vfm");
    edCount = vcl::FindAs<vcl::TEdit>(*this, "edCount");
    lbMessage = vcl::FindAs<vcl::TLabel>(*this, "lbMessage");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    // A form that owns the frame is fitted around it with 30 to spare each way: a frame of 300 by
    // 120 gives a client area of 330 by 150.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 30);
        form->SetClientHeight(Height() + 30);
    }
    edCount->OnChange = [this](vcl::TObject*) { Check(); };
    edCount->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_RETURN) return;
        if (btnOk->CanFocus()) btnOk->SetFocus();
        btnOk->Click();
    };
    // The maximum is still 0 here, so no quantity passes and the button starts disabled until a
    // maximum and a value are set.
    Check();
}

Tfr_EditCountSpisMat::~Tfr_EditCountSpisMat() = default;

// The text is checked again because the same number can change its standing: 5 is refused under a
// maximum of 3 and accepted under 10.
void Tfr_EditCountSpisMat::SetMaximum(double maximum) {
    maximum_ = maximum;
    Check();
}

void Tfr_EditCountSpisMat::SetValue(double value) {
    edCount->SetText(Count3(value));
    Check();
}

double Tfr_EditCountSpisMat::Value() const {
    double v = 0;
    return ParseTypedNumber(edCount->Text(), v) ? v : 0;
}

// The small tolerance absorbs binary rounding: 0.7 + 0.1 is stored slightly below 0.8, and a typed
// 0.8 must still pass. Text that is no number counts as 0 and fails the first condition.
bool Tfr_EditCountSpisMat::Valid() const {
    const double v = Value();
    return v > 0 && v <= maximum_ + 1e-9;
}

void Tfr_EditCountSpisMat::Check() {
    const bool ok = Valid();
    lbMessage->SetCaption(ok ? "" : "Превышено допустимое количество!");
    btnOk->SetEnabled(ok);
}

// ---- TListSpMaterialsOnStock

TListSpMaterialsOnStock::TListSpMaterialsOnStock(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      clRealRests_(std::make_unique<data::TClientDataSet>()), ds_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "TListSpMaterialsOnStock.vfm");
    gridRests = vcl::FindAs<vcl::TDBGridEh>(*this, "gridRests");
    pnEditor = vcl::FindAs<vcl::TPanel>(*this, "pnEditor");
    pnProgress = vcl::FindAs<vcl::TPanel>(*this, "pnProgress");
    lbProgress = vcl::FindAs<vcl::TLabel>(*this, "lbProgress");
    btnWriteOffAll = vcl::FindAs<vcl::TRzToolButton>(*this, "btnWriteOffAll");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    ds_->SetDataSet(clRealRests_.get());
    gridRests->SetDataSource(ds_.get());
    CountEditor = new Tfr_EditCountSpisMat(pnEditor);
    CountEditor->SetAlign(vcl::alClient);
    // Enter in the count box calls Click itself, so validity is asked again here rather than left
    // to the button's enabled state.
    CountEditor->btnOk->OnClick = [this](vcl::TObject*) {
        if (pnEditor->Visible() && CountEditor->Valid() && OnWriteOffOne) OnWriteOffOne();
    };
    CountEditor->btnCancel->OnClick = [this](vcl::TObject*) { HideCountEditor(); };
    btnWriteOffAll->OnClick = [this](vcl::TObject*) {
        if (OnWriteOffAll) OnWriteOffAll();
    };
    gridRests->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) OpenCountEditor();
    };
}

// The grid belongs to the frame's base part and outlives ds_ and clRealRests_, which are destroyed
// first; unlinking keeps it from pointing at a freed source.
TListSpMaterialsOnStock::~TListSpMaterialsOnStock() {
    gridRests->SetDataSource(nullptr);
}

void TListSpMaterialsOnStock::SetConnection(remote::TCustomRemoteServer* server) {
    connection_ = server;
    work_->SetRemoteServer(server);
}

// ClinicId and StockId must be set before the call. PRICE_INPUT in the result is the cost of the
// whole group, not a unit price: 2 at 100 and 3 at 120 give CMAX 5 and PRICE_INPUT 560. A missing
// price counts as 0.
void TListSpMaterialsOnStock::LoadRests() {
    clRealRests_->Close();
    work_->OpenQuery(TmySQL_Work::Lines(
                         {"declare @idglobal_clinic uniqueidentifier;", "declare @id_stock int;",
                          "set @idglobal_clinic=" + TmySQL_Work::Quoted(ClinicId) + ";",
                          "set @id_stock=" + std::to_string(StockId) + ";",
                          "SELECT ID_SVC_MATERIALS AS id_svc_materials, ID_E_P AS id_e_p, MAX(CodeMaterial) AS CodeMaterial,",
                          " MAX(NameMaterial) AS NameMaterial, SUM(CMAX) AS CMAX, MAX(NMAX) AS NameMax,",
                          " SUM(CMIN) AS CMIN, MAX(NMIN) AS NameMin, CAST(SUM(CMAX * ISNULL(PRICE_INPUT, 0)) AS money) AS PRICE_INPUT",
                          "FROM dbo.VV_MK_STOCKRESTSEE WHERE idglobal_clinic=@idglobal_clinic AND ID_PSTOCK=@id_stock",
                          "GROUP BY ID_SVC_MATERIALS, ID_E_P ORDER BY MAX(NameMaterial), ID_SVC_MATERIALS, ID_E_P"}),
                     "clRealRests", *clRealRests_);
    work_->ShowErrors();
}

// The position is kept by record number, not by material: from row 7 of a list that shrinks to 5
// it lands on row 5. Exceptions are swallowed, so a failed reload does not interrupt the caller.
void TListSpMaterialsOnStock::ReloadRests() {
    int at = 0;
    try {
        at = clRealRests_->RecNo();
    } catch (const std::exception&) {
    }
    try {
        LoadRests();
        if (at > 0 && clRealRests_->Active() && !clRealRests_->IsEmpty())
            clRealRests_->SetRecNo(std::min(at, clRealRests_->RecordCount()));
    } catch (const std::exception&) {
    }
}

void TListSpMaterialsOnStock::OpenCountEditor() {
    if (!clRealRests_->Active() || clRealRests_->IsEmpty()) return;
    const double rest = clRealRests_->FieldByName("CMAX").AsFloat();
    // The panel is shown before the focus is moved, as a control in a hidden panel cannot take it.
    // The grid is disabled last, which keeps the row from changing under the maximum taken from
    // it.
    pnEditor->SetVisible(true);
    pnEditor->BringToFront();
    CountEditor->SetMaximum(rest);
    CountEditor->SetValue(rest);
    if (CountEditor->edCount->CanFocus()) CountEditor->edCount->SetFocus();
    gridRests->SetEnabled(false);
}

void TListSpMaterialsOnStock::HideCountEditor() {
    pnEditor->SetVisible(false);
    // Enabled before the focus call, since a disabled grid cannot receive it.
    gridRests->SetEnabled(true);
    if (gridRests->CanFocus()) gridRests->SetFocus();
}

void TListSpMaterialsOnStock::SetProgress(int percent) {
    lbProgress->SetCaption(std::to_string(percent) + " %");
}

void TListSpMaterialsOnStock::ShowProgress(bool visible) {
    pnProgress->SetVisible(visible);
    if (visible) pnProgress->BringToFront();
}

// ---- Tfr_EditPriceOfMaterial

Tfr_EditPriceOfMaterial::Tfr_EditPriceOfMaterial(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditPriceOfMaterial.vfm");
    edPrice = vcl::FindAs<vcl::TEdit>(*this, "edPrice");
    edTax = vcl::FindAs<vcl::TEdit>(*this, "edTax");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // Shared by both boxes; loading_ separates the user's typing from the text set by Load.
    const auto changed = [this](vcl::TObject*) {
        if (!loading_) record_.Edited = true;
    };
    edPrice->OnChange = changed;
    edTax->OnChange = changed;
    btnOk->OnClick = [this](vcl::TObject*) {
        if (OnOk) OnOk();
    };
    btnCancel->OnClick = [this](vcl::TObject*) {
        if (OnCancel) OnCancel();
    };
}

Tfr_EditPriceOfMaterial::~Tfr_EditPriceOfMaterial() = default;

// The flag covers both SetText calls, whose change events would otherwise mark the record as
// edited. Edited is reset because the incoming record may carry true from earlier.
void Tfr_EditPriceOfMaterial::Load(const TPriceCorrection& record) {
    loading_ = true;
    record_ = record;
    record_.Edited = false;
    edPrice->SetText(SqlMoney(record.price_withTax));
    edTax->SetText(SqlNumber(record.value_tax));
    loading_ = false;
}

// Text that does not parse leaves the loaded value in place: a price loaded as 120 and overtyped
// with letters comes back as 120, still with Edited true. The keys pass through unchanged.
TPriceCorrection Tfr_EditPriceOfMaterial::Record() const {
    TPriceCorrection r = record_;
    double v = 0;
    if (ParseTypedNumber(edPrice->Text(), v)) r.price_withTax = v;
    if (ParseTypedNumber(edTax->Text(), v)) r.value_tax = v;
    return r;
}

} // namespace storeroom
