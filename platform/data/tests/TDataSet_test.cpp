// The dataset state machine, navigation, editing, search, filters, indexes, master-detail and
// data-source notifications, on in-memory client datasets.
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace data;

namespace {

// ID integer, NAME string(30), PRICE currency, DELL boolean, D date-time.
void MakeGoods(TClientDataSet& ds) {
    // Only ID passes true as its last argument, which makes it a required field: a post that
    // leaves it null is refused. The other three may stay null.
    ds.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 30);
    ds.FieldDefs().Add("PRICE", TFieldType::ftCurrency);
    ds.FieldDefs().Add("gl_isdell", TFieldType::ftBoolean);
    ds.CreateDataSet();
    // The rows go in as IDs 3, 1, 2, 4, so the natural order differs from the ID order and the
    // tests can tell whether an index is in force. The expected ID lists below rest on this order
    // and on these prices and flags.
    struct Row {
        int id;
        const char* name;
        const char* price;
        int dell; // -1 null
    } rows[] = {
        {3, "Шприц", "12.50", 0}, {1, "бинт", "3.10", 1}, {2, "Вата", "7", -1}, {4, "Йод", "45.0001", 0}};
    for (auto& r : rows) {
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(r.id);
        ds.FieldByName("NAME").SetAsString(r.name);
        ds.FieldByName("PRICE").SetAsString(r.price);
        // A row with -1 skips the assignment, so its flag stays null. That is ID 2, which the null
        // cases of the filter and Locate tests rely on.
        if (r.dell >= 0) ds.FieldByName("gl_isdell").SetAsBoolean(r.dell == 1);
        ds.Post();
    }
    // Makes the four appended rows the base state. Without the merge they would still be pending
    // changes, and CancelUpdates in a later test would remove them as well.
    ds.MergeChangeLog();
    ds.First();
}

// Collects the IDs in the order the dataset currently shows them, so an index, a filter or a
// master link all affect the result. It leaves the cursor at the end, so a caller that needs a
// position must set it again afterwards.
std::vector<int> Ids(TDataSet& ds) {
    std::vector<int> out;
    ds.First();
    while (!ds.Eof()) {
        out.push_back(ds.FieldByName("ID").AsInteger());
        ds.Next();
    }
    return out;
}

} // namespace

TEST(TDataSet, StatesAndNavigation) {
    TClientDataSet ds;
    EXPECT_EQ(ds.State(), TDataSetState::dsInactive);
    EXPECT_THROW(ds.Open(), rtl::EDatabaseError); // no provider, no packet
    MakeGoods(ds);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("id").AsInteger(), 1); // names without regard to case
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Next(); // stays on the last record
    EXPECT_EQ(ds.RecNo(), 4);
    // Record numbers start at 1, so 2 is the second row put in, the one with ID 1.
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
    // MoveBy returns the signed distance really covered. From record 2 of 4 a move of 10 gets only
    // 2 steps forward, and from record 4 a move of -10 gets 3 steps back.
    EXPECT_EQ(ds.MoveBy(10), 2);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.MoveBy(-10), -3);
    EXPECT_TRUE(ds.Bof());
    ds.Close();
    EXPECT_EQ(ds.State(), TDataSetState::dsInactive);
    // Navigation needs an open dataset; after Close it throws instead of being ignored.
    EXPECT_THROW(ds.First(), rtl::EDatabaseError);
}

