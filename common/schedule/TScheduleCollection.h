#pragma once
// The typed collection of the schedule's in-memory items (records, doctors, working time, notes): an
// owned vcl::TCollection of one item class. An item's setter changes a field only when the value differs
// and then reports the change (Update: OnUpdate, OnItemChange) and, for a collection the grid owns, asks
// the grid to repaint (OnInvalidate, set by the grid). Assign copies the items of a collection of the
// same class.

#include "rtl/DateTime.h"
#include "vcl/TypInfo.h"

#include <functional>
#include <string>

namespace common {

template <class Item> class TScheduleCollection : public vcl::TCollection {
public:
    TScheduleCollection(vcl::TPersistent* owner, std::string itemClass)
        : vcl::TCollection(owner, std::move(itemClass), [](vcl::TCollection* c) { return new Item(c); }) {}

    Item* Items(int index) const override { return static_cast<Item*>(vcl::TCollection::Items(index)); }
    Item* Add() override { return static_cast<Item*>(vcl::TCollection::Add()); }
    Item& operator[](int index) const { return *Items(index); }

    void Update(vcl::TCollectionItem* item) override {
        vcl::TCollection::Update(item);
        if (OnInvalidate) OnInvalidate();
    }
    void Assign(const vcl::TPersistent& source) override {
        const auto* other = dynamic_cast<const TScheduleCollection*>(&source);
        if (!other) return vcl::TCollection::Assign(source);
        if (other == this) return;
        BeginUpdate();
        Clear();
        for (int i = 0; i < other->Count(); ++i)
            Add()->CopyFrom(*other->Items(i));
        EndUpdate();
        Update(nullptr);
    }

    // The grid's repaint (a collection of a doctor has none).
    std::function<void()> OnInvalidate;
};

// The base of the items: the change-only setter helper.
class TScheduleItem : public vcl::TCollectionItem {
public:
    using vcl::TCollectionItem::TCollectionItem;

protected:
    template <class T, class V> void Put(T& field, V&& value) {
        if (field == value) return;
        field = std::forward<V>(value);
        if (Collection()) Collection()->Update(this);
    }
};

// Minute of the day (hour x 60 + minute) and ISO day of the week (1 Monday .. 7 Sunday) of a time.
int MinuteOfDay(rtl::TDateTime dateTime);
int IsoDayColumn(rtl::TDateTime dateTime);

} // namespace common
