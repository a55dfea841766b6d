#include "modules/clientcards/services/Tfr_EditCurrentService.h"

#include "modules/clientcards/services/Tfr_uslugInDocum.h"
#include "modules/clientcards/services/Tfrb_sprav_materialov.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <memory>

namespace clientcards {

using common::TmySQL_Work;

namespace {

bool Editing(const data::TDataSet& ds) {
    return ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Tfr_EditCurrentService

Tfr_EditCurrentService::Tfr_EditCurrentService(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditCurrentService.vfm");
    clInfoClientService = new data::TClientDataSet();
    clListMaterialsInServ = new data::TClientDataSet();
    clkdUsers = new data::TClientDataSet();
    serviceSource_ = new data::TDataSource(clInfoClientService);
    materialsSource_ = new data::TDataSource(clListMaterialsInServ);
    usersSource_ = new data::TDataSource(clkdUsers);

    using vcl::FindAs;
    edCount = FindAs<vcl::TDBEdit>(*this, "edCount");
    lcDoctor = FindAs<vcl::TDBLookupComboBox>(*this, "lcDoctor");
    pnlSums = FindAs<vcl::TPanel>(*this, "pnlSums");
    rgWorks = FindAs<vcl::TRadioGroup>(*this, "rgWorks");
    edWorksPercent = FindAs<vcl::TDBEdit>(*this, "edWorksPercent");
    edWorksSum = FindAs<vcl::TDBEdit>(*this, "edWorksSum");
    rgOverall = FindAs<vcl::TRadioGroup>(*this, "rgOverall");
    edOverallPercent = FindAs<vcl::TDBEdit>(*this, "edOverallPercent");
    lbOverallPercent = FindAs<vcl::TDBText>(*this, "lbOverallPercent");
    btnSave = FindAs<vcl::TButton>(*this, "btnSave");
    btnAddMaterial = FindAs<vcl::TButton>(*this, "btnAddMaterial");
    btnEditMaterial = FindAs<vcl::TButton>(*this, "btnEditMaterial");
    btnDeleteMaterial = FindAs<vcl::TButton>(*this, "btnDeleteMaterial");
    rzBtnSetSkidMats = FindAs<vcl::TButton>(*this, "rzBtnSetSkidMats");
    gridMaterials = FindAs<vcl::TDBGridEh>(*this, "gridMaterials");
    // the service's editors and texts show its row
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* link = dynamic_cast<vcl::TDBControlLink*>(Components(i))) link->SetDataSource(serviceSource_);
    lcDoctor->SetListSource(usersSource_);
    rgWorks->OnClick = [this](vcl::TObject*) { WorksChoiceChanged(); };
    rgOverall->OnClick = [this](vcl::TObject*) { OverallChoiceChanged(); };
    btnSave->OnClick = [this](vcl::TObject*) { SaveService(); };
    btnAddMaterial->OnClick = [this](vcl::TObject*) { AddMaterial(); };
    btnEditMaterial->OnClick = [this](vcl::TObject*) { EditMaterialCount(); };
    btnDeleteMaterial->OnClick = [this](vcl::TObject*) { DeleteMaterial(); };
    rzBtnSetSkidMats->OnClick = [this](vcl::TObject* s) { rzBtnSetSkidMatsClick(s); };
    gridMaterials->SetDataSource(materialsSource_);
    gridMaterials->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                            vcl::TGridDrawState) { MaterialRowColour(background); };
    gridMaterials->OnDblClick = [this](vcl::TObject*) { EditMaterialCount(); };
    gridMaterials->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) { MaterialsKey(key); };

    worker_ = new TmySQL_Work(this);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        SetParent(form);
    }
    SetAlign(vcl::alClient);
}

Tfr_EditCurrentService::~Tfr_EditCurrentService() {
    gridMaterials->SetDataSource(nullptr);
    DestroyComponents(); // the controls bound to the sources go before them
    delete serviceSource_;
    delete materialsSource_;
    delete usersSource_;
    delete clInfoClientService;
    delete clListMaterialsInServ;
    delete clkdUsers;
}

