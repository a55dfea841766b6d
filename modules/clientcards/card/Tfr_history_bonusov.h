#pragma once
// The client's bonus account (opened in the card window's informer, Tag 701): Tfr_history_bonusov lists
// the journal of AA_BONUS with the rest that pr_calc_bomusRest keeps, accrues a bonus, writes the whole
// rest off into a payment of the client and deletes an accrual; Tfr_inputEditBonus enters one new row
// in a modal window. A write-off is cut to the rest and stored negative; only its saved row becomes a
// payment (pr_insertPayFromBonus). A save whose row the database refuses ends the window with 2.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TComboBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBGridEh;
class TRzButton;
class TRzLabel;
class TRzToolButton;
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace clientcards {

class Tfr_inputEditBonus : public vcl::TFrame {
public:
    // On a form: the form becomes 20 wider and 30 taller than the frame.
    explicit Tfr_inputEditBonus(vcl::TComponent* owner);
    ~Tfr_inputEditBonus() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string ClientCode;
    int DoctorId = 0;
    int Mode = 1; // 1 accrual, 2 write-off
    std::string BonusKey;
    double Available = 0;
    data::TClientDataSet& Row() { return *row_; } // clINsBonus
    vcl::TDBEdit* edSum;                          // "Сумма бонуса" (summa_bonusa)
    vcl::TDBEdit* edCard;         // "Номер пластиковой бонусной карты" (nomerbk)
    vcl::TDBDateTimeEdit* edDate; // "Дата и время" (dt): the date
    vcl::TDBDateTimeEdit* edTime; // and the time
    vcl::TDBEdit* edNote;         // "примечание" (prim)
    vcl::TComboBox* cbKind;       // "Вид бонуса" (disabled, no list)
    vcl::TRzButton* RzButton1;    // "Сохранить"
    vcl::TRzButton* RzButton2;    // "Отмена"

    void PrepareAccrual();
    void PrepareWriteOff();
    void RzButton1Click(vcl::TObject* Sender = nullptr);
    void RzButton2Click(vcl::TObject* Sender = nullptr);

private:
    void Prepare(int kind);
    std::unique_ptr<data::TClientDataSet> row_;
    std::unique_ptr<data::TDataSource> source_;
};

class Tfr_history_bonusov : public vcl::TFrame {
public:
    explicit Tfr_history_bonusov(vcl::TComponent* owner);
    ~Tfr_history_bonusov() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string ClientCode;
    int DoctorId = 0;
    vcl::TRzToolButton* BalanceButton = nullptr;    // the card window's "Баланс"
    data::TClientDataSet& List() { return *list_; } // clListBonusov

    vcl::TRzLabel* lbRest;     // after "Сумма бонусного счета:"
    vcl::TRzButton* RzButton1; // "Зачислить"
    vcl::TRzButton* RzButton3; // "Списать" (its menu)
    vcl::TRzButton* RzButton2; // "Удалить"
    vcl::TPopupMenu* pmWriteOff;
    vcl::TMenuItem* N1; // "Весь баланс на платеж клиента"
    vcl::TMenuItem* N2; // "Весь баланс обнуление" (always disabled)
    // The journal; its first two columns stay when it scrolls.
    vcl::TDBGridEh* DBGridEh1;

    void LoadBonuses();
    double GetBonusRest();
    void RzButton1Click(vcl::TObject* Sender = nullptr);
    void N1Click(vcl::TObject* Sender = nullptr);
    void RzButton2Click(vcl::TObject* Sender = nullptr);

private:
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> source_;
};

} // namespace clientcards
