/*
 * Shows the payments of one client in a grid and carries out adding, editing, deleting, freeing
 * from a bill, switching between card and transfer, and detaching from the daily report. IdClient
 * and IdGlobalClinic go into the batches, so they have to be set before LoadPaysOfClient. The
 * handlers work on the current row of the list; adding and editing open that one payment in a
 * second data set, which the modal editor binds to and which the SQL helper then writes to the
 * table. After an add, edit or delete the list is reloaded, the client's balance is recalculated
 * and the host's data set is refreshed.
 */
#include "modules/clientcards/money/Tfr_pays.h"

#include "modules/clientcards/money/GridMarks.h"
#include "modules/clientcards/money/ReceiptRecord.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {
using common::TmySQL_Work;
using data::TClientDataSet;

// Brings an id to one form, so that "{ab12}", "ab12" and "AB12" all become "AB12". One brace is
// taken off at each end, and each end is tested on its own.
std::string Bare(std::string id) {
    if (!id.empty() && id.front() == '{') id.erase(0, 1);
    if (!id.empty() && id.back() == '}') id.pop_back();
    return rtl::UpperCase(id);
}

void PaysWarn(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK);
}

bool PaysAsk(const std::string& text) {
    return vcl::MessageDlg(text, vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes;
}

// A value of the current row put between the single quotes of a batch.
std::string PaysLit(const std::string& text) {
    // One character is cut from each end of what SqlText returns, because the batches write their
    // own quotes around the value. This holds only while SqlText gives exactly one quote in front
    // and one behind; with an N prefix a stray quote would end up inside the batch.
    const std::string quoted = SqlText(text);
    return quoted.substr(1, quoted.size() - 2);
}
} // namespace

// An empty first id matches nothing, not even another empty one, so a payment without a kind is
// never taken for cash, card, transfer or bonus.
bool SameVidr(const std::string& a, const std::string& b) {
    return !a.empty() && Bare(a) == Bare(b);
}

