// The records of the catalogue pages: DIVs, elements and the kind's reference books.

#include "common/documents/Tmkrt_CatalogEditDocumenta.h"

#include "common/foundation/Elements.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"

#include <algorithm>

namespace common {

// ---------------------------------------------------------------------------------------------------
// DIVs

TDocDiv::TDocDiv(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
TDocDiv::~TDocDiv() = default;

// The record keeps the value even without a control, and the setters below work the same way.
// CreateDivComp does not copy stored values, so they reach a new control only through setters
// called after it.
void TDocDiv::SetLeft(int v) {
    left_ = v;
    if (Control) Control->SetLeft(v);
}

void TDocDiv::SetTop(int v) {
    top_ = v;
    if (Control) Control->SetTop(v);
}

void TDocDiv::SetWidth(int v) {
    width_ = v;
    if (Control) Control->SetWidth(v);
}

void TDocDiv::SetCaption(const std::string& v) {
    caption_ = v;
    if (Control) Control->SetText(v);
}

void TDocDiv::CreateDivComp(vcl::TWinControl* parent) {
    auto* div = new Tmks_CustomDiv(parent);
    div->SetWidth(150);
    div->SetHeight(20);
    div->SetText("");
    div->SetColor(vcl::clRed);
    div->SetTransparent(true);
    Control = div;
}

// The collection makes its items through this factory, so each one is a TDocDiv and the static
// casts in Add and GetItem hold.
TDocDivs::TDocDivs(Tmkrt_CatalogEditDocumenta* owner)
    : vcl::TCollection(owner, "TDocDiv", [](vcl::TCollection* c) { return new TDocDiv(c); }), owner_(owner) {}

TDocDiv* TDocDivs::Add() {
    return static_cast<TDocDiv*>(vcl::TCollection::Add());
}

TDocDiv* TDocDivs::GetItem(int index) const {
    return static_cast<TDocDiv*>(Items(index));
}

void TDocDivs::DeletePage(const std::string& pageId) {
    // Runs from the end, because Delete moves the later items down. Going upwards with matches at
    // 1 and 2, deleting 1 would bring the second match to 1 and the loop would step over it.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->PageId == pageId) Delete(i);
}

// ---------------------------------------------------------------------------------------------------
// Elements

TDocComponent::TDocComponent(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}
TDocComponent::~TDocComponent() = default;

void TDocComponent::SetVisible(bool v) {
    visible_ = v;
    // Only an element of kind 0 is really hidden or shown; for the other kinds just the flag is
    // recorded and the editor stays as it is.
    if (EditKind == 0 && Editor) Editor->SetVisible(v);
}

void TDocComponent::SetMovable(bool v) {
    movable_ = v;
    if (Editor) Editor->SetMovable(v);
}

void TDocComponent::SetLeft(int v) {
    left_ = v;
    if (Editor) Editor->SetLeft(v);
}

void TDocComponent::SetTop(int v) {
    top_ = v;
    if (Editor) Editor->SetTop(v);
}

// The size is the editor's, not a stored one: before CreateCompByType it is 0, and the aligning
// and stacking methods below reckon with that 0.
int TDocComponent::Width() const {
    return Editor ? Editor->Width() : 0;
}

int TDocComponent::Height() const {
    return Editor ? Editor->Height() : 0;
}

void TDocComponent::SetEditWidth(int v) {
    editWidth_ = v;
    if (Editor) Editor->SetEditWidth(v);
}

void TDocComponent::SetEditHeight(int v) {
    editHeight_ = v;
    if (Editor) Editor->SetEditHeight(v);
}

// Chooses the editor by EditKind, which must be set beforehand; 0, 4 and unlisted numbers get the
// plain Tmks_Edit. The new editor knows nothing of the record yet, so ApplyToEditor has to follow.
void TDocComponent::CreateCompByType(vcl::TWinControl* parent) {
    Tmks_CustomEdit* editor = nullptr;
    switch (EditKind) {
    case 1: editor = new Tmks_DBEdit(parent); break;
    case 2: editor = new Tmks_DBLookUpEdit(parent); break;
    case 3: editor = new Tmks_DBMemo(parent); break;
    case 5: editor = new Tmks_DBCheckBox(parent); break;
    default: editor = new Tmks_Edit(parent); break;
    }
    Editor = editor;
}

void TDocComponent::ApplyToEditor() {
    if (!Editor) return;
    // A hidden caption is passed as one blank, not as an empty text.
    Editor->SetCaption(HideCaption ? std::string(" ") : Caption);
    Editor->SetShowUnit(ShowUnit);
    Editor->SetUnitText(UnitText);
    Editor->SetDataField(DataField);
    // the text and check box editors keep no binding of their own in the element framework
    if (auto* edit = dynamic_cast<Tmks_DBEdit*>(Editor.get())) edit->Edit()->SetDataField(DataField);
    if (auto* box = dynamic_cast<Tmks_DBCheckBox*>(Editor.get())) box->CheckBox()->SetDataField(DataField);
    Editor->SetCheckRange(CheckNorms);
    // Only the lookup editor of kind 2 needs the reference book and its key and list fields.
    if (EditKind == 2) {
        Editor->SetExtraFieldName(RefBookCode);
        Editor->SetKeyFieldNames(KeyField);
        Editor->SetListFieldNames(ListField);
    }
}

TDocComponents::TDocComponents(Tmkrt_CatalogEditDocumenta* owner)
    : vcl::TCollection(owner, "TDocComponent", [](vcl::TCollection* c) { return new TDocComponent(c); }),
      owner_(owner) {}

TDocComponent* TDocComponents::Add() {
    return static_cast<TDocComponent*>(vcl::TCollection::Add());
}

TDocComponent* TDocComponents::GetItem(int index) const {
    return static_cast<TDocComponent*>(Items(index));
}

void TDocComponents::DeletePage(const std::string& pageId) {
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->PageId == pageId) Delete(i);
}

int TDocComponents::MaxGroupWidth(const std::string& pageId, const std::string& elementId) const {
    int widest = 0;
    for (int i = 0; i < Count(); ++i) {
        const TDocComponent* c = GetItem(i);
        if (c->PageId == pageId && c->ElementId == elementId) widest = std::max(widest, c->Width());
    }
    return widest;
}

// Lines up the right edges of a group, with the widest element starting at x. For x = 10 and
// widths 80 and 50 the left edges become 10 and 40, and both elements end at 90.
void TDocComponents::AlignGroup(const std::string& pageId, const std::string& elementId, int x) {
    const int widest = MaxGroupWidth(pageId, elementId);
    for (int i = 0; i < Count(); ++i) {
        TDocComponent* c = GetItem(i);
        if (c->PageId == pageId && c->ElementId == elementId) c->SetLeft(x + widest - c->Width());
    }
}

void TDocComponents::SetMovable(bool v) {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Movable() != v) GetItem(i)->SetMovable(v);
}

