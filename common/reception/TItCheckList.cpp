// The filter check lists of the schedule: checkable items, their collection and the check list box.

#include "common/reception/TItCheckList.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"

namespace common {

// ---------------------------------------------------------------------------------------------------
// TMKCheckItem

TMKCheckItem::TMKCheckItem(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}

// Passes an item's change on to its collection, which repaints the check list box and tells the
// host. The box loads three collections, shows one as lines and copies checks back into its items
// after each click or key. Loading and showing are separate steps: after LoadItems the lines stay
// old until ShowItems runs.
void TMKCheckItem::Changed() {
    Collection()->Update(this);
}

void TMKCheckItem::SetName(const std::string& v) {
    if (v == name_) return;
    name_ = v;
    Changed();
}

void TMKCheckItem::SetID(const std::string& v) {
    if (v == id_) return;
    id_ = v;
    Changed();
}

// ClickCheck calls this after every key and mouse press, so the comparison keeps presses that
// change nothing from firing OnItemChange.
void TMKCheckItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// TMKCheckItems

TMKCheckItems::TMKCheckItems(TItCheckList* owner)
    : vcl::TCollection(owner, "TMKCheckItem", [](vcl::TCollection* c) { return new TMKCheckItem(c); }),
      list_(owner) {}

// The cast holds because the factory given to the base constructor creates TMKCheckItem objects.
TMKCheckItem* TMKCheckItems::Add() {
    return static_cast<TMKCheckItem*>(vcl::TCollection::Add());
}

TMKCheckItem* TMKCheckItems::GetItem(int index) const {
    return static_cast<TMKCheckItem*>(Items(index));
}

void TMKCheckItems::Assign(const vcl::TPersistent& source) {
    const auto* other = dynamic_cast<const TMKCheckItems*>(&source);
    if (!other) {
        vcl::TCollection::Assign(source);
        return;
    }
    // Clear would otherwise empty the source before it is copied.
    if (other == this) return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < other->Count(); ++i) {
        const TMKCheckItem* from = other->GetItem(i);
        TMKCheckItem* to = Add();
        // Each setter that changes something calls Update on its own, so one copied item can fire
        // OnItemChange up to three times.
        to->SetName(from->Name());
        to->SetID(from->ID());
        to->SetChecked(from->Checked());
    }
    EndUpdate();
}

// The host's handler runs last, after the repaint has been requested.
void TMKCheckItems::Update(vcl::TCollectionItem* item) {
    Changed();
    if (list_) list_->Invalidate();
    DoItemChange(item);
}

void TMKCheckItems::DoItemChange(vcl::TCollectionItem* item) {
    if (OnItemChange) OnItemChange(this, item);
}

// ---------------------------------------------------------------------------------------------------
// TItCheckList

TItCheckList::TItCheckList(vcl::TComponent* owner)
    : vcl::TCheckListBox(owner), doctors_(std::make_unique<TMKCheckItems>(this)),
      kategors_(std::make_unique<TMKCheckItems>(this)), cabinets_(std::make_unique<TMKCheckItems>(this)),
      ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()) {}

// Defined here, where the connection type is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
TItCheckList::~TItCheckList() = default;

TMKCheckItems* TItCheckList::Shown() const {
    switch (idTab_) {
    case 0: return doctors_.get();
    case 1: return kategors_.get();
    case 2: return cabinets_.get();
    default: return nullptr;
    }
}