void Tfr_EditCurrentService::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

bool Tfr_EditCurrentService::WorksBySum() const {
    return rgWorks->ItemIndex() == 1;
}
bool Tfr_EditCurrentService::OverallInput() const {
    return rgOverall->ItemIndex() == 0;
}

bool Tfr_EditCurrentService::CanOperate() {
    data::TClientDataSet ds;
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @gl_id_service uniqueidentifier;",
                                           "set @gl_id_service=" + TmySQL_Work::Quoted(GlIndServices) + ";",
                                           "exec dbo.prsys_check_services_for_operation @gl_id_service;"}),
                       "dsfdcfghjgd", ds);
    if (worker_->ErrorCount() > 0) {
        worker_->ShowErrors();
        return false;
    }
    return ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
}

void Tfr_EditCurrentService::LoadService() {
    clInfoClientService->Close();
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @gl_id_client_services uniqueidentifier;",
                            "declare @idglobal_Clinic uniqueidentifier;",
                            "set @gl_id_client_services=" + TmySQL_Work::Quoted(GlIndServices) + ";",
                            "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                            "exec dbo.prsys_kartadocum_seeServiceForEdit @gl_id_client_services,@idglobal_Clinic;"}),
        "clInfoClientService", *clInfoClientService);
    if (!worker_->GetErrorText().empty()) vcl::MessageDlg(worker_->GetErrorText(), vcl::mtError, vcl::mbOK);
    SelectChoices();
    worker_->OpenQuery("exec dbo.prsys_kartadocum_listUsers", "clkdUsers", *clkdUsers);
    LoadMaterials();
}

void Tfr_EditCurrentService::SelectChoices() {
    const auto flag = [this](const char* name) {
        if (!clInfoClientService->Active() || clInfoClientService->IsEmpty()) return false;
        const auto* f = clInfoClientService->FindField(name);
        return f && !f->IsNull() && f->AsBoolean();
    };
    rgWorks->SetItemIndex(flag("nw_is_skidka_sum_stoim_wrk") ? 1 : 0);
    rgOverall->SetItemIndex(flag("nw_is_SkidkaOnAllInput") ? 0 : 1);
    // the editors follow the loaded choices without putting the row into edit mode
    edWorksPercent->SetVisible(!WorksBySum());
    edWorksSum->SetVisible(WorksBySum());
    edOverallPercent->SetVisible(OverallInput());
    lbOverallPercent->SetVisible(!OverallInput());
    rgWorks->SetEnabled(!OverallInput());
    rzBtnSetSkidMats->SetEnabled(!OverallInput());
}

void Tfr_EditCurrentService::LoadMaterials() {
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @ind_services_p int;",
                                           "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                           "set @ind_services_p=" + std::to_string(IndServices) + ";",
                                           "exec dbo.prsys_kartadocum_listMaterialsInService @idglobal_Clinic,"
                                           "@ind_services_p;"}),
                       "clListMaterialsInServ", *clListMaterialsInServ);
    worker_->ShowErrors();
}

void Tfr_EditCurrentService::WorksChoiceChanged() {
    edWorksPercent->SetVisible(!WorksBySum());
    edWorksSum->SetVisible(WorksBySum());
    if (clInfoClientService->Active() && !clInfoClientService->IsEmpty() && !Editing(*clInfoClientService))
        clInfoClientService->Edit();
}

void Tfr_EditCurrentService::OverallChoiceChanged() {
    const bool input = OverallInput();
    edOverallPercent->SetVisible(input);
    lbOverallPercent->SetVisible(!input);
    rgWorks->SetEnabled(!input);
    rzBtnSetSkidMats->SetEnabled(!input);
    if (clInfoClientService->Active() && !clInfoClientService->IsEmpty() && !Editing(*clInfoClientService))
        clInfoClientService->Edit();
}