TEST(TDataSet, FieldNamesCompareWithoutLetterCase) {
    // Letters fold only within ASCII and within Cyrillic. Letters that merely look alike in two
    // alphabets differ, and bytes that form no valid character are compared unchanged.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"ID_SCLAD", "id_sclad", true},
        {"Name", "NAMF", false},
        {"Name", "Name1", false},
        {"", "", true},
        {"a", "", false},
        {"a_1", "A_1", true},
        {"a@", "A`", false},      // '@' and '`' are no letters of one another
        {"x[^", "X{~", false},    // nor '[' and '{', '^' and '~'
        {"Шприц", "шПРИЦ", true}, // Cyrillic
        {"ёлка", "ЁЛКА", true},
        {"idШ", "IDш", true}, // ASCII, then Cyrillic
        {"idШ", "idЩ", false},
        {"idA", "idА", false},        // Latin A against Cyrillic А
        {"K", "\xE2\x84\xAA", false}, // the Kelvin sign is no K here
        {"a\x80", "A\x80", true},     // stray bytes compare as themselves
        {"a\x80", "a\x81", false},
        {"a\x80", "a", false},
        {"ID_SCLAD", "N_SCLAD", false}, // the first letters differ, the last agree
        {"Шприц1", "шприц2", false},    // the last letters differ after letters of two bytes
        {"Xa", "xA", true},
        {"zШ", "ZШ", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Equality must not depend on the order of the arguments, so every pair is checked the
        // other way round too.
        EXPECT_EQ(SameText(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
    // the upper-case key of a name: ASCII letters, Cyrillic letters, everything else as it is
    const std::pair<const char*, const char*> upper[] = {
        {"", ""},
        {"dsQuerySclad_1", "DSQUERYSCLAD_1"},
        {"a@`[{z~", "A@`[{Z~"},
        {"шприц", "ШПРИЦ"},
        {"idш", "IDШ"},
        {"ёлка", "ЁЛКА"},
        {"a\x80\x62", "A\x80\x42"}, // a stray byte stays (then b, B)
    };
    // In the last pair the letters b and B are written as \x62 and \x42, because a hex escape
    // takes in every hex digit that follows it and \x80b would be read as a single number.
    for (const auto& [text, expected] : upper)
        EXPECT_EQ(UpperText(text), expected) << text;
    TClientDataSet ds;
    MakeGoods(ds);
    // The addresses are compared: both lookups must lead to the same field object, however the
    // name is spelled. The field itself keeps the spelling of its definition, so "name" finds
    // "NAME".
    EXPECT_EQ(&ds.FieldByName("Gl_IsDell"), ds.FindField("gl_isdell"));
    EXPECT_EQ(ds.FieldByName("name").FieldName(), "NAME");
}

TEST(TDataSet, FieldErrorsAndConversions) {
    TClientDataSet ds;
    MakeGoods(ds);
    try {
        // FAIL below is reached only when no exception comes. FieldByName throws for an unknown
        // name, while FindField reports the same case with a null pointer.
        ds.FieldByName("nope");
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'nope' not found");
    }
    EXPECT_EQ(ds.FindField("nope"), nullptr);
    EXPECT_THROW(ds.FieldByName("NAME").SetAsString("x"), rtl::EDatabaseError); // browse state
    ds.Edit();
    // Text that is no number is refused before the field changes, so ID still reads 3 a few lines
    // below.
    EXPECT_THROW(ds.FieldByName("ID").SetAsString("abc"), rtl::EConvertError);
    // A decimal comma is accepted on input, but AsString writes a point. Raw counts
    // ten-thousandths, so 0.5 is 5000.
    ds.FieldByName("PRICE").SetAsString("0,5");
    EXPECT_EQ(ds.FieldByName("PRICE").AsCurrency().Raw(), 5000);
    EXPECT_EQ(ds.FieldByName("PRICE").AsString(), "0.5");
    EXPECT_EQ(ds.FieldByName("ID").AsString(), "3");
    EXPECT_EQ(ds.FieldByName("gl_isdell").AsString(), "False");
    ds.FieldByName("gl_isdell").Clear();
    EXPECT_TRUE(ds.FieldByName("gl_isdell").IsNull());
    EXPECT_TRUE(ds.FieldByName("gl_isdell").Value().IsNull());
    // The edit has not changed ID, so its old value is simply the stored 3.
    EXPECT_EQ(ds.FieldByName("ID").OldValue().AsInteger(), 3);
    ds.Cancel();
    // The clear was made only in the edited copy of the record; Cancel brings back the stored
    // false.
    EXPECT_FALSE(ds.FieldByName("gl_isdell").IsNull());
}

TEST(TDataSet, EditInsertPostCancelDelete) {
    TClientDataSet ds;
    MakeGoods(ds);
    std::vector<std::string> events;
    ds.BeforePost = [&](TDataSet&) { events.push_back("BeforePost"); };
    ds.AfterPost = [&](TDataSet&) { events.push_back("AfterPost"); };
    // The handler runs while the new record is already open for writing, so it can fill in
    // defaults. PRICE reads 1 right after Append, before the caller sets anything.
    ds.OnNewRecord = [&](TDataSet& d) {
        events.push_back("OnNewRecord");
        d.FieldByName("PRICE").SetAsInteger(1);
    };
    ds.AfterScroll = [&](TDataSet&) { events.push_back("AfterScroll"); };

    ds.Append();
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_EQ(ds.FieldByName("PRICE").AsInteger(), 1);
    // A refused post leaves the dataset in insert state with the entered values, so the test can
    // post again, fill in ID and then succeed with the same record.
    EXPECT_THROW(ds.Post(), rtl::EDatabaseError); // ID is required
    try {
        ds.Post();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'ID' must have a value");
    }
    ds.FieldByName("ID").SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9);
    // BeforePost comes three times because it runs ahead of the required-field check: two refused
    // posts and one accepted. AfterPost follows only the accepted one, and the append and the
    // posts log no AfterScroll at all.
    EXPECT_EQ(
        (std::vector<std::string>{"OnNewRecord", "BeforePost", "BeforePost", "BeforePost", "AfterPost"}),
        events);

    // Moving off an edited record posts it; Cancel drops the edit.
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("Шприц 5 мл");
    // No Post is called here; leaving the record has to store the new name, which is read back
    // after returning to it.
    ds.Next();
    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Шприц 5 мл");
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("lost");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Шприц 5 мл");
    // Names separated by semicolons give an array of values in the same order, so element 1 is
    // NAME.
    EXPECT_EQ(ds.FieldValues("ID;NAME").AsArray().at(1).AsString(), "Шприц 5 мл");

    // Insert goes before the current record.
    ds.SetRecNo(2);
    ds.Insert();
    ds.FieldByName("ID").SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(Ids(ds), (std::vector<int>{3, 7, 1, 2, 4, 9}));

    // Ids has left the cursor at the end, so the position is set anew. Record 2 is the 7 that was
    // just inserted.
    ds.SetRecNo(2);
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1); // the next record becomes current
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Last();
    // Behind the last record there is no next one, so the cursor falls back to the one before:
    // deleting 9 leaves 4 current.
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);

    TClientDataSet empty;
    empty.FieldDefs().Add("A", TFieldType::ftInteger);
    empty.CreateDataSet();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_THROW(empty.Delete(), rtl::EDatabaseError);
    empty.Edit(); // editing an empty dataset inserts
    EXPECT_EQ(empty.State(), TDataSetState::dsInsert);
    // Cancelling the insert that Edit started must leave no blank record behind.
    empty.Cancel();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(TDataSet, BookmarksLocateLookup) {
    TClientDataSet ds;
    MakeGoods(ds);
    // The third row put in has ID 2; the bookmark must lead back to it after the cursor has gone
    // elsewhere.
    ds.SetRecNo(3);
    TBookmark b = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    EXPECT_TRUE(ds.BookmarkValid(b));

    EXPECT_TRUE(ds.Locate("NAME", rtl::Variant("БИНТ"), loCaseInsensitive));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
    // Without the option the comparison minds letter case, so the stored "бинт" does not match.
    EXPECT_FALSE(ds.Locate("NAME", rtl::Variant("БИНТ"), 0));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1); // a failed search does not move
    // With loPartialKey the search text needs to match only the beginning of the value: "Ва" finds
    // "Вата".
    EXPECT_TRUE(ds.Locate("NAME", rtl::Variant("Ва"), loPartialKey));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    // With several fields the values are given as a list, one for each name in the same order; a
    // record must match all of them.
    EXPECT_TRUE(ds.Locate("ID;gl_isdell", {rtl::Variant(4), rtl::Variant(false)}));
    EXPECT_TRUE(ds.Locate("ID", rtl::Variant("3"))); // converted to the field's type
    // A null search value finds a null field, here the flag of ID 2.
    EXPECT_TRUE(ds.Locate("gl_isdell", rtl::Null()));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    // Two field names with one value is an error, not a search by the first field alone.
    EXPECT_THROW(ds.Locate("ID;NAME", {rtl::Variant(1)}), rtl::EDatabaseError);

    // Moves off ID 2, where the last search ended, to a known position, so that the check after
    // Lookup shows whether the cursor moved.
    ds.First();
    rtl::Variant v = ds.Lookup("ID", {rtl::Variant(4)}, "NAME");
    EXPECT_EQ(v.AsString(), "Йод");
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3); // Lookup does not move
    // Several result fields come back as an array in the order asked for. The price 3.10 is 31000
    // in ten-thousandths.
    rtl::Variant both = ds.Lookup("ID", {rtl::Variant(1)}, "NAME;PRICE");
    ASSERT_EQ(both.AsArray().size(), 2u);
    EXPECT_EQ(both.AsArray()[1].AsCurrency().Raw(), 31000);
    // A search without a match yields null and does not throw.
    EXPECT_TRUE(ds.Lookup("ID", {rtl::Variant(99)}, "NAME").IsNull());
}

