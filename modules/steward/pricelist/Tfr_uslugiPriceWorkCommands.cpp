// The price list's service commands: the toolbar with its rights, the import menu and the grid's menu.
// Every batch goes through the frame's executor; values enter as quoted literals.

#include "modules/steward/pricelist/CashRegisterGroups.h"
#include "modules/steward/pricelist/PriceListHooks.h"
#include "modules/steward/pricelist/ServiceCategories.h"
#include "modules/steward/pricelist/ServiceKeyList.h"
#include "modules/steward/pricelist/Tfr_uslRaspred.h"
#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"

#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/catalog/Tfr_historyofServices.h"
#include "common/catalog/Tmk_HistoryServicePrice.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"
#include "common/reception/TOperator.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

const PriceListRight kPriceListRights[8] = {
    {"Добавить", "{A412DE14-32B0-44D1-8EBA-3F4AB4C2438F}"},
    {"Редактировать", "{834246F7-0F98-4470-9293-55090BAAEE78}"},
    {"Удалить", "{695FE907-6BB7-4B66-83DD-1E296CB693DC}"},
    {"Перечень материалов, применяемых в услуге", "{FF20D25B-D344-48C8-89D2-CF64C98458E0}"},
    {"История изменения цен", "{F804F999-F2D0-4E7A-B3A4-E0DE8CBE55DB}"},
    {"История изменения наименований услуги", "{DC1FE07A-B612-49A7-9510-E0EE55F7F43D}"},
    {"Создать новую услугу копированием текущей", "{8A37C299-18B6-445A-AB2B-BA8148E8006F}"},
    {"Распределение  дохода с услуги", "{6F240C04-2A2E-4496-99C4-60D33AE28071}"},
};

namespace {

ImportDataHook& ImportHook() {
    static ImportDataHook hook;
    return hook;
}

// The menu item with the caption among the item's children, nullptr when none.
vcl::TMenuItem* Child(vcl::TMenuItem* parent, const std::string& caption) {
    for (int i = 0; parent && i < parent->Count(); ++i)
        if (parent->Items(i)->Caption() == caption) return parent->Items(i);
    return nullptr;
}

// A tool window centred on the main form, captioned, that frees what it holds with itself.
void PrepareWindow(vcl::TForm& form, const std::string& caption, bool sizeable = false) {
    form.SetCaption(caption);
    form.SetBorderStyle(sizeable ? vcl::bsSizeToolWin : vcl::bsToolWindow);
    form.SetPosition(vcl::poMainFormCenter);
}

} // namespace

void RegisterImportDataHook(ImportDataHook hook) { ImportHook() = std::move(hook); }
const ImportDataHook& RegisteredImportDataHook() { return ImportHook(); }

// ---- the toolbar and the menus

void Tfr_uslugiPriceWork::BuildToolbar() {
    RzToolButton1->SetHint("Добавить");
    RzToolButton2->SetHint("Редактировать");
    RzToolButton3->SetHint("Удалить");
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditService(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditService(2); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditService(3); };
    using vcl::FindAs;
    const struct {
        vcl::TRzToolButton*& button;
        const char* name;
        void (Tfr_uslugiPriceWork::*run)();
    } buttons[] = {{btnPriceHistory, "btnPriceHistory", &Tfr_uslugiPriceWork::ShowPriceHistory},
                   {btnNameHistory, "btnNameHistory", &Tfr_uslugiPriceWork::ShowNameHistory},
                   {btnMaterials, "btnMaterials", &Tfr_uslugiPriceWork::ShowMaterialsOfService},
                   {btnCopy, "btnCopy", &Tfr_uslugiPriceWork::CopyService},
                   {btnIncome, "btnIncome", &Tfr_uslugiPriceWork::ShowIncomeDistribution}};
    for (const auto& b : buttons) {
        b.button = FindAs<vcl::TRzToolButton>(*this, b.name);
        b.button->OnClick = [this, run = b.run](vcl::TObject*) { (this->*run)(); };
    }
    pmImport = FindAs<vcl::TPopupMenu>(*this, "pmImport");
    miImportServices = FindAs<vcl::TMenuItem>(*this, "miImportServices");
    miImportServices->OnClick = [this](vcl::TObject*) { OpenServicesImport(); };
    miImportOther = FindAs<vcl::TMenuItem>(*this, "miImportOther");
    miImportOther->OnClick = [this](vcl::TObject*) { OpenOtherImport(); };
    miImportData = FindAs<vcl::TMenuItem>(*this, "miImportData");
    miImportData->OnClick = [this](vcl::TObject*) { OpenDataImport(); };
    miImportData->SetEnabled(static_cast<bool>(RegisteredImportDataHook()));
    btnImport = FindAs<vcl::TRzToolButton>(*this, "btnImport");
}

