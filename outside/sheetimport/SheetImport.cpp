// The stand-in of the spreadsheet import library `sheetimport` (libsheetimport.so). The spreadsheet it
// "reads" is the fixture file "sheetimport.rows" in the data root (UTF-8, fields separated by tabs): the
// first line the header (number, date as yyyymmdd, supplier text, basis), every further line one invoice
// line (position, name, unit, count, price, sum without VAT, VAT rate, VAT sum, sum with VAT; numbers with
// a point). Without the file the sheet is empty and nothing is written.
//
// LoadXLSDataToTempTable (application handle, mode, author, stock, layout kind, server, invoice id) runs
// with the caller's application handle. Its window "frmSheetImport" is headed "Режим работы с накладной
// формата ТОРГ-12" (layout 0) or "Режим работы с накладной формата Счета 1С" (layout 1). Mode 0 shows it
// modally; its button "Загрузить" runs the import. Mode 1 runs the import at once without showing it. The
// import's four steps (open the sheet, read the header, read the lines, write them) each report their
// own failure in a message and the next still runs; it writes one AA_TT_NAKLIST row (idn, idAvtor,
// IdStock and the header) and one AA_TT_NAKDET row per line (idn, idStock and the line), every text as an
// N'...' literal with its quotes doubled and every number parsed and written as we format it.
//
// Each call is first appended to "sheetimport.log" in the data root as one line
// "LoadXLSDataToTempTable|<mode>|<author>|<stock>|<layout>|<invoice id>|<server: 1 given, 0 none>|<the
// application handle while the call runs>"; a file
// "sheetimport.raise" makes the next call raise (and is removed), as a failing import does.

#include "common/entry/ModuleEntry.h"
#include "common/foundation/TmySQL_Work.h"

#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using common::TmySQL_Work;

std::mutex g_mutex;

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

// A number of the sheet as a literal we format; NULL for an empty or malformed cell.
std::string Number(const std::string& text) {
    const std::string t = rtl::Trim(text);
    double value = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return "NULL";
    std::ostringstream out;
    out.precision(15);
    out << value;
    return out.str();
}

std::string Field(const std::vector<std::string>& fields, std::size_t i) { return i < fields.size() ? fields[i] : ""; }

// A date cell yyyymmdd as a literal; NULL otherwise.
std::string Date(const std::string& text) {
    const std::string t = rtl::Trim(text);
    if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string::npos) return "NULL";
    return "'" + t + "'";
}

class Import {
public:
    Import(common::Server server, int author, int stock, std::string id)
        : author_(author), stock_(stock), id_(std::move(id)) {
        work_.SetRemoteServer(server);
    }
    void Run() {
        Step("Открытие файла", [this] { Open(); });
        Step("Чтение заголовка", [this] { ReadHeader(); });
        Step("Чтение позиций", [this] { ReadLines(); });
        Step("Запись накладной", [this] { Write(); });
    }

private:
    static void Step(const std::string& name, const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            vcl::ShowMessage(name + ": " + e.what());
        }
    }
    void Open() {
        std::ifstream in(os::DataRoot() / "sheetimport.rows", std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            rows_.push_back(line);
        }
    }
    void ReadHeader() {
        if (rows_.empty()) return;
        header_ = Split(rows_.front());
    }
    void ReadLines() {
        for (std::size_t i = 1; i < rows_.size(); ++i)
            if (!rtl::Trim(rows_[i]).empty()) lines_.push_back(Split(rows_[i]));
    }
    void Write() {
        if (!header_) return;
        const std::string id = TmySQL_Work::QuotedN(id_);
        std::string batch =
            "insert into dbo.AA_TT_NAKLIST (idn, idAvtor, IdStock, txNomberN, txDataN, txPostav, txOsnovanie) values (" +
            id + ", " + std::to_string(author_) + ", " + std::to_string(stock_) + ", " +
            TmySQL_Work::QuotedN(Field(*header_, 0)) + ", " + Date(Field(*header_, 1)) + ", " +
            TmySQL_Work::QuotedN(Field(*header_, 2)) + ", " + TmySQL_Work::QuotedN(Field(*header_, 3)) + ");\r\n";
        for (const auto& l : lines_)
            batch += "insert into dbo.AA_TT_NAKDET (idn, idStock, vNPP, vNameMat, vED, Counts, Price, vbesNDS, vNDSst, "
                     "vNDSsumm, vSumsNDS) values (" +
                     id + ", " + std::to_string(stock_) + ", " + Number(Field(l, 0)) + ", " +
                     TmySQL_Work::QuotedN(Field(l, 1)) + ", " + TmySQL_Work::QuotedN(Field(l, 2)) + ", " +
                     Number(Field(l, 3)) + ", " + Number(Field(l, 4)) + ", " + Number(Field(l, 5)) + ", " +
                     Number(Field(l, 6)) + ", " + Number(Field(l, 7)) + ", " + Number(Field(l, 8)) + ");\r\n";
        work_.ExecSQL(batch);
        if (work_.ErrorCount() > 0) throw rtl::Exception(work_.GetErrorText());
    }

    TmySQL_Work work_{nullptr};
    int author_, stock_;
    std::string id_;
    std::vector<std::string> rows_;
    std::optional<std::vector<std::string>> header_;
    std::vector<std::vector<std::string>> lines_;
};

void Load(int mode, int author, int stock, int layout, common::Server server, const std::string& id) {
    vcl::TForm form(nullptr);
    form.SetName("frmSheetImport");
    form.SetCaption(layout == 1 ? "Режим работы с накладной формата Счета 1С"
                                : "Режим работы с накладной формата ТОРГ-12");
    form.SetBounds(0, 0, 420, 120);
    auto* run = new vcl::TButton(&form);
    run->SetName("btnImport");
    run->SetParent(&form);
    run->SetBounds(10, 40, 120, 28);
    run->SetCaption("Загрузить");
    run->OnClick = [&](vcl::TObject*) {
        Import(server, author, stock, id).Run();
        form.SetModalResult(vcl::mrOk);
    };
    if (mode == 0)
        form.ShowModal();
    else
        Import(server, author, stock, id).Run();
}

} // namespace

CORVALT_MODULE_ENTRY void LoadXLSDataToTempTable(common::AppHandle app, int mode, int author, int stock, int layout,
                                                 common::Server server, common::Text id) {
    const std::string idText = id ? id : "";
    const vcl::TApplicationHandleScope scope(app);
    {
        std::lock_guard lock(g_mutex);
        std::ofstream out(os::DataRoot() / "sheetimport.log", std::ios::app | std::ios::binary);
        out << "LoadXLSDataToTempTable|" << mode << "|" << author << "|" << stock << "|" << layout << "|" << idText
            << "|" << (server ? "1" : "0") << "|" << vcl::Application->Handle() << "\n";
    }
    std::error_code ec;
    if (std::filesystem::remove(os::DataRoot() / "sheetimport.raise", ec))
        throw rtl::Exception("sheetimport: the sheet cannot be read");
    Load(mode, author, stock, layout, server, common::EntryText(id));
}