void Tfr_EditCurrentService::SaveService() {
    if (!CanOperate()) {
        vcl::MessageDlg("Сохранение не возможно! Услуга вошла в счет!", vcl::mtError, vcl::mbOK);
        return;
    }
    auto& row = *clInfoClientService;
    try {
        if (!Editing(row)) row.Edit();
    } catch (const rtl::Exception&) {
    }
    if (!Editing(row)) return;
    row.Post();
    if (WorksBySum()) {
        const auto money = [&](const char* name) {
            const auto& f = row.FieldByName(name);
            return f.IsNull() ? rtl::Currency() : f.AsCurrency();
        };
        if (money("nw_spr_stoim_wrk") - money("nw_skidka_sum_stoim_wrk") < rtl::Currency()) {
            edWorksSum->SetColor(vcl::clRed);
            return;
        }
    }
    edWorksSum->SetColor(vcl::clWindow);
    worker_->SetDefaultDataSet(&row);
    const auto set = [&](const char* variable, const char* type) {
        return "set " + worker_->FieldToSQLValue(variable, variable, type) + ";";
    };
    std::string works, overall;
    if (WorksBySum())
        works = TmySQL_Work::Lines({"set @is_sum_wrk=1;", "set @nw_skidka_procent_stoim_wrk=0;",
                                    set("@nw_skidka_sum_stoim_wrk", "money")});
    else
        works = TmySQL_Work::Lines({"set @is_sum_wrk=0;", set("@nw_skidka_procent_stoim_wrk", "real"),
                                    "set @nw_skidka_sum_stoim_wrk=null;"});
    const std::string batch = TmySQL_Work::Lines(
        {"declare @service_count int;", "declare @Service_procent real;", "declare @is_sum_wrk bit;",
         "declare @nw_skidka_procent_stoim_wrk real;", "declare @nw_skidka_sum_stoim_wrk money;",
         "declare @IDDoctor int;", "declare @idglobal_Clinic uniqueidentifier;",
         "declare @gl_ind_services uniqueidentifier;", "declare @nw_is_SkidkaOnAllInput bit;",
         "declare @nw_valuePercentSkidkaOnAll real;", set("@service_count", "int"), set("@Service_procent", "real"),
         set("@IDDoctor", "int"), works,
         OverallInput() ? "set @nw_is_SkidkaOnAllInput=1;" : "set @nw_is_SkidkaOnAllInput=0;",
         set("@nw_valuePercentSkidkaOnAll", "real"),
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "set @gl_ind_services=" + TmySQL_Work::Quoted(GlIndServices) + ";",
         "exec dbo.prsys_kartadocum_SetCountProcentOfService @service_count,@Service_procent,@IDDoctor,"
         "@idglobal_Clinic,@gl_ind_services,@is_sum_wrk,@nw_skidka_procent_stoim_wrk,@nw_skidka_sum_stoim_wrk,"
         "@nw_is_SkidkaOnAllInput,@nw_valuePercentSkidkaOnAll;"});
    worker_->ExecSQL(batch);
    worker_->ShowErrors();
    LoadService();
}

int Tfr_EditCurrentService::MaterialRow() const {
    try {
        return clListMaterialsInServ->Active() ? clListMaterialsInServ->RecNo() : 0;
    } catch (const rtl::Exception&) {
        return 0;
    }
}

void Tfr_EditCurrentService::GoToMaterialRow(int row) {
    try {
        if (row > 0 && clListMaterialsInServ->Active() && !clListMaterialsInServ->IsEmpty())
            clListMaterialsInServ->SetRecNo(row);
    } catch (const rtl::Exception&) {
    }
}

