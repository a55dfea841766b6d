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
#include "vcl/ExtCtrls.h"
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
    void SelectItem(int index) override;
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
    void SelectItem(int index) override;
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

// A radio group over a field: item i stands for Values[i] (or, with no values, the item's text).
// A field whose value is none of them shows no item checked. A click on an item puts the dataset into
// edit state and writes at once; when the dataset cannot be edited the click is undone.
class TDBRadioGroup : public TCustomRadioGroup, public TDBControlLink {
public:
    explicit TDBRadioGroup(TComponent* AOwner);
    ~TDBRadioGroup() override;
    std::vector<std::string>& Values() { return values_; }
    const std::vector<std::string>& Values() const { return values_; }
    void SetValues(std::vector<std::string> v);
    // The value of the checked item ("" when none).
    std::string Value() const;
    bool ReadOnly() const { return readOnly_ || !link_.CanModify(); }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // The user picks item index (a click on its button does the same).
    void SelectItem(int index);
    void Click() override;
    TNotifyEvent OnChange;

private:
    void DataChange();
    void UpdateData();
    int IndexOfValue(const std::string& v) const;
    std::vector<std::string> values_;
    bool readOnly_ = false;
    bool showing_ = false;
};

// A picture kept in a blob field (BMP or JPEG, told apart by their signatures). A blob that is no
// picture shows empty and sets LoadError(). Changing Picture() (or Delete, which clears it) puts the
// dataset into edit state; the picture is written back when the dataset posts, as the bytes of its
// own format.
class TDBImage : public TCustomControl, public TDBControlLink {
public:
    explicit TDBImage(TComponent* AOwner);
    ~TDBImage() override;
    TPicture& Picture() { return *picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool ReadOnly() const { return readOnly_ || !link_.CanModify(); }
    void SetReadOnly(bool v) { readOnly_ = v; }
    // Why the field's bytes could not be shown ("" when they could, or the field is empty).
    const std::string& LoadError() const { return loadError_; }
    // Reads the field again (throws the unposted picture away).
    void LoadPicture();
    // Where the picture goes inside the client area.
    TRect DestRect() const;
    void KeyDown(int& key, TShiftState shift) override;

protected:
    void PaintContent() override;

private:
    void DataChange();
    void UpdateData();
    void PictureChanged();
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false, proportional_ = false, center_ = true;
    bool readOnly_ = false;
    bool showing_ = false;
    std::string loadError_;
};

// Registers the data-aware controls, grids, trees and lists with the class registry (done once with
// the standard classes).
void RegisterDataControlClasses();

} // namespace vcl
