// Finding text in the grid's cells, and the find dialog.

#include "vcl/DBGridEh.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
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


// ---- finding

bool TDBGridEh::FindText(const TGridFindOptions& o) {
    lastFind_ = o;
    auto* ds = DataSet();
    if (o.Text.empty() || !ds || !ds->Active() || ds->IsEmpty()) return false;
    if (o.Column >= ColumnCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(o.Column) + ")");
    if (editing_) UpdateData();
    editing_ = false;
    ds->CheckBrowseMode();
    std::vector<int> cols;
    if (o.Column >= 0)
        cols.push_back(o.Column);
    else
        cols = VisibleColumns();
    if (cols.empty()) return false;
    std::string needle = o.MatchCase ? o.Text : rtl::AnsiUpperCase(o.Text);
    auto matches = [&](const std::string& text) {
        std::string t = o.MatchCase ? text : rtl::AnsiUpperCase(text);
        switch (o.Match) {
        case gfmWholeField:
            return t == needle;
        case gfmFromBeginning:
            return t.compare(0, needle.size(), needle) == 0;
        default:
            return t.find(needle) != std::string::npos;
        }
    };
    int count = ds->RecordCount();
    int cur = std::max(0, CurrentRow());
    int curK = static_cast<int>(std::find(cols.begin(), cols.end(), selectedIndex_) - cols.begin());
    int nk = static_cast<int>(cols.size());
    bool up = o.Direction == gfdUp;
    // the rest of the current row, then the following rows (for "all": then the rows before and
    // the current row's cells up to the current one); a search in another column than the current
    // one takes the whole current row
    bool inCols = curK < nk;
    int afterCur = inCols ? curK + 1 : 0;
    int foundRow = -1, foundCol = -1;
    auto mark = ds->GetBookmark();
    auto check = [&](int row, int k) {
        auto& col = Columns(cols[static_cast<std::size_t>(k)]);
        TColCellParamsEh p;
        if (matches(CellText(col, p, false))) {
            foundRow = row;
            foundCol = cols[static_cast<std::size_t>(k)];
            return true;
        }
        return false;
    };
    walking_ = true;
    ds->DisableControls();
    try {
        auto scanRow = [&](int row, int fromK, int toK) {
            ds->SetRecNo(row + 1);
            if (up) {
                for (int k = toK - 1; k >= fromK; --k)
                    if (check(row, k)) return true;
            } else {
                for (int k = fromK; k < toK; ++k)
                    if (check(row, k)) return true;
            }
            return false;
        };
        bool done = up ? scanRow(cur, 0, inCols ? curK : nk) : scanRow(cur, afterCur, nk);
        if (up) {
            for (int r = cur - 1; !done && r >= 0; --r)
                done = scanRow(r, 0, nk);
        } else {
            for (int r = cur + 1; !done && r < count; ++r)
                done = scanRow(r, 0, nk);
            if (o.Direction == gfdAll) {
                for (int r = 0; !done && r < cur; ++r)
                    done = scanRow(r, 0, nk);
                if (!done && inCols) done = scanRow(cur, 0, afterCur);
            }
        }
        if (mark.Valid()) ds->GotoBookmark(mark);
    } catch (...) {
        ds->EnableControls();
        walking_ = false;
        throw;
    }
    ds->EnableControls();
    walking_ = false;
    if (foundRow < 0) return false;
    ds->SetRecNo(foundRow + 1);
    SetSelectedIndex(foundCol);
    return true;
}

