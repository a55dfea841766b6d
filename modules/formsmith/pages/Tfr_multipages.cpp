/*
 * Shows one page of a form in the designer and lets its controls be moved, edited and stored. The
 * bar is built from the rows under PageRoot; a click leads through OpenPage to OpenPageById, which
 * empties the container, sets PageId and PageName, and has LoadPage read the stored layout and
 * wire its controls. ShowHistory and SavePage work on that same PageId. SetRemoteServer and
 * PageRoot must be set before LoadSections, since the queries depend on both. The lists editors_
 * and drags_ hold plain pointers to the container's controls and live only as long as the open
 * page.
 */
#include "modules/formsmith/pages/Tfr_multipages.h"

#include "modules/formsmith/pages/PageLayout.h"
#include "modules/formsmith/pages/THistoryData.h"

#include "common/documents/LayoutClasses.h"
#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <algorithm>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// ClickEditor differs from Editor only in that a single click, not a double one, opens the
// properties.
enum class TWiring { None, Label, Editor, ClickEditor, Grid };

// Compares exact, case-sensitive class names, so a descendant class with a name of its own gets
// None and stays fixed on the page until it is listed here.
TWiring WiringOf(const vcl::TControl& control) {
    const std::string c = control.ClassName();
    if (c == "TRzLabel" || c == "TLabel") return TWiring::Label;
    if (c == "TcxDBTextEdit" || c == "TcxDBLookupComboBox" || c == "TcxDBComboBox" || c == "TcxDBDateEdit" ||
        c == "TcxDBTimeEdit" || c == "TcxDBMemo" || c == "TRzDBMemo")
        return TWiring::Editor;
    if (c == "TcxDBCheckBox" || c == "TcxDBImage") return TWiring::ClickEditor;
    if (c == "TDBGridEh") return TWiring::Grid;
    return TWiring::None;
}

} // namespace

Tfr_multipages::Tfr_multipages(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The order matters: classes are registered before the form file is read, and the FindAs
    // lookups below work only once the form's components exist.
    RegisterDesignerClasses();
    vcl::ReadFormFile(*this, "Tfr_multipages.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    Container = FindAs<vcl::TRzPanel>(*this, "Container");
    PageView = FindAs<vcl::TScrollBox>(*this, "PageView");
    lbCaption = FindAs<vcl::TRzLabel>(*this, "lbCaption");
    Sections_ = FindAs<vcl::TRzGroupBar>(*this, "Sections");
    HistoryPanel = FindAs<vcl::TRzPanel>(*this, "HistoryPanel");
    History = new THistoryData(FindAs<vcl::TRzPanel>(*this, "HistoryPlace"));
    History->SetAlign(vcl::alClient);
    // A resized view may need the container stretched again, so the fit is repeated here and not
    // only when a page opens.
    PageView->OnResize = [this](vcl::TObject*) { FitPage(); };
    FindAs<vcl::TMenuItem>(*this, "miEmpty")->OnClick = [this](vcl::TObject*) { SetEmptyState(); };
    // Gives the container the same colour and empty caption that SavePage sets, without writing
    // anything.
    FindAs<vcl::TMenuItem>(*this, "miColorDefault")->OnClick = [this](vcl::TObject*) {
        Container->SetColor(vcl::TColor(kSavedColor));
        Container->SetCaption("");
    };
    FindAs<vcl::TMenuItem>(*this, "miHistory")->OnClick = [this](vcl::TObject*) {
        ShowHistory();
        HistoryPanel->SetVisible(true);
    };
    FindAs<vcl::TButton>(*this, "btHistoryClose")->OnClick = [this](vcl::TObject*) { HistoryPanel->SetVisible(false); };
    SetEmptyState();
}

// The server is kept in three places: work_ runs the page queries, History loads its own data, and
// server_ lets ShowHistory skip loading while it is null.
void Tfr_multipages::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
    History->RemoteServer = server;
}

void Tfr_multipages::ClearContainer() {
    // Both lists point at controls about to be deleted, so they are emptied first. The container's
    // owned components go next, then the controls that merely have it as parent; each deletion
    // shortens the list, which ends the loops.
    editors_.clear();
    drags_.clear();
    while (Container->ComponentCount() > 0) delete Container->Components(Container->ComponentCount() - 1);
    while (Container->ControlCount() > 0) delete Container->Controls(Container->ControlCount() - 1);
}

// Changes only the look of the container; controls already on it stay. AutoSize goes off before
// SetBounds, or the panel could resize itself away from the given size.
void Tfr_multipages::SetEmptyState() {
    Container->SetColor(vcl::TColor(kEmptyColor));
    Container->SetAutoSize(false);
    Container->SetBounds(10, 0, 600, 450);
    Container->SetCaption("Пусто");
}

