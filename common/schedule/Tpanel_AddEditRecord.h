#pragma once
// Tpanel_AddEditRecord: the pop-up panel in which the day grid creates, edits, moves or deletes one record
// to reception. It hosts the express record frame (Frame) inside its chrome and runs:
//
//   OpenRecord(1)  a new record: a new GUID, the empty structure of vsh_repl_mkrtu_record_to_priem, one
//                  inserted row with the frame's values; "ОК" and "Отмена"
//   OpenRecord(2)  an edit or a transfer: the row from vsh_repl_mkrtu_record_to_priem (global mode) or
//                  mkrtu_record_to_priem, in edit state; "ОК" and "Отмена"
//   OpenRecord(3)  a deletion: the row read-only; "Удалить" and "Отмена"
//   DoOk           the checks in order (client name, phone, animal; end before start; crossing; working
//                  time), then the insert or the update of repl_mkrtu_record_to_priem and the
//                  notifications; every refusal and a failed insert keep the panel open
//   DoApply        the deletion: the client's message (kind 3), the subscribers' messages and the delete in
//                  one transaction; the doctor's SMS and Telegram message and the client's messenger
//                  message only after it succeeded; a failure is shown and nobody is told
//
// Every close of the panel runs OnRefresh (the grid reloads by its view), its failure ignored.

#include "common/foundation/FormPanel.h"

#include <functional>
#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TmySQL_Work;
class Tfr_ExpressRecClient;

class Tpanel_AddEditRecord : public TmkS_CustomFormPanel {
public:
    explicit Tpanel_AddEditRecord(vcl::TWinControl* owner);
    ~Tpanel_AddEditRecord() override;

    Tfr_ExpressRecClient& Frame() { return *frame_; }
    TmySQL_Work& Worker() { return *worker_; }
    // The grid's connection, for the panel's worker and the frame.
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // The mode of the last OpenRecord (0 before the first).
    int Mode() const { return mode_; }
    // The grid's reload (its prsys_RefreshData), run after the panel closed.
    std::function<void()> OnRefresh;

    void OpenRecord(int mode);
    void LoadLists();

    void ClosePanel() override;
    void DoOk() override;
    void DoApply() override;
    void DoCancel() override;

    // The statements of the write (the dataset's fields in their order, as literals).
    std::string InsertSQL() const;
    std::string UpdateSQL() const;
    // The deletion's batch: the client's message (when notifyClient), the subscribers and the delete in
    // one transaction; a row that is not there fails the batch.
    std::string DeleteBatch(bool notifyClient) const;

private:
    void ReadRecord(int mode);
    void RunStatement(const std::string& sql, const std::string& provider);
    bool Refused(const std::string& notice);

    Tfr_ExpressRecClient* frame_;
    TmySQL_Work* worker_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    int mode_ = 0;
};

// Fills the day grid's RecordOperations with the panel's four openings (new, edit, transfer, delete) and
// the three status changes; the library does it when it loads, a host that cleared them calls it again.
void InstallRecordPanelOperations();

} // namespace common
