/*
 * Connects controls to dataset fields through TFieldDataLink, which finds the field by name,
 * tracks a pending change and calls back into the control. Dataset notifications lead to
 * OnDataChange, which loads the control; user input goes through Edit(), then the control's
 * change, then Modified(), and UpdateRecord() finally calls OnUpdateData to write the field. Text
 * edits wait for exit or UpdateData(), while picks and clicks are written at once. Several
 * controls set showing_ while they load, so that their own change events are not taken for user
 * input. The look-up combo box has a second link, to the dataset that fills its list.
 */
#include "vcl/DBCtrls.h"

#include "data/TDataSet.h"
#include "rtl/Variant.h"

#include "rtl/Exception.h"
#include "rtl/Strings.h"

#include <algorithm>

namespace vcl {

using data::TDataSetState;

// ---- TFieldDataLink

void TFieldDataLink::SetFieldName(const std::string& name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    Bind();
    ShowField();
}

// The field pointer is dropped before the new search, so an inactive dataset or an empty name
// leaves it null. Handlers therefore have to test Field() before they use it.
void TFieldDataLink::Bind() {
    field_ = nullptr;
    if (Active() && !fieldName_.empty()) field_ = DataSet()->FindField(fieldName_);
}

// Showing the field discards the pending change: modified_ is cleared first, and a later
// UpdateRecord() then writes nothing until Modified() is called again.
void TFieldDataLink::ShowField() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::CanModify() const {
    return !readOnly_ && field_ && !field_->ReadOnly() && !field_->Calculated() && Active() &&
           (!field_->DataSet() || field_->DataSet()->CanModify());
}

bool TFieldDataLink::Editing() const {
    if (!Active()) return false;
    auto s = DataSet()->State();
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

bool TFieldDataLink::Edit() {
    if (!CanModify()) return false;
    // The source is asked only when it is enabled and no edit is running. The request need not
    // succeed, so the answer is read back from the dataset's state.
    if (!Editing() && DataSource()->Enabled()) DataSource()->Edit();
    return Editing();
}

void TFieldDataLink::UpdateRecord() {
    if (!modified_ || writing_) return;
    // While this is set, RecordChanged() ignores the notification of our own write, and a nested
    // UpdateRecord() returns at once. If the handler throws, modified_ stays true and the change
    // is still pending for the next attempt.
    writing_ = true;
    try {
        if (OnUpdateData) OnUpdateData();
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    modified_ = false;
}

void TFieldDataLink::Reset() {
    ShowField();
}

void TFieldDataLink::ActiveChanged() {
    Bind();
    if (OnActiveChange) OnActiveChange();
    ShowField();
}

void TFieldDataLink::LayoutChanged() {
    Bind();
    ShowField();
}

void TFieldDataLink::DataSetChanged() {
    // A field already found is kept; only a missing one is searched for again. LayoutChanged() is
    // the path that always binds anew.
    if (!field_) Bind();
    ShowField();
}

void TFieldDataLink::DataSetScrolled(int) {
    ShowField();
}

void TFieldDataLink::RecordChanged(data::TField* field) {
    if (writing_) return; // our own write coming back
    if (field == nullptr || field == field_) ShowField();
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange();
    // Only leaving the edit state refreshes the control. A refresh on entering would overwrite the
    // very change that asked for the edit, as in TDBImage, where the picture has already changed
    // when Edit() is called.
    if (!Editing()) ShowField();
}

void TFieldDataLink::UpdateData() {
    UpdateRecord();
}

// ---- TDBEdit

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] {
        if (Field()) Field()->SetAsString(text_);
    };
}

TDBEdit::~TDBEdit() {
    Destroying();
    // The handler captures this, and link_ belongs to a base class that outlives this destructor
    // body. Without the reset, a late notification would call into a control that is partly
    // destroyed.
    link_.OnDataChange = nullptr;
}

void TDBEdit::SetReadOnly(bool v) {
    TCustomEdit::SetReadOnly(v);
    // The link needs the flag too: its CanModify() then fails, so Edit() refuses before the
    // dataset is touched.
    link_.SetReadOnly(v);
}

// Tests the control's text and not the field, so the answer follows the typing before anything is
// written.
bool TDBEdit::RequiredEmpty() const {
    return Field() && Field()->Required() && text_.empty();
}

void TDBEdit::DataChange() {
    showing_ = true;
    auto* f = Field();
    // An edit works on the field's plain text; outside an edit the formatted display text is
    // shown. EditingChanged() brings the display text back when the edit ends.
    std::string t = !f ? std::string() : link_.Editing() ? f->Text() : f->DisplayText();
    TCustomEdit::SetText(t);
    showing_ = false;
}

bool TDBEdit::InsertText(const std::string& text) {
    // The dataset has to be in edit state before the text changes. Modified() comes last, so text
    // the base class refuses leaves no pending change.
    if (!link_.Edit()) return false;
    if (!TCustomEdit::InsertText(text)) return false;
    link_.Modified();
    return true;
}

void TDBEdit::DeleteBackward() {
    if (!link_.Edit()) return;
    TCustomEdit::DeleteBackward();
    link_.Modified();
}

void TDBEdit::DeleteForward() {
    if (!link_.Edit()) return;
    TCustomEdit::DeleteForward();
    link_.Modified();
}

void TDBEdit::KeyDown(int& key, TShiftState shift) {
    // Escape is consumed only when there is a change to throw away; otherwise it goes on to the
    // base class.
    if (key == VK_ESCAPE && link_.IsModified()) {
        link_.Reset();
        key = 0;
        return;
    }
    TCustomEdit::KeyDown(key, shift);
}

void TDBEdit::DoExit() {
    // The field is written before the base exit handling runs. If the write throws, that handling
    // is skipped and the change stays pending.
    link_.UpdateRecord();
    TCustomEdit::DoExit();
}

// ---- TDBText

TDBText::TDBText(TComponent* AOwner) : TCustomLabel(AOwner) {
    // A label never writes, and a read-only link keeps Edit() from starting an edit on its behalf.
    link_.SetReadOnly(true);
    link_.OnDataChange = [this] { SetCaption(Field() ? Field()->DisplayText() : std::string()); };
}

TDBText::~TDBText() {
    Destroying();
    link_.OnDataChange = nullptr;
}

// ---- TDBMemo

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] {
        if (Field()) Field()->SetAsString(text_);
    };
}