// Rebuilds the bar. groups_ and pageIds_ run in parallel: pageIds_[s][p] is the id behind item p
// of group s. Without a default page nothing is opened, and a page that was open before stays in
// the container.
void Tfr_multipages::LoadSections() {
    for (auto* g : groups_) delete g;
    groups_.clear();
    pageIds_.clear();
    struct Row {
        std::string id, name;
        bool isDefault;
    };
    // Returns the direct children of one node; it serves twice, for the sections under PageRoot
    // and for the pages under each section.
    auto rows = [this](const std::string& parent) {
        data::TClientDataSet ds;
        common::OpenProvided(*work_, ds, "clmnsections",
                             "select * from cfg_mkn_newmodel where idf_p=" + TmySQL_Work::Quoted(parent) + " order by id");
        std::vector<Row> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back({ds.FieldByName("idf").AsString(), ds.FieldByName("namef").AsString(),
                           ds.FieldByName("isdefault").AsBoolean()});
        return out;
    };
    std::vector<std::pair<int, int>> defaults;
    const auto sections = rows(PageRoot);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        auto* group = new vcl::TRzGroup(this);
        group->SetCaption(sections[s].name);
        group->SetGroupBar(Sections_);
        group->SetOpened(true);
        groups_.push_back(group);
        // Added even for a section without pages, to keep the indexes of pageIds_ equal to those
        // of groups_.
        pageIds_.emplace_back();
        const auto pages = rows(sections[s].id);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            auto& item = group->AddItem(pages[p].name, -1, static_cast<std::intptr_t>(p));
            const int si = static_cast<int>(s), pi = static_cast<int>(p);
            // The handler keeps positions, not ids; OpenPage looks the id up in pageIds_ when the
            // item is clicked.
            item.OnClick = [this, si, pi](vcl::TObject*) { OpenPage(si, pi); };
            pageIds_.back().push_back(pages[p].id);
            if (pages[p].isDefault) defaults.emplace_back(si, pi);
        }
    }
    // Runs after the bar is complete. With defaults at (0,1) and (2,0) both are loaded in turn,
    // and (2,0) is the one left in the container.
    for (auto [s, p] : defaults) OpenPage(s, p);
}

std::vector<std::pair<std::string, std::vector<std::string>>> Tfr_multipages::Sections() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (auto* c : groups_) {
        // The cast holds because LoadSections puts nothing but TRzGroup objects into groups_.
        auto* g = static_cast<vcl::TRzGroup*>(c);
        std::vector<std::string> items;
        for (int i = 0; i < g->Items().Count(); ++i)
            items.push_back(static_cast<vcl::TRzGroupItem&>(*g->Items().Items(i)).Caption());
        out.emplace_back(g->Caption(), items);
    }
    return out;
}

void Tfr_multipages::OpenPage(int section, int item) {
    if (section < 0 || section >= static_cast<int>(groups_.size())) return;
    auto* group = static_cast<vcl::TRzGroup*>(groups_[static_cast<std::size_t>(section)]);
    const auto& ids = pageIds_[static_cast<std::size_t>(section)];
    if (item < 0 || item >= static_cast<int>(ids.size())) return;
    const auto& caption = static_cast<vcl::TRzGroupItem&>(*group->Items().Items(item)).Caption();
    lbCaption->SetCaption(group->Caption() + " \\ " + caption);
    OpenPageById(ids[static_cast<std::size_t>(item)], caption);
}

// PageId and PageName are set before ShowHistory and LoadPage, which read them, and FitPage comes
// after LoadPage, which computes the height it uses. The view is hidden while the controls are
// replaced. The caption line is not touched here; OpenPage sets it.
void Tfr_multipages::OpenPageById(const std::string& id, const std::string& caption) {
    PageView->SetVisible(false);
    ClearContainer();
    PageId = id;
    PageName = caption;
    ShowHistory();
    LoadPage();
    PageView->SetVisible(true);
    FitPage();
}

// Expects an emptied container, because it clears it itself only after a failed read.
void Tfr_multipages::LoadPage() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clmnpage", "select * from cfg_mkn_newmodel where idf=" + TmySQL_Work::Quoted(PageId));
    // A missing row and an empty layout look the same from here on: both end in the empty state
    // without a message.
    const std::string blob = ds.IsEmpty() ? std::string() : ds.FieldByName("dfmsee").AsBytes();
    bool loaded = false;
    if (!blob.empty()) {
        try {
            ReadPageLayout(blob, Container);
            loaded = true;
        } catch (const std::exception& e) {
            // Removes the controls that were created before the read failed.
            ClearContainer();
            vcl::MessageDlg("Страница " + PageName + " не прочитана: " + e.what(), vcl::mtError, vcl::mbOK);
        }
    }
    if (loaded) {
        PageView->SetColor(Container->Color());
        // An alignment from the stored layout would override the left margin and the height set by
        // FitPage.
        Container->SetAlign(vcl::alNone);
        Container->SetLeft(10);
        Container->SetCaption("");
    } else {
        SetEmptyState();
    }
    // The lowest bottom edge plus a margin of 10: a control at Top 400 with Height 60 gives 470. A
    // page without controls gives 0, so FitPage leaves it alone.
    neededHeight_ = 0;
    for (int i = 0; i < Container->ControlCount(); ++i) {
        auto* c = Container->Controls(i);
        neededHeight_ = std::max(neededHeight_, c->Top() + c->Height() + 10);
    }
    // Only direct children of the container are wired; a control nested inside another one is not.
    std::vector<vcl::TControl*> controls;
    for (int i = 0; i < Container->ControlCount(); ++i) controls.push_back(Container->Controls(i));
    for (auto* c : controls) WireControl(*c);
}

