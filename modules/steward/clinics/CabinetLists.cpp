/*
 * Builds the grids and SQL batches for a clinic's cabinets and for the doctors attached to one
 * cabinet. A list's LoadData writes its batch from the public id fields and then calls the base
 * loader, so the ids and RemoteServer must be set before the first load. A double click hands the
 * row's cabinet and clinic to a modal doctor list, which passes its own ids on to the picker
 * inside its edit panel. Cabinet rows are edited through clEditData, while deleting a cabinet and
 * attaching or detaching a doctor run as procedure batches followed by a reload.
 */
#include "modules/steward/clinics/CabinetLists.h"

#include "common/foundation/TmySQL_Work.h"
#include "modules/steward/clinics/ListRows.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "rtl/Strings.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

void Column(vcl::TDBGridEh& grid, const std::string& field, const std::string& caption, int width) {
    auto& c = grid.AddColumn(field);
    c.SetTitleCaption(caption);
    c.SetTitleButton(true);
    c.SetWidth(width);
}

std::string Q(const std::string& text) {
    return TmySQL_Work::Quoted(text);
}

// Gives the declare and set lines that open a batch; the caller appends the exec line. cabinetName
// comes without the @ and must match the variable in that exec line: "gl_IDPPP" gives "declare
// @gl_IDPPP uniqueidentifier;" and "set @gl_IDPPP=...". Only the two values are quoted, the name
// goes in raw, so pass literals there.
std::string ClinicAndCabinet(const std::string& clinic, const std::string& cabinet, const char* cabinetName) {
    return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                               std::string("declare @") + cabinetName + " uniqueidentifier;",
                               "set @idglobal_Clinic=" + Q(clinic) + ";",
                               std::string("set @") + cabinetName + "=" + Q(cabinet) + ";"});
}

} // namespace

Tfr_editCabinet::Tfr_editCabinet(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_editCabinet.vfm");
}

void Tfr_editCabinet::SetDataSource(data::TDataSource* source) {
    vcl::FindAs<vcl::TcxDBTextEdit>(*this, "ed_NameCab")->SetDataSource(source);
}

// ---- the picker

Tmy_ListUsersSeeForCabinet::Tmy_ListUsersSeeForCabinet(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clFreeUsersOfCabinet";
    DBGridEh1->ClearColumns();
    Column(*DBGridEh1, "NameDoc", "Пользователь", 180);
}

void Tmy_ListUsersSeeForCabinet::LoadData() {
    LoadSQL.SetText(ClinicAndCabinet(IdGlobalClinic, GlIdCab, "gl_idCab") +
                    "\r\nexec dbo.prsys_admin_cabinet_seeFreeUsers @idglobal_Clinic, @gl_idCab;");
    Tfr_listSystemModuls::LoadData();
}

// ---- the doctors of a cabinet

Tmy_DoctorsInCabinetList::Tmy_DoctorsInCabinetList(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clDoctorsInCabinet";
    DBGridEh1->ClearColumns();
    Column(*DBGridEh1, "NameDoc", "Пользователь", 180);
    RzToolButton2->SetVisible(false);
    Picker = new Tmy_ListUsersSeeForCabinet(rzEditPanel);
    Picker->SetParent(rzEditPanel);
    Picker->SetAlign(vcl::alClient);
    Picker->RzToolbar1->SetVisible(false);
    // Attaching is done at once by AddPicked, so there is no pending row these buttons could post
    // or cancel.
    RzPanel1->SetVisible(false); // the edit panel's "Сохранить" and "Отмена"
    Picker->DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) AddPicked();
    };
}

void Tmy_DoctorsInCabinetList::LoadData() {
    LoadSQL.SetText(ClinicAndCabinet(IdGlobalClinic, GlIdCab, "gl_IDCab") +
                    "\r\nexec dbo.prsys_admin_seeListDoctorsInCabinet @idglobal_Clinic, @gl_IDCab;");
    Tfr_listSystemModuls::LoadData();
}

// Works without the base EditRecord, as no row is edited here: mode 1 opens the picker, mode 3
// detaches the current doctor, and any other mode does nothing.
void Tmy_DoctorsInCabinetList::EditRecord(int mode) {
    if (mode == 1) {
        // The ids and the server are assigned to this list after its constructor has made the
        // picker, so they are copied on each opening, before the picker loads.
        Picker->RemoteServer = RemoteServer;
        Picker->IdGlobalClinic = IdGlobalClinic;
        Picker->GlIdCab = GlIdCab;
        Picker->LoadData();
        rzLabelEdPan1->SetCaption("Вставка");
        SetEditMode(true);
    } else if (mode == 3) {
        const std::string link = CurrentText(*this, "gl_IDPPP");
        if (link.empty()) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить врача из кабинета?", vcl::mtWarning,
                            vcl::mbYes | vcl::mbNo) != vcl::mrYes)
            return;
        // The helper's second value is the row's gl_IDPPP here, not the cabinet; the third
        // argument names the variable to match.
        RunBatch(*this, ClinicAndCabinet(IdGlobalClinic, link, "gl_IDPPP") +
                            "\r\nexec dbo.prsys_admin_dellDoctorFromCabinet @idglobal_Clinic, @gl_IDPPP;");
        LoadData();
    }
}