// The data sets exist before their sources, and the form file is read before the controls are
// looked up; the handlers come last because they are hung on the controls found there.
Tfr_pays::Tfr_pays(vcl::TComponent* owner) : vcl::TFrame(owner) {
    sql_ = std::make_unique<TmySQL_Work>(this);
    list_ = std::make_unique<TClientDataSet>();
    row_ = std::make_unique<TClientDataSet>();
    clSListPays = list_.get();
    clLpaysmy = row_.get();
    listSource_ = std::make_unique<data::TDataSource>(clSListPays);
    rowSource_ = std::make_unique<data::TDataSource>(clLpaysmy);

    vcl::ReadFormFile(*this, "Tfr_pays.vfm");
    using vcl::FindAs;
    pnTools = FindAs<vcl::TPanel>(*this, "pnTools");
    btnAdd = FindAs<vcl::TButton>(*this, "btnAdd");
    btnEdit = FindAs<vcl::TButton>(*this, "btnEdit");
    btnDelete = FindAs<vcl::TButton>(*this, "btnDelete");
    RzToolButton1 = FindAs<vcl::TButton>(*this, "RzToolButton1");
    btnReturnRest = FindAs<vcl::TButton>(*this, "btnReturnRest");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pmAdd = FindAs<vcl::TPopupMenu>(*this, "pmAdd");
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    N11 = FindAs<vcl::TMenuItem>(*this, "N11");
    miDepositCash = FindAs<vcl::TMenuItem>(*this, "miDepositCash");
    miDepositCard = FindAs<vcl::TMenuItem>(*this, "miDepositCard");
    miDepositTransfer = FindAs<vcl::TMenuItem>(*this, "miDepositTransfer");
    miSBP = FindAs<vcl::TMenuItem>(*this, "miSBP");
    pmGrid = FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    miRefresh = FindAs<vcl::TMenuItem>(*this, "miRefresh");
    N15 = FindAs<vcl::TMenuItem>(*this, "N15");
    N22 = FindAs<vcl::TMenuItem>(*this, "N22");
    miReturnLS = FindAs<vcl::TMenuItem>(*this, "miReturnLS");
    miReturnPrepaid = FindAs<vcl::TMenuItem>(*this, "miReturnPrepaid");
    miLinkCheck = FindAs<vcl::TMenuItem>(*this, "miLinkCheck");
    miLinkReturnCheck = FindAs<vcl::TMenuItem>(*this, "miLinkReturnCheck");
    pmReturnRest = FindAs<vcl::TPopupMenu>(*this, "pmReturnRest");
    miRestCash = FindAs<vcl::TMenuItem>(*this, "miRestCash");
    miRestCard = FindAs<vcl::TMenuItem>(*this, "miRestCard");
    miRestTransfer = FindAs<vcl::TMenuItem>(*this, "miRestTransfer");

    // The number given to EditPay selects the action: 1 adds a payment that starts as cash, 11
    // adds one that starts as a transfer, 2 edits and 3 deletes the current row.
    btnEdit->OnClick = [this](vcl::TObject*) { EditPay(2); };
    btnDelete->OnClick = [this](vcl::TObject*) { EditPay(3); };
    RzToolButton1->OnClick = [this](vcl::TObject* s) { RzToolButton1Click(s); };
    N1->OnClick = [this](vcl::TObject*) { EditPay(1); };
    N11->OnClick = [this](vcl::TObject*) { EditPay(11); };
    miSBP->OnClick = [](vcl::TObject*) { PaysWarn("Зарезервировано."); };
    miDepositCash->OnClick = [this](vcl::TObject*) { DepositThroughKKM(0); };
    miDepositCard->OnClick = [this](vcl::TObject*) { DepositThroughKKM(1); };
    miDepositTransfer->OnClick = [this](vcl::TObject*) { DepositThroughKKM(2); };
    btnReturnRest->OnClick = [this](vcl::TObject*) { ReturnPersonalAccountRest(); };
    btnAdd->OnClick = [this](vcl::TObject*) {
        // The point (0, button height) is the lower left corner of the button, so the menu drops
        // down right below it.
        const auto p = btnAdd->ClientToScreen({0, btnAdd->Height()});
        pmAdd->Popup(p.X, p.Y);
    };

    DBGridEh1->SetDataSource(listSource_.get());
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        // Even records are grey and odd ones white. The colour follows RecNo, so it relies on the
        // data set standing on the row being painted while the grid asks.
        background = clSListPays->RecNo() % 2 == 0 ? static_cast<vcl::TColor>(0xE5E5E5) : vcl::clWhite;
    };
    MarkImages = MakeMoneyMarks(this);
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol,
                                         vcl::TColumnEh* column, vcl::TGridDrawState state) {
        DrawCell(rect, dataCol, column, state);
    };
    miReturnLS->OnClick = [this](vcl::TObject*) { ReturnPersonalAccountRest(); };
    miReturnPrepaid->OnClick = [this](vcl::TObject*) { ReturnPrepaid(); };
    miLinkCheck->OnClick = [this](vcl::TObject*) { PrintLinkCheck(); };
    miLinkReturnCheck->OnClick = [this](vcl::TObject*) { PrintLinkReturnCheck(); };
    // The three items share one handler, and the Tag of the clicked item tells ReturnRest which
    // way the money goes back. The pointer is captured by value because the loop variable is gone
    // by the time of a click.
    for (auto* rest : {miRestCash, miRestCard, miRestTransfer})
        rest->OnClick = [this, rest](vcl::TObject*) { ReturnRest(rest->Tag()); };
    miRefresh->OnClick = [this](vcl::TObject*) { LoadPaysOfClient(); };
    N15->OnClick = [this](vcl::TObject* s) { N15Click(s); };
    N22->OnClick = [this](vcl::TObject* s) { N22Click(s); };

    // On a form the owner is sized by SizeOwnerForm; on any other window control the owner is made
    // 10 wider and 20 higher than the frame. The frame's own size is read here, before alClient
    // below makes it follow its parent.
    if (dynamic_cast<vcl::TCustomForm*>(owner)) {
        SizeOwnerForm(1, 1, false);
    } else if (auto* panel = dynamic_cast<vcl::TWinControl*>(owner)) {
        panel->SetWidth(Width() + 10);
        panel->SetHeight(Height() + 20);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_pays::~Tfr_pays() {
    // The members, listSource_ among them, are destroyed after this body but before the base
    // class, so the grid lets go of its source while that still exists.
    DBGridEh1->SetDataSource(nullptr);
}

int Tfr_pays::GetFilialFromRegistry() {
    return MainRegistryInt("IDF", 0);
}

bool Tfr_pays::CheckButGroup(const std::string& id) {
    // The group is copied on every call, so a UserGroup assigned after construction, or changed
    // later, takes effect at the next check.
    sql_->UserGroupId = std::to_string(UserGroup);
    return sql_->CheckButGroup(id);
}

// Asks the server whether the client is a private person. An SQL error, a closed or empty result
// and a null answer all count as no, which leaves the menu items that depend on it disabled.
bool Tfr_pays::IsClientFisik() {
    TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idClienta nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idClienta='" + PaysLit(IdClient) + "'",
                                        "set @idglobal_Clinic='" + PaysLit(IdGlobalClinic) + "'",
                                        "exec dbo.prsys_isClientFisik @idClienta,@idglobal_Clinic;"}),
                    "clisFisik", ds);
    if (sql_->ErrorCount() > 0 || !ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return false;
    return ds.Fields()[0].AsBoolean();
}

