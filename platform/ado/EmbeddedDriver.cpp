// The embedded driver: batches on the T-SQL engine's database file.
#include "ado/Driver.h"

#include "data/FieldVariant.h"
#include "data/Fields.h"
#include "tsql/Connection.h"

#include <memory>

#include <cmath>
#include <filesystem>

namespace ado {

Driver::~Driver() = default;

// Once Execute has returned, each result set is announced by its column types and its rows follow
// in order; a set without rows is still announced. Execute raises before anything is handed over,
// so the receiver sees nothing of a batch that failed.
BatchResults Driver::ExecuteStreaming(const std::string& batch, std::vector<DriverParam>& params,
                                      int timeoutSeconds, data::IRowStream& rows) {
    BatchResults r = Execute(batch, params, timeoutSeconds);
    std::vector<data::TFieldType> types;
    for (auto& set : r.sets) {
        types.clear();
        if (set.columns)
            for (const auto& c : *set.columns)
                types.push_back(c.type);
        rows.OnResultSet(types);
        for (const auto& row : set.rows)
            rows.OnRow(row);
        // These rows have gone to the receiver, so the returned set keeps just its columns, and
        // its cells are given up before the next set is handed over.
        set.rows.clear();
    }
    return r;
}

namespace {

using data::Cell;
using data::TFieldType;
using data::TStorage;

// At least three characters are needed: "C:\data" and "c:/data" match, "C:" alone and
// "host\instance" do not. The cast keeps isalpha defined for bytes from 0x80 on, which can be
// negative as char.
bool IsDrivePath(std::string_view s) {
    return s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' &&
           (s[2] == '\\' || s[2] == '/');
}

std::string FileUrlPath(std::string_view url) {
    std::string_view rest = url.substr(5); // after "file:"
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !data::SameText(host, "localhost"))
            throw rtl::EDatabaseError("A file: URL must name a local file");
        // The slash stays with the path, which makes it absolute. A URL that ends after its host
        // leaves an empty path, for which EmbeddedPath raises.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A '%' without two hex digits behind it is kept as it stands. Each escape gives one byte,
        // so a UTF-8 letter written as several escapes is put together byte by byte.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(rest[i]);
        }
    }
    return out;
}

// The zero date of date variants, 1899-12-30, in ticks counted from 0001-01-01. TicksToDays and
// DaysToTicks both shift by it, so they must keep using the same value.
const std::int64_t kTicks1899 = [] {
    return (tsql::DaysFromCivil(1899, 12, 30) - tsql::DaysFromCivil(1, 1, 1)) * tsql::kTicksPerDay;
}();

// Gives the day number a date variant holds. 1899-12-29 06:00 lies 0.75 days before the zero date:
// d is -0.75, its floor -1 and the fraction 0.25, so the result is -1.25. A midnight before the
// zero date has no fraction and comes back as the whole number.
double TicksToDays(std::int64_t ticks) {
    double d = static_cast<double>(ticks - kTicks1899) / static_cast<double>(tsql::kTicksPerDay);
    if (d < 0) {
        // Before the zero date the whole days count down and the time of day stays positive: -1.25.
        double whole = std::floor(d);
        double frac = d - whole;
        return frac == 0 ? whole : whole - frac;
    }
    return d;
}

// The way back from TicksToDays: -1.25 splits into -1 and 0.25, which is -0.75 days on a straight
// line. Between -1 and 0 the sign has no effect, so -0.25 and 0.25 both mean 06:00 on the zero
// date. The result is rounded to the nearest tick because a double cannot hold most times of day
// exactly.
std::int64_t DaysToTicks(double days) {
    double d = days;
    if (days < 0) {
        double whole = std::trunc(days);
        double frac = std::fabs(days - whole);
        d = whole + frac;
    }
    return kTicks1899 + std::llround(d * static_cast<double>(tsql::kTicksPerDay));
}

