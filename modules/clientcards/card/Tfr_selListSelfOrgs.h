#pragma once
// Tfr_selListSelfOrgs: the choice of one of the clinic's own organisations (Tfr_selListSelfOrgs.vfm),
// one radio button (TmyCheckBtn) per organisation of dbo.prsys_ListClinicSelfOrg, each one selected as
// it is made, so the last organisation starts selected. On a form the form becomes 30 wider and 30
// higher than the frame; "ОК" and "Отмена" end it with 1 and 2. GetSelectedId is the selected button's
// organisation (empty when there is none).

#include "vcl/StdCtrls.h"
#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzLabel;
class TRzPanel;
class TRzButton;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class TmyCheckBtn : public vcl::TRadioButton {
public:
    explicit TmyCheckBtn(vcl::TComponent* owner) : vcl::TRadioButton(owner) {}
    std::string idSelfOrg;
    const std::string& CaptionText() const { return caption_; }
    void SetCaption(const std::string& text);

private:
    std::string caption_;
};

class Tfr_selListSelfOrgs : public vcl::TFrame {
public:
    explicit Tfr_selListSelfOrgs(vcl::TComponent* owner);

    vcl::TRzLabel* RzLabel1;    // "Список организаций"
    vcl::TRzPanel* RzPanelOrgs; // the organisations' buttons
    vcl::TRzButton* RzButton1;  // "ОК"
    vcl::TRzButton* RzButton2;  // "Отмена"

    std::string IdGlobalClinic;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Worker() { return *worker_; }

    void LoadOrganisations();
    std::string GetSelectedId() const;
    const std::vector<TmyCheckBtn*>& Buttons() const { return buttons_; }

    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_selListSelfOrgs>& Methods();
    void EndOwnerForm(int result);
    common::TmySQL_Work* worker_;
    std::vector<TmyCheckBtn*> buttons_;
};

} // namespace clientcards