TEST(TDataSet, Filters) {
    TClientDataSet ds;
    MakeGoods(ds);
    // Both = NULL and <> NULL act as null tests, so the first case includes ID 2. A star at the
    // end of a text compared with = matches any ending, unless foNoPartialCompare makes it an
    // ordinary character. Expected IDs stand in the natural order 3, 1, 2, 4.
    struct Case {
        const char* filter;
        TFilterOptions options;
        std::vector<int> ids;
    } cases[] = {
        {"([gl_isdell]=false) or ([gl_isdell]=NULL)", 0, {3, 2, 4}},
        {"[gl_isdell] = true", 0, {1}},
        {"gl_isdell is null", 0, {2}},
        {"gl_isdell is not null and not gl_isdell", 0, {3, 4}},
        {"[gl_isdell]<>NULL", 0, {3, 1, 4}},
        {"ID > 1 and ID <= 3", 0, {3, 2}},
        {"PRICE >= 12.5", 0, {3, 4}},
        {"NAME = 'Ва*'", 0, {2}},
        {"NAME = 'ва*'", foCaseInsensitive, {2}},
        {"NAME = 'Ва*'", foNoPartialCompare, {}},
        {"NAME like '%и%'", 0, {3, 1}},
        {"ID in (1, 4)", 0, {1, 4}},
        {"ID not in (1, 4)", 0, {3, 2}},
        {"upper(NAME) = 'БИНТ'", 0, {1}},
        {"ID * 2 = 6", 0, {3}},
        {"NAME = 'Шприц' or (ID = 1)", 0, {3, 1}},
        {"", 0, {3, 1, 2, 4}},
    };
    for (auto& c : cases) {
        // The filter is off while its text and options change, so each case takes effect as a
        // whole when it is switched on again.
        ds.SetFiltered(false);
        ds.SetFilter(c.filter);
        ds.SetFilterOptions(c.options);
        ds.SetFiltered(true);
        EXPECT_EQ(Ids(ds), c.ids) << c.filter;
        // RecordCount counts the records that pass the filter, not all those stored.
        EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.ids.size())) << c.filter;
    }
    // The filter is still on from the last case. A missing operand, an open parenthesis and an
    // open string are each reported by SetFilter itself, without waiting for a record to be read.
    EXPECT_THROW(ds.SetFilter("ID = "), rtl::EDatabaseError);
    EXPECT_THROW(ds.SetFilter("(ID = 1"), rtl::EDatabaseError);
    EXPECT_THROW(ds.SetFilter("ID = 'x"), rtl::EDatabaseError);
    EXPECT_THROW(ds.SetFilter("Missing = 1"), rtl::EDatabaseError); // bound at once while filtered

    ds.SetFiltered(false);
    // With an empty text only the handler set next decides which records are accepted.
    ds.SetFilter("");
    ds.OnFilterRecord = [](TDataSet& d, bool& accept) { accept = d.FieldByName("ID").AsInteger() % 2 == 0; };
    ds.SetFiltered(true);
    EXPECT_EQ(Ids(ds), (std::vector<int>{2, 4}));
    // A record that stops matching leaves the view when posted.
    ds.First();
    ds.Edit();
    // The first record in view is ID 2. As 5 it is odd and the handler turns it down, so only 4 is
    // left.
    ds.FieldByName("ID").SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(Ids(ds), (std::vector<int>{4}));
}

