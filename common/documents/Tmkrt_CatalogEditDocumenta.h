#pragma once
// The catalogue pages of a visit document of a second-version kind: a side menu of the kind's page groups
// and their pages, and one tab per opened page on which the page's elements stand where the document type
// designer put them. Elements are labelled editors bound to the document's data row (text, memo, look-up
// on a reference book of the kind, check box), plain editors without a binding, and header containers
// (DIVs) that give a group of elements a bold title and a common right edge.
//
// The records of a built page: TDocDivs (its DIVs), TDocComponents (its elements); the kind's reference
// books: TDocSpravochniks, filled by the document. The page set reads and writes the document's values only
// through the data sources it is handed (the data row's source on the hidden grid DBGridEh1, the header
// row through HeaderSource); it never posts or saves.
//
// The card's build never sets DesignMode: elements are then bound, look-ups get their book's list and F3
// opens the book's editor. With DesignMode on (the designer's build) elements are movable and unbound.

#include "common/foundation/Tfr_mkCatalogPages.h"

#include "vcl/TypInfo.h"

#include <map>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TScrollBox;
class TTabSheet;
class TWinControl;
} // namespace vcl

namespace common {

class Tfr_printWebForm;
class TfrEtalonComps;
class TDocumentMenu;
class Tmk_CustomMediaTree;
class Tmks_CustomDiv;
class Tmks_CustomEdit;
class Tmkrt_CatalogEditDocumenta;

// One DIV of a built page.
class TDocDiv : public vcl::TCollectionItem {
public:
    explicit TDocDiv(vcl::TCollection* collection);
    ~TDocDiv() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    const std::string& Caption() const { return caption_; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetCaption(const std::string& v);
    bool Mark = false;
    std::string ElementId; // the elements of the same element id form the DIV's group
    std::string PageId;
    vcl::TRef<Tmks_CustomDiv> Control; // cleared when the control goes with its tab

    // The control on the parent: 150 by 20, empty text, red, then transparent.
    void CreateDivComp(vcl::TWinControl* parent);

private:
    int left_ = 0, top_ = 0, width_ = 0;
    std::string caption_;
};

class TDocDivs : public vcl::TCollection {
public:
    explicit TDocDivs(Tmkrt_CatalogEditDocumenta* owner);
    Tmkrt_CatalogEditDocumenta* Owner() const { return owner_; }
    TDocDiv* Add();
    TDocDiv* GetItem(int index) const;
    // The DIV records of the page, from the last to the first.
    void DeletePage(const std::string& pageId);

private:
    Tmkrt_CatalogEditDocumenta* owner_;
};

// One element of a built page. EditKind: 0 plain editor (no binding), 1 text, 2 look-up, 3 memo,
// 5 check box.
class TDocComponent : public vcl::TCollectionItem {
public:
    explicit TDocComponent(vcl::TCollection* collection);
    ~TDocComponent() override;

    std::string PageId;
    int EditKind = 0;
    std::string Caption;
    bool ShowUnit = false;
    std::string UnitText;
    int Position = 0;
    bool CheckNorms = false;
    bool HideCaption = false;
    std::string DataField;
    std::string KeyField, ListField;
    std::string RefBookCode;
    std::string ElementId; // empty for an element outside any DIV
    vcl::TRef<Tmks_CustomEdit> Editor; // cleared when the editor goes with its tab

    bool Visible() const { return visible_; }
    // A plain editor is shown or hidden with it.
    void SetVisible(bool v);
    bool Movable() const { return movable_; }
    // Passed to the editor's panel.
    void SetMovable(bool v);
    int Left() const { return left_; }
    int Top() const { return top_; }
    void SetLeft(int v);
    void SetTop(int v);
    // The whole labelled editor's width, read back from the control.
    int Width() const;
    // The labelled editor's height, read back from the control.
    int Height() const;
    int EditWidth() const { return editWidth_; }
    int EditHeight() const { return editHeight_; }
    void SetEditWidth(int v);
    void SetEditHeight(int v);

    // The editor of the record's kind on the parent.
    void CreateCompByType(vcl::TWinControl* parent);
    // The record's texts to the editor: caption (one blank when HideCaption), unit, data field (bound
    // kinds bind to it), range check; for a look-up also the book code and the key and list fields.
    void ApplyToEditor();

private:
    bool visible_ = false, movable_ = false;
    int left_ = 0, top_ = 0, editWidth_ = 0, editHeight_ = 0;
};

class TDocComponents : public vcl::TCollection {
public:
    explicit TDocComponents(Tmkrt_CatalogEditDocumenta* owner);
    Tmkrt_CatalogEditDocumenta* Owner() const { return owner_; }
    TDocComponent* Add();
    TDocComponent* GetItem(int index) const;
    // The element records of the page, from the last to the first.
    void DeletePage(const std::string& pageId);
    // The largest Width among the elements of the page and element id; 0 when there are none.
    int MaxGroupWidth(const std::string& pageId, const std::string& elementId) const;
    // Right-aligns the group: Left := x + the group's largest width - own Width.
    void AlignGroup(const std::string& pageId, const std::string& elementId, int x);
    void SetMovable(bool v);
    // When the collection's own flag changes, every record's Visible.
    void SetVisible(bool v);
    bool Visible() const { return visible_; }

