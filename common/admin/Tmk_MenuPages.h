#pragma once
// The page menu: a catalogue pages frame (Tfr_mkCatalogPages) with a tree of GUID-keyed menu items in
// its side pane and one tab per opened item. The first choice of an item adds a page and a tab and calls
// CreatePage, which makes the item's work frame on the tab, bound to the record of Source(); a later
// choice of the same item only makes its tab active and calls ActivatePage, which refreshes the frame for
// the record now bound. An item without a work frame opens an empty tab.
//
// A page menu is named by its subclass in three virtual operations: SetupMenuTree (the tree's source;
// here dbo.treeFn_alfa_config_MenuItems()), CreatePage and ActivatePage. The base CreatePage and
// ActivatePage take the item's page kind (SetPageKind) when one is set for the key; a subclass may
// override them instead. The host binds Source() to its dataset, gives Worker() the server, sets GroupId
// when it knows the logged-in user's group, and calls Start.

#include "common/admin/Tmk_Pages.h"
#include "common/foundation/Tfr_mkCatalogPages.h"
#include "vcl/VendorClasses.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace data {
class TDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TControl;
class TImageList;
} // namespace vcl

namespace common {

class TvxDataTreeView;
class Tmk_MenuPages;

// What a menu item's page is: Create makes its work frame (owned by the page menu; the engine docks it
// on the page's tab, filling it); Activate, when set, refreshes it when the item is chosen again.
struct TPageKind {
    std::function<vcl::TControl*(Tmk_MenuPages& menu, Tmk_Page& page)> Create;
    std::function<void(Tmk_MenuPages& menu, Tmk_Page& page)> Activate;
};

class Tmk_MenuPages : public Tfr_mkCatalogPages {
public:
    explicit Tmk_MenuPages(vcl::TComponent* owner);
    ~Tmk_MenuPages() override;

    // The logged-in user's access group (0 until the host sets it); the reference books get it.
    int GroupId = 0;

    // The record the pages edit (the host binds it to its dataset).
    data::TDataSource& Source() { return *source_; }
    data::TDataSet* Record() const;
    TvxDataTreeView& MenuTree() { return *tree_; }
    Tmk_Pages& Pages() { return pages_; }
    // The tree's pictures: the page menu's own list until the host lends one.
    vcl::TImageList* Images() const { return images_; }
    void SetImages(vcl::TImageList* images) { images_ = images ? images : ownImages_; }

    void SetPageKind(const std::string& key, TPageKind kind);
    const TPageKind* FindPageKind(const std::string& key) const;

    // Hands the executor's server to the tree, no detail rows, hand cursor, the images, SetupMenuTree,
    // then the tree loads. Open tabs and pages stay as they are.
    void Start();
    // The tree's click: the selected item's page made or activated (see above).
    void OpenPage();
    // Opens the item of that key as a click on its node would; false when the tree has no such node.
    bool OpenPageByKey(const std::string& key);

    // The outside reference-book library's LoadSpravN with the book, the flag, the executor's server
    // and GroupId; "! Exception error: " + message when the call raises, nothing when the library is
    // missing.
    void OpenReferenceBook(const std::string& book, bool flag);
    void OpenSpecialitiesBook() { OpenReferenceBook("xumr_sp_special", false); }
    void OpenCategoriesBook() { OpenReferenceBook("SPB_KATEGOR", false); }

    // ---- virtual operations, in slot order after those of the base
    virtual void CreatePage(const std::string& key, Tmk_Page& page);
    virtual void ActivatePage(Tmk_Page& page);
    virtual void SetupMenuTree();

protected:
    // Docks the frame on the page's tab, filling it, and stores it in the page.
    void PlaceOnPage(Tmk_Page& page, vcl::TControl* frame);

private:
    std::unique_ptr<data::TDataSource> source_;
    TvxDataTreeView* tree_ = nullptr;
    vcl::TImageList* ownImages_ = nullptr;
    vcl::TImageList* images_ = nullptr;
    Tmk_Pages pages_;
    std::map<std::string, TPageKind> kinds_;
};

// A panel that holds a page menu filling it, and a data source of its own. The page menu is the one
// that make gives (a subclass of Tmk_MenuPages), a plain Tmk_MenuPages without it.
class T_mkrtu_FormPageMenu : public vcl::TRzPanel {
public:
    using TMakeMenuPages = std::function<Tmk_MenuPages*(T_mkrtu_FormPageMenu& owner)>;
    explicit T_mkrtu_FormPageMenu(vcl::TComponent* owner, const TMakeMenuPages& make = {});
    ~T_mkrtu_FormPageMenu() override;

    Tmk_MenuPages& MenuPages() { return *menuPages_; }
    data::TDataSource& OwnSource() { return *source_; }

private:
    std::unique_ptr<data::TDataSource> source_;
    Tmk_MenuPages* menuPages_ = nullptr;
};

} // namespace common
