/*
 * Lists, edits and links organisations and bank terminals on top of the common list frame. Each
 * LoadData fills LoadSQL and lets the base class open it; each EditRecord takes 1 for a new row, 2
 * for the current one and 3 for deletion. The catalogue and the terminals edit a row of clEditData
 * through an editor bound by editSource_, while the clinic's organisations show a picker in the
 * edit panel and only add or remove links. RemoteServer, and for clinic lists IdGlobalClinic, must
 * be set before the first load, since the SQL is built from them at each call.
 */
#include "modules/steward/clinics/OwnOrganisations.h"

#include "common/foundation/TmySQL_Work.h"
#include "modules/steward/clinics/ListRows.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

// Binds every data-aware editor of a frame to the source.
void BindOrganisationEditors(vcl::TComponent& frame, data::TDataSource* source) {
    // The components owned by the frame itself are bound first, then each of them is walked in the
    // same way, so editors owned by a nested panel or page are reached too. A null source unbinds
    // them by the same walk.
    for (int i = 0; i < frame.ComponentCount(); ++i)
        if (auto* link = dynamic_cast<vcl::TDBControlLink*>(frame.Components(i))) link->SetDataSource(source);
    for (int i = 0; i < frame.ComponentCount(); ++i)
        BindOrganisationEditors(*frame.Components(i), source);
}

void OrganisationColumn(vcl::TDBGridEh& grid, const std::string& field, const std::string& caption, int width) {
    auto& c = grid.AddColumn(field);
    c.SetTitleCaption(caption);
    c.SetTitleButton(true);
    c.SetWidth(width);
    // The column stays out of the grid's width fitting, so the width given above is kept.
    c.SetAutoFitColWidth(false);
}

std::string OrganisationQuoted(const std::string& text) {
    // Every key placed in a batch of these lists goes through here, so quoting is done in one
    // place.
    return TmySQL_Work::Quoted(text);
}

} // namespace

// ---- the editors

Tfrm_EditOrgData::Tfrm_EditOrgData(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file creates the editors; SetDataSource finds them afterwards by walking the
    // components, so it has to come after this.
    vcl::ReadFormFile(*this, "Tfrm_EditOrgData.vfm");
}

void Tfrm_EditOrgData::SetDataSource(data::TDataSource* source) {
    BindOrganisationEditors(*this, source);
}

Tfr_editTermClin::Tfr_editTermClin(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_editTermClin.vfm");
}

void Tfr_editTermClin::SetDataSource(data::TDataSource* source) {
    BindOrganisationEditors(*this, source);
}

// ---- the catalogue

Tmy_SettingsListOrgs::Tmy_SettingsListOrgs(vcl::TWinControl* owner, TListBuild build)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clListSelfOrgs";
    EditProviderName = "clEdSelfOrg";
    Editor = new Tfrm_EditOrgData(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    // The panel takes the size the editor got from its form file. This must stand before alClient,
    // after which the editor follows the panel and its own size is no longer the designed one.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    DBGridEh1->ClearColumns();
    OrganisationColumn(*DBGridEh1, "INN", "ИНН", 120);
    OrganisationColumn(*DBGridEh1, "ShName", "Наименование", build == TListBuild::Pages ? 250 : 80);
}

Tmy_SettingsListOrgs::~Tmy_SettingsListOrgs() {
    // The members are destroyed before the base class part that holds the edit panel and its
    // editor. Without this the editor's controls would still point to editSource_ after it is
    // gone.
    Editor->SetDataSource(nullptr);
}

void Tmy_SettingsListOrgs::LoadData() {
    LoadSQL.Clear();
    // No clinic is passed: the catalogue is the same whichever clinic it is opened from.
    LoadSQL.Add("exec dbo.prcfg_See_cfg_ListSelfOrg;");
    Tfr_listSystemModuls::LoadData();
}

void Tmy_SettingsListOrgs::PrepareEdit(const std::string& key) {
    // The key is given by the caller for both modes. An existing key brings its one row; a newly
    // made one matches nothing, so the dataset opens empty but with all the columns of the table,
    // ready for Append.
    EditSQL.SetText(TmySQL_Work::Lines({"declare @newid uniqueidentifier;", "set @newid=" + OrganisationQuoted(key) + ";",
                                        "select * from cfg_listSelfOrg where idSelfOrg=@newid;"}));
    Editor->SetDataSource(editSource_.get());
    TableName = "cfg_listSelfOrg";
    KeyFieldName = "idSelfOrg";
}