TDBMemo::~TDBMemo() {
    Destroying();
    link_.OnDataChange = nullptr;
}

void TDBMemo::DataChange() {
    showing_ = true;
    // Unlike TDBEdit, the memo loads the same AsString() text whether or not the dataset is being
    // edited.
    TCustomMemo::SetText(Field() ? Field()->AsString() : std::string());
    showing_ = false;
}

bool TDBMemo::InsertText(const std::string& text) {
    if (!link_.Edit()) return false;
    if (!TCustomMemo::InsertText(text)) return false;
    link_.Modified();
    return true;
}

void TDBMemo::DeleteBackward() {
    if (!link_.Edit()) return;
    TCustomMemo::DeleteBackward();
    link_.Modified();
}

void TDBMemo::DeleteForward() {
    if (!link_.Edit()) return;
    TCustomMemo::DeleteForward();
    link_.Modified();
}

void TDBMemo::DoExit() {
    link_.UpdateRecord();
    TCustomMemo::DoExit();
}

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBCheckBox::~TDBCheckBox() {
    Destroying();
    link_.OnDataChange = nullptr;
}

void TDBCheckBox::DataChange() {
    showing_ = true;
    auto* f = Field();
    TCheckBoxState s = cbUnchecked;
    if (f) {
        if (f->IsNull()) {
            s = cbGrayed;
        } else {
            std::string t = f->AsString();
            // The text "1" also counts as checked, but not in a string field: with ValueChecked
            // "True", an integer 1 is checked while the string "1" is unchecked.
            if (rtl::SameText(t, valueChecked_) ||
                (f->DataType() != data::TFieldType::ftString &&
                 f->DataType() != data::TFieldType::ftWideString && t == "1"))
                s = cbChecked;
        }
    }
    TCustomCheckBox::SetState(s);
    showing_ = false;
}

void TDBCheckBox::UpdateData() {
    auto* f = Field();
    if (!f) return;
    if (State() == cbGrayed) {
        f->Clear();
        return;
    }
    bool on = Checked();
    // A boolean field takes the state directly, so ValueChecked and ValueUnchecked matter only for
    // the other field types.
    if (f->DataType() == data::TFieldType::ftBoolean)
        f->SetAsBoolean(on);
    else
        f->SetAsString(on ? valueChecked_ : valueUnchecked_);
}

