#pragma once
// The two small windows that move the card's links between groups; the stored procedures do the moving.
//
// Tfr_Privyska_another_group: the groups of personal accounts found by the owner's name (the search box;
// Enter searches again). Mode 1 attaches the discount card of the card window's current row to the
// chosen group ("Привязать", after a question; the window stays open); mode 2 merges the groups marked
// with "Отметить для объединения" (a second mark removes a group, the own group cannot be marked) into the
// current group ("Выполнить", in the order of marking; the window closes with 1). Rows of the current
// group are green, marked rows light blue.
//
// Tfr_Privyska_Ambulator_another_group: the animal cards of the owner's group; "Привязать к группе карты"
// attaches the card of the card window's current row to the animal group of the chosen row (after a
// question). Rows of the current animal group are dark green; the cell "Кратко" of every card of the
// animal group under the cursor is yellow.
//
// A batch the database refuses is written to "c:\err_pr_001.sql" (groups) or "c:\err_pr_002.sql"
// (animal cards) and shown in the worker's error question; a merge goes on with the next group.

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TEdit;
class TDBGridEh;
class TPopupMenu;
class TMenuItem;
class TRzButton;
class TRzLabel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_Privyska_another_group : public vcl::TFrame {
public:
    static constexpr vcl::TColor kCurrentGroup = 32768;
    static constexpr vcl::TColor kMarkedGroup = 16771009;
    static constexpr const char* kErrorFile = "c:\\err_pr_001.sql";

    explicit Tfr_Privyska_another_group(vcl::TComponent* owner);
    ~Tfr_Privyska_another_group() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int Mode = 1; // 1 attach the card, 2 merge groups
    std::string CurrentGroup;
    std::string CardClinic;
    std::string ClientCode;
    std::vector<std::string> MarkedGroups;
    data::TClientDataSet& Groups() { return *groups_; } // clresSeefind
    common::TmySQL_Work& SqlWork() { return *work_; }

    vcl::TEdit* edSearch;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPopupMenu* pmGroups;
    vcl::TMenuItem* miAttach; // "Привязать"
    vcl::TMenuItem* miMark;   // "Отметить для объединения"
    vcl::TRzButton* btnRun;   // "Выполнить"

    // The items and the button by the mode (mode 2 empties the marks).
    void ApplyMode();
    void Search();
    // The background of a row of the group `group`.
    vcl::TColor RowColour(const std::string& group) const;
    void Attach();
    void ToggleMark();
    void Run();

private:
    // Executes one batch; false (the batch written to the error file and collected) when it failed.
    bool Execute(const std::string& name, const std::string& batch);
    std::string CurrentRowGroup();
    std::unique_ptr<data::TClientDataSet> groups_;
    std::unique_ptr<data::TDataSource> source_;
    common::TmySQL_Work* work_;
};

class Tfr_Privyska_Ambulator_another_group : public vcl::TFrame {
public:
    static constexpr vcl::TColor kCurrentGroup = 32768;
    static constexpr vcl::TColor kSelectedGroup = 65535;
    static constexpr const char* kErrorFile = "c:\\err_pr_002.sql";

    explicit Tfr_Privyska_Ambulator_another_group(vcl::TComponent* owner);
    ~Tfr_Privyska_Ambulator_another_group() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string OwnerGroup;
    std::string CurrentPetGroup;
    std::string CardCode;
    std::string CardClinic;
    std::string SelectedPetGroup;
    data::TClientDataSet& Cards() { return *cards_; } // clresSeefindS
    common::TmySQL_Work& SqlWork() { return *work_; }

    vcl::TRzLabel* lbCaption; // "Все Карты группы клиента"
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPopupMenu* pmCards;
    vcl::TMenuItem* miAttach; // "Привязать к группе карты"

    void LoadData();
    // The cursor over the current row: its animal group becomes the selected one.
    void CursorOnCurrentRow();
    // The background of a row of the animal group `petGroup`: the whole row, and its "Кратко" cell.
    vcl::TColor RowColour(const std::string& petGroup) const;
    vcl::TColor PetInfoColour(const std::string& petGroup) const;
    void Attach();

private:
    std::unique_ptr<data::TClientDataSet> cards_;
    std::unique_ptr<data::TDataSource> source_;
    common::TmySQL_Work* work_;
};

} // namespace clientcards