// Plain loops without early exits, which the compiler turns into wide ones (a GUID's text in every row).
bool IsAscii(std::string_view s) {
    // Gathers the bits of all the bytes: one byte from 0x80 on is enough to leave the top bit set.
    // An empty text counts as ASCII.
    unsigned char any = 0;
    for (char ch : s)
        any |= static_cast<unsigned char>(ch);
    return any < 0x80;
}

void UpperAscii(std::string& s) {
    for (char& ch : s)
        ch = static_cast<char>(ch - (ch >= 'a' && ch <= 'z' ? 32 : 0));
}

// Chooses the field type, and through StorageOf the form of the cells, for an engine type. A
// negative length stands for (max) and leads to the memo and blob types. A type without a case
// here is shown as ftString.
TFieldType FieldTypeOf(const tsql::SqlType& t, bool identity) {
    using I = tsql::TypeId;
    switch (t.id) {
    case I::Bit:
        return TFieldType::ftBoolean;
    case I::TinyInt:
        return TFieldType::ftWord;
    case I::SmallInt:
        return TFieldType::ftSmallint;
    case I::Int:
        // Identity changes the field type of Int alone; a BigInt identity column stays ftLargeint.
        return identity ? TFieldType::ftAutoInc : TFieldType::ftInteger;
    case I::BigInt:
        return TFieldType::ftLargeint;
    case I::Decimal:
    case I::Numeric:
        // Both limits must hold: decimal(18,4) becomes ftBCD, while decimal(19,2) and
        // decimal(18,6) become ftFMTBcd. SqlTypeOfField turns ftBCD into Money, which has four
        // decimals.
        return (t.precision <= 18 && t.scale <= 4) ? TFieldType::ftBCD : TFieldType::ftFMTBcd;
    case I::Money:
    case I::SmallMoney:
        return TFieldType::ftCurrency;
    case I::Float:
    case I::Real:
        return TFieldType::ftFloat;
    case I::Char:
    case I::NChar:
        return t.length < 0 ? TFieldType::ftMemo : TFieldType::ftFixedChar;
    case I::VarChar:
        return t.length < 0 ? TFieldType::ftMemo : TFieldType::ftString;
    case I::NVarChar:
        return t.length < 0 ? TFieldType::ftMemo : TFieldType::ftWideString;
    case I::Text:
    case I::NText:
    case I::Xml:
        return TFieldType::ftMemo;
    case I::DateTime:
    case I::SmallDateTime:
    case I::DateTime2:
        return TFieldType::ftDateTime;
    case I::Date:
        return TFieldType::ftDate;
    case I::Time:
        return TFieldType::ftTime;
    case I::UniqueIdentifier:
        return TFieldType::ftGuid;
    case I::Binary:
        return TFieldType::ftBytes;
    case I::VarBinary:
        return t.length < 0 ? TFieldType::ftBlob : TFieldType::ftVarBytes;
    case I::Image:
        return TFieldType::ftBlob;
    case I::SqlVariant:
        return TFieldType::ftVariant;
    default:
        return TFieldType::ftString;
    }
}

// Moves a scaled integer from one number of decimals to another. Going up multiplies by ten for
// each step, without a check for overflow, so the caller's value must leave room for the added
// digits.
std::int64_t Rescale(std::int64_t unscaled, int from, int to) {
    while (from < to) {
        unscaled *= 10;
        ++from;
    }
    while (from > to) {
        std::int64_t q = unscaled / 10, r = unscaled % 10;
        // Rounds half away from zero, and only at the last digit dropped, so no rounding is built
        // on another: 12345 from scale 3 to 1 goes to 1234 and then 123. The sign comes from
        // unscaled, not q, because -5 from scale 1 to 0 has q = 0 and must still give -1.
        if (from == to + 1 && (r >= 5 || r <= -5)) q += unscaled < 0 ? -1 : 1;
        unscaled = q;
        --from;
    }
    return unscaled;
}

