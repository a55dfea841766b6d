#pragma once
// The change of owner of an animal card: "Выбрать" finds the new owner with Tfrm_SearchClient, "Сохранить"
// moves the card to that owner (provider "dsclobebbank") and closes with result 1; an empty choice
// closes without a change. In the central base (IsGlobal) the card is the row of repl_Pacients of the
// card's clinic (ClinicId), in a clinic's own base the row of Pacients.

#include <string>

#include "vcl/Forms.h"

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TcxTextEdit;
class TRzButton;
} // namespace vcl

namespace common {

class Tfr_newDiscont : public vcl::TFrame {
public:
    explicit Tfr_newDiscont(vcl::TComponent* owner);
    ~Tfr_newDiscont() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string CardCode;
    bool IsGlobal = false;
    std::string ClinicId;

    // The statement that moves the card to the client.
    std::string BuildMoveSQL(const std::string& client) const;

    void RzButton1Click(vcl::TObject* sender); // "Выбрать"
    void RzButton2Click(vcl::TObject* sender); // "Сохранить"

    vcl::TcxTextEdit* cxTextEdit1; // "Дисконтный код:"
};

} // namespace common
