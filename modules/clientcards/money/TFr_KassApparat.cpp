/*
 * Runs the register pane for one client's document: it loads the positions and their sum, takes
 * the payment, prints a sale, deposit or return receipt and records the closed receipt in the
 * database. The row in clInfCheck carries the sums and the operation kind from PrepCheckDATA
 * through SetOperationKind and PostCash to RzButton1Click, which picks the receipt from them.
 * Device settings and the document have to be loaded before that, and printing goes on only with
 * KKMStatus 0. A closed receipt is written to the journal before its SQL batch is tried; pending_
 * and done_ then keep the button from printing another receipt for it. The outer print methods
 * catch driver errors and use their `open` flag to decide whether a receipt has to be cancelled.
 */
#include "modules/clientcards/money/TFr_KassApparat.h"

#include "modules/clientcards/money/ReceiptRecord.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/ReceiptJournal.h"
#include "common/kassa/TAtolKassa.h"
#include "common/kassa/Tmknew_KKM.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;
using data::TClientDataSet;

// Row background for a position whose price times count does not give its sum, see PositionColour.
constexpr int kHighlight = 0xC7C7FE;
// Background of the cash box once PostCash has accepted an amount that covers the sale; the box is
// disabled at the same moment.
constexpr int kCashPosted = 0xDFFFFF;
constexpr int kKeyEnter = 13;

// A freshly inserted row counts as well as an edited one. Callers ask this before Post, and before
// Edit so that a row still being inserted keeps its insert state.
bool Editing(const TClientDataSet& ds) {
    return ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert;
}

// A null value reads as zero, and so does a field the dataset does not have, so sums can be
// subtracted without checks. The price of that is that a mistyped field name shows up as a zero
// amount, not as an exception.
rtl::Currency Money(const TClientDataSet& ds, const char* field) {
    const auto* f = ds.FindField(field);
    if (!f || f->IsNull()) return {};
    return f->AsCurrency();
}

} // namespace

// Disables the frame's register commands while a receipt command runs; restores them after.
class TFr_KassApparat::BusyScope {
public:
    // Saves the enabled state of the three buttons in list order before switching them off.
    // RzButton1 is not in the list: its handler disables it itself and it must stay off after a
    // receipt, so restoring it here would undo that.
    explicit BusyScope(TFr_KassApparat& f) : f_(f) {
        f_.busy_ = true;
        for (auto* b : {f_.RzButton2, f_.RzButton3, f_.RzButton4}) {
            was_.push_back(b->Enabled());
            b->SetEnabled(false);
        }
    }
    // Runs on an early return and on an exception too, so the pane cannot stay locked. The list
    // must have the same order as in the constructor, because was_ is read by position: if
    // RzButton3 was off before, was_[1] is false and it stays off.
    ~BusyScope() {
        int i = 0;
        for (auto* b : {f_.RzButton2, f_.RzButton3, f_.RzButton4}) b->SetEnabled(was_[static_cast<std::size_t>(i++)]);
        f_.busy_ = false;
    }

private:
    TFr_KassApparat& f_;
    std::vector<bool> was_;
};

TFr_KassApparat::TFr_KassApparat(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Has to come first: the lookups below find the controls this call creates from the form file.
    vcl::ReadFormFile(*this, "TFr_KassApparat.vfm");
    using vcl::FindAs;
    mmLog = FindAs<vcl::TMemo>(*this, "mmLog");
    lbBuyerCaption = FindAs<vcl::TLabel>(*this, "lbBuyerCaption");
    lbBuyer = FindAs<vcl::TLabel>(*this, "lbBuyer");
    lbKassir = FindAs<vcl::TLabel>(*this, "lbKassir");
    lbKassirInn = FindAs<vcl::TLabel>(*this, "lbKassirInn");
    RzLabel2 = FindAs<vcl::TLabel>(*this, "RzLabel2");
    RzButton1 = FindAs<vcl::TButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TButton>(*this, "RzButton2");
    RzButton3 = FindAs<vcl::TButton>(*this, "RzButton3");
    RzButton4 = FindAs<vcl::TButton>(*this, "RzButton4");
    rgKind = FindAs<vcl::TRadioGroup>(*this, "rgKind");
    pnCash = FindAs<vcl::TPanel>(*this, "pnCash");
    lbCash = FindAs<vcl::TLabel>(*this, "lbCash");
    edCash = FindAs<vcl::TCurrencyEdit>(*this, "edCash");
    lbChangeCaption = FindAs<vcl::TLabel>(*this, "lbChangeCaption");
    lbChange = FindAs<vcl::TLabel>(*this, "lbChange");
    pnSale = FindAs<vcl::TPanel>(*this, "pnSale");
    lbSaleCaption = FindAs<vcl::TLabel>(*this, "lbSaleCaption");
    lbSale = FindAs<vcl::TLabel>(*this, "lbSale");
    lbMethod = FindAs<vcl::TLabel>(*this, "lbMethod");
    edSumSale = FindAs<vcl::TCurrencyEdit>(*this, "edSumSale");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    edDepartment = FindAs<vcl::TSpinEdit>(*this, "edDepartment");
    cbElectronic = FindAs<vcl::TCheckBox>(*this, "cbElectronic");
    cbSendToBuyer = FindAs<vcl::TCheckBox>(*this, "cbSendToBuyer");
    edContact = FindAs<vcl::TEdit>(*this, "edContact");
    lbTerminal = FindAs<vcl::TLabel>(*this, "lbTerminal");
    cbTerminal = FindAs<vcl::TComboBox>(*this, "cbTerminal");
    cbItemType = FindAs<vcl::TComboBox>(*this, "cbItemType");
    cbPaymentMode = FindAs<vcl::TComboBox>(*this, "cbPaymentMode");
    cbSMS = FindAs<vcl::TCheckBox>(*this, "cbSMS");
    edSMS = FindAs<vcl::TEdit>(*this, "edSMS");

    RzLabel2->OnClick = [this](vcl::TObject* s) { RzLabel2Click(s); };
    RzButton1->OnClick = [this](vcl::TObject* s) { RzButton1Click(s); };
    RzButton2->OnClick = [this](vcl::TObject* s) { RzButton2Click(s); };
    RzButton3->OnClick = [this](vcl::TObject* s) { RzButton3Click(s); };
    RzButton4->OnClick = [this](vcl::TObject* s) { RzButton4Click(s); };
    rgKind->OnClick = [this](vcl::TObject*) { SetOperationKind(rgKind->ItemIndex()); };
    edCash->OnKeyDown = [this](vcl::TObject* s, int& key, vcl::TShiftState) { CashKeyDown(s, key); };
    // Leaving the box posts the cash just as Enter does. When Enter has already posted it, the row
    // is no longer being edited and PostCash returns at once.
    edCash->OnExit = [this](vcl::TObject*) { PostCash(); };
    edSumSale->OnKeyDown = [this](vcl::TObject* s, int& key, vcl::TShiftState) { SumSaleKeyDown(s, key); };
    cbElectronic->OnClick = [this](vcl::TObject*) { SetElectronicCheck(cbElectronic->Checked()); };
    cbSendToBuyer->OnClick = [this](vcl::TObject*) { SetSendToBuyer(cbSendToBuyer->Checked()); };
    edContact->OnChange = [this](vcl::TObject*) { SetBuyerContact(edContact->Text()); };
    // Leaves the settings row in edit state; PostSettings posts it before a receipt is printed.
    // Without a valid choice the field becomes null, which the SQL batches pass on as NULL.
    cbTerminal->OnChange = [this](vcl::TObject*) {
        const int i = cbTerminal->ItemIndex();
        if (!clSettings->Active()) return;
        if (!Editing(*clSettings)) clSettings->Edit();
        // The combo index can be used for TerminalIds because LoadBankTerminals fills both in one
        // loop. The bounds check covers index -1 (nothing chosen) and a list that was not loaded.
        if (i >= 0 && i < static_cast<int>(TerminalIds.size()))
            clSettings->FieldByName("idTerminal").SetAsString(TerminalIds[static_cast<std::size_t>(i)]);
        else
            clSettings->FieldByName("idTerminal").Clear();
    };

    // sets_ owns the six datasets; the named pointers below only refer to them and must not be
    // deleted.
    for (int i = 0; i < 6; ++i) sets_.push_back(std::make_unique<TClientDataSet>());
    clSettings = sets_[0].get();
    clInfCheck = sets_[1].get();
    clListUslug = sets_[2].get();
    clspkkmItemType = sets_[3].get();
    clspKKMPaymentMode = sets_[4].get();
    clSpListBanksTerms = sets_[5].get();
    dsListUslug_ = std::make_unique<data::TDataSource>(clListUslug);
    DBGridEh1->SetDataSource(dsListUslug_.get());
    // Every column gets the same handler, so a mismatching position is coloured across its whole
    // row. The colour comes from the current record of clListUslug, not from the column.
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i)
        DBGridEh1->Columns(i).OnGetCellParams = [this](vcl::TObject*, bool, vcl::TColCellParamsEh& params) {
            params.Background = PositionColour();
        };

    // With a form as owner the frame sizes that form around itself and becomes its child. With any
    // other owner this is skipped, and CloseModal later has no form to close.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 10);
        form->SetClientHeight(Height() + 20);
        form->SetCaption("Кассовый модуль.");
        SetParent(form);
    }
    SetAlign(vcl::alClient);
    sql_ = std::make_unique<TmySQL_Work>(this);
    CreateSettingsData();
    // The handlers of cbElectronic, cbSendToBuyer and edContact write through kassa_, so nothing
    // above this line may trigger them. The code that creates the register object therefore must
    // not be moved behind code that changes those controls.
    kassa_ = std::make_unique<common::TAtolKassa>(nullptr);
    // Sets the register's flag alone; Electronic is not touched. Before a receipt is opened the
    // print methods copy Electronic over this value.
    kassa_->_isElectronic = true;
    ByKKM = false;
}