// The storage of the field type decides what the cell holds, and the kind of the value decides how
// it is converted. TakeCell and the Collector's fast paths must give the same cells as this
// function, since they fall back to it for the other cases.
Cell ToCell(const tsql::Value& v, TFieldType type) {
    using K = tsql::ValueKind;
    if (v.IsNull()) return Cell{};
    switch (data::StorageOf(type)) {
    case TStorage::Boolean:
        return Cell{v.Kind() == K::Float ? v.AsFloat() != 0 : v.AsInt() != 0};
    case TStorage::Integer:
        // A decimal's AsInt is its unscaled number, so the scale has to be taken out first: 2.5 is
        // 25 with scale 1 and becomes 3.
        if (v.Kind() == K::Decimal) return Cell{Rescale(v.AsInt(), v.Scale(), 0)};
        if (v.Kind() == K::Float) return Cell{std::int64_t(std::llround(v.AsFloat()))};
        return Cell{v.AsInt()};
    case TStorage::Float:
        return Cell{v.ToDouble()};
    case TStorage::Currency:
        // Currency cells count ten-thousandths: 12.5 arrives as 125 with scale 1 and becomes
        // 125000, and the integer 3 becomes 30000.
        if (v.Kind() == K::Decimal) return Cell{Rescale(v.AsInt(), v.Scale(), 4)};
        if (v.Kind() == K::Int || v.Kind() == K::Bit) return Cell{v.AsInt() * 10000};
        return Cell{std::int64_t(std::llround(v.ToDouble() * 10000))};
    case TStorage::DateTime:
        if (v.Kind() == K::DateTime || v.Kind() == K::Date) return Cell{TicksToDays(v.Ticks())};
        // A time has no date, so the zero date is not subtracted; 06:00 becomes 0.25 of a day.
        if (v.Kind() == K::Time)
            return Cell{static_cast<double>(v.Ticks()) / static_cast<double>(tsql::kTicksPerDay)};
        return Cell{v.ToDouble()};
    case TStorage::Bytes:
        return Cell{v.Str()};
    default:
        if (v.Kind() == K::Guid) {
            const std::string& g = v.Str();
            // UpperAscii changes a to z alone, so a text with other letters takes the slower
            // UpperText. Both ways give the braced form in capitals.
            if (!IsAscii(g)) return Cell{"{" + data::UpperText(g) + "}"};
            std::string out;
            out.reserve(g.size() + 2);
            out += '{';
            out += g;
            out += '}';
            UpperAscii(out);
            return Cell{std::move(out)};
        }
        if (v.Kind() == K::Text || v.Kind() == K::Binary) return Cell{v.Str()};
        if (v.Kind() == K::Decimal) return Cell{tsql::FormatDecimal(v.AsInt(), v.Scale())};
        return Cell{v.ToText()};
    }
}

// ToCell for a value the caller lets go, put at the end of `out`: texts, bytes and GUIDs move into the
// cell without a copy (a GUID read from the database has room for its braces). `storage` is the type's.
void TakeCell(tsql::Value& v, TFieldType type, TStorage storage, data::CellRow& out) {
    using K = tsql::ValueKind;
    const K kind = v.Kind();
    if (kind == K::Null) {
        out.emplace_back();
        return;
    }
    switch (storage) {
    case TStorage::Integer:
        if (kind == K::Int || kind == K::Bit) {
            out.emplace_back(std::in_place_type<std::int64_t>, v.AsInt());
            return;
        }
        break;
    case TStorage::Bytes:
        out.emplace_back(std::in_place_type<std::string>, v.TakeStr());
        return;
    case TStorage::Text:
        if (kind == K::Text || kind == K::Binary) {
            out.emplace_back(std::in_place_type<std::string>, v.TakeStr());
            return;
        }
        // The ASCII test comes before TakeStr, so a text that fails it is still in the value when
        // ToCell reads it below.
        if (kind == K::Guid && IsAscii(v.Str())) {
            std::string g = v.TakeStr();
            UpperAscii(g);
            g.insert(g.begin(), '{');
            g.push_back('}');
            out.emplace_back(std::in_place_type<std::string>, std::move(g));
            return;
        }
        break;
    default:
        break;
    }
    // The cases that break out have not taken anything from the value, so ToCell finds it whole
    // and converts it by copying.
    out.push_back(ToCell(v, type));
}

