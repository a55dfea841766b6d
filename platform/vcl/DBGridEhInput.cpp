// The grid's keys and mouse on the cells, in-place editing, the cell buttons and the pick lists.

#include "vcl/DBGridEh.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Popups.h"
#include "vcl/StdCtrls.h"

#include "data/TDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"

#include "rtl/Exception.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace vcl {

using data::TDataSetState;
using data::TFieldType;


// ---- editing

bool TDBGridEh::CanEditColumn(int column) const {
    if (readOnly_ || !(options_ & dgEditing) || column < 0 || column >= ColumnCount()) return false;
    auto& c = *columns_[static_cast<std::size_t>(column)];
    auto* f = c.Field();
    return !c.readOnly_ && f && !f->ReadOnly() && !f->Calculated() && (!f->DataSet() || f->DataSet()->CanModify());
}

void TDBGridEh::ShowEditor() {
    if (editing_ || !CanEditColumn(selectedIndex_)) return;
    auto* ds = DataSet();
    if (ds->State() == TDataSetState::dsBrowse) DataSource()->Edit();
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert) return;
    editing_ = true;
    editText_ = Columns(selectedIndex_).Field()->AsString();
    Invalidate();
}

void TDBGridEh::HideEditor() {
    editing_ = false;
    Invalidate();
}

void TDBGridEh::SetEditText(const std::string& text) {
    if (!editing_) ShowEditor();
    if (!editing_) return;
    editText_ = text;
    Invalidate();
}

void TDBGridEh::UpdateData() {
    if (!editing_ || !CanEditColumn(selectedIndex_)) return;
    auto* f = Columns(selectedIndex_).Field();
    if (f->AsString() != editText_) f->SetAsString(editText_);
}

void TDBGridEh::ToggleCheckbox(TColumnEh& column) {
    int idx = column.Index();
    if (!CanEditColumn(idx)) return;
    auto* ds = DataSet();
    if (ds->State() == TDataSetState::dsBrowse) DataSource()->Edit();
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert) return;
    auto* f = column.Field();
    if (f->DataType() == TFieldType::ftBoolean)
        f->SetAsBoolean(f->IsNull() || !f->AsBoolean());
    else
        f->SetAsInteger(f->IsNull() || f->AsInteger() == 0 ? 1 : 0);
}

void TDBGridEh::DoExit() {
    ClosePickList(false);
    if (editing_) {
        UpdateData();
        editing_ = false;
    }
    TCustomControl::DoExit();
}

// ---- cell buttons and pick lists

TRect TDBGridEh::EditButtonRect(int column, int row) const {
    if (column < 0 || column >= ColumnCount()) return {};
    auto& col = *columns_[static_cast<std::size_t>(column)];
    if (col.EditButtonKind() == cbsNone) return {};
    if (!col.alwaysShowButton_ && (column != selectedIndex_ || topRow_ + row != CurrentRow())) return {};
    TRect r = CellRect(column, row);
    if (r.IsEmpty()) return {};
    int w = std::min(16, r.Width() - 1);
    if (w <= 0) return {};
    return {r.Right - 1 - w, r.Top, r.Right - 1, r.Bottom - 1};
}

void TDBGridEh::EditButtonClick() {
    auto* col = SelectedField();
    if (!col) return;
    switch (col->EditButtonKind()) {
    case cbsEllipsis: {
        bool handled = false;
        if (col->OnEditButtonClick) col->OnEditButtonClick(this, handled);
        if (!handled && OnEditButtonClick) OnEditButtonClick(this, col, handled);
        break;
    }
    case cbsDropDown:
        if (PickListOpen())
            ClosePickList(false);
        else
            OpenPickList();
        break;
    default:
        break;
    }
}

bool TDBGridEh::PickListOpen() const {
    return pick_ && pick_->IsOpen();
}

int TDBGridEh::PickListIndex() const {
    return PickListOpen() ? pick_->HotItem() : -1;
}

TListPopup* TDBGridEh::PickListPopup() const {
    return PickListOpen() ? pick_.get() : nullptr;
}

