#pragma once
// Tfr_vnseedoc: the section "Внешний вид" of the kind editor, the page designer of a multi-page kind: the
// floating palette "Панель элементов" (TPaletteWindow) and the page host Tfr_multipages with the open page.
//
// A press on the page with a tool chosen places a control of the tool's class at the mouse point, named
// by the class without its "T" and the placement counter (RzLabel1, cxDBTextEdit2, ...; a name already
// taken gives the class without "T" and the number of the container's components with the new one plus 1),
// and returns to "Select".
// Ctrl held moves a panel, group box or text editor instead. The automatic layout (N11Click) places a
// caption and an editor per described field by its type, down a column from (10, 10), and starts the next
// column (left 265, 515, ...) once top reaches the container's height minus 30. A system kind's palette,
// page catalogue, object list, show, save and colour commands are disabled.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TControl;
class TMenuItem;
class TRzPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_multipages;

// The palette's tools: (tab, hint, class); "Select" is no tool.
struct TPaletteTool {
    const char* Tab;
    const char* Hint;
    const char* ClassName;
};
const std::vector<TPaletteTool>& PaletteTools();

class Tfr_vnseedoc : public vcl::TFrame {
public:
    explicit Tfr_vnseedoc(vcl::TComponent* owner);
    ~Tfr_vnseedoc() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string PageRoot, KindCode, TNN;

    void SetEditable(bool editable);
    void OpenPages();
    Tfr_multipages* Pages() const { return pages_; }

    // The tool the next press places ("" for "Select").
    void ChooseTool(const std::string& className) { tool_ = className; }
    const std::string& Tool() const { return tool_; }
    // A press on the page container or one of its panels.
    void PageMouseDown(vcl::TControl& target, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    // Places a control of the class (as a press with that tool does); returns it.
    vcl::TControl* PlaceControl(const std::string& className, int x, int y);
    void N11Click();
    void ClearPage();
    bool SaveAfterQuestion();
    void ShowPalette();
    int PlacementCounter() const { return counter_; }
    // The panel a press last marked as selected (null when none).
    vcl::TRzPanel* SelectedPanel() const { return selected_; }
    // The control that a Ctrl press is moving (null when none).
    vcl::TControl* MovingControl() const { return moving_; }

    vcl::TForm* Palette() const { return palette_.get(); }
    vcl::TRzPanel* DesignArea = nullptr;
    vcl::TMenuItem* miPalette = nullptr;
    vcl::TMenuItem* miCatalogue = nullptr;
    vcl::TMenuItem* miObjects = nullptr;
    vcl::TMenuItem* miAutoLayout = nullptr;
    vcl::TMenuItem* miClear = nullptr;
    vcl::TMenuItem* miSave = nullptr;
    vcl::TMenuItem* miColour = nullptr;
    vcl::TMenuItem* miShow = nullptr;

private:
    vcl::TControl* Create(const std::string& className, const std::string& name, int x, int y);
    void Bind(vcl::TControl& control);

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    Tfr_multipages* pages_ = nullptr;
    std::unique_ptr<vcl::TForm> palette_;
    std::string tool_;
    int counter_ = 0;
    vcl::TRzPanel* selected_ = nullptr;
    vcl::TControl* moving_ = nullptr;
};

} // namespace formsmith
