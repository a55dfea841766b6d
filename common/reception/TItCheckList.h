#pragma once
// The filter check lists of the schedule: a check list box that holds three collections of checkable
// items (doctors, categories of working time, cabinets), loads them from the database and shows one of
// them at a time (IdTab 0, 1, 2). Line i of the list is item i of the shown collection; the checks live
// in the items, so switching IdTab back shows the earlier checks again.

#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

#include <functional>
#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

class TMKCheckItems;
class TItCheckList;

// One checkable item: the shown text, its key, its check. Each setter stores (and notifies the
// collection) only when the value differs.
class TMKCheckItem : public vcl::TCollectionItem {
public:
    explicit TMKCheckItem(vcl::TCollection* collection);
    const std::string& Name() const { return name_; }
    void SetName(const std::string& v);
    const std::string& ID() const { return id_; }
    void SetID(const std::string& v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);

private:
    void Changed();
    std::string name_;
    std::string id_;
    bool checked_ = false;
};

using TItemChangeEvent = std::function<void(vcl::TCollection* Sender, vcl::TCollectionItem* Item)>;

// The items of one list; a change of an item repaints the owner list and fires OnItemChange.
class TMKCheckItems : public vcl::TCollection {
public:
    explicit TMKCheckItems(TItCheckList* owner);
    TMKCheckItem* Add() override;
    TMKCheckItem* GetItem(int index) const;
    // Replaces the items by copies of the source's.
    void Assign(const vcl::TPersistent& source) override;
    // The inherited update, the repaint of the owner list, then DoItemChange (the collection's
    // OnItemChange).
    void Update(vcl::TCollectionItem* item) override;
    void DoItemChange(vcl::TCollectionItem* item);

private:
    TItCheckList* list_;
};

class TItCheckList : public vcl::TCheckListBox {
public:
    explicit TItCheckList(vcl::TComponent* owner);
    ~TItCheckList() override;

    TMKCheckItems& _itDoctors() { return *doctors_; }
    TMKCheckItems& _itKategors() { return *kategors_; }
    TMKCheckItems& _itCabinets() { return *cabinets_; }
    void Set_itDoctors(const TMKCheckItems& v) { doctors_->Assign(v); }
    void Set_itKategors(const TMKCheckItems& v) { kategors_->Assign(v); }
    void Set_itCabinets(const TMKCheckItems& v) { cabinets_->Assign(v); }
    std::string _idglobal_Clinic; // the clinic whose doctors are listed
    int IdTab() const { return idTab_; }
    // On a change: stores the value and shows the collection of 0, 1 or 2; other values only store.
    void SetIdTab(int value);
    // The host's connection (an unconnected one of the list's own until then; never freed by the list).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { remoteServer_ = server; }

    // Clears the three collections and fills them from the database; the lines are not refreshed.
    // Database failures raise.
    void LoadItems();
    void ShowItems(TMKCheckItems& items);
    // The item at the current line takes the line's check (nothing for an IdTab outside 0..2).
    void ClickCheck();
    // For every line: kind 1 checks, 2 inverts, 3 unchecks it; the item takes the line's state.
    void MultiCheckPopMenuDo(int kind);
    // Kind 0 checks every doctor item; the lines are not touched. Other kinds do nothing.
    void CheckAllFrom(int kind);

    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void KeyPress(std::string& key) override;

private:
    TMKCheckItems* Shown() const;
    std::unique_ptr<TMKCheckItems> doctors_, kategors_, cabinets_;
    int idTab_ = 0;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

} // namespace common