TFr_KassApparat::~TFr_KassApparat() {
    // The data source and the datasets are members and are destroyed before the base frame. The
    // grid has to let go of them first, or it would be left with a pointer to a destroyed source.
    DBGridEh1->SetDataSource(nullptr);
}

// ---------------------------------------------------------------- inputs

void TFr_KassApparat::SetClientId(const std::string& id) {
    IdClient = id;
    lbBuyer->SetCaption(id);
}

// Keeps the member, the check box and the register object equal, whether the host or a click
// started the change. The comparison stops the loop of the box's handler calling back in here: on
// that second pass the box already has the value.
void TFr_KassApparat::SetElectronicCheck(bool v) {
    Electronic = v;
    if (cbElectronic->Checked() != v) cbElectronic->SetChecked(v);
    kassa_->_isElectronic = v;
}

// Same three-way update as SetElectronicCheck. The value also decides whether PrintShapkaCheka
// prints a header on driver 10.
void TFr_KassApparat::SetSendToBuyer(bool v) {
    SendToBuyer = v;
    if (cbSendToBuyer->Checked() != v) cbSendToBuyer->SetChecked(v);
    kassa_->_isSendToBuyer = v;
}

// Also runs from OnChange while the user types; the comparison then leaves the text alone, so it
// is not set again under the cursor.
void TFr_KassApparat::SetBuyerContact(const std::string& v) {
    BuyerContact = v;
    if (edContact->Text() != v) edContact->SetText(v);
    kassa_->_BuyerContact = v;
}

// Inserts at the top, so the newest entry is the first line of the memo.
void TFr_KassApparat::AddLog(const std::string& text) {
    mmLog->Lines().Insert(0, rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", rtl::Now()) + " > " + text);
}

// ---------------------------------------------------------------- preparation

void TFr_KassApparat::CreateSettingsData() {
    using F = data::TFieldType;
    // An in-memory table for the choices that go with a receipt. InsertSettingsRow adds the row,
    // and the print methods read it by these field names.
    clSettings->FieldDefs().Add("haveSMS", F::ftBoolean);
    clSettings->FieldDefs().Add("SMSNomber", F::ftString, 150);
    clSettings->FieldDefs().Add("idTerminal", F::ftString, 150);
    clSettings->FieldDefs().Add("idItemType", F::ftInteger);
    clSettings->FieldDefs().Add("idPaymentMode", F::ftInteger);
    clSettings->CreateDataSet();
}

// Takes item type and payment mode from the register object as they are now, so LoadKKMSettings
// should have run before if the device's own values are wanted.
void TFr_KassApparat::InsertSettingsRow(const std::string& terminal) {
    clSettings->Insert();
    clSettings->FieldByName("idItemType").SetAsInteger(kassa_->_PredmetRascheta);
    clSettings->FieldByName("idPaymentMode").SetAsInteger(kassa_->_PaymentMode);
    if (!terminal.empty()) clSettings->FieldByName("idTerminal").SetAsString(terminal);
    clSettings->Post();
    // Selects the terminal in the combo box only if LoadBankTerminals has already listed it. An id
    // that is not in the list still stays in the settings row and would go into the record.
    for (std::size_t i = 0; i < TerminalIds.size(); ++i)
        if (!terminal.empty() && TerminalIds[i] == terminal) cbTerminal->SetItemIndex(static_cast<int>(i));
}

// May be called at any time: without an open edit or insert it does nothing.
void TFr_KassApparat::PostSettings() {
    if (clSettings->Active() && Editing(*clSettings)) clSettings->Post();
}

// An empty string means "no terminal", and the batches turn it into NULL. Dataset errors give the
// same answer instead of an exception, because the batches are built after the receipt is closed,
// when an exception would keep it out of the journal.
std::string TFr_KassApparat::SettingsTerminal() const {
    try {
        if (!clSettings->Active() || clSettings->IsEmpty()) return {};
        const auto* f = clSettings->FindField("idTerminal");
        if (!f || f->IsNull()) return {};
        return f->AsString();
    } catch (const rtl::Exception&) {
        return {};
    }
}

// Sets up the register object for IdKKM. The device settings go in first, through a separate SQL
// object pointed at the same server; then the fiscal parameters and the cashier are loaded.
void TFr_KassApparat::LoadKKMSettings() {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(sql_->RemoteServer());
    kassa_->ApplyDeviceSettings(work.LoadKkmSettings(IdKKM));
    AddLog("Версия ФФД :" + kassa_->_Version_FFD);
    // The register object has an SQL object of its own, and the parameter load below goes through
    // the register object, so the server must be set before that call.
    kassa_->SqlWork().SetRemoteServer(sql_->RemoteServer());
    try {
        kassa_->LoadFFDparametrsByIdModulFromDB();
        AddLog("Установлены параметры ");
    } catch (const rtl::Exception& e) {
        // A failure here is only logged: the register object keeps the parameters it has, and the
        // cashier is still loaded.
        AddLog("LoadFFDparametrsByIdModulFromDB -> " + e.Message());
    }
    LoadKassirNameAndINN();
}

// Needs Login and IdKKM. When the query gives no row, the cashier's name and tax number already in
// the register object and on the labels stay as they were.
void TFr_KassApparat::LoadKassirNameAndINN() {
    TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idkkm uniqueidentifier;", "declare @uLogin nvarchar(50);",
                                        "declare @idglobal_Clinic uniqueidentifier;", "set @idkkm=" + SqlText(IdKKM),
                                        "set @idglobal_Clinic=dbo.getClinicID(); ", "set @uLogin=" + SqlText(Login) + ";",
                                        "exec dbo.prsys_kkm_getKassirNameAndINN @idglobal_Clinic,@idkkm, @uLogin;"}),
                    "clKassirInn", ds);
    sql_->ShowErrors();
    if (!ds.Active() || ds.Eof()) return;
    kassa_->_kkm_user_login = ds.FieldByName("kkm_user_name").AsString();
    kassa_->_kkm_user_inn = ds.FieldByName("kkm_user_inn").AsString();
    lbKassir->SetCaption(kassa_->_kkm_user_login);
    lbKassirInn->SetCaption(kassa_->_kkm_user_inn);
}

void TFr_KassApparat::LoadKKMLists() {
    // Refills a combo box and its id list from one reference table. Both grow in the same loop, so
    // combo index i belongs to ids[i]. If the dataset did not open, both end up empty rather than
    // keeping the previous list.
    const auto load = [this](const char* batch, const char* name, TClientDataSet& ds, vcl::TComboBox& box,
                             const char* key, const char* shown, std::vector<int>& ids) {
        sql_->OpenQuery(batch, name, ds);
        sql_->ShowErrors();
        std::vector<std::string> items;
        ids.clear();
        if (ds.Active())
            for (ds.First(); !ds.Eof(); ds.Next()) {
                ids.push_back(ds.FieldByName(key).AsInteger());
                items.push_back(ds.FieldByName(shown).AsString());
            }
        box.SetItems(items);
    };
    load("select * from [dbo].[cfg_kkm_sp_ItemType]", "clspkkmItemType", *clspkkmItemType, *cbItemType, "idItemType",
         "NameItemType", ItemTypeIds);
    load("select * from [dbo].[cfg_kkm_sp_PaymentMode]", "clspkkmPaymentMode", *clspKKMPaymentMode, *cbPaymentMode,
         "idPaymentMode", "NamePaymentMode", PaymentModeIds);
}

// The procedure's rows fill TerminalIds and the combo box in step, and the box's change handler
// relies on that. PrepareCheckRecord calls this for PayKind 1, where a terminal has to be chosen.
void TFr_KassApparat::LoadBankTerminals() {
    sql_->OpenQuery("exec dbo.prsys_SeeListBankTeriminals;", "clSpListBanksTerms", *clSpListBanksTerms);
    sql_->ShowErrors();
    std::vector<std::string> items;
    TerminalIds.clear();
    if (clSpListBanksTerms->Active())
        for (clSpListBanksTerms->First(); !clSpListBanksTerms->Eof(); clSpListBanksTerms->Next()) {
            TerminalIds.push_back(clSpListBanksTerms->FieldByName("idkassa").AsString());
            items.push_back(clSpListBanksTerms->FieldByName("nkassa").AsString());
        }
    cbTerminal->SetItems(items);
}

