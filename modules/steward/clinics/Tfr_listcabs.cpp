/*
 * Builds a tree of clinics, cabinets and doctors from server queries and turns clicks and buttons
 * on it into SQL that adds, renames or removes cabinets and attachments of doctors. The window
 * passes its RemoteServer down to the tree, editors and dialogs before they query. Init should
 * come before Load, because it sets the user group that the rights checks use. The selected tree
 * item carries the clinic and cabinet keys that the window's statements are built from. LoadTree
 * destroys those items and makes new ones, so a TmkCVTItem pointer must not be kept across a
 * reload.
 */
#include "modules/steward/clinics/Tfr_listcabs.h"

#include "modules/steward/access/ClinicsGroups.h"
#include "modules/steward/clinics/Tfr_seeCliniks.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TmkDBTree.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

std::string CabinetQuoted(const std::string& text) {
    return TmySQL_Work::Quoted(text);
}

// Turns the worker's error list into an exception, so the lines after a failed batch don't run: Ok
// doesn't close its dialog and RemoveNode doesn't reload the tree. The list is cleared first so
// that the count tested belongs to this batch.
void Exec(TmySQL_Work& work, const std::string& batch) {
    work.Errors().Clear();
    work.ExecSQL(batch);
    if (work.ErrorCount() > 0) throw rtl::Exception(work.GetErrorText());
}