// The type declared for a parameter that has no value to take it from; ToParameter asks for it
// only when the variant is empty or null. Field types without a case become nvarchar(max).
tsql::SqlType SqlTypeOfField(TFieldType t) {
    using I = tsql::TypeId;
    switch (t) {
    case TFieldType::ftBoolean:
        return tsql::SqlType::Of(I::Bit);
    case TFieldType::ftSmallint:
        return tsql::SqlType::Of(I::SmallInt);
    // A Word reaches 65535, beyond both TinyInt and SmallInt, so it is declared as Int.
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return tsql::SqlType::Of(I::Int);
    case TFieldType::ftLargeint:
        return tsql::SqlType::Of(I::BigInt);
    case TFieldType::ftFloat:
        return tsql::SqlType::Of(I::Float);
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return tsql::SqlType::Of(I::Money);
    case TFieldType::ftFMTBcd:
        // Leaves 28 digits before the decimal point and 10 after it.
        return tsql::SqlType::Decimal(38, 10);
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return tsql::SqlType::Of(I::DateTime);
    case TFieldType::ftGuid:
        return tsql::SqlType::Of(I::UniqueIdentifier);
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
        return tsql::SqlType::String(I::VarBinary, -1);
    default:
        return tsql::SqlType::String(I::NVarChar, -1);
    }
}

// Builds the engine's parameter. A variant with a value sets the type by its own kind, whatever
// p.type says, except that a string for an ftGuid parameter is tried as a GUID first. An output
// parameter that goes in as null gets its type from p.type.
tsql::Parameter ToParameter(const DriverParam& p) {
    using K = rtl::VariantKind;
    using I = tsql::TypeId;
    tsql::Parameter out;
    out.name = "@" + p.name;
    out.output = p.output;
    const rtl::Variant& v = p.value;
    switch (v.Kind()) {
    case K::Empty:
    case K::Null:
        out.type = SqlTypeOfField(p.type);
        out.value = tsql::Value::Null();
        break;
    case K::Boolean:
        out.type = tsql::SqlType::Of(I::Bit);
        out.value = tsql::Value::Bit(v.AsBoolean());
        break;
    case K::Int32:
        out.type = tsql::SqlType::Of(I::Int);
        out.value = tsql::Value::Int(v.AsInteger());
        break;
    case K::Int64:
        out.type = tsql::SqlType::Of(I::BigInt);
        out.value = tsql::Value::Int(v.AsInt64());
        break;
    case K::Double:
        out.type = tsql::SqlType::Of(I::Float);
        out.value = tsql::Value::Float(v.AsDouble());
        break;
    case K::Currency:
        out.type = tsql::SqlType::Of(I::Money);
        out.value = tsql::Value::Money(v.AsCurrency().Raw());
        break;
    case K::Date:
        out.type = tsql::SqlType::Of(I::DateTime);
        out.value = tsql::Value::DateTime(tsql::RoundToDateTime(DaysToTicks(v.AsDateTime().Value())));
        break;
    case K::String: {
        std::string s = v.AsString();
        // A string that does not parse as a GUID is not refused here; it goes on as text below.
        if (p.type == TFieldType::ftGuid) {
            std::string canonical;
            if (tsql::ParseGuid(s, canonical)) {
                out.type = tsql::SqlType::Of(I::UniqueIdentifier);
                out.value = tsql::Value::Guid(canonical);
                break;
            }
        }
        // 4000 is the longest nvarchar with a stated length, and anything longer needs (max),
        // written as -1. The size counts bytes, so a text with many non-ASCII letters can go over
        // to (max) before it has 4000 characters.
        out.type = tsql::SqlType::String(I::NVarChar, s.size() > 4000 ? -1 : 4000);
        out.value = tsql::Value::Text(std::move(s));
        break;
    }
    case K::Bytes: {
        auto b = v.AsBytes();
        out.type = tsql::SqlType::String(I::VarBinary, -1);
        out.value = tsql::Value::Binary(std::string(b.begin(), b.end()));
        break;
    }
    default:
        throw rtl::EDatabaseError("Parameter '" + p.name + "' has a value of type " + v.TypeName() +
                                  " that cannot be sent to the database");
    }
    return out;
}

