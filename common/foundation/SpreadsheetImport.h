#pragma once
// What the imports from spreadsheets share: the workbook read through "Excel.Application" (first
// worksheet, row 1 a header), the price cells read as numbers, and the lock of a staging table.
//
// Every staging table (tmp_price_serv, tmp_price_mat, tmp_drugs, ...) is one table for all workstations,
// emptied at each import, so one import per table runs at a time: a window takes the table's row in
// tmp_import_locks (table, login, time, the window's own key) when it starts reading a file and gives it
// back after its final procedure or when it is freed. While another window holds it, reading and
// importing are refused with a message naming the holder.

#include "rtl/Variant.h"

#include <memory>
#include <optional>
#include <string>

namespace com {
class IDispatchObject;
}
namespace data {
class TClientDataSet;
class TField;
} // namespace data

namespace common {

class TmySQL_Work;

// The log line of a workbook whose first worksheet cannot be had (the error text follows).
inline constexpr const char* kImportSheetError =
    "_Sheet:=_XLS.Workbooks[ExtractFileName(self._fileName)].WorkSheets[1] ";

// A price cell as a number: numbers as they are, texts with a comma or a point as the decimal separator
// (blanks ignored); empty for an empty cell; nullopt for a text that is no number. With cutRoubles a text
// is read up to its first "руб" ("150 руб", "1 200,50руб.").
std::optional<std::optional<double>> ParsePriceCell(const rtl::Variant& value, bool cutRoubles = false);

// A cell as text: empty for an empty or null cell.
std::string ImportCellText(const rtl::Variant& value);
// The cell's text into a field; an empty text clears it.
void PutImportText(data::TField& field, const rtl::Variant& value);

// A price into a field; none clears it.
void SetImportPrice(data::TField& field, const std::optional<double>& price);
// True for a chosen file that exists.
bool ImportFileExists(const std::string& file);

// The posted rows of a staging dataset applied at once; rows the database refuses are dropped. Returns
// the refusals.
int ApplyStagedRows(data::TClientDataSet& ds);

// The lock of one staging table held by one window.
class TImportLock {
public:
    TImportLock(std::string table, TmySQL_Work& worker);
    ~TImportLock();
    // True when the window holds the table now; otherwise the holder is told in a message.
    bool Take(const std::string& login);
    void Release();
    bool Held() const { return held_; }

private:
    std::string table_;
    TmySQL_Work& worker_;
    std::string owner_;
    bool held_ = false;
};

// The spreadsheet program, owned by a window from creation to destruction (told to quit then). When it
// cannot be started the user is warned "У вас скорее всего не установлен Excel!" with the error.
class TImportWorkbook {
public:
    TImportWorkbook();
    ~TImportWorkbook();
    // Opens the file and gives its first worksheet; raises on failure.
    std::shared_ptr<com::IDispatchObject> OpenFirstSheet(const std::string& file);
    static int RowCount(com::IDispatchObject& sheet);
    static rtl::Variant Cell(com::IDispatchObject& sheet, int row, int column);
    bool Started() const { return excel_ != nullptr; }

private:
    std::shared_ptr<com::IDispatchObject> excel_;
};

} // namespace common
