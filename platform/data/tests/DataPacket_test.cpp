// Data packets: round trips of every field type in both forms, and damaged input.
#include "data/DataPacket.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace data;

namespace {

// One field of every storable type, two rows of values and one row of nulls.
DataPacket EveryType() {
    DataPacket p;
    // The values sit where an encoding is likely to slip: limits of the integer types, quotes and
    // markup signs, line breaks, trailing blanks, letters outside ASCII and embedded zero bytes.
    // Strings with a zero byte are given with their length, because the constructor from a plain
    // literal would stop at the zero.
    std::vector<std::pair<TFieldType, Cell>> values = {
        {TFieldType::ftString, Cell{std::string("Иванов \"<&>\" 'x'")}},
        {TFieldType::ftSmallint, Cell{std::int64_t{-32768}}},
        {TFieldType::ftInteger, Cell{std::int64_t{2147483647}}},
        {TFieldType::ftWord, Cell{std::int64_t{65535}}},
        {TFieldType::ftBoolean, Cell{true}},
        {TFieldType::ftFloat, Cell{-1.0 / 3.0}},
        {TFieldType::ftCurrency, Cell{std::int64_t{-922337203685477580LL}}},
        {TFieldType::ftBCD, Cell{std::int64_t{123456789}}},
        {TFieldType::ftDate, Cell{45657.0}},
        {TFieldType::ftTime, Cell{0.5}},
        {TFieldType::ftDateTime, Cell{45657.75}},
        {TFieldType::ftBytes, Cell{std::string("\x00\x01", 2)}},
        {TFieldType::ftVarBytes, Cell{std::string("\xFF\xFE", 2)}},
        {TFieldType::ftAutoInc, Cell{std::int64_t{7}}},
        {TFieldType::ftBlob, Cell{std::string("\x00jpeg\x00\r\n", 8)}},
        {TFieldType::ftMemo, Cell{std::string("строка 1\r\nстрока 2\t")}},
        {TFieldType::ftGraphic, Cell{std::string("BM\x00", 3)}},
        {TFieldType::ftFmtMemo, Cell{std::string("{\\rtf1}")}},
        {TFieldType::ftFixedChar, Cell{std::string("AB  ")}},
        {TFieldType::ftWideString, Cell{std::string("ёЁ — ☺")}},
        {TFieldType::ftLargeint, Cell{std::int64_t{-9223372036854775807LL - 1}}},
        {TFieldType::ftGuid, Cell{std::string("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")}},
        {TFieldType::ftTimeStamp, Cell{-1.25}},
        {TFieldType::ftFMTBcd, Cell{std::string("-12345678901234567890.123456")}},
        {TFieldType::ftOraBlob, Cell{std::string("b")}},
        {TFieldType::ftOraClob, Cell{std::string("c")}},
        {TFieldType::ftTypedBinary, Cell{std::string("t")}},
        {TFieldType::ftVariant, Cell{std::string("v")}},
    };
    for (auto& [type, v] : values) {
        TFieldDef d;
        d.Name = std::string(FieldTypeName(type)).substr(2) + " field"; // a blank inside a name
        d.DataType = type;
        // Each of these attributes is set for one type and left at zero, false or empty for the
        // others, so a round trip has to carry both states and keep them with the right field.
        d.Size = type == TFieldType::ftString ? 50 : 0;
        d.Precision = type == TFieldType::ftBCD ? 18 : 0;
        d.Scale = type == TFieldType::ftBCD ? 4 : 0;
        d.Required = type == TFieldType::ftInteger;
        d.InKey = type == TFieldType::ftAutoInc;
        d.Origin = type == TFieldType::ftString ? "dbo.Clients.Name" : "";
        p.fields.push_back(d);
    }
    PacketRow a, nulls, b;
    // All three rows get one cell per field, in the order of the definitions; ExpectSame indexes
    // the cells by field number and relies on that.
    for (auto& [type, v] : values) {
        a.cells.push_back(v);
        nulls.cells.push_back(Cell{});
        b.cells.push_back(v);
    }
    // Only this row is given a state, so a state that is lost or moves to a neighbouring row shows
    // up in the comparison.
    b.state = rsInserted;
    p.rows = {a, nulls, b};
    p.SetProperty("TABLE_NAME", "Clients");
    return p;
}

// The two ASSERT lines guard the indexing that follows them. They end only this helper, not the
// test that called it. Precision, Scale, ReadOnly and Hidden are not compared here; the test on
// kept definitions has its own check for them.
void ExpectSame(const DataPacket& x, const DataPacket& y) {
    ASSERT_EQ(x.fields.size(), y.fields.size());
    for (std::size_t i = 0; i < x.fields.size(); ++i) {
        EXPECT_EQ(x.fields[i].Name, y.fields[i].Name);
        EXPECT_EQ(x.fields[i].DataType, y.fields[i].DataType) << x.fields[i].Name;
        EXPECT_EQ(x.fields[i].Size, y.fields[i].Size) << x.fields[i].Name;
        EXPECT_EQ(x.fields[i].Required, y.fields[i].Required);
        EXPECT_EQ(x.fields[i].InKey, y.fields[i].InKey);
        EXPECT_EQ(x.fields[i].Origin, y.fields[i].Origin);
    }
    ASSERT_EQ(x.rows.size(), y.rows.size());
    for (std::size_t r = 0; r < x.rows.size(); ++r) {
        EXPECT_EQ(x.rows[r].state, y.rows[r].state);
        for (std::size_t i = 0; i < x.fields.size(); ++i) {
            const Cell &a = x.rows[r].cells[i], &b = y.rows[r].cells[i];
            // Dates and times are doubles counted in days, and the XML form keeps them to the
            // millisecond. One millisecond is 1/86400000 of a day, about 1.16e-8, so the tolerance
            // of 1e-8 stays just below it. A double against a cell of another kind goes to the
            // exact comparison and fails there.
            if (auto d = std::get_if<double>(&a); d && std::holds_alternative<double>(b))
                EXPECT_NEAR(*d, std::get<double>(b), 1e-8) << x.fields[i].Name;
            else
                EXPECT_EQ(a, b) << x.fields[i].Name << " row " << r;
        }
    }
}

} // namespace

