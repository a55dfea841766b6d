/*
 * Takes payment for a client's summary bill and prints its receipt on the cash register.
 * LoadBillDetails asks the web service for the sum, the bills and the advance; ApplyPayKind and
 * SetCashSum then split the sum between cash, card and advance; PayBills posts that split and
 * prints the receipt for the payment link it gets back, or undoes the payment when the register
 * refuses. The split lives in sum_, cash_, card_, advance_ and kind_, which the display and the
 * JSON builders both read. The SQL worker needs its remote server before the lists or the bill are
 * loaded, and the bill must be loaded before it is paid.
 */
#include "modules/clientcards/money/Tfr_paySvodBill.h"
#include "modules/clientcards/money/ReceiptRecord.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"
#include "common/kassa/Tmknew_KKM.h"

#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

#include <stdexcept>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Drops every brace wherever it stands, so "{AB-1}" becomes "AB-1". Ids are compared and sent to
// the service in this bare form.
std::string WithoutBraces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}') out += c;
    return out;
}

// Doubles each single quote so the text can stand inside a T-SQL literal: O'Neil becomes O''Neil.
// The surrounding quotes are not added here; the caller writes them.
std::string Lit(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

void ErrorBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtError, vcl::mbOK); }

// For display only: the currency format follows the locale, so amounts in requests go through
// MoneyToJson instead.
std::string CurrencyText(rtl::Currency v) { return rtl::FloatToStrF(v.ToDouble(), rtl::ffCurrency, 15, 2); }

// The ids run parallel to the box's items, so both must be filled in the same order. No selection
// (index -1) or an index past the list gives an empty string, which callers read as "not chosen".
std::string Selected(const vcl::TComboBox& box, const std::vector<std::string>& ids) {
    const int i = box.ItemIndex();
    if (i < 0 || i >= static_cast<int>(ids.size())) return {};
    return ids[static_cast<std::size_t>(i)];
}

} // namespace

Tfr_paySvodBill::Tfr_paySvodBill(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file has to be read first, because the lookups below find the controls it creates.
    vcl::ReadFormFile(*this, "Tfr_paySvodBill.vfm", Methods());
    using vcl::FindAs;
    lbSumma = FindAs<vcl::TLabel>(*this, "lbSumma");
    lbBalance = FindAs<vcl::TLabel>(*this, "lbBalance");
    rbCash = FindAs<vcl::TRadioButton>(*this, "rbCash");
    rbCard = FindAs<vcl::TRadioButton>(*this, "rbCard");
    rbMixed = FindAs<vcl::TRadioButton>(*this, "rbMixed");
    rbAdvance = FindAs<vcl::TRadioButton>(*this, "rbAdvance");
    gbPay = FindAs<vcl::TGroupBox>(*this, "gbPay");
    edCash = FindAs<vcl::TCurrencyEdit>(*this, "edCash");
    edCashText = FindAs<vcl::TEdit>(*this, "edCashText");
    lbCardRest = FindAs<vcl::TLabel>(*this, "lbCardRest");
    lbAdvance = FindAs<vcl::TLabel>(*this, "lbAdvance");
    gbTerminal = FindAs<vcl::TGroupBox>(*this, "gbTerminal");
    cbTerminal = FindAs<vcl::TComboBox>(*this, "cbTerminal");
    cbKKM = FindAs<vcl::TComboBox>(*this, "cbKKM");
    btnPay = FindAs<vcl::TButton>(*this, "btnPay");
    RzButton1 = FindAs<vcl::TButton>(*this, "RzButton1");
    sql_ = std::make_unique<TmySQL_Work>(this);
    // The frame is passed as owner of both components, which is why they are held as plain
    // pointers and not deleted in the destructor.
    http_ = new common::Tmknew_HTTP(this);
    sbp_ = new common::Tmknew_WebSBP(this);
    // SetCashSum writes the amount back into this same editor, so without the inCashChange_ check
    // the handler would call itself again. A change made by the user recomputes the card part and
    // allows payment.
    edCash->OnValueChanged = [this](vcl::TObject*) {
        if (inCashChange_) return;
        SetCashSum(rtl::Currency(edCash->Value()));
        btnPay->SetEnabled(true);
    };
    edCash->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) { CashKeyDown(key); };

    // A form that owns the frame is sized to fit it, with 20 pixels to spare in width and 30 in
    // height.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    // The frame starts as a cash payment of zero; the real amounts arrive with LoadBillDetails,
    // which switches to the advance kind.
    rbCash->SetChecked(true);
    ApplyPayKind(1);
    SetSumma(rtl::Currency());
    SetPrepaidSum(rtl::Currency());
    useAdvance_ = false;
}

