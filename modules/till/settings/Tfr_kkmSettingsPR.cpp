// The register settings page (Tfr_kkmSettingsPR.h).

#include "modules/till/settings/Tfr_kkmSettingsPR.h"

#include "modules/till/register/TillData.h"
#include "modules/till/settings/Tfr_EditTypeRashKKM.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"
#include "common/kassa/TAtolKassa.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace till {

using common::TmySQL_Work;

namespace {

// A flag's value into its box: 0 clears, 1 ticks, anything else leaves it.
void ShowFlag(vcl::TcxCheckBox& box, int value) {
    if (value == 0) box.SetChecked(false);
    if (value == 1) box.SetChecked(true);
}

// Gives the fallback both for a missing value and for one that ReadInteger refuses with an
// exception. For example, "Kassa" stored as a string value counts as 0, and its box is then
// cleared.
int ReadIntOr(os::TRegistry& reg, const std::string& name, int fallback) {
    try {
        return reg.ValueExists(name) ? reg.ReadInteger(name) : fallback;
    } catch (const rtl::Exception&) {
        return fallback;
    }
}

} // namespace

// The names here are the ones by which the form file refers to its event handlers; renaming a
// handler in only one of the two places breaks the link.
const vcl::TMethodTable<Tfr_kkmSettingsPR>& Tfr_kkmSettingsPR::Methods() {
    static const vcl::TMethodTable<Tfr_kkmSettingsPR> table{
        {"RzToolButton1Click", &Tfr_kkmSettingsPR::RzToolButton1Click},
        {"RzToolButton2Click", &Tfr_kkmSettingsPR::RzToolButton2Click},
        {"RzButton1Click", &Tfr_kkmSettingsPR::RzButton1Click},
        {"btnDriverKvoClick", &Tfr_kkmSettingsPR::btnDriverKvoClick},
        {"btnDriverAptClick", &Tfr_kkmSettingsPR::btnDriverAptClick}};
    return table;
}

// Finds the controls but loads nothing: work_ starts with a null server, so the owner has to set
// one through Work() before calling LoadAll.
Tfr_kkmSettingsPR::Tfr_kkmSettingsPR(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_kkmSettingsPR.vfm", Methods());
    using vcl::FindAs;
    rbFFD10 = FindAs<vcl::TRadioButton>(*this, "rbFFD10");
    rbFFD105 = FindAs<vcl::TRadioButton>(*this, "rbFFD105");
    cbKassa = FindAs<vcl::TcxCheckBox>(*this, "cbKassa");
    cbKKMLeft = FindAs<vcl::TcxCheckBox>(*this, "cbKKMLeft");
    cbKassaARM = FindAs<vcl::TcxCheckBox>(*this, "cbKassaARM");
    cbPodpis = FindAs<vcl::TComboBox>(*this, "cbPodpis");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    btnDriverKvo = FindAs<vcl::TRzButton>(*this, "btnDriverKvo");
    btnDriverApt = FindAs<vcl::TRzButton>(*this, "btnDriverApt");
    rzErrMemo = FindAs<vcl::TRzMemo>(*this, "rzErrMemo");
    clDataKKM = &FindAs<vcl::TClientDataSetComponent>(*this, "clDataKKM")->DataSet();
    clSetKassaSee = &FindAs<vcl::TClientDataSetComponent>(*this, "clSetKassaSee")->DataSet();
    SetAlign(vcl::alClient);
}

Tfr_kkmSettingsPR::~Tfr_kkmSettingsPR() {
    clDataKKM->Close();
    clSetKassaSee->Close();
}

void Tfr_kkmSettingsPR::LoadAll() {
    // Each step has its own try, so an exception in the registry step, for instance, still lets
    // the departments and module parameters load. SQL errors collected in work_ are shown by the
    // steps themselves.
    for (auto step : {&Tfr_kkmSettingsPR::LoadRegistrySettings, &Tfr_kkmSettingsPR::ResetDepartments,
                      &Tfr_kkmSettingsPR::LoadModuleParams}) {
        try {
            (this->*step)();
        } catch (const std::exception& e) {
            vcl::MessageDlg(e.what(), vcl::mtWarning, vcl::mbOK);
        }
    }
}

void Tfr_kkmSettingsPR::LoadRegistrySettings() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    // Reading needs no write access to HKEY_LOCAL_MACHINE. When the key can't be opened, even the
    // defaults are not applied and the controls keep their present state.
    if (!reg.OpenKeyReadOnly(kMainKey)) return;
    std::string format;
    try {
        format = reg.ReadString("KassaFFDVersion");
    } catch (const rtl::Exception&) {
        format = "1"; // a value of another kind
    }
    // Only these two exact texts select a button; any other text leaves both as they were.
    if (format == "1") rbFFD10->SetChecked(true);
    if (format == "1.05") rbFFD105->SetChecked(true);
    ShowFlag(*cbKassa, ReadIntOr(reg, "Kassa", 0));
    ShowFlag(*cbKKMLeft, ReadIntOr(reg, "KKMLeft", 0));
    ShowFlag(*cbKassaARM, ReadIntOr(reg, "KassaARM", 0));
    try {
        cbPodpis->SetItemIndex(ReadIntOr(reg, "kassa_podpis", 0));
    } catch (const std::exception&) {
        // an index outside the list leaves the choice as it is
    }
}