TEST(DataPacket, BinaryRoundTripOfEveryType) {
    DataPacket p = EveryType();
    std::string bytes = EncodePacket(p);
    DataPacket back = DecodePacket(bytes);
    ExpectSame(p, back);
    // The property was stored as TABLE_NAME; asking in lower case shows that its name is matched
    // without regard to case.
    EXPECT_EQ(*back.Property("table_name"), "Clients");
    // Encoding the decoded packet must give the very same bytes. This also covers what ExpectSame
    // leaves out but the encoding carries, such as a changed order or an altered property.
    EXPECT_EQ(EncodePacket(back), bytes);
}

// A packet decoded into one that held another (its rows are filled again in place): nothing of the one
// before shows through, whether it had more rows, fewer, other types in the same places, nulls or texts.
TEST(DataPacket, DecodedIntoAnEarlierPacketKeepsNothingOfIt) {
    DataPacket every = EveryType();
    DataPacket small;
    small.fields.resize(2);
    small.fields[0].Name = "n";
    small.fields[0].DataType = TFieldType::ftInteger;
    small.fields[1].Name = "t";
    small.fields[1].DataType = TFieldType::ftString;
    // Even rows carry a text of 40 characters and odd rows a null, so neighbouring rows differ in
    // kind, and refilling a row in place has to replace texts by nulls and the reverse.
    for (int i = 0; i < 5; ++i) {
        PacketRow r;
        r.cells = {Cell{std::int64_t{i}}, i % 2 ? Cell{} : Cell{std::string(40, static_cast<char>('a' + i))}};
        small.rows.push_back(r);
    }
    // One row with its state, error, record id and assigned flags all filled. The other packets
    // set none of the error fields, ids or flags, so anything left over from this row would be
    // seen in them.
    DataPacket errors = small;
    errors.rows.resize(1);
    errors.rows[0].state = rsModified;
    errors.rows[0].errorCode = 3;
    errors.rows[0].errorMessage = "refused";
    errors.rows[0].recordId = 9;
    errors.rows[0].assigned = {1, 0};
    for (const DataPacket* order : {&every, &small, &errors, &every, &small}) {
        // The target passes through three packets in turn: every, then first, then order. With
        // small and errors, for example, it goes from 28 fields and 3 rows to 2 fields and 5 rows,
        // and then to 2 fields and 1 row.
        DataPacket into = DecodePacket(EncodePacket(every));
        for (const DataPacket* first : {&small, &errors, &every}) {
            DecodeBinaryPacketInto(EncodePacket(*first), into);
            DecodeBinaryPacketInto(EncodePacket(*order), into);
            // The reference is decoded from the same bytes into a new packet, so a difference can
            // only come from what the target held before, not from the encoding itself.
            const DataPacket fresh = DecodePacket(EncodePacket(*order));
            ExpectSame(fresh, into);
            for (std::size_t r = 0; r < fresh.rows.size(); ++r) {
                // ExpectSame walks only as many cells as there are fields. Comparing the sizes as
                // well catches surplus cells that a wider earlier row left behind.
                EXPECT_EQ(into.rows[r].cells.size(), fresh.rows[r].cells.size());
                EXPECT_EQ(into.rows[r].recordId, fresh.rows[r].recordId);
                EXPECT_EQ(into.rows[r].errorCode, fresh.rows[r].errorCode);
                EXPECT_EQ(into.rows[r].errorMessage, fresh.rows[r].errorMessage);
                EXPECT_EQ(into.rows[r].assigned, fresh.rows[r].assigned);
            }
        }
    }
    // a damaged packet read over a good one leaves none of its rows
    DataPacket into = DecodePacket(EncodePacket(small));
    std::string bytes = EncodePacket(small);
    // Only the last byte goes, so everything before it is still intact when the decode is refused.
    bytes.pop_back();
    EXPECT_THROW(DecodeBinaryPacketInto(bytes, into), rtl::EDatabaseError);
    EXPECT_TRUE(into.rows.empty());
}