// Defined here, where TmySQL_Work is a complete type, as destroying sql_ requires.
Tfr_paySvodBill::~Tfr_paySvodBill() = default;

// Links the handler names used in the form file to the methods. A handler renamed here must be
// renamed in the form file too.
const vcl::TMethodTable<Tfr_paySvodBill>& Tfr_paySvodBill::Methods() {
    static const vcl::TMethodTable<Tfr_paySvodBill> table{{"rbPayKindClick", &Tfr_paySvodBill::rbPayKindClick},
                                                          {"RzButton1Click", &Tfr_paySvodBill::RzButton1Click}};
    return table;
}

// A payment kind's radio button: the kind is its tag.
void Tfr_paySvodBill::rbPayKindClick(vcl::TObject* sender) {
    if (auto* button = dynamic_cast<vcl::TRadioButton*>(sender)) ApplyPayKind(static_cast<int>(button->Tag()));
}

// The terminal id sent when an advance payment has no card part. The machine's registry value
// wins; a missing key, a missing value or one that is empty without its braces falls back to the
// built-in default.
std::string Tfr_paySvodBill::PrepaidTerminal() const {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN") && reg.ValueExists("PrepaidTerminal")) {
        const std::string value = WithoutBraces(reg.ReadString("PrepaidTerminal"));
        if (!value.empty()) return value;
    }
    return kPrepaidTerminalDefault;
}

// ---- state and display

void Tfr_paySvodBill::ShowAmounts() {
    edCashText->SetText(CurrencyText(cash_));
    lbCardRest->SetCaption(CurrencyText(card_));
}

// Also limits the cash editor to 0 up to the sum. The cash and card parts are not recomputed here,
// so ApplyPayKind or SetCashSum has to follow.
void Tfr_paySvodBill::SetSumma(rtl::Currency v) {
    sum_ = v;
    std::string text;
    try {
        text = CurrencyText(v);
    } catch (const std::exception&) {
        text = "Error";
    }
    SetSummaText(text);
    edCash->SetMinValue(0);
    edCash->SetMaxValue(v.ToDouble());
}

void Tfr_paySvodBill::SetSummaText(const std::string& text) { lbSumma->SetCaption(text); }

// cash_ is stored before RecalcCardRest, which reads it. The flag is raised only around the write
// to the editor, so that the editor's change handler ignores it.
void Tfr_paySvodBill::SetCashSum(rtl::Currency v) {
    cash_ = v;
    RecalcCardRest();
    inCashChange_ = true;
    edCash->SetValue(v.ToDouble());
    inCashChange_ = false;
    ShowAmounts();
}

void Tfr_paySvodBill::SetCardRest(rtl::Currency v) {
    card_ = v;
    ShowAmounts();
}

// Changes the stored advance and its label only; the card part follows at the next RecalcCardRest.
void Tfr_paySvodBill::SetPrepaidSum(rtl::Currency v) {
    advance_ = v;
    lbAdvance->SetCaption("Аванс " + CurrencyText(v));
}

void Tfr_paySvodBill::SetLSRest(rtl::Currency v) {
    balance_ = v;
    lbBalance->SetCaption(CurrencyText(v));
}

void Tfr_paySvodBill::SetShowAdvance(bool v) { lbAdvance->SetVisible(v); }

