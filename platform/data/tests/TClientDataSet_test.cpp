// Client datasets: the change log, delta, clones, data and files.
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Streams.h"
#include "rtl/Variant.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

using namespace data;

namespace {

void MakePets(TClientDataSet& ds, int n = 3) {
    ds.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
    ds.FieldDefs().Add("GDG", TFieldType::ftBlob);
    ds.CreateDataSet();
    for (int i = 1; i <= n; ++i)
        ds.AppendRecord({rtl::Variant(i), rtl::Variant("pet" + std::to_string(i))});
    // Appended records enter the change log as insertions. Merging makes them unmodified
    // originals, so that tests start from a change count of 0 with the cursor on pet1.
    ds.MergeChangeLog();
    ds.First();
}

// Leaves the cursor behind the last record, so callers position it again before they edit. A null
// name still adds its comma, which is why a list can end in one.
std::string Names(TDataSet& ds) {
    std::string out;
    ds.First();
    while (!ds.Eof()) {
        out += (out.empty() ? "" : ",") + ds.FieldByName("NAME").AsString();
        ds.Next();
    }
    return out;
}

// Must be created inside a running test, because the directory is named after it; tests of
// different names thus keep apart. The destructor removes the directory with its contents, also
// when an ASSERT ends the test early.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("data_tests_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(TClientDataSet, ChangeLogUndoRevertCancelMerge) {
    TClientDataSet ds;
    MakePets(ds);
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("Мурка");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
    ds.Edit(); // a second edit of the same record is still one changed record
    ds.FieldByName("NAME").SetAsString("Мурка 2");
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(4);
    ds.Post();
    // Record numbers start at 1, so this is pet2.
    ds.SetRecNo(2);
    ds.Delete();
    // One modified, one inserted and one deleted record make 3.
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_EQ(Names(ds), "Мурка 2,pet3,");

    // Steps are undone in reverse order. Names left the cursor at the end, so reading pet2 right
    // after this also shows that the argument true moves the cursor to the restored record.
    EXPECT_TRUE(ds.UndoLastChange(true)); // the deletion
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "pet2");
    EXPECT_EQ(ds.ChangeCount(), 2);
    EXPECT_TRUE(ds.UndoLastChange(true)); // the insertion
    EXPECT_EQ(ds.RecordCount(), 3);
    // Undoing goes by steps, while ChangeCount goes by records: the first edit of this record
    // remains, so the count is still 1.
    EXPECT_TRUE(ds.UndoLastChange(true)); // the second edit
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Мурка");
    EXPECT_EQ(ds.ChangeCount(), 1);

    ds.First();
    // Unlike an undo, this drops all changes of the current record at once and leads straight back
    // to the merged value.
    EXPECT_TRUE(ds.RevertRecord());
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "pet1");
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_FALSE(ds.UndoLastChange(true));

    // Inserted and deleted again: no change at all.
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(5);
    ds.Post();
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.Edit();
    ds.FieldByName("NAME").SetAsString("x");
    ds.Post();
    ds.Last();
    ds.Delete();
    // Takes back the edit and the deletion together, and the deleted record returns to its old
    // place.
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Names(ds), "pet1,pet2,pet3");

    ds.First();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("kept");
    ds.Post();
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usUnmodified);
    // Merging makes the current values the new originals, so the old value is now the edited one.
    EXPECT_EQ(ds.FieldByName("NAME").OldValue().AsString(), "kept");

    // Without the log a post replaces the values directly and leaves nothing to undo or count.
    ds.SetLogChanges(false);
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("silent");
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 0);
}

