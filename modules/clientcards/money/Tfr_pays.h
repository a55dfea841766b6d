#pragma once
// Tfr_pays: every payment of one client (cash, card, bank transfer, bonus, deposits, refunds) with the
// commands that correct payments made without the register: add, edit, delete, detach from the register
// or the daily summary report, card <-> bank transfer. The rules of editing, deleting and detaching come
// in a fixed order (the bonus first, then the register and the summary bill for an edit, the daily
// report first for a deletion); a refusal is a warning and changes nothing. After each change the
// client's rest is recomputed and the host's data set refreshed. Tfr_userpays is the modal editor of one
// payment.

#include "rtl/Currency.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <memory>
#include <string>

namespace vcl {
class TButton;
class TColumnEh;
class TDBGridEh;
class TImageList;
class TPanel;
class TPopupMenu;
class TMenuItem;
class TLabel;
class TDBEdit;
class TDBLookupComboBox;
class TDBDateTimeEdit;
} // namespace vcl

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data

namespace common {
class TmySQL_Work;
class Tmknew_KKM;
} // namespace common

namespace clientcards {

// Kinds of payment (sp_vidr), written with braces.
inline constexpr const char* kVidrCash = "{D8B8CD25-AF79-42AA-A6E1-3C004F35E910}";
inline constexpr const char* kVidrCard = "{41740619-8817-4BB1-BE9B-A73D693B3D8E}";
inline constexpr const char* kVidrTransfer = "{D7B5244B-5F19-419D-A7CE-02AC213B3DBD}";
inline constexpr const char* kVidrBonus = "{8521D07B-66DF-4D8C-AE6C-720EFD4A644C}";
// Two kind identifiers are the same kind, with or without braces, in any case.
bool SameVidr(const std::string& a, const std::string& b);

// The rights of the toolbar.
inline constexpr const char* kRightAddPay = "{F8020BFF-8BF3-4022-A57B-11BCFCF802B0}";
inline constexpr const char* kRightEditPay = "{C6FBBDE3-C160-45B9-BCFB-EF4CEA3FC4C2}";
inline constexpr const char* kRightDeletePay = "{A3A6C7F5-85AB-48B6-84E9-C05C8238D4F9}";
inline constexpr const char* kRightFreePay = "{3D3C29BA-1486-4ED6-A779-888753818B75}";

class Tfr_userpays;

class Tfr_pays : public vcl::TFrame {
public:
    explicit Tfr_pays(vcl::TComponent* owner);
    ~Tfr_pays() override;

    common::TmySQL_Work& SqlWork() { return *sql_; }

    // ---- inputs
    std::string IdClient, Login, IdGlobalClinic;
    int UserGroup = 0;
    data::TDataSource* HostSource = nullptr; // its data set is refreshed after each change
    void SetCanEditReportedPays(bool v) { canEditReported_ = v; }
    bool CanEditReportedPays() const { return canEditReported_; }

    data::TClientDataSet* clSListPays;
    data::TClientDataSet* clLpaysmy; // the editor's payment row
    vcl::TPanel* pnTools;
    vcl::TButton* btnAdd;          // "Добавить": the menu of additions
    vcl::TButton* btnEdit;         // "Редактировать" (tag 2)
    vcl::TButton* btnDelete;       // "Удалить " (tag 3)
    vcl::TButton* RzToolButton1;   // "Отвязать от кассы"
    vcl::TButton* btnReturnRest;   // "Выдать остаток денежных средств (ккм)"
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPopupMenu* pmAdd;
    vcl::TMenuItem* N1;            // tag 1, without the register
    vcl::TMenuItem* N11;           // tag 11, bank transfer without the register
    vcl::TMenuItem* miDepositCash; // through the register, cash
    vcl::TMenuItem* miDepositCard;
    vcl::TMenuItem* miDepositTransfer;
    vcl::TMenuItem* miSBP;
    vcl::TPopupMenu* pmGrid;
    vcl::TMenuItem* miRefresh;
    vcl::TMenuItem* N15; // card <-> bank transfer
    vcl::TMenuItem* N22; // detach from the daily report
    vcl::TMenuItem* miReturnLS;        // "Печатать чек возврата с Л/С"
    vcl::TMenuItem* miReturnPrepaid;   // "Печать чека возврата аванса"
    vcl::TMenuItem* miLinkCheck;       // "Печатать чек (общий счет)"
    vcl::TMenuItem* miLinkReturnCheck; // "Печатать чек возврата (общий счет)"
    // The paybacks of the balance through the receipt printing frame; no control of the frame opens it.
    vcl::TPopupMenu* pmReturnRest;
    vcl::TMenuItem* miRestCash;     // "Выдать наличными (ККМ)"
    vcl::TMenuItem* miRestCard;     // "Возврат на пластик (ККМ)"
    vcl::TMenuItem* miRestTransfer; // "Возврат на р/с (ККМ)"