// Asks the server for the department; the function's second argument is 1 for cash (PayKind 0) and
// 0 otherwise. Since 0 is also returned on failure, a caller that has to tell the two apart passes
// `failed`; it may be null.
int TFr_KassApparat::QueryDepartment(const std::string& provider, bool* failed) {
    TClientDataSet ds;
    sql_->OpenQuery(std::string("SELECT dbo.fn_GetDepartmentByNB('VK',") + (PayKind == 0 ? "1" : "0") + ")", provider,
                    ds);
    if (sql_->ErrorCount() != 0 || !ds.Active() || ds.Eof()) {
        if (failed) *failed = true;
        return 0;
    }
    if (failed) *failed = false;
    return ds.Fields()[0].AsInteger();
}

// On failure the errors are shown and the department box keeps the value it had, which
// PrintCheck1Body then uses.
void TFr_KassApparat::LoadDepartment() {
    bool failed = false;
    const int department = QueryDepartment("clDepartment", &failed);
    if (failed) {
        sql_->ShowErrors();
        return;
    }
    edDepartment->SetValue(department);
}

void TFr_KassApparat::SetLeftCaptionsWithSumma() {
    // rfind with start position 0 is a prefix test: "AP-15" is a materials document, "XAP-15" is
    // not. The same test picks the query for the sum in PrepCheckDATA, and the two must agree or
    // the sum would belong to other rows.
    const bool materials = DocumCode.rfind("AP-", 0) == 0;
    try {
        sql_->OpenQuery(TmySQL_Work::Lines({materials ? " SELECT * FROM  VV_MATERIALS_IN_CHECK"
                                                      : " SELECT * FROM VV_SERVICES_IN_CHECK ",
                                            " WHERE DOCUM_CODE=" + SqlText(DocumCode)}),
                        "clListUslug", *clListUslug);
        sql_->ShowErrors();
        // Runs after the positions are loaded and starts a new check row with the document's sum.
        // A query error reported through ShowErrors does not stop it; an exception does, and is
        // only logged.
        PrepCheckDATA();
    } catch (const rtl::Exception& e) {
        AddLog("SetLeftCaptionsWithSumma() -> " + e.Message());
    }
}

// Loads only the positions that belong to register IdKKM. PrepCheckDATA sums by register only when
// ByKKM is set, so that flag must be set before this call for the sum to match the list.
void TFr_KassApparat::SetLeftCaptionsWithSummaByKKM() {
    try {
        if (DocumCode.rfind("AP-", 0) != 0) {
            sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                                "declare @docum_code nvarchar(50);", "declare @idkkm uniqueidentifier;",
                                                "set @idglobal_Clinic=" + SqlText(IdGlobalClinic) + ";",
                                                "set @docum_code=" + SqlText(DocumCode) + ";",
                                                "set @idkkm=" + SqlText(IdKKM) + ";",
                                                "exec dbo.prsys_bill_kkm_listServicesOfDocumentForCheck "
                                                "@idglobal_Clinic,@docum_code,@idkkm;"}),
                            "clListUslug", *clListUslug);
            sql_->ShowErrors();
        } else {
            clListUslug->Close(); // a materials document has no positions by register
        }
        PrepCheckDATA();
    } catch (const rtl::Exception& e) {
        AddLog("SetLeftCaptionsWithSumma() -> " + e.Message());
    }
}

void TFr_KassApparat::PrepareCheckRecord() {
    // Each preparation gets a new id. It is the key of the sale or deposit in the database, in the
    // journal and on the register object (_CheckId), so all three refer to one receipt.
    IdCheck = NewCheckId();
    // A new id matches no row, so this opens the table's columns without data. The inserted row
    // serves as a holder for the sums and the operation kind; the database record itself is made
    // by SaleBatch or DepositBatch.
    sql_->OpenQuery("SELECT * FROM AA_MKASSA WHERE idcheck=" + SqlText(IdCheck), "clInfCheck", *clInfCheck);
    sql_->ShowErrors();
    if (clInfCheck->Active()) {
        clInfCheck->Insert();
        clInfCheck->FieldByName("idcheck").SetAsString(IdCheck);
    }
    if (PayKind == 1) {
        LoadBankTerminals();
        ShowTerminals(true);
    } else {
        ShowTerminals(false);
    }
}

void TFr_KassApparat::ShowTerminals(bool v) {
    lbTerminal->SetVisible(v);
    cbTerminal->SetVisible(v);
}

// Starts a new check row and fills it with the document's sum. If the row cannot be prepared, that
// is logged and the sum is still read and shown, but SetOperationKind does nothing while
// clInfCheck is closed.
void TFr_KassApparat::PrepCheckDATA() {
    try {
        PrepareCheckRecord();
    } catch (const rtl::Exception& e) {
        AddLog("PrepCheckDATA() -> " + e.Message());
    }
    TClientDataSet ds;
    const std::string where = " WHERE DOCUM_CODE=" + SqlText(DocumCode);
    if (DocumCode.rfind("AP-", 0) == 0) {
        sql_->OpenQuery(TmySQL_Work::Lines({" SELECT SUM(SUMMA) AS SS FROM  VV_MATERIALS_IN_CHECK", where}), "clSumDoc",
                        ds);
    } else if (ByKKM) {
        sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                            "declare @docum_code nvarchar(50);", "declare @idkkm uniqueidentifier;",
                                            "declare @SummaBill money;",
                                            "set @idglobal_Clinic=" + SqlText(IdGlobalClinic) + ";",
                                            "set @docum_code=" + SqlText(DocumCode) + ";",
                                            "set @idkkm=" + SqlText(IdKKM) + ";",
                                            "exec dbo.prsys_bill_kkm_getSummBillOfDocumentForCheck "
                                            "@idglobal_Clinic,@docum_code,@idkkm,@SummaBill=@SummaBill output;",
                                            "select @SummaBill;"}),
                        "clSumDoc", ds);
    } else {
        sql_->OpenQuery(TmySQL_Work::Lines({" SELECT SUM(SUMMA) AS SS FROM VV_SERVICES_IN_CHECK ", where}), "clSumDoc",
                        ds);
    }
    sql_->ShowErrors();
    rtl::Currency sum;
    // Read by position because the column of the register branch has no name. SUM over no rows
    // gives null, which leaves the sum at zero.
    if (ds.Active() && !ds.Eof() && !ds.Fields()[0].IsNull()) sum = ds.Fields()[0].AsCurrency();
    // Kept apart from the row, because SetOperationKind overwrites sumpay and needs the document's
    // sum again when the kind changes to a sale with payment.
    DocumentSum = sum;
    if (clInfCheck->Active() && Editing(*clInfCheck)) {
        // Paid starts equal to the sale, so the change is zero until another amount is posted.
        clInfCheck->FieldByName("sumsale").SetAsCurrency(sum);
        clInfCheck->FieldByName("sumpay").SetAsCurrency(sum);
    }
    lbSale->SetCaption(common::MoneyToSQL(sum));
}

void TFr_KassApparat::LoadActiveSession() {
    SNKKM = kassa_->Get_SN();
    TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idclin uniqueidentifier;", "set @idclin=dbo.getclinicID()",
                                        "select dbo.fn_getActiveKKMSession(" + SqlText(SNKKM) + ", @idclin)"}),
                    "clActiveSession", ds);
    sql_->ShowErrors();
    // The text "NULL" marks a missing session, and OpenKKMAndCheckSession compares with it. It is
    // set before the result is read, so a failed query counts as no open session.
    IdSession = "NULL";
    if (sql_->ErrorCount() == 0 && ds.Active() && !ds.Eof() && !ds.Fields()[0].IsNull())
        IdSession = ds.Fields()[0].AsString();
}

// Only the sign matters for the panels and the caption, but printing asks for exactly 0. A
// positive status would therefore show the register as ready while RzButton1Click still refuses.
void TFr_KassApparat::SetKKMStatus(int status) {
    KKMStatus = status;
    pnSale->SetEnabled(status >= 0);
    pnCash->SetEnabled(status >= 0);
    RzLabel2->SetCaption(status < 0 ? "Ошибка ККМ" : "ККМ Готов");
}

// Reads the serial number, looks up the open session and sets KKMStatus from it. For a driver
// other than 10 it returns with the status unchanged, so the caller then sees the earlier value.
// Driver exceptions go through to the caller.
void TFr_KassApparat::OpenKKMAndCheckSession() {
    if (kassa_->_DriverNumber != 10) return;
    AddLog("Открываем ККМ... 1");
    SNKKM = kassa_->QuerySerialNumber();
    LoadActiveSession();
    // Ready is assumed once the register has answered, and taken back to -1 below if there is no
    // open session. If the serial number cannot be read, the exception leaves the earlier status
    // in place.
    SetKKMStatus(0);
    AddLog("Закрываем ккм ... #" + SNKKM);
    if (IdSession == "NULL") {
        vcl::MessageDlg("Нет открытой смены! Для открытия смены зайдите в модуль Касса!", vcl::mtError, vcl::mbOK);
        SetKKMStatus(-1);
    } else {
        if (PayKind == 0) {
            pnCash->SetVisible(true);
            edCash->SetVisible(true);
            lbCash->SetVisible(true);
            lbChangeCaption->SetVisible(true);
            lbChange->SetVisible(true);
        }
        // During a print command busy_ is set and the journal is not offered: RzButton1Click has
        // already dealt with this client's unrecorded receipts by then.
        if (!busy_) OfferJournalAtStart();
    }
}

