// The movement history of a material and the serial number of a position (History.h).

#include "modules/storeroom/history/History.h"

#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Shows the stock history of a material in a grid and lets a user edit the serial number and
// expiry of one of its positions. The history frame needs its clinic, stock, material and unit set
// before LoadHistory; painting and the pop-up commands then read the current record through Text.
// EditSerialNumber hosts the second frame in a modal form, passes it the position and clinic, and
// reloads the history when that form returns OK. The second frame loads one record into its
// dataset, and Save turns that record into a SQL batch. Painting and the restoring of the record
// number go through Quietly, which drops standard exceptions so that neither can interrupt the
// user.
template <class F> void Quietly(F&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
    }
}

} // namespace

// ---- the history

const vcl::TMethodTable<Tfr_histrory_rest_material>& Tfr_histrory_rest_material::Methods() {
    // The names must match the handler names in the form file, which are bound to these members as
    // the file is read.
    static const vcl::TMethodTable<Tfr_histrory_rest_material> table{
        {"miSerialClick", &Tfr_histrory_rest_material::miSerialClick},
        {"miRestoreClick", &Tfr_histrory_rest_material::miRestoreClick},
        {"miReparentClick", &Tfr_histrory_rest_material::miReparentClick},
        {"miCopyDocumentClick", &Tfr_histrory_rest_material::miCopyDocumentClick},
        {"miCopyCardClick", &Tfr_histrory_rest_material::miCopyCardClick}};
    return table;
}

// Builds the frame from its form file and fits it into its owner. An owner that is a window
// control becomes the parent, and a form is also resized to suit the frame.
Tfr_histrory_rest_material::Tfr_histrory_rest_material(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_histrory_rest_material.vfm", Methods());
    using vcl::FindAs;
    gridHistory = FindAs<vcl::TDBGridEh>(*this, "gridHistory");
    // The dataset belongs to the component read from the form file. This pointer only borrows it
    // and must not be deleted.
    cllistHistrestmt = &FindAs<vcl::TClientDataSetComponent>(*this, "cllistHistrestmt")->DataSet();
    pmHistory = FindAs<vcl::TPopupMenu>(*this, "pmHistory");
    Work = new TmySQL_Work(this);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // The form is sized from the frame's own width and height, which is why this comes before
        // alClient: after that the frame follows the form instead. A frame 800 wide gives a client
        // width of 820.
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    SetAlign(vcl::alClient);
    gridHistory->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                          vcl::TGridDrawState) {
        if (!column) return;
        // This runs for each painted cell, so an error in reading a field leaves the default
        // background instead of raising a message on every repaint.
        Quietly([&] {
            if (cllistHistrestmt->Active() && !cllistHistrestmt->IsEmpty()) background = CellColor(column->FieldName());
        });
    };
    gridHistory->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                           vcl::TGridDrawState state) {
        // The cell is drawn first and the picture after it; the other way round the default
        // drawing would cover the picture.
        gridHistory->DefaultDrawColumnCell(rect, dataCol, column, state);
        if (!column || column->FieldName() != "sgs_isLink" || Text("SELF_ID_POSITION_P").empty()) return;
        const data::TField* link = cllistHistrestmt->FindField("isLink");
        auto* images = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
        // The picture has index 2, so the image list must hold at least three images. It is drawn
        // only for a row that has a parent position and a true isLink.
        if (link && !link->IsNull() && link->AsBoolean() && images->Count() > 2)
            images->Draw(gridHistory->Canvas(), rect.Left + 2, rect.Top + 1, 2);
    };
    gridHistory->OnDblClick = [this](vcl::TObject*) {
        // The callback is looked up at the moment of the click, so the owner may set or replace it
        // at any time after construction.
        if (OnRowDblClick) OnRowDblClick();
    };
}

Tfr_histrory_rest_material::~Tfr_histrory_rest_material() = default;

void Tfr_histrory_rest_material::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    Work->SetRemoteServer(server);
}

