#pragma once
// The makers of the frames that a module window opens by class name or by run code, registered by the
// library that builds the frame. The administration and reception windows open their screens through
// this table: a frame whose maker is not registered (its screen is not built yet) leaves the work area,
// tab or panel empty, as an unknown class name does. The table is one per process (it lives in the
// shared client library), so a maker registered by one library or by a test serves every window.
//
// Keys: the window's family ("steward", "frontdesk", "frontdesk.catalogue", ...) and the class name or
// the run code as text. A maker creates its frame in `parent` (owned by `parent`), sets it up with the
// context and returns it; it may raise, and the caller's failure rules apply.

#include <array>
#include <functional>
#include <string>

namespace data {
class TDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TControl;
class TWinControl;
class TCustomImageList;
class TComponent;
} // namespace vcl

namespace common {

class TUserWebPanel;

struct TFrameContext {
    remote::TCustomRemoteServer* Server = nullptr;
    std::string Login;
    std::string Password;
    int GroupId = 0;
    int DoctorId = 0;                // the user's doctor id, when the opener knows it
    std::string Title;               // a caption the opener gives ("График работы персонала")
    vcl::TCustomImageList* Images = nullptr; // an image list the opener lends
    vcl::TComponent* Host = nullptr;   // the opener (its window or frame)
    int RunCode = 0;
    int CabinetId = 0;
    bool HasCabinet = false;
    std::string TableKey;
    // the catalogue's results grid: the workstation's clinic, cabinet mode, the period (days since
    // 30.12.1899), whether it first connects to the outside search server, the six toolbar buttons'
    // states when the run code sets them, and the balance panes
    int ClinicNumber = 0;
    bool CabinetMode = false;
    double PeriodBegin = 0, PeriodEnd = 0;
    bool UseFindServer = false;
    bool ButtonsSet = false;
    std::array<bool, 6> Buttons{};
    bool ShowAccountPanes = false;
    // what a double click on a row of the frame's card grid runs (the row's dataset), when set
    std::function<void(data::TDataSet& row)> OnRowDblClick;
    // a slot the maker may fill with the frame's refresh (the catalogue refreshes open tabs by it)
    std::function<void()>* Refresh = nullptr;
    // the window's document view container and its HTML view, lent to frames that show a document there
    vcl::TControl* ViewContainer = nullptr;
    TUserWebPanel* View = nullptr;
};

using TFrameMaker = std::function<vcl::TControl*(vcl::TWinControl& parent, const TFrameContext& context)>;

// Registers (or replaces, or with an empty maker removes) the maker of a key.
void RegisterFrameMaker(const std::string& family, const std::string& key, TFrameMaker maker);
// The maker of a key; empty when none is registered.
TFrameMaker FindFrameMaker(const std::string& family, const std::string& key);

} // namespace common
