#pragma once
// The book of planned actions: groups (no parent) and, for the current group, its kinds of actions
// (guid_spisp the group's key), both in AA_PL_GROUPS; editing happens in the two grids. A post applies
// the change (a refused one is cancelled); a deletion asks "Вы действительно хотите удалить данные?"
// and is applied only after Yes, else the row comes back; the grid is refreshed after each.
//
// Tfr_pldata: the entry frame of one plan row of the card's work-plan list, over the host's datasets
// (the row, the kinds of its group, the warning units, the responsible users). "..." opens the book;
// SendRefresh tells the workstation's local relay that the plans changed.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBDateTimeEdit;
class TDBGridEh;
class TDBLookupComboBox;
class TDBMemo;
class TRzLabel;
class TRzPanel;
class TRzToolButton;
class TcxDBSpinEdit;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_spgroups : public vcl::TFrame {
public:
    explicit Tfr_spgroups(vcl::TComponent* owner);
    ~Tfr_spgroups() override;

    // The worker; the opener gives it its connection.
    common::TmySQL_Work& SqlWork() { return *work_; }
    data::TClientDataSet& Groups() { return *groups_; } // clLGRopsSee
    data::TClientDataSet& Kinds() { return *kinds_; }   // clLGRopsSee2
    bool LastDeleteAnswer() const { return deleteAnswer_; }

    vcl::TRzPanel* pnGroups; // 35 percent on the left
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzToolButton* btnGroupNew;
    vcl::TRzToolButton* btnGroupEdit;
    vcl::TRzToolButton* btnGroupDelete;
    vcl::TRzLabel* lbGroupName; // the current group's name over the kinds
    vcl::TDBGridEh* DBGridEh2;
    vcl::TRzToolButton* btnKindNew;
    vcl::TRzToolButton* btnKindEdit;
    vcl::TRzToolButton* btnKindDelete;

    void LoadGroups();

private:
    void Bind(data::TClientDataSet& ds);
    void Apply(data::TDataSet& ds);
    std::unique_ptr<data::TClientDataSet> groups_, kinds_;
    std::unique_ptr<data::TDataSource> groupsSource_, kindsSource_;
    common::TmySQL_Work* work_;
    bool deleteAnswer_ = false;
};

// The book in its own modal window over the opener's connection.
void ShowPlanGroupsBook(remote::TCustomRemoteServer* server);

class Tfr_pldata : public vcl::TFrame {
public:
    explicit Tfr_pldata(vcl::TComponent* owner);
    ~Tfr_pldata() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string ClinicKey;
    const std::string& PlanGroup() const { return planGroup_; }
    void SetGuidSpisp(const std::string& group);
    // The notice "refresh" as one datagram to the local relay (127.0.0.1, the relay's port); failures
    // are ignored.
    void SendRefresh();

    // The host points these at its datasets.
    data::TDataSource* dsclEdPlanDataM;   // the plan row
    data::TDataSource* dsclDetPlana;      // the kinds of the group
    data::TDataSource* dsclPredPlsd;      // the warning units
    data::TDataSource* dsclListOtvetstven; // the responsible users

    vcl::TDBLookupComboBox* cbPlan;        // "План:"
    vcl::TDBDateTimeEdit* edDate;          // "Дата:"
    vcl::TDBDateTimeEdit* edTime;
    vcl::TcxDBSpinEdit* edCountPredo;      // "Предупредить за "
    vcl::TDBLookupComboBox* cbPredo;
    vcl::TDBMemo* mmComment;               // "Примечание:"
    vcl::TDBLookupComboBox* cbOtvetstven;  // "Ответственный"
    vcl::TButton* btnBook;                 // "..."
    vcl::TButton* btnSave;                 // "Сохранить" (hidden; the host saves)
    vcl::TButton* btnCancel;               // "Отмена" (hidden)

private:
    std::unique_ptr<data::TDataSource> row_, kinds_, units_, users_;
    std::string planGroup_;
};

} // namespace clientcards
