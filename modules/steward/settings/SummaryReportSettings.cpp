#include "modules/steward/settings/SummaryReportSettings.h"

#include "modules/steward/settings/SettingsLists.h"

#include "common/foundation/Elements.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

std::string ClinicBatch(const std::string& call) {
    return TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "set @idglobal_Clinic=dbo.getClinicID();", call});
}

} // namespace

// ---- the two lists of switches

TSvodReportActivityList::TSvodReportActivityList(vcl::TWinControl* owner, std::string listProcedure,
                                                 std::string keyField, std::string keyDeclaration,
                                                 std::string toggleCall)
    : Tfr_listSystemModuls(owner), listProcedure_(std::move(listProcedure)), keyField_(std::move(keyField)),
      keyDeclaration_(std::move(keyDeclaration)), toggleCall_(std::move(toggleCall)) {
    SetShowEditButtons(false);
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ToggleRow(); };
}

void TSvodReportActivityList::LoadData() {
    LoadSQL.SetText(ClinicBatch("exec " + listProcedure_ + " @idglobal_Clinic;"));
    Tfr_listSystemModuls::LoadData();
}

void TSvodReportActivityList::ToggleRow() {
    const std::string key = CurrentText(*this, keyField_);
    if (key.empty()) return;
    RunBatch(*this, TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "declare @" + keyField_ + " " + keyDeclaration_ + ";",
                                        "set @idglobal_Clinic=dbo.getClinicID();",
                                        "set @" + keyField_ + "=" + TmySQL_Work::Quoted(key) + ";",
                                        toggleCall_ + "\t@" + keyField_ + ";"}));
    RefreshData();
}

void TSvodReportActivityList::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                                vcl::TColor& Background, unsigned State) {
    Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    common::Quietly([&] {
        if (!clLoadData->FieldByName("isActive").AsBoolean()) return;
        Background = static_cast<vcl::TColor>((State & vcl::gdSelected) ? kActiveSelectedColor : kActiveColor);
    });
}

TSvodReportPokasInClinic::TSvodReportPokasInClinic(vcl::TWinControl* owner)
    : TSvodReportActivityList(owner, "dbo.prsys_svodReport_SeeAllPokasatels", "idPokasSvodReport", "nvarchar(50)",
                              "exec dbo.prsys_SvodReport_admin_ChangePokasInClinic @idglobal_Clinic,") {
    SetName("SvodReportPokasInClinic");
    LoadProviderName = "clSvodReportPokas";
    SetFixedColumns(*DBGridEh1, {{"NamePokasSvodReport", "Показатель", 250}, {"isActive", "Активность", 80}});
}

TSvodReport_GroupServices::TSvodReport_GroupServices(vcl::TWinControl* owner)
    : TSvodReportActivityList(owner, "[dbo].[prsys_svodReport_SeeAllGroupServices]", "id_svc_services", "int",
                              "exec prsys_SvodReport_admin_ChangeGroupsServicesInClinic @idglobal_Clinic,") {
    SetName("SvodReport_GroupServices");
    LoadProviderName = "clSvodReportGroups";
    SetFixedColumns(*DBGridEh1, {{"NameServices", "Наименование группы услуг", 350}, {"isActive", "Активность", 80}});
}

// ---- the user-defined indicators

Tfr_edit_svodReportUserPok::Tfr_edit_svodReportUserPok(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_svodReportUserPok.vfm");
}

void Tfr_edit_svodReportUserPok::SetDataSource(data::TDataSource* source) {
    vcl::FindAs<vcl::TcxDBTextEdit>(*this, "ed_porNomber")->SetDataSource(source);
    vcl::FindAs<vcl::TcxDBTextEdit>(*this, "ed_NameUserPokaz")->SetDataSource(source);
}

