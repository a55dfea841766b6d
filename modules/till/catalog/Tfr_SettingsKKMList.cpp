// The register models list (Tfr_SettingsKKMList.h).

#include "modules/till/catalog/Tfr_SettingsKKMList.h"

#include "modules/till/catalog/Tfr_EditKKMName.h"
#include "modules/till/register/TillData.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"
#include "common/frames/MarkSquares.h"
#include "common/kassa/TAtolKassa.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <array>

namespace till {

using common::TmySQL_Work;

namespace {
// Lists the clinic's register models and lets a user edit them, set a module's default one and
// configure the driver. LoadData and EditRecord fill in a provider name and SQL text, then hand
// over to the base list frame, which opens the data. The selected row is addressed by its idkkm,
// read through CurrentKey. The editing row lives in clEditData, shared by the edit panel and by
// ConfigureDriver, which writes into it only while it is being edited or inserted. This constant
// links the image list built in the constructor to the mark drawn in the grid.
constexpr int kDefaultMark = 8;

// A null field becomes an empty string, so callers can test for a missing value with empty()
// alone.
std::string FieldText(data::TDataSet& ds, const char* field) {
    const auto& f = ds.FieldByName(field);
    return f.IsNull() ? std::string() : f.AsString();
}
} // namespace

Tfr_SettingsKKMList::Tfr_SettingsKKMList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("fr_SettingsKKMList");
    Editor = new Tfr_EditKKMName(this);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    Editor->RzButton1->OnClick = [this](vcl::TObject*) { ConfigureClick(); };
    PopupMenu = new vcl::TPopupMenu(this);
    PopupMenu->SetName("PopupMenu1");
    ppItem1 = new vcl::TMenuItem(PopupMenu);
    ppItem1->SetName("ppItem1");
    ppItem1->SetCaption("Установить как ККМ по умолчанию для модуля");
    ppItem1->OnClick = [this](vcl::TObject*) { SetDefaultForModule(); };
    PopupMenu->Items()->Add(ppItem1);
    DBGridEh1->SetPopupMenu(PopupMenu);
    // the marks of the list: image 8 is the default register's
    IMadd1 = new vcl::TImageList(this);
    IMadd1->SetName("IMadd1");
    // The array has nine entries, 0 to 8, so that the green square gets index 8; the silver ones
    // before it only fill the lower indexes and are not drawn by this frame.
    std::array<vcl::TColor, kDefaultMark + 1> marks{};
    marks.fill(vcl::clSilver);
    marks[kDefaultMark] = vcl::clGreen;
    common::AddMarkSquares(*IMadd1, marks);
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) { DrawDefaultMark(rect, dataCol, column, state); };
    SetupGrid();
}

// The draw handler captures this, and the panel's data source may point at clEditData. Both links
// are cut here, before the base class destructor runs, so that no late repaint or data event
// reaches a half-destroyed frame.
Tfr_SettingsKKMList::~Tfr_SettingsKKMList() {
    DBGridEh1->OnDrawColumnCell = nullptr;
    Editor->dsMainData->SetDataSet(nullptr);
}

void Tfr_SettingsKKMList::LoadData() {
    LoadProviderName = "clSettMRsd";
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic=dbo.getClinicID();");
    // The server works out isDefault for each row of the list; DrawDefaultMark reads that column
    // to decide where the green square goes.
    LoadSQL.Add("select *, dbo.fnsys_kkm_checkOnDefault(idmodul, idglobal_Clinic, idkkm) as isDefault from "
                "[dbo].[cfg_kkm_models]");
    LoadSQL.Add("where idglobal_Clinic=@idglobal_Clinic");
    // The base method goes last because it works from the provider name and the SQL lines set
    // above.
    Tfr_listSystemModuls::LoadData();
}

void Tfr_SettingsKKMList::SetupGrid() {
    // The "SGS1" column is recognised by this name in DrawDefaultMark, which paints only the mark
    // there and no text; renaming it here alone would make the marks vanish.
    SetColumns(*DBGridEh1, {{"idModul", "Отношение к модулю", 80},
                            {"SGS1", " ", 24, false},
                            {"kkm_discribtion", "Название ККМ", 150},
                            {"sn_KKM", "Серийный номер", 80},
                            {"kkm_user_name", "Кассир ФИО", 120},
                            {"kkm_user_inn", "Кассир ИНН", 120}});
    Tfr_listSystemModuls::SetupGrid();
}

// Returns an empty string when the list is closed, has no rows or has a null idkkm. EditRecord and
// SetDefaultForModule take that as "nothing selected" and do nothing.
std::string Tfr_SettingsKKMList::CurrentKey() const {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return {};
    return FieldText(*clLoadData, "idkkm");
}

