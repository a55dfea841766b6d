#pragma once
// TPropertyInspector: a two-column grid ("Свойство", "Значение") of the published properties of one
// object, read and written through the class registry. Nested objects (Font, ...) are listed by their
// dotted names; events and collections are not edited. Editing a value: SetPropertyText, or the cell
// editor opened by a double click or Enter on a value (Enter writes, Esc drops); a text the property
// cannot take raises (the editor shows it and keeps the old value). OnChange follows each write.

#include "vcl/Grids.h"

#include <string>
#include <vector>

namespace vcl {

class TEdit;
class TPersistent;
struct TPropInfo;

class TPropertyInspector : public TStringGrid {
public:
    explicit TPropertyInspector(TComponent* AOwner);

    // The inspected object (nullptr: none); the list is read again.
    void Inspect(TPersistent* object);
    TPersistent* Inspected() const { return object_; }
    // Reads the values again (after the object changed elsewhere).
    void Refresh();

    // The listed properties (dotted names) in order and the value shown for one ("" when not listed).
    const std::vector<std::string>& PropertyNames() const { return names_; }
    std::string PropertyText(const std::string& name) const;
    // Writes a value typed as text: strings as they are, other kinds in the form files' notation
    // (numbers, True/False, identifiers such as alClient or clRed, sets as [a,b]).
    void SetPropertyText(const std::string& name, const std::string& text);

    // The cell editor over the current row's value.
    void EditCurrent();
    TEdit* Editor() const { return editor_; }

    void KeyDown(int& key, TShiftState shift) override;
    void DblClick() override;

    TNotifyEvent OnChange;

private:
    void List(TPersistent& object, const std::string& prefix, int depth);
    void CommitEditor();
    TPersistent* object_ = nullptr;
    struct TRowInfo {
        TPersistent* Target; // the inspected object or a nested one
        const TPropInfo* Info;
        std::string ClassText; // "(TFont)" for nested objects
    };
    std::vector<std::string> names_;
    std::vector<TRowInfo> rows_;
    TEdit* editor_ = nullptr;
};

} // namespace vcl