// Adding, editing and deleting are greyed out without the right, while the button that frees a
// payment from its bill disappears altogether.
void Tfr_pays::ApplyRights() {
    btnAdd->SetEnabled(CheckButGroup(kRightAddPay));
    btnEdit->SetEnabled(CheckButGroup(kRightEditPay));
    btnDelete->SetEnabled(CheckButGroup(kRightDeletePay));
    RzToolButton1->SetVisible(CheckButGroup(kRightFreePay));
}

// Every reload of the list also renews the rights and the deposit menu, so the handlers that
// change a payment need only call this to bring the whole frame up to date.
void Tfr_pays::LoadPaysOfClient() {
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @IdClienta nvarchar(150);",
                                        "set @idglobal_clinic='" + PaysLit(IdGlobalClinic) + "'",
                                        "set @IdClienta='" + PaysLit(IdClient) + "';",
                                        "exec dbo.prsys_karta_ListPaysOfClient @idglobal_clinic,@IdClienta;"}),
                    "clSListPays", *clSListPays);
    // A failed rights check is shown but does not stop the load: buttons not reached keep their
    // earlier state, and the deposit items below are still set.
    try {
        ApplyRights();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
    // Deposits by card and by transfer and the miSBP item are open to private persons only; the
    // cash deposit item is not touched here.
    const bool fisik = IsClientFisik();
    miDepositCard->SetEnabled(fisik);
    miDepositTransfer->SetEnabled(fisik);
    miSBP->SetEnabled(fisik);
}

bool Tfr_pays::HasCurrent() const {
    return clSListPays->Active() && !clSListPays->IsEmpty();
}

// No row, a null field and an empty text all give an empty string. The callers use this as their
// test for "not set", for example for idcheck, idLink and idSvodReport.
std::string Tfr_pays::Current(const char* field) const {
    if (!HasCurrent()) return {};
    const auto& f = clSListPays->FieldByName(field);
    return f.IsNull() ? std::string() : f.AsString();
}

// ---- the marks of the grid

