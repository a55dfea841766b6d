// The imports' shared parts: the spreadsheet program, price cells and the staging table's lock.

#include "common/foundation/SpreadsheetImport.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"

#include <cstdlib>
#include <filesystem>

namespace common {

namespace {

// Every step of a call chain into the spreadsheet program passes through here, so a value that is
// not an object raises an error instead of leading to a null pointer.
com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

} // namespace

// The outer optional says whether the cell could be read, the inner one whether it held a price;
// callers must test them in that order.
std::optional<std::optional<double>> ParsePriceCell(const rtl::Variant& value, bool cutRoubles) {
    if (value.IsEmpty() || value.IsNull()) return std::optional<double>{};
    if (value.IsNumeric()) return std::optional<double>{value.AsDouble()};
    std::string raw = value.AsString();
    if (cutRoubles) {
        // "150 руб" is cut to "150 " and the blank goes below; a text that starts with "руб" ends
        // up as an empty price.
        if (const auto at = raw.find("руб"); at != std::string::npos) raw.resize(at);
    }
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == ' ' || c == '\t') continue;
        // In UTF-8 this blank takes two bytes, and both must be skipped together or a stray byte
        // would spoil the number.
        if (c == '\xC2' && i + 1 < raw.size() && raw[i + 1] == '\xA0') { // a no-break space
            ++i;
            continue;
        }
        // "1 200,50" becomes "1200.50" and reads as 1200.5, while "1,200.50" becomes "1.200.50"
        // and is refused, because parsing stops at the second point.
        text += c == ',' ? '.' : c;
    }
    if (text.empty()) return std::optional<double>{};
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed. The letters are barred because strtod also takes
    // hexadecimal, exponents, "inf" and "nan", so "1e5" is refused.
    if (end != text.c_str() + text.size() || text.find_first_of("xXpPeEnN") != std::string::npos) return std::nullopt;
    return std::optional<double>{v};
}

std::string ImportCellText(const rtl::Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return {};
    return value.AsString();
}

void PutImportText(data::TField& field, const rtl::Variant& value) {
    const std::string text = ImportCellText(value);
    if (text.empty())
        field.Clear();
    else
        field.SetAsString(text);
}

void SetImportPrice(data::TField& field, const std::optional<double>& price) {
    if (price)
        field.SetAsFloat(*price);
    else
        field.Clear();
}

bool ImportFileExists(const std::string& file) {
    std::error_code ec;
    // The overload with an error code makes a path that cannot be examined count as absent instead
    // of raising.
    return !file.empty() && std::filesystem::exists(std::filesystem::path(file), ec);
}

int ApplyStagedRows(data::TClientDataSet& ds) {
    if (ds.ChangeCount() == 0) return 0;
    // The -1 sets no limit on errors, so one refused row does not stop the others. Cancelling then
    // removes the refused rows from the change log, and a later call does not send them again.
    const int failed = ds.ApplyUpdates(-1);
    if (failed > 0) ds.CancelUpdates();
    return failed;
}

// ---- the lock of a staging table

TImportLock::TImportLock(std::string table, TmySQL_Work& worker) : table_(std::move(table)), worker_(worker) {}

TImportLock::~TImportLock() {
    // An exception leaving a destructor would end the program, so a failed release is swallowed.
    try {
        Release();
    } catch (const rtl::Exception&) {
    }
}

bool TImportLock::Take(const std::string& login) {
    // The key is made once and kept, so taking the lock again and releasing it both use the same
    // owner.
    if (owner_.empty()) owner_ = worker_.NewGUID();
    data::TClientDataSet ds;
    worker_.OpenQuery(TmySQL_Work::Lines({"declare @table_name nvarchar(128);", "declare @login nvarchar(100);",
                                          "declare @idOwner uniqueidentifier;",
                                          "set @table_name=" + TmySQL_Work::QuotedN(table_) + ";",
                                          "set @login=" + TmySQL_Work::QuotedN(login) + ";",
                                          "set @idOwner='" + owner_ + "';",
                                          "exec dbo.prsys_import_TakeLock @table_name,@login,@idOwner;"}),
                      "clImportLock", ds);
    // Without a result row nothing is known about the lock, so held_ keeps its earlier value and
    // the caller is told no.
    if (worker_.ErrorCount() > 0 || !ds.Active() || ds.IsEmpty()) {
        vcl::MessageDlg("Не удалось занять таблицу импорта " + table_ + ":\r\n" + worker_.GetErrorText(),
                        vcl::mtError, vcl::mbOK);
        return false;
    }
    held_ = ds.FieldByName("isTaken").AsInteger() == 1;
    if (!held_) {
        // The start time joins the message only when the database gives one.
        const auto& since = ds.FieldByName("dtLock");
        vcl::MessageDlg("Импорт в таблицу " + table_ + " уже выполняет пользователь " +
                            ds.FieldByName("login").AsString() +
                            (since.IsNull() ? std::string() : " (с " + rtl::FormatDateTime("dd.mm.yyyy hh:nn", since.AsDateTime()) + ")") +
                            ". Дождитесь окончания его импорта.",
                        vcl::mtWarning, vcl::mbOK);
    }
    return held_;
}

void TImportLock::Release() {
    if (!held_) return;
    // Cleared before the statement runs, so a release that raises is not repeated by the
    // destructor, and a second call does nothing.
    held_ = false;
    worker_.ExecSQL(TmySQL_Work::Lines({"declare @table_name nvarchar(128);", "declare @idOwner uniqueidentifier;",
                                        "set @table_name=" + TmySQL_Work::QuotedN(table_) + ";",
                                        "set @idOwner='" + owner_ + "';",
                                        "exec dbo.prsys_import_ReleaseLock @table_name,@idOwner;"}));
}

// ---- the spreadsheet program

TImportWorkbook::TImportWorkbook() {
    // A failed start only warns: the object exists with a null excel_, Started() is false and
    // OpenFirstSheet raises.
    try {
        excel_ = com::CreateOleObject("Excel.Application");
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("У вас скорее всего не установлен Excel!\r\n" + e.Message(), vcl::mtWarning, vcl::mbOK);
    }
}

TImportWorkbook::~TImportWorkbook() {
    if (!excel_) return;
    try {
        // The spreadsheet program is a separate process and may stay running unless it is told to
        // quit.
        excel_->Call("Quit");
    } catch (const rtl::Exception&) {
    }
}

std::shared_ptr<com::IDispatchObject> TImportWorkbook::OpenFirstSheet(const std::string& file) {
    if (!excel_) throw rtl::Exception("Excel.Application не создан");
    try {
        Obj(excel_->Get("Workbooks"))->Call("Open", {file});
    } catch (const rtl::Exception&) {
        // as the spreadsheet program would, the workbook is looked for by name below
    }
    // This lookup decides whether opening worked: "C:\in\price.xls" is sought as "price.xls", and
    // a workbook that is not open raises to the caller.
    auto book = Obj(excel_->Get("Workbooks", {rtl::ExtractFileName(file)}));
    return Obj(book->Get("WorkSheets", {1}));
}

int TImportWorkbook::RowCount(com::IDispatchObject& sheet) {
    // Counts the rows of the used range, the header included.
    return Obj(Obj(sheet.Get("UsedRange"))->Get("Rows"))->Get("Count").AsInteger();
}

rtl::Variant TImportWorkbook::Cell(com::IDispatchObject& sheet, int row, int column) {
    // Rows and columns count from 1, as in the spreadsheet program.
    return Obj(sheet.Get("Cells", {row, column}))->Get("Value");
}

} // namespace common
