#pragma once
// Tfr_CorrectPayTerminal: the terminal a bank-card payment really went through, chosen from every
// terminal (AA_LISTKASS) in the edit record clEdt (idpays, idvidr, idkassa). "Сохранить" writes the
// terminal to the clinic's payment of the card type and closes the dialog with OK; an update the
// database refuses offers its error and keeps the dialog open. "Отмена" changes nothing.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzButton;
class TcxDBLookupComboBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace frontdesk {

class Tfr_CorrectPayTerminal : public vcl::TFrame {
public:
    explicit Tfr_CorrectPayTerminal(vcl::TComponent* owner);
    ~Tfr_CorrectPayTerminal() override;

    std::string PayKey; // the payment's idpays
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    vcl::TcxDBLookupComboBox* cxDBLookupComboBox1;
    vcl::TRzButton *RzButton1, *RzButton2; // "Сохранить", "Отмена"
    data::TClientDataSet *clEdt, *clsprTermsee;
    common::TmySQL_Work& SQLWork() { return *work_; }

    void DefineEditFields();
    void LoadTerminals();
    // The update batch for the edit record's terminal.
    std::string SaveBatch() const;

private:
    static const vcl::TMethodTable<Tfr_CorrectPayTerminal>& Methods();
    void RzButton1Click(vcl::TObject*);
    void RzButton2Click(vcl::TObject*);
    void CloseWith(int result);

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_;
};

} // namespace frontdesk
