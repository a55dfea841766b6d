#pragma once
// Tfr_PanInsrtr: the band of tabbed toolbars of the card window (Tfr_PanInsrtr.vfm), docked into the
// window's toolbar strip. It carries the paper card's movement, a small pop-up window for the card's
// state and history, and the card's print commands; the card window binds the document buttons to its
// own commands by their Tags.
//
// Movement. The paper card has one location record in dbo.HH_KART_SOST: a state code (1 shelf, 2-6 the
// moves at home, 7 sent to another clinic, 8 back home, 9-13 the moves away), the home clinic, the
// clinic where it is now, the cabinet, the holder and a note with a return date. ReadMovementState
// reads it into the location flags (state, here: it is in the current clinic, kind: 1 home, 2 away).
// Each of the eight commands opens the record afresh, writes its fields and applies the change; the
// result says whether a change was applied. Every apply that fails is reported (the messages of the
// send to a cabinet and of the return home, "Ошибка записи состояния карты" for the others) and a failed
// date change is undone locally. PaperButtonsFor is the enabling rule of the eight buttons by state
// and the open code's letter.
//
// Pop-up window. ShowPopup places the window under the sender and shows there the frame of the
// sender's Tag (101 the current state, 102 the history, 201 the client's calls, 77001 the client's SMS,
// 77002 the same list that then starts a new message); the same Tag again closes it, any other Tag only
// clears it. The window appears or hides at the tick of an 800 ms timer.
//
// Prints. The outpatient card (the print-mode dialog starting at the registry value "H_EXCEL": the card
// report previewed, or the outside print kit's list), contracts and statements of the card by the print
// kit, all documents of the card (oldest first, each with the print form of its kind, -1 without), the
// detail of services for a period (to the last moment of its last day) and the feeding history in the
// card window's HTML view. The print kit is reached through ICardPrintKit (CardHooks.h); without one
// registered those prints do nothing, and an exception inside it is shown as "Exception error: " and
// its message.


#include "vcl/Forms.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzPageControl;
class TRzTabSheet;
class TRzToolbar;
class TRzToolButton;
class TTimer;
class TMemo;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
} // namespace common

namespace clientcards {

// The enabled states of the eight paper-card buttons (F4..F8, then the commands 6 to 8).
using PaperButtons = std::array<bool, 8>;

// The enabling rule: true with the buttons to enable when the rule applies (the card is here and the
// state is 1 to 13); false when the buttons keep their states.
bool PaperButtonsFor(int state, bool here, char letter, PaperButtons& buttons);

class Tfr_PanInsrtr : public vcl::TFrame {
public:
    static constexpr const char* kNotice = "refreshcabs";
    static constexpr int kDefaultNoticePort = 15543;
    static constexpr int kPopupTimerMs = 800;

    explicit Tfr_PanInsrtr(vcl::TComponent* owner);
    ~Tfr_PanInsrtr() override;

    // ---- context (set by the card window)
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    common::TmySQL_Work& Worker() { return *worker_; }
    std::string IdKart, IdClient, IdGlobalClinic;
    int IdDoctor = 0;
    bool IsGlobal = false;
    vcl::TForm* CardWindow = nullptr;
    vcl::TForm* HtmlWindow = nullptr;
    common::Tfr_printWebForm* HtmlView = nullptr;

    // ---- movement
    int KartSost = 0;
    bool KartInOurClinic = false;
    int KartKind = 0; // 1 home, 2 away
    int CurrentClinicNumber();
    void ReadMovementState();
    // Runs the command 1 to 8, then reads the state again; true when a change was applied.
    bool RunMovementCommand(int number);
    bool SendToCabinet();
    bool ReturnToShelf();
    bool TakeInHand();
    bool ReleaseFromHand();
    bool SendToOtherCabinet();
    bool ChangeReturnDate();
    bool SendToOtherClinic();
    bool ReturnToHomeClinic();
    // The command dataset: the location record opened for a command.
    data::TClientDataSet& clKartSostNow() { return *command_; }
    // The notice to the local relay (127.0.0.1, port: the registry value "RELAY_PORT" under
    // "SOFTWARE\CORVALT\MAIN", default 15543); a failure is shown as a warning with its text.
    static void SendRefreshNotice();
    static int NoticePort();

    // ---- designed components
    vcl::TRzPageControl* RzPageControl1;
    vcl::TRzToolButton* rzb_move_TekSost; // 101 "Текущее состояние карты"
    vcl::TRzToolButton* RzToolButton1;    // 102 "История"
    vcl::TRzToolButton* RzToolButton2;    // "Амбулаторной карты"
    vcl::TRzToolButton* RzToolButton3;    // "Договора, заявления"
    vcl::TRzToolButton* RzToolButton5;    // "Печать истории документов"
    vcl::TRzToolButton* RzToolButton8;    // "Детализация - за период"
    vcl::TRzToolButton* RzToolButton9;    // "История кормления"
    vcl::TRzToolButton* RzToolButton4;    // 201 "История звонков"
    vcl::TRzToolButton* RzToolButton7;    // 77001 "SMS Сообщения. История."
    vcl::TRzToolButton* RzToolButton10;   // 77002 "Отправить SMS"
    vcl::TRzToolButton* RzToolButton6;    // 701 "Анкетирование владельца"
    vcl::TTimer* Timer1;
    vcl::TMemo* Memo1; // the hidden text buffer
    // The button of a Tag (nullptr when none).
    vcl::TRzToolButton* ButtonOfTag(int tag) const;

    // ---- pop-up window
    vcl::TForm* PopupWindow() const { return popup_; }
    void ShowPopup(vcl::TObject* Sender);
    void ClearPopup();
    void Timer1Timer(vcl::TObject* Sender);

    // ---- prints
    void PrintOutpatientCard();
    void PrintContracts();
    void PrintAllDocuments();
    void ShowDetailForPeriod();
    void ShowFeedingHistory();
    // The print form of the document's kind; -1 when there is none.
    int FindPrintFormId(const std::string& documentCode);
    void PrintDocument(const std::string& documentCode, int mode, int printFormId);

    // the published handlers
    void rzb_move_TekSostClick(vcl::TObject* Sender) { ShowPopup(Sender); }
    void RzToolButton1Click(vcl::TObject* Sender) { ShowPopup(Sender); }
    void RzToolButton4Click(vcl::TObject* Sender) { ShowPopup(Sender); }
    void RzToolButton6Click(vcl::TObject* Sender) { ShowPopup(Sender); }
    void RzToolButton7Click(vcl::TObject* Sender) { ShowPopup(Sender); }
    void RzToolButton10Click(vcl::TObject* Sender) { ShowPopup(Sender); }
    void RzToolButton2Click(vcl::TObject*) { PrintOutpatientCard(); }
    void RzToolButton3Click(vcl::TObject*) { PrintContracts(); }
    void RzToolButton5Click(vcl::TObject*) { PrintAllDocuments(); }
    void RzToolButton8Click(vcl::TObject*) { ShowDetailForPeriod(); }
    void RzToolButton9Click(vcl::TObject*) { ShowFeedingHistory(); }

private:
    static const vcl::TMethodTable<Tfr_PanInsrtr>& Methods();
    // Opens the location record afresh into the command dataset.
    void OpenRecord();
    // Posts and applies; the number of errors.
    int Apply();
    // Applies; reports a failure with the text; true when applied without errors.
    bool ApplyReporting(const std::string& failureText);
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* worker_;
    std::unique_ptr<data::TClientDataSet> command_;
    vcl::TForm* popup_;
};

} // namespace clientcards