    void LoadPaysOfClient();
    void ApplyRights();
    bool CheckButGroup(const std::string& id);
    bool IsClientFisik();
    static int GetFilialFromRegistry();
    void EditPay(int tag);
    void RzToolButton1Click(vcl::TObject* sender);
    void N15Click(vcl::TObject* sender);
    void N22Click(vcl::TObject* sender);
    // ---- register commands (Tfr_paysKKM.cpp): deposits and paybacks of the balance through the receipt
    // printing frame on a form never shown, pressed from code; the payback of the balance, the return of
    // an advance and the summary-bill receipts through the receipt processor. The register is chosen in
    // the chooser "frmChooseKKM"; the list is reloaded afterwards.
    std::string GetClientPhone();
    std::string GetClientEmail();
    rtl::Currency GetClientRest();
    void RecalcRest();
    // kind 0 cash, 1 card, 2 bank transfer
    void DepositThroughKKM(int kind);
    void ReturnPersonalAccountRest();
    void ReturnPrepaid();
    void PrintLinkCheck();
    void PrintLinkReturnCheck();
    // The payback of the whole balance in cash (0), to the card (1) or to the settlement account (2).
    void ReturnRest(int kind);
    void ReturnRestCash(rtl::Currency balance) { ReturnRestByFrame(0, balance); }
    void ReturnRestCard(rtl::Currency balance) { ReturnRestByFrame(1, balance); }
    void ReturnRestTransfer(rtl::Currency balance) { ReturnRestByFrame(2, balance); }

    // The marks of the grid (GridMarks.h): the report, register, kind, bill and sum columns of the current
    // row, -1 for none; a summary-bill mark of the bill column is drawn over its bill mark.
    vcl::TImageList* MarkImages;
    int MarkImageOf(const std::string& field) const;
    bool LinkMarkShown() const;

    // The bonus deletion as it is sent: one batch, all or nothing.
    std::string BonusDeletionBatch(const std::string& idpays, const std::string& idbonus) const;

private:
    void DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    std::string Current(const char* field) const;
    bool HasCurrent() const;
    bool OpenPayRow(const std::string& idpays);
    bool ShowEditor(const std::string& caption);
    void AddPay(int tag);
    bool EditCurrent();
    bool DeleteCurrent();
    void DeleteBonusPayment();
    void AfterChange();
    void RecalcAndRefreshHost();
    void ReturnRestByFrame(int kind, rtl::Currency balance);
    void ReloadQuietly();
    // The receipt processor on the frame's connection, login, clinic and client e-mail, for the module.
    void SetUpProcessor(common::Tmknew_KKM& m, const char* module);

    std::unique_ptr<common::TmySQL_Work> sql_;
    std::unique_ptr<data::TClientDataSet> list_, row_;
    std::unique_ptr<data::TDataSource> listSource_, rowSource_;
    bool canEditReported_ = false;
};

// The editor of one payment on its form (result OK or Cancel).
class Tfr_userpays : public vcl::TFrame {
public:
    Tfr_userpays(vcl::TComponent* owner, data::TDataSource* row);
    ~Tfr_userpays() override;

    common::TmySQL_Work& SqlWork() { return *sql_; }
    void LoadLists();

    data::TClientDataSet* clKindPay;  // SPK_KINDPAY
    data::TClientDataSet* clKassa;    // the card terminals
    data::TClientDataSet* clDoctors;  // iddoctor, namedoc
    data::TClientDataSet* clVidr;     // sp_vidr
    vcl::TDBLookupComboBox* cbVidPay; // "Вид оплаты:" (disabled)
    vcl::TDBLookupComboBox* cbKindPay;
    vcl::TDBDateTimeEdit* edDate;
    vcl::TDBDateTimeEdit* edTime;
    vcl::TDBEdit* edNomber;
    vcl::TDBLookupComboBox* cbKassa;
    vcl::TDBEdit* edSumma;
    vcl::TDBLookupComboBox* cbVidr;
    vcl::TDBEdit* edDocum;
    vcl::TButton* btnDocum; // "...", no action
    vcl::TDBLookupComboBox* cbDoctor;
    vcl::TButton* btnOk;
    vcl::TButton* btnCancel;
    // The fields in the order Enter walks them, "ОК" last.
    std::vector<vcl::TWinControl*> EnterChain() const;

private:
    std::unique_ptr<common::TmySQL_Work> sql_;
    std::unique_ptr<data::TClientDataSet> kind_, kassa_, doctors_, vidr_;
    std::unique_ptr<data::TDataSource> kindSource_, kassaSource_, doctorsSource_, vidrSource_;
};

} // namespace clientcards