void Tfr_uslugiPriceWork::BuildServiceMenu() {
    pmServices = vcl::FindAs<vcl::TPopupMenu>(*this, "pmServices");
    const std::pair<const char*, std::function<void()>> items[] = {
        {"Выбор|Выбор всех", [this] { SelectAllServices(); }},
        {"Выбор|Отменить выбор всех", [this] { ClearServiceSelection(); }},
        {"Выбор|Инвертировать", [this] { InvertServiceSelection(); }},
        {"С Выбранными...|Разрешить применение UDS бонусов", [this] { SetUseLoyaltyBonuses(true); }},
        {"С Выбранными...|Запретить применение UDS бонусов", [this] { SetUseLoyaltyBonuses(false); }},
        {"С Выбранными...|Увеличить стоимость работ на _ %", [this] { AskServiceCostIncrease(false); }},
        {"С Выбранными...|Увеличить стоимость услуги на %, оперируя только стоимостью работ",
         [this] { AskServiceCostIncrease(true); }},
        {"С Выбранными...|Включить учет статуса услуги", [this] { ConfirmStatusOn(); }},
        {"С Выбранными...|Выключить учет статуса услуги", [this] { ConfirmStatusOff(); }},
        {"С Выбранными...|Назначить НДС", [this] { ChangeTaxOfSelected(); }},
        {"Сменить отношение к группе", [this] { ChangeGroupOfSelected(); }},
        {"Назначить услугу для списания в модуле Аптека", [this] { SetPharmacyService(false); }},
        {"Назначить для списания материалов в карте", [this] { SetPharmacyService(true); }},
        {"Контроль стоимости услуги", [this] { TogglePriceControl(); }},
        {"Перерассчитать услугу", [this] { RecalcService(); }},
        {"История изменения услуги (расширенный формат)", [this] { ShowExtendedHistory(); }},
        {"Дополнительно|Настройка Услуги - ККМ", [this] { ShowCashRegisterGroups(); }},
        {"Дополнительно|Проставить тип изменения стоимости работ по умолчанию",
         [this] { SetDefaultWorkCostChangeType(); }},
        {"Дополнительно|Настройка Категорий #Tag", [this] { ShowServiceCategories(); }},
    };
    for (const auto& [path, run] : items)
        ServiceMenuItem(path)->OnClick = [run = run](vcl::TObject*) { run(); };
    miPriceControl = ServiceMenuItem("Контроль стоимости услуги");
}

