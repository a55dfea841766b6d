// The day grid's openings of the record panel (new, edit, transfer, delete) and its three status changes,
// filled into the grid's RecordOperations when the library loads (InstallRecordPanelOperations).
//
// The panel is created once, on the first opening, with the grid's owner as owner and parent, shown with
// its buttons and centred there; every opening blocks the grid under it, gives the panel and the frame
// the grid's connection, sets every value of the frame the mode needs, runs OpenRecord and brings the
// panel to the front. Closing the panel reloads the grid (prsys_RefreshData).

#include "common/foundation/JetApi.h"
#include "common/foundation/TelegramBot.h"
#include "common/reception/TOperator.h"
#include "common/schedule/RecordStatus.h"
#include "common/schedule/Tfr_ExpressRecClient.h"
#include "common/schedule/TmkDayGrid.h"
#include "common/schedule/Tpanel_AddEditRecord.h"

#include "data/Fields.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace common {

namespace {

// The panel of the grid's owner; created on first use with its name and size.
Tpanel_AddEditRecord& PanelOf(TmkDayGrid& grid, const char* name, int width, int height, bool hiddenFirst) {
    auto* owner = dynamic_cast<vcl::TWinControl*>(grid.Owner());
    if (!owner) owner = grid.Parent();
    if (!owner) throw rtl::Exception("the day grid has no owner for its record panel");
    Tpanel_AddEditRecord* panel = nullptr;
    for (int i = 0; i < owner->ComponentCount() && !panel; ++i)
        panel = dynamic_cast<Tpanel_AddEditRecord*>(owner->Components(i));
    if (!panel) {
        panel = new Tpanel_AddEditRecord(owner);
        panel->SetName(name);
        if (hiddenFirst) panel->SetVisible(false);
        panel->SetParent(owner);
        panel->SetShowButtons(true);
        panel->SetPanelSize(width, height);
        panel->CenterInOwner();
    }
    panel->BlockedControl = &grid;
    panel->ShowModalOver();
    panel->SetRemoteServer(grid.RemoteServer());
    panel->OnRefresh = [&grid] { grid.prsys_RefreshData(); };
    auto& f = panel->Frame();
    if (TDoctor* doctor = grid.CurrentDoctor()) {
        f.IdDoctor = doctor->IdDoctor();
        f.IdGlobalClinic = doctor->IdGlobalClinic();
    }
    f.lcbDoctor->OnChange = nullptr;
    return *panel;
}

// The grid's notification settings, the client data of a new record and the messenger gateway's pair.
void TakeNotifications(TmkDayGrid& grid, Tfr_ExpressRecClient& f) {
    f.SetInformDoctor(grid._CanSendSMSToDoctor);
    f.SetNotifyDoctor(grid._CanSendTelegramToDoctor);
    f.SetNotifyClient(grid._CanSendSMSToClient);
    f.SetWriteKartData(grid._isWriteKartData);
    f.SetClientFio(grid._DataFIO);
    f.SetClientPhone(grid._DataPhone);
    f.SetPetInfo(grid._DataPet);
    f.TelegaPanel().Messenger().SetToken(grid.ConnectData().ApiKey());
    f.TelegaPanel().Messenger().SetUrlApi(grid.ConnectData().UrlApi());
}

void Show(Tpanel_AddEditRecord& panel, int mode) {
    panel.OpenRecord(mode);
    panel.SetVisible(true);
    panel.BringToFront();
}

void AddRecord(TmkDayGrid& grid) {
    TDoctor* doctor = grid.CurrentDoctor();
    if ((grid.DayView() == 2 || grid.DayView() == 3) && (!doctor || !doctor->HasWorkTime())) {
        vcl::MessageDlg("Врач не работает! Вы не имеете права записывать клиента на прием!", vcl::mtWarning,
                        vcl::mbOK);
        return;
    }
    auto& panel = PanelOf(grid, "_panel_AddEditRecord", 800, 550, false);
    panel.SetCaption("Запись клиента на прием");
    auto& f = panel.Frame();
    f.SetRealKart(grid.CardMode());
    f.SetIdKart(grid.IdKart());
    f.SetIdGlobalClinicKart(grid.IdGlobalClinicKart());
    f.SetTransferMode(false);
    f.DtBegin = grid.fn_GetDTBegin();
    f.DtEnd = grid.fn_GetDTEnd();
    f.OperationCode = 1;
    TakeNotifications(grid, f);
    f.IdOperator = grid.Operator().IdDoctor();
    f.IdOperatorGlobalClinic = grid.LoadClinicID();
    f.IsGlobal = grid.GlobalMode;
    Show(panel, 1);
}

void EditRecord(TmkDayGrid& grid) {
    auto& panel = PanelOf(grid, "_panel_AddEditRecord", 800, 550, false);
    panel.SetCaption("Запись клиента на прием");
    auto& f = panel.Frame();
    f.SetRealKart(grid.CardMode());
    f.IdOperatorGlobalClinic = grid.IdOperatorGlobalClinic;
    f.RecordId = grid.SelectedRecordCode();
    f.SetTransferMode(false);
    TakeNotifications(grid, f);
    f.IsGlobal = grid.GlobalMode;
    f.OperationCode = 2;
    Show(panel, 2);
    try {
        f.ShowRecordStatus();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Ошибка " + e.Message());
    }
}

// The doctor chosen in the transfer's look-up becomes the grid's doctor (views 0 and 1).
void DoctorLookupChange(TmkDayGrid& grid, Tfr_ExpressRecClient& f) {
    // the look-up's key is the chosen doctor already while its field still holds the former one
    const rtl::Variant& key = f.lcbDoctor->KeyValue();
    data::TField* field = f.clExpressInsRec->FindField("iddoctor");
    if (!key.IsNull() && !key.IsEmpty())
        grid.IdDoctor = key.AsInteger();
    else if (field && !field->IsNull())
        grid.IdDoctor = field->AsInteger();
    else
        return;
    grid.LoadDoctorData();
    if (grid.DoctorNameLabel)
        grid.DoctorNameLabel->SetCaption(grid.LoadDoctorName(grid.IdDoctor, grid.IdGlobalClinic));
    grid.Invalidate();
}

void TransferRecord(TmkDayGrid& grid) {
    auto& panel = PanelOf(grid, "_panel_AddEditRecord1", 800, 550, false);
    panel.SetCaption("Перенос клиента к другому специалисту");
    auto& f = panel.Frame();
    f.SetRealKart(grid.CardMode());
    f.RecordId = grid.SelectedRecordCode();
    f.SetTransferMode(true);
    TakeNotifications(grid, f);
    f.IsGlobal = grid.GlobalMode;
    f.OperationCode = 2;
    if (grid.DayView() == 0 || grid.DayView() == 1)
        f.lcbDoctor->OnChange = [&grid, &f](vcl::TObject*) { DoctorLookupChange(grid, f); };
    Show(panel, 2);
    f.ShowRecordStatus();
}

void DeleteRecord(TmkDayGrid& grid) {
    auto& panel = PanelOf(grid, "_panel_AddEditRecord", 800, 450, true);
    panel.SetCaption("Удаление записи клиента на прием");
    auto& f = panel.Frame();
    f.RecordId = grid.SelectedRecordCode();
    f.IsGlobal = grid.GlobalMode;
    f.IdOperator = grid.Operator().IdDoctor();
    f.IdOperatorGlobalClinic = grid.LoadClinicID();
    TakeNotifications(grid, f);
    Show(panel, 3);
}

} // namespace

void InstallRecordPanelOperations() {
    auto& ops = RecordOperations();
    ops.AddRecord = AddRecord;
    ops.EditRecord = EditRecord;
    ops.TransferRecord = TransferRecord;
    ops.DeleteRecord = DeleteRecord;
    ops.ClientCame = [](TmkDayGrid& grid, const std::string& id) { SetClientCame(grid.Worker(), id); };
    ops.ClientNotCame = [](TmkDayGrid& grid, const std::string& id) { SetClientNotCame(grid.Worker(), id); };
    ops.ConfirmRecord = [](TmkDayGrid& grid, const std::string& id) {
        ConfirmRecord(grid.Worker(), id, grid.Operator());
    };
}

namespace {
const bool installed = (InstallRecordPanelOperations(), true);
} // namespace

} // namespace common