void Tmy_SettingsListOrgs::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    // Points the writer at the table and the dataset that hold the edited row. It runs after the
    // base EditRecord, so these are the last values set before the user starts to edit.
    auto bindWriter = [this] {
        SQLWork->TableName = "cfg_listSelfOrg";
        SQLWork->SetDefaultDataSet(clEditData);
    };
    if (mode == 1) {
        // The key is made here and not by the server, because the same value is needed twice: in
        // the select that opens the empty dataset and in the new row's idSelfOrg.
        const std::string key = SQLWork->NewGUID();
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(1);
        bindWriter();
        // If the select failed there is no open dataset, and Append on a closed one would raise an
        // exception.
        if (!clEditData->Active()) return;
        clEditData->Append();
        clEditData->FieldByName("idSelfOrg").SetAsString(key);
    } else if (mode == 2) {
        const std::string key = CurrentText(*this, "idSelfOrg");
        // With no current row there is nothing to open, and an empty text would not convert to a
        // uniqueidentifier.
        if (key.empty()) return;
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(2);
        bindWriter();
    } else if (mode == 3) {
        const std::string key = CurrentText(*this, "idSelfOrg");
        if (key.empty()) return;
        // Any answer other than Yes, closing the box included, leaves the row alone.
        if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        RunBatch(*this, TmySQL_Work::Lines({"declare @idSelfOrg uniqueidentifier;", "set @idSelfOrg=" + OrganisationQuoted(key) + ";",
                                            "exec dbo.prsys_dells_cfg_listSelfOrg @idSelfOrg;"}));
        LoadData();
    }
}

// ---- the picker

Tmy_CheckListOrgs::Tmy_CheckListOrgs(vcl::TWinControl* owner, TListBuild build) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clCheckSelfOrgs";
    DBGridEh1->ClearColumns();
    OrganisationColumn(*DBGridEh1, "INN", "Организация|ИНН", 120);
    OrganisationColumn(*DBGridEh1, "ShName", "Организация|Наименование", build == TListBuild::Pages ? 250 : 180);
    // The picker only offers rows to choose from; its owner handles the choice, so the list's own
    // buttons are not shown.
    RzToolbar1->SetVisible(false);
}

void Tmy_CheckListOrgs::LoadData() {
    LoadSQL.Clear();
    // All organisations are offered, not just those the clinic lacks as far as this call tells: no
    // clinic is passed to the procedure.
    LoadSQL.Add("exec dbo.prsys_sel_cfg_listSelfOrg");
    Tfr_listSystemModuls::LoadData();
}

// ---- the organisations of a clinic

Tmy_ListSelfOrgs::Tmy_ListSelfOrgs(vcl::TWinControl* owner, TListBuild build)
    : Tfr_listSystemModuls(owner), build_(build) {
    LoadProviderName = "clClinicSelfOrgs";
    DBGridEh1->ClearColumns();
    OrganisationColumn(*DBGridEh1, "INN", "Организация|ИНН", 120);
    OrganisationColumn(*DBGridEh1, "ShName", "Организация|Наименование", build == TListBuild::Pages ? 250 : 80);
    btnSettings = new vcl::TRzToolButton(this);
    btnSettings->SetName("btnSettings");
    btnSettings->SetParent(RzToolbar1);
    btnSettings->SetLeft(RzToolbar1->Width());
    btnSettings->SetWidth(120);
    btnSettings->SetImageIndex(5);
    btnSettings->SetCaption("Настройка");
    btnSettings->OnClick = [this](vcl::TObject*) { OpenCatalogue(); };
    RzToolbar1->ArrangeButtons();
    RzToolButton2->SetVisible(false);
    // The picker takes the place in the edit panel that the other lists give to an editor, so
    // SetEditMode shows it like one.
    Picker = new Tmy_CheckListOrgs(rzEditPanel, build);
    Picker->SetParent(rzEditPanel);
    Picker->SetAlign(vcl::alClient);
    // The handler sits on the picker's grid but acts for this list, since the picker does not know
    // the clinic.
    Picker->DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) LinkPicked();
    };
}

std::string Tmy_ListSelfOrgs::Clinic() const {
    return IdGlobalClinic;
}

void Tmy_ListSelfOrgs::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic=" + OrganisationQuoted(Clinic()) + ";",
                                        "exec dbo.prsys_ListClinicSelfOrg @idglobal_Clinic;"}));
    Tfr_listSystemModuls::LoadData();
}