// Brings an output parameter back by the same conversion as a result cell. A parameter has no
// identity, so an Int comes back as ftInteger.
rtl::Variant FromValue(const tsql::Value& v, const tsql::SqlType& t) {
    if (v.IsNull()) return rtl::Null();
    TFieldType ft = FieldTypeOf(t, false);
    return data::CellToVariant(ToCell(v, ft), ft);
}

// The columns of the last result set a driver converted: a statement run again gets them without
// converting them anew.
struct ColumnsMade {
    // The engine's description from which the other three members were made; Make compares against
    // it.
    std::vector<tsql::ColumnMeta> from;
    std::shared_ptr<const std::vector<ColumnInfo>> columns;
    std::vector<TFieldType> types;
    std::vector<TStorage> storages;

    // Brings columns, types and storages in line with meta, at the cost of one comparison when the
    // description is the same as last time. The vectors types and storages run parallel to the
    // columns, one entry for each.
    void Make(const std::vector<tsql::ColumnMeta>& meta) {
        if (columns && meta == from) return;
        // A new vector is made instead of changing the old one, because result sets returned
        // earlier may still share that one.
        auto made = std::make_shared<std::vector<ColumnInfo>>();
        made->reserve(meta.size());
        types.clear();
        storages.clear();
        for (auto& c : meta) {
            ColumnInfo ci;
            ci.name = c.name;
            ci.type = FieldTypeOf(c.type, c.identity);
            // Only text and byte columns report a size. The length of a (max) column is negative
            // and is raised to 0.
            ci.size = (data::IsTextType(ci.type) || ci.type == TFieldType::ftBytes ||
                       ci.type == TFieldType::ftVarBytes)
                          ? std::max(0, c.type.length)
                          : 0;
            // The 36 characters of a GUID's text and the two braces that ToCell puts around it.
            if (ci.type == TFieldType::ftGuid) ci.size = 38;
            if (ci.type == TFieldType::ftMemo || ci.type == TFieldType::ftBlob) ci.size = 0;
            ci.precision = c.type.precision;
            ci.scale = c.type.scale;
            ci.nullable = c.nullable;
            ci.identity = c.identity;
            ci.baseTable = c.baseTable;
            ci.baseColumn = c.baseColumn;
            types.push_back(ci.type);
            storages.push_back(data::StorageOf(ci.type));
            made->push_back(std::move(ci));
        }
        from = meta;
        columns = std::move(made);
    }
};

// A kept batch's rows as a stream wrote them, put beside the kept results (tsql::KeptAside): the rows
// of its last result set, the only ones a stream keeps.
struct StreamedBatch {
    // How many result sets the batch had, which tells the Collector at which one to hand over the
    // rows in last.
    std::size_t sets = 0;
    std::shared_ptr<const data::WrittenRows> last;
};
const char kStreamedBatch = 0; // its kind: the address

class Collector : public tsql::ResultSink {
public:
    // Without a stream the rows are collected in results; with one they go to it, and the sets in
    // results carry their columns alone.
    Collector(ColumnsMade& made, data::IRowStream* stream) : made_(made), stream_(stream) {}
    BatchResults results;
    bool hasError = false;
    tsql::SqlError firstError{0, 0, 0, ""};