// Definitions that come as the same bytes as the last decode's are kept as they are: any one attribute
// that differs (or a damaged packet between) reads them all again.
TEST(DataPacket, DecodedIntoAgainKeepsTheDefinitionsOnlyWhenTheyAreTheSame) {
    DataPacket base;
    base.fields.resize(3);
    base.fields[0].Name = "id";
    base.fields[0].DataType = TFieldType::ftInteger;
    base.fields[0].InKey = true;
    base.fields[1].Name = "name";
    base.fields[1].DataType = TFieldType::ftString;
    base.fields[1].Size = 30;
    base.fields[1].Origin = "dbo.T.name";
    base.fields[2].Name = "sum";
    base.fields[2].DataType = TFieldType::ftBCD;
    base.fields[2].Precision = 18;
    base.fields[2].Scale = 2;
    for (int i = 0; i < 3; ++i) {
        PacketRow r;
        r.cells = {Cell{std::int64_t{i}}, Cell{std::string("n") + std::to_string(i)}, Cell{std::int64_t{i * 100}}};
        base.rows.push_back(r);
    }
    // Each entry changes one thing about base. The first two leave the definitions alone and so
    // cover the case in which they may be kept; the attribute entries each alter a single property
    // of one field, which must be enough to have them read again.
    const std::vector<std::pair<const char*, std::function<void(DataPacket&)>>> changes = {
        {"none", [](DataPacket&) {}},
        {"fewer rows", [](DataPacket& p) { p.rows.resize(1); }},
        {"name", [](DataPacket& p) { p.fields[1].Name = "Name"; }},
        {"type", [](DataPacket& p) { p.fields[1].DataType = TFieldType::ftWideString; }},
        {"size", [](DataPacket& p) { p.fields[1].Size = 31; }},
        {"precision", [](DataPacket& p) { p.fields[2].Precision = 10; }},
        {"scale", [](DataPacket& p) { p.fields[2].Scale = 4; }},
        {"required", [](DataPacket& p) { p.fields[0].Required = true; }},
        {"read-only", [](DataPacket& p) { p.fields[1].ReadOnly = true; }},
        {"hidden", [](DataPacket& p) { p.fields[2].Hidden = true; }},
        {"key", [](DataPacket& p) { p.fields[0].InKey = false; }},
        {"origin", [](DataPacket& p) { p.fields[1].Origin = "dbo.U.name"; }},
        {"a field more", [](DataPacket& p) {
             // Rows hold one cell per field, so adding or removing a definition has to be matched
             // in every row before the packet is encoded.
             p.fields.push_back(p.fields[0]);
             p.fields.back().Name = "id2";
             for (auto& r : p.rows)
                 r.cells.push_back(Cell{std::int64_t{5}});
         }},
        {"a field less", [](DataPacket& p) {
             p.fields.pop_back();
             for (auto& r : p.rows)
                 r.cells.pop_back();
         }},
    };
    // Looks at the four attributes that ExpectSame skips. A stale precision of 18 where the packet
    // says 10 would be noticed only here.
    const auto expectDefsSame = [](const DataPacket& x, const DataPacket& y, const char* what) {
        ASSERT_EQ(x.fields.size(), y.fields.size()) << what;
        for (std::size_t i = 0; i < x.fields.size(); ++i) {
            EXPECT_EQ(x.fields[i].Precision, y.fields[i].Precision) << what;
            EXPECT_EQ(x.fields[i].Scale, y.fields[i].Scale) << what;
            EXPECT_EQ(x.fields[i].ReadOnly, y.fields[i].ReadOnly) << what;
            EXPECT_EQ(x.fields[i].Hidden, y.fields[i].Hidden) << what;
        }
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        DataPacket changed = base;
        change(changed);
        const DataPacket fresh = DecodePacket(EncodePacket(changed));
        DataPacket into;
        DecodeBinaryPacketInto(EncodePacket(base), into);
        // Decoded twice on purpose: the second time the target already holds these definitions, so
        // the changed packet then meets a target that has just kept its own.
        DecodeBinaryPacketInto(EncodePacket(base), into);
        DecodeBinaryPacketInto(EncodePacket(changed), into);
        ExpectSame(fresh, into);
        expectDefsSame(fresh, into, what);
        // and back again
        DecodeBinaryPacketInto(EncodePacket(base), into);
        // The way back matters as well: a size of 31 must return to 30, and a key flag that was
        // removed must be set again.
        ExpectSame(DecodePacket(EncodePacket(base)), into);
        expectDefsSame(DecodePacket(EncodePacket(base)), into, what);
        // a packet of the same definitions damaged in its rows fails as before; the next one reads well
        std::string damaged = EncodePacket(changed);
        // The target holds base at this point, so the damaged packet brings the changed
        // definitions and then fails. The decode after it must come out right whichever
        // definitions the failed one left behind.
        damaged.pop_back();
        EXPECT_THROW(DecodeBinaryPacketInto(damaged, into), rtl::EDatabaseError);
        EXPECT_TRUE(into.rows.empty());
        DecodeBinaryPacketInto(EncodePacket(changed), into);
        ExpectSame(fresh, into);
        expectDefsSame(fresh, into, what);
    }
}