// All three collections are emptied before the first query, so earlier checks are lost and a
// failure midway leaves the later lists empty.
void TItCheckList::LoadItems() {
    doctors_->Clear();
    kategors_->Clear();
    cabinets_->Clear();

    TmySQL_Work worker(nullptr);
    worker.SetRemoteServer(remoteServer_);
    worker.MakeProvider("clglydim1");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclglydim1");
    ds.SetRemoteServer(remoteServer_);
    auto read = [&](const std::string& sql, TMKCheckItems& items, const char* name, const char* id) {
        // One dataset and one provider serve the three queries in turn, so it is closed before the
        // command changes.
        ds.Close();
        ds.SetCommandText(sql);
        ds.Open();
        items.BeginUpdate();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            TMKCheckItem* item = items.Add();
            item->SetName(ds.FieldByName(name).AsString());
            item->SetID(ds.FieldByName(id).AsString());
        }
        items.EndUpdate();
    };
    // _idglobal_Clinic must be set before loading. The cabinets are chosen by ReadRegistryIDF
    // instead, and only the doctors are sorted.
    read("select NameDoc, IDDoctor from dbo.repl_mkuser where idglobal_clinic=" +
             TmySQL_Work::Quoted(_idglobal_Clinic) + " and isnull(isDell,0)=0 and inRW=1 order by NameDoc",
         *doctors_, "NameDoc", "IDDoctor");
    read("select nkateg, idkateg from dbo.SPB_KATEGOR", *kategors_, "nkateg", "idkateg");
    read("select NameCab, IDCab from dbo.xv_Cabinets where Clinik=" + std::to_string(ReadRegistryIDF()), *cabinets_,
         "NameCab", "IDCab");
    ds.Close();
}

// Since idTab_ starts at 0, SetIdTab(0) on a new list shows nothing, and repeating the current
// value after LoadItems does not refresh; ShowItems does both. A value outside 0 to 2 leaves the
// old lines visible, but clicks on them no longer reach an item.
void TItCheckList::SetIdTab(int value) {
    if (value == idTab_) return;
    idTab_ = value;
    if (TMKCheckItems* items = Shown()) ShowItems(*items);
}

// Should be given the collection of the current IdTab, because clicks are written to that one by
// line number. The lines are replaced first, as the checks are set on them by index.
void TItCheckList::ShowItems(TMKCheckItems& items) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(items.Count()));
    for (int i = 0; i < items.Count(); ++i)
        lines.push_back(items.GetItem(i)->Name());
    SetItems(lines);
    for (int i = 0; i < items.Count(); ++i)
        SetChecked(i, items.GetItem(i)->Checked());
}

void TItCheckList::ClickCheck() {
    TMKCheckItems* items = Shown();
    const int line = ItemIndex();
    if (!items || line < 0 || line >= items->Count() || line >= Items().Count()) return;
    items->GetItem(line)->SetChecked(Checked(line));
}

void TItCheckList::MultiCheckPopMenuDo(int kind) {
    TMKCheckItems* items = Shown();
    if (!items || kind < 1 || kind > 3) return;
    for (int i = 0; i < Items().Count() && i < items->Count(); ++i) {
        if (kind == 1) SetChecked(i, true);
        else if (kind == 2) SetChecked(i, !Checked(i));
        else SetChecked(i, false);
        // Reads the state back from the line, so box and item agree for all three kinds.
        items->GetItem(i)->SetChecked(Checked(i));
    }
}

// When the doctors are on show, ShowItems must follow to make the checks visible; until then a
// click copies the line's old state back into its item.
void TItCheckList::CheckAllFrom(int kind) {
    if (kind != 0) return;
    for (int i = 0; i < doctors_->Count(); ++i)
        doctors_->GetItem(i)->SetChecked(true);
}

void TItCheckList::MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) {
    // The inherited handler goes first because it may move the current line and toggle its check;
    // ClickCheck then copies the result. KeyPress keeps the same order.
    vcl::TCheckListBox::MouseDown(button, shift, x, y);
    ClickCheck();
}

void TItCheckList::KeyPress(std::string& key) {
    vcl::TCheckListBox::KeyPress(key);
    ClickCheck();
}

namespace {
// The constant exists so that its initializer registers the class during static initialization,
// before the program's own code asks for it by name.
const bool checkListRegistered = [] {
    vcl::RegisterClassAlias("TItCheckList", "TCheckListBox",
                            [](vcl::TComponent* owner) { return new TItCheckList(owner); });
    return true;
}();
} // namespace

} // namespace common