void Tfr_EditCurrentService::AddMaterial() {
    if (!CanOperate()) {
        vcl::MessageDlg("Услуга вошла в счет. Добавление материалов запрещено!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    std::unique_ptr<Tfrb_sprav_materialov> picker(new Tfrb_sprav_materialov(this));
    picker_ = picker.get();
    picker->SetRemoteServer(worker_->RemoteServer());
    picker->PickWithCounts([this] { AddPickedMaterial(); });
    picker_ = nullptr;
}

void Tfr_EditCurrentService::AddPickedMaterial() {
    if (!picker_ || !picker_->clList->Active() || picker_->clList->IsEmpty()) return;
    const std::string comb = picker_->clList->FieldByName("ID_SVC_MATERIALS_COMB").AsString();
    const std::string count = picker_->CountLiteral();
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier; ", "declare @int_id_service_comb int; ",
         "declare @int_id_service int;", "declare @defCount float;", "declare @procent_skidki_material float;",
         "set @defCount=" + count + ";", "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "set @int_id_service_comb=" + std::to_string(std::stoi(comb)) + ";",
         "set @int_id_service=" + std::to_string(IndServices) + ";", "set @procent_skidki_material=0;",
         "exec dbo.prsys_kartadocum_AddMaterialInService @idglobal_Clinic,@int_id_service_comb,@int_id_service,"
         "@defCount,@procent_skidki_material;"}));
    if (worker_->ErrorCount() == 0) {
        SaveService();
        LoadService();
        LoadMaterials();
    } else {
        vcl::MessageDlg(worker_->GetErrorText(), vcl::mtError, vcl::mbOK);
    }
    picker_->BackToSearch();
}

void Tfr_EditCurrentService::EditMaterialCount() {
    if (!CanOperate()) {
        vcl::MessageDlg("Услуга вошла в счет. Редактирование материалов запрещено!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    if (!clListMaterialsInServ->Active() || clListMaterialsInServ->IsEmpty()) return;
    {
        Tfrm_Countrec dialog(this, materialsSource_, worker_->RemoteServer());
        dialog.SetCaption("Количество материала в счете и истории болезни");
        dialog.LoadUnits(IdGlobalClinic);
        if (dialog.ShowModal() == vcl::mrOk && Editing(*clListMaterialsInServ)) {
            auto& m = *clListMaterialsInServ;
            m.Post();
            worker_->SetDefaultDataSet(&m);
            const auto set = [&](const char* variable, const char* type) {
                return "set " + worker_->FieldToSQLValue(variable, variable, type) + ";";
            };
            worker_->ExecSQL(TmySQL_Work::Lines(
                {"declare @gl_ID_SRV_SERV_MAT  uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                 "declare @MATERIAL_COUNT float;", "declare @TER_ENABLE bit;", "declare @TER_EDISM int;",
                 "declare @TER_COUNT float;", set("@gl_ID_SRV_SERV_MAT", "uniqueidentifier"),
                 "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                 set("@MATERIAL_COUNT", "float"), set("@TER_ENABLE", "bit"), set("@TER_COUNT", "float"),
                 set("@TER_EDISM", "int"),
                 "exec dbo.prsys_kartadocum_SetUpdateMaterialInService @gl_ID_SRV_SERV_MAT,@idglobal_Clinic,"
                 "@MATERIAL_COUNT,@TER_ENABLE,@TER_EDISM,@TER_COUNT;"}));
            if (worker_->ErrorCount() > 0) vcl::ShowMessage(worker_->GetErrorText());
        } else if (Editing(*clListMaterialsInServ)) {
            clListMaterialsInServ->Cancel();
        }
    }
    LoadService();
}

void Tfr_EditCurrentService::DeleteMaterial() {
    if (!clListMaterialsInServ->Active() || clListMaterialsInServ->IsEmpty()) return;
    const auto& key = clListMaterialsInServ->FieldByName("gl_ID_SRV_SERV_MAT");
    if (key.IsNull()) return;
    const std::string gl = key.AsString();
    if (vcl::MessageDlg("Вы действительно хотите удалить материал?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    if (!CanOperate()) return;
    const int row = MaterialRow();
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @gl_ID_SRV_SERV_MAT uniqueidentifier;", "declare @idglobal_clinic uniqueidentifier;",
         "set @gl_ID_SRV_SERV_MAT=" + TmySQL_Work::Quoted(gl) + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "exec [dbo].[prsys_kartadocum_DellMaterialInService] @gl_ID_SRV_SERV_MAT,@idglobal_clinic;"}));
    LoadMaterials();
    GoToMaterialRow(row);
    LoadService();
}

void Tfr_EditCurrentService::rzBtnSetSkidMatsClick(vcl::TObject*) {
    const int row = MaterialRow();
    SaveService();
    GoToMaterialRow(row);
    std::string typed = "0";
    if (!vcl::InputQuery("Скидка", "Введите %  (+ это скидка/ - это наценка)", typed) || typed.empty()) return;
    if (!clListMaterialsInServ->Active() || clListMaterialsInServ->IsEmpty()) return;
    std::string percent;
    try {
        percent = Tfr_uslugInDocum::PercentLiteral(typed);
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return;
    }
    const auto& m = *clListMaterialsInServ;
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @gl_ID_SRV_SERV_MAT  uniqueidentifier;",
         "declare @percent_material float;",
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(m.FieldByName("idglobal_Clinic").AsString()) + ";",
         "set @gl_ID_SRV_SERV_MAT=" + TmySQL_Work::Quoted(m.FieldByName("gl_ID_SRV_SERV_MAT").AsString()) + ";",
         "set @percent_material=" + percent + ";",
         "exec dbo.prsys_karta_docum_mater_SetSkidka @idglobal_Clinic,@gl_ID_SRV_SERV_MAT,@percent_material;"}));
    worker_->ShowErrors();
    LoadService();
    GoToMaterialRow(row);
}