// A row being inserted already counts as editing and stays in insert state, so the fields set so
// far are kept.
void TFr_KassApparat::EditCheck() {
    if (clInfCheck->Active() && !Editing(*clInfCheck)) clInfCheck->Edit();
}

void TFr_KassApparat::SetKindIndex(int kind) {
    rgKind->SetItemIndex(kind);
    SetOperationKind(kind);
}

// Lays out the pane for one kind of operation and puts the matching sums and idkindoper into the
// check row. Without an open clInfCheck it does nothing, so PrepCheckDATA has to run first. The
// print command later reads both the kind and idkindoper.
void TFr_KassApparat::SetOperationKind(int kind) {
    if (!clInfCheck->Active()) return;
    // Both states are taken before EditCheck, which may change the row's state.
    const bool inserting = clInfCheck->State() == data::TDataSetState::dsInsert;
    const bool wasEditing = Editing(*clInfCheck);
    EditCheck();
    auto& r = *clInfCheck;
    const auto set = [&](const char* field, rtl::Currency v) { r.FieldByName(field).SetAsCurrency(v); };
    const bool ready = KKMStatus == 0;
    const std::string cardCaption = "ОПАЧИВАЕТСЯ КРЕДИТОМ/БЕЗНАЛОМ";
    switch (kind) {
    case 0:
        lbMethod->SetCaption("Продажа");
        pnCash->SetVisible(false);
        pnSale->SetVisible(true);
        set("sumback", {});
        set("sumpay", {});
        r.FieldByName("idkindoper").SetAsInteger(0);
        RzButton1->SetEnabled(ready);
        break;
    // The print button stays off here until PostCash has seen enough money.
    case 1:
        lbMethod->SetCaption("Продажа с оплатой");
        pnCash->SetVisible(true);
        pnSale->SetVisible(true);
        edCash->SetColor(vcl::clWhite);
        edCash->SetEnabled(true);
        lbCash->SetCaption(PayKind == 0 ? "ВНЕСЕНО НАЛИЧНЫМИ" : cardCaption);
        lbChangeCaption->SetVisible(true);
        lbChange->SetVisible(true);
        set("sumback", {});
        set("sumpay", DocumentSum);
        // The box starts with the full sum, so Enter alone confirms an exact payment: for a sum of
        // 850 the paid amount is 850 and the change 0.
        edCash->SetValue(DocumentSum.ToDouble());
        r.FieldByName("idkindoper").SetAsInteger(1);
        RzButton1->SetEnabled(false); // until the cash is posted
        break;
    case 2:
        lbMethod->SetCaption("Оплата");
        pnCash->SetVisible(true);
        pnSale->SetVisible(false);
        lbChangeCaption->SetVisible(false);
        lbChange->SetVisible(false);
        set("sumback", {});
        set("sumpay", {});
        if (!wasEditing) r.FieldByName("idkindoper").SetAsInteger(2);
        RzButton1->SetEnabled(false);
        break;
    // A deposit sells no positions, so the grid is hidden and the sum is typed into edSumSale. The
    // cash box is disabled until SumSaleKeyDown has taken that sum.
    case 3:
        lbMethod->SetCaption("Внесение депозита");
        pnCash->SetVisible(true);
        pnSale->SetVisible(true);
        DBGridEh1->SetVisible(false);
        lbChange->SetVisible(false);
        lbSale->SetVisible(false);
        lbChangeCaption->SetVisible(true);
        lbSaleCaption->SetCaption("ВНЕСТИ НА СЧЕТ");
        edSumSale->SetVisible(true);
        edSumSale->SetTabOrder(1);
        edCash->SetEnabled(false);
        lbCash->SetCaption(PayKind == 0 ? "ПРИНЯТО НАЛИЧНЫМИ" : cardCaption);
        set("sumback", {});
        set("sumpay", inserting ? rtl::Currency() : DocumentSum);
        // The same idkindoper as a sale with payment, so PostCash works out the change here too.
        // The print command tells the two apart by the radio group's index, 3 against 1.
        r.FieldByName("idkindoper").SetAsInteger(1);
        // The record names the doctor found by the login; if the lookup fails, the earlier
        // IdDoctor stays.
        IdDoctor = GetDoctorIdByLogin();
        r.FieldByName("iddoctor").SetAsInteger(IdDoctor);
        r.FieldByName("idbill").Clear();
        break;
    // The row holds the returned money as negative sums while the receipt itself uses the positive
    // amount: with AmountToReturn 500, sumpay and sumsale are -500 and the return position is
    // registered at 500.
    case 4:
        lbMethod->SetCaption("Возврат неиспользованной суммы");
        set("sumback", {});
        set("sumpay", -AmountToReturn);
        set("sumsale", -AmountToReturn);
        r.FieldByName("idkindoper").SetAsInteger(2);
        IdDoctor = GetDoctorIdByLogin();
        r.FieldByName("iddoctor").SetAsInteger(IdDoctor);
        r.FieldByName("idbill").Clear();
        break;
    default:
        break;
    }
}

void TFr_KassApparat::RzLabel2Click(vcl::TObject*) {
    std::string names;
    for (const auto& def : clSettings->FieldDefs().Items()) names += def.Name + "\r\n";
    vcl::ShowMessage(names);
    PostSettings();
}

// ---------------------------------------------------------------- cash and change

void TFr_KassApparat::PostCash() {
    // Takes the amount from the cash box into the row and, for idkindoper 1, decides whether
    // printing is allowed. The row must be in edit or insert state; the Post at the end makes a
    // repeated call from OnExit harmless.
    if (!clInfCheck->Active() || !Editing(*clInfCheck)) return;
    auto& r = *clInfCheck;
    r.FieldByName("sumpay").SetAsCurrency(rtl::Currency(edCash->Value()));
    if (!r.FieldByName("idkindoper").IsNull() && r.FieldByName("idkindoper").AsInteger() == 1) {
        // With a sale of 850 and 1000 paid the change is 150 and the button is enabled if the
        // register is ready. With 800 paid it is -50, shown in red, and the button stays off.
        const rtl::Currency change = Money(r, "sumpay") - Money(r, "sumsale");
        r.FieldByName("sumback").SetAsCurrency(change);
        r.FieldByName("docum_code").SetAsString(DocumCode);
        r.FieldByName("idclient").SetAsString(IdClient);
        lbChange->SetCaption(common::MoneyToSQL(change));
        if (change < rtl::Currency()) {
            lbChange->Font().SetColor(vcl::clRed);
            RzButton1->SetEnabled(false);
        } else {
            lbChange->Font().SetColor(vcl::clBlack);
            RzButton1->SetEnabled(KKMStatus == 0);
            // Accepted cash is locked, so that the amount on screen stays the one the receipt and
            // the record will use.
            edCash->SetColor(kCashPosted);
            edCash->SetEnabled(false);
        }
    }
    r.Post();
}

void TFr_KassApparat::CashKeyDown(vcl::TObject*, int& key) {
    if (key != kKeyEnter) return;
    // Takes the typed text into the box's value first, because PostCash reads Value.
    edCash->ValidateEdit();
    PostCash();
    // PostCash decides whether the button is on, so the focus moves to it only when the amount was
    // accepted; a second Enter can then start the receipt.
    if (RzButton1->Enabled()) RzButton1->SetFocus();
}

// Takes the deposit sum on Enter. The paid amount is set equal to it, so 300 gives sumsale 300,
// sumpay 300 and sumback 0. The cash box is then opened with that amount, and PostCash finishes
// the entry.
void TFr_KassApparat::SumSaleKeyDown(vcl::TObject*, int& key) {
    if (key != kKeyEnter || !clInfCheck->Active()) return;
    edSumSale->ValidateEdit();
    // The row may have been posted since the kind was chosen, so it is put back into edit state
    // before its fields are written.
    EditCheck();
    auto& r = *clInfCheck;
    r.FieldByName("sumsale").SetAsCurrency(rtl::Currency(edSumSale->Value()));
    r.FieldByName("sumpay").SetAsCurrency(Money(r, "sumsale"));
    r.FieldByName("sumback").SetAsCurrency(Money(r, "sumpay") - Money(r, "sumsale"));
    edCash->SetValue(Money(r, "sumpay").ToDouble());
    edCash->SetEnabled(true);
    edCash->SetFocus();
}