// A column missing from the result and a NULL both come back as an empty string, so callers can
// read optional columns without a check.
std::string FieldText(data::TDataSet& ds, const char* field) {
    const auto* f = ds.FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// Missing column or NULL gives 0, as a real 0 would; the caller can't tell them apart.
int Number(data::TDataSet& ds, const char* field) {
    const auto* f = ds.FindField(field);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

// ---- the structure tree

TmkCVTTree::TmkCVTTree(vcl::TComponent* owner) : vcl::TTreeView(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    // The owner doubles as the parent when it is a window control; otherwise the tree is left
    // without a parent.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    SetColor(static_cast<vcl::TColor>(7036242));
    Font().SetColor(static_cast<vcl::TColor>(15396075));
    Font().SetStyle(vcl::fsBold);
    SetReadOnly(true);
}

TmkCVTTree::~TmkCVTTree() {
    // Called in the destructor body, so it runs while items_ and work_ still exist; members are
    // destroyed after the body ends.
    Destroying();
}

void TmkCVTTree::Open(data::TClientDataSet& ds, const std::string& sql) {
    // Counted before the query is sent, so a failing query is counted too.
    ++queries_;
    // The server is handed over on each call, so a change of RemoteServer takes effect with the
    // next query.
    work_->SetRemoteServer(RemoteServer);
    work_->OpenQuery(sql, "clStructure", ds);
    if (work_->ErrorCount() > 0) throw rtl::Exception(work_->GetErrorText());
}

TmkCVTItem& TmkCVTTree::AddItem(vcl::TTreeNode* parent, TmkCVTItem item) {
    // The item goes on the heap because the tree node stores its raw address. When items_ grows,
    // only the unique_ptrs move, so the node's pointer and the reference returned here stay valid
    // until items_ is cleared.
    auto owned = std::make_unique<TmkCVTItem>(std::move(item));
    auto* node = Items().AddChildObject(parent, owned->Text(), owned.get());
    // Kind indexes both image arrays, so it must be 0, 1 or 2. A cabinet (1) gets image 47, and 48
    // while selected.
    node->SetImageIndex(ImageOf[owned->Kind]);
    node->SetSelectedIndex(SelectedImageOf[owned->Kind]);
    owned->Node = node;
    items_.push_back(std::move(owned));
    return *items_.back();
}

// Three nested loops, with the inner queries run again for each outer row. With 3 clinics of 4
// cabinets each, that is 1 + 3 + 12 = 16 queries. If a query fails, the exception goes on to the
// caller and the nodes added so far remain.
void TmkCVTTree::LoadTree() {
    // Nodes go before the items they point to, so no node is left holding a freed address.
    Items().Clear();
    items_.clear();
    queries_ = 0;
    // The old content is already gone here, so a call with CanLoad false leaves an empty tree.
    if (!CanLoad) return;
    Items().BeginUpdate();
    try {
        data::TClientDataSet clinics, cabinets, doctors;
        Open(clinics, " select namefilial,idglobal_clinic, gl_id_filial, idfilial from [dbo].[repl_fn_tab_listClinic]() "
                      "order by namefilial");
        for (clinics.First(); !clinics.Eof(); clinics.Next()) {
            TmkCVTItem c;
            c.Kind = 0;
            c.Clinic = FieldText(clinics, "idglobal_clinic");
            c.ClinicRow = FieldText(clinics, "gl_id_filial");
            c.ClinicNumber = Number(clinics, "idfilial");
            c.ClinicName = FieldText(clinics, "namefilial");
            // This reference is used through the whole cabinet loop while more items are added,
            // which works because AddItem keeps its items at fixed addresses.
            auto& clinic = AddItem(nullptr, c);
            Open(cabinets, "select * from [dbo].[repl_xv_Cabinets] where idglobal_clinic=" + CabinetQuoted(clinic.Clinic) +
                               " order by NameCab");
            for (cabinets.First(); !cabinets.Eof(); cabinets.Next()) {
                TmkCVTItem k;
                k.Kind = 1;
                k.Clinic = clinic.Clinic;
                k.ClinicName = clinic.ClinicName;
                k.CabinetNumber = Number(cabinets, "IDCab");
                k.CabinetName = FieldText(cabinets, "NameCab");
                auto& cabinet = AddItem(clinic.Node, k);
                // Cabinet and doctor numbers are matched together with the clinic key, since the
                // same number can occur in several clinics. The left join keeps an attachment
                // whose doctor has no user row; its name is then NULL and the node gets an empty
                // caption.
                Open(doctors, "select A1.IDCab, A1.IDDoctor, A1.IDPPP, A2.NameDoc from [dbo].[repl_xv_CabDoct] A1 "
                              "left join dbo.repl_mkuser A2 on A2.idglobal_clinic=A1.idglobal_Clinic and "
                              "A2.IDDoctor=A1.IDDoctor where A1.idglobal_Clinic=" +
                                  CabinetQuoted(clinic.Clinic) + " and A1.IDCab=" + std::to_string(cabinet.CabinetNumber) +
                                  " order by A2.NameDoc");
                for (doctors.First(); !doctors.Eof(); doctors.Next()) {
                    TmkCVTItem d;
                    d.Kind = 2;
                    d.Clinic = clinic.Clinic;
                    d.CabinetNumber = cabinet.CabinetNumber;
                    d.DoctorNumber = Number(doctors, "IDDoctor");
                    d.DoctorName = FieldText(doctors, "NameDoc");
                    AddItem(cabinet.Node, d);
                }
            }
        }
    } catch (...) {
        // Closes the BeginUpdate before passing the error on; otherwise the tree would stay locked
        // against repainting.
        Items().EndUpdate();
        throw;
    }
    Items().EndUpdate();
}

// Linear search by node address. Null means no node was given or the node has no item here, so
// callers need to test the result.
TmkCVTItem* TmkCVTTree::ItemOfNode(const vcl::TTreeNode* node) const {
    if (!node) return nullptr;
    for (const auto& item : items_)
        if (item->Node == node) return item.get();
    return nullptr;
}

TmkCVTItem* TmkCVTTree::SelectedItem() const {
    return ItemOfNode(Selected());
}

// Reads the name again from the database by the item's own key and changes just that caption,
// which avoids a full reload. A doctor node is left as it is. If the row is no longer found, the
// old name stays.
void TmkCVTTree::RefreshSelectedName() {
    TmkCVTItem* item = SelectedItem();
    if (!item || item->Kind == 2) return;
    data::TClientDataSet ds;
    if (item->Kind == 0) {
        // A clinic is looked up by its row key gl_id_filial, while its cabinets are tied to it by
        // idglobal_clinic; the two keys are not interchangeable.
        Open(ds, "select namefilial from [dbo].[repl_fn_tab_listClinic]() where gl_id_filial=" + CabinetQuoted(item->ClinicRow));
        if (!ds.IsEmpty()) item->ClinicName = FieldText(ds, "namefilial");
    } else {
        Open(ds, "select nameCab from [dbo].[repl_xv_Cabinets] where idCab=" + std::to_string(item->CabinetNumber) +
                     " and idglobal_clinic=" + CabinetQuoted(item->Clinic));
        if (!ds.IsEmpty()) item->CabinetName = FieldText(ds, "nameCab");
    }
    item->Node->SetText(item->Text());
}

// ---- the cabinet editor

Tfr_EdCab::Tfr_EdCab(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)),
      cabinet_(std::make_unique<data::TClientDataSet>()), source_(std::make_unique<data::TDataSource>(cabinet_.get())) {
    // The form file has to be read first: the FindAs calls below look up controls by name among
    // those it creates.
    vcl::ReadFormFile(*this, "Tfr_EdCab.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    vcl::FindAs<vcl::TcxDBTextEdit>(*this, "ed_NameCab")->SetDataSource(source_.get());
    RzButton1->OnClick = [this](vcl::TObject*) { Save(); };
}

Tfr_EdCab::~Tfr_EdCab() {
    // Members, source_ among them, are destroyed before the base class, so the edit box is
    // unlinked while its data source still exists.
    vcl::FindAs<vcl::TcxDBTextEdit>(*this, "ed_NameCab")->SetDataSource(nullptr);
    Destroying();
}

// RemoteServer, CabinetNumber, Clinic and IsGlobal must be set before this call, as they choose
// the table and the row. ShowNodeEditor sets them right after making the frame.
void Tfr_EdCab::Load() {
    work_->SetRemoteServer(RemoteServer);
    // the clinic in both kinds of base: the local cabinets of every clinic share their numbers
    const std::string sql =
        IsGlobal ? "select IDCab, NameCab, Clinik, idglobal_clinik, idgl_idcab, idglobal_clinic from repl_xv_Cabinets "
                   "where IDCab=" + std::to_string(CabinetNumber) + " and idglobal_clinic=" + CabinetQuoted(Clinic)
                 : "select * from xv_Cabinets where IDCab=" + std::to_string(CabinetNumber) +
                       " and idglobal_clinic=" + CabinetQuoted(Clinic);
    work_->OpenQuery(sql, "clEdClin", *cabinet_);
    if (work_->ErrorCount() > 0) throw rtl::Exception(work_->GetErrorText());
}

void Tfr_EdCab::Save() {
    // With no edit pending, nothing is sent to the server and just the tree caption is refreshed.
    if (cabinet_->Active() &&
        (cabinet_->State() == data::TDataSetState::dsEdit || cabinet_->State() == data::TDataSetState::dsInsert)) {
        bool posted = true;
        try {
            // Post ends the edit in the client dataset; the update statement below is what
            // addresses the server table. If Post throws, that statement is skipped.
            cabinet_->Post();
        } catch (const rtl::Exception&) {
            posted = false;
        }
        if (posted) {
            work_->Errors().Clear();
            // The name goes through QuotedN because it is free text that may hold Cyrillic
            // letters; the clinic key uses the plain Quoted form.
            work_->ExecSQL("update repl_xv_Cabinets set NameCab=" +
                           TmySQL_Work::QuotedN(cabinet_->FieldByName("NameCab").AsString()) +
                           " where IDCab=" + std::to_string(CabinetNumber) + " and idglobal_clinic=" + CabinetQuoted(Clinic));
            try {
                Load();
            } catch (const rtl::Exception&) {
            }
        }
    }
    // The refresh follows the tree's current selection, not this editor's CabinetNumber. Tree may
    // be null, in which case no caption is updated.
    if (Tree) Tree->RefreshSelectedName();
}

// ---- the dialogs

Tfrm_cablist::Tfrm_cablist(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_cablist.vfm");
    edName = vcl::FindAs<vcl::TRzEdit>(*this, "edName");
    btnOk = vcl::FindAs<vcl::TRzButton>(*this, "btnOk");
    // The button just ends the dialog with mrOk; AddCabinet reads edName afterwards and does the
    // insert.
    btnOk->OnClick = [this](vcl::TObject*) { SetModalResult(vcl::mrOk); };
}

// The data-aware controls need a dataset to write to, so row_ is a one-record dataset in memory
// that holds the choice. doctors_ is separate and just feeds the drop-down list. Each data source
// is declared after its dataset, so it is built after it and destroyed before it.
Tfrm_doctor::Tfrm_doctor(vcl::TComponent* owner)
    : vcl::TForm(owner), work_(std::make_unique<TmySQL_Work>(nullptr)), row_(std::make_unique<data::TClientDataSet>()),
      doctors_(std::make_unique<data::TClientDataSet>()), rowSource_(std::make_unique<data::TDataSource>(row_.get())),
      doctorsSource_(std::make_unique<data::TDataSource>(doctors_.get())) {
    vcl::ReadFormFile(*this, "Tfrm_doctor.vfm");
    lcbDoctor = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbDoctor");
    deDate = vcl::FindAs<vcl::TcxDBDateEdit>(*this, "deDate");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    row_->FieldDefs().Add("idDoctor", data::TFieldType::ftInteger);
    row_->FieldDefs().Add("dt", data::TFieldType::ftDateTime);
    // The field definitions must be complete by now, since CreateDataSet builds the empty dataset
    // from them.
    row_->CreateDataSet();
    // Leaves the row in insert state, so the doctor and the date can be entered at once.
    row_->Append();
    lcbDoctor->SetDataSource(rowSource_.get());
    lcbDoctor->SetListSource(doctorsSource_.get());
    deDate->SetDataSource(rowSource_.get());
    RzButton1->OnClick = [this](vcl::TObject*) { Ok(); };
    RzButton2->OnClick = [this](vcl::TObject*) { SetModalResult(vcl::mrCancel); };
}

Tfrm_doctor::~Tfrm_doctor() {
    // Unlinks the controls from both data sources before these are destroyed as members; the base
    // class part goes later.
    lcbDoctor->SetDataSource(nullptr);
    lcbDoctor->SetListSource(nullptr);
    deDate->SetDataSource(nullptr);
    Destroying();
}

// Set RemoteServer and Clinic first. The filter treats a NULL isDell as 0, so such users are
// listed, while a NULL HaveDopusk fails the test and leaves the user out.
void Tfrm_doctor::LoadDoctors() {
    work_->SetRemoteServer(RemoteServer);
    work_->OpenQuery("select NameDoc, idDoctor from repl_mkuser where idglobal_clinic=" + CabinetQuoted(Clinic) +
                         " and isnull(isDell,0)=0 and HaveDopusk=1 order by NameDoc",
                     "clListDocstors", *doctors_);
    if (work_->ErrorCount() > 0) throw rtl::Exception(work_->GetErrorText());
}

void Tfrm_doctor::Ok() {
    // Post stores the choice in row_ so that it can be read below. The state check matters on a
    // second click after a failed insert, when the row is already posted.
    if (row_->State() == data::TDataSetState::dsEdit || row_->State() == data::TDataSetState::dsInsert) row_->Post();
    const auto& doctor = row_->FieldByName("idDoctor");
    const auto& dt = row_->FieldByName("dt");
    // Doctor number 0 counts as no choice, just like NULL.
    if (doctor.IsNull() || doctor.AsInteger() == 0 || dt.IsNull()) {
        vcl::MessageDlg("Выберите врача и дату назначения", vcl::mtWarning, vcl::mbOK);
        // Post has closed the row, so it is opened again for correction. No modal result is set,
        // so the dialog stays up.
        row_->Edit();
        return;
    }
    work_->SetRemoteServer(RemoteServer);
    // Runs as one batch because @n exists only within it. IDPPP is numbered within the clinic: a
    // highest value of 41 gives 42, and a clinic without attachments starts at 1. The date is
    // written like '20240305 14:30:00' (nn means minutes), a form SQL Server reads the same under
    // any language setting.
    Exec(*work_, "declare @n int;\r\nselect @n=isnull(max(IDPPP),0)+1 from [dbo].[repl_xv_CabDoct] where idglobal_Clinic=" +
                     CabinetQuoted(Clinic) + ";\r\ninsert into [dbo].[repl_xv_CabDoct] (gl_IDPPP, IDPPP, idCab, IDDoctor, DB, "
                     "idglobal_Clinic) values (newid(), @n, " + std::to_string(CabinetNumber) + ", " +
                     std::to_string(doctor.AsInteger()) + ", '" + rtl::FormatDateTime("yyyymmdd hh:nn:ss", dt.AsDateTime()) +
                     "', " + CabinetQuoted(Clinic) + ")");
    // Reached only when Exec did not throw, so mrOk tells AttachDoctor that the tree needs a
    // reload.
    SetModalResult(vcl::mrOk);
}

// ---- the window

Tfr_listcabs::Tfr_listcabs(vcl::TComponent* owner) : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_listcabs.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    using vcl::FindAs;
    BtnRefresh = FindAs<vcl::TRzToolButton>(*this, "BtnRefresh");
    rzBtnSeeClinics = FindAs<vcl::TRzToolButton>(*this, "rzBtnSeeClinics");
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    RzToolButton8 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton8");
    RzToolButton10 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton10");
    RzToolButton11 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton11");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    rzContTree = FindAs<vcl::TRzPanel>(*this, "rzContTree");
    RzPanel9 = FindAs<vcl::TRzPanel>(*this, "RzPanel9");
    rzPanelClinics = FindAs<vcl::TRzPanel>(*this, "rzPanelClinics");
    rzPagesOfClinics = FindAs<vcl::TRzPageControl>(*this, "rzPagesOfClinics");
    ILM1 = FindAs<vcl::TImageList>(*this, "ILM1");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");

    // The tree belongs to the panel passed as its owner, which frees it; the Tree field is a plain
    // pointer and must not be deleted here.
    Tree = new TmkCVTTree(rzContTree);
    Tree->SetImages(ILM1);
    Tree->OnClick = [this](vcl::TObject*) { ShowNodeEditor(); };
    // Key releases are handled as well, so moving through the tree with the arrow keys also
    // switches the editor.
    Tree->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { ShowNodeEditor(); };
    ClinicList = new Tmk_ListCliniks(rzPanelClinics);
    ClinicList->SetParent(rzPanelClinics);
    ClinicList->SetAlign(vcl::alClient);
    ClinicList->Tree->OnClick = [this](vcl::TObject*) {
        std::string name;
        ClinicList->Tree->GetSelectedClinicName(name);
        const std::string clinic = ClinicList->Tree->GetSelectedID();
        // A click that yields no clinic key opens no tab.
        if (!clinic.empty()) OpenClinicTab(clinic, name);
    };
    rzPanelClinics->BringToFront();

    BtnRefresh->OnClick = [this](vcl::TObject*) { LoadStructure(); };
    rzBtnSeeClinics->OnClick = [this](vcl::TObject*) {
        rzPanelClinics->SetVisible(true);
        rzPanelClinics->BringToFront();
    };
    RzToolButton8->OnClick = [this](vcl::TObject*) { AddCabinet(); };
    RzToolButton10->OnClick = [this](vcl::TObject*) { AttachDoctor(); };
    RzToolButton11->OnClick = [this](vcl::TObject*) { RemoveNode(); };
    // The default hooks show the dialog modally and report whether it ended with mrOk; a
    // replacement has to keep that meaning.
    ShowCabinetDialog = [](Tfrm_cablist& d) { return d.ShowModal() == vcl::mrOk; };
    ShowDoctorDialog = [](Tfrm_doctor& d) { return d.ShowModal() == vcl::mrOk; };
}

Tfr_listcabs::~Tfr_listcabs() {
    Destroying();
}

// A failed check counts as a refusal: the control is disabled and no error reaches the user.
bool Tfr_listcabs::Granted(const std::string& right) {
    try {
        return work_->CheckButGroup(right);
    } catch (const rtl::Exception&) {
        return false;
    }
}

// Server and user group go into the worker before ApplyRights, because CheckButGroup is called on
// that same worker. Registry trouble does not stop the start: if the key can't be opened, a
// message is shown, and if the value can't be read, DefaultClinic keeps its earlier value,
// initially 0. Rights are applied in both cases.
void Tfr_listcabs::Init() {
    work_->SetRemoteServer(RemoteServer);
    work_->UserGroupId = std::to_string(UserGroup);
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly("\\SOFTWARE\\CORVALT\\MAIN")) {
        try {
            DefaultClinic = reg.ReadInteger("IDF");
        } catch (const os::ERegistryException&) {
        }
    } else {
        vcl::MessageDlg("Внимание! Нарушены записи в реестре!", vcl::mtError, vcl::mbOK);
    }
    ApplyRights();
}