    void OnResultSet(const std::vector<tsql::ColumnMeta>& columns) override {
        made_.Make(columns);
        ResultSet rs;
        rs.columns = made_.columns;
        results.sets.push_back(std::move(rs));
        if (stream_) stream_->OnResultSet(made_.types);
        // The rows written before belong to the last result set, so they are handed over when the
        // count reaches it, and after OnResultSet has told the stream its columns. stream_ cannot
        // be null here, because OnKeptBatch sets fromAside_ only when there is a stream.
        if (fromAside_ && results.sets.size() == fromAside_->sets &&
            !stream_->OnWrittenRows(*fromAside_->last))
            throw EADOError("The rows kept for the statement were written for other columns");
    }
    // Kept results answer the batch: a stream takes the rows it wrote for them before, when it did.
    bool OnKeptBatch(const tsql::KeptAside& aside) override {
        // The value is an untyped pointer, so its kind must match the address of kStreamedBatch
        // before the cast below. False means that this sink does not use what was put aside.
        if (!stream_ || aside.kind != &kStreamedBatch || !aside.value || !stream_->TakesWrittenRows())
            return false;
        // Holds a share of the ownership, so fromAside_ stays valid after the engine's KeptAside
        // is gone.
        heldAside_ = aside.value;
        fromAside_ = static_cast<const StreamedBatch*>(heldAside_.get());
        return true;
    }
    // The rows of the batch went to the stream: what it wrote is put beside the kept results.
    void OnKeptAside(tsql::KeptAside& aside) override {
        if (!stream_ || results.sets.empty() || !stream_->TakesWrittenRows()) return;
        auto rows = stream_->Written();
        if (!rows) return;
        auto batch = std::make_shared<StreamedBatch>();
        batch->sets = results.sets.size();
        // The size has to be worked out before rows is moved into the batch below, which leaves
        // the pointer null.
        aside.bytes = sizeof(StreamedBatch) + sizeof(data::WrittenRows) + rows->bytes.size() +
                      rows->storages.size() + 64;
        batch->last = std::move(rows);
        aside.kind = &kStreamedBatch;
        aside.value = std::move(batch);
    }
    // The engine's values move into the cells (the engine reads every value anew for the next row).
    void OnRowToKeep(std::vector<tsql::Value>& row) override {
        if (stream_) return Stream(row);
        data::CellRow cells;
        cells.reserve(row.size());
        for (std::size_t i = 0; i < row.size() && i < made_.types.size(); ++i)
            TakeCell(row[i], made_.types[i], made_.storages[i], cells);
        results.sets.back().rows.push_back(std::move(cells));
    }
    // A kept row stays with the engine: its values are copied.
    void OnKeptRow(const std::vector<tsql::Value>& row) override {
        if (stream_) return Stream(row);
        data::CellRow cells;
        cells.reserve(row.size());
        for (std::size_t i = 0; i < row.size() && i < made_.types.size(); ++i) {
            const tsql::Value& v = row[i];
            if (v.IsNull())
                cells.emplace_back();
            else if (made_.storages[i] == TStorage::Integer && v.Kind() == tsql::ValueKind::Int)
                cells.emplace_back(std::in_place_type<std::int64_t>, v.AsInt());
            else if (made_.storages[i] == TStorage::Text && v.Kind() == tsql::ValueKind::Text)
                cells.emplace_back(std::in_place_type<std::string>, v.Str());
            else
                cells.push_back(ToCell(v, made_.types[i]));
        }
        results.sets.back().rows.push_back(std::move(cells));
    }
    void OnMessage(const std::string& text) override { results.messages.push_back(text); }
    void OnError(const tsql::SqlError& e) override {
        // Later errors of the batch are dropped. Nothing is thrown from here; Run raises the first
        // error after the engine has returned.
        if (!hasError) {
            hasError = true;
            firstError = e;
        }
    }
    void OnRowsAffected(int64_t count) override { results.rowsAffected = count; }

private:
    // A row to the stream, made in the cells of the row before: texts are copied into the room the texts
    // before left, and the engine reads the next row into the room of its own values.
    void Stream(const std::vector<tsql::Value>& row) {
        // Cells beyond the shorter of the two lists are left out, so the types and storages are
        // not read past their end.
        const std::size_t n = std::min(row.size(), made_.types.size());
        streamed_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const tsql::Value& v = row[i];
            Cell& c = streamed_[i];
            if (v.IsNull()) {
                c.emplace<std::monostate>();
            } else if (made_.storages[i] == TStorage::Text && v.Kind() == tsql::ValueKind::Text) {
                // Assigning to the string already in the cell reuses its buffer, where emplace
                // would destroy it and allocate again. The cell holds no string on the first row
                // or after a null.
                if (auto* text = std::get_if<std::string>(&c))
                    text->assign(v.Str());
                else
                    c.emplace<std::string>(v.Str());
            } else if (made_.storages[i] == TStorage::Integer && v.Kind() == tsql::ValueKind::Int) {
                c.emplace<std::int64_t>(v.AsInt());
            } else if (made_.storages[i] == TStorage::Text && v.Kind() == tsql::ValueKind::Guid &&
                       IsAscii(v.Str())) {
                // the client form, braced and in capitals, written over the GUID of the row before
                std::string* text = std::get_if<std::string>(&c);
                if (!text) text = &c.emplace<std::string>();
                const std::string& g = v.Str();
                // Sizes the text for the GUID and its two braces, 36 + 2 = 38 characters for the
                // usual form. Each of them is written below, so nothing of the row before remains.
                text->resize(g.size() + 2);
                char* out = text->data();
                out[0] = '{';
                for (std::size_t k = 0; k < g.size(); ++k) {
                    const char ch = g[k];
                    out[k + 1] = static_cast<char>(ch - (ch >= 'a' && ch <= 'z' ? 32 : 0));
                }
                out[g.size() + 1] = '}';
            } else {
                c = ToCell(v, made_.types[i]);
            }
        }
        // The same cells are written over for the next row, so a receiver must copy what it wants
        // to keep beyond this call.
        stream_->OnRow(streamed_);
    }

    ColumnsMade& made_; // the driver's: the types of the result set whose rows come now
    data::IRowStream* stream_;
    data::CellRow streamed_;
    std::shared_ptr<const void> heldAside_;    // what the stream wrote for the kept batch answering
    const StreamedBatch* fromAside_ = nullptr; // the same, when it stands in for the rows
};

