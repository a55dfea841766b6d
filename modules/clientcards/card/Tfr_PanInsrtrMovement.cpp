// The paper card's movement in the toolbar frame: the location record, the eight commands, the
// enabling rule and the notice to the local relay.

#include "modules/clientcards/card/Tfr_PanInsrtr.h"

#include "modules/clientcards/card/Tfrm_Kabinets.h"
#include "modules/clientcards/card/Tfrm_listClinikForMoves.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "os/TRegistry.h"
#include "os/Udp.h"
#include "rtl/Exception.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"

#include <exception>
#include <initializer_list>

namespace clientcards {

namespace {

using common::TmySQL_Work;

const char* kWriteFailed = "Ошибка записи состояния карты";

std::string RecordSql(const std::string& card) {
    return "SELECT * FROM dbo.HH_KART_SOST WHERE IDKART=" + TmySQL_Work::Quoted(card) + ";";
}

void SetNull(data::TClientDataSet& ds, std::initializer_list<const char*> fields) {
    for (const char* f : fields) ds.FieldByName(f).Clear();
}

bool Confirmed(const std::string& text, vcl::TMsgDlgType type) {
    return vcl::MessageDlg(text, type, vcl::mbYesNo) == vcl::mrYes;
}

} // namespace

bool PaperButtonsFor(int state, bool here, char letter, PaperButtons& buttons) {
    if (!here || state < 1 || state > 13) return false;
    // the buttons 1..8 of a set, as a list
    using Set = std::initializer_list<int>;
    auto make = [](Set set) {
        PaperButtons b{};
        for (int n : set) b[n - 1] = true;
        return b;
    };
    const bool k = letter == 'K', r = letter == 'R';
    switch (state) {
    case 1:
    case 6: buttons = (k || r) ? make({1, 7}) : make({1}); break;
    case 3:
    case 10: buttons = make({4, 6}); break;
    case 4:
    case 11: buttons = k ? make({3, 5, 6}) : make({2, 3, 5, 6}); break;
    case 7: buttons = k ? make({6}) : make({1, 6, 8}); break;
    case 8: buttons = k ? make({7}) : make({1, 7}); break;
    case 13: buttons = (k || r) ? make({1, 8}) : make({1}); break;
    default: // 2, 5, 9, 12
        buttons = k ? make({3, 5}) : make({2, 3, 5, 6});
        break;
    }
    return true;
}

int Tfr_PanInsrtr::CurrentClinicNumber() { return worker_->GetFilialId(worker_->GetClinicID()); }

void Tfr_PanInsrtr::ReadMovementState() {
    data::TClientDataSet ds;
    worker_->MakeProvider("clSostCurKartSN");
    ds.SetProviderName("dsclSostCurKartSN");
    ds.SetRemoteServer(server_);
    ds.SetCommandText(RecordSql(IdKart));
    ds.Open();
    KartSost = ds.FieldByName("SELF_ID").AsInteger();
    const int self = ds.FieldByName("SELF_CLINIK").AsInteger(), tag = ds.FieldByName("TAG_CLINIK").AsInteger();
    KartInOurClinic = !ds.IsEmpty() && tag == CurrentClinicNumber();
    KartKind = self == tag ? 1 : 2;
}

void Tfr_PanInsrtr::OpenRecord() {
    auto& ds = *command_;
    ds.Close();
    worker_->MakeProvider("clKartSostNowS");
    ds.SetProviderName("dsclKartSostNowS");
    ds.SetRemoteServer(server_);
    ds.SetCommandText(RecordSql(IdKart));
    ds.Open();
}

int Tfr_PanInsrtr::Apply() {
    auto& ds = *command_;
    if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) ds.Post();
    return ds.ApplyUpdates(-1);
}

bool Tfr_PanInsrtr::ApplyReporting(const std::string& failureText) {
    int errors = 0;
    std::string reason;
    try {
        errors = Apply();
    } catch (const std::exception& e) {
        errors = 1;
        auto* r = dynamic_cast<const rtl::Exception*>(&e);
        reason = r ? r->Message() : e.what();
    }
    if (errors > 0) vcl::MessageDlg(failureText + (reason.empty() ? "" : "\r\n" + reason), vcl::mtError, vcl::mbOK);
    return errors == 0;
}