// A closed or empty dataset, an unknown field and NULL all come back as an empty string. The
// commands use this as their test for "nothing to do".
std::string Tfr_histrory_rest_material::Text(const char* field) const {
    if (!cllistHistrestmt->Active() || cllistHistrestmt->IsEmpty()) return {};
    const data::TField* f = cllistHistrestmt->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Chooses the colour from the current record, so the dataset must stand on the row being painted.
// A row without a parent position counts as a receipt. The tests for single cells come before the
// row colours, which would otherwise hide them.
vcl::TColor Tfr_histrory_rest_material::CellColor(const std::string& field) const {
    const bool incoming = Text("SELF_ID_POSITION_P").empty();
    const bool coded = !Text("RCODE").empty();
    auto number = [this](const char* f) {
        const data::TField* v = cllistHistrestmt->FindField(f);
        // NULL counts as zero, so a row with no minimum doesn't exceed a remainder of zero or
        // more.
        return v && !v->IsNull() ? v->AsFloat() : 0.0;
    };
    if (incoming) {
        // With ost_min 5 and count_m 3 the OST_MIN cell gets its own colour; with 3 and 3 it keeps
        // the row's, as the comparison is strict.
        if (field == "OST_MIN" && number("ost_min") > number("count_m")) return static_cast<vcl::TColor>(6028797);
        return static_cast<vcl::TColor>(coded ? 14089944 : 5076298);
    }
    const data::TField* link = cllistHistrestmt->FindField("isLink");
    if (field == "sgs_isLink" && link && !link->IsNull() && link->AsBoolean()) return static_cast<vcl::TColor>(16756059);
    return static_cast<vcl::TColor>(coded ? 13027071 : 208367);
}

// The procedure takes its arguments by position: clinic, stock, material, unit. Changing the order
// of these lines would swap the ids without any syntax error, since the last three are all plain
// integers.
void Tfr_histrory_rest_material::LoadHistory() {
    cllistHistrestmt->Close();
    Work->SetRemoteServer(server_);
    Work->OpenQuery(TmySQL_Work::Lines({" exec dbo.repl_pr_tab_history_materials_in_stock  ",
                                        " " + TmySQL_Work::Quoted(Clinic) + ",", " " + std::to_string(StockId) + ",",
                                        " " + std::to_string(MaterialId) + ",", " " + std::to_string(UnitId)}),
                    "cllistHistrestmt", *cllistHistrestmt);
    Work->ShowErrors();
}

// Reloads and returns to the same record number, not to the same record: if rows were added or
// removed above it, a different one becomes current.
void Tfr_histrory_rest_material::ReloadHistory() {
    int recNo = 0;
    // If the number can't be read, recNo stays 0 and the position isn't restored.
    Quietly([&] { recNo = cllistHistrestmt->RecNo(); });
    LoadHistory();
    Quietly([&] {
        // The number is capped by the new count: from record 10, a reload that brings 8 rows ends
        // on record 8.
        if (recNo > 0 && cllistHistrestmt->Active()) cllistHistrestmt->SetRecNo(std::min(recNo, cllistHistrestmt->RecordCount()));
    });
}

// Restores the stock document of the current row. The code is taken from the record before
// anything runs, because the reload at the end replaces the records.
void Tfr_histrory_rest_material::RestoreDocument() {
    const std::string code = Text("docum_code");
    if (code.empty()) return;
    // The error list is emptied first, so that ShowErrors reports this command alone and not an
    // earlier one.
    Work->Errors().Clear();
    Work->ExecSQLCollect(TmySQL_Work::Lines({"declare @docum_code nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                             "declare @id_pstock int;", "set @docum_code=" + TmySQL_Work::QuotedN(code) + ";",
                                             "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                             "set @id_pstock=" + std::to_string(StockId) + ";",
                                             "exec dbo.prsys_stock_reanimatedStockDocum @docum_code,@idglobal_Clinic,@id_pstock;"}));
    Work->ShowErrors();
    // The reload doesn't depend on the outcome; the grid shows what the server holds after the
    // call.
    ReloadHistory();
}

void Tfr_histrory_rest_material::miReparentClick(vcl::TObject*) {
    vcl::ShowMessage("Переназначить родителя списания");
}

void Tfr_histrory_rest_material::CopyDocumentCode() {
    if (Text("docum_Code").empty()) return;
    vcl::Clipboard().SetAsText(Text("tag_docum_Code"));
}

void Tfr_histrory_rest_material::CopyCardCode() {
    const std::string card = Text("idkart");
    // Returning here keeps the clipboard's present contents when the row has no card.
    if (card.empty()) return;
    vcl::Clipboard().SetAsText(card);
}

// Edits the position of the current row, and does nothing if there is no row or it has no IDP.
void Tfr_histrory_rest_material::EditSerialNumber() {
    if (!cllistHistrestmt->Active() || cllistHistrestmt->IsEmpty()) return;
    const std::string idp = Text("IDP");
    if (idp.empty()) return;
    // The form is a local object and owns the editor, so both are gone when the method ends.
    vcl::TForm form(this);
    form.SetCaption("Серийный номер и срок годности");
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetPosition(vcl::poMainFormCenter);
    auto* editor = new Tfr_edit_sn_mater(&form);
    editor->SetServer(server_);
    // std::stoi throws on an empty string, which the check above rules out.
    editor->Idp = std::stoi(idp);
    editor->Clinic = Clinic;
    // The position, clinic and server must be set by now, since LoadSN builds its query from them.
    editor->LoadSN();
    // Only OK leads to a reload; Cancel has written nothing, so the history on screen is still
    // valid.
    if (form.ShowModal() == vcl::mrOk) LoadHistory();
}

// ---- the serial number and expiry

const vcl::TMethodTable<Tfr_edit_sn_mater>& Tfr_edit_sn_mater::Methods() {
    static const vcl::TMethodTable<Tfr_edit_sn_mater> table{{"btnOkClick", &Tfr_edit_sn_mater::btnOkClick},
                                                            {"btnCancelClick", &Tfr_edit_sn_mater::btnCancelClick}};
    return table;
}

// Follows the same steps as the history frame: controls first, then the parent and the form's
// size, and the client alignment last.
Tfr_edit_sn_mater::Tfr_edit_sn_mater(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_sn_mater.vfm", Methods());
    using vcl::FindAs;
    clEdSNmat = &FindAs<vcl::TClientDataSetComponent>(*this, "clEdSNmat")->DataSet();
    edSN = FindAs<vcl::TDBEdit>(*this, "edSN");
    edDE = FindAs<vcl::TDBDateTimeEdit>(*this, "edDE");
    btnOk = FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    Work = new TmySQL_Work(this);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 30);
        form->SetClientHeight(Height() + 30);
    }
    SetAlign(vcl::alClient);
}

