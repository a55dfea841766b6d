/*
 * Leads the cashier through three pages of a loyalty payment: finding the client, choosing the
 * points to write off and confirming the sums. Button handlers pass requests to the shared
 * TmknewUDSWork object, which holds the client, the totals and the last error, and ShowWorkValues
 * copies those values back to the pages. The chosen points are kept in the panel itself, in
 * points_, and the amounts to pay are calculated from them on demand. StartInput has to open each
 * new payment, because it brings back the first page and the entry by code.
 */
#include "modules/clientcards/services/TmkUDSPanel.h"

#include "modules/clientcards/services/TmknewUDSWork.h"

#include "common/foundation/Tfr_mkCustomForm.h"

#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace clientcards {

namespace {

// The parent is also the owner, so the created control is freed with it and callers never delete
// it. The caption is set only when one is given.
template <class T> T* Make(vcl::TWinControl* parent, const char* name, int left, int top, int width, int height,
                           const std::string& caption = {}) {
    auto* c = new T(parent);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// Text that is no amount counts as zero, so an unset total in the work object does not break the
// sums.
rtl::Currency Money(const std::string& text) { return rtl::StrToCurrDef(text, rtl::Currency()); }
std::string Shown(rtl::Currency v) { return rtl::CurrToStrF(v, 2); }
// Uses invariant separators, so the amounts given to PostOperation keep a decimal point whatever
// the regional settings. Shown is the counterpart for the screen, with two decimals.
std::string Dotted(rtl::Currency v) { return rtl::CurrToStr(v, rtl::TFormatSettings::Invariant()); }

} // namespace

Tfr_usd_input1::Tfr_usd_input1(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_usd_input1");
    lbPrompt = Make<vcl::TLabel>(this, "lbPrompt", 20, 20, 400, 20, "Введите код клиента");
    edInput = Make<vcl::TEdit>(this, "edInput", 20, 45, 250, 24);
    lbError = Make<vcl::TLabel>(this, "lbError", 20, 75, 500, 20);
    lbError->Font().SetColor(vcl::clRed);
    lbTotalCaption = Make<vcl::TLabel>(this, "lbTotalCaption", 20, 110, 150, 20, "Сумма услуг с UDS:");
    lbTotal = Make<vcl::TLabel>(this, "lbTotal", 180, 110, 150, 20);
    btnNext = Make<vcl::TButton>(this, "btnNext", 290, 45, 100, 24, "Далее");
    btnByCode = Make<vcl::TButton>(this, "btnByCode", 20, 150, 150, 28, "Вход по коду");
    btnByPhone = Make<vcl::TButton>(this, "btnByPhone", 190, 150, 150, 28, "Вход по телефону");
    lbDiscounts = Make<vcl::TLabel>(this, "lbDiscounts", 20, 190, 400, 20, "Внимание! Имеются услуги со скидками!");
    lbDiscounts->SetVisible(false);
}

Tfr_usd_input2::Tfr_usd_input2(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_usd_input2");
    lbName = Make<vcl::TLabel>(this, "lbName", 20, 20, 500, 20, "Ответ сервера");
    Make<vcl::TLabel>(this, "lbPointsCaption", 20, 50, 180, 20, "Баллы клиента:");
    lbPoints = Make<vcl::TLabel>(this, "lbPoints", 210, 50, 150, 20);
    Make<vcl::TLabel>(this, "lbMaxPointsCaption", 20, 75, 180, 20, "Доступно к списанию:");
    lbMaxPoints = Make<vcl::TLabel>(this, "lbMaxPoints", 210, 75, 150, 20);
    Make<vcl::TLabel>(this, "lbDiscountCaption", 20, 100, 180, 20, "DiscontRate:");
    lbDiscountRate = Make<vcl::TLabel>(this, "lbDiscountRate", 210, 100, 150, 20);
    Make<vcl::TLabel>(this, "lbAmountCaption", 20, 135, 180, 20, "Cписать:");
    edAmount = Make<vcl::TCurrencyEdit>(this, "edAmount", 210, 132, 150, 24);
    edAmount->SetDisplayFormat(",0.00;-,0.00");
    btnWriteOff = Make<vcl::TButton>(this, "btnWriteOff", 20, 180, 150, 28, "Списать");
    btnNoWriteOff = Make<vcl::TButton>(this, "btnNoWriteOff", 190, 180, 150, 28, "Не списывать");
}

// Builds the rows from one table: each entry gives a caption and the member that receives the
// value label beside it.
Tfr_usd_input3::Tfr_usd_input3(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_usd_input3");
    const struct {
        const char* name;
        const char* caption;
        vcl::TLabel** value;
    } rows[] = {{"lbKassirCaption", "Кассир:", &lbKassir},
                {"lbTotalCaption", "Сумма услуг с UDS", &lbTotal},
                {"lbCashbackCaption", "CashBack", &lbCashback},
                {"lbPointsCaption", "Бонусами UDS", &lbPoints},
                {"lbToPayCaption", "ИТОГО к оплате:", &lbToPay},
                {"lbSkipCaption", "Сумма услуг без UDS", &lbSkip},
                {"lbTotalToPayCaption", "Всего к оплате:", &lbTotalToPay}};
    int top = 20;
    for (const auto& r : rows) {
        // The value label's name is the caption's name without its last 7 characters, the length
        // of "Caption": "lbTotalCaption" gives "lbTotal". Each name in the table must therefore
        // keep that ending.
        Make<vcl::TLabel>(this, r.name, 20, top, 200, 20, r.caption);
        *r.value = Make<vcl::TLabel>(this, (std::string(r.name).substr(0, std::string(r.name).size() - 7)).c_str(),
                                     230, top, 200, 20);
        top += 26;
    }
    // The error line and the button follow the rows: 7 rows of 26 from 20 put the error at 202 and
    // the button at 252. Another row in the table moves them down by itself.
    lbError = Make<vcl::TLabel>(this, "lbError", 20, top, 540, 40);
    lbError->Font().SetColor(vcl::clRed);
    btnApply = Make<vcl::TButton>(this, "btnApply", 20, top + 50, 150, 28, "Применить");
}

// A page without a frame reports itself as hidden, and showing it does nothing.
bool Tmk_FormPage::Visible() const { return Frame && Frame->Visible(); }
void Tmk_FormPage::SetVisible(bool v) {
    if (Frame) Frame->SetVisible(v);
}

// Pages are held through unique_ptr, so the returned reference stays valid when more pages are
// added.
Tmk_FormPage& Tmk_FormPages::Add(const std::string& caption, vcl::TFrame* frame) {
    items_.push_back(std::make_unique<Tmk_FormPage>(caption, frame));
    return *items_.back();
}

// ---------------------------------------------------------------------------------------------------

TmkUDSPanel::TmkUDSPanel(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    work_ = new TmknewUDSWork(this);
    SetCaption("UDS бонусы");
    SetPanelSize(600, 450);
    // ShowPage goes over the registered pages, so they have to be built before the first one is
    // shown.
    BuildPages();
    ShowPage(0);
}

TmkUDSPanel::~TmkUDSPanel() { Destroying(); }

void TmkUDSPanel::BuildPages() {
    Page0 = new Tfr_usd_input1(Form());
    Page1 = new Tfr_usd_input2(Form());
    Page2 = new Tfr_usd_input3(Form());
    // The order here fixes the page numbers used by ShowPage: 0 finds the client, 1 chooses the
    // points, 2 confirms. Reordering the entries would send the handlers to the wrong page.
    const std::pair<const char*, vcl::TFrame*> pages[] = {{"Ввод UDS кода от клиента", Page0},
                                                          {"Получение ответа от сервера", Page1},
                                                          {"Внесение суммы для списания баллов", Page2}};
    for (const auto& [caption, frame] : pages) {
        frame->SetParent(Form());
        frame->SetAlign(vcl::alClient);
        pages_.Add(caption, frame);
    }
    Page0->btnNext->OnClick = [this](vcl::TObject* s) { FindClient(s); };
    Page0->btnByCode->OnClick = [this](vcl::TObject* s) { EnterByCode(s); };
    Page0->btnByPhone->OnClick = [this](vcl::TObject* s) { EnterByPhone(s); };
    Page0->edInput->OnChange = [this](vcl::TObject*) { InputChanged(); };
    Page1->edAmount->OnChange = [this](vcl::TObject*) { AmountChanged(); };
    Page1->btnWriteOff->OnClick = [this](vcl::TObject* s) { WriteOffClick(s); };
    Page1->btnNoWriteOff->OnClick = [this](vcl::TObject* s) { NoWriteOffClick(s); };
    Page2->btnApply->OnClick = [this](vcl::TObject* s) { onClickBtn_PayUDS(s); };
}

// Shows one page and hides the others in the same pass. An index outside the list would hide them
// all.
void TmkUDSPanel::ShowPage(int index) {
    for (int i = 0; i < pages_.Count(); ++i) pages_.Items(i).SetVisible(i == index);
    current_ = index;
}

void TmkUDSPanel::SetByCode(bool byCode) { work_->_byCode = byCode; }

// Hides the prompt, the box and "Далее" until the cashier picks entry by code or by phone, and
// clears the error of the previous attempt. Entry by code is the starting mode.
void TmkUDSPanel::StartInput() {
    ShowPage(0);
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{Page0->lbPrompt, Page0->edInput, Page0->btnNext})
        c->SetVisible(false);
    Page0->btnNext->SetEnabled(false);
    Page0->lbError->SetCaption("");
    SetByCode(true);
}