void Tfr_listcabs::ApplyRights() {
    RzToolButton5->SetEnabled(Granted(kAddClinicRight));
    RzToolButton8->SetEnabled(Granted(kAddCabinetRight));
    RzToolButton10->SetEnabled(Granted(kAttachRight));
    RzToolButton11->SetEnabled(Granted(kDeleteRight));
    N1->SetEnabled(Granted(kActiveClinicRight));
    // Kept in a field because the save buttons belong to editors made later; ShowNodeEditor
    // applies it to each new one.
    saveGranted_ = Granted(kSaveRight);
}

// RemoteServer must be set by now; the clinic list has its own worker and needs the server before
// it loads.
void Tfr_listcabs::Load() {
    ClinicList->Worker().SetRemoteServer(RemoteServer);
    ClinicList->Load();
    LoadStructure();
}

void Tfr_listcabs::LoadStructure() {
    Tree->RemoteServer = RemoteServer;
    // LoadTree would only empty the tree without this flag.
    Tree->CanLoad = true;
    Tree->LoadTree();
}

// Relies on RzPanel9 holding nothing but the editor, which ShowNodeEditor keeps true by removing
// the old one before making a new one.
vcl::TControl* Tfr_listcabs::NodeEditor() const {
    return RzPanel9->ControlCount() > 0 ? RzPanel9->Controls(0) : nullptr;
}