void TDBCheckBox::Click() {
    // A click that arrives while DataChange() sets the state comes from loading, so it must
    // neither start an edit nor write the field.
    if (showing_) {
        TCustomCheckBox::Click();
        return;
    }
    if (ReadOnly() || !link_.Edit()) return;
    TCustomCheckBox::Click();
    link_.Modified();
    link_.UpdateRecord(); // a check box writes at once
}

// ---- TDBComboBox

TDBComboBox::TDBComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] {
        if (Field()) Field()->SetAsString(text_);
    };
}

TDBComboBox::~TDBComboBox() {
    Destroying();
    link_.OnDataChange = nullptr;
}

void TDBComboBox::DataChange() {
    showing_ = true;
    TCustomComboBox::SetText(Field() ? Field()->AsString() : std::string());
    showing_ = false;
}

void TDBComboBox::SelectItem(int index) {
    if (ReadOnly() || !link_.Edit()) return;
    TCustomComboBox::SelectItem(index);
    link_.Modified();
    link_.UpdateRecord();
}

void TDBComboBox::KeyPress(std::string& key) {
    // Enter, Escape and an empty key pass without starting an edit. Other keys are dropped when
    // the field cannot be edited.
    if (!key.empty() && key != "\r" && key != "\x1b" && (ReadOnly() || !link_.Edit())) return;
    std::string before = text_;
    TCustomComboBox::KeyPress(key);
    // Comparing the text keeps a key that changed nothing from leaving a pending write.
    if (text_ != before) link_.Modified();
}

void TDBComboBox::DoExit() {
    link_.UpdateRecord();
    TCustomComboBox::DoExit();
}

// ---- TDBDateTimeEdit

TDBDateTimeEdit::TDBDateTimeEdit(TComponent* AOwner) : TDateTimePicker(AOwner) {
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] {
        auto* f = Field();
        if (!f) return;
        // EditClear() sets pendingNull_ so that the write stores null whatever date the picker
        // still reports.
        if (pendingNull_ || IsEmpty())
            f->Clear();
        else
            f->SetAsDateTime(DateTime());
    };
}

TDBDateTimeEdit::~TDBDateTimeEdit() {
    Destroying();
    link_.OnDataChange = nullptr;
}

void TDBDateTimeEdit::DataChange() {
    showing_ = true;
    // A freshly loaded field cancels a clear that was not written.
    pendingNull_ = false;
    auto* f = Field();
    if (!f || f->IsNull())
        TDateTimePicker::Clear();
    else
        SetDateTime(f->AsDateTime());
    showing_ = false;
}

void TDBDateTimeEdit::EditValue(rtl::TDateTime value) {
    if (!link_.Edit()) return;
    pendingNull_ = false;
    SetDateTime(value);
    link_.Modified();
}

void TDBDateTimeEdit::EditClear() {
    if (!link_.Edit()) return;
    TDateTimePicker::Clear();
    pendingNull_ = true;
    link_.Modified();
}

void TDBDateTimeEdit::DoExit() {
    link_.UpdateRecord();
    TDateTimePicker::DoExit();
}

// ---- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    // The text always comes from a list row, so free typing is ruled out; KeyPress() uses typed
    // characters as a search instead.
    SetStyle(csDropDownList);
    listLink_.owner = this;
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] {
        if (!Field()) return;
        if (keyValue_.IsNull() || keyValue_.IsEmpty())
            Field()->Clear();
        else
            Field()->SetValue(keyValue_);
    };
}

TDBLookupComboBox::~TDBLookupComboBox() {
    Destroying();
    link_.OnDataChange = nullptr;
    // The owner is cleared before the source is detached, so a notification caused by detaching
    // finds no control to refresh.
    listLink_.owner = nullptr;
    listLink_.SetDataSource(nullptr);
}

void TDBLookupComboBox::SetListSource(data::TDataSource* source) {
    listLink_.SetDataSource(source);
}

void TDBLookupComboBox::SetKeyField(const std::string& v) {
    keyField_ = v;
    RefreshList();
}