// "Далее" stays disabled here; the callers run InputChanged afterwards to judge the text for the
// chosen mode.
void TmkUDSPanel::ShowEntry(const std::string& prompt) {
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{Page0->lbPrompt, Page0->edInput, Page0->btnNext})
        c->SetVisible(true);
    Page0->btnNext->SetEnabled(false);
    Page0->lbPrompt->SetCaption(prompt);
}

// The mode is set before the text is checked, because InputChanged applies a different rule to a
// code and to a phone. The box is emptied each time, so an old code or a phone number is not taken
// over.
void TmkUDSPanel::EnterByCode(vcl::TObject*) {
    ShowEntry("Введите код из приложения");
    SetByCode(true);
    Page0->edInput->SetText("");
    InputChanged();
}

void TmkUDSPanel::EnterByPhone(vcl::TObject*) {
    ShowEntry("Введите номер телефона в формате +71234567890");
    SetByCode(false);
    // Only an empty box is filled, with the client's stored phone or the bare prefix. Text already
    // in the box is kept when the cashier presses the button again.
    if (Page0->edInput->Text().empty()) Page0->edInput->SetText(phone_.empty() ? std::string("+7") : phone_);
    InputChanged();
}

void TmkUDSPanel::InputChanged() {
    const std::string text = Page0->edInput->Text();
    const std::size_t length = rtl::Length(text);
    // A code needs exactly 6 characters, and a phone 12 starting with "+7": "+71234567890" passes,
    // "81234567890" does not. Only length and prefix are tested here, not whether the rest are
    // digits.
    Page0->btnNext->SetEnabled(work_->_byCode ? length == 6 : length == 12 && text.rfind("+7", 0) == 0);
}