    // The layout editor's commands, each over the records in collection order.
    // The largest Width among the elements of the page, whatever their group; 0 when there are none.
    int MaxWidthOnPage(const std::string& pageId) const;
    // Every element of the page: Left := x + the page's largest width - own Width.
    void AlignRight(const std::string& pageId, int x);
    // The current page's elements one under the other from (x, y), each directly below the one before.
    void StackColumn(int x, int y);
    // Every element of the page gets that editor width.
    void SetEditWidthOnPage(const std::string& pageId, int width);
    // Every element's Top := Position * 25 - 15.
    void ArrangeByPosition();

private:
    Tmkrt_CatalogEditDocumenta* owner_;
    bool visible_ = false;
};

// One reference book of the kind: Kind 0 a table book (Name is its HH_SPR, TableName its table), 1 a user
// value list (Name is its IDSPR).
class TDocSpravochnik : public vcl::TCollectionItem {
public:
    explicit TDocSpravochnik(vcl::TCollection* collection);
    ~TDocSpravochnik() override;
    std::string Code; // its ordinal in the kind's list, "1", "2", ...
    std::string Name;
    int Kind = 0;
    std::string TableName;
    std::unique_ptr<data::TClientDataSet> DataSet;
    std::unique_ptr<data::TDataSource> DataSource;
};

class TDocSpravochniks : public vcl::TCollection {
public:
    explicit TDocSpravochniks(Tmkrt_CatalogEditDocumenta* owner);
    Tmkrt_CatalogEditDocumenta* Owner() const { return owner_; }
    using vcl::TCollection::Add;
    TDocSpravochnik* Add(const std::string& code);
    TDocSpravochnik* GetItem(int index) const;
    // The first record with that kind and name, or null.
    TDocSpravochnik* Find(int kind, const std::string& name) const;
    // The inherited update, then the page set repainted.
    void Update(vcl::TCollectionItem* item) override;

private:
    Tmkrt_CatalogEditDocumenta* owner_;
};

class Tmkrt_CatalogEditDocumenta : public Tfr_mkCatalogPages {
public:
    explicit Tmkrt_CatalogEditDocumenta(vcl::TComponent* owner);
    ~Tmkrt_CatalogEditDocumenta() override;

    TfrEtalonComps* EtalonComps = nullptr;
    bool DesignMode = false;
    TDocumentMenu* DocumentMenu = nullptr;
    std::string HhDocCode;
    const std::string& GlDocumCode() const { return glDocumCode_; }
    TDocComponents& Components() { return *components_; }
    TDocSpravochniks& Spravochniks() { return *spravochniks_; }
    TDocDivs& Divs() { return *divs_; }
    Tmk_CustomMediaTree* MediaTree = nullptr;
    Tfr_printWebForm* WebForm = nullptr;
    data::TDataSource* HeaderSource() const { return headerSource_.get(); }

    void SetGlDocumCode(const std::string& code) { glDocumCode_ = code; }
    // The code of the menu's selected item (a page id, a three-letter code, or empty).
    std::string CurrentPageId() const;
    void LoadPages();
    // The kind's page groups and their pages from the database.
    void LoadPageList();
    void LoadGroupPages(const std::string& groupId);
    void AddMenuGroup(const std::string& code, const std::string& caption);
    // The item under its group, then the whole menu expanded.
    void AddMenuItem(const std::string& parentCode, const std::string& code, const std::string& caption);
    // The page marked default (the last one read), when there is one.
    void OpenDefaultPage();
    // Activates the tab of the selected menu item, or opens a new one: a page id is built, "xd1" gets the
    // diagnoses page, "xd2" the recommendations page, other three-letter codes an empty tab.
    void OpenSelectedPage();
    // The page's elements and DIVs on a new scroll box of the sheet, aligned.
    void BuildPage(const std::string& pageId, vcl::TTabSheet& sheet);
    // Every DIV group right-aligned at its DIV's left.
    void AlignDivs();
    // The designer's save: every element's place (where its panel stands now) and editor size, one batch
    // each in collection order; errors collected, not shown. DIVs are not saved here.
    void SaveLayout();
    // The name of the reference book of a code (cfg_AA_SS_TABLES), empty when it cannot be read.
    std::string GetRefBookName(int code);
    void OpenRefBook(const std::string& name, unsigned char flag);
    // The inherited one, then the selected menu item's caption in RzLabel1.
    void HideMenu() override;
    void ShowMenu() override;

    // The events the page set binds.
    void MenuItemClick();
    void PageCloseClick(vcl::TObject* sender, bool& allowClose);
    void TabClick(vcl::TObject* sender);
    // A look-up element's key-up: F3 opens the reference book of the element.
    void LookupKeyUp(vcl::TObject* sender, int& key, unsigned shift);
    // A memo element's mouse-up: with exactly Ctrl the input assistant opens on it.
    void MemoMouseUp(vcl::TObject* sender, unsigned shift);
    // The page id of a tab built from a page (empty for other tabs).
    std::string PageOfSheet(const vcl::TTabSheet* sheet) const;

private:
    void BuildDiv(data::TDataSet& row, const std::string& pageId, vcl::TScrollBox& box);
    void BuildElement(data::TDataSet& row, const std::string& pageId, vcl::TScrollBox& box);
    void CopyBorders(vcl::TWinControl& panel) const;

    std::string glDocumCode_;
    std::unique_ptr<TDocComponents> components_;
    std::unique_ptr<TDocSpravochniks> spravochniks_;
    std::unique_ptr<TDocDivs> divs_;
    std::unique_ptr<data::TDataSource> headerSource_;
    std::map<const vcl::TTabSheet*, std::string> sheetPages_;
};

} // namespace common