TEST(TDataSet, IndexesAndFindKey) {
    TClientDataSet ds;
    MakeGoods(ds);
    ds.SetIndexFieldNames("ID");
    EXPECT_EQ(Ids(ds), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(ds.FindKey({rtl::Variant(3)}));
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Шприц");
    // FindKey wants an exact key, so 10 is reported as not found.
    EXPECT_FALSE(ds.FindKey({rtl::Variant(10)}));
    // No record has the key 0, so the cursor goes to the nearest one after it, ID 1.
    ds.FindNearest({rtl::Variant(0)});
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);

    ds.AddIndex("ind1", "NAME", ixCaseInsensitive);
    ds.AddIndex("byPriceDesc", "PRICE", ixDescending);
    ds.SetIndexName("ind1");
    // Choosing an index by name replaces the order given by field names, so that list now reads
    // empty.
    EXPECT_EQ(ds.IndexFieldNames(), "");
    EXPECT_EQ(Ids(ds), (std::vector<int>{1, 2, 4, 3})); // бинт, Вата, Йод, Шприц
    // The search follows the letter-case rule of the current index, which is why "ЙОД" finds
    // "Йод".
    EXPECT_TRUE(ds.FindKey({rtl::Variant("ЙОД")}));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
    ds.SetIndexName("byPriceDesc");
    // Descending prices are 45.0001, 12.50, 7 and 3.10, which gives IDs 4, 3, 2, 1.
    EXPECT_EQ(Ids(ds), (std::vector<int>{4, 3, 2, 1}));
    // An unknown index or field name is refused and the current index stays in force: the append
    // below still lands by descending price.
    EXPECT_THROW(ds.SetIndexName("nope"), rtl::EDatabaseError);
    EXPECT_THROW(ds.SetIndexFieldNames("nope"), rtl::EDatabaseError);

    // A new record takes its place in the index order.
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(5);
    ds.FieldByName("PRICE").SetAsInteger(20);
    ds.Post();
    // The price 20 lies between 45.0001 and 12.50, so the new record is second as soon as it is
    // posted, although it was appended.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(Ids(ds), (std::vector<int>{4, 5, 3, 2, 1}));

    // Unique indexes refuse duplicates.
    ds.AddIndex("pk", "ID", ixUnique);
    // Records are still shown by price here. A unique index guards its key even when it is not the
    // one selected for the order.
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(3);
    try {
        ds.Post();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Key violation.");
    }
    // The refused record is still being inserted, so it has to be dropped before going on.
    ds.Cancel();
    // IDs 3 and 4 both have the flag false, so the index cannot be built over the existing
    // records. A refused index must leave no definition behind.
    EXPECT_THROW(ds.AddIndex("dupNames", "gl_isdell", ixUnique), rtl::EDatabaseError);
    EXPECT_EQ(ds.IndexDefs().Find("dupNames"), nullptr);
}