// Sends the lookup and chooses the next step from the codes the work object leaves behind. Replies
// other than the two handled below keep the first page open with an empty error line, and the log
// is saved in each of these cases.
void TmkUDSPanel::FindClient(vcl::TObject*) {
    TmknewUDSWork& w = *work_;
    const std::string text = Page0->edInput->Text();
    w.AddLog(w._byCode ? "Проверка клиента по Коду из приложения" : "проверка клиента только по номеру телефона");
    const std::string path = w.FindPath(text);
    if (w.SkipLoyaltyTotal() != "0") w.AddLog("параметр _udsClient_skipLoyaltyTotal не равно 0 ");
    w.AddLog("Запускаем _mknewUDSWork.prsys_MakeQueryHttp(url_query, get, false)");
    w.AddLog("url_query => " + path);
    w.prsys_MakeQueryHttp(path, "get", false);
    Page0->lbError->SetCaption("");
    // A code of 0 is treated as success here. The entered text is stored and the reply read before
    // the second page opens.
    if (w._CanSendHTTP && w._httpCode == 0) {
        w.AddLog("расшифровываем ответ ...");
        w.AddLog("Содержание ответа => " + w._udsResponse);
        w.SetClientPhone(text);
        w.ReadCustomerReply(w._udsResponse);
        ShowPage(1);
    } else if (w._CanSendHTTP && w._httpCode == 404) {
        if (w._byCode) {
            Page0->lbError->SetCaption("Неверный код");
        } else {
            Page0->lbError->SetCaption("Клиента с таким номером в системе не найдено!");
            // A phone that was not found can still lead on: with parse code -200 the typed number
            // is kept and the second page opens without a customer reply being read. An unknown
            // code never gets past the first page.
            if (w._parseCode == -200) {
                w.SetClientPhone(text);
                ShowPage(1);
            }
        }
    }
    w.SaveLog();
}

// Controls visibility only, while AmountChanged controls whether the button is enabled. The two
// rules stay independent, and writing off needs both to allow it.
void TmkUDSPanel::SetWriteOffAllowed(bool allowed) { Page1->btnWriteOff->SetVisible(allowed); }