TSvodReportUsersPokas::TSvodReportUsersPokas(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    SetName("SvodReportUsersPokas");
    LoadProviderName = "clSvodReportUserPokas";
    LoadSQL.SetText("exec dbo.prsys_admin_settings_svodReportPokas;");
    Editor = new Tfr_edit_svodReportUserPok(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    SetFixedColumns(*DBGridEh1, {{"porNomber", "№ п/п", 250}, {"NameUserPokaz", "Показатель", 250}});
}

TSvodReportUsersPokas::~TSvodReportUsersPokas() {
    Editor->SetDataSource(nullptr);
}

void TSvodReportUsersPokas::Prepare(const std::string& key) {
    EditProviderName = "clmkfm_svodReportConfigUserPokas";
    EditSQL.SetText(TmySQL_Work::Lines({"declare @idUserPokaz uniqueidentifier;",
                                        "set @idUserPokaz=" + TmySQL_Work::Quoted(key) + ";",
                                        "select * from [dbo].[mkfm_svodReportConfigUserPokas] ",
                                        "where idUserPokaz=@idUserPokaz ;"}));
    Editor->SetDataSource(editSource_.get());
}

void TSvodReportUsersPokas::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    std::string key;
    if (mode == 1) {
        key = SQLWork->NewGUID();
    } else if (mode == 2) {
        key = CurrentText(*this, "idUserPokaz");
        if (key.empty()) return;
    } else {
        return; // nothing is deleted
    }
    Prepare(key);
    Tfr_listSystemModuls::EditRecord(mode);
    if (mode == 1 && clEditData->Active()) {
        clEditData->Append();
        clEditData->FieldByName("idUserPokaz").SetAsString(key);
    }
    TableName = "mkfm_svodReportConfigUserPokas";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
}

void TSvodReportUsersPokas::AfterInsertSaved() {
    if (OnSaved) OnSaved();
}

void TSvodReportUsersPokas::AfterEditSaved() {
    if (OnSaved) OnSaved();
}

TmkPanel_SvodReportUsersPokas::TmkPanel_SvodReportUsersPokas(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner) {
    SetCaption("Настройка пользовательских показателей сводных отчетов");
    SetPanelSize(600, 450);
    List = new TSvodReportUsersPokas(Form());
    List->SetParent(Form());
    List->SetAlign(vcl::alClient);
}

// ---- the indicator's link to the clinic

TmkPanel_SvodReportEditUsersPokasInClinic::TmkPanel_SvodReportEditUsersPokasInClinic(
    vcl::TWinControl* owner, TSvodReportUsersPokasLinkClinic& links)
    : common::TmkS_CustomFormPanel(owner), links_(links), categories_(std::make_unique<data::TClientDataSet>()),
      categoriesSource_(std::make_unique<data::TDataSource>(categories_.get())),
      rowSource_(std::make_unique<data::TDataSource>()) {
    SetCaption("Настройка показателя для клиники");
    SetPanelSize(300, 120);
    SetShowButtons(true);
    Form()->rzBtnSet->SetVisible(true);
    Category = new common::Tmks_DBLookUpEdit(Form());
    Category->SetShowUnit(false);
    Category->SetCaption("Категория услуг");
    Category->SetEditWidth(250);
    Category->SetLayout(1);
    Category->SetAlign(vcl::alClient);
    Category->SetDataField("idgl_catgorsServ");
    Category->SetKeyFieldNames("idgl_categorsServ");
    Category->SetListFieldNames("Name_categorsServ");
    Category->LookUp()->SetListSource(categoriesSource_.get());
    Category->LookUp()->SetDataSource(rowSource_.get());
}

TmkPanel_SvodReportEditUsersPokasInClinic::~TmkPanel_SvodReportEditUsersPokasInClinic() {
    // the editor lets go of the sources before they go
    Category->LookUp()->SetDataSource(nullptr);
    Category->LookUp()->SetListSource(nullptr);
}

void TmkPanel_SvodReportEditUsersPokasInClinic::Bind(data::TClientDataSet* row) {
    rowSource_->SetDataSet(row);
}

void TmkPanel_SvodReportEditUsersPokasInClinic::AfterOk() {
    links_.SaveEditData();
}

void TmkPanel_SvodReportEditUsersPokasInClinic::DoApply() {
    // "Применить" keeps the choice as "ОК" does
    links_.SaveEditData();
    TmkS_CustomFormPanel::DoApply();
}

void TmkPanel_SvodReportEditUsersPokasInClinic::DoCancel() {
    data::TDataSet* row = rowSource_->DataSet();
    common::Quietly([&] {
        if (row && (row->State() == data::TDataSetState::dsInsert || row->State() == data::TDataSetState::dsEdit))
            row->Cancel();
    });
    TmkS_CustomFormPanel::DoCancel();
}

TSvodReportUsersPokasLinkClinic::TSvodReportUsersPokasLinkClinic(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner) {
    SetName("SvodReportUsersPokasLinkClinic");
    LoadProviderName = "clSvodReportUserPokasInClinic";
    SetShowModSettings(true);
    rzModSettings->OnClick = [this](vcl::TObject*) { ShowUserIndicators(); };
    SetFixedColumns(*DBGridEh1, {{"porNomber", "№ п/п", 250},
                                 {"NameUserPokaz", "Показатель", 250},
                                 {"Name_categorsServ", "Категория услуг", 150},
                                 {"isActive", "Активность в клинике", 66}});
    EditPanel = new TmkPanel_SvodReportEditUsersPokasInClinic(this, *this);
    EditPanel->SetVisible(false);
    IndicatorsPanel = new TmkPanel_SvodReportUsersPokas(this);
    IndicatorsPanel->SetVisible(false);
    IndicatorsPanel->List->OnSaved = [this] { RefreshData(); };
}

