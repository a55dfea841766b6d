#pragma once
// TmkUDSPanel: the pop-up panel "UDS бонусы" of the services tab over its loyalty client TmknewUDSWork.
// Three pages, one shown at a time: 0 the client found by the app's code (6 characters) or by phone
// (12 characters from "+7"); 1 the client's points and the amount to write off (at most the points
// available); 2 the cashier, the sums with and without the service, the points and what is left to pay,
// and "Применить", which posts the purchase. Amounts on the pages are written with the locale's decimal
// separator; into addresses, bodies and batches they go with ".".

#include "common/foundation/FormPanel.h"

#include "rtl/Currency.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TButton;
class TCurrencyEdit;
class TEdit;
class TLabel;
} // namespace vcl

namespace clientcards {

class TmknewUDSWork;

// Page 0: identifying the client.
class Tfr_usd_input1 : public vcl::TFrame {
public:
    explicit Tfr_usd_input1(vcl::TComponent* owner);
    vcl::TLabel *lbPrompt, *lbError, *lbTotalCaption, *lbTotal, *lbDiscounts;
    vcl::TEdit* edInput;
    vcl::TButton *btnNext, *btnByCode, *btnByPhone;
};

// Page 1: the client's points and the amount to write off.
class Tfr_usd_input2 : public vcl::TFrame {
public:
    explicit Tfr_usd_input2(vcl::TComponent* owner);
    vcl::TLabel *lbName, *lbPoints, *lbMaxPoints, *lbDiscountRate;
    vcl::TCurrencyEdit* edAmount;
    vcl::TButton *btnWriteOff, *btnNoWriteOff;
};

// Page 2: the sums and the purchase.
class Tfr_usd_input3 : public vcl::TFrame {
public:
    explicit Tfr_usd_input3(vcl::TComponent* owner);
    vcl::TLabel *lbKassir, *lbTotal, *lbCashback, *lbPoints, *lbToPay, *lbSkip, *lbTotalToPay, *lbError;
    vcl::TButton* btnApply;
};

// A page of the panel: its caption and frame; its visible flag shows or hides the frame.
class Tmk_FormPage {
public:
    Tmk_FormPage(std::string caption, vcl::TFrame* frame) : Caption(std::move(caption)), Frame(frame) {}
    std::string Caption;
    vcl::TFrame* Frame;
    bool Visible() const;
    void SetVisible(bool v);
};

class Tmk_FormPages {
public:
    Tmk_FormPage& Add(const std::string& caption, vcl::TFrame* frame);
    int Count() const { return static_cast<int>(items_.size()); }
    Tmk_FormPage& Items(int index) { return *items_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<std::unique_ptr<Tmk_FormPage>> items_;
};

class TmkUDSPanel : public common::TmkS_CustomFormPanel {
public:
    explicit TmkUDSPanel(vcl::TWinControl* owner);
    ~TmkUDSPanel() override;

    TmknewUDSWork& Work() { return *work_; }
    Tmk_FormPages& Pages() { return pages_; }
    Tfr_usd_input1* Page0 = nullptr;
    Tfr_usd_input2* Page1 = nullptr;
    Tfr_usd_input3* Page2 = nullptr;

    void BuildPages();
    void SetClientPhone(const std::string& phone) { phone_ = phone; }
    void StartInput();
    void SetByCode(bool byCode);
    void ShowPage(int index);
    int CurrentPage() const { return current_; }
    // Whether the points may be written off for the bill ("Списать" of page 1 shown).
    void SetWriteOffAllowed(bool allowed);
    // The work's values on the pages.
    void ShowWorkValues();
    // Page 2's amounts: the points, what is left to pay with the service, and in all.
    rtl::Currency PagePoints() const { return points_; }
    rtl::Currency ToPay() const;
    rtl::Currency TotalToPay() const;

    // ---- the buttons
    void FindClient(vcl::TObject* Sender);
    void EnterByCode(vcl::TObject* Sender);
    void EnterByPhone(vcl::TObject* Sender);
    void WriteOffClick(vcl::TObject* Sender);
    void NoWriteOffClick(vcl::TObject* Sender);
    void onClickBtn_PayUDS(vcl::TObject* Sender);

private:
    void InputChanged();
    void AmountChanged();
    void SetPagePoints(rtl::Currency points);
    void ShowSums();
    void ShowEntry(const std::string& prompt);

    TmknewUDSWork* work_;
    Tmk_FormPages pages_;
    std::string phone_;
    int current_ = 0;
    rtl::Currency points_;
};

} // namespace clientcards
