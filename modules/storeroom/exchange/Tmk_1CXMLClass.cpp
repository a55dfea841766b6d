/*
 * Reads a supplier's invoice from a ZIP container, a single XML file or the system's own stock
 * document, and leaves the header in plain members and the goods lines in the Positions dataset.
 * For the first two, loading fills MainDocument, then ParseDocument works out which of three
 * layouts it holds, picks the matching attribute map and stores one row per goods element through
 * StoreValue. The own format skips the map and fills the rows directly. Failures inside travel as
 * exceptions up to the public entry points, which turn them into Loaded and LastError, so a caller
 * tests Loaded before it uses the header or the rows. Each step is also logged, and the log can go
 * to a view and a file.
 */
#include "modules/storeroom/exchange/Tmk_1CXMLClass.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Currency.h"
#include "rtl/Encoding.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "xml/XmlDocument.h"
#include "zip/Zip.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>

namespace storeroom {

namespace {

using F = data::TFieldType;
using T = TmkXMLDataType;

// An element along a path of child names; a missing step gives a null node (an empty element).
xml::Node Path(const xml::Node& from, std::initializer_list<const char*> steps) {
    // Lets callers name a deep element in one go and test only the end result: Attr and TryAttr
    // both treat a null node as a missing attribute.
    xml::Node n = from;
    for (const char* s : steps) {
        if (n.IsNull()) return n;
        n = n.Child(s);
    }
    return n;
}

// Reading an absent attribute is an error.
std::string Attr(const xml::Node& node, const char* name) {
    if (node.IsNull() || !node.HasAttribute(name))
        throw EInvoiceReadError(std::string("Нет атрибута \"") + name + "\" элемента \"" + node.Name() + "\"");
    return node.Attribute(name);
}

// Leaves value untouched when the attribute is absent, so callers that reuse a variable must clear
// it themselves. An attribute that is present but empty counts as found.
bool TryAttr(const xml::Node& node, const char* name, std::string& value) {
    if (node.IsNull() || !node.HasAttribute(name)) return false;
    value = node.Attribute(name);
    return true;
}

// Works byte by byte, which is fine for UTF-8 as long as both characters are ASCII: such bytes
// never occur inside a multi-byte letter.
std::string Replace(std::string s, char from, char to) {
    for (auto& c : s)
        if (c == from) c = to;
    return s;
}

// The bytes of a file of the workstation, refused past the limit.
std::string ReadFileBytes(const std::string& windowsPath, std::int64_t limit) {
    const auto file = os::MapPath(windowsPath);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw EInvoiceReadError("Не удалось открыть файл " + windowsPath);
    // The size is checked before anything is read, so an oversized file never reaches memory. The
    // shift by 20 turns bytes into megabytes for the message: 1048576 >> 20 is 1.
    if (static_cast<std::int64_t>(size) > limit)
        throw EInvoiceReadError("Файл " + windowsPath + " больше " + std::to_string(limit >> 20) + " МБ");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EInvoiceReadError("Не удалось открыть файл " + windowsPath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A document with a DOCTYPE is refused: no entity and no external reference is ever read.
void CheckNoDoctype(std::string_view bytes) {
    // Searches the raw bytes ahead of the parser, so a document with these words merely inside a
    // comment or a CDATA section is refused as well.
    if (bytes.find("<!DOCTYPE") != std::string_view::npos || bytes.find("<!ENTITY") != std::string_view::npos)
        throw EInvoiceReadError("Документ с объявлением DOCTYPE не принимается");
}

} // namespace

// ---- the map

TmkXMLParametr& TmkXMLParametrs::Add(std::string attr, std::string field, bool active, TmkXMLDataType type) {
    // OnChange fires for each entry, not once per map: SetVersion1 causes 16 calls, one from Clear
    // and 15 from Add. A handler may therefore see a half-built map.
    items_.push_back({std::move(attr), std::move(field), active, type});
    if (OnChange) OnChange();
    return items_.back();
}

void TmkXMLParametrs::Clear() {
    items_.clear();
    if (OnChange) OnChange();
}

// Map for format 1. Entries that are inactive, or whose field is empty or "___", are still read
// and logged by StoreValue but go to no column. CountCnt is typed Integer here, so a fractional
// quantity is not rounded as in the second map; it is logged and the field is cleared.
void TmkXMLParametrs::SetVersion1() {
    Clear();
    Add("НомТов", "idPosition", true, T::Integer);
    Add("НаимТов", "NameMaterial", true, T::String);
    Add("АртикулТов", "", false, T::String);
    Add("КодТов", "", false, T::String);
    Add("НаимЕдИзм", "NameEdism", true, T::String);
    Add("ОКЕИ_Тов", "___", false, T::String);
    Add("ВидУпак", "___", false, T::String);
    Add("Место", "___", false, T::Integer);
    Add("КолМест", "CountCnt", true, T::Integer);
    Add("НеттоПередано", "___", false, T::Integer);
    Add("Цена", "PriceMat", true, T::Currency);
    Add("СтБезНДС", "StoimBesNDS", true, T::Currency);
    Add("НалСт", "nalogST", true, T::String);
    Add("СумНДС", "SumNDS", true, T::Currency);
    Add("СтУчНДС", "StoimWithNDS", true, T::Currency);
}

// Map for formats 2 and 3. It has no entry for NameEdism, product_code or SumNDS: ParseBody takes
// the first two from a child element of the row, and SumNDS gets no value from these formats.
void TmkXMLParametrs::SetVersion2() {
    Clear();
    Add("НомСтр", "idPosition", true, T::Integer);
    Add("НаимТов", "NameMaterial", true, T::String);
    Add("ОКЕИ_Тов", "___", false, T::String);
    Add("КолТов", "CountCnt", true, T::Float);
    Add("ЦенаТов", "PriceMat", true, T::Currency);
    Add("СтТовБезНДС", "StoimBesNDS", true, T::Currency);
    Add("НалСт", "nalogST", true, T::String);
    Add("СтТовУчНал", "StoimWithNDS", true, T::Currency);
}

// ---- the reader

Tmk_1CXMLClass::Tmk_1CXMLClass(vcl::TComponent* owner)
    : vcl::TComponent(owner), OpenDialog(new vcl::TOpenDialog(this)),
      MainDocument(std::make_unique<xml::Document>()), ContainerDocument(std::make_unique<xml::Document>()),
      Positions(std::make_unique<data::TClientDataSet>("Positions")) {
    // Only a starting state, so that the map and the dataset are usable before the first load;
    // ParseBody picks the map again for each document.
    Parametrs.SetVersion1();
    CreatePositionsDataSet();
}

// Defined here because destroying the objects held by unique_ptr needs their complete types, which
// the includes above bring in.
Tmk_1CXMLClass::~Tmk_1CXMLClass() = default;

// Container descriptions may use either slash. The path is kept with backslashes, and
// LoadContainer converts entry names the same way before comparing.
void Tmk_1CXMLClass::SetMainFileName(const std::string& path) { MainFileName = Replace(path, '/', '\\'); }

// Rebuilds the dataset from nothing, so rows of an earlier load are gone afterwards. The string
// sizes given here are the limits to which StoreValue and ReadOwnFormat cut their text; change
// them together.
void Tmk_1CXMLClass::CreatePositionsDataSet() {
    auto& ds = *Positions;
    ds.Close();
    ds.FieldDefs().Clear();
    ds.IndexDefs().Clear();
    ds.FieldDefs().Add("idPosition", F::ftInteger);
    ds.FieldDefs().Add("NameMaterial", F::ftString, 250);
    ds.FieldDefs().Add("NameEdism", F::ftString, 50);
    ds.FieldDefs().Add("CountCnt", F::ftInteger);
    ds.FieldDefs().Add("PriceMat", F::ftCurrency);
    ds.FieldDefs().Add("nalogST", F::ftString, 50);
    ds.FieldDefs().Add("StoimBesNDS", F::ftCurrency);
    ds.FieldDefs().Add("SumNDS", F::ftCurrency);
    ds.FieldDefs().Add("StoimWithNDS", F::ftCurrency);
    ds.FieldDefs().Add("GTIN", F::ftString, 300);
    ds.FieldDefs().Add("product_code", F::ftString, 150);
    // The unique index makes a repeated position number fail at Post, which ends the load. As it
    // is also the active index, rows are walked by position number and not in file order.
    ds.IndexDefs().Add("s1", "idPosition", data::ixUnique);
    ds.CreateDataSet();
    ds.SetLogChanges(false);
    ds.SetIndexName("s1");
}

// The length test must come first: for a shorter name size() - 4 would wrap around and substr
// would throw.
bool Tmk_1CXMLClass::HasZipExtension(const std::string& fileName) {
    return fileName.size() >= 4 && LatinLower(fileName.substr(fileName.size() - 4)) == ".zip";
}

// Changes only A to Z, leaving the bytes of Cyrillic letters alone. File names compared through it
// therefore ignore case for Latin letters but must agree exactly in Cyrillic ones.
std::string Tmk_1CXMLClass::LatinLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// ---- the log

void Tmk_1CXMLClass::AddLog(const std::string& text) {
    // New lines go to the front, so the view, the file and the clipboard all show the latest step
    // first. In the format "nn" stands for minutes.
    LogLines.push_front(rtl::FormatDateTime("hh:nn:ss", rtl::Now()) + " > " + text);
    // while a document is parsed the view is shown once at the end (every line would lay the whole log
    // out again)
    if (!LogView || parsing_) return;
    ShowLogView();
}

// Must not let an exception out: it also runs from the destructor of the guard in ParseDocument,
// where an escaping exception would end the program.
void Tmk_1CXMLClass::ShowLogView() {
    if (!LogView) return;
    try {
        LogView->SetText(LogText());
    } catch (...) {
        // the view only shows the log
    }
}

std::string Tmk_1CXMLClass::LogText() const {
    std::string out;
    for (const auto& l : LogLines) out += l + "\r\n";
    return out;
}

// Writes the whole log again on each call, replacing the file; an empty LogFileName turns this
// off. Errors are shown and not thrown, because ParseDocument calls this while handling another
// exception that must still reach its caller.
void Tmk_1CXMLClass::SaveLog() {
    if (LogFileName.empty()) return;
    try {
        const auto file = os::MapPath(LogFileName);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out) throw rtl::Exception("Не удалось записать файл " + LogFileName);
        out << rtl::Utf8ToCp1251(LogText());
        if (!out) throw rtl::Exception("Не удалось записать файл " + LogFileName);
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
    }
}

// ---- loading

void Tmk_1CXMLClass::LoadMainDocument(std::string_view bytes) {
    // Every way of loading an invoice passes through here, including the entry unpacked from a
    // container, so the size limit and the DOCTYPE check apply to all of them. Parser errors are
    // rethrown as EInvoiceReadError.
    if (static_cast<std::int64_t>(bytes.size()) > Limits.maxFileSize)
        throw EInvoiceReadError("Документ больше " + std::to_string(Limits.maxFileSize >> 20) + " МБ");
    CheckNoDoctype(bytes);
    try {
        MainDocument->LoadFromText(bytes);
    } catch (const xml::EXmlError& e) {
        throw EInvoiceReadError(e.what());
    }
}

// Goes over the entries twice because their order in the archive is not fixed: the first pass
// finds meta.xml and learns the invoice's path from it, the second loads the entry with that path.
// Either one missing is an error.
void Tmk_1CXMLClass::LoadContainer(const std::vector<std::uint8_t>& bytes) {
    if (static_cast<std::int64_t>(bytes.size()) > Limits.maxFileSize)
        throw EInvoiceReadError("Архив больше " + std::to_string(Limits.maxFileSize >> 20) + " МБ");
    zip::ZipLimits limits;
    limits.maxEntrySize = Limits.maxEntrySize;
    limits.maxTotalSize = Limits.maxContainerTotal;
    limits.maxEntries = Limits.maxContainerEntries;
    try {
        const auto archive = zip::ZipArchive::FromBytes(bytes, limits);
        std::int64_t total = 0;
        // Counts the unpacked size of each entry actually read against one common total, so
        // meta.xml and the invoice share the limit.
        auto read = [&](const std::string& name) {
            auto data = archive.Read(name);
            total += static_cast<std::int64_t>(data.size());
            if (total > Limits.maxContainerTotal) throw EInvoiceReadError("Архив распаковывается больше допустимого");
            return std::string(data.begin(), data.end());
        };
        bool described = false;
        for (const auto& e : archive.Entries()) {
            // The full entry name is compared, so a meta.xml inside a folder of the archive is not
            // taken. If several entries match, the path from the last one is used.
            if (e.isDirectory || LatinLower(e.name) != "meta.xml") continue;
            const std::string text = read(e.name);
            CheckNoDoctype(text);
            ContainerDocument->LoadFromText(text);
            // A missing step anywhere on this path gives a null node, which Attr then reports as a
            // missing Path attribute.
            const xml::Node image =
                Path(ContainerDocument->Root(), {"DocFlow", "Documents", "Document", "Files", "MainImage"});
            const std::string path = Attr(image, "Path");
            AddLog("Файл -> " + path);
            SetMainFileName(path);
            described = true;
        }
        if (!described) throw EInvoiceReadError("В архиве нет описания meta.xml");
        // Both sides get the same slashes and Latin lower case. A described path "1/Doc.XML"
        // becomes "1\doc.xml", which matches an entry named "1/doc.xml".
        const std::string wanted = LatinLower(MainFileName);
        bool found = false;
        for (const auto& e : archive.Entries()) {
            if (e.isDirectory || LatinLower(Replace(e.name, '/', '\\')) != wanted) continue;
            LoadMainDocument(read(e.name));
            found = true;
        }
        if (!found) throw EInvoiceReadError("В архиве нет файла " + MainFileName);
    } catch (const zip::EZipError& e) {
        throw EInvoiceReadError(e.what());
    } catch (const xml::EXmlError& e) {
        throw EInvoiceReadError(e.what());
    }
}

// Variant without a file dialog, for bytes already in memory. quiet_ keeps ParseBody from showing
// its format message, and a failure is reported through the result and LastError instead of a
// message box here.
bool Tmk_1CXMLClass::ReadContainer(const std::vector<std::uint8_t>& bytes) {
    quiet_ = true;
    Loaded = false;
    LastError.clear();
    try {
        LoadContainer(bytes);
        ParseDocument();
        Loaded = true;
    } catch (const std::exception& e) {
        LastError = e.what();
        AddLog("Ошибка: " + LastError);
    }
    quiet_ = false;
    return Loaded;
}

// Same contract as ReadContainer, but the bytes are the invoice itself, so MainFileName is left as
// it was.
bool Tmk_1CXMLClass::ReadXML(std::string_view bytes) {
    quiet_ = true;
    Loaded = false;
    LastError.clear();
    try {
        LoadMainDocument(bytes);
        ParseDocument();
        Loaded = true;
    } catch (const std::exception& e) {
        LastError = e.what();
        AddLog("Ошибка: " + LastError);
    }
    quiet_ = false;
    return Loaded;
}

bool Tmk_1CXMLClass::ReadOwnFormat(std::string_view bytes) {
    Loaded = false;
    LastError.clear();
    try {
        LoadMainDocument(bytes);
        const xml::Node root = MainDocument->Root();
        // Checks the root name before taking any header value, so a foreign document fails without
        // changing the header members.
        if (root.IsNull() || root.Name() != "stockdocument")
            throw EInvoiceReadError("Это не документ склада (нет stockdocument)");
        DocNumber = root.Attribute("nb");
        SupplierName = root.Attribute("supplier");
        SupplierINN = root.Attribute("inn");
        SupplierKPP = root.Attribute("kpp");
        rtl::TDateTime date;
        if (!rtl::TryStrToDate(root.Attribute("dt"), date))
            throw EInvoiceReadError("'" + root.Attribute("dt") + "' is not a valid date");
        DocDate = date;
        // Zero marks the own format; ParseBody gives 1 to 3 to the layouts it recognises.
        FormatVersion = 0;
        CreatePositionsDataSet();
        auto& p = *Positions;
        // Takes a point or a comma as the decimal separator, and empty text as zero: "12.50" is
        // converted as "12,50". Other unreadable text ends the load.
        auto currency = [](const std::string& text) {
            rtl::Currency c;
            if (!rtl::TryStrToCurr(Replace(text.empty() ? std::string("0") : text, '.', ','), c))
                throw EInvoiceReadError("'" + text + "' is not a valid floating point value");
            return c;
        };
        int count = 0;
        for (const xml::Node& line : root.Children("line")) {
            if (++count > Limits.maxPositions) throw EInvoiceReadError("Слишком много позиций");
            std::int32_t n = 0;
            if (!rtl::TryStrToInt(line.Attribute("n"), n)) throw EInvoiceReadError("'" + line.Attribute("n") + "' is not a valid integer value");
            double quantity = 0;
            const std::string countText = line.Attribute("count");
            // The finite test is needed because a NaN would pass the range comparison. The range
            // keeps the later cast within 32 bits: 2147483646.6 is accepted and rounds to
            // 2147483647, which still fits.
            if (!rtl::TryStrToFloat(Replace(countText, '.', ','), quantity) || !std::isfinite(quantity) ||
                std::fabs(quantity) >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
                throw EInvoiceReadError("'" + countText + "' is not a valid floating point value");
            const rtl::Currency sum = currency(line.Attribute("sum"));
            // The position number, quantity and sum are converted before this point, but the price
            // is converted after it. A bad price therefore leaves an open row, which the handler
            // below cancels.
            p.Append();
            p.FieldByName("idPosition").SetAsInteger(n);
            p.FieldByName("NameMaterial").SetAsString(rtl::Copy(line.Attribute("name"), 1, 250));
            p.FieldByName("NameEdism").SetAsString(rtl::Copy(line.Attribute("unit"), 1, 50));
            // In the default rounding mode halves go to the even number: 2.5 is stored as 2 and
            // 3.5 as 4.
            p.FieldByName("CountCnt").SetAsInteger(static_cast<std::int32_t>(std::nearbyint(quantity)));
            p.FieldByName("PriceMat").SetAsCurrency(currency(line.Attribute("price")));
            p.FieldByName("nalogST").SetAsString(rtl::Copy(line.Attribute("tax"), 1, 50));
            // The line carries a single sum, so it is stored both without and with tax, and the
            // tax sum becomes zero.
            p.FieldByName("StoimBesNDS").SetAsCurrency(sum);
            p.FieldByName("SumNDS").SetAsCurrency(currency({}));
            p.FieldByName("StoimWithNDS").SetAsCurrency(sum);
            p.FieldByName("GTIN").SetAsString(rtl::Copy(line.Attribute("gtin"), 1, 300));
            p.FieldByName("product_code").SetAsString(rtl::Copy(line.Attribute("product_code"), 1, 150));
            p.Post(); // a second line of the same number fails the unique index
        }
        Loaded = true;
    } catch (const std::exception& e) {
        LastError = e.what();
        AddLog("Ошибка: " + LastError);
        // After a failure no rows remain, not even those of an earlier load when the root or the
        // date was wrong. The inner catch keeps a cleanup error from replacing the one in
        // LastError.
        if (Positions->Active()) {
            try {
                Positions->Cancel();
                Positions->EmptyDataSet();
            } catch (const std::exception&) {
            }
        }
    }
    return Loaded;
}

// A cancelled dialog, a file that does not exist or a wrong extension returns before LastError is
// cleared, so Loaded is the flag that tells whether there is an invoice.
void Tmk_1CXMLClass::OpenZipContainer() {
    Loaded = false;
    OpenDialog->SetInitialDir(os::ProgramFolder().string());
    OpenDialog->SetDefaultExt("zip");
    OpenDialog->SetFilter("Накладные Архивы |*.zip");
    if (!OpenDialog->Execute()) return;
    const std::string name = OpenDialog->FileName();
    if (!os::FileExists(name)) return;
    if (!HasZipExtension(name)) {
        vcl::MessageDlg("Файл должен быть в формате архива *.zip", vcl::mtWarning, vcl::mbOK);
        return;
    }
    LastError.clear();
    try {
        const std::string bytes = ReadFileBytes(name, Limits.maxFileSize);
        LoadContainer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        // The copy is written before parsing so that it also exists for a document that then
        // fails. It has one fixed name, so each container replaces the previous copy, and a
        // failure to write it is only logged and does not stop the import.
        try {
            const auto copy = os::MapPath("c:\\corvalt\\logs\\test.xml");
            std::filesystem::create_directories(copy.parent_path());
            MainDocument->SaveToFile(copy);
        } catch (const std::exception& e) {
            AddLog(std::string("Копия документа не записана: ") + e.what());
        }
        ParseDocument();
        Loaded = true;
    } catch (const std::exception& e) {
        Loaded = false;
        LastError = e.what();
        AddLog("Ошибка: " + LastError);
        // the log goes to the clipboard only when asked for
        if (vcl::MessageDlg(std::string("Ошибка парсинга :") + e.what() + ". Скопировать лог в буффер?",
                            vcl::mtError, vcl::mbYes | vcl::mbNo) == vcl::mrYes)
            vcl::Clipboard().SetAsText(LogText());
    }
}

// The reading steps match ReadXML, but quiet_ stays off and errors are shown to the user.
void Tmk_1CXMLClass::OpenXMLFile() {
    Loaded = false;
    OpenDialog->SetTitle("Выберите xml файл формата 1С ");
    if (!OpenDialog->Execute()) return;
    const std::string name = OpenDialog->FileName();
    if (!os::FileExists(name)) return;
    LastError.clear();
    try {
        LoadMainDocument(ReadFileBytes(name, Limits.maxFileSize));
        ParseDocument();
        Loaded = true;
    } catch (const std::exception& e) {
        Loaded = false;
        LastError = e.what();
        AddLog("Ошибка: " + LastError);
        vcl::ShowMessage(e.what());
        // Needed in addition to the save in ParseDocument: that one runs before the error line
        // above is added, and a file refused while loading never gets that far.
        SaveLog();
    }
}

// ---- parsing

void Tmk_1CXMLClass::StoreValue(const TmkXMLParametr& p, const xml::Node& position, bool logAbsent) {
    // Copies one attribute into the current row, which the caller must have appended. An absent
    // attribute continues as empty text, so its effect depends on the type: a string becomes
    // empty, a currency becomes zero, and an integer or float field is cleared.
    AddLog("Старт параметра " + p.AttrName);
    std::string value;
    if (!TryAttr(position, p.AttrName.c_str(), value)) {
        value.clear();
        if (logAbsent) AddLog("===ERROR=== Вероятно отсутствует параметр:  " + p.AttrName);
    }
    AddLog(p.AttrName + " = " + value);
    if (p.Active && !p.FieldName.empty() && p.FieldName != "___") {
        auto& field = Positions->FieldByName(p.FieldName);
        switch (p.DataType) {
        case T::String:
            AddLog("<string>" + value);
            if (static_cast<int>(rtl::Length(value)) > field.Size()) value = rtl::Copy(value, 1, field.Size());
            field.SetAsString(value);
            break;
        case T::Integer: {
            std::int32_t n = 0;
            // An unreadable whole number is logged and leaves the field empty without stopping the
            // load. "10.0" is such a case, as the text must be a plain integer.
            if (rtl::TryStrToInt(Replace(value, '.', ','), n))
                field.SetAsInteger(n);
            else {
                AddLog("Ошибка -Ю '" + value + "' is not a valid integer value");
                field.Clear();
            }
            break;
        }
        case T::Float: {
            double d = 0;
            // a float kept in the integer column goes to the nearest whole number, halves to the even one
            if (rtl::TryStrToFloat(Replace(value, '.', ','), d) && std::isfinite(d) &&
                std::fabs(d) < static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
                // The float entry in the maps is the quantity, whose column is an integer, so
                // "2.5" ends up as 2 and "3.5" as 4.
                if (field.DataType() == F::ftInteger)
                    field.SetAsInteger(static_cast<std::int32_t>(std::nearbyint(d)));
                else
                    field.SetAsFloat(d);
            } else {
                AddLog("Ошибка преобразования формата  '" + value + "' is not a valid floating point value");
                field.Clear();
            }
            break;
        }
        case T::Currency: {
            // Money is stricter than the other numbers: absent or empty text counts as zero, but
            // text that cannot be converted ends the whole load, so no row is kept with a lost
            // amount.
            if (value.empty()) value = "0";
            rtl::Currency c;
            if (!rtl::TryStrToCurr(Replace(value, '.', ','), c))
                throw EInvoiceReadError("'" + value + "' is not a valid floating point value");
            field.SetAsCurrency(c);
            break;
        }
        }
    }
    AddLog("Стоп параметра " + p.AttrName);
}

void Tmk_1CXMLClass::ReadSupplier() {
    // Relies on FormatVersion being set already, since the supplier sits in a different place in
    // format 1. The node that gave the name is also the one the tax numbers are read from.
    AddLog("Читаем поставщика услуг ... ");
    const xml::Node doc = MainDocument->Root().Child("Документ");
    xml::Node supplier;
    if (FormatVersion == 1) {
        supplier = Path(doc, {"СвДокПТПрКроме", "СвДокПТПр", "СодФХЖ1", "ГрузОтпр", "ИдСв", "СвОрг", "СвЮЛ"});
        SupplierName = Attr(supplier, "НаимОрг");
    } else {
        supplier = Path(doc, {"СвСчФакт", "СвПрод", "ИдСв", "СвЮЛУч"});
        // A company is tried first; without its name attribute the supplier is read as an
        // entrepreneur, and supplier is pointed at that element for the lookups below.
        if (TryAttr(supplier, "НаимОрг", SupplierName)) {
            AddLog("Прочитали поставщика услуг НаимОрг = " + SupplierName);
        } else {
            AddLog("Не могу вытащить наименование организации...");
            supplier = Path(doc, {"СвСчФакт", "СвПрод", "ИдСв", "СвИП"});
            // an entrepreneur gets the name parts that are there
            const xml::Node fio = supplier.Child("ФИО");
            std::string name = "ИП";
            // Empty or absent parts are skipped without leaving double spaces: a surname "А" and a
            // first name "Б" with no patronymic give "ИП А Б".
            for (const char* part : {"Фамилия", "Имя", "Отчество"}) {
                std::string v;
                if (TryAttr(fio, part, v) && !v.empty()) name += " " + v;
            }
            SupplierName = name;
            AddLog("Прочитали поставщика услуг " + SupplierName);
        }
    }
    // One of the two INN attributes is required, and the load ends without it. The КПП may be
    // absent, as an entrepreneur has none, and is then stored empty.
    if (TryAttr(supplier, "ИННЮЛ", SupplierINN))
        AddLog("Прочитали ИННЮЛ " + SupplierINN);
    else if (TryAttr(supplier, "ИННФЛ", SupplierINN))
        AddLog("Прочитали ИННФЛ " + SupplierINN);
    else
        throw EInvoiceReadError("Нет ИНН поставщика (\"ИННЮЛ\" или \"ИННФЛ\")");
    if (!TryAttr(supplier, "КПП", SupplierKPP)) SupplierKPP.clear();
    SaveLog();
}

void Tmk_1CXMLClass::ParseDocument() {
    // A guard object, so that the log view is switched on again and refreshed once on both the
    // normal and the failing way out.
    struct Parsing {
        Tmk_1CXMLClass& r;
        ~Parsing() {
            r.parsing_ = false;
            r.ShowLogView();
        }
    } parsing{*this};
    parsing_ = true;
    try {
        ParseBody();
    } catch (...) {
        // the file holds every step up to the error
        SaveLog();
        // Drops only the row being filled. Rows posted before the error stay in Positions, which
        // is why the rows mean nothing unless Loaded is true.
        if (Positions->State() != data::TDataSetState::dsBrowse) Positions->Cancel();
        throw;
    }
}

void Tmk_1CXMLClass::ParseBody() {
    // Clears the rows and header of the previous invoice first, so that a document failing halfway
    // cannot show an old supplier or number beside new data.
    auto& ds = *Positions;
    if (!ds.Active()) CreatePositionsDataSet();
    ds.EmptyDataSet();
    DocDate = rtl::TDateTime();
    SupplierName.clear();
    SupplierINN.clear();
    SupplierKPP.clear();
    DocNumber.clear();
    FormatVersion = 0;
    AddLog("Начало парсинга документа.");
    const xml::Node root = MainDocument->Root();
    if (root.IsNull()) throw EInvoiceReadError("Документ пуст");
    AddLog(root.Children().empty() ? "Err Дочерние узлы найдены" : "Дочерние узлы найдены");
    std::string v;
    if (TryAttr(root, "ВерсПрог", v))
        AddLog("Версия программы: " + v);
    else
        AddLog("Версия программы: нет атрибута ВерсПрог");
    if (TryAttr(root, "ВерсФорм", v)) AddLog("[ВерсФорм]=\"" + v + "\"");

    AddLog("Пишем узел [Документ]");
    const xml::Node doc = root.Child("Документ");
    const xml::Node ident = Path(doc, {"СвДокПТПрКроме", "СвДокПТПр", "ИдентДок"});
    const xml::Node invoice = doc.IsNull() ? xml::Node() : doc.Child("СвСчФакт");
    std::string dateText;
    // The layout is recognised by which date attribute exists, tried in this order. The last
    // attempt uses Attr, so a document with none of the three dates ends the load here.
    if (TryAttr(ident, "ДатаДокПТ", dateText)) {
        FormatVersion = 1;
    } else {
        AddLog("Это не 1 формат ERROR Нет атрибута ДатаДокПТ");
        AddLog("новый формат ");
        if (TryAttr(invoice, "ДатаСчФ", dateText)) {
            FormatVersion = 2;
            AddLog("Результат - прочитали дату " + dateText);
        } else {
            AddLog("Это не 1,2 формат ERROR Нет атрибута ДатаСчФ");
            dateText = Attr(invoice, "ДатаДок");
            DocNumber = Attr(invoice, "НомерДок");
            FormatVersion = 3;
            AddLog("Документ : " + DocNumber + " от " + dateText);
        }
    }
    AddLog("Версия _1C_xmlFileVersion : " + std::to_string(FormatVersion));
    // The reader can be used for several documents of different layouts, so the map is chosen
    // again each time. It must be in place before the rows are read. Format 3 differs from 2 only
    // in its date and number attributes and shares the map and the table.
    if (FormatVersion == 1) {
        Parametrs.SetVersion1();
    } else {
        if (FormatVersion == 2) AddLog("готовим pr_Prepear_1CParametrs_2Variant");
        Parametrs.SetVersion2();
    }
    rtl::TDateTime date;
    if (!rtl::TryStrToDate(dateText, date)) throw EInvoiceReadError("'" + dateText + "' is not a valid date");
    DocDate = date;
    if (FormatVersion == 1) {
        DocNumber = Attr(ident, "НомДокПТ");
    } else if (FormatVersion == 2) {
        DocNumber = Attr(invoice, "НомерСчФ");
        AddLog("Номер документа " + DocNumber);
    } else {
        AddLog("Номер документа " + DocNumber);
    }
    ReadSupplier();

    const xml::Node table =
        FormatVersion == 1 ? Path(doc, {"СвДокПТПрКроме", "СодФХЖ2"}) : Path(doc, {"ТаблСчФакт"});
    if (FormatVersion != 1) AddLog("Версия файла 2 - [ТаблСчФакт] ");
    const auto children = table.Children();
    AddLog("Грузим материалы. Всего позиций:" + std::to_string(children.size()));
    // Shown only when the user opened the file through a dialog; the Read methods set quiet_ and
    // skip it.
    if (FormatVersion == 1 && !quiet_) vcl::ShowMessage("ФОРМАТ 1");
    if (FormatVersion != 1) AddLog("Старт 2|3 варианта обхода данных");
    const char* rowName = FormatVersion == 1 ? "СвТов" : "СведТов";
    // index counts all children of the table, rows only the goods elements. With a goods row,
    // another element and a second goods row, the last one has index 3 and rows 2. Log lines and
    // error messages use index, the limit uses rows.
    int index = 0, rows = 0;
    for (const auto& position : children) {
        ++index;
        if (position.Name() != rowName) continue;
        if (++rows > Limits.maxPositions)
            throw EInvoiceReadError("Позиций больше " + std::to_string(Limits.maxPositions));
        AddLog("Запись " + std::to_string(index) + " Колонок:  " + std::to_string(Parametrs.Count()));
        ds.Append();
        // Stores a code only if the extra-information element identifies itself exactly as GTIN
        // and also has a value; otherwise the field stays unset.
        auto readGtin = [&] {
            const xml::Node info = position.Child("ИнфПолФХЖ2");
            std::string id, value;
            if (TryAttr(info, "Идентиф", id) && id == "GTIN" && TryAttr(info, "Значен", value)) {
                ds.FieldByName("GTIN").SetAsString(rtl::Copy(value, 1, 300));
                AddLog("Найден индентификатор маркировки GTIN = " + value);
            }
        };
        const bool hasChildren = !position.Children().empty();
        if (FormatVersion == 1) {
            if (hasChildren) readGtin();
            for (const auto& p : Parametrs) StoreValue(p, position, false);
        } else {
            // Unlike format 1, absent attributes are logged as probable errors here, though the
            // row is still kept.
            for (const auto& p : Parametrs) StoreValue(p, position, true);
            AddLog("Записали все параметры !!!  Ряд " + std::to_string(index));
            if (hasChildren) {
                // For formats 2 and 3 this is the only source of the unit name. The product code
                // is looked up only when the unit name is present.
                const xml::Node more = position.Child("ДопСведТов");
                std::string value;
                if (TryAttr(more, "НаимЕдИзм", value)) {
                    ds.FieldByName("NameEdism").SetAsString(rtl::Copy(value, 1, 50));
                    if (TryAttr(more, "КодТов", value)) {
                        ds.FieldByName("product_code").SetAsString(rtl::Copy(value, 1, 150));
                        AddLog("Код товара = " + value);
                    }
                }
                readGtin();
            }
        }
        AddLog("постим");
        // A repeated position number surfaces here through the unique index. The row is cancelled
        // and the error is given its position, then the whole load stops; the row is not skipped.
        try {
            ds.Post();
        } catch (const std::exception& e) {
            ds.Cancel();
            throw EInvoiceReadError(std::string("Позиция ") + std::to_string(index) + ": " + e.what());
        }
        AddLog("Пропостили переходим ");
    }
    AddLog("Выполнили полностью ");
    SaveLog();
    // Leaves the cursor on the lowest position number, ready for a caller that walks the rows.
    ds.First();
}

} // namespace storeroom