namespace {

// The grid's find dialog: the text, where to look, how to match, the direction and the case.
class TDBGridEhFindForm : public TForm {
public:
    TDBGridEhFindForm(TComponent* owner, const TDBGridEh& grid, const TGridFindOptions& last) : TForm(owner) {
        SetName("DBGridEhFindForm");
        SetCaption("Поиск");
        SetBorderStyle(bsDialog);
        SetBounds(0, 0, 360, 190);
        auto label = [&](const char* text, int y) {
            auto* l = new TLabel(this);
            l->SetParent(this);
            l->SetCaption(text);
            l->SetBounds(8, y + 3, 110, 13);
        };
        label("Текст:", 8);
        Text = new TEdit(this);
        Text->SetName("edText");
        Text->SetParent(this);
        Text->SetBounds(120, 8, 224, 21);
        Text->SetText(last.Text);
        label("Где искать:", 36);
        Column = new TComboBox(this);
        Column->SetName("cbColumn");
        Column->SetParent(this);
        Column->SetBounds(120, 36, 224, 21);
        Column->SetStyle(csDropDownList);
        Column->Items().Add("Все колонки");
        for (int i = 0; i < grid.ColumnCount(); ++i) {
            auto& col = grid.Columns(i);
            if (!col.Visible()) continue;
            std::string caption = col.Title().Caption;
            for (auto& ch : caption)
                if (ch == '|') ch = ' ';
            Column->Items().Add(caption);
            columns_.push_back(i);
        }
        Column->SetItemIndex(0);
        for (std::size_t k = 0; k < columns_.size(); ++k)
            if (columns_[k] == last.Column) Column->SetItemIndex(static_cast<int>(k) + 1);
        label("Совпадение:", 64);
        Match = new TComboBox(this);
        Match->SetName("cbMatch");
        Match->SetParent(this);
        Match->SetBounds(120, 64, 224, 21);
        Match->SetStyle(csDropDownList);
        Match->Items().Add("С любой частью поля");
        Match->Items().Add("Целиком");
        Match->Items().Add("С начала поля");
        Match->SetItemIndex(static_cast<int>(last.Match));
        label("Направление:", 92);
        Direction = new TComboBox(this);
        Direction->SetName("cbDirection");
        Direction->SetParent(this);
        Direction->SetBounds(120, 92, 224, 21);
        Direction->SetStyle(csDropDownList);
        Direction->Items().Add("Вниз");
        Direction->Items().Add("Вверх");
        Direction->Items().Add("Везде");
        Direction->SetItemIndex(static_cast<int>(last.Direction));
        MatchCase = new TCheckBox(this);
        MatchCase->SetName("cbMatchCase");
        MatchCase->SetParent(this);
        MatchCase->SetCaption("С учетом регистра");
        MatchCase->SetBounds(120, 120, 224, 17);
        MatchCase->SetChecked(last.MatchCase);
        auto* ok = new TButton(this);
        ok->SetName("btnFind");
        ok->SetParent(this);
        ok->SetCaption("Найти");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        ok->SetBounds(184, 146, 75, 25);
        auto* cancel = new TButton(this);
        cancel->SetName("btnCancel");
        cancel->SetParent(this);
        cancel->SetCaption("Отмена");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        cancel->SetBounds(268, 146, 75, 25);
        DoCreate();
    }
    TGridFindOptions Options() const {
        TGridFindOptions o;
        o.Text = Text->Text();
        int c = Column->ItemIndex();
        o.Column = c >= 1 && c - 1 < static_cast<int>(columns_.size())
                       ? columns_[static_cast<std::size_t>(c - 1)]
                       : -1;
        o.Match = static_cast<TGridFindMatch>(std::clamp(Match->ItemIndex(), 0, 2));
        o.Direction = static_cast<TGridFindDirection>(std::clamp(Direction->ItemIndex(), 0, 2));
        o.MatchCase = MatchCase->Checked();
        return o;
    }
    TEdit* Text;
    TComboBox *Column, *Match, *Direction;
    TCheckBox* MatchCase;

private:
    std::vector<int> columns_;
};

} // namespace

bool TDBGridEh::ShowFindDialog() {
    TGridFindOptions o = lastFind_;
    TDBGridEhFindForm form(nullptr, *this, o);
    if (form.ShowModal() != mrOk) return false;
    if (FindText(form.Options())) return true;
    ShowMessage("Текст не найден.");
    return false;
}

} // namespace vcl
