// The units of measure (Units.h).

#include "modules/storeroom/refdata/Units.h"

#include "modules/storeroom/refdata/UniversalTree.h"

#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cstdio>

namespace storeroom {

namespace {

using common::TmySQL_Work;
using data::TFieldType;

// Doubles every apostrophe so that the text cannot end the SQL literal early: O'Neil with prefix N
// becomes N'O''Neil'.
std::string Quote(const std::string& text, const char* prefix) {
    std::string out = std::string(prefix) + "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// Names the columns left out of the argument lists: row identifiers in both cases, and the clinic
// for an update, because UpdateStatement writes the clinic and id_e itself. SameText ignores case,
// so idglobal_clinic and idglobal_Clinic count as one.
bool Skipped(const std::string& name, bool update) {
    return rtl::SameText(name, "rowguid") || rtl::SameText(name, "ID_E") || rtl::SameText(name, "gl_ID_E") ||
           (update && rtl::SameText(name, "idglobal_clinic"));
}

} // namespace

// Turns a field into the text of a SQL literal according to its type. Null is tested first, so an
// unset number is sent as NULL and not as 0.
std::string UnitFieldLiteral(const data::TField& field) {
    if (field.IsNull()) return "NULL";
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
        return std::to_string(field.AsLargeInt());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: {
        char buffer[64];
        // %.15g gives up to 15 significant digits without trailing zeros, so 0.5 is written as 0.5
        // and 1000 as 1000. The longest such text fits well within the 64 characters.
        std::snprintf(buffer, sizeof buffer, "%.15g", field.AsFloat());
        return buffer;
    }
    case TFieldType::ftGuid:
        return Quote(field.AsString(), "");
    default:
        // Every type not listed above, dates and booleans among them, goes out as quoted Unicode
        // text.
        return Quote(field.AsString(), "N");
    }
}

// ---- the editor

const vcl::TMethodTable<Tfr_edEdism>& Tfr_edEdism::Methods() {
    static const vcl::TMethodTable<Tfr_edEdism> table{{"btnOkClick", &Tfr_edEdism::btnOkClick},
                                                      {"btnCancelClick", &Tfr_edEdism::btnCancelClick}};
    return table;
}

// Meant to be created with a form as owner: the form then becomes the parent, is sized to fit, and
// is closed through its modal result by the two buttons.
Tfr_edEdism::Tfr_edEdism(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edEdism.vfm", Methods());
    using vcl::FindAs;
    clEdEdsmDta = &FindAs<vcl::TClientDataSetComponent>(*this, "clEdEdsmDta")->DataSet();
    edName = FindAs<vcl::TDBEdit>(*this, "edName");
    edFactor = FindAs<vcl::TDBEdit>(*this, "edFactor");
    btnOk = FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    // The form is sized from the frame's designed width and height, so this must come before
    // alClient makes the frame follow the form instead.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    SetAlign(vcl::alClient);
}

Tfr_edEdism::~Tfr_edEdism() = default;

// ClinicId, the server and the relevant id must be set first. Kind 1 starts a new row, kind 2
// edits the unit named by UnitId, and any other value, such as the 3 used for deleting, just opens
// the data.
void Tfr_edEdism::Load(int kind) {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.MakeProvider("clEdEdsmDta");
    clEdEdsmDta->Close();
    clEdEdsmDta->SetRemoteServer(server_);
    clEdEdsmDta->SetProviderName("dsclEdEdsmDta");
    clEdEdsmDta->SetCommandText(TmySQL_Work::Lines(
        {"select top 1 * from repl_AA_D_EDISMLIST",
         "where idglobal_Clinic='" + ClinicId + "'" + (UnitId.empty() ? std::string(" and id_e is null ") : " and id_e=" + UnitId)}));
    clEdEdsmDta->Open();
    if (kind == 1) {
        clEdEdsmDta->Append();
        clEdEdsmDta->FieldByName("idglobal_clinic").SetAsString(ClinicId);
        // A parent of "0" marks a top-level unit; it is the same value LoadUnits gives the tree as
        // its root.
        clEdEdsmDta->FieldByName("id_parente").SetAsString(ParentId.empty() ? "0" : ParentId);
        clEdEdsmDta->FieldByName("KT").SetAsInteger(1);
    } else if (kind == 2 && !clEdEdsmDta->IsEmpty()) {
        clEdEdsmDta->Edit();
    }
}

// Builds one named argument per field, for example @N_E=N'kg',@KT=1. The first argument has no
// comma in front, which is why the empty string is tested. The key is skipped, so a new row is
// sent without one.
std::string Tfr_edEdism::InsertStatement() const {
    std::string args;
    for (const auto& f : clEdEdsmDta->Fields()) {
        if (Skipped(f->FieldName(), false)) continue;
        args += (args.empty() ? "" : ",") + ("@" + f->FieldName() + "=") + UnitFieldLiteral(*f);
    }
    return "exec dbo.prsys_tab_repl_AA_D_EDISMLIST_ins " + args + ";";
}

std::string Tfr_edEdism::UpdateStatement() const {
    // The clinic and the key identify the row and are written first, so each further argument can
    // begin with a comma.
    std::string args = "@idglobal_Clinic='" + ClinicId + "',@id_e=" + UnitFieldLiteral(clEdEdsmDta->FieldByName("id_e"));
    for (const auto& f : clEdEdsmDta->Fields()) {
        if (Skipped(f->FieldName(), true)) continue;
        args += ",@" + f->FieldName() + "=" + UnitFieldLiteral(*f);
    }
    return "exec dbo.prsys_tab_repl_AA_D_EDISMLIST_upd " + args + ";";
}

// UnitId goes in as a bare number and must not be empty; EditUnit makes sure of this by returning
// early when nothing is selected.
std::string Tfr_edEdism::DeleteStatement() const {
    return TmySQL_Work::Lines({"declare @idglobal_Clinic  uniqueidentifier;", "declare @ID_EDISM int;",
                               "set @idglobal_Clinic='" + ClinicId + "';", "set @ID_EDISM=" + UnitId + ";",
                               "exec dbo.prsys_tab_repl_AA_D_EDISMLIST_del @idglobal_Clinic, @ID_EDISM;"});
}

// Sends one statement through a provider of its own. A refusal is shown to the user here, so
// callers need the result just to decide what to do next.
bool Tfr_edEdism::Run(const std::string& statement) {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.MakeProvider("clLopimexsq");
    data::TClientDataSet ds;
    ds.SetRemoteServer(server_);
    ds.SetProviderName("dsclLopimexsq");
    ds.SetCommandText(statement);
    try {
        ds.Execute();
        return true;
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
        return false;
    }
}

// Returns true when the window may close. A missing name gives false and keeps it open; a dataset
// that is not being edited gives true, because there is nothing to write.
bool Tfr_edEdism::Save() {
    const data::TField* name = clEdEdsmDta->FindField("N_E");
    if (!name || name->AsString().empty()) return false;
    const auto state = clEdEdsmDta->State();
    if (state != data::TDataSetState::dsInsert && state != data::TDataSetState::dsEdit) return true;
    // Recorded before Post, which ends the insert state. If the server refuses a new row, it is
    // reopened with Edit, and the next Save sees dsEdit; the flag, still true, makes that attempt
    // an insert again and not an update of a row the server never got.
    if (state == data::TDataSetState::dsInsert) inserting_ = true;
    // Post stores the values in the local dataset; the server gets them through the statement
    // built from the fields on the next line.
    clEdEdsmDta->Post();
    const bool done = Run(inserting_ ? InsertStatement() : UpdateStatement());
    // a refused row stays open (a new one still to be inserted) so that it can be corrected and saved again
    if (done)
        inserting_ = false;
    else
        clEdEdsmDta->Edit();
    return done;
}

void Tfr_edEdism::DeleteUnit() {
    if (vcl::MessageDlg("Вы действительно хотите удалить узел?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    Run(DeleteStatement());
}

// A failed Save leaves the modal result unset, so the window stays open for correction. mrOk is
// what tells EditUnit to reload the tree.
void Tfr_edEdism::btnOkClick(vcl::TObject*) {
    if (!Save()) return;
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_edEdism::btnCancelClick(vcl::TObject*) {
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

// ---- the units tree

const vcl::TMethodTable<Tfrm_edism>& Tfrm_edism::Methods() {
    static const vcl::TMethodTable<Tfrm_edism> table{{"AddMinimalClick", &Tfrm_edism::AddMinimalClick},
                                                     {"AddChildClick", &Tfrm_edism::AddChildClick},
                                                     {"EditClick", &Tfrm_edism::EditClick},
                                                     {"DeleteClick", &Tfrm_edism::DeleteClick},
                                                     {"RefreshClick", &Tfrm_edism::RefreshClick}};
    return table;
}

// The tree is placed inside RzContent and uses pmUnits as its menu, so the form must have been
// read and both found beforehand.
Tfrm_edism::Tfrm_edism(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfrm_edism.vfm", Methods());
    RzContent = vcl::FindAs<vcl::TRzPanel>(*this, "RzContent");
    RzToolbar1 = vcl::FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    pmUnits = vcl::FindAs<vcl::TPopupMenu>(*this, "pmUnits");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    tree_ = new TmkUniversalDBTree(RzContent);
    tree_->SetName("UnitsTree");
    tree_->SetPopupMenu(pmUnits);
    tree_->SetColor(static_cast<vcl::TColor>(14542559));
    tree_->SetHotTrack(true);
}

Tfrm_edism::~Tfrm_edism() = default;

void Tfrm_edism::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    tree_->SetRemoteServer(server);
}

// Sets the same names on every call and then reloads, so it serves both the first load and each
// refresh after an edit. ClinicId is copied here, so a changed clinic takes effect at the next
// call.
void Tfrm_edism::LoadUnits() {
    TmkUniversalDBTree& t = *tree_;
    t.TableName = "repl_AA_D_EDISMLIST";
    t.NameField = "N_E";
    t.KeyField = "ID_E";
    t.ParentField = "ID_PARENTE";
    t.ClinicId = ClinicId;
    t.RootValue = "0";
    t.LoadTree();
}

// One entry for all changes: 1 adds a top-level unit, 11 a child of the selected one, 2 edits it
// and 3 deletes it. Kinds 1 and 11 both reach the editor as Load(1) and differ in the parent
// alone.
void Tfrm_edism::EditUnit(int kind) {
    const std::string selected = tree_->GetSelectedKey();
    // Every kind but 1 acts on the selected unit, so without a selection they end here.
    if ((kind == 11 || kind == 2 || kind == 3) && selected.empty()) return;
    vcl::TForm form(this);
    form.SetPosition(vcl::poMainFormCenter);
    form.SetBorderStyle(vcl::bsToolWindow);
    // Owned by the form, which lives on the stack and frees the editor on leaving.
    auto* editor = new Tfr_edEdism(&form);
    editor->SetServer(server_);
    editor->ClinicId = ClinicId;
    switch (kind) {
    case 1:
        editor->ParentId = "0";
        editor->Load(1);
        if (form.ShowModal() == vcl::mrOk) LoadUnits();
        break;
    case 11:
        editor->ParentId = selected;
        editor->Load(1);
        if (form.ShowModal() == vcl::mrOk) LoadUnits();
        break;
    case 2:
        editor->UnitId = selected;
        editor->Load(2);
        if (form.ShowModal() == vcl::mrOk) LoadUnits();
        break;
    // The form is never shown for a delete; the editor serves for its question and statement. The
    // tree is reloaded whatever the answer or outcome.
    case 3:
        editor->UnitId = selected;
        editor->Load(3);
        editor->DeleteUnit();
        LoadUnits();
        break;
    default:
        break;
    }
}

} // namespace storeroom