Tfr_edit_sn_mater::~Tfr_edit_sn_mater() = default;

void Tfr_edit_sn_mater::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    Work->SetRemoteServer(server);
}

// Replaces the record in the dataset with the one for Idp and Clinic, which the caller must have
// set.
void Tfr_edit_sn_mater::LoadSN() {
    clEdSNmat->Close();
    Work->OpenQuery(TmySQL_Work::Lines({"declare @idp int;", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idp=" + std::to_string(Idp) + ";",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                        "exec dbo.prsys_stock_mater_seeSN @idp,@idglobal_Clinic;"}),
                    "clEdSNmat", *clEdSNmat);
    Work->ShowErrors();
}

// Builds the batch without running it. With no record loaded, the serial number goes as an empty
// string and the expiry as NULL.
std::string Tfr_edit_sn_mater::SaveBatch() const {
    std::string sn, de = "NULL";
    if (clEdSNmat->Active() && !clEdSNmat->IsEmpty()) {
        if (const data::TField* f = clEdSNmat->FindField("SN"); f && !f->IsNull()) sn = f->AsString();
        // an empty expiry stays empty (NULL), not the zero date
        if (const data::TField* f = clEdSNmat->FindField("DE"); f && !f->IsNull())
            de = "'" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", f->AsDateTime()) + "'";
    }
    return TmySQL_Work::Lines({"declare @idp int;", "declare @idglobal_Clinic uniqueidentifier;", "declare @sn nvarchar(50);",
                               "declare @de datetime;", "set @idp=" + std::to_string(Idp) + ";",
                               "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                               "set @sn=" + TmySQL_Work::QuotedN(sn) + ";", "set @de=" + de + ";",
                               "exec dbo.prsys_stock_update_mater_seeSN @idp,@idglobal_Clinic,@sn,@de;"});
}

void Tfr_edit_sn_mater::Save() {
    // A pending edit is posted first, so that SaveBatch reads the finished record. The state is
    // checked because Post on a dataset that isn't being edited raises an error.
    if (clEdSNmat->State() == data::TDataSetState::dsEdit || clEdSNmat->State() == data::TDataSetState::dsInsert)
        clEdSNmat->Post();
    Work->Errors().Clear();
    Work->ExecSQLCollect(SaveBatch());
    Work->ShowErrors();
}

// Setting the modal result ends ShowModal and becomes its return value. A form shown without
// ShowModal doesn't react to that, so it is closed directly. If the owner isn't a form, nothing
// happens.
void Tfr_edit_sn_mater::CloseHost(int result) {
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) {
        form->SetModalResult(result);
        if (!form->Modal()) form->Close();
    }
}

void Tfr_edit_sn_mater::btnOkClick(vcl::TObject*) {
    // The save comes before the close, because the opener reloads the history as soon as ShowModal
    // returns OK.
    Save();
    CloseHost(vcl::mrOk);
}

void Tfr_edit_sn_mater::btnCancelClick(vcl::TObject*) {
    // The record isn't posted or sent, so whatever was typed is dropped.
    CloseHost(vcl::mrCancel);
}

} // namespace storeroom