void Tfr_listcabs::ShowNodeEditor() {
    TmkCVTItem* item = Tree->SelectedItem();
    // With nothing selected, the present editor stays. For a doctor node the old editor is removed
    // and no new one is made, so the panel ends up empty.
    if (!item) return;
    while (RzPanel9->ComponentCount() > 0) delete RzPanel9->Components(0);
    work_->SetRemoteServer(RemoteServer);
    if (item->Kind == 0) {
        // The panel is made the owner, so the loop above finds and deletes this editor on the next
        // call. The keys must be filled in before Load, which works from them.
        auto* editor = new Tfr_seeCliniks(RzPanel9);
        editor->RemoteServer = RemoteServer;
        // the clinic in both kinds of base (a clinic's own base read clinic 0 without it)
        editor->IdGlobalClinic = item->Clinic;
        editor->GlIdFilial = item->ClinicRow;
        editor->IdFilial = item->ClinicNumber;
        // After a save, the tree reads the selected clinic's name again, so its caption follows
        // the change.
        editor->OnClinicSaved = [this] { Tree->RefreshSelectedName(); };
        editor->Load();
        // The box is looked up by name and locked, if found, so that the clinic key can't be typed
        // over here.
        if (auto* code = dynamic_cast<vcl::TControl*>(editor->FindComponent("ed_idglobal_clinik"))) code->SetEnabled(false);
        editor->RzButton1->SetEnabled(saveGranted_);
        editor->RzButton2->SetEnabled(saveGranted_);
        editor->Show();
    } else if (item->Kind == 1) {
        auto* editor = new Tfr_EdCab(RzPanel9);
        editor->RemoteServer = RemoteServer;
        editor->CabinetNumber = item->CabinetNumber;
        editor->Tree = Tree;
        data::TClientDataSet ds;
        work_->OpenQuery("select dbo.aaa_fn_isglobal() as g", "clIsGlobal", ds);
        // No row or a NULL answer counts as false, and the editor then reads the local table
        // xv_Cabinets.
        editor->IsGlobal = ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
        editor->Clinic = item->Clinic;
        editor->Load();
        editor->RzButton1->SetEnabled(saveGranted_);
        editor->Show();
    }
}