TEST(DataPacket, XmlRoundTripOfEveryType) {
    DataPacket p = EveryType();
    std::string xml = EncodeXmlPacket(p);
    EXPECT_NE(xml.find("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"), std::string::npos);
    // State 4 belongs to the last row, the one EveryType marks as inserted.
    EXPECT_NE(xml.find("RowState=\"4\""), std::string::npos);
    // DecodePacket is not told which form it gets; the same call read the binary bytes in the
    // tests above.
    DataPacket back = DecodePacket(xml);
    // times of day survive to the millisecond
    ExpectSame(p, back);
}

TEST(DataPacket, ReadsTheClassLibraryXmlForm) {
    // A document in the foreign form, with details our own writer need not produce: milliseconds
    // directly after the seconds without a separator, a Money subtype on a float field, text in a
    // base64 memo, and a second row that leaves out most attributes.
    const char* xml = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="code" fieldtype="i4"/><FIELD attrname="namepar" fieldtype="string" WIDTH="100"/>
<FIELD attrname="color" fieldtype="i4"/><FIELD attrname="sum" fieldtype="r8" SUBTYPE="Money"/>
<FIELD attrname="d" fieldtype="dateTime"/><FIELD attrname="memo" fieldtype="bin.hex" SUBTYPE="Text"/>
</FIELDS><PARAMS CHANGE_LOG="1 0 4"/></METADATA><ROWDATA>
<ROW RowState="4" code="1" namepar="Фон" color="16777215" sum="12.5" d="20240131T23:59:58500" memo="0YLQtdC60YHRgg=="/>
<ROW code="2" namepar="Текст"/></ROWDATA></DATAPACKET>)";
    TClientDataSet ds;
    ds.LoadFromBytes(xml);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("namepar").Size(), 100);
    EXPECT_EQ(ds.FieldByName("namepar").AsString(), "Фон");
    EXPECT_EQ(ds.FieldByName("color").AsInteger(), 16777215);
    // Currency is held in ten-thousandths, so 12.5 becomes 125000.
    EXPECT_EQ(ds.FieldByName("sum").AsCurrency().Raw(), 125000);
    EXPECT_EQ(ds.FieldByName("d").AsString(), "31.01.2024 23:59:58");
    EXPECT_EQ(ds.FieldByName("memo").AsString(), "текст");
    // Loading leaves the cursor on the first row, whose RowState of 4 reads as inserted. The
    // second row has no RowState and counts as unchanged, hence a single change.
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usInserted);
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.Next();
    // An attribute missing from a row means null, not zero.
    EXPECT_TRUE(ds.FieldByName("color").IsNull());
}

