#pragma once
// Tfrm_Kabinets: "Выбор кабинета и врача" (Tfrm_Kabinets.vfm), the cabinet chooser of the paper card's
// moves. The tree holds the cabinets of the clinic (image 0) with their doctors (image 1). In cabinet
// mode the lower group (return date, note, OK and cancel) is disabled and the line
// "Для выбора нужного кабинета нажмите клавишу <Enter>" swaps its colour between white and yellow every
// second, until Enter on a node fixes the choice once: CAB_CLINIK of the location record (dsKartSostNew)
// takes the cabinet, DOC_CLINIK is cleared, a doctor's name goes into the note, the line says what was
// chosen and turns white, the tree is disabled and the lower group enabled. In date mode only the
// return date and the note are edited.

#include "vcl/Forms.h"

#include <deque>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzTreeView;
class TRzGroupBox;
class TRzLabel;
class TRzButton;
class TTimer;
class TDataSourceComponent;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfrm_Kabinets : public vcl::TForm {
public:
    static constexpr const char* kBlinkText = "Для выбора нужного кабинета нажмите клавишу <Enter>";
    static constexpr vcl::TColor kBlinkOn = vcl::clYellow;
    static constexpr vcl::TColor kBlinkOff = vcl::clWhite;

    explicit Tfrm_Kabinets(vcl::TComponent* owner);
    ~Tfrm_Kabinets() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int ClinicNumber = 0;

    vcl::TRzTreeView* TrV1;
    vcl::TRzGroupBox* RzGroupBox1; // the return date, the note, OK and cancel
    vcl::TRzLabel* RzLabel1;       // the blinking line
    vcl::TRzButton* RzButton1;     // "ОК"
    vcl::TRzButton* RzButton2;     // "Отмена"
    vcl::TTimer* Timer1;
    vcl::TDataSourceComponent* dsKartSostNew;

    struct NodeData {
        int kind = 0; // 2 cabinet, 3 doctor
        int cabinet = 0;
        int doctor = 0;
        std::string cabinetName, doctorName;
    };

    void LoadCabinets();
    void SetCabinetMode();
    void SetDateMode();
    bool Chosen() const { return chosen_; }

    void TrV1KeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);
    void Timer1Timer(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfrm_Kabinets>& Methods();
    common::TmySQL_Work* worker_;
    std::deque<NodeData> nodes_;
    bool chosen_ = false;
};

} // namespace clientcards