// The key check of a unique index follows every change of the records: edits free the old key and
// take the new one, deleted and undone records free theirs, and a clone's posts count too.
TEST(TDataSet, UniqueIndexFollowsChanges) {
    TClientDataSet ds;
    MakeGoods(ds); // IDs 3, 1, 2, 4
    // A primary index refuses duplicates just as a unique one does.
    ds.AddIndex("pk", "ID", ixPrimary);
    ds.AddIndex("names", "NAME", ixUnique | ixCaseInsensitive);
    // Tells whether the post was accepted. A refused record is cancelled, so every call ends in
    // browse state and the next one can start at once. The message check makes sure that the
    // refusal came from a key and not from some other error.
    auto tryAppend = [&](int id, const char* name) {
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(id);
        ds.FieldByName("NAME").SetAsString(name);
        try {
            ds.Post();
            return true;
        } catch (const rtl::EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Key violation.");
            ds.Cancel();
            return false;
        }
    };
    EXPECT_TRUE(tryAppend(10, "Пластырь"));
    EXPECT_FALSE(tryAppend(10, "Другое"));
    EXPECT_FALSE(tryAppend(11, "ПЛАСТЫРЬ")); // names compare without letter case

    // An edit moves the record's key; a refused edit keeps the old one.
    ASSERT_TRUE(ds.Locate("ID", rtl::Variant(2)));
    ds.Edit();
    ds.FieldByName("ID").SetAsInteger(20);
    ds.Post();
    // The edit from 2 to 20 freed 2 and took 20. Both names are new, so only the ID can decide
    // these two calls.
    EXPECT_TRUE(tryAppend(2, "Марля"));
    EXPECT_FALSE(tryAppend(20, "Ещё"));
    ASSERT_TRUE(ds.Locate("ID", rtl::Variant(20)));
    ds.Edit();
    // The ID 3 belongs to another record, so this post is refused and the record must go on
    // holding 20.
    ds.FieldByName("ID").SetAsInteger(3);
    EXPECT_THROW(ds.Post(), rtl::EDatabaseError);
    ds.Cancel();
    EXPECT_FALSE(tryAppend(20, "Ещё"));
    ds.Edit(); // the record keeps its own key
    // In the index without letter case "вата" equals the record's own "Вата". A check that did not
    // leave out the record being posted would refuse this edit.
    ds.FieldByName("NAME").SetAsString("вата");
    ds.Post();

    // A deleted record frees its key; undoing the delete takes it back.
    ASSERT_TRUE(ds.Locate("ID", rtl::Variant(4)));
    ds.Delete();
    // Both the ID and the name of the deleted record are free again; if either index had kept its
    // key, this append would fail.
    EXPECT_TRUE(tryAppend(4, "Йод"));
    // Changes are undone newest first, so the new 4 has to go before the deleted one can return.
    // The other way round two records would hold the same key.
    ds.UndoLastChange(); // the append of 4
    ds.UndoLastChange(); // the delete of 4
    EXPECT_FALSE(tryAppend(4, "Йод новый"));

    // Back to the merged state: 20 is 2 again, 10 is gone.
    ds.CancelUpdates();
    EXPECT_TRUE(tryAppend(10, "Пластырь"));
    // The name is new, so the refusal shows that the ID 2 is taken again.
    EXPECT_FALSE(tryAppend(2, "Вата 2"));

    // A clone's post over the shared records is seen by the other cursor.
    TClientDataSet clone;
    clone.CloneCursor(ds, false);
    clone.Append();
    clone.FieldByName("ID").SetAsInteger(30);
    clone.FieldByName("NAME").SetAsString("Ланцет");
    clone.Post();
    EXPECT_FALSE(tryAppend(30, "Ланцет 2"));
    auto ids = Ids(ds);
    // The order of the rows does not matter here, only which ones are left: the four merged rows,
    // 10 from the last accepted append and 30 from the clone.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 10, 30}));
}

