#pragma once
// Tfr_ListKKMKvos: the register and bank terminal chooser, shown by its callers in a modal form
// ("Укажите кассовый аппарат"). The user picks the clinic's register and, for refunds, the payment kind,
// the bank terminal and the sum. "ОК" closes the form with OK only once a register is chosen.

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TLabel;
class TComboBox;
class TRadioGroup;
class TGroupBox;
class TButton;
class TCurrencyEdit;
} // namespace vcl

namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_ListKKMKvos : public vcl::TFrame {
public:
    explicit Tfr_ListKKMKvos(vcl::TComponent* owner);
    ~Tfr_ListKKMKvos() override;

    common::TmySQL_Work& SqlWork() { return *sql_; }

    vcl::TLabel* Label1;
    vcl::TComboBox* cbKKM;
    vcl::TRadioGroup* rzGroupKindPays;
    vcl::TGroupBox* gbTerminal;
    vcl::TComboBox* cbTerminal;
    vcl::TGroupBox* gbSumma;
    vcl::TCurrencyEdit* edSumma;
    vcl::TButton* RzButton1; // "ОК"
    vcl::TButton* RzButton2; // "Отмена"

    std::string IdVidPay;
    bool ShowPayOptions = false;
    std::vector<std::string> KKMNames, KKMIds, TerminalNames, TerminalIds;

    void LoadKKMList();
    void LoadTerminals();
    void SetShowPayOptions(bool v);
    std::string GetSelectedKKM() const;
    std::string GetSelectedTerminal() const;
    void UpdateKindPay();
    void SetIdVidPay(const std::string& v) { IdVidPay = v; }
    void RzButton1Click(vcl::TObject* sender);
    void RzButton2Click(vcl::TObject* sender);
    void rzGroupKindPaysClick(vcl::TObject* sender);

private:
    std::unique_ptr<common::TmySQL_Work> sql_;
};

} // namespace clientcards
