/*
 * Moves a document kind between the cfg_ tables and a byte string of four length-prefixed data
 * packets. The column lists at the top drive both directions: they shape the packets on export,
 * are compared with the packets on import and name the columns of the INSERT statements.
 * ExportKind and ImportKind share KindCode, RootPageId and FileBuffer, and both find stored pages
 * through PageIds. A caller sets KindCode before an export, or FileBuffer before an import, and
 * reads Refused after an import. ReadKindFile needs no database, so a damaged file raises before
 * any statement is sent.
 */
#include "modules/formsmith/kinds/TTableInfoSee.h"

#include "modules/formsmith/fields/KindNames.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

namespace formsmith {

using common::TmySQL_Work;

namespace {

using K = TKindColumn;

// Order and types here are part of the file format: ReadKindFile compares a packet with this list
// position by position, so a moved, added or retyped column makes files written earlier
// unreadable. ImportKind also takes TNN from this list by its index, 6.
const std::vector<TKindColumn> kKindRow = {
    {"HH_DOC_CODE", K::Text, 5},     {"HH_DOC_NAME", K::Text, 50},  {"HH_DOC_CONTEXT", K::Text, 100},
    {"TypObject", K::Text, 50},      {"EnableDo", K::Boolean, 0},   {"IsUser", K::Boolean, 0},
    {"TNN", K::Text, 50},            {"IDOTCHET", K::Integer, 0},   {"IDGR_DOC", K::Integer, 0},
    {"H_DIAGNOS", K::Boolean, 0},    {"H_DOPOL", K::Boolean, 0},    {"H_PRINT", K::Boolean, 0},
    {"H_NAPRAV", K::Boolean, 0},     {"H_USLUG", K::Boolean, 0},    {"H_BILLS", K::Boolean, 0},
    {"H_RECOMEND", K::Boolean, 0},   {"H_VACTIN", K::Boolean, 0},   {"H_DOCS", K::Boolean, 0},
    {"Hdc_vis", K::Boolean, 0},      {"Hdc_make", K::Boolean, 0},   {"Has_vis", K::Boolean, 0},
    {"Has_make", K::Boolean, 0},     {"Hlv_vis", K::Boolean, 0},    {"Hlv_make", K::Boolean, 0},
    {"Hslu", K::Boolean, 0},         {"Hprognos", K::Boolean, 0},   {"IDGR", K::Boolean, 0},
    {"IDGUID", K::Text, 200},        {"HCdiag", K::Boolean, 0},     {"Hdlab", K::Boolean, 0},
    {"CNTFIELDS", K::Integer, 0},    {"isus", K::Boolean, 0},       {"realq", K::Blob, 0},
    {"realhtmlq", K::Blob, 0},       {"h_monitors", K::Boolean, 0}, {"h_control_diag", K::Boolean, 0},
    {"h_recomkorm", K::Boolean, 0},  {"h_control", K::Boolean, 0},  {"h_sheetWait", K::Boolean, 0},
    {"idFormVersion", K::Integer, 0}};

// The 250 given for dfmsee limits nothing: NewSection and CopyRow use the size of Text columns
// only.
const std::vector<TKindColumn> kPages = {{"idf", K::Text, 150},        {"idf_p", K::Text, 150},
                                         {"namef", K::Text, 150},      {"havechildren", K::Boolean, 0},
                                         {"dfmsee", K::Blob, 250},     {"isgroup", K::Boolean, 0},
                                         {"id", K::Integer, 0},        {"isdefault", K::Boolean, 0}};

const std::vector<TKindColumn> kFields = {
    {"HH_DOC_CODE", K::Text, 5},      {"HH_NAMEFIELD", K::Text, 30},     {"HH_DISCRFIELD", K::Text, 100},
    {"HH_TYPE", K::Integer, 0},       {"HH_SIZE", K::Integer, 0},        {"HH_SPR", K::Integer, 0},
    {"HH_SPR_KEY", K::Text, 30},      {"HH_SPR_LIST", K::Text, 30},      {"HH_KIND", K::Text, 1},
    {"HH_GETVALFROM", K::Text, 30},   {"HH_SPR_DOPPAR", K::Text, 30},    {"IDOBJ", K::Integer, 0},
    {"IDSPR", K::Text, 250},          {"iscontrol", K::Boolean, 0},      {"IDDDDD", K::Text, 250},
    {"isHaveNorms", K::Boolean, 0},   {"idTypeNorms", K::Integer, 0},    {"isHaveEdism", K::Boolean, 0},
    {"NameEdismLab", K::Text, 50},    {"idPosition", K::Integer, 0},     {"idPageDocument", K::Text, 150},
    {"xLeftElement", K::Integer, 0},  {"xTopElement", K::Integer, 0},    {"xEditWidth", K::Integer, 0},
    {"idTypeElement", K::Integer, 0}, {"xEditHeight", K::Integer, 0},    {"isNotPrint", K::Boolean, 0},
    {"isSeeAlways", K::Boolean, 0},   {"id_element", K::Text, 150},      {"isNotSeeCaption", K::Boolean, 0}};

// The code column is spelled in lower case here and is 10 wide, against 5 in the other lists;
// ReadKindFile chooses the spelling by section.
const std::vector<TKindColumn> kElements = {
    {"id_element", K::Text, 150},    {"hh_doc_code", K::Text, 10},     {"name_element", K::Text, 50},
    {"tx_caption", K::Text, 150},    {"idPageDocument", K::Text, 150}, {"idPosition", K::Integer, 0},
    {"xLeftElement", K::Integer, 0}, {"xTopElement", K::Integer, 0},   {"xWidthElement", K::Integer, 0},
    {"xHeightElement", K::Integer, 0}, {"StyleElement", K::Blob, 0},  {"id_element_p", K::Text, 150}};

// Indexed by section number, in the same order as KindFileColumns; the names appear in the
// messages of ReadKindFile.
const char* const kSectionNames[4] = {"строка документа", "страницы", "описания полей", "элементы"};

data::TFieldType TypeOf(const TKindColumn& c) {
    switch (c.Type) {
    case K::Text: return data::TFieldType::ftString;
    case K::Integer: return data::TFieldType::ftInteger;
    case K::Boolean: return data::TFieldType::ftBoolean;
    case K::Blob: return data::TFieldType::ftBlob;
    }
    // Reached only when Type holds a value outside the enum.
    return data::TFieldType::ftUnknown;
}

// Makes an empty in-memory set whose fields follow the column list exactly, which is what lets
// ReadKindFile accept the packet saved from it.
std::unique_ptr<data::TClientDataSet> NewSection(int section) {
    auto ds = std::make_unique<data::TClientDataSet>();
    for (const auto& c : KindFileColumns(section)) ds->FieldDefs().Add(c.Name, TypeOf(c), c.Type == K::Text ? c.Size : 0);
    ds->CreateDataSet();
    return ds;
}

// A GUID as the file and the statements compare it: upper case, no braces.
std::string Key(std::string text) {
    // One brace is taken off at each end if present, so "{ab-1}" and "AB-1" both become "AB-1".
    // The letters go through unsigned char because toupper is undefined for negative values.
    if (!text.empty() && text.front() == '{') text.erase(0, 1);
    if (!text.empty() && text.back() == '}') text.pop_back();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    return text;
}

// Copies the section's columns of the current source row by name; a text longer than its width is refused.
void CopyRow(const data::TDataSet& from, data::TClientDataSet& to, int section, const std::string& kindCode) {
    // The list decides what travels: a source column that is not in it is ignored, and a listed
    // column that the source lacks or holds as NULL stays NULL in the target. The caller must have
    // called Append on the target and calls Post afterwards.
    for (const auto& c : KindFileColumns(section)) {
        const data::TField* source = from.FindField(c.Name);
        if (!source || source->IsNull()) continue;
        data::TField& target = to.FieldByName(c.Name);
        switch (c.Type) {
        case K::Text: {
            const std::string text = source->AsString();
            // The width is counted in characters, not bytes: "Таблица" counts as 7 although it
            // takes 14 bytes in UTF-8. A text of exactly the allowed width passes.
            if (static_cast<int>(rtl::Utf8Length(text)) > c.Size)
                throw rtl::Exception("Документ " + kindCode + ": значение поля " + c.Name + " «" + text +
                                     "» длиннее " + std::to_string(c.Size) + " знаков; экспорт не выполнен");
            target.SetAsString(text);
            break;
        }
        case K::Integer: target.SetAsInteger(source->AsInteger()); break;
        case K::Boolean: target.SetAsBoolean(source->AsBoolean()); break;
        case K::Blob: {
            std::string bytes = source->AsBytes();
            // An empty blob is left NULL, which matches Literal, where empty bytes also become
            // NULL.
            if (!bytes.empty()) target.SetAsBytes(std::move(bytes));
            break;
        }
        }
    }
}

// The T-SQL literal of a section's column in the current row.
std::string Literal(const data::TDataSet& ds, const TKindColumn& c) {
    // Takes the field by name from the current row, so the caller positions the set first. A NULL
    // of any type gives the word NULL without quotes, ready for a VALUES or SET list.
    const data::TField& f = ds.FieldByName(c.Name);
    if (f.IsNull()) return "NULL";
    switch (c.Type) {
    case K::Text: return TmySQL_Work::QuotedN(f.AsString());
    case K::Integer: return std::to_string(f.AsInteger());
    case K::Boolean: return f.AsBoolean() ? "1" : "0";
    case K::Blob: {
        const std::string bytes = f.AsBytes();
        return bytes.empty() ? "NULL" : TmySQL_Work::BinaryLiteral(bytes);
    }
    }
    return "NULL";
}

// Reads four bytes, lowest first, by going from the last to the first and shifting. The bytes 2C
// 01 00 00 give 0, 0, 1 and then 1 * 256 + 44 = 300. The caller checks beforehand that four bytes
// are left.
std::uint32_t ReadCount(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// The inverse of ReadCount: 300 is written as 2C 01 00 00, whatever the byte order of the machine.
void AppendCount(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// Being noreturn, it ends the check that calls it, so the code after a check in ReadKindFile may
// rely on what was checked.
[[noreturn]] void Damaged(const std::string& why) {
    throw rtl::Exception("Файл описания документа не прочитан: " + why);
}

// A column that does not exist and one that is NULL both give an empty string, so callers test for
// "no value" with empty() alone.
std::string RowText(const data::TDataSet& ds, const char* column) {
    const data::TField* f = ds.FindField(column);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

} // namespace

// Any number other than 0, 1 and 2 gives the element columns, so callers keep to 0 to 3.
const std::vector<TKindColumn>& KindFileColumns(int section) {
    switch (section) {
    case 0: return kKindRow;
    case 1: return kPages;
    case 2: return kFields;
    default: return kElements;
    }
}

TKindFile ReadKindFile(std::string_view bytes) {
    TKindFile file;
    std::size_t at = 0;
    for (int s = 0; s < 4; ++s) {
        // at never exceeds the size of the input, so this subtraction cannot wrap below zero. An
        // empty input fails here at the first section.
        if (bytes.size() - at < 4) Damaged(std::string("нет раздела «") + kSectionNames[s] + "»");
        const std::uint32_t count = ReadCount(bytes, at);
        at += 4;
        // The count is compared with the bytes that remain instead of adding it to at, so a huge
        // count cannot overflow the sum. With 10 bytes left a count of 10 passes and 11 is
        // refused.
        if (count > 0x7FFFFFFFu || count > bytes.size() - at)
            Damaged(std::string("раздел «") + kSectionNames[s] + "» длиннее файла");
        auto ds = std::make_shared<data::TClientDataSet>();
        try {
            // Whatever the loader raises is turned into the same kind of message as the other
            // checks, with the section's name in it.
            ds->LoadFromBytes(bytes.substr(at, count));
        } catch (const std::exception& e) {
            Damaged(std::string("раздел «") + kSectionNames[s] + "» не является пакетом данных (" + e.what() + ")");
        }
        at += count;
        const auto& columns = KindFileColumns(s);
        const auto& defs = ds->FieldDefs();
        // The counts are compared first, and the loop stops at the first difference, so columns is
        // never indexed past its end. Names must match in letter case too; declared sizes are not
        // compared.
        bool same = defs.Count() == static_cast<int>(columns.size());
        for (int i = 0; same && i < defs.Count(); ++i)
            same = defs[i].Name == columns[static_cast<std::size_t>(i)].Name &&
                   defs[i].DataType == TypeOf(columns[static_cast<std::size_t>(i)]);
        if (!same) Damaged(std::string("раздел «") + kSectionNames[s] + "» содержит не те колонки");
        file.Sections[static_cast<std::size_t>(s)] = std::move(ds);
    }
    if (at != bytes.size()) Damaged("после четырёх разделов есть лишние данные");

    auto& kind = *file.Sections[0];
    if (kind.RecordCount() != 1) Damaged("в разделе «строка документа» должна быть одна строка");
    kind.First();
    file.KindCode = RowText(kind, "HH_DOC_CODE");
    file.RootPageId = RowText(kind, "IDGUID");
    if (file.KindCode.empty()) Damaged("нет кода документа");
    const std::string tnn = RowText(kind, "TNN");
    // TNN becomes part of the data table's name, repl_<TNN>, so a file may bring only an
    // identifier. An empty one is accepted as a kind without a table name.
    if (!tnn.empty() && !IsIdentifier(tnn)) Damaged(RefusedNameText("Имя таблицы", tnn));

    // ImportKind deletes the descriptions and elements of file.KindCode alone before it inserts
    // these rows, so a row with another code would land among the rows of a different kind. The
    // comparison is exact, letter case included.
    for (int s : {2, 3}) {
        auto& rows = *file.Sections[static_cast<std::size_t>(s)];
        for (rows.First(); !rows.Eof(); rows.Next())
            if (RowText(rows, s == 2 ? "HH_DOC_CODE" : "hh_doc_code") != file.KindCode)
                Damaged(std::string("в разделе «") + kSectionNames[s] + "» есть строки другого документа");
    }

    // the pages: one tree under the root, every id once
    auto& pages = *file.Sections[1];
    // A kind without pages may lack a root; once there is a page, the root is required. The map
    // holds each page's id and its parent's id, both normalised by Key, so ids differing only in
    // braces or letter case count as duplicates.
    if (pages.RecordCount() > 0) {
        if (file.RootPageId.empty()) Damaged("у документа нет корня страниц");
        std::map<std::string, std::string> parent;
        for (pages.First(); !pages.Eof(); pages.Next()) {
            const std::string id = Key(RowText(pages, "idf"));
            if (id.empty()) Damaged("у страницы нет кода");
            if (!parent.emplace(id, Key(RowText(pages, "idf_p"))).second) Damaged("код страницы повторяется: " + id);
        }
        const std::string root = Key(file.RootPageId);
        // The root needs no row of its own: a walk ends as soon as it arrives at the root's id,
        // even if no page has it.
        for (const auto& entry : parent) {
            // every page leads up to the root without a loop
            std::string at = entry.first;
            std::size_t steps = 0;
            while (at != root) {
                auto it = parent.find(at);
                // A walk longer than the number of pages must have repeated one. With two pages A
                // and B that are each other's parents, the walk from A goes to B, back to A, and
                // the third step exceeds 2. A parent that is neither a page nor the root ends the
                // walk as well.
                if (it == parent.end() || ++steps > parent.size())
                    Damaged("страница " + entry.first + " не принадлежит дереву документа");
                at = it->second;
            }
        }
    }
    return file;
}

TTableInfoSee::TTableInfoSee(remote::TCustomRemoteServer* server) : work_(std::make_unique<TmySQL_Work>(nullptr)) {
    work_->SetRemoteServer(server);
}

TTableInfoSee::~TTableInfoSee() = default;

// Walks cfg_MKN_NEWMODEL from the root down through idf_p and returns the ids by depth, the root
// at level 0. Ascending order puts a parent before its children, descending the deepest pages
// first. A root without a row gives an empty list, even if other rows name it as their parent.
std::vector<std::string> TTableInfoSee::PageIds(const std::string& root, bool descending) {
    data::TClientDataSet ds;
    common::OpenProvided(
        *work_, ds, descending ? "clltweernt" : "clLoprdwaas",
        TmySQL_Work::Lines(
            {"DECLARE @SQLGO NVARCHAR(2500)", "DECLARE @CD NVARCHAR(150) ", "SET @CD=" + TmySQL_Work::QuotedN(root),
             "SET @SQLGO=N'WITH T (idf, idf_p, namef, lvl) AS (SELECT idf, idf_p, namef, 0 FROM cfg_MKN_NEWMODEL "
             "WHERE idf=@CD UNION ALL SELECT m.idf, m.idf_p, m.namef, T.lvl + 1 FROM cfg_MKN_NEWMODEL m "
             "INNER JOIN T ON m.idf_p=T.idf) SELECT idf, idf_p, namef, lvl FROM T ORDER BY lvl" +
                 std::string(descending ? " DESC" : "") + ", namef, idf'",
             "  exec sp_executesql @SQLGO, N'@CD NVARCHAR(150)', @CD  "}));
    std::vector<std::string> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("idf").AsString());
    return ids;
}

void TTableInfoSee::ExportKind() {
    refused_.clear();
    std::array<std::unique_ptr<data::TClientDataSet>, 4> sections;
    // The sections are filled in memory, and FileBuffer is replaced only after all the reading is
    // done. An exception from CopyRow therefore leaves the previous buffer as it was.
    for (int s = 0; s < 4; ++s) sections[static_cast<std::size_t>(s)] = NewSection(s);
    const std::string code = TmySQL_Work::Quoted(KindCode);

    data::TClientDataSet src;
    common::OpenProvided(*work_, src, "clloptinfoT",
                         TmySQL_Work::Lines({"SELECT * FROM cfg_HH_DOC_CODES", "WHERE HH_DOC_CODE=" + code}));
    auto& kind = *sections[0];
    // The row is posted even when the query finds nothing, because the file format wants exactly
    // one. ReadKindFile refuses such a file later, since it has no code.
    kind.Append();
    RootPageId.clear();
    if (!src.IsEmpty()) {
        src.First();
        CopyRow(src, kind, 0, KindCode);
        RootPageId = RowText(src, "IDGUID");
    }
    kind.Post();
    src.Close();

    if (!RootPageId.empty()) {
        auto& pages = *sections[1];
        // Parents come first in the file, and ImportKind inserts the pages in file order, so a
        // parent is also stored before its children.
        for (const auto& id : PageIds(RootPageId, false)) {
            data::TClientDataSet page;
            common::OpenProvided(*work_, page, "clluupeerth",
                                 "SELECT * FROM cfg_MKN_NEWMODEL  WHERE idf=" + TmySQL_Work::Quoted(id));
            for (page.First(); !page.Eof(); page.Next()) {
                pages.Append();
                CopyRow(page, pages, 1, KindCode);
                pages.Post();
            }
        }
    }
    // Descriptions and elements differ only in their table, their sort order and the column list
    // CopyRow uses, so one loop serves both sections.
    for (int s : {2, 3}) {
        data::TClientDataSet rows;
        common::OpenProvided(*work_, rows, s == 2 ? "cltooktuk" : "clloptinfoT",
                             TmySQL_Work::Lines({s == 2 ? "SELECT * FROM cfg_MKUSER_GLOBAL"
                                                        : "SELECT * FROM cfg_MKUSER_GLOBAL_Elements",
                                                 "WHERE HH_DOC_CODE=" + code,
                                                 s == 2 ? "ORDER BY idPosition, HH_NAMEFIELD, IDDDDD"
                                                        : "ORDER BY idPosition, id_element"}));
        auto& target = *sections[static_cast<std::size_t>(s)];
        for (rows.First(); !rows.Eof(); rows.Next()) {
            target.Append();
            CopyRow(rows, target, s, KindCode);
            target.Post();
        }
    }
    FileBuffer.clear();
    for (auto& ds : sections) {
        // A section without rows still writes its packet with the column definitions; ReadKindFile
        // expects all four sections and checks the columns of each.
        const std::string packet = ds->SaveToBytes();
        AppendCount(FileBuffer, static_cast<std::uint32_t>(packet.size()));
        FileBuffer += packet;
    }
}

void TTableInfoSee::ImportKind() {
    refused_.clear();
    // With an empty buffer nothing is read or written, and KindCode and RootPageId keep their
    // values.
    if (FileBuffer.empty()) return;
    // Raises for a bad file before KindCode and RootPageId are replaced and before the first
    // statement goes out.
    TKindFile file = ReadKindFile(FileBuffer);
    KindCode = file.KindCode;
    RootPageId = file.RootPageId;
    const std::string code = TmySQL_Work::QuotedN(KindCode);

    // a root that is another kind's page root is not taken
    if (!RootPageId.empty()) {
        // The deletion below goes by the root and not by the kind code, so a shared root would
        // cost the other kind its pages. The query leaves out this kind's own row, which lets a
        // kind be imported again over itself.
        data::TClientDataSet other;
        common::OpenProvided(*work_, other, "clltweernt",
                             TmySQL_Work::Lines({"SELECT HH_DOC_CODE FROM cfg_HH_DOC_CODES",
                                                 "WHERE IDGUID=" + TmySQL_Work::Quoted(RootPageId) +
                                                     " AND HH_DOC_CODE<>" + code}));
        if (!other.IsEmpty())
            throw rtl::Exception("Корень страниц " + RootPageId + " принадлежит документу " +
                                 other.FieldByName("HH_DOC_CODE").AsString() + "; импорт не выполнен");
    }

    // the page tree under the root
    if (!RootPageId.empty()) {
        const auto ids = PageIds(RootPageId, true);
        // Without this test a root with no stored pages would produce "IN ()", which is not valid
        // T-SQL.
        if (!ids.empty()) {
            std::string list;
            for (const auto& id : ids) list += (list.empty() ? "" : ",") + TmySQL_Work::Quoted(id);
            common::ExecProvided(*work_, "clltweernt",
                                 TmySQL_Work::Lines({" DELETE FROM cfg_MKN_NEWMODEL ", "  WHERE idf IN (" + list + ")"}));
        }
    }
    auto& pages = *file.Sections[1];
    for (pages.First(); !pages.Eof(); pages.Next()) {
        std::string cols, vals;
        // Names and values grow in the same pass, so the n-th value belongs to the n-th column.
        for (const auto& c : kPages) {
            cols += (cols.empty() ? "" : ", ") + std::string(c.Name);
            vals += (vals.empty() ? "" : ", ") + Literal(pages, c);
        }
        try {
            common::ExecProvided(*work_, "clupsawesd",
                                 "INSERT INTO cfg_MKN_NEWMODEL (" + cols + ") VALUES (" + vals + ")");
        } catch (const rtl::Exception& e) {
            refused_.push_back("Не могу сохранить cfg_MKN_NEWMODEL 1: " + RowText(pages, "namef") + " (" +
                               e.Message() + ")");
        }
    }

    // the kind row (the monitoring switches stay as they are)
    auto& kind = *file.Sections[0];
    kind.First();
    // HH_DOC_CODE is in this set because it is the key: it already opens the INSERT lists and
    // stands in the WHERE of the UPDATE. The five switches are left out of both statements.
    static const std::set<std::string> kept = {"HH_DOC_CODE", "h_monitors", "h_control_diag", "h_recomkorm",
                                               "h_control", "h_sheetWait"};
    std::string sets, cols = "HH_DOC_CODE", vals = code;
    for (const auto& c : kKindRow) {
        if (kept.count(c.Name)) continue;
        const std::string value = Literal(kind, c);
        // Skipping the column affects both statements: the UPDATE leaves the stored blob alone,
        // and the INSERT does not name the column.
        if (c.Type == K::Blob && value == "NULL") continue; // an empty text keeps the stored one
        sets += (sets.empty() ? "" : ", ") + std::string(c.Name) + "=" + value;
        cols += std::string(", ") + c.Name;
        vals += ", " + value;
    }
    // Index 6 is TNN in kKindRow. The UPDATE uses the value only where mTableName is still NULL,
    // so a table name already stored there survives the import; a new row gets it directly.
    const std::string tnn = Literal(kind, kKindRow[6]);
    try {
        common::ExecProvided(
            *work_, "clloptinfoT",
            TmySQL_Work::Lines({"IF EXISTS (SELECT 1 FROM cfg_HH_DOC_CODES WHERE HH_DOC_CODE=" + code + ")",
                                "    UPDATE cfg_HH_DOC_CODES SET " + sets + ", mTableName=ISNULL(mTableName, " + tnn +
                                    ") WHERE HH_DOC_CODE=" + code,
                                "ELSE",
                                "    INSERT INTO cfg_HH_DOC_CODES (" + cols + ", mTableName) VALUES (" + vals + ", " +
                                    tnn + ")"}));
    } catch (const rtl::Exception& e) {
        refused_.push_back("Не могу сохранить cfg_MKN_NEWMODEL 2: " + KindCode + " (" + e.Message() + ")");
    }

    // the descriptions and the elements of the kind, replaced
    for (int s : {2, 3}) {
        // The old rows go first, so rows absent from the file disappear from the kind. This runs
        // for an empty section too, which leaves the kind with no descriptions or no elements.
        common::ExecProvided(*work_, "cltooktuk",
                             TmySQL_Work::Lines({s == 2 ? "DELETE FROM dbo.cfg_MKUSER_GLOBAL "
                                                        : "DELETE FROM [dbo].[cfg_MKUSER_GLOBAL_Elements] ",
                                                 "WHERE HH_DOC_CODE=" + code}));
        auto& rows = *file.Sections[static_cast<std::size_t>(s)];
        const auto& columns = KindFileColumns(s);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            std::string cols2, vals2;
            for (const auto& c : columns) {
                cols2 += (cols2.empty() ? "" : ", ") + std::string(c.Name);
                vals2 += (vals2.empty() ? "" : ", ") + Literal(rows, c);
            }
            try {
                common::ExecProvided(*work_, "cltooktuk",
                                     std::string("INSERT INTO ") +
                                         (s == 2 ? "cfg_MKUSER_GLOBAL" : "cfg_MKUSER_GLOBAL_Elements") + " (" + cols2 +
                                         ") VALUES (" + vals2 + ")");
            } catch (const rtl::Exception& e) {
                // Only the refused row is lost: its name and the server's message are listed, and
                // the loop goes on with the next one.
                refused_.push_back(std::string(s == 2 ? "Не могу сохранить описание поля " : "Не могу сохранить элемент ") +
                                   RowText(rows, s == 2 ? "HH_NAMEFIELD" : "name_element") + " (" + e.Message() + ")");
            }
        }
    }
}

} // namespace formsmith