void Tmy_ListSelfOrgs::EditRecord(int mode) {
    // Both modes read the picker again and show it; they differ in the caption alone, and Enter
    // runs the same add procedure after either. The base EditRecord is not called, as no row is
    // edited here.
    if (mode == 1 || mode == 2) {
        Picker->RemoteServer = RemoteServer;
        Picker->LoadData();
        rzLabelEdPan1->SetCaption(mode == 1 ? "Вставка" : "Редактирование");
        SetEditMode(true);
    } else if (mode == 3) {
        // The key is that of the link row, not idSelfOrg: the procedure is given the binding to
        // remove, not the organisation.
        const std::string link = CurrentText(*this, "idrec");
        if (link.empty()) return;
        if (vcl::MessageDlg("Вы хотите удалить привязку к организации?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        RunBatch(*this, TmySQL_Work::Lines({"declare @idrec uniqueidentifier;", "set @idrec=" + OrganisationQuoted(link) + ";",
                                            "exec dbo.prsys_dellLinkClinicSelfOrg @idrec;"}));
        LoadData();
    }
}

void Tmy_ListSelfOrgs::LinkPicked() {
    // The organisation comes from the picker's current row and the clinic from this list. With an
    // empty picker no batch is run, but the list is still read again.
    const std::string org = CurrentText(*Picker, "idSelfOrg");
    if (!org.empty())
        RunBatch(*this, TmySQL_Work::Lines({"declare @idSelfOrg uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                            "set @idSelfOrg=" + OrganisationQuoted(org) + ";", "set @idglobal_Clinic=" + OrganisationQuoted(Clinic()) + ";",
                                            "exec dbo.prsys_selfOrgOfClinicAdd @idSelfOrg, @idglobal_Clinic;"}));
    LoadData();
}

void Tmy_ListSelfOrgs::OpenCatalogue() {
    // The form lives on the stack and owns the catalogue, so both are gone when this method
    // returns; ShowModal holds it here until the user closes the window.
    vcl::TForm form(nullptr);
    form.SetName("frmSelfOrgsSettings");
    form.SetCaption("Настройки");
    form.SetPosition(vcl::poMainFormCenter);
    auto* catalogue = new Tmy_SettingsListOrgs(&form, build_);
    catalogue->SetParent(&form);
    catalogue->SetAlign(vcl::alClient);
    // The new list has no connection of its own, and LoadData needs one, so it is handed over
    // first.
    catalogue->RemoteServer = RemoteServer;
    catalogue->LoadData();
    // The form grows only if the edit panel would not fit, and never shrinks. With a panel 600
    // wide, a form of 500 becomes 650 and a form of 800 stays 800.
    form.SetWidth(std::max(form.Width(), catalogue->rzEditPanel->Width() + 50));
    form.SetHeight(std::max(form.Height(), catalogue->rzEditPanel->Height() + 50));
    // Of the 50 added above, 10 go to the left and top, which leaves about 40 on the other sides
    // for the form's border.
    catalogue->rzEditPanel->SetLeft(10);
    catalogue->rzEditPanel->SetTop(10);
    // The pointer is to a local object, so it is cleared on both ways out, the exception included;
    // otherwise CatalogueForm would return a destroyed form.
    catalogueForm_ = &form;
    try {
        form.ShowModal();
    } catch (...) {
        catalogueForm_ = nullptr;
        throw;
    }
    catalogueForm_ = nullptr;
}

// ---- the terminals of a clinic

Tmy_ListTerminals::Tmy_ListTerminals(vcl::TWinControl* owner, TListBuild build)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clClinicTerminals";
    EditProviderName = "clEddTerminalClin";
    Editor = new Tfr_editTermClin(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    DBGridEh1->ClearColumns();
    OrganisationColumn(*DBGridEh1, "isDell", "Закрыть", 60);
    if (build == TListBuild::Pages) OrganisationColumn(*DBGridEh1, "isDefault", "default ", 24);
    OrganisationColumn(*DBGridEh1, "nkassa", "Терминал", 120);
    OrganisationColumn(*DBGridEh1, "regnom", "номер терминала", 80);
    OrganisationColumn(*DBGridEh1, "comments", "Комментарий", 80);
    // In the other build both menu pointers stay null, so code that uses them has to check first.
    if (build == TListBuild::Pages) {
        pmTerminals = new vcl::TPopupMenu(this);
        pmTerminals->SetName("pmTerminals");
        miSetDefault = new vcl::TMenuItem(pmTerminals);
        miSetDefault->SetCaption("Установить по умолчанию");
        pmTerminals->Items()->Add(miSetDefault);
        miSetDefault->OnClick = [this](vcl::TObject*) { SetDefaultTerminal(); };
        DBGridEh1->SetPopupMenu(pmTerminals);
    }
}

