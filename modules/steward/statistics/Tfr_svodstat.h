#pragma once
// Tfr_svodstat: the administrator's summary statistics - a menu bar of report groups (a tool bar that
// shows the screen's main menu, drawn by the menu item drawer) above one work panel. Choosing a report
// frees the panel's screen, makes the chosen one in it through the makers of the statistics family
// (common/statistics/StatisticsFamily.h) with the connection, the period of this month where the report
// has one and the report's mode or type, and captions the group box with the item's caption; the maker
// starts the first load. Before the cards by species the server's KVOPREPSTAT with 1 prepares the work
// tables; its failure is shown and opens nothing. Items without a screen, or whose screen has no maker,
// leave the panel and the caption as they were.

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TGroupBox;
class TMainMenu;
class TMenuItem;
class TMenuToolBar;
class TPanel;
} // namespace vcl
namespace common {
class TItemDrawer;
}

namespace steward {

class Tfr_svodstat : public vcl::TFrame {
public:
    explicit Tfr_svodstat(vcl::TComponent* owner);
    ~Tfr_svodstat() override;

    // What an item opens: the frame's class name (empty: nothing), whether the period is this month, the
    // mode or type handed over, and whether the work tables of the species are prepared first.
    struct Report {
        std::string Item;      // the menu item's name
        std::string ClassName; // empty: the item opens nothing
        bool ThisMonth = false;
        int RunCode = 0;
        bool PrepareSpecies = false;
        int ClinicKey = 0;
    };
    static const std::vector<Report>& Reports();

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string Login, Password;
    int GroupId = 0;

    vcl::TMainMenu* MainMenu1;
    vcl::TMenuToolBar* MenuBar;
    vcl::TGroupBox* gbWork;
    vcl::TPanel* pnWork;
    common::TItemDrawer* ItemDrawer;

    // Frees every component the work panel owns.
    void ClearPanel();
    // The report of an item, as its click runs it.
    void Choose(const Report& report, vcl::TMenuItem& item);
    // The screen in the work panel (null when none).
    vcl::TControl* Current() const;
};

// Registers the screen's maker (family "steward", "Tfr_svodstat"), as loading the library does.
void RegisterSummaryStatistics();

} // namespace steward