void TDBLookupComboBox::SetListField(const std::string& v) {
    listField_ = v;
    RefreshList();
}

// Empty names are skipped: "A;;B" with display texts x and y gives "x y". A list dataset must be
// present, which RefreshList() checks before it calls this.
std::string TDBLookupComboBox::ListText() const {
    auto* ds = listLink_.DataSet();
    std::string out;
    std::string_view rest = listField_;
    while (!rest.empty()) {
        auto p = rest.find(';');
        std::string name(rest.substr(0, p));
        rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
        if (name.empty()) continue;
        if (!out.empty()) out += ' ';
        out += ds->FieldByName(name).DisplayText();
    }
    return out;
}

// Walks the list dataset from first to last record, collecting keys_ and the item texts in step so
// that one index serves both. The dataset's position is marked before the walk and restored after
// it, because other controls may share the cursor.
void TDBLookupComboBox::RefreshList() {
    if (!listLink_.owner || IsDestroying()) return;
    // a walk of a list that another look-up of the same list is making changes nothing: its end
    // notifies every link of the list, and answering it with a walk of our own would never end
    static thread_local std::vector<const data::TDataSet*> walking;
    if (std::find(walking.begin(), walking.end(), listLink_.DataSet()) != walking.end()) return;
    keys_.clear();
    std::vector<std::string> items;
    auto* ds = listLink_.DataSet();
    // walking the list would post an edit of the list dataset: the list is built again after it
    if (ds && (ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert))
        return;
    if (ds && ds->Active() && !keyField_.empty() && !listField_.empty()) {
        // Looked up once for the whole walk; Value() then gives the key of whichever record is
        // current.
        auto& key = ds->FieldByName(keyField_);
        auto mark = ds->GetBookmark();
        walking.push_back(ds);
        // Takes the dataset off the list on every way out, exceptions included. An entry left
        // behind would block later refreshes of that list on this thread.
        struct WalkEnd {
            std::vector<const data::TDataSet*>& list;
            ~WalkEnd() { list.pop_back(); }
        } walkEnd{walking};
        // Keeps the dataset's controls from following the walk row by row. The call must be paired
        // with EnableControls(), which is why the catch block repeats it before rethrowing.
        ds->DisableControls();
        try {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                keys_.push_back(key.Value());
                items.push_back(ListText());
            }
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        // The mark is tested again because its record may no longer be there after the walk.
        if (mark.Valid() && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
        // the list dataset's own controls need no refresh for a walk that came back
        listLink_.owner = nullptr;
        ds->EnableControls();
        listLink_.owner = this;
    }
    SetItems(items);
    ShowKey();
}

// Finds the row by key, and the first match wins when keys repeat. A null or empty key matches no
// row. A key missing from the list shows blank text, but keyValue_ keeps it, so a later refresh
// that contains it can still show it.
void TDBLookupComboBox::ShowKey() {
    int found = -1;
    if (!keyValue_.IsNull() && !keyValue_.IsEmpty())
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (!keys_[i].IsNull() && keys_[i] == keyValue_) {
                found = static_cast<int>(i);
                break;
            }
    TCustomComboBox::SetItemIndex(found);
    if (found < 0) TControl::SetText("");
}

void TDBLookupComboBox::SetKeyValue(const rtl::Variant& v) {
    keyValue_ = v;
    ShowKey();
}

void TDBLookupComboBox::DataChange() {
    auto* f = Field();
    keyValue_ = f ? f->Value() : rtl::Variant();
    ShowKey();
}

void TDBLookupComboBox::SelectItem(int index) {
    if (ReadOnly()) return;
    // With no field bound the pick only changes keyValue_. With a field, the edit must be granted
    // before the key or the display changes.
    if (Field() && !link_.Edit()) return;
    search_.clear();
    if (index < 0) {
        keyValue_ = rtl::Null();
        TCustomComboBox::SetItemIndex(-1);
        TControl::SetText("");
        if (DroppedDown()) SetDroppedDown(false);
        // This branch does not go through the base SelectItem(), so the change is reported here.
        DoChange();
    } else {
        if (index >= static_cast<int>(keys_.size()))
            throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
        keyValue_ = keys_[static_cast<std::size_t>(index)];
        TCustomComboBox::SelectItem(index);
    }
    if (Field()) {
        // The handler set in the constructor writes keyValue_, which is why the new key had to be
        // stored first.
        link_.Modified();
        link_.UpdateRecord();
    }
}

void TDBLookupComboBox::KeyDown(int& key, TShiftState shift) {
    // Backspace clears the value only when no search is under way; otherwise KeyPress() uses it to
    // shorten the search.
    if (key == VK_DELETE || (key == VK_BACK && search_.empty())) {
        ClearValue();
        key = 0;
        return;
    }
    int n = Items().Count();
    int i = ItemIndex();
    int next = i;
    if (key == VK_DOWN && (shift & ssAlt)) {
        SetDroppedDown(!DroppedDown());
        return;
    }
    // With three rows and none picked (i = -1), Down gives min(0, 2) = 0 and End gives 2. In an
    // empty list Down stays at -1, and nothing is picked.
    if (key == VK_DOWN) next = std::min(i + 1, n - 1);
    if (key == VK_UP) next = std::max(i - 1, 0);
    if (key == VK_HOME) next = 0;
    if (key == VK_END) next = n - 1;
    if (next != i && next >= 0) SelectItem(next);
    // Goes straight to TWinControl, so the combo box's own key handling does not act on a key
    // already handled here.
    TWinControl::KeyDown(key, shift);
}

void TDBLookupComboBox::KeyPress(std::string& key) {
    TWinControl::KeyPress(key);
    if (key.empty() || key == "\r" || key == "\x1b") {
        if (key == "\r" && DroppedDown()) SetDroppedDown(false);
        return;
    }
    if (key == "\b") {
        if (!search_.empty()) search_.pop_back();
        return;
    }
    // The key is tried as an extension of the search and kept only if some row starts with the
    // result. With rows Oak and Olive, "O" picks Oak and "Ol" picks Olive; a following "x" matches
    // nothing, so the search stays "Ol".
    std::string typed = search_ + key;
    for (int i = 0; i < Items().Count(); ++i)
        if (rtl::StartsText(typed, Items().Get(i))) {
            if (i != ItemIndex()) SelectItem(i);
            // Set after the pick, because SelectItem() clears search_.
            search_ = typed;
            return;
        }
}

// ---- TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBRadioGroup::~TDBRadioGroup() {
    Destroying();
    link_.OnDataChange = nullptr;
    link_.OnUpdateData = nullptr;
}