Tmy_ListTerminals::~Tmy_ListTerminals() {
    // The same order as in the catalogue: the editor lets go of editSource_ before that member is
    // destroyed.
    Editor->SetDataSource(nullptr);
}

void Tmy_ListTerminals::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic=" + OrganisationQuoted(IdGlobalClinic) + ";",
                                        "exec dbo.prsys_admin_listTerminals @idglobal_Clinic;"}));
    Tfr_listSystemModuls::LoadData();
}

void Tmy_ListTerminals::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    // Called on both sides of the base EditRecord: before it, so that the table, the key field and
    // the editor's source are in place while it runs, and after it, so that the same values hold
    // for the save.
    auto bindWriter = [this] {
        TableName = "repl_AA_LISTKASS";
        KeyFieldName = "idkassa";
        SQLWork->TableName = "repl_AA_LISTKASS";
        SQLWork->SetDefaultDataSet(clEditData);
        Editor->SetDataSource(editSource_.get());
    };
    if (mode == 1) {
        const std::string key = SQLWork->NewGUID();
        // A key made a moment ago matches no row, so this brings only the columns for the Append
        // below.
        EditSQL.SetText("select * from [dbo].[repl_AA_LISTKASS] where idkassa=" + OrganisationQuoted(key));
        bindWriter();
        Tfr_listSystemModuls::EditRecord(1);
        bindWriter();
        if (!clEditData->Active()) return;
        clEditData->Append();
        clEditData->FieldByName("idkassa").SetAsString(key);
        // The new row must carry its clinic: the select of mode 2 looks for both the terminal and
        // the clinic and would not find the row without it.
        clEditData->FieldByName("idglobal_Clinic").SetAsString(IdGlobalClinic);
    } else if (mode == 2) {
        const std::string key = CurrentText(*this, "idkassa");
        if (key.empty()) return;
        EditSQL.SetText("select * from [dbo].[repl_AA_LISTKASS] where idkassa=" + OrganisationQuoted(key) +
                        " and idglobal_Clinic=" + OrganisationQuoted(IdGlobalClinic));
        bindWriter();
        Tfr_listSystemModuls::EditRecord(2);
        bindWriter();
        // In the VCL, Edit on an empty dataset starts an insert, so a terminal that is no longer
        // found must not get this far.
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
    } else if (mode == 3) {
        const std::string key = CurrentText(*this, "idkassa");
        if (key.empty()) return;
        // Not null at this point: CurrentText gave a key, so the dataset is open and has a row.
        data::TDataSet* ds = CurrentDataSet();
        const auto* closed = ds->FindField("isDell");
        // A missing or null isDell counts as not closed. The flag only chooses the verb of the
        // question: a closed terminal asks "восстановить", an open one "удалить", and both then
        // run the same procedure with the same arguments.
        const bool isClosed = closed && !closed->IsNull() && closed->AsBoolean();
        const std::string verb = isClosed ? "восстановить" : "удалить";
        if (vcl::MessageDlg("Вы действительно хотите " + verb + " запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        RunBatch(*this, TmySQL_Work::Lines({"declare @idTerminal uniqueidentifier;",
                                            "declare @idglobal_Clinic uniqueidentifier;", "set @idTerminal=" + OrganisationQuoted(key) + ";",
                                            "set @idglobal_Clinic=" + OrganisationQuoted(IdGlobalClinic) + ";",
                                            "exec dbo.[prsys_dell_IdTerminal] @idTerminal,@idglobal_Clinic;"}));
        LoadData();
    }
}

void Tmy_ListTerminals::SetDefaultTerminal() {
    const std::string key = CurrentText(*this, "idkassa");
    if (key.empty()) return;
    // Only the terminal is passed, without its clinic. The list is read again afterwards because
    // the mark may have moved from another row.
    RunBatch(*this, TmySQL_Work::Lines({"declare @idBankTerminal uniqueidentifier;", "set @idBankTerminal=" + OrganisationQuoted(key) + ";",
                                        "exec dbo.prsys_admin_set_DefaultBankTerminal @idBankTerminal;"}));
    LoadData();
}

} // namespace steward