// Works on a clinic node only; with a cabinet, a doctor or nothing selected it returns silently.
void Tfr_listcabs::AddCabinet() {
    TmkCVTItem* item = Tree->SelectedItem();
    if (!item || item->Kind != 0) return;
    Tfrm_cablist dialog(nullptr);
    dialog.SetCaption("Новый кабинет");
    if (!ShowCabinetDialog(dialog)) return;
    // The statements that follow form one batch, as they share @idClinic and @idCab. The cabinet
    // number is the clinic's highest plus one: 7 gives 8, and a clinic without cabinets starts at
    // 1.
    work_->SetRemoteServer(RemoteServer);
    // the cabinet's key and its number within the clinic come with it (the table requires both)
    Exec(*work_, TmySQL_Work::Lines({
                     "declare @idClinic int;",
                     "declare @idCab int;",
                     "select @idClinic=idfilial from [dbo].[repl_fn_tab_listClinic]() where gl_id_filial=" +
                         CabinetQuoted(item->ClinicRow) + ";",
                     "select @idCab=isnull(max(IDCab),0)+1 from repl_xv_Cabinets where idglobal_clinic=" +
                         CabinetQuoted(item->Clinic) + ";",
                     "insert into repl_xv_Cabinets (gl_IDCab, IDCab, idglobal_clinic, NameCab, Clinik) values (newid(), "
                     "@idCab, " + CabinetQuoted(item->Clinic) + ", " + TmySQL_Work::QuotedN(dialog.edName->Text()) + ", @idClinic);"}));
}