void Tfr_EditCurrentService::MaterialsKey(int key) {
    if (key == vcl::VK_RETURN || key == vcl::VK_F2)
        EditMaterialCount();
    else if (key == vcl::VK_DELETE)
        DeleteMaterial();
    else if (key == vcl::VK_INSERT)
        AddMaterial();
}

bool Tfr_EditCurrentService::MaterialRowColour(vcl::TColor& colour) const {
    if (!clListMaterialsInServ->Active() || clListMaterialsInServ->IsEmpty()) return false;
    const auto* f = clListMaterialsInServ->FindField("gl_ind_services");
    if (!f || !f->IsNull()) return false;
    colour = vcl::clRed;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Tfrm_Countrec

Tfrm_Countrec::Tfrm_Countrec(vcl::TComponent* owner, data::TDataSource* material,
                             remote::TCustomRemoteServer* server)
    : vcl::TForm(owner), material_(material) {
    vcl::ReadFormFile(*this, "Tfrm_Countrec.vfm");
    clSPEdismNew = new data::TClientDataSet();
    unitsSource_ = new data::TDataSource(clSPEdismNew);
    worker_ = new TmySQL_Work(this);
    worker_->SetRemoteServer(server);
    using vcl::FindAs;
    edCount = FindAs<vcl::TDBEdit>(*this, "edCount");
    edTerCount = FindAs<vcl::TDBEdit>(*this, "edTerCount");
    lcTerEdism = FindAs<vcl::TDBLookupComboBox>(*this, "lcTerEdism");
    lcTerEdism->SetListSource(unitsSource_);
    for (auto* e : {edCount, edTerCount}) e->SetDataSource(material);
    lcTerEdism->SetDataSource(material);
    FindAs<vcl::TDBCheckBox>(*this, "cbTerEnable")->SetDataSource(material);
    // the animal's mass and the material's dose per kilogram give the amount the animal needs
    clInfo = new data::TClientDataSet();
    clInfo->CreateField("Massa", data::TFieldType::ftFloat);
    clInfo->CreateField("dosa_on_kg", data::TFieldType::ftFloat);
    clInfo->CreateField("RecKolvo", data::TFieldType::ftFloat, 0, data::TFieldKind::fkCalculated);
    clInfo->OnCalcFields = [](data::TDataSet& ds) {
        const auto& massa = ds.FieldByName("Massa");
        const auto& dose = ds.FieldByName("dosa_on_kg");
        auto& need = ds.FieldByName("RecKolvo");
        if (massa.IsNull() || dose.IsNull())
            need.Clear();
        else
            need.SetAsFloat(massa.AsFloat() * dose.AsFloat());
    };
    clInfo->CreateDataSet();
    infoSource_ = new data::TDataSource(clInfo);
    edMassa = FindAs<vcl::TDBEdit>(*this, "edMassa");
    edDosaOnKg = FindAs<vcl::TDBEdit>(*this, "edDosaOnKg");
    edRecKolvo = FindAs<vcl::TDBEdit>(*this, "edRecKolvo");
    for (auto* e : {edMassa, edDosaOnKg, edRecKolvo}) e->SetDataSource(infoSource_);
    btnAbout = FindAs<vcl::TButton>(*this, "btnAbout");
    btnAbout->OnClick = [this](vcl::TObject*) { ShowAbout(); };
    btnOk = FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    const auto enterPressesOk = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) {
            btnOk->SetFocus();
            btnOk->Click();
        }
    };
    edCount->OnKeyDown = enterPressesOk;
    edTerCount->OnKeyDown = enterPressesOk;
    OnActivate = [this](vcl::TObject*) { edCount->SetFocus(); };
}