TEST(DataPacket, ForeignOrDamagedInputRaises) {
    // The inputs run from nothing at all over cut-off and foreign text to XML with an unknown
    // field type, a wrong root element and letters in an integer field. All must raise the same
    // exception class, so callers need to catch only one.
    for (std::string bad :
         {std::string(), std::string("CVDP"), std::string("CVDP\x02", 5), std::string("hello"),
          std::string("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"zz\"/>"),
          std::string("<x/>"),
          std::string("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" "
                      "fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW a=\"x1\"/>"
                      "</ROWDATA></DATAPACKET>")})
        EXPECT_THROW(DecodePacket(bad), rtl::EDatabaseError) << bad;
    TClientDataSet ds;
    EXPECT_THROW(ds.LoadFromBytes("not a packet"), rtl::EDatabaseError);
    // A load that fails must not leave the dataset open.
    EXPECT_FALSE(ds.Active());
}

TEST(DataPacket, FuzzedBinaryNeverCrashes) {
    std::string good = EncodePacket(EveryType());
    // The fixed seed makes each run damage the same bytes, so a failing round can be repeated.
    std::mt19937 rng(20261215);
    int decoded = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string s = good;
        // The four kinds of damage take turns, 1000 rounds each: a shorter packet, overwritten
        // bytes, one flipped bit and one inserted byte that shifts all that follows.
        switch (round % 4) {
        case 0:
            s.resize(rng() % s.size());
            break;
        case 1:
            // The limit is drawn again at each check. The first byte is always overwritten, and a
            // fifth never is, because the highest limit is 1 + 3 = 4.
            for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
                s[rng() % s.size()] = static_cast<char>(rng());
            break;
        case 2:
            // The first five bytes are spared, so the flipped bit lands in the content behind
            // them.
            s[5 + rng() % (s.size() - 5)] ^= static_cast<char>(1 << (rng() % 8));
            break;
        default:
            s.insert(s.begin() + static_cast<long>(rng() % s.size()), static_cast<char>(rng()));
        }
        try {
            // A damaged packet may still decode, for instance when only a letter of a text
            // changed. It is then loaded into a dataset too, since values that passed the decoder
            // must not upset that step either.
            DataPacket p = DecodePacket(s);
            TClientDataSet ds;
            ds.LoadFromPacket(p);
            ++decoded;
        } catch (const rtl::Exception&) {
            // Only exceptions of the library's own class count as a refusal; one of an unrelated
            // type leaves the loop and fails the test.
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(decoded + refused, 4000);
}

TEST(DataPacket, FuzzedXmlNeverCrashes) {
    std::string good = EncodeXmlPacket(EveryType());
    std::mt19937 rng(7);
    for (int round = 0; round < 1500; ++round) {
        std::string s = good;
        // Odd rounds cut the text short. Even rounds replace three bytes by picks from eleven
        // characters, mostly markup signs, which hurt the structure more often than random bytes
        // would.
        if (round % 2)
            s.resize(rng() % s.size());
        else
            for (int k = 0; k < 3; ++k)
                s[rng() % s.size()] = "<>\"=&/ 0aZ\x01"[rng() % 11];
        // Nothing is counted here: a load may succeed or raise the library's exception, and the
        // test fails only if something else escapes.
        try {
            TClientDataSet ds;
            ds.LoadFromBytes(s);
        } catch (const rtl::Exception&) {
        }
    }
}