// The card takes whatever the other parts leave. With a sum of 1000, an advance of 300 and cash of
// 200, the card part is 500 when the advance is used and 800 when it is not.
void Tfr_paySvodBill::RecalcCardRest() { SetCardRest(useAdvance_ ? sum_ - cash_ - advance_ : sum_ - cash_); }

// Kinds: 1 cash, 2 card, 3 cash and card, 4 advance with any rest in cash or by card. useAdvance_
// is set before the switch because SetCashSum recomputes the card part from it. Kind 3 keeps the
// cash already entered: coming from a cash payment of 1000, it starts with cash 1000 and card 0.
void Tfr_paySvodBill::ApplyPayKind(int kind) {
    kind_ = kind;
    useAdvance_ = kind == 4;
    switch (kind) {
    case 1:
        SetCashSum(sum_);
        break;
    case 2:
    case 4:
        SetCashSum(rtl::Currency());
        break;
    default:
        RecalcCardRest();
        break;
    }
    // Kinds 1 and 2 have a fixed split and can be paid at once. For 3 and 4 the cash editor opens
    // and the pay button stays off until an amount has been entered there.
    gbPay->SetEnabled(kind >= 3);
    btnPay->SetEnabled(kind <= 2);
    gbTerminal->SetVisible(kind >= 2);
    SetShowAdvance(kind == 4);
}

// Any key but Enter switches the pay button off, so a half-typed amount cannot be paid. Enter
// validates the text, and a rejected amount leaves the button off.
void Tfr_paySvodBill::CashKeyDown(int& key) {
    if (key != vcl::VK_RETURN) {
        btnPay->SetEnabled(false);
        return;
    }
    try {
        edCash->ValidateEdit();
    } catch (const rtl::Exception&) {
        return;
    }
    // Zero is handled here because it may equal the value the editor already holds, and then no
    // change event can be relied on to switch the button on. This is how an advance payment
    // without cash is confirmed: type 0 and press Enter.
    const auto typed = vcl::TCurrencyFormat::Parse(edCash->Text());
    if (typed && *typed == 0) {
        RecalcCardRest();
        btnPay->SetEnabled(true);
    }
}

// ---- lists

void Tfr_paySvodBill::LoadTerminals() {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic='" + Lit(IdGlobalClinic) + "'",
                                        "exec dbo.prsys_admin_listTerminals @idglobal_Clinic;"}),
                    "clTerminals", ds);
    // Both lists are emptied before the error check, so a failed query leaves no terminals from an
    // earlier load to choose from.
    cbTerminal->Items().Clear();
    TerminalIds.clear();
    if (sql_->ErrorCount() > 0) {
        sql_->ShowErrors();
    } else {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            TerminalIds.push_back(ds.FieldByName("idkassa").AsString());
            cbTerminal->Items().Add(ds.FieldByName("nkassa").AsString());
        }
    }
    data::TClientDataSet def;
    sql_->OpenQuery("select dbo.fnsys_getDefaultBankTerminal() as idTerminal", "clDefTerminal", def);
    // Nothing is selected unless the default terminal is found in the list. A failed default query
    // shows no message and simply leaves the choice to the user.
    cbTerminal->SetItemIndex(-1);
    if (sql_->ErrorCount() == 0 && def.Active() && !def.Eof()) {
        // the list's keys and the default may each come with or without braces
        const std::string id = WithoutBraces(def.Fields()[0].AsString());
        for (std::size_t i = 0; i < TerminalIds.size(); ++i)
            if (rtl::SameText(WithoutBraces(TerminalIds[i]), id)) cbTerminal->SetItemIndex(static_cast<int>(i));
    }
    LoadRegisters();
}

