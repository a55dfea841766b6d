#pragma once
// Data-aware editors: each control holds a TFieldDataLink to one field of a data source's dataset.
// The control shows the field of the current record; typing puts the dataset in edit state (when
// the source's AutoEdit allows), and the text is written into the field when the control is left
// or when the dataset posts.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

#include "data/TDataSource.h"
#include "rtl/Variant.h"

namespace vcl {

// The link between one control and one field.
class TFieldDataLink : public data::TDataLink {
public:
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    // The field of the linked dataset (nullptr when inactive or not found).
    data::TField* Field() const { return field_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // Whether the field can be written: active, not read-only (link, field or calculated).
    bool CanModify() const;
    // The dataset is in edit or insert state.
    bool Editing() const;
    // Puts the dataset in edit state (AutoEdit); returns whether the control may now write.
    bool Edit();
    // The control's value differs from the field.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Writes a pending change now (through OnUpdateData).
    void UpdateRecord();
    // Throws the pending change away and shows the field again.
    void Reset();

    std::function<void()> OnDataChange;    // show the field
    std::function<void()> OnUpdateData;    // write the control's value into the field
    std::function<void()> OnEditingChange; // edit state entered or left
    std::function<void()> OnActiveChange;

    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void RecordChanged(data::TField* field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void LayoutChanged() override;

private:
    void Bind();
    void ShowField();
    std::string fieldName_;
    data::TField* field_ = nullptr;
    bool readOnly_ = false;
    bool modified_ = false;
    bool writing_ = false;
};

// Common data properties of the data-aware editors.
class TDBControlLink {
public:
    data::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
    const std::string& DataField() const { return link_.FieldName(); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    data::TField* Field() const { return link_.Field(); }
    TFieldDataLink& DataLink() { return link_; }

protected:
    TFieldDataLink link_;
};

class TDBEdit : public TCustomEdit, public TDBControlLink {
public:
    explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;
    // Read-only by the control, or because the field cannot be written.
    bool ReadOnly() const { return TCustomEdit::ReadOnly() || !link_.CanModify(); }
    void SetReadOnly(bool v);
    // A required field without a value (the labelled editors show it red).
    bool RequiredEmpty() const;
    void KeyDown(int& key, TShiftState shift) override;
    void DoExit() override;

protected:
    bool InsertText(const std::string& text) override;
    void DeleteBackward() override;
    void DeleteForward() override;
    void DataChange();

private:
    bool showing_ = false;
};

// The field's display text as a label.
class TDBText : public TCustomLabel, public TDBControlLink {
public:
    explicit TDBText(TComponent* AOwner);
    ~TDBText() override;
};

class TDBMemo : public TCustomMemo, public TDBControlLink {
public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;
    void DoExit() override;

protected:
    bool InsertText(const std::string& text) override;
    void DeleteBackward() override;
    void DeleteForward() override;

private:
    void DataChange();
    bool showing_ = false;
};

// A check box over a boolean, number or text field: ValueChecked / ValueUnchecked ("True"/"False"
// by default; "1"/"0" for a number field read as well) are the field texts of the two states; a
// null field shows grayed.
class TDBCheckBox : public TCustomCheckBox, public TDBControlLink {
public:
    explicit TDBCheckBox(TComponent* AOwner);
    ~TDBCheckBox() override;
    const std::string& ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const std::string& v) { valueChecked_ = v; }
    const std::string& ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const std::string& v) { valueUnchecked_ = v; }
    bool ReadOnly() const { return readOnly_ || !link_.CanModify(); }
    void SetReadOnly(bool v) { readOnly_ = v; }
    void Click() override;

private:
    void DataChange();
    void UpdateData();
    std::string valueChecked_ = "True", valueUnchecked_ = "False";
    bool readOnly_ = false;
    bool showing_ = false;
};

// A combo box whose text is the field's text; a pick writes the item.
class TDBComboBox : public TCustomComboBox, public TDBControlLink {
public:
    explicit TDBComboBox(TComponent* AOwner);
    ~TDBComboBox() override;
    bool ReadOnly() const { return readOnly_ || !link_.CanModify(); }
    void SetReadOnly(bool v) { readOnly_ = v; }
    void SelectItem(int index);
    void KeyPress(std::string& key) override;
    void DoExit() override;

private:
    void DataChange();
    bool readOnly_ = false;
    bool showing_ = false;
};

// A date, time or date-time editor over a date field; Clear writes null.
class TDBDateTimeEdit : public TDateTimePicker, public TDBControlLink {
public:
    explicit TDBDateTimeEdit(TComponent* AOwner);
    ~TDBDateTimeEdit() override;
    // The user sets a value (or clears it): the dataset goes into edit state and the field follows.
    void EditValue(rtl::TDateTime value);
    void EditClear();
    void DoExit() override;

private:
    void DataChange();
    bool showing_ = false;
    bool pendingNull_ = false;
};

// Looks up the field's value (the key) in ListSource's dataset by KeyField and shows ListField
// ("A;B": the fields joined with a space). The list is the list dataset's records; picking one
// writes its key into the field (or, with no data field, only sets KeyValue).
class TDBLookupComboBox : public TCustomComboBox, public TDBControlLink {
public:
    explicit TDBLookupComboBox(TComponent* AOwner);
    ~TDBLookupComboBox() override;
    data::TDataSource* ListSource() const { return listLink_.DataSource(); }
    void SetListSource(data::TDataSource* source);
    const std::string& KeyField() const { return keyField_; }
    void SetKeyField(const std::string& v);
    const std::string& ListField() const { return listField_; }
    void SetListField(const std::string& v);
    const rtl::Variant& KeyValue() const { return keyValue_; }
    void SetKeyValue(const rtl::Variant& v);
    bool ReadOnly() const { return readOnly_ || (Field() && !link_.CanModify()); }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // The list rows' keys, in Items() order.
    const std::vector<rtl::Variant>& Keys() const { return keys_; }
    // The user picks list row index (or -1: the clear state).
    void SelectItem(int index);
    void ClearValue() { SelectItem(-1); }
    void KeyDown(int& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    // Typed prefix of the incremental search (reset when a pick is made).
    const std::string& SearchText() const { return search_; }
    // Rebuilds the list from the list dataset.
    void RefreshList();

private:
    class ListLink : public data::TDataLink {
    public:
        TDBLookupComboBox* owner = nullptr;
        void ActiveChanged() override {
            if (owner) owner->RefreshList();
        }
        void DataSetChanged() override {
            if (owner) owner->RefreshList();
        }
        void RecordChanged(data::TField*) override {}
        void EditingChanged() override {
            if (owner) owner->RefreshList();
        }
    };
    void DataChange();
    void ShowKey();
    std::string ListText() const; // of the list dataset's current record
    ListLink listLink_;
    std::string keyField_, listField_;
    rtl::Variant keyValue_;
    std::vector<rtl::Variant> keys_;
    std::string search_;
    bool readOnly_ = false;
};

// Registers the data-aware controls, grids, trees and lists with the class registry (done once with
// the standard classes).
void RegisterDataControlClasses();

} // namespace vcl