// Records keep being found by id after they moved: inserts in the middle, a delete and a merge,
// undone inserts; edits land on the right record and bookmarks still lead to it.
TEST(TDataSet, RecordsFoundAfterTheyMove) {
    TClientDataSet ds;
    ds.FieldDefs().Add("ID", TFieldType::ftInteger);
    ds.FieldDefs().Add("N", TFieldType::ftInteger);
    ds.CreateDataSet();
    // The order then develops like this: 1 2 3 4, with 10 inserted 1 10 2 3 4, with 11 at the
    // front 11 1 10 2 3 4, and after the delete 11 1 10 2 4.
    for (int id : {1, 2, 3, 4})
        ds.AppendRecord({rtl::Variant(id), rtl::Variant(0)});
    ds.SetRecNo(2);
    ds.Insert(); // before 2
    ds.FieldByName("ID").SetAsInteger(10);
    ds.Post();
    ds.SetRecNo(1);
    ds.Insert(); // at the front
    ds.FieldByName("ID").SetAsInteger(11);
    ds.Post();
    ASSERT_TRUE(ds.Locate("ID", rtl::Variant(3)));
    ds.Delete();
    // The merge settles the changes so far, so the undo below has only 12 and 13 to choose from.
    ds.MergeChangeLog();
    ds.AppendRecord({rtl::Variant(12), rtl::Variant(0)});
    ds.SetRecNo(3);
    ds.Insert();
    ds.FieldByName("ID").SetAsInteger(13);
    ds.Post();
    // Of the two changes since the merge the insert of 13 is the newer, so it goes and the
    // appended 12 stays.
    ds.UndoLastChange(true); // takes 13 out again
    EXPECT_EQ(Ids(ds), (std::vector<int>{11, 1, 10, 2, 4, 12}));

    std::vector<TBookmark> marks;
    // Each bookmark is taken before its record is edited and must outlast the post. N becomes
    // twice the ID, so a write that lands on the wrong record shows up in the check below.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        marks.push_back(ds.GetBookmark());
        ds.Edit();
        ds.FieldByName("N").SetAsInteger(ds.FieldByName("ID").AsInteger() * 2);
        ds.Post();
    }
    // The index is compared before it is lowered, so the loop runs from the last bookmark down to
    // 0 without the unsigned counter wrapping around.
    for (std::size_t i = marks.size(); i-- > 0;) {
        ASSERT_TRUE(ds.BookmarkValid(marks[i]));
        ds.GotoBookmark(marks[i]);
        EXPECT_EQ(ds.FieldByName("N").AsInteger(), ds.FieldByName("ID").AsInteger() * 2);
        // No index is set and the edits move nothing, so bookmark i belongs to record i + 1.
        EXPECT_EQ(ds.RecNo(), static_cast<int>(i) + 1);
    }
    ds.SetRecNo(4); // 2
    ds.Edit();
    ds.FieldByName("N").SetAsInteger(-1);
    ds.Cancel();
    // The loop above stored 4 for ID 2; the cancelled -1 must not reach the record.
    EXPECT_EQ(ds.FieldByName("N").AsInteger(), 4);
}

TEST(TDataSet, MasterDetail) {
    TClientDataSet master, detail;
    master.FieldDefs().Add("IDKART", TFieldType::ftInteger);
    master.CreateDataSet();
    for (int id : {10, 20, 30})
        master.AppendRecord({rtl::Variant(id)});
    detail.FieldDefs().Add("IDKART", TFieldType::ftInteger);
    detail.FieldDefs().Add("ID", TFieldType::ftInteger);
    detail.CreateDataSet();
    // The pairs are master key and detail ID: key 10 has 1 and 3, key 20 has 2 and 5, key 30 has
    // only 4.
    for (auto [k, id] : std::vector<std::pair<int, int>>{{10, 1}, {20, 2}, {10, 3}, {30, 4}, {20, 5}})
        detail.AppendRecord({rtl::Variant(k), rtl::Variant(id)});
    TDataSource ms(&master);
    // The index fields give the detail's side of the link and the master fields the other side.
    // The records shown are those whose index key equals the master's current values.
    detail.SetIndexFieldNames("IDKART");
    detail.SetMasterFields("IDKART");
    detail.SetMasterSource(&ms);
    master.First();
    EXPECT_EQ(Ids(detail), (std::vector<int>{1, 3}));
    master.Next();
    EXPECT_EQ(Ids(detail), (std::vector<int>{2, 5}));
    // New detail records take the master's key.
    detail.Append();
    detail.FieldByName("ID").SetAsInteger(6);
    detail.Post();
    // IDKART was not set by hand; it came from the master, which stands on 20.
    EXPECT_EQ(detail.FieldByName("IDKART").AsInteger(), 20);
    EXPECT_EQ(Ids(detail), (std::vector<int>{2, 5, 6}));
    master.Last();
    EXPECT_EQ(Ids(detail), (std::vector<int>{4}));
    master.Close();
    // A closed master has no current key, so the detail shows nothing. Its records are still
    // there: without the link all six are counted again, the five from the start and the new one.
    EXPECT_EQ(detail.RecordCount(), 0);
    detail.SetMasterSource(nullptr);
    EXPECT_EQ(detail.RecordCount(), 6);
    TDataSource self(&detail);
    // A dataset cannot be its own master, not even through a data source.
    EXPECT_THROW(detail.SetMasterSource(&self), rtl::EDatabaseError);

    // A master source destroyed under the detail leaves it empty, not dangling.
    {
        TDataSource gone(&master);
        // The master was closed above, so it is created anew with a single row. Key 30 has one
        // detail record, ID 4.
        master.CreateDataSet();
        master.AppendRecord({rtl::Variant(30)});
        detail.SetMasterSource(&gone);
        EXPECT_EQ(detail.RecordCount(), 1);
    }
    EXPECT_EQ(detail.MasterSource(), nullptr);
    // This differs from unlinking with a null source, which brought all six records back: after
    // losing its source the detail stays empty.
    EXPECT_EQ(detail.RecordCount(), 0);
    detail.Append();
    detail.FieldByName("ID").SetAsInteger(8);
    detail.Post();
    // Without a source there is no key to take over, so the link field of a new record stays null.
    EXPECT_TRUE(detail.FieldByName("IDKART").IsNull());
}