void Tfr_multipages::WireControl(vcl::TControl& control) {
    const TWiring wiring = WiringOf(control);
    if (wiring == TWiring::None) return;
    vcl::TControl* c = &control;
    // The callback is tested at the moment of the click, so the host may set OnEditProperties
    // after the page is loaded.
    auto properties = [this, c](vcl::TObject*) {
        if (OnEditProperties) OnEditProperties(*c);
    };
    c->OnMouseDown = [this, c](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
        if (button == vcl::mbLeft) {
            drags_[c] = {x, y, true};
        } else if (button == vcl::mbRight && OnEditProperties) {
            OnEditProperties(*c);
        }
    };
    c->OnMouseMove = [this, c](vcl::TObject*, vcl::TShiftState shift, int x, int y) {
        auto it = drags_.find(c);
        // Moves only while the left button is held and the press began on this control.
        if (!(shift & vcl::ssLeft) || it == drags_.end() || !it->second.down) return;
        // Mouse coordinates are relative to the control. Pressed at x 5 and moved to x 12, a
        // control at Left 100 goes to 107, which puts the pointer back over x 5; the stored point
        // therefore needs no update.
        c->SetBounds(c->Left() + x - it->second.x, c->Top() + y - it->second.y, c->Width(), c->Height());
    };
    c->OnMouseUp = [this, c](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { drags_[c].down = false; };
    if (wiring == TWiring::ClickEditor)
        c->OnClick = properties;
    else
        c->OnDblClick = properties;
    // Labels are left out, so SetEditorsVisible hides the data editors and keeps the labels.
    if (wiring != TWiring::Label) editors_.push_back(c);
    if (wiring == TWiring::Grid) {
        if (auto* grid = dynamic_cast<vcl::TWinControl*>(c))
            grid->OnKeyDown = [this, c](vcl::TObject*, int& key, vcl::TShiftState) {
                if (key == vcl::VK_INSERT) {
                    if (OnLinkedForms) OnLinkedForms(static_cast<int>(c->Tag()));
                } else if (key == vcl::VK_F2) {
                    vcl::ShowMessage("Открытие формы для редактирования записи");
                } else if (key == vcl::VK_DELETE) {
                    vcl::ShowMessage("Открытие диалога для удаления текущей записи !!!");
                }
            };
    }
}

// Only grows the container: with a needed height of 470, one of 450 becomes 470 and one of 600 is
// unchanged.
void Tfr_multipages::FitPage() {
    if (Container->Height() < neededHeight_)
        Container->SetBounds(Container->Left(), Container->Top(), Container->Width(), neededHeight_);
}

bool Tfr_multipages::SavePage() {
    if (PageId.empty()) return false;
    // Set before WritePageLayout, so that the layout is taken from the container without the empty
    // state's colour and caption.
    Container->SetColor(vcl::TColor(kSavedColor));
    Container->SetCaption("");
    const std::string blob = WritePageLayout(Container);
    try {
        // The layout and its history line travel in one call, and the history time is the database
        // server's.
        common::ExecProvided(*work_, "clmnpage",
                             TmySQL_Work::Lines({"UPDATE cfg_mkn_newmodel SET dfmsee=" + TmySQL_Work::BinaryLiteral(blob) +
                                                     " WHERE idf=" + TmySQL_Work::Quoted(PageId) + ";",
                                                 "INSERT INTO cfg_mkn_newmodelHistory (idf, dt, kindedit) VALUES (" +
                                                     TmySQL_Work::Quoted(PageId) + ", getdate(), N'Сохранение страницы');"}));
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Страница " + PageName + " не сохранена: " + e.Message(), vcl::mtError, vcl::mbOK);
        return false;
    }
    // Reloads the panel so that the line just added appears.
    ShowHistory();
    return true;
}

// Acts on the controls of the open page only; the choice is not remembered for the next page,
// whose editors are collected anew.
void Tfr_multipages::SetEditorsVisible(bool visible) {
    for (auto* e : editors_) e->SetVisible(visible);
}

void Tfr_multipages::ShowHistory() {
    vcl::FindAs<vcl::TRzLabel>(*this, "lbHistory")->SetCaption("История изменения страницы - " + PageName);
    History->PageId = PageId;
    History->RemoteServer = server_;
    // The caption and the History fields are updated even without a page or a server; only the
    // loading is skipped.
    if (PageId.empty() || !server_) return;
    try {
        History->LoadData();
    } catch (const rtl::Exception&) {
        // the history is an aid: a page opens without it
    }
}

} // namespace formsmith