class EmbeddedDriver : public Driver {
public:
    // Path errors come from EmbeddedPath as they are, before the try block; errors in opening the
    // file are turned into EADOError.
    explicit EmbeddedDriver(const ConnectionString& cs) : path_(EmbeddedPath(cs)) {
        tsql::ConnectionOptions options;
        std::string catalog = cs.Get("Initial Catalog");
        if (!catalog.empty()) options.databaseName = catalog;
        try {
            con_ = tsql::Connection::Open(path_, options);
        } catch (const tsql::SqlError& e) {
            throw EADOError(e.Message(), e.Number(), e.Severity());
        } catch (const rtl::Exception& e) {
            // An exception that is not an SQL error has no number to pass on, so EADOError's
            // defaults apply: number 0 and severity 16.
            throw EADOError(e.Message());
        }
    }

    BatchResults Execute(const std::string& batch, std::vector<DriverParam>& params,
                         int timeoutSeconds) override {
        return Run(batch, params, timeoutSeconds, nullptr);
    }
    // The rows go from the engine's step loop to rows, a row of cells at a time.
    BatchResults ExecuteStreaming(const std::string& batch, std::vector<DriverParam>& params,
                                  int timeoutSeconds, data::IRowStream& rows) override {
        return Run(batch, params, timeoutSeconds, &rows);
    }

    const std::vector<std::string>& PrimaryKey(const std::string& table) override {
        // An error in the lookup is answered with an empty key, not raised. The list is static
        // because the caller receives a reference that must outlive this call.
        static const std::vector<std::string> none;
        try {
            return con_->PrimaryKey(table);
        } catch (const rtl::Exception&) {
            return none;
        }
    }