TEST(TDataSet, CalculatedAndLookupFields) {
    TClientDataSet kinds;
    kinds.FieldDefs().Add("KID", TFieldType::ftInteger);
    kinds.FieldDefs().Add("KNAME", TFieldType::ftString, 20);
    kinds.CreateDataSet();
    kinds.AppendRecord({rtl::Variant(1), rtl::Variant("кошка")});
    kinds.AppendRecord({rtl::Variant(2), rtl::Variant("собака")});

    TClientDataSet pets;
    // The fields are created before the dataset, since calculated and lookup fields have to be
    // declared as such. ID numbers itself: the rows below give it no value and get 1 and 2.
    pets.CreateField("ID", TFieldType::ftAutoInc);
    pets.CreateField("KID", TFieldType::ftInteger);
    pets.CreateField("QTY", TFieldType::ftInteger);
    auto& twice = pets.CreateField("TWICE", TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    auto& kname = pets.CreateField("KIND", TFieldType::ftString, 20, TFieldKind::fkLookup);
    // The look-up takes KID of the current pet, finds the record of kinds with the same KID and
    // shows its KNAME. The four settings work together.
    kname.KeyFields = "KID";
    kname.SetLookupDataSet(&kinds);
    kname.LookupKeyFields = "KID";
    kname.LookupResultField = "KNAME";
    // The handler writes a calculated field although the dataset is only being browsed. It runs
    // for each record, so TWICE follows QTY: 5 gives 10.
    pets.OnCalcFields = [&](TDataSet& d) {
        d.FieldByName("TWICE").SetAsInteger(d.FieldByName("QTY").AsInteger() * 2);
    };
    pets.CreateDataSet();
    // The values fill the fields in the order they were created: ID, KID, QTY. The calculated and
    // looked-up fields come last and get none.
    pets.AppendRecord({rtl::Variant(), rtl::Variant(2), rtl::Variant(5)});
    pets.AppendRecord({rtl::Variant(), rtl::Variant(1), rtl::Variant(1)});
    pets.First();
    EXPECT_EQ(pets.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(twice.AsInteger(), 10);
    EXPECT_EQ(kname.AsString(), "собака");
    pets.Next();
    EXPECT_EQ(pets.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(kname.AsString(), "кошка");
    {
        TClientDataSet shortLived;
        shortLived.FieldDefs().Add("KID", TFieldType::ftInteger);
        shortLived.CreateDataSet();
        // The field now refers to a dataset that ends with this block. Its destruction must clear
        // the reference, as the check after the block shows.
        kname.SetLookupDataSet(&shortLived);
    }
    EXPECT_EQ(kname.LookupDataSet(), nullptr);
    pets.Edit();
    pets.FieldByName("QTY").SetAsInteger(3);
    pets.Post(); // the look-up is recomputed without its gone dataset
    EXPECT_TRUE(kname.IsNull());
}

namespace {

// Logs each notification in the order it arrives, so the tests can compare whole sequences. A
// record change without a particular field is written as "record:*".
struct RecordingLink : TDataLink {
    std::vector<std::string> log;
    void ActiveChanged() override { log.push_back("active"); }
    void DataSetChanged() override { log.push_back("changed"); }
    void DataSetScrolled(int) override { log.push_back("scrolled"); }
    void RecordChanged(TField* f) override {
        log.push_back("record:" + (f ? f->FieldName() : std::string("*")));
    }
    void EditingChanged() override { log.push_back("editing"); }
    void UpdateData() override { log.push_back("update"); }
};

} // namespace

TEST(TDataSource, NotifiesDataAwareControls) {
    TClientDataSet ds;
    TDataSource src(&ds);
    RecordingLink link;
    link.SetDataSource(&src);
    // Drops whatever attaching the link has logged, so that only later events count.
    link.log.clear();
    int dataChanges = 0;
    src.OnDataChange = [&](TDataSource&, TField*) { ++dataChanges; };
    MakeGoods(ds);
    // Filling the dataset causes many notifications; only the presence of the activation among
    // them is checked.
    EXPECT_NE(std::find(link.log.begin(), link.log.end(), "active"), link.log.end());
    link.log.clear();
    ds.Next();
    EXPECT_EQ(link.log, (std::vector<std::string>{"scrolled"}));
    link.log.clear();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("x");
    ds.Post();
    // Edit gives the first "editing" and the assignment "record:NAME". Post asks for "update"
    // first, so that controls can hand over their pending input before the record is stored, then
    // reports the end of editing and the changed data.
    EXPECT_EQ(link.log, (std::vector<std::string>{"editing", "record:NAME", "update", "editing", "changed"}));
    EXPECT_GT(dataChanges, 0);

    // Nothing while controls are disabled; one change at the end.
    link.log.clear();
    ds.DisableControls();
    ds.First();
    ds.Next();
    ds.Next();
    EXPECT_TRUE(link.log.empty());
    ds.EnableControls();
    EXPECT_EQ(link.log, (std::vector<std::string>{"changed"}));

    link.log.clear();
    src.SetEnabled(false);
    ds.Next();
    src.SetEnabled(true);
    // Clears what the disabled stretch and the re-enabling may have logged, so that closing is
    // compared alone.
    link.log.clear();
    ds.Close();
    EXPECT_EQ(link.log, (std::vector<std::string>{"active"}));
    EXPECT_FALSE(link.Active());
}

TEST(TDataSource, OutlivesItsDataSet) {
    TDataSource src;
    RecordingLink link;
    link.SetDataSource(&src);
    {
        // Destroyed at the end of this block while the source and the link live on. The source
        // must then hold no dataset, and the link must count as inactive.
        TClientDataSet ds;
        src.SetDataSet(&ds);
        MakeGoods(ds);
    }
    EXPECT_EQ(src.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
}

TEST(TField, TypesNamesAndDisplay) {
    EXPECT_EQ(FieldTypeName(TFieldType::ftUnknown), "ftUnknown");
    EXPECT_EQ(FieldTypeName(TFieldType::ftWideString), "ftWideString");
    EXPECT_EQ(FieldTypeName(TFieldType::ftFMTBcd), "ftFMTBcd");
    // The value 38 is one past ftFMTBcd, so it names no type and gives the placeholder instead of
    // failing.
    EXPECT_EQ(FieldTypeName(static_cast<TFieldType>(38)), "---");
    EXPECT_EQ(static_cast<int>(TFieldType::ftFMTBcd), 37);
    EXPECT_EQ(static_cast<int>(TFieldType::ftGuid), 35);
    EXPECT_EQ(FieldTypeFromName("ftdatetime"), TFieldType::ftDateTime);

    TClientDataSet ds;
    ds.FieldDefs().Add("S", TFieldType::ftSmallint);
    ds.FieldDefs().Add("F", TFieldType::ftFloat);
    ds.FieldDefs().Add("D", TFieldType::ftDateTime);
    ds.FieldDefs().Add("B", TFieldType::ftBlob);
    ds.CreateDataSet();
    ds.Append();
    // The field holds 16-bit integers, whose largest value is 32767, so 40000 is out of range.
    EXPECT_THROW(ds.FieldByName("S").SetAsInteger(40000), rtl::EDatabaseError);
    ds.FieldByName("F").SetAsFloat(1234567.891);
    ds.FieldByName("F").SetDisplayFormat("#,##0.00");
    // The display text groups thousands with no-break spaces and has a decimal comma, rounded by
    // the format to two places. AsString ignores the format and keeps the full value with a point.
    EXPECT_EQ(ds.FieldByName("F").DisplayText(), "1\u00A0234\u00A0567,89");
    EXPECT_EQ(ds.FieldByName("F").AsString(), "1234567.891");
    ds.FieldByName("F").SetDisplayFormat("");
    EXPECT_EQ(ds.FieldByName("F").DisplayText(), "1234567,891");
    ds.FieldByName("D").SetAsString("31.12.2024 23:59:58");
    EXPECT_EQ(ds.FieldByName("D").AsString(), "31.12.2024 23:59:58");
    // Dates count days from 30 December 1899, which makes this day 45657. The time 23:59:58 is
    // 86398 of 86400 seconds, about 0.99998 of a day.
    EXPECT_NEAR(ds.FieldByName("D").AsDateTime().Value(), 45657.99998, 1e-5);
    // The length is given explicitly because the data starts with a zero byte; built from the
    // literal alone, the string would be empty.
    std::string bytes("\0\x01\xFFjpeg", 7);
    ds.FieldByName("B").SetAsBytes(bytes);
    EXPECT_EQ(ds.FieldByName("B").AsBytes(), bytes);
    EXPECT_EQ(ds.FieldByName("B").AsVariant().AsBytes().size(), 7u);
    // The handler gets the finished text and changes what is displayed, not the stored value.
    ds.FieldByName("S").OnGetText = [](TField&, std::string& text, bool) { text = "<" + text + ">"; };
    ds.FieldByName("S").SetAsInteger(5);
    EXPECT_EQ(ds.FieldByName("S").DisplayText(), "<5>");
    // The check sees the new value through the field itself. When it throws, the assignment must
    // be taken back, so the field still reads 5 afterwards.
    ds.FieldByName("S").OnValidate = [](TField& f) {
        if (f.AsInteger() < 0) throw rtl::EDatabaseError("negative");
    };
    EXPECT_THROW(ds.FieldByName("S").SetAsInteger(-1), rtl::EDatabaseError);
    EXPECT_EQ(ds.FieldByName("S").AsInteger(), 5);
    ds.Post();
}