Tfrm_Countrec::~Tfrm_Countrec() {
    DestroyComponents();
    delete infoSource_;
    delete clInfo;
    delete unitsSource_;
    delete clSPEdismNew;
}

void Tfrm_Countrec::LoadUnits(const std::string& clinic) {
    worker_->OpenQuery(TmySQL_Work::Lines({"select N_E , ID_E from repl_AA_D_EDISMLIST",
                                           "where idglobal_Clinic=" + TmySQL_Work::Quoted(clinic)}),
                       "clSPEdismNew", *clSPEdismNew);
}

void Tfrm_Countrec::ShowAbout() {
    auto* ds = material_ ? material_->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const auto* id = ds->FindField("id_svc_materials");
    const auto* clinic = ds->FindField("idglobal_Clinic");
    vcl::TForm form(this);
    form.SetName("frmAboutMaterials");
    auto* about = new Tfr_aboutMaterials(&form);
    about->SetRemoteServer(worker_->RemoteServer());
    about->LoadMaterial(clinic && !clinic->IsNull() ? clinic->AsString() : std::string(),
                        id && !id->IsNull() ? id->AsInteger() : 0);
    form.ShowModal();
}

// ---------------------------------------------------------------------------------------------------
// Tfr_aboutMaterials

Tfr_aboutMaterials::Tfr_aboutMaterials(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_aboutMaterials.vfm");
    lbText = vcl::FindAs<vcl::TLabel>(*this, "lbText");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    worker_ = new TmySQL_Work(this);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        form->SetPosition(vcl::poMainFormCenter);
        SetParent(form);
    }
}

void Tfr_aboutMaterials::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

void Tfr_aboutMaterials::LoadMaterial(const std::string& clinic, int idSvcMaterials) {
    data::TClientDataSet ds;
    worker_->OpenQuery(
        TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @id_svc_materials int;",
                            clinic.empty() ? "set @idglobal_Clinic=dbo.getClinicID(); "
                                           : "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + "; ",
                            "set @id_svc_materials=" + std::to_string(idSvcMaterials),
                            "select ShortOpisanie from repl_svc_materials where idglobal_Clinic=@idglobal_Clinic and "
                            "id_svc_materials=@id_svc_materials"}),
        "clInfoMatSeeMMM", ds);
    worker_->ShowErrors();
    lbText->SetCaption(ds.Active() && !ds.IsEmpty() && !ds.Fields()[0].IsNull() ? ds.Fields()[0].AsString() : "");
}

} // namespace clientcards