// Colour for the current record of clListUslug. A price of 100 with count 3 and SUMMA 300 gives
// white; SUMMA 290 gives the highlight. Null price, count or sum counts as zero.
int TFr_KassApparat::PositionColour() const {
    if (!clListUslug->Active() || clListUslug->IsEmpty()) return vcl::clWhite;
    const rtl::Currency price = Money(*clListUslug, "PriceW_Skidka");
    const double count = clListUslug->FieldByName("SERVICE_COUNT").IsNull()
                             ? 0
                             : clListUslug->FieldByName("SERVICE_COUNT").AsFloat();
    const rtl::Currency sum = Money(*clListUslug, "SUMMA");
    // The product goes back into Currency before the comparison, so the sums are compared as money
    // and not as raw floating-point values.
    return rtl::Currency(price.ToDouble() * count) == sum ? static_cast<int>(vcl::clWhite) : kHighlight;
}

// ---------------------------------------------------------------- small operations

std::string TFr_KassApparat::NewCheckId() {
    TClientDataSet ds;
    sql_->OpenQuery("select newid()", "clGetIdn", ds);
    // Raises instead of returning an empty id, because a check without a key must not be prepared.
    // PrepCheckDATA catches and logs this; IdCheck then keeps its previous value, since the
    // assignment did not happen.
    if (!ds.Active() || ds.Eof()) throw rtl::Exception(sql_->GetErrorText());
    return ds.Fields()[0].AsString();
}

int TFr_KassApparat::GetDoctorIdByLogin() {
    try {
        return sql_->GetDoctorIdByLoginLocal(Login);
    } catch (const rtl::Exception& e) {
        AddLog("GetDoctorIdByLogin -> " + e.Message());
        // Keeps the doctor known so far, so a failed lookup does not stop the operation.
        return IdDoctor;
    }
}

int TFr_KassApparat::GetFilialFromRegistry() {
    // A missing registry key gives 0, and so does a missing value.
    return MainRegistryInt("SY", 0);
}

std::string TFr_KassApparat::MoneyToSQL(rtl::Currency value) {
    return common::MoneyToSQL(value);
}

void TFr_KassApparat::WaitSeconds(int n) {
    common::Tmknew_KKM::WaitSeconds(n);
}

// The time comes from the register's clock, not from the computer, so the record carries the
// device's time.
std::string TFr_KassApparat::DeviceTime() {
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", kassa_->GetDeviceDateTime());
}

// Used after a receipt has closed: it is already printed, so an unreadable clock must not keep it
// from being recorded. The time read before the receipt opened is used instead.
std::string TFr_KassApparat::DeviceTimeOr(const std::string& fallback) {
    try {
        return DeviceTime();
    } catch (const rtl::Exception&) {
        return fallback;
    }
}