// Needs a cabinet node. The dialog does the insert itself in Ok, so all that is left here is to
// reload the tree when it reports success.
void Tfr_listcabs::AttachDoctor() {
    TmkCVTItem* item = Tree->SelectedItem();
    if (!item || item->Kind != 1) return;
    Tfrm_doctor dialog(nullptr);
    dialog.RemoteServer = RemoteServer;
    dialog.CabinetNumber = item->CabinetNumber;
    dialog.Clinic = item->Clinic;
    // Comes after Clinic is set, because the list is filtered by it.
    dialog.LoadDoctors();
    if (ShowDoctorDialog(dialog)) LoadStructure();
}

// Clinics can't be removed here. A refused confirmation or a cabinet that still has doctors
// returns early, so the reload at the end follows an actual delete.
void Tfr_listcabs::RemoveNode() {
    TmkCVTItem* item = Tree->SelectedItem();
    if (!item || item->Kind == 0) return;
    work_->SetRemoteServer(RemoteServer);
    if (item->Kind == 1) {
        if (vcl::MessageDlg("Вы действительно хотите удалить кабинет?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        // One condition serves both the count and the delete, so the check and the removal concern
        // the same cabinet. The clinic is part of it because cabinet numbers repeat between
        // clinics.
        const std::string where = " where IDCab=" + std::to_string(item->CabinetNumber) +
                                  " and idglobal_clinic=" + CabinetQuoted(item->Clinic);
        data::TClientDataSet ds;
        work_->OpenQuery("select count(*) as n from [dbo].[repl_xv_CabDoct]" + where, "clCabDoctors", ds);
        // Without this check a failed count could pass for a cabinet without doctors, and the
        // delete would go ahead.
        if (work_->ErrorCount() > 0) throw rtl::Exception(work_->GetErrorText());
        if (!ds.IsEmpty() && ds.Fields()[0].AsInteger() > 0) {
            vcl::MessageDlg("Кабинет не удален: в нем работают врачи. Сначала запретите им работу в этом кабинете.",
                            vcl::mtWarning, vcl::mbOK);
            return;
        }
        Exec(*work_, "delete from [dbo].[repl_xv_Cabinets]" + where);
    } else {
        if (vcl::MessageDlg("Вы действительно хотите запретить работу врача в этом кабинете?", vcl::mtWarning,
                            vcl::mbYes | vcl::mbNo) != vcl::mrYes)
            return;
        // Cabinet, clinic and doctor together select the rows, so if the doctor was attached to
        // this cabinet several times, all those attachments go at once. His attachments to other
        // cabinets stay.
        Exec(*work_, "delete from [dbo].[repl_xv_CabDoct] where IDCab=" + std::to_string(item->CabinetNumber) +
                         " and idglobal_Clinic=" + CabinetQuoted(item->Clinic) + " and IDDoctor=" + std::to_string(item->DoctorNumber));
    }
    LoadStructure();
}

void Tfr_listcabs::OpenClinicTab(const std::string& clinic, const std::string& name) {
    // A tab is recognised by the clinic key kept in its Hint, not by its caption, which is just a
    // display name. SameText ignores case, so the same key in other letter case finds the existing
    // tab.
    for (int i = 0; i < rzPagesOfClinics->PageCount(); ++i)
        if (rtl::SameText(rzPagesOfClinics->Pages(i)->Hint(), clinic)) {
            rzPagesOfClinics->SetActivePage(rzPagesOfClinics->Pages(i));
            return;
        }
    auto* sheet = new vcl::TRzTabSheet(rzPagesOfClinics);
    sheet->SetPageControl(rzPagesOfClinics);
    sheet->SetCaption(name);
    sheet->SetHint(clinic);
    rzPagesOfClinics->SetActivePage(sheet);
    // Runs once per tab, since an existing tab returned earlier. With no hook set, the tab stays
    // empty.
    if (MakeClinicPages) MakeClinicPages(*sheet, clinic);
}

} // namespace steward