int Tfr_pays::MarkImageOf(const std::string& field) const {
    // The result is an index into MarkImages, and -1 means that the cell stays without a mark.
    if (!HasCurrent()) return -1;
    if (field == "idSvodReport") return Current("idSvodReport").empty() ? -1 : kMarkReportSent;
    if (field == "idcheck") return Current("idcheck").empty() ? -1 : kMarkRegister;
    if (field == "idvidr") {
        const std::string vidr = Current("idvidr");
        if (SameVidr(vidr, kVidrCash)) return kMarkCash;
        if (SameVidr(vidr, kVidrCard)) return kMarkCard;
        if (SameVidr(vidr, kVidrTransfer)) return kMarkTransfer;
        if (SameVidr(vidr, kVidrBonus)) return kMarkBonus;
        return -1;
    }
    if (field == "id_bill") return Current("id_bill").empty() ? -1 : kMarkBill;
    // The first match wins: a link hides everything else, then a negative amount, then the
    // returned flag. An advance with VL = -500 and no link shows kMarkPayback whatever
    // isReturnPrepaid holds; with VL = 500 the flag decides between the returned and the plain
    // advance mark.
    if (field == "isPrepaid") {
        if (Current("isPrepaid").empty()) return -1;
        if (!Current("idLink").empty()) return kMarkLinked;
        if (clSListPays->FieldByName("VL").AsCurrency() < rtl::Currency(0)) return kMarkPayback;
        const data::TField& returned = clSListPays->FieldByName("isReturnPrepaid");
        return !returned.IsNull() && returned.AsBoolean() ? kMarkReturnedAdvance : kMarkAdvance;
    }
    return -1;
}

bool Tfr_pays::LinkMarkShown() const {
    return HasCurrent() && !Current("idLink").empty();
}

void Tfr_pays::DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state) {
    const std::string field = column ? column->FieldName() : std::string();
    // These are the same five fields that MarkImageOf knows. A new mark column has to be added in
    // both places, or the grid goes on drawing its plain value.
    if (field != "idSvodReport" && field != "idcheck" && field != "idvidr" && field != "id_bill" &&
        field != "isPrepaid") {
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
        return;
    }
    // The bill cell is the one that can carry two marks side by side, the bill and the link; in
    // the other columns the second place is always -1.
    const bool linked = field == "id_bill" && LinkMarkShown();
    DrawMarks(*MarkImages, DBGridEh1->Canvas(), rect, {MarkImageOf(field), linked ? kMarkLinked : -1});
}

// Loads one payment into clLpaysmy. True means only that the query worked: the set may still be
// empty, which AddPay relies on for a new id and EditCurrent tests for itself.
bool Tfr_pays::OpenPayRow(const std::string& idpays) {
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idpays uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic='" + PaysLit(IdGlobalClinic) + "'",
                                        "set @idpays='" + PaysLit(idpays) + "';",
                                        "exec [dbo].[prsys_karta_listPay] @idpays,@idglobal_Clinic;"}),
                    "cledswp", *clLpaysmy);
    if (sql_->ErrorCount() > 0 || !clLpaysmy->Active()) {
        sql_->ShowErrors();
        return false;
    }
    return true;
}

bool Tfr_pays::ShowEditor(const std::string& caption) {
    vcl::TForm form(nullptr);
    form.SetName("frmUserPays");
    form.SetCaption(caption);
    // The form owns the editor and destroys it when it leaves this scope, so the editor must not
    // be deleted here.
    auto* editor = new Tfr_userpays(&form, rowSource_.get());
    // The editor has an SQL helper of its own, and LoadLists queries through it at once, so the
    // server has to be handed over first.
    editor->SqlWork().SetRemoteServer(sql_->RemoteServer());
    editor->LoadLists();
    return form.ShowModal() == vcl::mrOk;
}