void TFr_KassApparat::CloseModal(int result) {
    // An owner that is not a form is left alone, so a frame hosted in another way stays open and
    // the result is not reported through here.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

// ---------------------------------------------------------------- records

std::string TFr_KassApparat::SaleBatch(const std::string& dt, const std::string& number) {
    // The arguments are positional, so the order of the lines is the procedure's parameter order
    // and a line added or dropped shifts all that follow. SNKKM, IdSession, NFilial and
    // IdGlobalClinic are read from the frame and must be up to date before the call. The finished
    // text goes into the journal, so a later attempt needs nothing from this frame.
    const auto& r = *clInfCheck;
    const std::string terminal = SettingsTerminal();
    return TmySQL_Work::Lines({" Exec dbo.pr_KKM_InsertNew ",
                               " " + SqlText(IdCheck) + ",",
                               " " + std::to_string(r.FieldByName("idkindoper").AsInteger()) + ",",
                               " " + SqlText(IdClient) + ",",
                               " " + SqlText(DocumCode) + ",",
                               " NULL,",
                               " NULL,",
                               " NULL,",
                               " " + SqlText(dt) + ",",
                               " " + SqlText(number) + ",",
                               " " + std::to_string(IdDoctor) + ",",
                               " NULL,",
                               " " + MoneyToSQL(Money(r, "sumsale")) + ",",
                               " " + MoneyToSQL(Money(r, "sumpay")) + ",",
                               " " + MoneyToSQL(Money(r, "sumback")) + ",",
                               " " + MoneyToSQL(Money(r, "sumsale")) + ",",
                               " " + SqlText(Login) + ",",
                               " NULL,",
                               " " + std::to_string(NFilial) + ",",
                               " " + SqlText(SNKKM),
                               "," + SqlText(IdSession),
                               "," + std::to_string(PayKind),
                               terminal.empty() ? ",NULL" : "," + SqlText(terminal),
                               "," + SqlText(IdGlobalClinic),
                               ByKKM ? ",1" : ",0",
                               "," + SqlText(IdKKM)});
}

std::string TFr_KassApparat::DepositBatch(const std::string& dt, const std::string& number) {
    // Also positional, but for another procedure: the document code is passed as NULL, the
    // terminal stands before the branch number, and there are no clinic or register ids at the
    // end. NFilial must be set before the call.
    const auto& r = *clInfCheck;
    const std::string terminal = SettingsTerminal();
    return TmySQL_Work::Lines({" Exec dbo.pr_KKM_Insert ",
                               " " + SqlText(IdCheck) + ",",
                               " " + std::to_string(r.FieldByName("idkindoper").AsInteger()) + ",",
                               " " + SqlText(IdClient) + ",",
                               " NULL,",
                               " NULL,",
                               " NULL,",
                               " NULL,",
                               " " + SqlText(dt) + ",",
                               " " + SqlText(number) + ",",
                               " " + std::to_string(IdDoctor) + ",",
                               " NULL,",
                               " " + MoneyToSQL(Money(r, "sumsale")) + ",",
                               " " + MoneyToSQL(Money(r, "sumpay")) + ",",
                               " " + MoneyToSQL(Money(r, "sumback")) + ",",
                               " " + MoneyToSQL(Money(r, "sumsale")) + ",",
                               " " + SqlText(Login) + ",",
                               terminal.empty() ? " NULL," : " " + SqlText(terminal) + ",",
                               " " + std::to_string(NFilial) + ",",
                               " " + SqlText(SNKKM),
                               "," + SqlText(IdSession),
                               "," + std::to_string(PayKind)});
}

std::string TFr_KassApparat::ReturnBatch(const std::string& checkId, const std::string& dt,
                                         const std::string& number) const {
    // PayKind is passed one higher: cash 0 becomes 1, card 1 becomes 2. No amount is passed, which
    // is why PrintReturnRestBody compares the client's balance with AmountToReturn before it
    // prints.
    return TmySQL_Work::Lines({"declare @idChecka uniqueidentifier;", "set @idChecka=" + SqlText(checkId) + ";",
                               "exec [dbo].[ZQ_RETURN_REST_LT_TO_CLIENT] @idChecka," + SqlText(IdClient) + "," +
                                   std::to_string(PayKind + 1) + ",1," + SqlText(IdSession) + "," + SqlText(dt) + "," +
                                   std::to_string(IdDoctor) + "," + SqlText(number) + ",0"});
}

// Tries to put one journal entry into the database through an SQL object of its own. Record passes
// probeFirst as false right after printing; the repeated attempts pass true, since an earlier one
// may already have reached the server.
bool TFr_KassApparat::RecordEntry(const common::TUnrecordedReceipt& entry, bool probeFirst) {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(sql_->RemoteServer());
    common::TReceiptJournal journal;
    return common::RecordPendingReceipt(work, journal, entry, [this](const std::string& t) { AddLog(t); }, probeFirst);
}

// Called once the receipt is closed. The entry goes to the journal first and to the database
// second. Success sets done_, failure keeps the entry in pending_; either way the next press of
// the print button finds the receipt and prints no other. Callers close the window only on true.
bool TFr_KassApparat::Record(const std::string& batch, const std::string& what, const std::string& number,
                             const std::string& dt, rtl::Currency sum, const std::string& checkId) {
    auto entry = std::make_unique<common::TUnrecordedReceipt>();
    entry->Source = "TFr_KassApparat";
    // The same id that is inside the batch, so the entry and the database record can be matched.
    entry->Key = checkId;
    entry->What = what;
    entry->IdKKM = IdKKM;
    entry->SNKKM = SNKKM;
    entry->IdSession = IdSession;
    entry->Number = number;
    entry->DateTime = dt;
    entry->Sum = sum;
    entry->PayKinds = std::to_string(PayKind);
    entry->IdClient = IdClient;
    entry->DocumCode = DocumCode;
    entry->Batch = batch;
    // on disk before the record is tried: a failure the user gives up, or the end of the program, keeps it
    try {
        entry->Id = common::TReceiptJournal().Add(*entry);
    } catch (const rtl::Exception& e) {
        // Without the journal the record is still tried; if that fails as well, pending_ holds the
        // entry for as long as the frame lives.
        AddLog(e.Message());
    }
    if (RecordEntry(*entry, false)) {
        pending_.reset();
        done_ = true;
        return true;
    }
    pending_ = std::move(entry);
    return false;
}

// Returns true when no new receipt may be printed: this frame has an unrecorded one, or the
// journal had one for the same document. Entries are tried again on the way, and the window closes
// with mrOk once the receipt in question is recorded.
bool TFr_KassApparat::OfferPendingRecord() {
    if (pending_) {
        const common::TUnrecordedReceipt entry = *pending_;
        if (RecordEntry(entry, true)) {
            pending_.reset();
            done_ = true;
            CloseModal(vcl::mrOk);
        }
        // True even after a successful record: that receipt is already printed, so the command
        // that came here has nothing left to print.
        return true;
    }
    // Without a client there is nothing to match journal entries by.
    if (IdClient.empty()) return false;
    const auto ofClient = common::TReceiptJournal().Where([this](const common::TUnrecordedReceipt& e) {
        return e.Source == "TFr_KassApparat" && e.IdClient == IdClient;
    });
    bool sameDocument = false, recordedSameDocument = false;
    for (const auto& e : ofClient) {
        // An empty document code does not count as a match; otherwise receipts without a document
        // would block each other.
        const bool same = !DocumCode.empty() && e.DocumCode == DocumCode;
        sameDocument = sameDocument || same;
        // Entries for other documents of this client are tried too, but a failure there does not
        // stop printing. If the entry for the current document fails, the method ends at once and
        // blocks the receipt.
        if (RecordEntry(e, true)) {
            recordedSameDocument = recordedSameDocument || same;
            continue;
        }
        if (same) {
            vcl::MessageDlg(common::DescribeReceipt(e) + " по документу " + DocumCode +
                                " напечатан, но не записан в базу. Новый чек по этим услугам не печатается, пока "
                                "он не записан.",
                            vcl::mtWarning, vcl::mbOK);
            AddLog("Не записан " + common::DescribeReceipt(e) + ": новый чек не печатается");
            return true;
        }
    }
    // Only other documents had entries, so the receipt for this one may go on.
    if (!sameDocument) return false;
    // the document's services were sold by the receipt just recorded: the positions shown are not to be sold
    if (recordedSameDocument) {
        AddLog("Чек по документу " + DocumCode + " записан в базу: новый чек не печатается");
        done_ = true;
        CloseModal(vcl::mrOk);
    }
    return true;
}

// Offers this register's unrecorded receipts once in the frame's life, whoever the client is. The
// flag is set before the first attempt, so another session check does not start it again.
void TFr_KassApparat::OfferJournalAtStart() {
    if (startOffered_) return;
    startOffered_ = true;
    const auto ofRegister = common::TReceiptJournal().Where([this](const common::TUnrecordedReceipt& e) {
        // The register ids are compared without regard to case, as the same identifier may be
        // written in either.
        return e.Source == "TFr_KassApparat" && rtl::SameText(e.IdKKM, IdKKM);
    });
    for (const auto& e : ofRegister) {
        // The frame's own entry is left to the print command, which also closes the window when it
        // is recorded.
        if (pending_ && pending_->Id == e.Id) continue;
        RecordEntry(e, true);
    }
}

// ---------------------------------------------------------------- the print command

std::string TFr_KassApparat::RegisterNotReadyText() const {
    std::string text = "Ошибка ККМ. Чек не напечатан.";
    const auto& errors = kassa_->ErrorList();
    // the register object's errors, oldest first, without their times ("yyyymmdd hh:nn:ss.zzz>")
    for (int i = errors.Count() - 1; i >= 0; --i) {
        const std::string& line = errors[i];
        const auto mark = line.find('>');
        // Cuts at the first '>', so a later one inside the message is kept; a line without the
        // mark is taken whole.
        text += "\r\n" + (mark == std::string::npos ? line : line.substr(mark + 1));
    }
    return text;
}

// Goes through its checks in a fixed order: command already running, receipt done, receipt
// unrecorded, terminal chosen, session open. Only then does it print. The journal check has to
// come before the register is used, since a printed receipt cannot be taken back by a failed
// record.
void TFr_KassApparat::RzButton1Click(vcl::TObject*) {
    if (busy_) return;
    if (done_) { // this frame's receipt is printed and recorded
        RzButton1->SetEnabled(false);
        return;
    }
    if (OfferPendingRecord()) { // printed, not yet recorded: no second receipt for it
        RzButton1->SetEnabled(false);
        return;
    }
    const int kind = rgKind->ItemIndex();
    if (PayKind == 1) {
        if (clSettings->State() == data::TDataSetState::dsInsert) clSettings->Post();
        // Kinds 0 to 2 need a terminal for a card payment. A deposit (3) passes without one, and
        // DepositBatch then sends NULL.
        if (kind >= 0 && kind <= 2 && SettingsTerminal().empty()) {
            vcl::MessageDlg("Укажите платежный терминал!!!", vcl::mtError, vcl::mbOK);
            return;
        }
    }
    // Stays off after the command as well; PostCash or SetOperationKind switches it on again.
    RzButton1->SetEnabled(false);
    // Lives to the end of the method, so message boxes and waits during the receipt cannot start a
    // second command.
    BusyScope busy(*this);
    try {
        OpenKKMAndCheckSession();
    } catch (const rtl::Exception& e) {
        // No receipt has been opened yet, so `open` is false and there is nothing to cancel.
        AbandonReceipt(*kassa_, false, e.Message(), [this](const std::string& t) { AddLog(t); });
        return;
    }
    if (KKMStatus != 0) {
        AddLog("Err : " + std::to_string(KKMStatus));
        // -1 was said by the session check; any other status means the register never answered (no
        // driver, or one that does not print this receipt): said too, or a host that presses the button
        // from code ends with nothing on screen
        if (KKMStatus != -1) vcl::MessageDlg(RegisterNotReadyText(), vcl::mtError, vcl::mbOK);
        return;
    }
    if (!clInfCheck->Active()) return;
    // A null kind becomes -1, which matches none of the branches below.
    const int oper = clInfCheck->FieldByName("idkindoper").IsNull() ? -1 : clInfCheck->FieldByName("idkindoper").AsInteger();
    // Gives the chosen item type and payment mode to the register object. A null field leaves the
    // register's own value as it is.
    const auto copySettings = [this] {
        PostSettings();
        if (clSettings->Active() && !clSettings->IsEmpty()) {
            if (!clSettings->FieldByName("idItemType").IsNull())
                kassa_->_PredmetRascheta = clSettings->FieldByName("idItemType").AsInteger();
            if (!clSettings->FieldByName("idPaymentMode").IsNull())
                kassa_->_PaymentMode = clSettings->FieldByName("idPaymentMode").AsInteger();
        }
    };
    // The kind and the row's idkindoper must agree: 1 with 1 is a sale, 1 with 3 a deposit, 2 with
    // 4 a return. Any other pair prints nothing.
    if (oper == 1 && kind == 1) {
        copySettings();
        AddLog("Запуск PrintCHECK_1 ...");
        PrintCHECK_1();
    } else if (oper == 1 && kind == 3) {
        copySettings();
        PrintCheckWithPay();
    } else if (oper == 2 && kind == 4) {
        PrintReturnRest();
    }
    RzButton1->SetEnabled(false);
}

// The session check on its own. busy_ is not set here, so this is also the way the register's
// unrecorded receipts get offered.
void TFr_KassApparat::RzButton2Click(vcl::TObject*) {
    if (busy_) return;
    try {
        OpenKKMAndCheckSession();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

void TFr_KassApparat::RzButton3Click(vcl::TObject*) {
    if (busy_ || kassa_->_DriverNumber != 8) return;
    try {
        kassa_->ShowProperties();
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
    }
}

// Brings the register back from an interrupted receipt: driver 10 cancels it, driver 8 cancels an
// open one and then changes the mode.
void TFr_KassApparat::RzButton4Click(vcl::TObject*) {
    if (busy_) return;
    auto* driver = kassa_->KKMObj().get();
    if (!driver) return;
    try {
        if (kassa_->_DriverNumber == 8) {
            if (driver->Get("CheckState").AsInteger() != 0) {
                vcl::MessageDlg("Имеется открытый чек!", vcl::mtWarning, vcl::mbYes);
                // If the open receipt cannot be cancelled, the mode change is not tried.
                if (driver->Call("CancelCheck").AsInteger() != 0) return;
            }
            // Driver 8 takes its arguments as properties, so password and mode must be set before
            // SetMode is called.
            driver->Put("Password", Driver8Password());
            driver->Put("Mode", 1);
            if (driver->Call("SetMode").AsInteger() != 0)
                vcl::MessageDlg("Не могу выполнить команду SetMode()! Скорее всего незакрыта смена!", vcl::mtWarning,
                                vcl::mbOK);
        } else if (kassa_->_DriverNumber == 10) {
            kassa_->CancelReceipt();
        }
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

// ---------------------------------------------------------------- receipts

void TFr_KassApparat::PrintLine(int alignment, const std::string& text) {
    // Driver 8 gets the text through properties that must be set before PrintString; any other
    // driver gets it in one call.
    if (kassa_->_DriverNumber == 8) {
        auto* driver = kassa_->KKMObj().get();
        driver->Put("TextWrap", 1);
        driver->Put("Caption", text);
        driver->Put("Alignment", alignment);
        driver->Call("PrintString");
    } else {
        kassa_->PrintText(alignment, text);
    }
}

// Prints the branch heading, the client and the document. On driver 10 nothing is printed when the
// receipt goes to the buyer. If the branch is not found its lines are empty, but the rest still
// prints. The branch is read from the registry here because the print methods set NFilial only
// after the receipt is closed.
void TFr_KassApparat::PrintShapkaCheka() {
    TClientDataSet ds;
    sql_->OpenQuery("SELECT * From listfilials WHERE idfilial=" + std::to_string(GetFilialFromRegistry()), "clLFsd", ds);
    sql_->ShowErrors();
    std::string name, context, rek;
    if (ds.Active() && !ds.Eof()) {
        name = ds.FieldByName("namefilial").AsString();
        context = ds.FieldByName("contextfilial").AsString();
        rek = ds.FieldByName("rekprint").AsString();
    }
    const std::string clinic = name + "\r" + context + "\r" + rek;
    if (kassa_->_DriverNumber == 8) {
        PrintLine(1, clinic);
        PrintLine(1, "***");
        PrintLine(0, "ДИСКОНТ КЛИЕНТА:" + IdClient);
        PrintLine(0, "Код документа:" + DocumCode);
        PrintLine(1, "***");
    } else if (kassa_->_DriverNumber == 10 && !SendToBuyer) {
        PrintLine(1, clinic);
        PrintLine(0, "ДИСКОНТ КЛИЕНТА:" + IdClient);
        PrintLine(0, "Код документа:" + DocumCode);
        PrintLine(1, "***");
    }
}

void TFr_KassApparat::PrintPodvalCheka() {
    TClientDataSet ds;
    sql_->OpenQuery("SELECT ShotNameDoc From mkuser WHERE mklog=" + SqlText(Login), "clLFsd", ds);
    sql_->ShowErrors();
    std::string shortName;
    if (ds.Active() && !ds.Eof()) shortName = ds.Fields()[0].AsString();
    bool missingValue = false;
    const int podpis = MainRegistryInt("kassa_podpis", 0, &missingValue);
    // A missing value is an error, while a missing registry key gives 0 and so no line.
    // FinishReceipt shows this exception and still closes the receipt.
    if (missingValue) throw rtl::Exception("Нет значения kassa_podpis в реестре");
    std::string line;
    // 1 prints the doctor's signature line, 2 the cashier's; any other value prints none.
    if (podpis == 1)
        line = "Врач ______" + shortName + "\r";
    else if (podpis == 2)
        line = "Кассир ______" + shortName + "\r";
    if (!line.empty()) PrintLine(1, line);
}

int TFr_KassApparat::GetAvanceTaxId() {
    TClientDataSet ds;
    sql_->OpenQuery("select dbo.fnsys_get_Avance_id_NdsTax() as idTax", "clLFsdgr", ds);
    // Any failure gives 0, which the callers pass on as the tax id without a message.
    if (sql_->ErrorCount() != 0 || !ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return 0;
    return ds.Fields()[0].AsInteger();
}

// A cash payment above the sum: the register takes it and gives the change.
void TFr_KassApparat::Payment(const char* type, rtl::Currency sum) {
    auto* driver = kassa_->KKMObj().get();
    // The driver's constants are looked up by name, so "PT_CASH" becomes LIBFPTR_PT_CASH. Type and
    // sum are set as parameters first, and the payment call then uses them.
    driver->Call("setParam", {driver->Get("LIBFPTR_PARAM_PAYMENT_TYPE").AsInteger(),
                              driver->Get(std::string("LIBFPTR_") + type).AsInteger()});
    driver->Call("setParam", {driver->Get("LIBFPTR_PARAM_PAYMENT_SUM").AsInteger(), sum});
    driver->Call("payment");
}

// The work is in a separate body so that `open` outlives an exception: it tells AbandonReceipt
// whether the register may hold a receipt to cancel.
void TFr_KassApparat::PrintCHECK_1() {
    if (kassa_->_DriverNumber != 10) return;
    bool open = false;
    try {
        PrintCheck1Body(open);
    } catch (const rtl::Exception& e) {
        AbandonReceipt(*kassa_, open, e.Message(), [this](const std::string& t) { AddLog(t); });
        CloseModal(vcl::mrCancel);
    }
}

void TFr_KassApparat::PrintCheck1Body(bool& open) {
    auto& k = *kassa_;
    PostSettings();
    AddLog("... 1 ");
    LoadDepartment();
    int department = 1;
    // LoadDepartment has just put the server's department into the box, or left the old value on
    // failure. If the box cannot be read as a number, department 1 is used.
    try {
        department = edDepartment->Value();
    } catch (const rtl::Exception&) {
        department = 1;
    }
    AddLog("... 2 ");
    // Time and number read here are provisional. They are replaced after the close, and the time
    // remains as a fallback if the clock cannot be read then.
    std::string dt = DeviceTime();
    AddLog("... 3 ");
    common::TKKMReceiptState st;
    k.QueryReceiptState(st);
    std::string number = std::to_string(st.DocumentNumber);
    AddLog("... 4 ");
    SNKKM = k.QuerySerialNumber();
    if (!Electronic) {
        // The heading is printed before the receipt is opened, so its failure only gives a warning
        // and the sale goes on. In the deposit and the return it is printed inside the receipt,
        // and a failure there cancels it.
        try {
            PrintShapkaCheka();
        } catch (const rtl::Exception&) {
            vcl::MessageDlg("Ошибка в функции PrintShapkaCheka()", vcl::mtWarning, vcl::mbOK);
        }
    }
    AddLog("... 5 открываем чек для продажи ");
    k._isElectronic = Electronic;
    k._isSendToBuyer = SendToBuyer;
    k._BuyerContact = BuyerContact;
    const rtl::Currency sale = Money(*clInfCheck, "sumsale");
    const rtl::Currency paid = Money(*clInfCheck, "sumpay");
    k._CheckId = IdCheck;
    k._CheckSum = sale;
    // Set before the call on purpose: if opening fails halfway, the register may already hold a
    // receipt, and the handler must try to cancel it.
    open = true;
    k.OpenSellReceipt();
    AddLog("... 6 ");
    int failures = 0;
    int row = 0;
    if (clListUslug->Active())
        for (clListUslug->First(); !clListUslug->Eof(); clListUslug->Next()) {
            ++row;
            // After a refused position the remaining rows are skipped, so the receipt is cancelled
            // once and nothing more is registered.
            if (failures) continue;
            AddLog("начало регистрации позиции -> " + std::to_string(row));
            AddLog(k._useTag2108 ? "ON Tag 2108" : "OFF Tag 2108");
            const std::string name = clListUslug->FieldByName("NameServices").AsString();
            k.RegisterPosition(name, department, Money(*clListUslug, "PriceW_Skidka"),
                               clListUslug->FieldByName("SERVICE_COUNT").AsFloat(), Money(*clListUslug, "SUMMA"));
            // A refused position is reported through this code. The receipt is cancelled as a
            // whole, because one with a missing position would not match the sum.
            if (k._ErrCodeRegistration != 0) {
                const std::string code = std::to_string(k._ErrCodeRegistration);
                vcl::MessageDlg("Ошибка регистрации позиции: " + name + "\rКод ошибки ККМ - " + code, vcl::mtError,
                                vcl::mbOK);
                AddLog("ОШИБКА код " + code + " регистрации позиции -> " + std::to_string(row));
                k.CancelReceipt();
                // Set only after the cancel has returned. If the cancel raises, `open` is still
                // true and AbandonReceipt tries again.
                open = false;
                ++failures;
            }
            AddLog("Установили интервал на таймере");
            // Waits one second after each position, so ten positions add about ten seconds to the
            // receipt.
            WaitSeconds(1);
            AddLog("регистрация позиций ок -> " + std::to_string(row));
        }
    common::TReceiptOutcome outcome = common::TReceiptOutcome::Cancelled;
    if (!failures) {
        AddLog("... 7 закрываем чек....");
        // For a sale of 850 with 1000 in cash, 1000 is passed as the payment and the register
        // works out the change of 150. For an exact or card payment CloseReceipt is called without
        // this step.
        if (PayKind == 0 && paid > sale) Payment("PT_CASH", paid);
        outcome = k.CloseReceipt(PayKind);
        // Cleared only once CloseReceipt has returned; if it raises, the handler in PrintCHECK_1
        // still cancels.
        open = false;
        AddLog(PayKind == 0 ? "... 7 закрыли чек налом " : "... 7 закрыли чек безналом ");
        AddLog("... 8 ");
        // A closed receipt gets its final time and number. A cancelled one is checked for a
        // receipt the register may still hold. Any other outcome gets no cancel here and ends
        // below as an error, without a record.
        if (outcome == common::TReceiptOutcome::Closed) {
            dt = DeviceTimeOr(dt);
            number = std::to_string(k.ClosedReceiptNumber());
        } else if (outcome == common::TReceiptOutcome::Cancelled) {
            CancelLeftOpenReceipt(k, [this](const std::string& t) { AddLog(t); });
        }
    }
    try {
        // The outcome is already known, so a failure to close the connection changes nothing and
        // is ignored.
        k.CloseKKM();
    } catch (const rtl::Exception&) {
    }
    if (failures || outcome != common::TReceiptOutcome::Closed) {
        vcl::MessageDlg("Ошибка в ККМ при передачи данных !!!", vcl::mtError, vcl::mbOK);
        CloseModal(vcl::mrCancel);
        return;
    }
    // Must come before SaleBatch, which reads NFilial.
    NFilial = GetFilialFromRegistry();
    // The receipt is closed: nothing may now raise before it is in the journal of unrecorded receipts. A
    // server lost meanwhile keeps the clinic the host gave, and the record is offered again.
    try {
        const std::string clinic = sql_->GetClinicID();
        if (!clinic.empty()) IdGlobalClinic = clinic;
    } catch (const rtl::Exception& e) {
        AddLog(e.Message());
    }
    if (Record(SaleBatch(dt, number), "продажа", number, dt, sale, IdCheck)) CloseModal(vcl::mrOk);
}

// Common start of a deposit and a return: opens the register, reads a provisional time and number,
// and copies the delivery options to the register object. It does not open the receipt, so the
// caller's `open` is still false if something raises here.
void TFr_KassApparat::BeginReceipt(std::string& dt, std::string& number) {
    auto& k = *kassa_;
    k.OpenKKM();
    dt = DeviceTime();
    common::TKKMReceiptState st;
    k.QueryReceiptState(st);
    number = std::to_string(st.DocumentNumber);
    SNKKM = k.Get_SN();
    k._isElectronic = Electronic;
    k._isSendToBuyer = SendToBuyer;
    k._BuyerContact = BuyerContact;
}

// Ends a deposit or return whose position was refused. The error code and text are shown before
// the cancel, which may overwrite them in the register object. The window closes with mrCancel,
// and the caller must return straight after.
void TFr_KassApparat::AbandonPosition(bool& open, bool withServiceName) {
    auto& k = *kassa_;
    const std::string code = std::to_string(k._ErrCodeRegistration);
    vcl::MessageDlg("Код ошибки регистрации ккм: " + code + "\r" + k._LastErrorText, vcl::mtError, vcl::mbOK);
    if (withServiceName && clListUslug->Active() && !clListUslug->IsEmpty())
        vcl::MessageDlg("Ошибка регистрации позиции: " + clListUslug->FieldByName("NameServices").AsString() +
                            "\rКод ошибки ККМ - " + code,
                        vcl::mtError, vcl::mbOK);
    AddLog("ОШИБКА код " + code + " регистрации позиции -> 0");
    k.CancelReceipt();
    open = false;
    k.CloseKKM();
    CloseModal(vcl::mrCancel);
}

// Prints the footer, closes the receipt and the register, and returns true only for a receipt that
// really closed; the caller must then record it. On false the window has already been told
// mrCancel and nothing may be recorded. A failed footer is shown but does not stop the close.
bool TFr_KassApparat::FinishReceipt(bool& open, std::string& dt, std::string& number) {
    auto& k = *kassa_;
    if (!Electronic) {
        try {
            PrintPodvalCheka();
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg("Ошибка печати функции  PrintPodvalCheka(); " + e.Message(), vcl::mtError, vcl::mbOK);
        }
    }
    const common::TReceiptOutcome outcome = k.CloseReceipt(PayKind);
    open = false;
    if (outcome == common::TReceiptOutcome::Closed) {
        // Replaces the values read by BeginReceipt with those of the closed receipt, since these
        // go into the record.
        dt = DeviceTimeOr(dt);
        number = std::to_string(k.ClosedReceiptNumber());
    } else if (outcome == common::TReceiptOutcome::Cancelled) {
        CancelLeftOpenReceipt(k, [this](const std::string& t) { AddLog(t); });
    }
    try {
        k.CloseKKM();
    } catch (const rtl::Exception&) {
    }
    if (outcome != common::TReceiptOutcome::Closed) {
        CloseModal(vcl::mrCancel);
        return false;
    }
    return true;
}

void TFr_KassApparat::PrintCheckWithPay() {
    bool open = false;
    try {
        PrintCheckWithPayBody(open);
    } catch (const rtl::Exception& e) {
        AbandonReceipt(*kassa_, open, e.Message(), [this](const std::string& t) { AddLog(t); });
        CloseModal(vcl::mrCancel);
    }
}

void TFr_KassApparat::PrintCheckWithPayBody(bool& open) {
    auto& k = *kassa_;
    bool failed = false;
    // Asked before the register is touched, so a failure ends the deposit with a message and
    // nothing to cancel.
    const int department = QueryDepartment("clgetdepId", &failed);
    if (failed) {
        vcl::MessageDlg(sql_->GetErrorText(), vcl::mtError, vcl::mbOK);
        return;
    }
    if (k._DriverNumber != 10) return;
    std::string dt, number;
    BeginReceipt(dt, number);
    const rtl::Currency sum = Money(*clInfCheck, "sumsale");
    k._CheckId = IdCheck;
    k._CheckSum = sum;
    // As in the sale, set before the receipt is opened, so that a failure inside the call still
    // leads to a cancel.
    open = true;
    k.OpenSellReceipt();
    // The receipt is already open here: an exception from the heading goes to PrintCheckWithPay,
    // which cancels it.
    if (!Electronic) PrintShapkaCheka();
    PostSettings();
    if (clSettings->Active() && !clSettings->IsEmpty()) {
        k._PredmetRascheta = clSettings->FieldByName("idItemType").AsInteger();
        k._PaymentMode = clSettings->FieldByName("idPaymentMode").AsInteger();
    }
    // the position goes to the register whatever the fiscal format version
    k.RegisterPositionWithTax("Внесение депозита", department, sum, 1, sum, GetAvanceTaxId());
    if (k._ErrCodeRegistration != 0) {
        AbandonPosition(open, true);
        return;
    }
    if (!FinishReceipt(open, dt, number)) return;
    // DepositBatch reads NFilial, so it is set first.
    NFilial = GetFilialFromRegistry();
    if (Record(DepositBatch(dt, number), "внесение депозита", number, dt, sum, IdCheck)) CloseModal(vcl::mrOk);
}

void TFr_KassApparat::PrintReturnRest() {
    bool open = false;
    try {
        PrintReturnRestBody(open);
    } catch (const rtl::Exception& e) {
        AbandonReceipt(*kassa_, open, e.Message(), [this](const std::string& t) { AddLog(t); });
        CloseModal(vcl::mrCancel);
    }
}

void TFr_KassApparat::PrintReturnRestBody(bool& open) {
    auto& k = *kassa_;
    const int department = QueryDepartment("clgetdepId", nullptr);
    if (k._DriverNumber != 10) return;
    // the record gives back the client's whole balance: a receipt of another sum would not match it
    {
        TClientDataSet ds;
        sql_->OpenQuery("select dbo.fnsys_kkm_clientRest(" + SqlText(IdClient) + ")", "clClientRest", ds);
        sql_->ShowErrors();
        const bool known = sql_->ErrorCount() == 0 && ds.Active() && !ds.Eof() && !ds.Fields()[0].IsNull();
        // Stops when the balance is unknown, when the amount is zero or negative, or when the two
        // differ: a balance of 500 allows a return of 500 but not of 450. The register has not
        // been opened yet at this point.
        if (!known || AmountToReturn <= rtl::Currency() || ds.Fields()[0].AsCurrency() != AmountToReturn) {
            vcl::MessageDlg("Сумма возврата не совпадает с остатком на лицевом счёте клиента - чек не печатается",
                            vcl::mtWarning, vcl::mbOK);
            return;
        }
    }
    std::string dt, number;
    BeginReceipt(dt, number);
    // Made once and kept, so a further attempt from this frame goes under the same id.
    if (ReturnCheckId.empty()) ReturnCheckId = sql_->NewGUID();
    k._CheckId = ReturnCheckId;
    k._CheckSum = AmountToReturn;
    open = true;
    k.OpenSellReturnReceipt();
    if (!Electronic) PrintShapkaCheka();
    if (clSettings->Active() && !clSettings->IsEmpty()) {
        k._PredmetRascheta = clSettings->FieldByName("idItemType").AsInteger();
        k._PaymentMode = clSettings->FieldByName("idPaymentMode").AsInteger();
    }
    // One unit at the full amount, as a positive sum; the direction comes from the return receipt
    // opened above.
    k.RegisterPositionWithTax("возврат неиспользованной суммы", department, AmountToReturn, 1, AmountToReturn,
                              GetAvanceTaxId());
    if (k._ErrCodeRegistration != 0) {
        AbandonPosition(open, false);
        return;
    }
    if (!FinishReceipt(open, dt, number)) return;
    // The return is recorded and journalled under ReturnCheckId, not IdCheck, which belongs to the
    // prepared check row.
    if (Record(ReturnBatch(ReturnCheckId, dt, number), "возврат неиспользованной суммы", number, dt, AmountToReturn,
               ReturnCheckId))
        CloseModal(vcl::mrOk);
}

} // namespace clientcards
