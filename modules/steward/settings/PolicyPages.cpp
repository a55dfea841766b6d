#include "modules/steward/settings/PolicyPages.h"

#include "modules/steward/settings/SettingsLists.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TCheckDataList.h"
#include "common/frames/Tfr_cfgsEData.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

namespace {

// A GUID text as the key of a row, empty for none.
bool HasValue(data::TClientDataSet& ds, const std::string& field) {
    if (!ds.Active() || ds.IsEmpty()) return false;
    const data::TField* f = ds.FindField(field);
    return f && !f->IsNull() && !f->AsString().empty();
}

} // namespace

// ---- module parameters

Tfr_EditModulParametrValue::Tfr_EditModulParametrValue(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditModulParametrValue.vfm");
}

void Tfr_EditModulParametrValue::SetDataSource(data::TDataSource* source) {
    vcl::FindAs<vcl::TcxDBLabel>(*this, "edName")->SetDataSource(source);
    vcl::FindAs<vcl::TcxDBMemo>(*this, "edValue")->SetDataSource(source);
}

TPoliticsOfModul::TPoliticsOfModul(vcl::TWinControl* owner, std::string idModul)
    : Tfr_listSystemModuls(owner), IdModul(std::move(idModul)),
      editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clParametrsOfModul";
    EditProviderName = "clEditParametrOfModul";
    RzToolButton1->SetVisible(false);
    RzToolButton3->SetVisible(false);
    Editor = new Tfr_EditModulParametrValue(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    SetFixedColumns(*DBGridEh1, {{"NameCfgParametr", "Параметр", 250}, {"ValueParametr", "Значение", 80}});
}

TPoliticsOfModul::~TPoliticsOfModul() {
    Editor->SetDataSource(nullptr);
}

void TPoliticsOfModul::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @idModul uniqueidentifier;",
                                        "set @idModul=" + TmySQL_Work::Quoted(IdModul) + ";",
                                        "exec dbo.prsys_admin_ParametrsOfModul @idModul;"}));
    Tfr_listSystemModuls::LoadData();
}

void TPoliticsOfModul::EditRecord(int mode) {
    if (mode != 2) return;
    const std::string id = CurrentText(*this, "idmenu_param");
    if (id.empty()) return;
    EditSQL.SetText(TmySQL_Work::Lines({"declare @newid uniqueidentifier;", "set @newid=" + TmySQL_Work::Quoted(id) + ";",
                                        "select * from cfg_menuparametrs_configsettings ", "where idmenu_param=@newid;"}));
    Editor->SetDataSource(editSource_.get());
    TableName = "cfg_menuparametrs_configsettings";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    Tfr_listSystemModuls::EditRecord(2);
}

// ---- the price-category policy

TPoliticsCategorPriceMaterials::TPoliticsCategorPriceMaterials(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), categors_(std::make_unique<data::TClientDataSet>()),
      yesNo_(std::make_unique<data::TClientDataSet>()), default_(std::make_unique<data::TClientDataSet>()),
      fixPrice_(std::make_unique<data::TClientDataSet>()) {
    LoadProviderName = "clModulsPricePolitics";
    RzToolButton1->SetVisible(false);
    RzToolButton3->SetVisible(false);
    Editor = new common::Tfr_cfgsEData(rzEditPanel);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    Editor->dsCategors->SetDataSet(categors_.get());
    Editor->dsYesNo->SetDataSet(yesNo_.get());
    Editor->dsDefault->SetDataSet(default_.get());
    Editor->dsFixPrice->SetDataSet(fixPrice_.get());
}

TPoliticsCategorPriceMaterials::~TPoliticsCategorPriceMaterials() {
    // the editor's sources let go of the datasets before these go
    Editor->dsCategors->SetDataSet(nullptr);
    Editor->dsYesNo->SetDataSet(nullptr);
    Editor->dsDefault->SetDataSet(nullptr);
    Editor->dsFixPrice->SetDataSet(nullptr);
}