void Tfr_pays::AddPay(int tag) {
    // The new id is made before anything is opened. Opening the payment under an id that no row
    // has yet yields the columns without a record, and the same id then becomes the key of the
    // appended row.
    const std::string key = sql_->NewGUID();
    if (!OpenPayRow(key)) return;
    // InsertRecordUniversal takes no arguments; the data set and the table name it works with are
    // set on the helper beforehand, here and in EditCurrent.
    sql_->SetDefaultDataSet(clLpaysmy);
    sql_->TableName = "repl_AA_B_PAYS";
    clLpaysmy->Append();
    clLpaysmy->FieldByName("DTP").SetAsDateTime(rtl::Now());
    clLpaysmy->FieldByName("idvidr").SetAsString(tag == 11 ? kVidrTransfer : kVidrCash);
    clLpaysmy->FieldByName("idpays").SetAsString(key);
    clLpaysmy->FieldByName("idglobal_Clinic").SetAsString(IdGlobalClinic);
    clLpaysmy->FieldByName("UserLog").SetAsString(Login);
    if (!ShowEditor("Ввод нового платежа")) {
        // A cancelled editor leaves the appended row pending; Cancel drops it, and nothing has
        // been sent to the server by then.
        if (clLpaysmy->State() != data::TDataSetState::dsBrowse) clLpaysmy->Cancel();
        return;
    }
    clLpaysmy->FieldByName("ID_CLIENTA").SetAsString(IdClient);
    clLpaysmy->FieldByName("UserLog").SetAsString(Login);
    clLpaysmy->FieldByName("IDClinik").SetAsInteger(GetFilialFromRegistry());
    if (clLpaysmy->State() == data::TDataSetState::dsInsert) {
        // Post completes the row in the local data set, and only InsertRecordUniversal sends it to
        // the server. The error list is emptied in between, so the text collected afterwards
        // belongs to this insert alone.
        clLpaysmy->Post();
        sql_->Errors().Clear();
        sql_->InsertRecordUniversal();
        // The text is fetched before ShowErrors, so the copy for the clipboard does not depend on
        // what showing does to the list.
        const std::string errors = sql_->GetErrorText();
        sql_->ShowErrors();
        if (!errors.empty()) vcl::Clipboard().SetAsText(errors);
    }
}

// False means the edit was refused or the payment could not be opened, and EditPay then leaves
// everything as it is. A cancelled editor still returns true, so the list is reloaded in that case
// too.
bool Tfr_pays::EditCurrent() {
    if (!Current("idcheck").empty()) {
        PaysWarn("Платеж проведен через ККМ редактирование невозможно!");
        return false;
    }
    if (!Current("idLink").empty()) {
        PaysWarn("Платеж проведен через объединенный счет, редактирование невозможно!");
        return false;
    }
    // A payment already in a daily report needs canEditReported_ and also a confirmation; a
    // register receipt or a link, tested above, rules out editing whatever the rights.
    if (!Current("idSvodReport").empty()) {
        if (!canEditReported_) {
            PaysWarn("Редактирование платежа, вошедшего в суточный отчет запрещено!");
            return false;
        }
        if (!PaysAsk("Вы редактируете платеж, вошедший в суточный отчет! Продолжить ?")) return false;
    }
    if (!OpenPayRow(Current("idpays"))) return false;
    // The list may be older than the table, so a payment deleted elsewhere in the meantime is
    // found missing here, before Edit is called on an empty set.
    if (clLpaysmy->IsEmpty()) return false;
    sql_->SetDefaultDataSet(clLpaysmy);
    sql_->TableName = "repl_AA_B_PAYS";
    clLpaysmy->Edit();
    if (ShowEditor("Редактирование платежа") && clLpaysmy->State() == data::TDataSetState::dsEdit) {
        clLpaysmy->FieldByName("UserLog").SetAsString(Login);
        // Saving a change takes the payment out of its daily report, since the report was made
        // with the old values.
        clLpaysmy->FieldByName("idSvodReport").Clear();
        clLpaysmy->Post();
        sql_->Errors().Clear();
        sql_->UpdateRecordUniversal();
        const std::string errors = sql_->GetErrorText();
        if (!errors.empty()) vcl::Clipboard().SetAsText(errors);
    } else if (clLpaysmy->State() != data::TDataSetState::dsBrowse) {
        clLpaysmy->Cancel();
    }
    return true;
}

// Applies the same three locks as EditCurrent, with the daily report first. Answering No to the
// last question still returns true, so EditPay reloads the list although nothing was deleted.
bool Tfr_pays::DeleteCurrent() {
    if (!Current("idSvodReport").empty()) {
        if (!canEditReported_) {
            PaysWarn("Удаление платежа, вошедшего в суточный отчет запрещено!");
            return false;
        }
        if (!PaysAsk("Вы хотите удалить платеж, вошедший в суточный отчет! Продолжить ?")) return false;
    }
    if (!Current("idcheck").empty()) {
        PaysWarn("Платеж проведен через ККМ удаление невозможно!");
        return false;
    }
    if (!Current("idLink").empty()) {
        PaysWarn("Платеж проведен через объединенный счет, удаление невозможно!");
        return false;
    }
    if (PaysAsk("Вы действительно хотите удалить платеж?")) {
        sql_->ExecSQL(TmySQL_Work::Lines({"declare @idpays uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
                                          "set @idglobal_Clinic='" + PaysLit(IdGlobalClinic) + "'",
                                          "set @idpays='" + PaysLit(Current("idpays")) + "';",
                                          "exec [dbo].[pr_cl_tab_del_repl_AA_B_PAYS] @idpays,@idglobal_Clinic;"}));
        sql_->ShowErrors();
    }
    return true;
}