// Copies the work object's values to all three pages, whichever of them is showing, so a page is
// already filled when it opens.
void TmkUDSPanel::ShowWorkValues() {
    const TmknewUDSWork& w = *work_;
    Page0->lbTotal->SetCaption(w.Total());
    Page1->lbName->SetCaption(w.ClientName().empty() ? std::string("Ответ сервера") : w.ClientName());
    Page1->lbPoints->SetCaption(w.ClientPoints());
    Page1->lbDiscountRate->SetCaption(w.ClientDiscountRate());
    // The label's caption serves as the last maximum seen, and the amount is reset only when that
    // changes. If the maximum stays at 150 and the cashier has typed 100, another refresh leaves
    // the 100 alone.
    if (Page1->lbMaxPoints->Caption() != w.ClientMaxPoints()) {
        Page1->lbMaxPoints->SetCaption(w.ClientMaxPoints());
        // the amount to write off starts at the points available, which are its maximum
        try {
            const double max = rtl::StrToFloat(w.ClientMaxPoints());
            Page1->edAmount->SetMaxValue(max);
            Page1->edAmount->SetValue(max);
        } catch (const rtl::Exception& e) {
            vcl::ShowMessage(e.Message());
        }
        // Checks the button and the colour again against the new maximum, even if setting the
        // value raised no change event.
        AmountChanged();
    }
    Page2->lbKassir->SetCaption(w.KassirName());
    Page2->lbTotal->SetCaption(w.Total());
    Page2->lbCashback->SetCaption(w.ClientCashbackRate() + "%");
    Page2->lbSkip->SetCaption(w.SkipLoyaltyTotal());
    Page2->lbError->SetCaption(w.LastError());
    ShowSums();
}

// Allows the write-off only up to the client's maximum, the limit included: with 150 available,
// 150 passes and 151 turns red and disables the button. Typed text is used when it parses,
// otherwise the box's value. If the typed amount or the maximum cannot be read, nothing can be
// written off.
void TmkUDSPanel::AmountChanged() {
    bool fits = false;
    try {
        const auto typed = vcl::TCurrencyFormat::Parse(Page1->edAmount->Text());
        const double amount = typed ? *typed : Page1->edAmount->Value();
        fits = amount <= rtl::StrToFloat(work_->ClientMaxPoints());
    } catch (const rtl::Exception&) {
        fits = false;
    }
    Page1->btnWriteOff->SetEnabled(fits);
    Page1->edAmount->Font().SetColor(fits ? vcl::clBlack : vcl::clRed);
}

// Points reduce only the loyalty part of the bill. With a total of 1000, 150 points and 300 of
// services outside loyalty, ToPay gives 850 and TotalToPay 1150.
rtl::Currency TmkUDSPanel::ToPay() const { return Money(work_->Total()) - points_; }
rtl::Currency TmkUDSPanel::TotalToPay() const { return ToPay() + Money(work_->SkipLoyaltyTotal()); }

// Both ways off the second page set the points here, so the sums on the confirmation page and the
// operation sent later start from the same number.
void TmkUDSPanel::SetPagePoints(rtl::Currency points) {
    points_ = points;
    ShowSums();
}

// Also called by ShowWorkValues, because a new total in the work object changes the amounts even
// when the points stay the same.
void TmkUDSPanel::ShowSums() {
    Page2->lbPoints->SetCaption(Shown(points_));
    Page2->lbToPay->SetCaption(Shown(ToPay()));
    Page2->lbTotalToPay->SetCaption(Shown(TotalToPay()));
}

// Reads the amount in the same order as AmountChanged, typed text first and then the box's value,
// so the amount that was checked is the one taken over. The limit is not tested again here; the
// disabled button enforces it.
void TmkUDSPanel::WriteOffClick(vcl::TObject*) {
    double amount = Page1->edAmount->Value();
    try {
        if (const auto typed = vcl::TCurrencyFormat::Parse(Page1->edAmount->Text())) amount = *typed;
    } catch (const rtl::Exception&) {
    }
    SetPagePoints(rtl::Currency::FromDouble(amount));
    ShowPage(2);
}

// Zero is stored explicitly, so points from an earlier pass through the second page do not carry
// over and the whole loyalty sum stays to be paid.
void TmkUDSPanel::NoWriteOffClick(vcl::TObject*) {
    Page1->edAmount->SetValue(0);
    SetPagePoints(rtl::Currency());
    ShowPage(2);
}

void TmkUDSPanel::onClickBtn_PayUDS(vcl::TObject*) {
    vcl::ShowMessage("Оплата UDS onClickBtn_PayUDS");
    // The two amounts add up to the loyalty total: 150 points and 850 to pay for a total of 1000.
    // The sum of services outside loyalty is not among them. The outcome is shown on this same
    // page through LastError.
    work_->PostOperation(Dotted(points_), Dotted(ToPay()));
    Page2->lbError->SetCaption(work_->LastError());
}

} // namespace clientcards