// Every step undone in turn gives back the values, the old values and the status before it: edits of
// an unmodified and of a modified record, and a deletion of a modified one.
TEST(TClientDataSet, UndoStepsGiveBackEachState) {
    TClientDataSet ds;
    MakePets(ds);
    struct State {
        std::string name, old;
        TUpdateStatus status;
    };
    // Reads the current record, so the cursor has to be on the first one before each call.
    auto now = [&] {
        return State{ds.FieldByName("NAME").AsString(), ds.FieldByName("NAME").OldValue().AsString(),
                     ds.UpdateStatus()};
    };
    std::vector<State> before;
    for (const char* name : {"a", "b", "c"}) {
        ds.First();
        before.push_back(now());
        ds.Edit();
        ds.FieldByName("NAME").SetAsString(name);
        ds.Post();
    }
    ds.First();
    // The list now holds four states, one from before each edit and one from before the deletion,
    // to be matched by four undo steps from the back.
    before.push_back(now());
    ds.Delete();
    EXPECT_EQ(Names(ds), "pet2,pet3");
    while (!before.empty()) {
        SCOPED_TRACE(before.size());
        ASSERT_TRUE(ds.UndoLastChange(true));
        // The undone record is the first in order, so going there reads the same record in each
        // round, also right after the deletion was taken back.
        ds.First();
        const State s = now();
        EXPECT_EQ(s.name, before.back().name);
        EXPECT_EQ(s.old, before.back().old);
        EXPECT_EQ(s.status, before.back().status);
        before.pop_back();
    }
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "pet1");
}

// Editing every row, merging and editing again (the edit buffer then takes the room the merge let go, and
// records are found off their first positions after a delete): each round leaves every row its own values,
// its own old values and a change log that gives them back.
TEST(TClientDataSet, EditRoundsAfterDeleteAndMergeKeepEachRowsValues) {
    TClientDataSet ds;
    MakePets(ds, 6);
    ds.Delete(); // pet1: the others now sit one place before their ids
    ds.MergeChangeLog();
    // Even with single digits the text has 27 characters, more than common std::string
    // implementations store inside the object, so each value owns heap memory and a mixed-up row
    // would show a wrong text.
    auto longName = [](int round, int id) {
        return "round " + std::to_string(round) + " of the pet number " + std::to_string(id);
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ds.Edit();
            ds.FieldByName("NAME").SetAsString(longName(round, ds.FieldByName("ID").AsInteger()));
            ds.Post();
        }
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int id = ds.FieldByName("ID").AsInteger();
            EXPECT_EQ(ds.FieldByName("NAME").AsString(), longName(round, id));
            // The old value is what the last merge left: pet2 for id 2 in the first round, and the
            // first round's text in the second.
            EXPECT_EQ(ds.FieldByName("NAME").OldValue().AsString(),
                      round == 1 ? "pet" + std::to_string(id) : longName(round - 1, id));
            EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
        }
        if (round == 2) {
            // the log gives back the values of the round before, last edit first
            ASSERT_TRUE(ds.UndoLastChange(true));
            // The rows were edited in order of their ids 2 to 6, so the last step belongs to 6.
            EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 6);
            EXPECT_EQ(ds.FieldByName("NAME").AsString(), longName(1, 6));
            EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usUnmodified);
            ds.First();
            ds.RevertRecord();
            EXPECT_EQ(ds.FieldByName("NAME").AsString(), longName(1, 2));
            // Five edited records, less the one undone and the one reverted.
            EXPECT_EQ(ds.ChangeCount(), 3);
            ds.CancelUpdates();
            EXPECT_EQ(Names(ds), longName(1, 2) + "," + longName(1, 3) + "," + longName(1, 4) + "," +
                                     longName(1, 5) + "," + longName(1, 6));
            // All rows are edited again, so this round ends like the others and the third finds
            // the second round's texts as old values.
            for (ds.First(); !ds.Eof(); ds.Next()) {
                ds.Edit();
                ds.FieldByName("NAME").SetAsString(longName(round, ds.FieldByName("ID").AsInteger()));
                ds.Post();
            }
        }
        ds.MergeChangeLog();
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
    EXPECT_EQ(ds.RecordCount(), 5);
}

