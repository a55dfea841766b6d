#pragma once
// Small helpers of the card's list panels: the columns of a list, a field of the current row, the list
// batch of declarations, quoted values and a call, and the two message boxes.

#include "common/foundation/TmySQL_Work.h"

#include "data/TDataSet.h"
#include "rtl/TStringList.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace clientcards::panels {

struct Column {
    const char* field;
    const char* title;
    int width;
    bool sortable;
};

// The grid's columns replaced by these.
inline void AddColumns(vcl::TDBGridEh& grid, std::initializer_list<Column> columns) {
    grid.ClearColumns();
    for (const auto& c : columns) {
        auto& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(c.sortable);
    }
}

// A field of the current row as text; "" without a row, a field or a value.
inline std::string FieldText(const data::TDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const data::TField* f = ds.FindField(field);
    return !f || f->IsNull() ? std::string() : f->AsString();
}

inline bool Ask(const std::string& text) {
    return vcl::MessageDlg(text, vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes;
}

inline void Warn(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK);
}

// One batch: the declarations, each variable set to its quoted value, then the call.
inline void SetBatch(rtl::TStringList& sql, std::initializer_list<std::string> declarations,
                     std::initializer_list<std::pair<const char*, std::string>> values, const std::string& call) {
    sql.Clear();
    for (const auto& d : declarations) sql.Add(d);
    for (const auto& [name, value] : values)
        sql.Add(std::string("set ") + name + "=" + common::TmySQL_Work::Quoted(value) + ";");
    sql.Add(call);
}

} // namespace clientcards::panels