void Tfr_kkmSettingsPR::SaveRegistrySettings() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    // OpenKey asks for write access here, which an ordinary Windows account usually lacks under
    // HKEY_LOCAL_MACHINE; in that case none of the values is written.
    if (!reg.OpenKey(kMainKey, false)) return;
    // With neither button checked an empty text is stored, which LoadRegistrySettings matches to
    // neither format.
    reg.WriteString("KassaFFDVersion", rbFFD10->Checked() ? "1" : rbFFD105->Checked() ? "1.05" : "");
    reg.WriteInteger("Kassa", cbKassa->Checked() ? 1 : 0);
    reg.WriteInteger("KKMLeft", cbKKMLeft->Checked() ? 1 : 0);
    reg.WriteInteger("KassaARM", cbKassaARM->Checked() ? 1 : 0);
    // An empty choice has the index -1 and is stored as 0, so the next load selects the first
    // item; an index of 2 comes back as 2.
    reg.WriteInteger("kassa_podpis", cbPodpis->ItemIndex() < 0 ? 0 : cbPodpis->ItemIndex());
}

void Tfr_kkmSettingsPR::RzButton1Click(vcl::TObject*) {
    SaveRegistrySettings();
}

void Tfr_kkmSettingsPR::ResetDepartments() {
    clSetKassaSee->Close();
    // The check in each statement makes it repeatable, which matters because both LoadAll and the
    // toolbar button come through here. The VALUES lists name no columns, so they depend on the
    // number and order of the table's columns.
    for (const char* row : {"IF NOT EXISTS (SELECT 1 FROM dbo.AA_KKMSETT WHERE IdKKMModul='AP') "
                            "INSERT INTO dbo.AA_KKMSETT VALUES ('AP',1, 2) ",
                            "IF NOT EXISTS (SELECT 1 FROM dbo.AA_KKMSETT WHERE IdKKMModul='VK') "
                            "INSERT INTO dbo.AA_KKMSETT VALUES ('VK',3, 4) "}) {
        // Cleared for each statement, so the count below belongs to this one alone; an error on
        // the 'AP' row is shown and the 'VK' row is still tried.
        work_->Errors().Clear();
        work_->ExecSQL(row);
        if (work_->ErrorCount() > 0) work_->ShowErrors();
    }
    work_->Errors().Clear();
    // Read after the inserts, so that rows just added appear in the grid at once.
    work_->OpenQuery("SELECT * FROM dbo.AA_KKMSETT", "clSetKassaSee", *clSetKassaSee);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void Tfr_kkmSettingsPR::RzToolButton2Click(vcl::TObject*) {
    ResetDepartments();
}

void Tfr_kkmSettingsPR::LoadModuleParams() {
    work_->Errors().Clear();
    work_->OpenQuery("exec dbo.prsys_SeeListParametersKKM_Moduls  ", "clDataKKM", *clDataKKM);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void Tfr_kkmSettingsPR::RzToolButton1Click(vcl::TObject*) {
    vcl::TForm form(this);
    form.SetName("frmEditTypeRash");
    // The form owns the editor and frees it when it goes out of scope at the end of this method,
    // so the editor must not be deleted here.
    auto* editor = new Tfr_EditTypeRashKKM(&form);
    editor->SetParent(&form);
    editor->SizeOwnerForm(30, 30);
    editor->SetAlign(vcl::alClient);
    // The editor has a TmySQL_Work of its own that starts without a server, so it needs this
    // page's server before its two loads.
    editor->Work().SetRemoteServer(work_->RemoteServer());
    // ModuleId is taken from the current row of the module grid's data set and has to be set
    // before LoadData, which selects by it.
    if (clDataKKM->Active() && !clDataKKM->IsEmpty() && !clDataKKM->FieldByName("idModulSystem").IsNull())
        editor->ModuleId = clDataKKM->FieldByName("idModulSystem").AsString();
    editor->LoadData();
    editor->LoadLookups();
    form.SetCaption("Редактирование");
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetPosition(vcl::poMainFormCenter);
    // The editor writes to the database only on its OK path, so after Cancel the list is still
    // current and is not read again.
    if (form.ShowModal() == vcl::mrOk) LoadModuleParams();
}

void Tfr_kkmSettingsPR::AddLogLine(const std::string& text) {
    // Inserting at index 0 keeps the newest line first; a line looks like "09:03:07 > Грузим
    // данные...".
    Log.Insert(0, rtl::FormatDateTime("hh:nn:ss", rtl::Now()) + " > " + text);
}

void Tfr_kkmSettingsPR::btnDriverKvoClick(vcl::TObject*) {
    SetupDriverForModule("kvo");
}

void Tfr_kkmSettingsPR::btnDriverAptClick(vcl::TObject*) {
    SetupDriverForModule("apt");
}

// Takes the module's stored settings through a temporary driver object: they are loaded from the
// database, applied to the driver, edited in its own properties dialog, read back and saved. Each
// stage catches its own exceptions and logs them, so none of them escapes to the button handler.
void Tfr_kkmSettingsPR::SetupDriverForModule(const std::string& moduleCode) {
    auto kassa = std::make_unique<common::TAtolKassa>(nullptr);
    AddLogLine("Грузим данные...");
    std::string settings;
    try {
        settings = work_->LoadKkmSettingsByModul(moduleCode);
    } catch (const std::exception& e) {
        AddLogLine(std::string("Ошибка загрузки настроек ... ") + e.what());
    }
    AddLogLine("Грузим свойства...");
    try {
        kassa->ApplyDeviceSettings(settings);
    } catch (const std::exception& e) {
        AddLogLine(std::string("Ошибка prLoadSettings ... ") + e.what());
    }
    AddLogLine("Показываем диалог свойств...");
    try {
        kassa->ShowProperties();
    } catch (const std::exception& e) {
        AddLogLine(std::string("Ошибка ShowProperties ... ") + e.what());
    }
    std::string next;
    try {
        next = kassa->GetDeviceSettings();
    } catch (const std::exception& e) {
        AddLogLine(std::string("Ошибка _AtolKassa.fn_getKKMSettings ... ") + e.what());
    }
    // the settings may carry addresses and passwords: the log names the module only
    AddLogLine("Строка - SaveMyValues ... " + moduleCode);
    try {
        // The driver number goes along with the settings because SaveMyValues stores it with them
        // and also prepares the batch differently for driver 10.
        SaveMyValues(moduleCode, next, kassa->_DriverNumber);
    } catch (const std::exception& e) {
        AddLogLine(std::string("Ошибка SaveMyValues ... ") + e.what());
    }
    const auto& operations = kassa->OperationLog();
    // Walking backwards while inserting at 0 keeps the driver's own order: for the operations A, B
    // it inserts B, then A, and the log begins A, B, ahead of the lines written above.
    for (int i = operations.Count() - 1; i >= 0; --i) Log.Insert(0, operations[i]);
    if (kassa->_ErrorCounts() > 0) {
        rzErrMemo->SetVisible(true);
        // SetText replaces everything in the memo, so it has to run before the log lines are
        // inserted above the error text.
        rzErrMemo->SetText(kassa->fn_GetErrorMessages());
    }
    for (int i = Log.Count() - 1; i >= 0; --i) rzErrMemo->Lines().Insert(0, Log[i]);
}

void Tfr_kkmSettingsPR::SaveMyValues(const std::string& moduleCode, const std::string& settings, int driverVersion) {
    // Both texts go through Quoted so that quotes inside the settings can't end the SQL literal;
    // the version is an int and needs no quoting. The clinic is determined on the database side by
    // dbo.getClinicID().
    std::string batch = TmySQL_Work::Lines(
        {"declare @idglobal_clinic uniqueidentifier;", "declare @modul nvarchar(50);",
         "declare @Properts nvarchar(max); ", "declare @Vers int;", "set @idglobal_clinic=dbo.getClinicID();",
         "set @modul=" + TmySQL_Work::Quoted(moduleCode) + ";", "set @Properts=" + TmySQL_Work::Quoted(settings) + ";",
         "set @Vers=" + std::to_string(driverVersion) + ";",
         "exec dbo.pr_kkm_saveParamsNew @idglobal_clinic,@modul,@Properts,@Vers;"});
    // The cleaned text replaces batch itself, so the search further down compares the error with
    // exactly what was sent.
    if (driverVersion == 10) batch = common::CleanText(batch);
    work_->Errors().Clear();
    work_->ExecSQL(batch);
    if (work_->ErrorCount() == 0) return;
    // the failure is shown without the batch, which holds the settings text
    const std::string error = work_->GetErrorText();
    const auto at = error.find(batch);
    work_->Errors().Clear();
    // Everything from the start of the batch onwards is cut off, including any text after it: an
    // error reading "Timeout expired" followed by a line break and the batch is shown as "Timeout
    // expired". Trim removes the line break left at the cut.
    work_->Errors().Add(at == std::string::npos ? error : rtl::Trim(error.substr(0, at)));
    work_->ShowErrors();
}

} // namespace till