// An edit copies into a row that no record holds any more (the original values a merge let go, a
// cancelled edit buffer, values replaced without a log): it must start from the record's own values,
// nulls included, and post and log only those.
TEST(TClientDataSet, EditsStartFromTheRecordsOwnValuesWhateverRowTheyReuse) {
    auto editAll = [](TClientDataSet& ds, const std::string& tag) {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int id = ds.FieldByName("ID").AsInteger();
            ds.Edit();
            // Only the pass tagged "second" clears pet2. Its nulls then stand beside reusable rows
            // that still hold texts, which is where a leftover value would show.
            if (id == 2 && tag == "second") {
                ds.FieldByName("NAME").Clear();
                ds.FieldByName("GDG").Clear();
            } else {
                ds.FieldByName("NAME").SetAsString(tag + " name, long enough to live on the heap " +
                                                   std::to_string(id));
                ds.FieldByName("GDG").SetAsBytes(std::string(40, static_cast<char>('a' + id)) + tag);
            }
            ds.Post();
        }
    };
    struct Case {
        const char* name;
        std::function<void(TClientDataSet&)> before;
    };
    const Case cases[] = {
        {"after merges of edits", [&](TClientDataSet& ds) {
             editAll(ds, "first");
             ds.MergeChangeLog();
             editAll(ds, "second"); // pet2 null now, the spare rows hold texts
             ds.MergeChangeLog();
         }},
        {"after a cancelled edit", [&](TClientDataSet& ds) {
             editAll(ds, "first");
             ds.MergeChangeLog();
             ds.First();
             ds.Edit();
             ds.FieldByName("NAME").SetAsString("cancelled, and long enough to live on the heap");
             ds.Cancel();
         }},
        {"after edits without a log", [&](TClientDataSet& ds) {
             ds.SetLogChanges(false);
             editAll(ds, "first");
             editAll(ds, "second");
             // Logging goes on again before the checks, because they count changes and cancel
             // them.
             ds.SetLogChanges(true);
         }},
    };
    // Flattens the dataset to three entries per record, in the order ID, NAME, GDG. Nulls get a
    // marker of their own so that they differ from an empty text.
    auto values = [](TClientDataSet& ds) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next())
            for (const char* f : {"ID", "NAME", "GDG"})
                v.push_back(ds.FieldByName(f).IsNull() ? "<null>" : ds.FieldByName(f).AsBytes());
        return v;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TClientDataSet ds;
        MakePets(ds, 4);
        c.before(ds);
        const std::vector<std::string> before = values(ds);
        std::size_t k = 0;
        // k is the index of the record's first entry in before, so it moves on by 3 with each
        // record; the first letter of the field name then picks the entry within it.
        for (ds.First(); !ds.Eof(); ds.Next(), k += 3) {
            ds.Edit();
            for (const char* f : {"ID", "NAME", "GDG"}) {
                const std::string& want = before[k + (f[0] == 'I' ? 0 : f[0] == 'N' ? 1 : 2)];
                // Checked after Edit and before any assignment, when the edit buffer must equal
                // the record exactly.
                EXPECT_EQ(ds.FieldByName(f).IsNull() ? "<null>" : ds.FieldByName(f).AsBytes(), want) << f;
            }
            ds.FieldByName("NAME").SetAsString("n" + std::to_string(ds.FieldByName("ID").AsInteger()));
            ds.Post();
        }
        EXPECT_EQ(Names(ds), "n1,n2,n3,n4");
        std::vector<std::string> old;
        for (ds.First(); !ds.Eof(); ds.Next())
            old.push_back(ds.FieldByName("NAME").OldValue().IsNull() ? "<null>"
                                                                      : ds.FieldByName("NAME").OldValue().AsString());
        // With three entries per record the names of the four records stand at 1, 4, 7 and 10.
        // Where pet2 was cleared, its old value has to be the null marker.
        EXPECT_EQ(old, (std::vector<std::string>{before[1], before[4], before[7], before[10]}));
        EXPECT_EQ(ds.ChangeCount(), 4);
        ds.CancelUpdates();
        // Cancelling must bring back every field, including the blobs that these last edits did
        // not touch.
        EXPECT_EQ(values(ds), before);
    }
}