bool Tfr_PanInsrtr::RunMovementCommand(int number) {
    bool applied = false;
    switch (number) {
    case 1: applied = SendToCabinet(); break;
    case 2: applied = ReturnToShelf(); break;
    case 3: applied = TakeInHand(); break;
    case 4: applied = ReleaseFromHand(); break;
    case 5: applied = SendToOtherCabinet(); break;
    case 6: applied = ChangeReturnDate(); break;
    case 7: applied = SendToOtherClinic(); break;
    case 8: applied = ReturnToHomeClinic(); break;
    default: return false;
    }
    ReadMovementState();
    return applied;
}

bool Tfr_PanInsrtr::SendToCabinet() {
    OpenRecord();
    auto& ds = *command_;
    const int clinic = CurrentClinicNumber();
    if (ds.IsEmpty() || ds.FieldByName("TAG_CLINIK").AsInteger() != clinic) {
        vcl::MessageDlg("Карточка в настоящий момент не находится в вашей клинике,\r\n"
                        "поэтому все операции с ней по перемещению запрещены!",
                        vcl::mtWarning, vcl::mbOK);
        return false;
    }
    const bool home = ds.FieldByName("SELF_CLINIK").AsInteger() == ds.FieldByName("TAG_CLINIK").AsInteger();
    ds.Edit();
    ds.FieldByName("SELF_ID").SetAsInteger(home ? 2 : 9);
    ds.FieldByName("IDDOCTOR").SetAsInteger(IdDoctor);
    SetNull(ds, {"COM"});
    Tfrm_Kabinets chooser(nullptr);
    chooser.RemoteServer = server_;
    chooser.ClinicNumber = clinic;
    chooser.dsKartSostNew->Source().SetDataSet(&ds);
    chooser.LoadCabinets();
    chooser.SetCabinetMode();
    if (chooser.ShowModal() == 1)
        return ApplyReporting("Ошибка записи в таблицу, состояние карты при помещении с полки в кабинет");
    ds.Cancel();
    return false;
}

bool Tfr_PanInsrtr::ReturnToShelf() {
    OpenRecord();
    if (!KartInOurClinic) return false;
    auto& ds = *command_;
    ds.Edit();
    ds.FieldByName("SELF_ID").SetAsInteger(KartKind == 1 ? 6 : 13);
    ds.FieldByName("IDDOCTOR").SetAsInteger(IdDoctor);
    SetNull(ds, {"CAB_CLINIK", "DOC_CLINIK", "COM", "DV"});
    return ApplyReporting(kWriteFailed);
}

bool Tfr_PanInsrtr::TakeInHand() {
    if (!KartInOurClinic || !Confirmed("Взять карту на прием?", vcl::mtConfirmation)) return false;
    OpenRecord();
    auto& ds = *command_;
    ds.Edit();
    ds.FieldByName("SELF_ID").SetAsInteger(KartKind == 1 ? 3 : 10);
    ds.FieldByName("DOC_CLINIK").SetAsInteger(IdDoctor);
    ds.FieldByName("IDDOCTOR").SetAsInteger(IdDoctor);
    return ApplyReporting(kWriteFailed);
}

bool Tfr_PanInsrtr::ReleaseFromHand() {
    if (!KartInOurClinic) return false;
    OpenRecord();
    auto& ds = *command_;
    ds.Edit();
    ds.FieldByName("SELF_ID").SetAsInteger(KartKind == 1 ? 4 : 11);
    SetNull(ds, {"DOC_CLINIK"});
    ds.FieldByName("IDDOCTOR").SetAsInteger(IdDoctor);
    return ApplyReporting(kWriteFailed);
}