void TDBGridEh::OpenPickList() {
    auto* col = SelectedField();
    if (PickListOpen() || !col || col->pickList_.empty() || !CanEditColumn(selectedIndex_)) return;
    TRect cell = CellRect(selectedIndex_, CurrentRow() - topRow_);
    if (cell.IsEmpty()) return;
    int hot = -1;
    std::string cur = editing_ ? editText_ : (col->Field() ? col->Field()->AsString() : std::string());
    for (std::size_t i = 0; i < col->pickList_.size(); ++i)
        if (col->pickList_[i] == cur) hot = static_cast<int>(i);
    if (!pick_) {
        pick_ = std::make_unique<TListPopup>(this);
        pick_->OnPick = [this](int i) { SelectPickItem(i); };
        pick_->OnClose = [this] { Invalidate(); };
    }
    pick_->SetItems(col->pickList_);
    pick_->Font().Assign(font_);
    pick_->SetItemHeight(FontLineHeight(font_) + 2);
    pick_->SetRows(col->dropDownRows_);
    TPoint at = ClientToScreen({cell.Left, cell.Top});
    pick_->DropDownAt(Bounds(at.X, at.Y, cell.Width(), cell.Height()), cell.Width(), hot);
    Invalidate();
}

void TDBGridEh::ClosePickList(bool accept) {
    if (!PickListOpen()) return;
    int idx = pick_->HotItem();
    pick_->Close();
    if (accept && idx >= 0) SelectPickItem(idx);
}

void TDBGridEh::SelectPickItem(int index) {
    auto* col = SelectedField();
    if (!col || index < 0 || index >= static_cast<int>(col->pickList_.size()))
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    if (pick_) pick_->Close();
    if (!editing_) ShowEditor();
    if (!editing_) return;
    editText_ = col->pickList_[static_cast<std::size_t>(index)];
    UpdateData();
    editing_ = false;
    Invalidate();
}

// ---- input

bool TDBGridEh::WantsKey(int key, TShiftState shift) const {
    if (key == VK_TAB) return (options_ & dgTabs) != 0;
    return key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN || key == VK_LEFT ||
           key == VK_RIGHT || TCustomControl::WantsKey(key, shift);
}

void TDBGridEh::MoveRow(int distance, TShiftState shift) {
    auto* ds = DataSet();
    if (!ds || !ds->Active()) return;
    if (editing_) {
        UpdateData();
        editing_ = false;
    }
    bool extend = (options_ & dgMultiSelect) && (shift & ssShift);
    if (extend && !CurrentRowSelected()) SetCurrentRowSelected(true);
    ds->MoveBy(distance); // leaving an edited row posts it
    if (extend)
        SetCurrentRowSelected(true);
    else if ((options_ & dgMultiSelect) && !(shift & ssCtrl) && (optionsEh_ & dghClearSelection))
        ClearSelection();
}

void TDBGridEh::KeyDown(int& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    auto* ds = DataSet();
    if (!key || !ds || !ds->Active()) return;
    if (PickListOpen()) {
        // the keys reach the grid while its list is open only when called directly: the forms'
        // dispatch hands them to the popup layer first
        if (key == VK_RETURN || key == VK_F4)
            ClosePickList(true);
        else if (!pick_->KeyDown(key, shift))
            ClosePickList(false);
        key = 0;
        return;
    }
    if ((key == VK_DOWN && (shift & ssAlt)) || key == VK_F4) {
        OpenPickList();
        key = 0;
        return;
    }
    if (key == VK_RETURN && (shift & ssCtrl)) {
        EditButtonClick();
        key = 0;
        return;
    }
    if ((optionsEh_ & dghDialogFind) && key == 'F' && (shift & ssCtrl)) {
        key = 0;
        ShowFindDialog();
        return;
    }
    if ((optionsEh_ & dghDialogFind) && key == VK_F3) {
        key = 0;
        if (!lastFind_.Text.empty() && !FindText(lastFind_)) ShowMessage("Текст не найден.");
        return;
    }
    int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_DOWN:
        MoveRow(1, shift);
        break;
    case VK_UP:
        MoveRow(-1, shift);
        break;
    case VK_NEXT:
        MoveRow(page, shift);
        break;
    case VK_PRIOR:
        MoveRow(-page, shift);
        break;
    case VK_HOME:
        if (shift & ssCtrl)
            MoveRow(-ds->RecordCount(), shift);
        else
            SetSelectedIndex(VisibleColumns().empty() ? 0 : VisibleColumns().front());
        break;
    case VK_END:
        if (shift & ssCtrl)
            MoveRow(ds->RecordCount(), shift);
        else
            SetSelectedIndex(VisibleColumns().empty() ? 0 : VisibleColumns().back());
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_TAB: {
        auto vis = VisibleColumns();
        auto it = std::find(vis.begin(), vis.end(), selectedIndex_);
        bool back = key == VK_LEFT || (key == VK_TAB && (shift & ssShift));
        if (it == vis.end()) break;
        if (back && it != vis.begin()) SetSelectedIndex(*(it - 1));
        if (!back && it + 1 != vis.end()) SetSelectedIndex(*(it + 1));
        break;
    }
    case VK_F2:
        ShowEditor();
        break;
    case VK_RETURN:
        if (editing_) {
            UpdateData();
            editing_ = false;
            ds->Post();
        } else if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert) {
            ds->Post();
        }
        break;
    case VK_ESCAPE:
        if (editing_) {
            HideEditor();
        } else if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert) {
            ds->Cancel();
        }
        break;
    case VK_SPACE:
        if (shift & ssCtrl) {
            SetCurrentRowSelected(!CurrentRowSelected());
        } else if (auto* c = SelectedField(); c && c->checkboxes_ && !editing_) {
            ToggleCheckbox(*c);
            key = 0;
        }
        break;
    case VK_INSERT:
        if ((options_ & dgEditing) && !readOnly_) ds->Insert();
        break;
    default:
        break;
    }
}