void TDBRadioGroup::SetValues(std::vector<std::string> v) {
    values_ = std::move(v);
    // New values can change which item stands for the field, so the checked item is worked out
    // again.
    DataChange();
}

// Values are compared exactly, item texts without regard to case. A value beyond the last item is
// not found: with values A, B, C and two items, "C" gives -1.
int TDBRadioGroup::IndexOfValue(const std::string& v) const {
    if (!values_.empty()) {
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (values_[i] == v && static_cast<int>(i) < Items().Count()) return static_cast<int>(i);
        return -1;
    }
    for (int i = 0; i < Items().Count(); ++i)
        if (rtl::SameText(Items()[i], v)) return i;
    return -1;
}

std::string TDBRadioGroup::Value() const {
    int i = ItemIndex();
    if (i < 0) return {};
    if (!values_.empty())
        return static_cast<std::size_t>(i) < values_.size() ? values_[static_cast<std::size_t>(i)] : "";
    return Items()[i];
}

void TDBRadioGroup::DataChange() {
    showing_ = true;
    auto* f = Field();
    // Both a null field and a value that matches no item uncheck the group.
    SetItemIndex(f && !f->IsNull() ? IndexOfValue(f->AsString()) : -1);
    showing_ = false;
}

void TDBRadioGroup::UpdateData() {
    auto* f = Field();
    if (!f) return;
    if (ItemIndex() < 0)
        f->Clear();
    else
        f->SetAsString(Value());
}