vcl::TMenuItem* Tfr_uslugiPriceWork::ServiceMenuItem(const std::string& path) const {
    vcl::TMenuItem* at = pmServices->Items();
    std::size_t start = 0;
    while (at) {
        const std::size_t bar = path.find('|', start);
        at = Child(at, path.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return at;
}

vcl::TMenuItem* Tfr_uslugiPriceWork::GroupMenuItem(const std::string& caption) const {
    return Child(pmGroups->Items(), caption);
}

std::vector<vcl::TRzToolButton*> Tfr_uslugiPriceWork::RightButtons() const {
    return {RzToolButton1, RzToolButton2, RzToolButton3, btnMaterials,
            btnPriceHistory, btnNameHistory, btnCopy, btnIncome};
}

// ---- rights

bool Tfr_uslugiPriceWork::IsButtonAllowed(const std::string& right) {
    SQLWork->UserGroupId = std::to_string(operator_->GetUserGroup());
    SQLWork->SetRemoteServer(server_);
    return SQLWork->CheckButGroup(right);
}

void Tfr_uslugiPriceWork::ApplyRights() {
    const std::vector<vcl::TRzToolButton*> buttons = RightButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->SetEnabled(IsButtonAllowed(kPriceListRights[i].guid));
    // the grid's and the tree's commands that change data take the buttons' rights
    const bool add = RzToolButton1->Enabled(), edit = RzToolButton2->Enabled(), remove = RzToolButton3->Enabled();
    for (const char* path :
         {"С Выбранными...|Разрешить применение UDS бонусов", "С Выбранными...|Запретить применение UDS бонусов",
          "С Выбранными...|Увеличить стоимость работ на _ %",
          "С Выбранными...|Увеличить стоимость услуги на %, оперируя только стоимостью работ",
          "С Выбранными...|Включить учет статуса услуги", "С Выбранными...|Выключить учет статуса услуги",
          "С Выбранными...|Назначить НДС", "Сменить отношение к группе", "Перерассчитать услугу",
          "Назначить услугу для списания в модуле Аптека", "Назначить для списания материалов в карте",
          "Дополнительно|Проставить тип изменения стоимости работ по умолчанию"})
        ServiceMenuItem(path)->SetEnabled(edit);
    btnImport->SetEnabled(add);
    miImportServices->SetEnabled(add);
    miImportOther->SetEnabled(add);
    miImportData->SetEnabled(add && static_cast<bool>(RegisteredImportDataHook()));
    GroupMenuItem("Удалить группу")->SetEnabled(remove);
    for (const char* caption : {"Закрыть все услуги выбранной группы", "Открыть все услуги выбранной группы",
                                "Изменить цену услуг для группы"})
        GroupMenuItem(caption)->SetEnabled(edit);
}

// ---- helpers

std::string Tfr_uslugiPriceWork::ClinicLiteralLine() const {
    return "set @idglobal_Clinic=" + TmySQL_Work::Quoted(RowText("idglobal_Clinic")) + ";";
}

void Tfr_uslugiPriceWork::ExecShow(const std::string& batch) {
    SQLWork->SetRemoteServer(server_);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

// ---- services

void Tfr_uslugiPriceWork::EditService(int mode) {
    if (mode == 3) {
        const std::string key = RowText("gl_ID_SVC_SERVICES");
        if (key.empty()) return;
        // a group is deleted through the group commands, not as a service
        if (RowIsGroup()) {
            vcl::MessageDlg("Группа удаляется командой дерева групп \"Удалить группу\".", vcl::mtWarning, vcl::mbOK);
            return;
        }
        if (vcl::MessageDlg("Вы действительно хотите удалить услугу?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
            return;
        rtl::TStringList sql;
        sql.Add("declare @gl_id_svc_services uniqueidentifier;");
        sql.Add("declare @idglobal_Clinic uniqueidentifier;");
        sql.Add("set @gl_id_svc_services=" + TmySQL_Work::Quoted(key) + ";");
        sql.Add(ClinicLiteralLine());
        sql.Add("exec dbo.prsys_admin_services_dellService @gl_id_svc_services, @idglobal_Clinic;");
        SQLWork->SetRemoteServer(server_);
        SQLWork->ExecSQL(sql.Text()); // errors are collected, not shown
        ClearServiceSelection();
        RefreshServices();
        return;
    }
    if (!ServiceEditor) return;
    ServiceEditorRequest request;
    request.mode = mode;
    if (mode == 2) {
        request.serviceKey = RowText("ID_SVC_SERVICES");
        if (request.serviceKey.empty() || RowIsGroup()) return;
        request.globalKey = RowText("gl_id_svc_services");
    } else {
        request.groupKey = GroupsTree->GetSelectedID();
    }
    SQLWork->SetRemoteServer(server_);
    request.clinicKey = SQLWork->GetClinicID();
    ServiceEditor(*this, request);
    ClearServiceSelection();
    RefreshServices();
}

void Tfr_uslugiPriceWork::CopyService() {
    const std::string key = RowText("gl_id_svc_services");
    if (key.empty()) return;
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @gl_id_svc_services uniqueidentifier;");
    sql.Add(ClinicLiteralLine());
    sql.Add("set @gl_id_svc_services=" + TmySQL_Work::Quoted(key) + ";");
    sql.Add("exec [dbo].[pr_mkcopyService_newGL] @gl_id_svc_services,@idglobal_Clinic;");
    SQLWork->SetRemoteServer(server_);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(sql.Text());
    if (SQLWork->ErrorCount() > 0) vcl::ShowMessage(SQLWork->GetErrorText());
    RefreshServices();
}

void Tfr_uslugiPriceWork::ShowMaterialsOfService() {
    if (clLoadData->State() == data::TDataSetState::dsInsert || RowIsGroup()) return;
    const std::string key = RowText("ID_SVC_SERVICES");
    if (key.empty() || !MaterialsOfService) return;
    MaterialsOfService(*this, key);
    int recNo = 0;
    common::Quietly([&] { recNo = clLoadData->RecNo(); });
    RefreshServices();
    common::Quietly([&] {
        if (recNo > 0) clLoadData->SetRecNo(recNo);
    });
}

void Tfr_uslugiPriceWork::ShowPriceHistory() {
    const int key = rtl::StrToIntDef(RowText("ID_SVC_SERVICES"), 0);
    if (key == 0) return;
    vcl::TForm form(nullptr);
    PrepareWindow(form, "История изменения цен", true);
    auto* history = new common::Tfr_historyofPServices(&form);
    history->RemoteServer = server_;
    history->LoadHistory(key);
    ShowDialog(form);
}

void Tfr_uslugiPriceWork::ShowNameHistory() {
    const int key = rtl::StrToIntDef(RowText("ID_SVC_SERVICES"), 0);
    if (key == 0) return;
    vcl::TForm form(nullptr);
    PrepareWindow(form, "История изменения наименования услуги", true);
    auto* history = new common::Tfr_historyofNServices(&form);
    history->RemoteServer = server_;
    history->LoadHistory(key);
    ShowDialog(form);
}

void Tfr_uslugiPriceWork::ShowIncomeDistribution() {
    const int key = rtl::StrToIntDef(RowText("ID_SVC_SERVICES"), 0);
    if (key == 0) return;
    vcl::TForm form(nullptr);
    auto* income = new Tfr_uslRaspred(&form);
    income->ServiceKey = key;
    income->SetRemoteServer(server_);
    income->LoadData();
    income->Operator()->SetRemoteServer(server_);
    income->Operator()->Login = operator_->Login;
    income->Operator()->Password = operator_->Password;
    ShowDialog(form);
    RefreshServices();
}

void Tfr_uslugiPriceWork::ShowExtendedHistory() {
    const std::string key = RowText("gl_id_svc_Services");
    if (key.empty()) return;
    vcl::TForm form(nullptr);
    PrepareWindow(form, "История изменения услуги", true);
    auto* history = new common::Tmk_HistoryServicePrice(&form);
    history->RemoteServer = server_;
    history->ServiceKey = key;
    history->ClinicKey = RowText("idglobal_Clinic");
    history->SetListCaption("История изменения услуги");
    history->LoadData();
    ShowDialog(form);
}

void Tfr_uslugiPriceWork::RecalcService() {
    rtl::TStringList sql;
    sql.Add("declare @gl_id_svc_services uniqueidentifier;");
    sql.Add("declare @idglobal_clinic uniqueidentifier;");
    sql.Add("set @gl_id_svc_services=" + TmySQL_Work::Quoted(RowText("gl_id_svc_services")) + ";");
    sql.Add("set @idglobal_clinic=" + TmySQL_Work::Quoted(RowText("idglobal_Clinic")) + ";");
    sql.Add("exec [dbo].[prsysglobal_RecalcServicePrice] @gl_id_svc_services,@idglobal_Clinic;");
    SQLWork->SetRemoteServer(server_);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQLCollect(sql.Text());
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    RefreshServices();
}

void Tfr_uslugiPriceWork::SetPharmacyService(bool cardWriteOff) {
    const std::string key = RowText("gl_id_svc_services");
    if (key.empty() || RowIsGroup()) return;
    const char* question = cardWriteOff
                               ? "Вы действительно хотите переназначить услугу для учета материалов в карте клиента?"
                               : "Вы действительно хотите переназначить услугу?";
    if (vcl::MessageDlg(question, vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    rtl::TStringList sql;
    sql.Add("declare @gl_id_svc_service uniqueidentifier;");
    sql.Add("set @gl_id_svc_service=" + TmySQL_Work::Quoted(key) + ";");
    sql.Add(cardWriteOff ? "exec dbo.prsys_admin_settings_save_service_cardapteka @gl_id_svc_service;"
                         : "exec dbo.prsys_admin_settings_save_service_apteka @gl_id_svc_service;");
    ExecShow(sql.Text());
    LoadPharmacyServiceId();
    DBGridEh1->Invalidate();
}

void Tfr_uslugiPriceWork::SetUseLoyaltyBonuses(bool allowed) {
    rtl::TStringList sql;
    sql.Add("declare @codesServ nvarchar(max);");
    sql.Add("declare @isActive bit;");
    sql.Add("set @codesServ=" + TmySQL_Work::QuotedN(CodesServOfList(GetSelectedServiceKeys())) + ";");
    sql.Add(std::string("set @isActive=") + (allowed ? "1" : "0") + ";");
    sql.Add("exec dbo.prsys_admin_setServicesToUseUDS @codesServ,@isActive;");
    ExecShow(sql.Text());
    ReloadServices();
}

void Tfr_uslugiPriceWork::AskServiceCostIncrease(bool serviceCost) {
    if (GetSelectedServiceKeys().empty()) return;
    std::string answer = "0";
    if (!vcl::InputQuery("Введите %", "Значение", answer)) return;
    if (answer == "0") return;
    int percent = 0;
    try {
        percent = rtl::StrToInt(answer);
    } catch (const rtl::EConvertError& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        return;
    }
    if (serviceCost)
        IncreaseServiceCost(percent);
    else
        IncreaseWorkCost(percent);
    ReloadServices();
}

void Tfr_uslugiPriceWork::IncreaseCost(const char* procedure, int percent) {
    rtl::TStringList sql;
    sql.Add("declare @codesServ nvarchar(max);");
    sql.Add("declare @idglobal_clinic uniqueidentifier;");
    sql.Add("declare @valueProcent int;");
    sql.Add("set @codesServ=" + TmySQL_Work::QuotedN(CodesServOfList(GetSelectedServiceKeys())) + ";");
    SQLWork->SetRemoteServer(server_);
    sql.Add("set @idglobal_clinic=" + TmySQL_Work::Quoted(SQLWork->GetClinicID()) + ";");
    sql.Add("set @valueProcent=" + std::to_string(percent) + ";");
    sql.Add(std::string("exec  [dbo].[") + procedure + "] @idglobal_Clinic,@codesServ,@valueProcent;");
    ExecShow(sql.Text());
}

void Tfr_uslugiPriceWork::IncreaseWorkCost(int percent) { IncreaseCost("prsys_admin_setServicesIncreesWokrCost", percent); }

void Tfr_uslugiPriceWork::IncreaseServiceCost(int percent) {
    IncreaseCost("prsys_admin_setServicesIncreesServCost", percent);
}

// The status accounting of the marked services, stored through the database (the items once only asked).
void Tfr_uslugiPriceWork::ConfirmStatusOn() {
    const std::string keys = GetSelectedServiceKeys();
    if (keys.empty()) return;
    if (vcl::MessageDlg("Включить выбранным услугам учет статуса?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    rtl::TStringList sql;
    sql.Add("declare @codesServ nvarchar(max);");
    sql.Add("set @codesServ=" + TmySQL_Work::QuotedN(CodesServOfList(keys)) + ";");
    sql.Add("exec dbo.prsys_admin_setServicesHaveStatus @codesServ,1;");
    ExecShow(sql.Text());
    ReloadServices();
}

void Tfr_uslugiPriceWork::ConfirmStatusOff() {
    const std::string keys = GetSelectedServiceKeys();
    if (keys.empty()) return;
    if (vcl::MessageDlg("Выключить выбранным услугам учет статуса?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    rtl::TStringList sql;
    sql.Add("declare @codesServ nvarchar(max);");
    sql.Add("set @codesServ=" + TmySQL_Work::QuotedN(CodesServOfList(keys)) + ";");
    sql.Add("exec dbo.prsys_admin_setServicesHaveStatus @codesServ,0;");
    ExecShow(sql.Text());
    ReloadServices();
}

void Tfr_uslugiPriceWork::ChangeTaxOfSelected() {
    if (RowText("ID_SVC_SERVICES").empty() || RowIsGroup()) return;
    vcl::TForm form(nullptr);
    auto* picker = new common::Tfr_TaxSet(&form);
    picker->SQLWork->SetRemoteServer(server_);
    picker->LoadTaxTypes();
    if (ShowDialog(form) != vcl::mrOk) return;
    std::string keys = GetSelectedServiceKeys();
    if (keys.empty()) keys = "'" + RowText("gl_id_svc_services") + "',";
    rtl::TStringList sql;
    sql.Add("declare @codesServ nvarchar(max);");
    sql.Add("declare @idUser int;");
    sql.Add("declare @id_LIBFPTR_PARAM_TAX_TYPE int;");
    sql.Add("set @codesServ=" + TmySQL_Work::QuotedN(CodesServOfList(keys)) + ";");
    sql.Add("set @idUser=" + std::to_string(operator_->IdDoctor()) + ";");
    sql.Add("set @id_LIBFPTR_PARAM_TAX_TYPE=" + std::to_string(picker->TaxType()) + ";");
    sql.Add("exec dbo.prsys_admin_ChangeTaxServices @codesServ,@id_LIBFPTR_PARAM_TAX_TYPE, @idUser;");
    ExecShow(sql.Text());
    if (SQLWork->ErrorCount() == 0) ReloadServices();
}

void Tfr_uslugiPriceWork::ChangeGroupOfSelected() {
    const std::string service = RowText("ID_SVC_SERVICES");
    if (service.empty() || RowIsGroup() || !ChooseGroup) return;
    const std::string group = ChooseGroup(*this, service);
    if (group.empty()) return;
    std::string keys = GetSelectedServiceKeys();
    if (keys.empty()) keys = "'" + RowText("gl_id_svc_services") + "',";
    rtl::TStringList sql;
    sql.Add("declare @codesServ nvarchar(max);");
    sql.Add("declare @idUser int;");
    sql.Add("declare @idGroupServ int;");
    sql.Add("set @codesServ=" + TmySQL_Work::QuotedN(CodesServOfList(keys)) + ";");
    sql.Add("set @idUser=" + std::to_string(operator_->IdDoctor()) + ";");
    sql.Add("set @idGroupServ=" + std::to_string(rtl::StrToIntDef(group, -1)) + ";");
    sql.Add("exec dbo.prsys_admin_ChangeGroupServices @codesServ,@idGroupServ, @idUser;");
    ExecShow(sql.Text());
    if (SQLWork->ErrorCount() == 0) ReloadServices();
}

void Tfr_uslugiPriceWork::SetDefaultWorkCostChangeType() {
    ExecShow("exec dbo.prsys_admin_ServicesSetDefaultTypeChange;");
    ReloadServices();
}

void Tfr_uslugiPriceWork::ShowServiceCategories() {
    if (!CategoriesPanel) {
        CategoriesPanel = new Tmkp_panelServiceKategors(this);
        CategoriesPanel->SetVisible(false);
    }
    CategoriesPanel->List->RemoteServer = server_;
    CategoriesPanel->List->SQLWork->SetRemoteServer(server_);
    SQLWork->SetRemoteServer(server_);
    CategoriesPanel->SetClinic(SQLWork->GetClinicID());
    CategoriesPanel->SetVisible(true);
    CategoriesPanel->List->LoadData();
}

void Tfr_uslugiPriceWork::ShowCashRegisterGroups() {
    if (!CashRegisterPanel) {
        CashRegisterPanel = new Tmkp_panelFirmaGroups(this);
        CashRegisterPanel->SetVisible(false);
    }
    Tmk_FirmaGroups& list = *CashRegisterPanel->List;
    list.RemoteServer = server_;
    list.SQLWork->SetRemoteServer(server_);
    SQLWork->SetRemoteServer(server_);
    CashRegisterPanel->SetClinic(SQLWork->GetClinicID());
    CashRegisterPanel->SetVisible(true);
    list.LoadModels();
    list.LoadStocks();
    list.LoadData();
}

// ---- imports

void Tfr_uslugiPriceWork::OpenServicesImport() {
    if (ServicesImport) ServicesImport(*this, false);
}

void Tfr_uslugiPriceWork::OpenOtherImport() {
    if (ServicesImport) ServicesImport(*this, true);
}

void Tfr_uslugiPriceWork::OpenDataImport() {
    if (const ImportDataHook& hook = RegisteredImportDataHook()) hook(server_);
}

} // namespace steward