void TDBGridEh::KeyPress(std::string& key) {
    TCustomControl::KeyPress(key);
    if (PickListOpen() && !key.empty()) ClosePickList(false); // typing goes to the cell, not the list
    if (key.empty() || static_cast<unsigned char>(key[0]) < 32) {
        if (key == "\b" && editing_ && !editText_.empty()) {
            std::size_t n = editText_.size() - 1;
            while (n > 0 && (static_cast<unsigned char>(editText_[n]) & 0xC0) == 0x80)
                --n;
            editText_.erase(n);
            Invalidate();
        }
        return;
    }
    if (auto* c = SelectedField(); c && c->checkboxes_) return; // the space toggles, see KeyDown
    if ((optionsEh_ & dghIncSearch) && !editing_ && !CanEditColumn(selectedIndex_)) {
        auto* c = SelectedField();
        auto* ds = DataSet();
        if (!c || !c->Field() || !ds || !ds->Active()) return;
        std::string typed = incSearch_ + key;
        searching_ = true;
        bool found = false;
        try {
            found =
                ds->Locate(c->fieldName_, rtl::Variant(typed), data::loCaseInsensitive | data::loPartialKey);
        } catch (...) {
            searching_ = false;
            throw;
        }
        searching_ = false;
        if (found) incSearch_ = typed;
        return;
    }
    if (!editing_) {
        ShowEditor();
        if (!editing_) return;
        editText_.clear(); // typing replaces the cell's text
    }
    editText_ += key;
    Invalidate();
}

void TDBGridEh::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus() && !Focused()) SetFocus();
    if (PickListOpen()) {
        // a press on the grid closes its list (the forms' dispatch does so before it gets here)
        bool onButton = EditButtonRect(selectedIndex_, CurrentRow() - topRow_).Contains({x, y});
        ClosePickList(false);
        if (onButton) return; // the drop-down button closes the list it opened
    }
    if (ScrollBarOrSizingDown(button, x, y)) return;
    int col, row;
    bool title;
    if (!MouseToCell(x, y, col, row, title)) return;
    if (button != mbLeft) return;
    if (title) {
        TitleClick(col, shift);
        return;
    }
    auto* ds = DataSet();
    if (editing_) {
        UpdateData();
        editing_ = false;
    }
    int target = topRow_ + row;
    if ((options_ & dgMultiSelect) && (shift & ssShift)) {
        int from = CurrentRow();
        ds->SetRecNo(target + 1);
        int a = std::min(from, target), b = std::max(from, target);
        Walk(a, b + 1, [&](int) { SetCurrentRowSelected(true); });
    } else {
        ds->SetRecNo(target + 1);
        if (options_ & dgMultiSelect) {
            if (shift & ssCtrl)
                SetCurrentRowSelected(!CurrentRowSelected());
            else if (optionsEh_ & dghClearSelection)
                ClearSelection();
        }
    }
    SetSelectedIndex(col);
    auto& column = Columns(col);
    if (EditButtonRect(col, CurrentRow() - topRow_).Contains({x, y})) {
        EditButtonClick();
        return;
    }
    if (column.checkboxes_) ToggleCheckbox(column);
    if (OnCellClick) OnCellClick(this, &column);
}

void TDBGridEh::DblClick() {
    TCustomControl::DblClick();
}

} // namespace vcl