void TPoliticsCategorPriceMaterials::ConfigureGrid() {
    SQLWork->SetRemoteServer(RemoteServer);
    DBGridEh1->ClearColumns();
    data::TClientDataSet columns;
    SQLWork->OpenQuery("exec  dbo.prsys_admin_generateGridTable", "dsclsdews12", columns);
    if (SQLWork->ErrorCount() > 0) {
        SQLWork->ShowErrors();
    } else {
        for (columns.First(); !columns.Eof(); columns.Next()) {
            auto& column = DBGridEh1->AddColumn(columns.FieldByName("FieldName").AsString());
            column.SetWidth(columns.FieldByName("ColWidth").AsInteger());
            column.SetTitleButton(columns.FieldByName("TitleButton").AsBoolean());
            column.SetTitleCaption(columns.FieldByName("TitleCaption").AsString());
            column.SetAutoFitColWidth(columns.FieldByName("AutoWidth").AsBoolean());
        }
    }
    SQLWork->OpenQuery("select * from cfgmat_listCategors", "clspListCategors", *categors_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    SQLWork->OpenQuery("select * from cfgmat_listYesNo", "clspListYesNo", *yesNo_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void TPoliticsCategorPriceMaterials::LoadData() {
    LoadSQL.SetText("exec dbo.prsys_admin_cfg_sys_getDataModulsParams;");
    Tfr_listSystemModuls::LoadData();
}

namespace {

std::string ModuleAndParam(const std::string& module, const std::string& param) {
    return TmySQL_Work::Lines({"declare @idsysmodul uniqueidentifier;", "declare @idparam uniqueidentifier;",
                               "set @idsysmodul=" + TmySQL_Work::Quoted(module) + ";",
                               "set @idparam=" + TmySQL_Work::Quoted(param) + ";",
                               "exec dbo.prsys_getParamofModulDefault @idsysmodul,@idparam;"});
}

} // namespace

void TPoliticsCategorPriceMaterials::EditRecord(int mode) {
    if (mode != 2) return;
    if (!CurrentDataSet() || CurrentDataSet()->IsEmpty()) return;
    IdSysModul = CurrentText(*this, "idsysModul");
    Par1 = CurrentText(*this, "Par1");
    Par2 = CurrentText(*this, "Par2");
    Par3 = CurrentText(*this, "Par3");
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->OpenQuery(ModuleAndParam(IdSysModul, Par1), "clEditDefaultData", *default_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    SQLWork->OpenQuery(ModuleAndParam(IdSysModul, Par3), "clEditFixPriceDefaultData", *fixPrice_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    common::TCheckDataList& list = *Editor->CheckDataList;
    list.SetServer(RemoteServer);
    list.ItemsTable = "cfgmat_ListCategors";
    list.KeyField = "idCategor";
    list.CaptionField = "NameCategor";
    list.ProcedureName = "dbo.prsys_admin_settings_set_cfgsysmodulsValues";
    list.LinkTable = "cfg_sys_ParametrsModulsValues";
    list.LinkKeyName = "ValueParam";
    list.Parametrs().Clear();
    list.Parametrs().Add("idsysModul", IdSysModul);
    list.Parametrs().Add("idparam", Par2);
    list.Work().Errors().Clear();
    list.LoadItems();
    if (list.Work().ErrorCount() > 0) list.Work().ShowErrors();
    // the page edits its own datasets: the list frame's edit dataset is not opened
    rzLabelEdPan1->SetCaption("Редактирование");
    SetEditMode(true);
}

std::string TPoliticsCategorPriceMaterials::SingleValueBatch(const std::string& param, const std::string& value) const {
    // XACT_ABORT covers the errors that end the batch before the CATCH could see them
    return TmySQL_Work::Lines({"set xact_abort on;", "declare @idsysModul uniqueidentifier;",
                               "declare @idparam uniqueidentifier;", "declare @ValueParam uniqueidentifier;",
                               "declare @save_error nvarchar(2048);",
                               "set @idsysModul=" + TmySQL_Work::Quoted(IdSysModul) + ";",
                               "set @idparam=" + TmySQL_Work::Quoted(param) + ";",
                               "set @ValueParam=" + TmySQL_Work::Quoted(value) + ";", "begin try",
                               "begin transaction;",
                               "exec dbo.prsys_admin_settings_set_cfgsysmodulsValues_del @idsysModul, @idparam;",
                               "exec dbo.prsys_admin_settings_set_cfgsysmodulsValues @idsysModul, @idparam, @ValueParam;",
                               "commit transaction;", "end try", "begin catch",
                               "if @@trancount > 0 rollback transaction;", "set @save_error=error_message();",
                               "raiserror('%s', 16, 1, @save_error);", "end catch;", "set xact_abort off;"});
}

void TPoliticsCategorPriceMaterials::SaveSingleValue(const std::string& param, data::TClientDataSet& values) {
    // none chosen: the stored value stays
    if (!HasValue(values, "ValueParam")) return;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(SingleValueBatch(param, values.FieldByName("ValueParam").AsString()));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void TPoliticsCategorPriceMaterials::SaveEditData() {
    Editor->PostMainData();
    common::TCheckDataList& list = *Editor->CheckDataList;
    list.Work().Errors().Clear();
    if (!list.SaveLinks()) list.Work().ShowErrors();
    Editor->PostFixPriceData();
    SaveSingleValue(Par1, *default_);
    SaveSingleValue(Par3, *fixPrice_);
    HideEditPanel();
    RefreshData();
}

// ---- tax types

TSettingsTaxSpr::TSettingsTaxSpr(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clTaxTypes";
    SetShowEditButtons(false);
    LoadSQL.SetText("exec [dbo].[prsys_admin_LIBFPTR_PARAM_TAX_TYPE];");
    SetFixedColumns(*DBGridEh1,
                    {{"id_LIBFPTR_PARAM_TAX_TYPE", "Id", 60}, {"text_LIBFPTR_PARAM_TAX_TYPE", "Значение", 80}});
}

// ---- the prescription-code generator

Tfr_editGeneratorRecept::Tfr_editGeneratorRecept(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_editGeneratorRecept.vfm");
}

void Tfr_editGeneratorRecept::SetDataSource(data::TDataSource* source) {
    for (const char* name : {"ed_current_year", "ed_current_id", "ed_min_id", "ed_max_id", "ed_count_digits"})
        vcl::FindAs<vcl::TcxDBTextEdit>(*this, name)->SetDataSource(source);
}

TPoliticsGeneratorReceptCodes::TPoliticsGeneratorReceptCodes(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clGeneratorRecept";
    EditProviderName = "clEditGeneratorRecept";
    RzToolButton3->SetVisible(false);
    LoadSQL.SetText("exec  dbo.prsys_list_cfg_generator_prescriptions_drugs;");
    Editor = new Tfr_editGeneratorRecept(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    SetEditPanelSize(400, 250);
    Editor->SetAlign(vcl::alClient);
    SetFixedColumns(*DBGridEh1, {{"current_year", "Год", 80},
                                 {"current_id", "Текущее значение", 80},
                                 {"min_id", "Пределы|min", 80},
                                 {"max_id", "Пределы|max", 80},
                                 {"count_digits", "Число цифр в коде", 80}});
}

TPoliticsGeneratorReceptCodes::~TPoliticsGeneratorReceptCodes() {
    Editor->SetDataSource(nullptr);
}

void TPoliticsGeneratorReceptCodes::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return;
    int year = rtl::YearOf(rtl::Date());
    if (mode == 2) {
        const std::string selected = CurrentText(*this, "current_year");
        if (selected.empty()) return;
        year = std::stoi(selected);
    }
    TableName = "cfg_generator_prescriptions_drugs";
    KeyFieldName = "current_year";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    Editor->SetDataSource(editSource_.get());
    EditSQL.SetText(TmySQL_Work::Lines({"declare @current_year int;", "set @current_year=" + std::to_string(year) + ";",
                                        "select * from [dbo].[cfg_generator_prescriptions_drugs] ",
                                        "where current_year=@current_year;"}));
    Tfr_listSystemModuls::EditRecord(mode);
    if (mode == 1 && clEditData->Active()) clEditData->Append();
}

} // namespace steward