    int TranCount() override { return con_->TranCount(); }
    std::string Description() const override { return "embedded database " + path_; }

private:
    // The common path of both Execute methods. The parameters go in by position, the sink gathers
    // what the engine reports, and output values are written back only when the batch ended
    // without an error; after an error the caller's params are unchanged.
    BatchResults Run(const std::string& batch, std::vector<DriverParam>& params, int timeoutSeconds,
                     data::IRowStream* stream) {
        con_->SetCommandTimeout(timeoutSeconds);
        std::vector<tsql::Parameter> tp;
        tp.reserve(params.size());
        for (auto& p : params)
            tp.push_back(ToParameter(p));
        Collector sink(columnsMade_, stream);
        try {
            con_->Execute(batch, tp, sink);
        } catch (const tsql::SqlError& e) {
            throw EADOError(e.Message(), e.Number(), e.Severity());
        }
        // Errors can also arrive through the sink without an exception from Execute, so this check
        // is needed even after a normal return.
        if (sink.hasError)
            throw EADOError(sink.firstError.Message(), sink.firstError.Number(), sink.firstError.Severity());
        // tp was filled in the order of params, so equal positions mean the same parameter.
        for (std::size_t i = 0; i < params.size() && i < tp.size(); ++i)
            if (params[i].output) params[i].value = FromValue(tp[i].value, tp[i].type);
        // A member of a local object is not moved by a plain return, so without std::move all the
        // rows would be copied.
        return std::move(sink.results);
    }

    std::string path_;
    std::unique_ptr<tsql::Connection> con_;
    // Lives as long as the driver, which lets a statement run again find its columns already made.
    // Each Run lends it to its Collector by reference.
    ColumnsMade columnsMade_;
};

} // namespace

// "data/x.db", "./x.db", "C:\x.db" and "file:x.db" are embedded, while "host\instance" and
// "host,1433" are servers. A bare "x.db" has no mark of a path and counts as a server, and so does
// an empty source, which OpenDriver then refuses.
DriverKind KindOf(const ConnectionString& cs) {
    std::string ds = cs.Get("Data Source");
    if (ds.rfind("file:", 0) == 0 || ds.find('/') != std::string::npos || IsDrivePath(ds) ||
        (!ds.empty() && ds[0] == '.'))
        return DriverKind::Embedded;
    return DriverKind::SqlServer;
}

std::string EmbeddedPath(const ConnectionString& cs) {
    std::string ds = cs.Get("Data Source");
    std::string path = ds.rfind("file:", 0) == 0 ? FileUrlPath(ds) : ds;
    if (path.empty()) throw rtl::EDatabaseError("The connection string names no database file");
    std::error_code ec;
    // With the error code is_directory does not throw, so a path that does not exist yet counts as
    // a file name unless it ends in a slash.
    if (path.back() == '/' || std::filesystem::is_directory(path, ec)) {
        std::string catalog = cs.Get("Initial Catalog");
        // The catalog must be a single file name, so that the result stays inside the folder:
        // "/srv/data" with "Shop" gives "/srv/data/Shop.db", while "../Shop" is refused.
        if (catalog.empty() || catalog.find_first_of("/\\:") != std::string::npos || catalog == "." ||
            catalog == ".." || catalog.find('\0') != std::string::npos)
            throw rtl::EDatabaseError("Invalid database name \"" + catalog + "\" for the data folder");
        path = (std::filesystem::path(path) / (catalog + ".db")).string();
    }
    return path;
}

// Lets type names go through the same table as the embedded engine's columns, so both give the
// same field types. Pass a negative length for (max). A name the engine does not know gives
// ftUnknown, not the ftString of FieldTypeOf's default.
data::TFieldType FieldTypeOfSqlType(std::string_view typeName, int length, int precision, int scale,
                                    bool identity) {
    tsql::TypeId id;
    if (!tsql::LookupTypeName(typeName, id)) return TFieldType::ftUnknown;
    tsql::SqlType t = tsql::SqlType::Of(id);
    t.length = length;
    t.precision = precision;
    t.scale = scale;
    return FieldTypeOf(t, identity);
}

std::unique_ptr<Driver> OpenTdsDriver(const ConnectionString& cs, int loginTimeout);

std::unique_ptr<Driver> OpenDriver(const ConnectionString& cs, int connectionTimeoutSeconds) {
    if (KindOf(cs) == DriverKind::Embedded) return std::make_unique<EmbeddedDriver>(cs);
    // KindOf reports an empty source as a server, so it has to be caught here before a connection
    // is tried. The timeout matters for servers alone.
    if (cs.Get("Data Source").empty()) throw rtl::EDatabaseError("The connection string names no server");
    return OpenTdsDriver(cs, connectionTimeoutSeconds);
}

} // namespace ado