// Takes the clinic from the database's getClinicID(), not from IdGlobalClinic as the terminal list
// does. A failed query leaves the box empty without a message.
void Tfr_paySvodBill::LoadRegisters() {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                        "set @idglobal_clinic=dbo.getClinicID();",
                                        "exec dbo.prsys_admin_kkmKvoList @idglobal_clinic;"}),
                    "clKkmList", ds);
    cbKKM->Items().Clear();
    KKMIds.clear();
    if (sql_->ErrorCount() == 0)
        for (ds.First(); !ds.Eof(); ds.Next()) {
            KKMIds.push_back(ds.FieldByName("idkkm").AsString());
            cbKKM->Items().Add(ds.FieldByName("kkm_discribtion").AsString());
        }
    data::TClientDataSet def;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idmodul nvarchar(10);",
                                        "set @idglobal_Clinic=dbo.getClinicID();", "set @idmodul='kvo';",
                                        "select [dbo].[fnsys_kkm_getDefault_idkkm](@idmodul,@idglobal_Clinic);"}),
                    "clDefKkm", def);
    cbKKM->SetItemIndex(-1);
    // The function may return a row holding null when no default is set, so the value is checked
    // as well as the row.
    if (sql_->ErrorCount() == 0 && def.Active() && !def.Eof() && !def.Fields()[0].IsNull()) {
        const std::string id = def.Fields()[0].AsString();
        for (std::size_t i = 0; i < KKMIds.size(); ++i)
            if (rtl::SameText(KKMIds[i], id)) cbKKM->SetItemIndex(static_cast<int>(i));
    }
}

// Given without braces, as the payment request carries it; empty when no terminal is selected.
std::string Tfr_paySvodBill::GetSelectedTerminal() const { return WithoutBraces(Selected(*cbTerminal, TerminalIds)); }

// Returned exactly as the database sent it, because the register component receives it unchanged.
std::string Tfr_paySvodBill::GetSelectedKKM() const { return Selected(*cbKKM, KKMIds); }