void TDocComponents::SetVisible(bool v) {
    // Compared with the last value given to the whole collection, not with the elements. An
    // element added or switched singly since then is not brought into line by repeating the same
    // value.
    if (v == visible_) return;
    visible_ = v;
    for (int i = 0; i < Count(); ++i) GetItem(i)->SetVisible(v);
}

int TDocComponents::MaxWidthOnPage(const std::string& pageId) const {
    int widest = 0;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->PageId == pageId) widest = std::max(widest, GetItem(i)->Width());
    return widest;
}

void TDocComponents::AlignRight(const std::string& pageId, int x) {
    const int widest = MaxWidthOnPage(pageId);
    for (int i = 0; i < Count(); ++i) {
        TDocComponent* c = GetItem(i);
        if (c->PageId == pageId) c->SetLeft(x + widest - c->Width());
    }
}

// Puts the current page's elements under one another in collection order. From y = 10 with heights
// 25 and 30 the tops are 10 and 35, and the next would be 65. An element without an editor has
// height 0, so the following one gets the same top.
void TDocComponents::StackColumn(int x, int y) {
    const std::string page = owner_ ? owner_->CurrentPageId() : std::string();
    for (int i = 0; i < Count(); ++i) {
        TDocComponent* c = GetItem(i);
        if (c->PageId != page) continue;
        c->SetLeft(x);
        c->SetTop(y);
        y += c->Height();
    }
}

void TDocComponents::SetEditWidthOnPage(const std::string& pageId, int width) {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->PageId == pageId) GetItem(i)->SetEditWidth(width);
}

void TDocComponents::ArrangeByPosition() {
    // Steps of 25 on every page, not just the current one: position 1 gives top 10, position 2
    // gives 35, position 3 gives 60.
    for (int i = 0; i < Count(); ++i) GetItem(i)->SetTop(GetItem(i)->Position * 25 - 15);
}

// ---------------------------------------------------------------------------------------------------
// Reference books

TDocSpravochnik::TDocSpravochnik(vcl::TCollection* collection)
    : vcl::TCollectionItem(collection), DataSet(std::make_unique<data::TClientDataSet>()),
      DataSource(std::make_unique<data::TDataSource>()) {
    DataSource->SetDataSet(DataSet.get());
}

TDocSpravochnik::~TDocSpravochnik() {
    // The source holds a plain pointer to the dataset; unlinking it first makes the order in which
    // the two members are destroyed irrelevant.
    DataSource->SetDataSet(nullptr);
}

TDocSpravochniks::TDocSpravochniks(Tmkrt_CatalogEditDocumenta* owner)
    : vcl::TCollection(owner, "TDocSpravochnik", [](vcl::TCollection* c) { return new TDocSpravochnik(c); }),
      owner_(owner) {}

TDocSpravochnik* TDocSpravochniks::Add(const std::string& code) {
    auto* book = static_cast<TDocSpravochnik*>(vcl::TCollection::Add());
    book->Code = code;
    return book;
}

TDocSpravochnik* TDocSpravochniks::GetItem(int index) const {
    return static_cast<TDocSpravochnik*>(Items(index));
}

// Kind and name must both match exactly; the first such book wins, and the caller must expect
// nullptr when there is none.
TDocSpravochnik* TDocSpravochniks::Find(int kind, const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Kind == kind && GetItem(i)->Name == name) return GetItem(i);
    return nullptr;
}

// The collection calls this when its items change, and the owner is then redrawn. A collection
// without an owner skips the redraw.
void TDocSpravochniks::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Update(item);
    if (owner_) owner_->Invalidate();
}

} // namespace common
