#pragma once
// Tfr_Sutki: the cash dialog of the register work frame ("Внесение наличных" kind 1, "Выплата наличных" kind
// 2): the sum and the reason of a new aa_kkmcash row. Prepare makes the row in the dialog's dataset (its
// key idkkmcash from the server's newid()) and lists the reasons of the kind (sp_cashinput into idcahinput,
// sp_cashoutput into idcashoutput); F3 in the reason box opens the reasons' reference book of the outside
// library refbooks. "ОК" and "Отмена" close the owner form with OK or Cancel; on a plain owner form the
// frame fills it, the form 20 px wider and 30 px higher than the frame.

#include "rtl/Currency.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TcxCurrencyEdit;
class TcxDBLookupComboBox;
class TRzButton;
} // namespace vcl

namespace till {

class Tfr_Sutki : public vcl::TFrame {
public:
    explicit Tfr_Sutki(vcl::TComponent* owner);
    ~Tfr_Sutki() override;

    int Kind = 1;
    int UserGroup = 0;
    void SetServer(remote::TCustomRemoteServer* server) { server_ = server; }

    void Prepare();
    void NewCashRow();
    std::string NewGUID();
    // The reasons' reference book (the library's LoadSpravN with the flag); the list is not read again.
    void EditReasons(const std::string& book, bool flag);

    // The dialog's values: the sum, the new row's key, the chosen reason's key ("" for none).
    rtl::Currency Sum() const;
    std::string RowKey() const;
    std::string Reason() const;

    vcl::TcxCurrencyEdit* cxSumma = nullptr;
    vcl::TcxDBLookupComboBox* cxDBLookupComboBox1 = nullptr;
    vcl::TRzButton* RzButton1 = nullptr;
    vcl::TRzButton* RzButton2 = nullptr;
    data::TClientDataSet* clCashOp = nullptr;
    data::TClientDataSet* clSpNCash = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_Sutki>& Methods();
    void cxDBLookupComboBox1KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    const char* ReasonField() const { return Kind == 1 ? "idcahinput" : "idcashoutput"; }
    remote::TCustomRemoteServer* server_ = nullptr;
    std::string key_;
};

} // namespace till