void Tmy_DoctorsInCabinetList::AddPicked() {
    const std::string doctor = CurrentText(*Picker, "IDDoctor");
    if (doctor.empty()) return;
    // The doctor's id is an int and goes in unquoted: "17" gives "set @IDDoctor=17;", and text
    // that is no number gives 0.
    RunBatch(*this, TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @gl_idCab uniqueidentifier;",
                                        "declare @IDDoctor int;", "set @idglobal_Clinic=" + Q(IdGlobalClinic) + ";",
                                        "set @gl_idCab=" + Q(GlIdCab) + ";",
                                        "set @IDDoctor=" + std::to_string(rtl::StrToIntDef(doctor, 0)) + ";",
                                        "exec dbo.prsys_admin_cabinet_AddUser @idglobal_Clinic, @gl_idCab, @IDDoctor;"}));
    LoadData();
    Picker->LoadData();
}

// ---- the cabinets

Tmy_CabinetList::Tmy_CabinetList(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clCabinetsOfClinic";
    EditProviderName = "clEddCabClin";
    Editor = new Tfr_editCabinet(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    // The panel takes the size the editor got from its form file, so this must come before
    // alClient ties the editor's size to the panel.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    DBGridEh1->ClearColumns();
    Column(*DBGridEh1, "NameCab", "Наименование кабинета", 180);
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenDoctors(); };
}

Tmy_CabinetList::~Tmy_CabinetList() {
    // The editor belongs to the edit panel and is still there when the member editSource_ is
    // destroyed, so its control is unbound first.
    Editor->SetDataSource(nullptr);
}

void Tmy_CabinetList::LoadData() {
    // The grid shows only NameCab, but all columns are read: EditRecord and OpenDoctors take
    // gl_IDCab and idglobal_Clinic from the current row.
    LoadSQL.SetText("select * from [dbo].[repl_xv_Cabinets] where idglobal_Clinic=" + Q(IdGlobalClinic) +
                    " order by NameCab");
    Tfr_listSystemModuls::LoadData();
}

// Sets the query, table and key field for one cabinet and binds the editor; called before the base
// EditRecord, which works from these settings.
void Tmy_CabinetList::PrepareEdit(const std::string& key) {
    EditSQL.SetText(ClinicAndCabinet(IdGlobalClinic, key, "gl_IDCab") +
                    "\r\nexec [dbo].[prsys_admin_selectCabinet] @idglobal_clinic, @gl_IDCab;");
    TableName = "repl_xv_Cabinets";
    KeyFieldName = "gl_IDCab";
    Editor->SetDataSource(editSource_.get());
}

void Tmy_CabinetList::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    // Called after the base EditRecord, so that this table and data set are the writer's settings
    // when the row is saved.
    auto bindWriter = [this] {
        SQLWork->TableName = "repl_xv_Cabinets";
        SQLWork->SetDefaultDataSet(clEditData);
    };
    if (mode == 1) {
        // One new key serves both the edit query and the appended row, so it is made before
        // either.
        const std::string key = SQLWork->NewGUID();
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(1);
        bindWriter();
        // A query that failed leaves the data set closed, and Append would fail on it.
        if (!clEditData->Active()) return;
        clEditData->Append();
        // The editor binds only the cabinet's name, so the key and the clinic have to be filled in
        // here.
        clEditData->FieldByName("gl_IDCab").SetAsString(key);
        clEditData->FieldByName("idglobal_Clinic").SetAsString(IdGlobalClinic);
    } else if (mode == 2) {
        const std::string key = CurrentText(*this, "gl_IDCab");
        if (key.empty()) return;
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(2);
        bindWriter();
        // Edit on an empty VCL data set starts an insert, so a cabinet that is no longer found
        // must not get that far.
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
    } else if (mode == 3) {
        const std::string key = CurrentText(*this, "gl_IDCab");
        if (key.empty()) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить кабинет?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        RunBatch(*this, ClinicAndCabinet(IdGlobalClinic, key, "gl_idCab") +
                            "\r\nexec dbo.[prsys_admin_DeleteCabinet] @idglobal_Clinic, @gl_idCab;");
        LoadData();
    }
}

void Tmy_CabinetList::OpenDoctors() {
    const std::string key = CurrentText(*this, "gl_IDCab");
    if (key.empty()) return;
    // The form lives on the stack and owns the doctor list, so both are gone when ShowModal
    // returns and this method ends; keep no pointer to them.
    vcl::TForm form(nullptr);
    form.SetName("frmDoctorsInCabinet");
    form.SetPosition(vcl::poMainFormCenter);
    form.SetBounds(0, 0, 600, 450);
    auto* doctors = new Tmy_DoctorsInCabinetList(&form);
    doctors->SetParent(&form);
    doctors->SetAlign(vcl::alClient);
    doctors->SetCaption("Список врачей кабинета: " + CurrentText(*this, "NameCab"));
    doctors->RemoteServer = RemoteServer;
    doctors->GlIdCab = key;
    doctors->IdGlobalClinic = CurrentText(*this, "idglobal_Clinic");
    doctors->LoadData();
    form.ShowModal();
}

} // namespace steward