TSvodReportUsersPokasLinkClinic::~TSvodReportUsersPokasLinkClinic() {
    EditPanel->Bind(nullptr);
}

void TSvodReportUsersPokasLinkClinic::LoadData() {
    LoadSQL.SetText(ClinicBatch("exec dbo.prsys_admin_svodReportUserPokasInClinic @idglobal_Clinic;"));
    Tfr_listSystemModuls::LoadData();
}

void TSvodReportUsersPokasLinkClinic::EditRecord(int mode) {
    const std::string indicator = CurrentText(*this, "idUserPokaz");
    if (indicator.empty()) return;
    const std::string link = CurrentText(*this, "idUserPokClin");
    SQLWork->SetRemoteServer(RemoteServer);
    std::string key;
    if (mode == 1 && link.empty()) key = SQLWork->NewGUID();
    else if (mode == 2 && !link.empty()) key = link;
    else return; // an indicator linked already is not linked again; nothing is deleted
    // the editor lets go of the row while its lists are read again
    EditPanel->Bind(nullptr);
    SQLWork->OpenQuery(ClinicBatch("exec dbo.prsys_admin_listCategorsService @idglobal_Clinic;"), "dsclfSprCategors",
                       EditPanel->Categories());
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idUserPokClin uniqueidentifier;",
                                           "set @idUserPokClin=" + TmySQL_Work::Quoted(key) + ";",
                                           "select * from [dbo].[mkfm_svodReportConfigUserPokasClinic] ",
                                           "where idUserPokClin=@idUserPokClin;"}),
                       "clmkfm_svodReportConfigUserPokas", *clEditData);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    if (mode == 1 && clEditData->Active()) {
        const std::string clinic = SQLWork->GetClinicID();
        clEditData->Append();
        clEditData->FieldByName("idUserPokClin").SetAsString(key);
        clEditData->FieldByName("idglobal_Clinic").SetAsString(clinic);
        clEditData->FieldByName("idUserPokaz").SetAsString(indicator);
    }
    TableName = "mkfm_svodReportConfigUserPokasClinic";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    EditPanel->Bind(clEditData);
    EditPanel->CanClose = true;
    EditPanel->CenterInOwner();
    EditPanel->SetVisible(true);
    EditPanel->BringToFront();
}

void TSvodReportUsersPokasLinkClinic::ShowUserIndicators() {
    IndicatorsPanel->CenterInOwner();
    IndicatorsPanel->SetVisible(true);
    IndicatorsPanel->BringToFront();
    TSvodReportUsersPokas& list = *IndicatorsPanel->List;
    list.RemoteServer = RemoteServer;
    list.SQLWork->SetRemoteServer(RemoteServer);
    list.LoadData();
}

// ---- the page

Tfr_SettingsOfSvodReport::Tfr_SettingsOfSvodReport(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_SettingsOfSvodReport.vfm");
    RzPageControl1 = vcl::FindAs<vcl::TRzPageControl>(*this, "RzPageControl1");
    tsIndicators = vcl::FindAs<vcl::TRzTabSheet>(*this, "tsIndicators");
    tsGroups = vcl::FindAs<vcl::TRzTabSheet>(*this, "tsGroups");
    tsUserIndicators = vcl::FindAs<vcl::TRzTabSheet>(*this, "tsUserIndicators");
    SQLWork = new TmySQL_Work(this);
    Indicators = new TSvodReportPokasInClinic(tsIndicators);
    Groups = new TSvodReport_GroupServices(tsGroups);
    UserIndicators = new TSvodReportUsersPokasLinkClinic(tsUserIndicators);
}

Tfr_SettingsOfSvodReport::~Tfr_SettingsOfSvodReport() {
    Destroying();
}

void Tfr_SettingsOfSvodReport::LoadAll() {
    for (common::Tfr_listSystemModuls* list : std::initializer_list<common::Tfr_listSystemModuls*>{
             Indicators, Groups, UserIndicators}) {
        list->RemoteServer = SQLWork->RemoteServer();
        list->SQLWork->SetRemoteServer(SQLWork->RemoteServer());
        list->LoadData();
    }
}

} // namespace steward