void TDBRadioGroup::SelectItem(int index) {
    if (index < 0 || index >= Items().Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    Buttons(index)->SetChecked(true);
}

void TDBRadioGroup::Click() {
    if (showing_ || IsLoading()) {
        TCustomRadioGroup::Click();
        return;
    }
    if (ReadOnly() || !link_.Edit()) {
        DataChange(); // the dataset cannot take the pick: show the field again
        return;
    }
    link_.Modified();
    // Written before the base click and OnChange, so handlers already find the new value in the
    // field.
    link_.UpdateRecord();
    TCustomRadioGroup::Click();
    if (OnChange) OnChange(this);
}

// ---- TDBImage

TDBImage::TDBImage(TComponent* AOwner) : TCustomControl(AOwner), picture_(std::make_unique<TPicture>()) {
    SetBounds(0, 0, 105, 105);
    SetTabStop(true);
    color_ = clWindow;
    // This event fires for loads as well as for user changes; showing_ lets PictureChanged() tell
    // them apart.
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBImage::~TDBImage() {
    Destroying();
    // The picture's handler captures this as well, so it is detached together with the link's
    // handlers.
    picture_->OnChange = nullptr;
    link_.OnDataChange = nullptr;
    link_.OnUpdateData = nullptr;
}

void TDBImage::SetStretch(bool v) {
    stretch_ = v;
    Invalidate();
}
void TDBImage::SetProportional(bool v) {
    proportional_ = v;
    Invalidate();
}
void TDBImage::SetCenter(bool v) {
    center_ = v;
    Invalidate();
}

void TDBImage::LoadPicture() {
    DataChange();
}

void TDBImage::DataChange() {
    showing_ = true;
    loadError_.clear();
    auto* f = Field();
    try {
        std::string bytes = f && !f->IsNull() ? f->AsBytes() : std::string();
        if (bytes.empty())
            picture_->Clear();
        else
            picture_->LoadFromBytes(bytes);
    } catch (const rtl::Exception& e) {
        loadError_ = e.Message();
        picture_->Clear();
    }
    showing_ = false;
    Invalidate();
}

void TDBImage::PictureChanged() {
    Invalidate();
    if (showing_) return;
    if (ReadOnly() || !link_.Edit()) {
        DataChange(); // the dataset cannot take the change: show the field again
        return;
    }
    loadError_.clear();
    // The bytes are not written here; UpdateData() encodes the picture once, when the link asks
    // for it.
    link_.Modified();
}

void TDBImage::UpdateData() {
    auto* f = Field();
    if (!f) return;
    std::string bytes = picture_->SaveToBytes();
    // An emptied picture is stored as null and not as a blob of length zero.
    if (bytes.empty())
        f->Clear();
    else
        f->SetAsBytes(std::move(bytes));
}

void TDBImage::KeyDown(int& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == VK_DELETE && !ReadOnly()) {
        // Clearing goes through the picture's change event, so PictureChanged() asks for the edit
        // and marks the change.
        picture_->Clear();
        key = 0;
    } else if (key == VK_ESCAPE && link_.IsModified()) {
        link_.Reset();
        key = 0;
    }
}

// An empty picture gives an empty rectangle, which also keeps the scale below from dividing by
// zero.
TRect TDBImage::DestRect() const {
    int pw = picture_->Width(), ph = picture_->Height();
    int cw = ClientWidth(), ch = ClientHeight();
    if (pw <= 0 || ph <= 0) return {};
    int w = pw, h = ph;
    // Proportional alone only shrinks a picture that is too large; together with Stretch it
    // enlarges a small one too.
    if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
        if (proportional_) {
            // The smaller ratio makes both sides fit. A 210 x 100 picture in a 105 x 105 area
            // gives min(0.5, 1.05) = 0.5, so 105 x 50, and centred it starts at y = (105 - 50) / 2
            // = 27.
            double sc = std::min(static_cast<double>(cw) / pw, static_cast<double>(ch) / ph);
            // At least one pixel is kept, since truncation could bring a very thin picture down to
            // zero.
            w = std::max(1, static_cast<int>(pw * sc));
            h = std::max(1, static_cast<int>(ph * sc));
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = center_ ? (cw - w) / 2 : 0, y = center_ ? (ch - h) / 2 : 0;
    return Bounds(x, y, w, h);
}

void TDBImage::PaintContent() {
    auto& c = Canvas();
    c.Brush().SetColor(color_);
    c.Brush().SetStyle(bsSolid);
    // The whole client area is filled first, because the picture may cover only part of it.
    c.FillRect(ClientRect());
    if (picture_->Graphic()) c.StretchDraw(DestRect(), picture_->Graphic());
}

} // namespace vcl