// Removes a bonus payment and its bonus record together or not at all. The reference is cleared
// and the payment deleted before the bonus, so no payment points to a bonus that is already gone.
std::string Tfr_pays::BonusDeletionBatch(const std::string& idpays, const std::string& idbonus) const {
    // XACT_ABORT and the CATCH block roll everything back on an error, and THROW passes the error
    // on to the client, where DeleteBonusPayment finds it. The semicolon after ROLLBACK
    // TRANSACTION is required, because THROW must follow a terminated statement.
    return TmySQL_Work::Lines({"SET XACT_ABORT ON;", "BEGIN TRY", "BEGIN TRANSACTION;",
                               "UPDATE AA_B_PAYS SET idbonus=NULL WHERE idpays='" + PaysLit(idpays) + "'",
                               "DELETE FROM AA_B_PAYS WHERE idpays='" + PaysLit(idpays) + "'",
                               "DELETE FROM AA_BONUS WHERE idbonus='" + PaysLit(idbonus) + "'", "COMMIT TRANSACTION;",
                               "END TRY", "BEGIN CATCH", "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;", "THROW;",
                               "END CATCH"});
}

void Tfr_pays::DeleteBonusPayment() {
    sql_->Errors().Clear();
    sql_->ExecSQL(BonusDeletionBatch(Current("idpays"), Current("idbonus")));
    // After an error the batch has been rolled back, so neither the balance nor the list needs
    // renewing.
    if (sql_->ErrorCount() > 0) {
        vcl::ShowMessage(sql_->GetErrorText());
        return;
    }
    // The balance is recalculated first and the list read afterwards, the reverse of the order in
    // AfterChange.
    sql_->ExecSQL(" EXECUTE CVT_GLOBAL_RECALC_REST '" + PaysLit(IdClient) + "'");
    LoadPaysOfClient();
}

void Tfr_pays::RecalcAndRefreshHost() {
    sql_->ExecSQL("exec dbo.CVT_GLOBAL_RECALC_REST '" + PaysLit(IdClient) + "';");
    // The host's data set is optional and may be closed. A failed refresh is swallowed because it
    // concerns only the display; the payment and the balance have already been handled on the
    // server.
    if (HostSource && HostSource->DataSet() && HostSource->DataSet()->Active()) {
        try {
            HostSource->DataSet()->Refresh();
        } catch (const rtl::Exception&) {
        }
    }
}

void Tfr_pays::AfterChange() {
    LoadPaysOfClient();
    RecalcAndRefreshHost();
}

// Central entry for the add, edit and delete commands. Editing and deleting need a current row,
// adding does not; a refusal from EditCurrent or DeleteCurrent returns early and so skips the
// reload and the recalculation.
void Tfr_pays::EditPay(int tag) {
    if ((tag == 2 || tag == 3) && !HasCurrent()) return;
    // Bonus payments are sorted out before the general paths: they cannot be edited, and a
    // confirmed deletion goes through DeleteBonusPayment, which gives the bonus back and does its
    // own recalculation and reload.
    if ((tag == 2 || tag == 3) && SameVidr(Current("idvidr"), kVidrBonus)) {
        if (tag == 2) {
            PaysWarn("Бонусный платеж не редактируется!");
            return;
        }
        if (PaysAsk("Удаление платежа вернет бонус на бонусный счет!")) {
            DeleteBonusPayment();
            return;
        }
    }
    switch (tag) {
    case 1:
    case 11:
        AddPay(tag);
        break;
    case 2:
        if (!EditCurrent()) return;
        break;
    case 3:
        if (!DeleteCurrent()) return;
        break;
    default:
        break;
    }
    AfterChange();
}

