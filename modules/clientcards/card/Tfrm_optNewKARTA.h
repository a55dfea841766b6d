#pragma once
// Tfrm_optNewKARTA: the owner choice of a new card ("Ввод клиента", Tfrm_optNewKARTA.vfm). "Новый
// владелец" ends it with 1, "Принять существующего" with 6 (enabled only after a client search ended
// with OK), "Отмена" with 2. "Выбор" runs the client search over the dialog's connection.

#include "vcl/Forms.h"

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TMaskEdit;
class TRzButton;
class TRzGroupBox;
template <class Form> class TMethodTable;
} // namespace vcl

namespace clientcards {

class Tfrm_optNewKARTA : public vcl::TForm {
public:
    explicit Tfrm_optNewKARTA(vcl::TComponent* owner);
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    vcl::TRzGroupBox* RzGroupBox1;
    vcl::TMaskEdit* MaskEdit1;
    vcl::TRzButton* RzButton1; // "Выбор"
    vcl::TRzButton* RzButton2; // "Новый владелец"
    vcl::TRzButton* RzButton3; // "Принять существующего"
    vcl::TRzButton* RzButton4; // "Отмена"

    void RzButton1Click(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfrm_optNewKARTA>& Methods();
};

} // namespace clientcards