bool Tfr_PanInsrtr::SendToOtherCabinet() {
    OpenRecord();
    if (!KartInOurClinic) return false;
    auto& ds = *command_;
    ds.Edit();
    ds.FieldByName("SELF_ID").SetAsInteger(KartKind == 1 ? 5 : 12);
    ds.FieldByName("IDDOCTOR").SetAsInteger(IdDoctor);
    Tfrm_Kabinets chooser(nullptr);
    chooser.RemoteServer = server_;
    chooser.ClinicNumber = CurrentClinicNumber();
    chooser.dsKartSostNew->Source().SetDataSet(&ds);
    chooser.LoadCabinets();
    chooser.SetCabinetMode();
    if (chooser.ShowModal() == 1) return ApplyReporting(kWriteFailed);
    ds.Cancel();
    return false;
}

bool Tfr_PanInsrtr::ChangeReturnDate() {
    OpenRecord();
    auto& ds = *command_;
    if (ds.IsEmpty()) return false;
    ds.Edit();
    Tfrm_Kabinets chooser(nullptr);
    chooser.RemoteServer = server_;
    chooser.ClinicNumber = CurrentClinicNumber();
    chooser.dsKartSostNew->Source().SetDataSet(&ds);
    chooser.SetDateMode();
    if (chooser.ShowModal() != 1) {
        ds.Cancel();
        return false;
    }
    const bool applied = ApplyReporting(kWriteFailed);
    if (!applied) ds.UndoLastChange(true);
    return applied;
}

bool Tfr_PanInsrtr::SendToOtherClinic() {
    OpenRecord();
    if (!KartInOurClinic || KartKind != 1) return false;
    auto& ds = *command_;
    ds.Edit();
    ds.FieldByName("SELF_ID").SetAsInteger(7);
    ds.FieldByName("IDDOCTOR").SetAsInteger(IdDoctor);
    SetNull(ds, {"CAB_CLINIK", "DOC_CLINIK", "COM"});
    Tfrm_listClinikForMoves chooser(nullptr);
    chooser.RemoteServer = server_;
    chooser.ClinicNumber = CurrentClinicNumber();
    chooser.ds_seeT->Source().SetDataSet(&ds);
    chooser.LoadClinics();
    if (chooser.ShowModal() == 1 && !chooser.clListFCLin->IsEmpty()) {
        ds.FieldByName("TAG_CLINIK").SetAsInteger(chooser.clListFCLin->FieldByName("idfilial").AsInteger());
        return ApplyReporting(kWriteFailed);
    }
    ds.Cancel();
    return false;
}

bool Tfr_PanInsrtr::ReturnToHomeClinic() {
    OpenRecord();
    if (KartKind != 2 ||
        !Confirmed("Внимание! Вы действительно хотите вернуть карту в клинику приписки?", vcl::mtWarning))
        return false;
    auto& ds = *command_;
    if (ds.IsEmpty()) return false;
    ds.Edit();
    ds.FieldByName("TAG_CLINIK").SetAsInteger(ds.FieldByName("SELF_CLINIK").AsInteger());
    SetNull(ds, {"CAB_CLINIK", "DOC_CLINIK"});
    ds.FieldByName("SELF_ID").SetAsInteger(8);
    SetNull(ds, {"DV", "COM"});
    return ApplyReporting("Ошибка записи при возврашении карточки в клинику приписки");
}

int Tfr_PanInsrtr::NoticePort() {
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN") && reg.ValueExists("RELAY_PORT")) {
            const int port = reg.ReadInteger("RELAY_PORT");
            if (port > 0 && port < 65536) return port;
        }
    } catch (const std::exception&) {
    }
    return kDefaultNoticePort;
}

void Tfr_PanInsrtr::SendRefreshNotice() {
    try {
        os::UdpSocket socket;
        if (!socket.SendTo("127.0.0.1", static_cast<std::uint16_t>(NoticePort()), kNotice))
            throw rtl::Exception("the notice was not sent");
    } catch (const std::exception& e) {
        auto* r = dynamic_cast<const rtl::Exception*>(&e);
        vcl::MessageDlg(r ? r->Message() : e.what(), vcl::mtWarning, vcl::mbOK);
    }
}

} // namespace clientcards
