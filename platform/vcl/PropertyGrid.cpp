/*
 * Shows an object's registered properties as grid rows and writes edited text back through the
 * class registry. Refresh rebuilds two parallel vectors, names_ and rows_, by letting List walk
 * the class and its nested objects; entry i appears in grid row i + 1, below the header. An edit
 * runs from EditCurrent, which lays the text box over the cell, through CommitEditor to
 * SetPropertyText, which converts the text, calls the setter and refreshes. The inspected object
 * is held by a plain pointer, so it must stay alive until Inspect is given another object or
 * nullptr.
 */
#include "vcl/PropertyGrid.h"

#include "vcl/ComponentStream.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"

#include <algorithm>

namespace vcl {

namespace {

// A value typed in the form files' notation, read by the text stream's own reader.
TValue ParseValueText(const std::string& text) {
    const TStreamNode node = ReadTextStream("object V: TComponent\n  V = " + text + "\nend\n");
    // The text is pasted into a small object, so a line break in it could add a second property or
    // a child. Exactly one property and no children are accepted, which also makes front() valid.
    if (node.Properties.size() != 1 || !node.Children.empty()) throw EReadError("Invalid property value");
    return node.Properties.front().Val();
}

bool Editable(const TPropInfo& p) {
    return p.Set && p.Kind != TPropKind::Class && p.Kind != TPropKind::Collection &&
           p.Kind != TPropKind::Component && p.Kind != TPropKind::Event && p.Kind != TPropKind::Binary;
}

} // namespace

TPropertyInspector::TPropertyInspector(TComponent* AOwner) : TStringGrid(AOwner) {
    SetColCount(2);
    SetRowCount(2);
    SetFixedCols(0);
    SetFixedRows(1);
    SetDefaultRowHeight(20);
    SetColWidths(0, 150);
    SetColWidths(1, 180);
    SetCells(0, 0, "Свойство");
    SetCells(1, 0, "Значение");
    editor_ = new TEdit(this);
    editor_->SetVisible(false);
    editor_->SetParent(this);
    editor_->OnKeyDown = [this](TObject*, int& key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            CommitEditor();
        } else if (key == VK_ESCAPE) {
            key = 0;
            editor_->SetVisible(false);
        }
    };
}

void TPropertyInspector::Inspect(TPersistent* object) {
    object_ = object;
    editor_->SetVisible(false);
    Refresh();
}

// Appends to names_ and rows_ together, since an entry is found by the same index in both. The
// inspected object has depth 0 and recursion stops at depth 2, so the longest name has three
// parts, as in A.B.C, and objects that refer to each other cannot recurse forever.
void TPropertyInspector::List(TPersistent& object, const std::string& prefix, int depth) {
    auto& reg = TClassRegistry::Instance();
    const TClassInfo* cls = reg.ClassOf(object);
    if (!cls) return;
    for (const TPropInfo* p : reg.Properties(cls->Name)) {
        if (p->Kind == TPropKind::Event || p->Kind == TPropKind::Collection) continue;
        TRowInfo row{&object, p, {}};
        TPersistent* nested = p->Kind == TPropKind::Class && p->Object ? p->Object(object) : nullptr;
        if (p->Kind == TPropKind::Class) row.ClassText = "(" + (nested ? nested->ClassName() : std::string()) + ")";
        names_.push_back(prefix + p->Name);
        rows_.push_back(row);
        if (nested && depth < 2) List(*nested, prefix + p->Name + ".", depth + 1);
    }
}

void TPropertyInspector::Refresh() {
    RegisterStandardClasses();
    names_.clear();
    rows_.clear();
    if (auto* component = dynamic_cast<TComponent*>(object_)) {
        // the name is no registered property: the component's own
        names_.push_back("Name");
        rows_.push_back({component, nullptr, {}});
    }
    if (object_) List(*object_, "", 0);
    // One row for the header plus one per name: 5 names give 6 rows. The minimum of 2 keeps a row
    // under the header when nothing is listed, and that row is blanked next.
    SetRowCount(std::max<int>(2, static_cast<int>(names_.size()) + 1));
    SetCells(0, 1, "");
    SetCells(1, 1, "");
    for (size_t i = 0; i < names_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        SetCells(0, row, names_[i]);
        SetCells(1, row, PropertyText(names_[i]));
    }
    Invalidate();
}

std::string TPropertyInspector::PropertyText(const std::string& name) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (!object_ || it == names_.end()) return {};
    const TRowInfo& row = rows_[static_cast<size_t>(it - names_.begin())];
    // A null Info marks the Name row, which Refresh adds only for a TComponent, so the cast
    // succeeds.
    if (!row.Info) return dynamic_cast<const TComponent*>(row.Target)->Name();
    if (row.Info->Kind == TPropKind::Class) return row.ClassText;
    if (!row.Info->Get) return {};
    const TValue v = row.Info->Get(*row.Target);
    if (row.Info->Kind == TPropKind::String && v.IsString()) return v.AsString();
    return ValueToText(v);
}

void TPropertyInspector::SetPropertyText(const std::string& name, const std::string& text) {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (!object_ || it == names_.end()) throw EReadError("Property " + name + " is not listed");
    // Copied, not referenced: Refresh clears rows_. The name argument may itself refer into
    // names_, as it does from CommitEditor, so it must not be read after Refresh either.
    const TRowInfo row = rows_[static_cast<size_t>(it - names_.begin())];
    if (!row.Info) {
        dynamic_cast<TComponent*>(row.Target)->SetName(text); // raises on a name that is no identifier or taken
        Refresh();
        if (OnChange) OnChange(this);
        return;
    }
    if (!Editable(*row.Info)) throw EReadError("Property " + name + " is read-only");
    const TValue value = row.Info->Kind == TPropKind::String ? TValue::String(text) : ParseValueText(text);
    row.Info->Set(*row.Target, value);
    Refresh();
    if (OnChange) OnChange(this);
}

void TPropertyInspector::EditCurrent() {
    const int row = Row();
    if (!object_ || row < 1 || row > static_cast<int>(names_.size())) return;
    const TPropInfo* info = rows_[static_cast<size_t>(row - 1)].Info;
    if (info && !Editable(*info)) return;
    const TRect r = CellRect(1, row);
    editor_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    editor_->SetText(Cells(1, row));
    // CommitEditor writes to the row kept here, even if the grid's current row has moved since.
    editor_->SetTag(row);
    editor_->SetVisible(true);
}

void TPropertyInspector::CommitEditor() {
    const int row = static_cast<int>(editor_->Tag());
    if (row < 1 || row > static_cast<int>(names_.size())) return;
    try {
        SetPropertyText(names_[static_cast<size_t>(row - 1)], editor_->Text());
        // Reached only when the write succeeded; after an exception the editor stays open with the
        // typed text.
        editor_->SetVisible(false);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, mbOK);
    }
}

void TPropertyInspector::KeyDown(int& key, TShiftState shift) {
    if (key == VK_RETURN) {
        key = 0;
        EditCurrent();
        return;
    }
    TStringGrid::KeyDown(key, shift);
}

void TPropertyInspector::DblClick() {
    TStringGrid::DblClick();
    EditCurrent();
}

} // namespace vcl
