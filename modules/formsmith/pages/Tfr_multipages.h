#pragma once
// Tfr_multipages: the page host of the page designer: the bar of sections with their pages (groups and
// items made from the page tree), the caption line of the open page, the scrolling page view with the page
// container (a TRzPanel), the history panel "История изменения страницы" of the open page, and
// the data editors of the open page.
//
// LoadSections lists the sections under the page root (in id order) with their pages; a default page
// opens at once (the later of two stays open). OpenPage frees what the container held, reads the page's
// layout (PageLayout.h; an empty one gives the empty state "Пусто", 600 by 450; a layout that fails to load
// shows its error and leaves the empty state), wires the controls by class (labels and the data editors
// drag with the left button and open their properties; grids also take Insert, F2 and Del) and fits the
// container. SavePage writes the container back into the open page's row and adds a line to its history;
// a failed save shows its error.

#include "vcl/Forms.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TControl;
class TRzGroupBar;
class TRzLabel;
class TRzPanel;
class TScrollBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class THistoryData;

class Tfr_multipages : public vcl::TFrame {
public:
    static constexpr int kEmptyColor = 15720659;
    static constexpr int kSavedColor = 14154239;

    explicit Tfr_multipages(vcl::TComponent* owner);

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    std::string PageRoot, KindCode, TNN;
    std::string PageId, PageName;

    void LoadSections();
    // Opens the page of a section's item (by its number in the bar: section index, item index).
    void OpenPage(int section, int item);
    void OpenPageById(const std::string& id, const std::string& caption);
    void LoadPage();
    void FitPage();
    // False when nothing was written (no page open, or the save failed: its error was shown).
    bool SavePage();
    void SetEditorsVisible(bool visible);
    void ShowHistory();
    void SetEmptyState();
    // Wires a control placed on the container by its class (as LoadPage does).
    void WireControl(vcl::TControl& control);
    // The number of the pages of the bar's sections, in order (section captions with their page names).
    std::vector<std::pair<std::string, std::vector<std::string>>> Sections() const;

    // The properties of a control (the element properties form); empty until the host sets it.
    std::function<void(vcl::TControl&)> OnEditProperties;
    // The linked forms of a grid element (by its Tag).
    std::function<void(int tag)> OnLinkedForms;

    vcl::TRzPanel* Container = nullptr;
    vcl::TScrollBox* PageView = nullptr;
    vcl::TRzLabel* lbCaption = nullptr;
    vcl::TRzGroupBar* Sections_ = nullptr;
    vcl::TRzPanel* HistoryPanel = nullptr;
    THistoryData* History = nullptr;
    const std::vector<vcl::TControl*>& Editors() const { return editors_; }
    int NeededHeight() const { return neededHeight_; }

private:
    void ClearContainer();

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    std::vector<vcl::TControl*> editors_;
    std::vector<std::vector<std::string>> pageIds_; // by section, by item
    std::vector<vcl::TComponent*> groups_;
    int neededHeight_ = 0;
    struct Drag {
        int x = 0, y = 0;
        bool down = false;
    };
    std::map<vcl::TControl*, Drag> drags_;
};

} // namespace formsmith
