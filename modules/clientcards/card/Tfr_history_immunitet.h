#pragma once
// Tfr_history_immunitet: the immunity state of the open animal card in its floating panel "История
// иммунитета": whether active vaccinations exist (the status panel) and, for four disease groups, a
// percentage bar whose colour follows its value (BarColour). The state comes from
// pr_fn_list_sostoyanie_immuniteta for the card code and clinic set before LoadState; a failing load
// shows its message and leaves the previous display. "Показать список сделанных вакцин" opens the card's
// vaccinations (Tmkrt_ListVactinations) in a modal window.

#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TProgressBar;
class TRzPanel;
class TRzLabel;
class TRzToolButton;
} // namespace vcl

namespace clientcards {

class Tfr_history_immunitet : public vcl::TFrame {
public:
    static constexpr vcl::TColor kActive = 1962791;
    static constexpr vcl::TColor kNone = 208367;

    explicit Tfr_history_immunitet(vcl::TComponent* owner);

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string IdGlobalClinic;
    std::string IdKart;

    vcl::TRzPanel* rzStatus; // "Вакцин нет !!!" until loaded
    vcl::TRzToolButton* rzBtnSeeVactins; // "Показать список сделанных вакцин"
    vcl::TProgressBar* pbInf;    // "Инфекции"
    vcl::TProgressBar* pbLeshay; // "Дермотофитоз"
    vcl::TProgressBar* pbBesh;   // "Бешенство"
    vcl::TProgressBar* pbChuma;  // "Чума плотоядных"

    void LoadState();
    void ShowVaccinationList();
    // A bar's percentage; its colour follows (BarColour).
    static void SetPercent(vcl::TProgressBar& bar, int percent);
    // below 20, 20-39, 40-60, 61-80, 81-95, 96 and above
    static vcl::TColor BarColour(int percent);
};

} // namespace clientcards