// The address handed to the register as the buyer's e-mail. A query error, no row or a null gives
// an empty string and no message, so a receipt does not stop on it.
std::string Tfr_paySvodBill::GetClientEmail() {
    data::TClientDataSet ds;
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @id_Client nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                        "set @id_Client='" + Lit(IdClient) + "'",
                                        "set @idglobal_Clinic=dbo.getClinicID()",
                                        "select [dbo].[repl_fn_getEmailClienta](@id_Client, @idglobal_Clinic);"}),
                    "clEmail", ds);
    if (sql_->ErrorCount() > 0 || !ds.Active() || ds.Eof() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// ---- the requests

std::string Tfr_paySvodBill::MoneyToJson(rtl::Currency v) {
    // CurrToStr writes the locale's decimal separator, while a JSON number needs a point: "1500,5"
    // becomes "1500.5".
    std::string text = rtl::CurrToStr(v);
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

// The user id goes as a string here but as a number in PayParams.
std::string Tfr_paySvodBill::DetailsParams() const {
    return "{\"idcard\" : \"" + JsonEscaped(IdCard) + "\",\"idclinic\":\"" + JsonEscaped(WithoutBraces(IdGlobalClinic)) +
           "\",\"iduser\":\"" + std::to_string(IdUser) + "\"}";
}

// Describes the split for the service. A mixed payment whose card part is zero is sent as plain
// cash, so it needs no terminal. For an advance, a sum of 1000 with 300 prepaid and 200 in cash
// sends sumcash 200, sumcard 500 and sumprepays 300 with the chosen terminal; if nothing is left
// for the card, the id from PrepaidTerminal goes instead.
std::string Tfr_paySvodBill::PaymentObject() const {
    const std::string cash = MoneyToJson(cash_), card = MoneyToJson(card_);
    const std::string terminal = JsonEscaped(GetSelectedTerminal());
    const bool noCard = card_ == rtl::Currency();
    if (kind_ == 1 || (kind_ == 3 && noCard)) return "{\"vidpay\":\"cash\",\"sumcash\":" + cash + "}";
    if (kind_ == 2) return "{\"vidpay\":\"card\",\"sumcard\":" + card + ",\"idterminal\":\"" + terminal + "\"}";
    if (kind_ == 3)
        return "{\"vidpay\":\"mesh\",\"sumcash\":" + cash + ", \"sumcard\":" + card + ",\"idterminal\":\"" + terminal +
               "\"}";
    return "{\"vidpay\":\"prepaid\",\"sumcash\":" + cash + ", \"sumcard\":" + card + ",\"idterminal\":\"" +
           (noCard ? JsonEscaped(PrepaidTerminal()) : terminal) + "\", \"sumprepays\":" + MoneyToJson(advance_) + "}";
}

// bills_ goes in unquoted, so it must already hold the JSON received by LoadBillDetails; an empty
// one would make the request invalid. PayBills also compares this text to recognise a repeated
// payment, so equal input must give equal text.
std::string Tfr_paySvodBill::PayParams() const {
    return "{\"bills\":" + bills_ + "," + "\"pays\":" + PaymentObject() + ",\"iduser\":" + std::to_string(IdUser) +
           ",\"idcard\":\"" + JsonEscaped(IdCard) + "\",\"idclinic\":\"" + JsonEscaped(WithoutBraces(IdGlobalClinic)) +
           "\"}";
}

// Sends one JSON-RPC request to the service's /bills path. Exceptions pass to the caller, and the
// reply is left in http_, where the caller reads the status and the text.
void Tfr_paySvodBill::Post(const std::string& method, const std::string& id, const std::string& params) {
    sbp_->Rpc().SetMethod(method);
    sbp_->Rpc().SetId(id);
    sbp_->Rpc().SetParams(params);
    http_->SetBaseUrl(sbp_->ServerUrl());
    http_->SetPath("/bills");
    http_->PostJson(sbp_->Rpc().BuildRequest());
}

// Fetches the summary bill and opens it as an advance payment. A sum of 1000 with an advance of
// 300 then shows cash 0 and card 700.
void Tfr_paySvodBill::LoadBillDetails() {
    // The helpers have workers of their own, which need the frame's server before their settings
    // are loaded.
    sbp_->Worker().SetRemoteServer(sql_->RemoteServer());
    sbp_->ConnectData().Worker().SetRemoteServer(sql_->RemoteServer());
    http_->Worker().SetRemoteServer(sql_->RemoteServer());
    sbp_->LoadSettings();
    sbp_->SetPath("/bills");
    http_->LoadServiceSettings();
    try {
        Post("bills.details", sql_->NewGUID(), DetailsParams());
    } catch (const rtl::Exception& e) {
        ErrorBox(e.Message());
        return;
    } catch (const std::exception& e) {
        ErrorBox(e.what());
        return;
    }
    // With any other status the amounts and bills stay as they were.
    if (http_->StatusCode() != 200) return;
    data::TClientDataSet ds;
    http_->SaveJsonResult("bills.details", http_->ResponseLines().Text(), ds);
    try {
        // An empty answer is thrown to the handlers below, so it reaches the user in the same
        // error box as an unreadable field.
        if (!ds.Active() || ds.Eof()) throw std::runtime_error("Нет данных сводного счета");
        SetSumma(ds.FieldByName("SumBill").AsCurrency());
        SetBillsJson(ds.FieldByName("bills").AsString());
        SetLSRest(ds.FieldByName("lsrest").AsCurrency());
        SetUseAdvance(ds.FieldByName("isimprest").AsBoolean());
        SetPrepaidSum(ds.FieldByName("imprest").AsCurrency());
        // Applied last, because the kind computes the card part from the sum and the advance set
        // above.
        rbAdvance->SetChecked(true);
        ApplyPayKind(4);
    } catch (const rtl::Exception& e) {
        ErrorBox(e.Message());
    } catch (const std::exception& e) {
        ErrorBox(e.what());
    }
}

// Posts the payment, then prints the receipt of the link the service returns. Each early return
// before the service has accepted the payment leaves the bills' amounts as entered, ready for
// another press.
void Tfr_paySvodBill::PayBills() {
    // A terminal is required only when something is left for the card; an advance that covers the
    // sum together with the cash passes without one.
    if (kind_ >= 2 && GetSelectedTerminal().empty() && card_ != rtl::Currency()) {
        ErrorBox("Укажите банковский терминал!");
        return;
    }
    // Off while the request runs, so a second press cannot send another payment. It is switched on
    // again below only when the post throws or the status is not 200.
    btnPay->SetEnabled(false);
    sbp_->Worker().SetRemoteServer(sql_->RemoteServer());
    sbp_->ConnectData().Worker().SetRemoteServer(sql_->RemoteServer());
    sbp_->LoadSettings();
    sbp_->SetPath("/bills");
    const std::string params = PayParams();
    // A payment whose reply was lost goes again under its first id: the service then makes it only once.
    const std::string id = !pendingId_.empty() && pendingParams_ == params ? pendingId_ : sql_->NewGUID();
    // Stored before the post, so the id survives an exception. If the user changes the split
    // before trying again, say cash from 200 to 300, the parameters differ and a new id is made.
    pendingId_ = id;
    pendingParams_ = params;
    try {
        Post("bills.prepay", id, params);
    } catch (const rtl::Exception& e) {
        btnPay->SetEnabled(true);
        ErrorBox(e.Message());
        return;
    } catch (const std::exception& e) {
        btnPay->SetEnabled(true);
        ErrorBox(e.what());
        return;
    }
    // A gateway's 5xx may come after the service acted: the request keeps its id for the next press. Any
    // other answer is the service's own.
    if (http_->StatusCode() < 500) {
        // After a 400 the next press therefore makes a new id, while after a 502 with the same
        // parameters it repeats the old one.
        pendingId_.clear();
        pendingParams_.clear();
    }
    if (http_->StatusCode() != 200) {
        btnPay->SetEnabled(true);
        ErrorBox("Ошибка сервера: " + std::to_string(http_->StatusCode()) + "\r" + http_->ResponseLines().Text());
        return;
    }
    std::string idLink;
    data::TClientDataSet ds;
    http_->SaveJsonResult("bills.prepay", http_->ResponseLines().Text(), ds);
    try {
        if (ds.Active() && !ds.Eof() && !ds.FieldByName("idlink").IsNull()) idLink = ds.FieldByName("idlink").AsString();
    } catch (const rtl::Exception& e) {
        ErrorBox(e.Message());
    }
    // The service has already answered 200 here, so nothing is undone; without a link there is
    // only no receipt to print, and the user is sent to the payments section.
    if (idLink.empty()) {
        ErrorBox("Не могу напечатать чек! Напечатайте из раздела платежей!");
        return;
    }
    // no payment stays without its receipt: one the register refused is taken back, and the bills stay open
    if (PrintLinkCheck(idLink) && UndoLinkPayment(idLink)) ErrorBox("Чек не пробит, оплата отменена!");
}

// True only when the procedure answers 200 in its first column. An SQL error is shown; any other
// answer gives false silently, and PayBills then does not report the payment as cancelled.
bool Tfr_paySvodBill::UndoLinkPayment(const std::string& idLink) {
    data::TClientDataSet ds;
    // the summary bills list's own undo, which keeps a link whose sale receipt was recorded
    sql_->OpenQuery(TmySQL_Work::Lines({"declare @idlink uniqueidentifier;", "set @idlink='" + Lit(idLink) + "';",
                                        "exec [dbo].[prsys_kiosk_sbp_kill_idlink] @idlink;"}),
                    "dsfcvgt", ds);
    if (sql_->ErrorCount() > 0) {
        sql_->ShowErrors();
        return false;
    }
    return ds.Active() && !ds.Eof() && ds.Fields()[0].AsInteger() == 200;
}

// ---- the register

void Tfr_paySvodBill::SetUpProcessor(common::Tmknew_KKM& processor, const std::string& kkm) {
    // Shared by the receipt and the register test. Both callers run LoadKKMSettings afterwards,
    // once the server, clinic and register id are in place.
    processor.SqlWork().SetRemoteServer(sql_->RemoteServer());
    processor.SetUserLog(Login);
    processor.SetIdGlobalClinic(IdGlobalClinic);
    processor.SetSkipHeader(false);
    processor.SetBuyerEmail(GetClientEmail());
    processor.SetIdModulSystem(common::kModuleSales);
    processor.SetIdKKM(kkm);
}

// The result means "refused", not "printed": true makes PayBills undo the payment. With no
// register chosen it shows the error and returns false, so the payment stands.
bool Tfr_paySvodBill::PrintLinkCheck(const std::string& idLink) {
    const std::string kkm = GetSelectedKKM();
    if (kkm.empty()) {
        ErrorBox("Укажите ККМ !");
        return false;
    }
    common::Tmknew_KKM processor(nullptr);
    SetUpProcessor(processor, kkm);
    // The link and the settings must both be set before printing, since the print call takes no
    // arguments.
    processor.SetIdLink(idLink);
    processor.LoadKKMSettings();
    processor.PrintSellCheckOfLink();
    return processor.ReceiptRefused();
}

// Opens the register, logs its state and turns the shift state into one of the kKkm codes. Each
// stage has its own try block, so a failure in one still lets the later ones run, including the
// close at the end.
int Tfr_paySvodBill::TestKKM() {
    const std::string kkm = GetSelectedKKM();
    if (kkm.empty()) {
        ErrorBox("Укажите ККМ !");
        return kKkmNotChosen;
    }
    common::Tmknew_KKM processor(nullptr);
    SetUpProcessor(processor, kkm);
    auto& log = processor.Log();
    try {
        processor.LoadKKMSettings();
    } catch (const rtl::Exception& e) {
        ErrorBox("Err -> " + e.Message());
    }
    auto& kassa = processor.Kassa();
    try {
        kassa.OpenKKM();
        kassa.QueryStatus();
    } catch (const rtl::Exception& e) {
        log.Add("Err -> " + e.Message());
        log.SaveToFile();
    }
    // Runs even if the status query failed, and then logs whatever values the register object
    // holds.
    try {
        log.Add("Серийный номер ккм : " + kassa._statusSerialNumber);
        log.Add("Состояние смены: " + std::to_string(kassa._statusShiftState));
        log.Add("Версия прошивки: " + kassa._statusUnitVersion);
        log.SaveToFile();
    } catch (const rtl::Exception& e) {
        log.Add("Ошибка - " + e.Message());
        log.SaveToFile();
    }
    int result = 0;
    try {
        processor.QueryShift();
    } catch (const rtl::Exception& e) {
        log.Add("Err -> " + e.Message());
        // An unreadable shift is marked -1, which the switch below turns into kKkmUnreadable.
        processor.SetShiftState(-1);
    }
    switch (processor.Kassa()._ShiftState) {
    case -1: result = kKkmUnreadable; break;
    case 0: result = kKkmShiftClosed; break;
    case 1: result = kKkmReady; break;
    case 2: result = kKkmShiftExpired; break;
    default: result = 0; break;
    }
    try {
        // The result is already decided, so a register error while closing must not replace it.
        kassa.CloseKKM();
    } catch (const rtl::Exception&) {
    }
    return result;
}

// Without a chosen register two boxes appear, the error from TestKKM and then this warning. A
// result outside the four listed leaves the text null and shows no box here.
void Tfr_paySvodBill::RzButton1Click(vcl::TObject*) {
    const int result = TestKKM();
    const char* text = result == kKkmReady           ? "ККМ Готов к работе!"
                       : result == kKkmNotChosen     ? "Просьба вначале выбрать ККМ!"
                       : result == kKkmShiftExpired  ? "Смена в ККМ истекла. Сформируйте Z отчет и откройте смену!"
                       : result == kKkmShiftClosed   ? "Смена в ККМ закрыта, требуется ее открыть!"
                                                     : nullptr;
    if (text) vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK);
}

} // namespace clientcards