void Tfr_pays::RzToolButton1Click(vcl::TObject*) {
    if (!HasCurrent()) return;
    // A payment in a daily report may be freed from its bill only with canEditReported_, the same
    // flag that governs editing and deleting.
    if (!canEditReported_ && !Current("idSvodReport").empty()) {
        PaysWarn("Платеж вошел в сводный суточный отчет!");
        return;
    }
    const std::string idpays = Current("idpays");
    if (idpays.empty()) return;
    if (!PaysAsk("Вы действительно хотите удалить связку между платежом и счетом?")) return;
    TClientDataSet ds;
    sql_->Errors().Clear();
    try {
        sql_->MakeProvider("clLpFree");
    } catch (const rtl::Exception&) {
    }
    sql_->ExecSQL("EXEC dbo.pr_cvt_FreeCheck_from_PayAndBill '" + PaysLit(idpays) + "'");
    sql_->ShowErrors();
    try {
        LoadPaysOfClient();
    } catch (const rtl::Exception&) {
    }
}

// Swaps the kind of the current payment between transfer and card, each becoming the other after a
// confirmation. Cash, bonus and unset kinds fall through to the last branch and nothing happens.
void Tfr_pays::N15Click(vcl::TObject*) {
    if (!HasCurrent()) return;
    const std::string vidr = Current("idvidr");
    std::string other;
    if (SameVidr(vidr, kVidrTransfer)) {
        if (!PaysAsk("Сменить вид оплаты через р/с на оплату картой?")) return;
        other = kVidrCard;
    } else if (SameVidr(vidr, kVidrCard)) {
        if (!PaysAsk("Сменить вид оплаты картой на оплату через р/с?")) return;
        other = kVidrTransfer;
    } else {
        return;
    }
    sql_->ExecSQL(TmySQL_Work::Lines({"declare @idpays uniqueidentifier;", "declare @idvidr uniqueidentifier;",
                                      "set @idpays='" + PaysLit(Current("idpays")) + "';", "set @idvidr='" + other + "';",
                                      "exec dbo.prsys_pays_changeVidrPay @idpays,@idvidr;"}));
    sql_->ShowErrors();
    LoadPaysOfClient();
}

void Tfr_pays::N22Click(vcl::TObject*) {
    // Only a payment that is in a daily report and has no register receipt can be detached;
    // otherwise the command ends without a message.
    if (!HasCurrent() || Current("idSvodReport").empty() || !Current("idcheck").empty()) return;
    // The amount must be above zero: 500 goes on to the question, while 0 and a payback of -500
    // stop here.
    if (clSListPays->FieldByName("VL").AsCurrency() <= rtl::Currency()) return;
    if (!PaysAsk("Вы действительно хотите отвязать платеж от суточного отчета?")) return;
    sql_->ExecSQL(TmySQL_Work::Lines({"declare @idpays uniqueidentifier;", "set @idpays='" + PaysLit(Current("idpays")) + "';",
                                      "exec dbo.prsys_karta_pay_free_from_svodreport @idpays;"}));
    sql_->ShowErrors();
    LoadPaysOfClient();
}

// ---- the editor