TEST(TClientDataSet, DeltaRows) {
    TClientDataSet ds;
    MakePets(ds);
    ds.Edit(); // pet1: name changed, the blob not
    ds.FieldByName("NAME").SetAsString("new1");
    ds.Post();
    ds.Next();
    ds.Delete(); // pet2
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(9);
    ds.FieldByName("GDG").SetAsBytes("jpg");
    ds.Post();

    DataPacket d = ds.DeltaPacket();
    // Three changes give four rows: a modified record takes two, its original and its new values,
    // while a deleted or inserted one takes a single row.
    ASSERT_EQ(d.rows.size(), 4u);
    EXPECT_EQ(d.rows[0].state, rsOriginal);
    EXPECT_EQ(std::get<std::string>(d.rows[0].cells[1]), "pet1");
    EXPECT_EQ(d.rows[1].state, rsModified);
    // One flag per field in the order of the definitions; only NAME was assigned.
    EXPECT_EQ(d.rows[1].assigned, (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_EQ(std::get<std::string>(d.rows[1].cells[1]), "new1");
    EXPECT_EQ(d.rows[2].state, rsDeleted);
    EXPECT_EQ(d.rows[3].state, rsInserted);
    EXPECT_NE(d.rows[0].recordId, 0u);
    // The shared record id ties the original row to the modified one that follows it.
    EXPECT_EQ(d.rows[0].recordId, d.rows[1].recordId);

    // The delta read back as a dataset keeps the row states; unchanged fields carry no value.
    TClientDataSet delta;
    // The argument true loads the packet as a delta: its four rows, the deleted one included,
    // become records that can be visited.
    delta.LoadRows(DecodePacket(EncodePacket(d)), true);
    EXPECT_EQ(delta.RecordCount(), 4);
    delta.First();
    EXPECT_EQ(delta.UpdateStatus(), TUpdateStatus::usUnmodified);
    delta.Next();
    EXPECT_EQ(delta.UpdateStatus(), TUpdateStatus::usModified);
    // The new value is empty rather than null, so a field left alone can be told from one that was
    // set to null.
    EXPECT_TRUE(delta.FieldByName("GDG").NewValue().IsEmpty());
    EXPECT_EQ(delta.FieldByName("NAME").NewValue().AsString(), "new1");
    delta.Next();
    EXPECT_EQ(delta.UpdateStatus(), TUpdateStatus::usDeleted);
    delta.Next();
    EXPECT_EQ(delta.UpdateStatus(), TUpdateStatus::usInserted);
    delta.Edit();
    delta.FieldByName("GDG").Clear();
    delta.Post();
    EXPECT_EQ(delta.UpdateStatus(), TUpdateStatus::usInserted); // edits of a delta keep its states
}

TEST(TClientDataSet, CloneCursorSharesRecords) {
    TClientDataSet ds;
    MakePets(ds);
    ds.SetIndexFieldNames("NAME");
    TClientDataSet clone;
    // With false the clone takes over the index of its source; with true, as further down, it
    // starts without one.
    clone.CloneCursor(ds, false);
    EXPECT_EQ(clone.IndexFieldNames(), "NAME");
    // The order belongs to each cursor: the clone now sorts by ID while the source stays sorted by
    // NAME.
    clone.SetIndexFieldNames("ID");
    clone.Last();
    clone.Edit();
    clone.FieldByName("NAME").SetAsString("aaa");
    clone.Post();
    // The clone renamed pet3, its last record by ID. In the order of names "aaa" comes first, so
    // the source finds the edited record here.
    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "aaa"); // visible at once through the source
    EXPECT_EQ(ds.ChangeCount(), 1);
    ds.Append();
    // The new record sorts last by name but first by ID, so finding it at the top of the clone
    // shows that the clone placed it by its own index.
    ds.FieldByName("ID").SetAsInteger(0);
    ds.FieldByName("NAME").SetAsString("zzz");
    ds.Post();
    EXPECT_EQ(clone.RecordCount(), 4);
    clone.First();
    EXPECT_EQ(clone.FieldByName("NAME").AsString(), "zzz");
    TClientDataSet reset;
    reset.CloneCursor(ds, true);
    EXPECT_EQ(reset.IndexFieldNames(), "");
    clone.Close();
    EXPECT_EQ(ds.RecordCount(), 4); // closing a clone leaves the source alone
}

TEST(TClientDataSet, DataAndFilesKeepTheChangeLog) {
    TempDir tmp;
    TClientDataSet ds;
    MakePets(ds);
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("changed");
    ds.Post();
    ds.Last();
    ds.Delete();

    TClientDataSet copy;
    copy.SetData(ds.Data());
    EXPECT_EQ(Names(copy), "changed,pet2");
    EXPECT_EQ(copy.ChangeCount(), 2);
    // The original values travel with the data, so the copy can take back changes it did not make
    // itself.
    copy.CancelUpdates();
    EXPECT_EQ(Names(copy), "pet1,pet2,pet3");

    // The ending decides the form: the XML one, here in capitals, gives text that starts with '<',
    // the other two do not.
    for (const char* name : {"pets.cds", "pets.XML", "pets.bin"}) {
        auto file = (tmp.path / name).string();
        ds.SaveToFile(file);
        std::ifstream in(file, std::ios::binary);
        char first = 0;
        in.get(first);
        EXPECT_EQ(first == '<', std::string(name).find("XML") != std::string::npos) << name;
        TClientDataSet loaded;
        loaded.LoadFromFile(file);
        EXPECT_EQ(Names(loaded), "changed,pet2") << name;
        EXPECT_EQ(loaded.ChangeCount(), 2) << name;
        // Two steps in reverse order, first the deletion of pet3 and then the edit of pet1, so the
        // file keeps the sequence of changes as well as their number.
        loaded.UndoLastChange(true);
        loaded.UndoLastChange(true);
        EXPECT_EQ(Names(loaded), "pet1,pet2,pet3") << name;
    }
    EXPECT_THROW(ds.LoadFromFile((tmp.path / "missing.cds").string()), rtl::EFOpenError);
    // Saving does not create missing directories.
    EXPECT_THROW(ds.SaveToFile((tmp.path / "no" / "such" / "dir.cds").string()), rtl::EStreamError);
}

TEST(TClientDataSet, StreamsOfPacketsAndBlobs) {
    TClientDataSet ds;
    MakePets(ds);
    ds.Edit();
    rtl::TMemoryStream picture;
    // The length is given because the bytes are binary data and not text; the first two are not
    // valid UTF-8 and have to come through unchanged.
    picture.WriteBuffer("\xFF\xD8jpeg", 6);
    // The write left the stream at its end and nothing rewinds it, yet six bytes come out below:
    // the field takes the stream from its start.
    ds.FieldByName("GDG").LoadFromStream(picture);
    ds.Post();
    rtl::TMemoryStream out;
    ds.FieldByName("GDG").SaveToStream(out);
    EXPECT_EQ(out.Size(), 6);

    rtl::TMemoryStream packet;
    ds.SaveToStream(packet);
    packet.SetPosition(0);
    TClientDataSet back;
    back.LoadFromStream(packet);
    EXPECT_EQ(back.FieldByName("GDG").AsBytes(), std::string("\xFF\xD8jpeg", 6));
    // The posted picture arrives as a logged change, not merged into the original record.
    EXPECT_EQ(back.ChangeCount(), 1);
}

TEST(TClientDataSet, ReadOnlyRefusesEveryChange) {
    TClientDataSet ds;
    MakePets(ds);
    ds.SetReadOnly(true);
    EXPECT_FALSE(ds.CanModify());
    // The plus turns each lambda into a plain function pointer. Lambdas have distinct types, and
    // the braced list needs one common type to loop over.
    for (auto change : {+[](TClientDataSet& d) { d.Edit(); }, +[](TClientDataSet& d) { d.Append(); },
                        +[](TClientDataSet& d) { d.Insert(); }, +[](TClientDataSet& d) { d.Delete(); }})
        EXPECT_THROW(change(ds), rtl::EDatabaseError);
    // A refused call must leave no trace, neither a new or missing record nor an entry in the
    // change log.
    EXPECT_EQ(Names(ds), "pet1,pet2,pet3");
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.SetReadOnly(false);
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("x");
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 1);
}