// Mode 1 adds a row and mode 2 edits the selected one; other values are ignored. Both point the
// panel at clEditData and set the table name and the query before the base method is called.
void Tfr_SettingsKKMList::EditRecord(int mode) {
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        // The key is made before the query. No stored row carries a new GUID, so the select gives
        // an empty dataset that still has the table's columns, and the new row is appended to it
        // under this same key.
        const std::string key = SQLWork->NewGUID();
        SQLWork->TableName = "cfg_kkm_models";
        // the edit dataset's provider, as for an edit: without one the new row cannot be read at all
        EditProviderName = "clEddcfgKKMi";
        EditSQL.Clear();
        EditSQL.Add("select * from [dbo].[cfg_kkm_models] ");
        EditSQL.Add("where idkkm=" + TmySQL_Work::Quoted(key));
        Editor->dsMainData->SetDataSet(clEditData);
        Editor->Work().SetRemoteServer(RemoteServer);
        Tfr_listSystemModuls::EditRecord(1);
        // The base call may leave the dataset closed, and appending to a closed dataset would
        // raise an exception.
        if (!clEditData->Active()) return;
        clEditData->Append();
        clEditData->FieldByName("idkkm").SetAsString(key);
        clEditData->FieldByName("idglobal_Clinic").SetAsString(SQLWork->GetClinicID());
        SQLWork->SetDefaultDataSet(clEditData);
        return;
    }
    if (mode != 2) return;
    const std::string key = CurrentKey();
    if (key.empty()) return;
    EditProviderName = "clEddcfgKKMi";
    EditSQL.Clear();
    EditSQL.Add("select * from  [dbo].[cfg_kkm_models]  ");
    EditSQL.Add("where idkkm=" + TmySQL_Work::Quoted(key));
    Editor->dsMainData->SetDataSet(clEditData);
    SQLWork->TableName = "cfg_kkm_models";
    SQLWork->SetDefaultDataSet(clEditData);
    Tfr_listSystemModuls::EditRecord(2);
    // Puts the row into the edit state at once; ConfigureDriver stores the driver's settings and
    // the serial number only in that state or in the insert state.
    if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
}

// Copies the module, clinic and register keys of the current row into T-SQL variables and passes
// them to the stored procedure. The list is reloaded afterwards, even after an error, because
// isDefault is computed by the server and other rows may have lost their mark.
void Tfr_SettingsKKMList::SetDefaultForModule() {
    if (CurrentKey().empty()) return;
    auto& row = *clLoadData;
    SQLWork->SetRemoteServer(RemoteServer);
    // Clearing old errors first makes the count checked below belong to this command alone.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idmodul nvarchar(10);", "declare @idglobal_Clinic uniqueidentifier;",
                                         "declare @idkkm uniqueidentifier;",
                                         "set @idmodul=" + TmySQL_Work::Quoted(FieldText(row, "idModul")) + ";",
                                         "set @idglobal_clinic=" + TmySQL_Work::Quoted(FieldText(row, "idglobal_Clinic")) +
                                             ";",
                                         "set @idkkm=" + TmySQL_Work::Quoted(FieldText(row, "idkkm")) + ";",
                                         "exec dbo.prsys_kkm_setDefaultidKKMForModul  @idmodul,@idglobal_Clinic,@idkkm;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    RefreshData();
}

void Tfr_SettingsKKMList::ConfigureClick() {
    vcl::ShowMessage("Настройки ккм");
    ConfigureDriver();
}

// Load, apply and show each catch their own failure, so the driver's dialog is still tried when
// stored settings cannot be read; in that case the settings text is simply empty.
void Tfr_SettingsKKMList::ConfigureDriver() {
    auto kassa = std::make_unique<common::TAtolKassa>(nullptr);
    std::string settings;
    SQLWork->SetRemoteServer(RemoteServer);
    try {
        settings = SQLWork->LoadKkmSettings(CurrentKey());
    } catch (const std::exception& e) {
        vcl::ShowMessage(e.what());
    }
    try {
        kassa->ApplyDeviceSettings(settings);
    } catch (const std::exception& e) {
        vcl::ShowMessage(e.what());
    }
    try {
        kassa->ShowProperties();
    } catch (const std::exception&) {
        // the driver's own dialog: a failure leaves the settings as they were
    }
    const auto state = clEditData->State();
    // Without a row in edit or insert state the dialog has been shown but nothing is written;
    // setting a field in another state would raise an exception.
    if (state != data::TDataSetState::dsEdit && state != data::TDataSetState::dsInsert) return;
    clEditData->FieldByName("kkmProperts").SetAsString(common::CleanText(kassa->GetDeviceSettings()));
    const std::string serial = kassa->_SN();
    Editor->RzLabel2->SetCaption("Серийный номер ККМ: " + serial);
    clEditData->FieldByName("sn_KKM").SetAsString(serial);
}

void Tfr_SettingsKKMList::DrawDefaultMark(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                          unsigned state) {
    if (!column || column->FieldName() != "SGS1") {
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    data::TDataSet* ds = DBGridEh1->DataSet();
    bool isDefault = false;
    // This runs while the grid paints, so a failed read of isDefault is treated as "not the
    // default" instead of breaking the repaint.
    try {
        if (ds && ds->Active() && !ds->IsEmpty() && !ds->FieldByName("isDefault").IsNull())
            isDefault = ds->FieldByName("isDefault").AsBoolean();
    } catch (const std::exception&) {
        isDefault = false;
    }
    if (isDefault) IMadd1->Draw(DBGridEh1->Canvas(), rect.Left + 1, rect.Top + 1, kDefaultMark);
}

} // namespace till