Tfr_userpays::Tfr_userpays(vcl::TComponent* owner, data::TDataSource* row) : vcl::TFrame(owner) {
    // The lists belong to the editor, while the payment row comes in from the caller through the
    // row parameter and has to outlive the frame.
    sql_ = std::make_unique<TmySQL_Work>(this);
    kind_ = std::make_unique<TClientDataSet>();
    kassa_ = std::make_unique<TClientDataSet>();
    doctors_ = std::make_unique<TClientDataSet>();
    vidr_ = std::make_unique<TClientDataSet>();
    clKindPay = kind_.get();
    clKassa = kassa_.get();
    clDoctors = doctors_.get();
    clVidr = vidr_.get();
    kindSource_ = std::make_unique<data::TDataSource>(clKindPay);
    kassaSource_ = std::make_unique<data::TDataSource>(clKassa);
    doctorsSource_ = std::make_unique<data::TDataSource>(clDoctors);
    vidrSource_ = std::make_unique<data::TDataSource>(clVidr);

    vcl::ReadFormFile(*this, "Tfr_userpays.vfm");
    cbVidPay = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "cbVidPay");
    cbKindPay = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "cbKindPay");
    edDate = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "edDate");
    edTime = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "edTime");
    edNomber = vcl::FindAs<vcl::TDBEdit>(*this, "edNomber");
    cbKassa = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "cbKassa");
    edSumma = vcl::FindAs<vcl::TDBEdit>(*this, "edSumma");
    cbVidr = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "cbVidr");
    edDocum = vcl::FindAs<vcl::TDBEdit>(*this, "edDocum");
    btnDocum = vcl::FindAs<vcl::TButton>(*this, "btnDocum");
    cbDoctor = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "cbDoctor");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    // the row and the lists are the frame's own data sets
    edDate->SetDataSource(row);
    edTime->SetDataSource(row);
    for (auto* e : {edNomber, edSumma, edDocum})
        e->SetDataSource(row);
    const struct {
        vcl::TDBLookupComboBox* box;
        data::TDataSource* list;
    } lookups[] = {{cbVidPay, kindSource_.get()},
                   {cbKindPay, kindSource_.get()},
                   {cbKassa, kassaSource_.get()},
                   {cbVidr, vidrSource_.get()},
                   {cbDoctor, doctorsSource_.get()}};
    // Each box gets two sources: the row, where the chosen value is stored, and the list the
    // choices come from. cbVidPay and cbKindPay share one list.
    for (const auto& l : lookups) {
        l.box->SetDataSource(row);
        l.box->SetListSource(l.list);
    }

    const auto chain = EnterChain();
    // Each control gets a handler that moves the focus to its successor, so the ten controls of
    // the chain take nine handlers and btnOk, the last, keeps its own Enter behaviour. Writing i +
    // 1 < size rather than i < size - 1 also keeps an empty chain from wrapping around.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        vcl::TWinControl* next = chain[i + 1];
        chain[i]->OnKeyDown = [next](vcl::TObject*, int& key, vcl::TShiftState) {
            if (key == vcl::VK_RETURN) next->SetFocus();
        };
    }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, true);
    }
}

// The list sources die with the members, before the base class, and the row's source belongs to
// the caller and lives on, so every control is detached from both while all of them still exist.
Tfr_userpays::~Tfr_userpays() {
    for (auto* c : {cbVidPay, cbKindPay, cbKassa, cbVidr, cbDoctor}) {
        c->SetListSource(nullptr);
        c->SetDataSource(nullptr);
    }
    edDate->SetDataSource(nullptr);
    edTime->SetDataSource(nullptr);
    edNomber->SetDataSource(nullptr);
    edSumma->SetDataSource(nullptr);
    edDocum->SetDataSource(nullptr);
}

// The order in which Enter walks through the fields while entering a payment; cbVidPay and
// btnDocum are not part of it.
std::vector<vcl::TWinControl*> Tfr_userpays::EnterChain() const {
    return {cbKindPay, edDate, edTime, edNomber, cbKassa, edSumma, cbVidr, edDocum, cbDoctor, btnOk};
}

// Has to run after the server has been set on SqlWork(), as ShowEditor does, and before the form
// is shown, or the lookup boxes have nothing to choose from.
void Tfr_userpays::LoadLists() {
    sql_->OpenQuery("SELECT * FROM SPK_KINDPAY", "clKindPay", *clKindPay);
    // the terminals of card payments
    sql_->OpenQuery("SELECT idkassa, nkassa FROM AA_BANK_TERMINALS", "clKassa", *clKassa);
    // only the two fields shown: the user table also holds the logins' passwords
    sql_->OpenQuery("SELECT iddoctor, namedoc FROM mkuser", "clDoctors", *clDoctors);
    sql_->OpenQuery("SELECT idvidr, namevidr AS nvidr FROM sp_vidr ORDER BY namevidr", "clVidr", *clVidr);
}

} // namespace clientcards
