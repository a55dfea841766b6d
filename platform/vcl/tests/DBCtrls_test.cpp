/*
 * Checks the data-bound controls against in-memory client data sets: a field's value travels
 * through a TDataSource to the control, and what the user does travels back to the field. The
 * tests bind a control by source and field name, drive either the data set or the control, and
 * then look at the other side. Text typed into an edit stays pending until the control is left or
 * the record is posted, while clicks and picks in check boxes, lists and radio groups reach the
 * field at once. A control that may not edit must leave both the data set's state and its own
 * display as they were. The fixtures build fresh data sets for each test and leave the cursor on
 * the first record, which the expected values count on.
 */
#include "vcl/ComponentStream.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"

#include "data/TClientDataSet.h"
#include "rtl/Variant.h"
#include "vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vcl;
using data::TDataSetState;
using data::TFieldType;

namespace {

// The data source is built from the address of ds, so ds has to be declared first; it then also
// outlives the source on destruction. Controls are locals of the tests and go before both.
struct Pets : ::testing::Test {
    data::TClientDataSet ds;
    data::TDataSource src{&ds};
    void SetUp() override {
        ds.FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
        ds.FieldDefs().Add("NAME", TFieldType::ftString, 20);
        ds.FieldDefs().Add("BORN", TFieldType::ftDateTime);
        ds.FieldDefs().Add("ALIVE", TFieldType::ftBoolean);
        ds.FieldDefs().Add("KIND", TFieldType::ftInteger);
        ds.CreateDataSet();
        // Values follow the order of the field definitions: ID, NAME, BORN, ALIVE, KIND. Rex has
        // KIND 2 and Tom KIND 1, the reverse of their IDs, so a control bound to the wrong field
        // shows a wrong number.
        ds.AppendRecord(
            {rtl::Variant(1), rtl::Variant("Rex"), rtl::Null(), rtl::Variant(true), rtl::Variant(2)});
        ds.AppendRecord(
            {rtl::Variant(2), rtl::Variant("Tom"), rtl::Null(), rtl::Variant(false), rtl::Variant(1)});
        // Appending leaves the cursor on the new record, so without this the tests would start on
        // Tom instead of Rex.
        ds.First();
    }
    // Sends the text one char at a time, as key presses would come. A letter of several UTF-8
    // bytes would arrive in pieces, so pass ASCII here.
    static void Type(TWinControl& c, const std::string& text) {
        for (char ch : text) {
            std::string k(1, ch);
            c.KeyPress(k);
        }
    }
};

TEST_F(Pets, EditShowsCurrentRecordAndFollowsScrolling) {
    TDBEdit ed(nullptr);
    ed.SetDataSource(&src);
    ed.SetDataField("NAME");
    EXPECT_EQ(ed.Text(), "Rex");
    ds.Next();
    EXPECT_EQ(ed.Text(), "Tom");
    ds.Edit();
    // A value set in code shows at once, while the record is still being edited and before a post.
    ds.FieldByName("NAME").SetAsString("Tommy");
    EXPECT_EQ(ed.Text(), "Tommy");
}

TEST_F(Pets, TypingPutsDatasetInEditAndExitWritesField) {
    TDBEdit ed(nullptr);
    ed.SetDataSource(&src);
    ed.SetDataField("NAME");
    // With the old text selected, the typed letters replace "Rex"; the field must end as "Max",
    // not as a mixture of the two.
    ed.SelectAll();
    Type(ed, "Max");
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Rex"); // not written before exit or post
    ed.DoExit();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Max");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Max");
}

TEST_F(Pets, PostWritesPendingTextAndInsertStartsEmpty) {
    TDBEdit ed(nullptr);
    ed.SetDataSource(&src);
    ed.SetDataField("NAME");
    ds.Append();
    EXPECT_EQ(ed.Text(), "");
    Type(ed, "Bim");
    // Another field changes while "Bim" is still pending in the edit. That must not reload the
    // edit from its own empty field, or the post would store no name.
    ds.FieldByName("ID").SetAsInteger(3);
    ds.Post(); // the edit's text goes in with the post
    ds.Locate("ID", rtl::Variant(3));
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Bim");
}

TEST_F(Pets, ReadOnlyAndNoAutoEditKeepTheRecord) {
    TDBEdit ed(nullptr);
    ed.SetDataSource(&src);
    ed.SetDataField("NAME");
    src.SetAutoEdit(false);
    Type(ed, "x");
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ed.Text(), "Rex");
    // AutoEdit is back on before the second half, so the refusal there can come from the edit's
    // ReadOnly alone.
    src.SetAutoEdit(true);
    ed.SetReadOnly(true);
    Type(ed, "x");
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ed.Text(), "Rex");
}

TEST_F(Pets, EscapeDropsTheTypedText) {
    TDBEdit ed(nullptr);
    ed.SetDataSource(&src);
    ed.SetDataField("NAME");
    Type(ed, "zz");
    int esc = VK_ESCAPE;
    ed.KeyDown(esc, 0);
    EXPECT_EQ(ed.Text(), "Rex");
    // Leaving the control normally writes pending text. After Esc there must be nothing pending,
    // so the exit keeps "Rex".
    ed.DoExit();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Rex");
}

TEST_F(Pets, TextMemoAndRequiredMarking) {
    TDBText label(nullptr);
    label.SetDataSource(&src);
    label.SetDataField("ID");
    EXPECT_EQ(label.Caption(), "1");
    TDBMemo memo(nullptr);
    memo.SetDataSource(&src);
    memo.SetDataField("NAME");
    EXPECT_EQ(memo.Text(), "Rex");
    ds.Next();
    EXPECT_EQ(label.Caption(), "2");
    EXPECT_EQ(memo.Text(), "Tom");
    TDBEdit ed(nullptr);
    ed.SetDataSource(&src);
    ed.SetDataField("NAME");
    // The mark needs both a required field and an empty value: Tom's record has a name and gives
    // false, the appended record has none and gives true.
    ds.FieldByName("NAME").SetRequired(true);
    EXPECT_FALSE(ed.RequiredEmpty());
    ds.Append();
    EXPECT_TRUE(ed.RequiredEmpty());
    ds.Cancel();
}

TEST_F(Pets, CheckBoxWritesBooleanAndTextValues) {
    TDBCheckBox cb(nullptr);
    cb.SetDataSource(&src);
    cb.SetDataField("ALIVE");
    EXPECT_TRUE(cb.Checked());
    // A click needs no exit to reach the field: ALIVE goes from true to false at once and the data
    // set is left in edit state.
    cb.Click();
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_FALSE(ds.FieldByName("ALIVE").AsBoolean());
    ds.Post();
    ds.Append();
    EXPECT_EQ(cb.State(), cbGrayed); // null
    ds.Cancel();

    TDBCheckBox kind(nullptr);
    kind.SetDataSource(&src);
    kind.SetDataField("KIND");
    // The two texts map a field that is not boolean onto the box: KIND 1 reads as "1" and is
    // checked, and the click writes "0", which the integer field takes as 0.
    kind.SetValueChecked("1");
    kind.SetValueUnchecked("0");
    ds.Last(); // KIND = 1
    EXPECT_TRUE(kind.Checked());
    kind.Click();
    EXPECT_EQ(ds.FieldByName("KIND").AsInteger(), 0);
}

TEST_F(Pets, ComboAndDateEditors) {
    TDBComboBox combo(nullptr);
    combo.SetItems({"Rex", "Tom", "Bim"});
    combo.SetDataSource(&src);
    combo.SetDataField("NAME");
    EXPECT_EQ(combo.ItemIndex(), 0);
    // Item 2 is "Bim"; the pick is in the field without DoExit, unlike typed text.
    combo.SelectItem(2);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Bim");
    ds.Post();

    TDBDateTimeEdit dt(nullptr);
    dt.SetDataSource(&src);
    dt.SetDataField("BORN");
    EXPECT_TRUE(dt.IsEmpty());
    // The half is noon, so the time of day has to survive the way into the field as well as the
    // date.
    rtl::TDateTime when(45000.5);
    dt.EditValue(when);
    dt.DoExit();
    EXPECT_DOUBLE_EQ(ds.FieldByName("BORN").AsDateTimeValue(), 45000.5);
    ds.Post();
    EXPECT_FALSE(dt.IsEmpty());
    // An emptied date must be stored as null, not as a zero date.
    dt.EditClear();
    dt.DoExit();
    EXPECT_TRUE(ds.FieldByName("BORN").IsNull());
}

TEST_F(Pets, FormsStreamDataControlsAndGetTheirSourcesInCode) {
    TPanel root(nullptr);
    ReadComponent(
        ObjectTextToBinary("object P: TPanel\n"
                           "  object edName: TDBEdit\n    DataField = 'NAME'\n  end\n"
                           "  object grid: TDBGridEh\n    SortLocal = True\n    FooterRowCount = 1\n  end\n"
                           "end"),
        &root);
    auto* ed = dynamic_cast<TDBEdit*>(root.FindComponent("edName"));
    auto* grid = dynamic_cast<TDBGridEh*>(root.FindComponent("grid"));
    // The casts give null if a component is missing or has another class; stopping here keeps the
    // lines below from using a null pointer.
    ASSERT_TRUE(ed && grid);
    EXPECT_TRUE(grid->SortLocal());
    EXPECT_EQ(grid->FooterRowCount(), 1);
    // Here the field name was set by the stream before there was a source, the reverse of the
    // other tests. Binding has to work in either order.
    ed->SetDataSource(&src);
    EXPECT_EQ(ed->Text(), "Rex");
}

struct Lookup : Pets {
    data::TClientDataSet kinds;
    data::TDataSource kindSrc{&kinds};
    void SetUp() override {
        // The override replaces the base SetUp, so the pets' data set exists only because it is
        // called here.
        Pets::SetUp();
        kinds.FieldDefs().Add("KID", TFieldType::ftInteger);
        kinds.FieldDefs().Add("TITLE", TFieldType::ftString, 20);
        kinds.FieldDefs().Add("CODE", TFieldType::ftString, 5);
        kinds.CreateDataSet();
        kinds.AppendRecord({rtl::Variant(1), rtl::Variant("Cat"), rtl::Variant("C")});
        kinds.AppendRecord({rtl::Variant(2), rtl::Variant("Dog"), rtl::Variant("D")});
        // No pet has KIND 3, so finding it in a record proves that a pick was written. "Dog" and
        // "Donkey" also share their first letters.
        kinds.AppendRecord({rtl::Variant(3), rtl::Variant("Donkey"), rtl::Variant("K")});
        kinds.First();
    }
};

TEST_F(Lookup, ShowsTheListTextOfTheKeyAndWritesPicks) {
    TDBLookupComboBox lc(nullptr);
    lc.SetListSource(&kindSrc);
    lc.SetKeyField("KID");
    // Several list fields are parted by semicolons and shown joined by a space: key 2 gives "Dog
    // D".
    lc.SetListField("TITLE;CODE");
    lc.SetDataSource(&src);
    lc.SetDataField("KIND");
    ASSERT_EQ(lc.Items().Count(), 3);
    EXPECT_EQ(lc.Text(), "Dog D"); // Rex is KIND 2
    ds.Next();
    EXPECT_EQ(lc.Text(), "Cat C");
    // Item 2 is Donkey, whose key 3 goes to KIND; the position in the list and the key differ by
    // one.
    lc.SelectItem(2);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("KIND").AsInteger(), 3);
    lc.ClearValue();
    EXPECT_TRUE(ds.FieldByName("KIND").IsNull());
    EXPECT_EQ(lc.Text(), "");
    EXPECT_EQ(kinds.RecNo(), 1); // building the list leaves the list cursor where it was
}

TEST_F(Lookup, FollowsItsListSourceAndTypingSearches) {
    TDBLookupComboBox lc(nullptr);
    lc.SetListSource(&kindSrc);
    lc.SetKeyField("KID");
    lc.SetListField("TITLE");
    // No data source is set here, so the control holds the key itself and looks its text up in the
    // list.
    lc.SetKeyValue(rtl::Variant(3));
    EXPECT_EQ(lc.Text(), "Donkey");
    kinds.Last();
    kinds.Edit();
    kinds.FieldByName("TITLE").SetAsString("Mule");
    kinds.Post();
    EXPECT_EQ(lc.Text(), "Mule");
    kinds.AppendRecord({rtl::Variant(4), rtl::Variant("Dove"), rtl::Variant("V")});
    EXPECT_EQ(lc.Items().Count(), 4);
    // The keys build up one search text: "d" and "do" both stop at Dog, the first match, and "dov"
    // reaches Dove. If each key began a new search, "v" would match no title. Case does not
    // matter.
    std::string k = "d";
    lc.KeyPress(k);
    EXPECT_EQ(lc.Text(), "Dog");
    k = "o";
    lc.KeyPress(k);
    k = "v";
    lc.KeyPress(k);
    EXPECT_EQ(lc.Text(), "Dove");
    EXPECT_EQ(lc.KeyValue(), rtl::Variant(4));
    kinds.Close();
    EXPECT_EQ(lc.Items().Count(), 0);
}

TEST_F(Pets, RadioGroupShowsAndWritesItsValues) {
    TDBRadioGroup rg(nullptr);
    rg.SetItems({"Cat", "Dog", "Bird"});
    // Values pair with items by position: KIND 2 equals "2" at index 1, so "Dog" is checked.
    rg.SetValues({"1", "2", "3"});
    rg.SetDataSource(&src);
    rg.SetDataField("KIND");
    int changes = 0;
    rg.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(rg.ItemIndex(), 1); // KIND 2
    ds.Next();
    EXPECT_EQ(rg.ItemIndex(), 0);
    rg.SelectItem(2);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("KIND").AsInteger(), 3);
    EXPECT_EQ(rg.Value(), "3");
    // Scrolling to Tom changed the checked item too, but the event came for the user's pick alone.
    EXPECT_EQ(changes, 1);
    ds.Post();
    ds.Edit();
    ds.FieldByName("KIND").SetAsInteger(7); // none of the values: nothing checked
    EXPECT_EQ(rg.ItemIndex(), -1);
    ds.Cancel();
    // a read-only group (or dataset) takes no pick and shows the field again
    rg.SetReadOnly(true);
    rg.SelectItem(0);
    EXPECT_EQ(rg.ItemIndex(), 2);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(changes, 1);
    // A wrong index throws even while the group is read-only; the range check is not skipped by
    // the refusal.
    EXPECT_THROW(rg.SelectItem(5), rtl::EListError);
    // without values the items' texts are the values
    TDBRadioGroup names(nullptr);
    names.SetItems({"Rex", "Tom"});
    names.SetDataSource(&src);
    names.SetDataField("NAME");
    EXPECT_EQ(names.ItemIndex(), 1);
    names.SelectItem(0);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Rex");
}

struct Photos : ::testing::Test {
    data::TClientDataSet ds;
    // Built from ds's address, so the order of these two members matters.
    data::TDataSource src{&ds};
    std::string bmp, jpeg;
    void SetUp() override {
        TBitmap b(8, 6);
        b.Canvas().Brush().SetColor(clRed);
        b.Canvas().FillRect({0, 0, 8, 6});
        bmp = b.SaveToBytes();
        TJPEGImage j;
        // The JPEG is 40 by 30 and the BMP 8 by 6, so the width of a shown picture tells which
        // blob it came from.
        TBitmap big(40, 30);
        j.Assign(big);
        jpeg = j.SaveToBytes();
        ds.FieldDefs().Add("ID", TFieldType::ftInteger);
        ds.FieldDefs().Add("PHOTO", TFieldType::ftBlob);
        ds.CreateDataSet();
        ds.AppendRecord({rtl::Variant(1), rtl::Null()});
        ds.AppendRecord({rtl::Variant(2), rtl::Null()});
        ds.AppendRecord({rtl::Variant(3), rtl::Null()});
        ds.AppendRecord({rtl::Variant(4), rtl::Null()});
        ds.AppendRecord({rtl::Variant(5), rtl::Null()});
        // Four blobs for five records: the last record keeps its null photo and stands for the
        // empty case.
        const std::string blobs[] = {bmp, jpeg, "not a picture", jpeg.substr(0, 40)};
        ds.First();
        for (auto& blob : blobs) {
            ds.Edit();
            ds.FieldByName("PHOTO").SetAsBytes(blob);
            ds.Post();
            ds.Next();
        }
        ds.First();
    }
};

TEST_F(Photos, ImageShowsBmpAndJpegBlobsAndWritesChanges) {
    TDBImage img(nullptr);
    img.SetBounds(0, 0, 100, 80);
    img.SetDataSource(&src);
    img.SetDataField("PHOTO");
    struct Row {
        int Width, Height;
        bool Jpeg, Error;
    };
    // In a control of 100 by 80 the picture of 8 by 6 starts at (100 - 8) / 2 = 46 and (80 - 6) /
    // 2 = 37.
    EXPECT_EQ(img.DestRect(), Bounds(46, 37, 8, 6)); // centred, own size
    Row rows[] = {{8, 6, false, false},
                  {40, 30, true, false},
                  {0, 0, false, true}, // not a picture
                  {0, 0, false, true}, // a cut JPEG
                  {0, 0, false, false}};
    for (auto& r : rows) {
        SCOPED_TRACE(ds.RecNo());
        EXPECT_EQ(img.Picture().Width(), r.Width);
        EXPECT_EQ(img.Picture().Height(), r.Height);
        EXPECT_EQ(dynamic_cast<TJPEGImage*>(img.Picture().Graphic()) != nullptr, r.Jpeg);
        // Bytes that can't be shown leave an error text, while an empty field is no error; neither
        // draws a picture.
        EXPECT_EQ(!img.LoadError().empty(), r.Error);
        bool drawn = false;
        for (auto& op : img.PaintToOps())
            drawn |= op.Kind == TDrawKind::Picture;
        EXPECT_EQ(drawn, r.Width > 0);
        // The last pass must not step past record 5, which the next part edits.
        if (ds.RecNo() < 5) ds.Next();
    }
    // record 5 (empty) gets a picture: edit state, written on post
    ASSERT_EQ(ds.RecNo(), 5);
    // The picture is changed directly, not through a method of the control, and the control still
    // has to notice it and start the edit.
    img.Picture().LoadFromBytes(bmp);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("PHOTO").AsBytes().substr(0, 2), "BM");
    // Delete clears it
    int del = VK_DELETE;
    img.KeyDown(del, 0);
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("PHOTO").IsNull());
    // read-only: the change is refused and the field shown again
    ds.First();
    img.SetReadOnly(true);
    img.Picture().LoadFromBytes(jpeg);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    // Width 8 is record 1's own BMP; the refused JPEG would have left 40.
    EXPECT_EQ(img.Picture().Width(), 8);
}

TEST_F(Pets, GridStreamsReadBothNamesAndWriteTDBGridEh) {
    // Both class names create the same grid class, and writing gives the one name TDBGridEh
    // whichever was read.
    for (const char* cls : {"TDBGrid", "TDBGridEh"}) {
        SCOPED_TRACE(cls);
        TPanel root(nullptr);
        ReadComponent(ObjectTextToBinary(
                          std::string("object P: TPanel\n  object g: ") + cls +
                          "\n    FrozenCols = 2\n    AutoFitColWidths = True\n    RowLines = 2\n  end\nend"),
                      &root);
        auto* g = dynamic_cast<TDBGridEh*>(root.FindComponent("g"));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->FrozenCols(), 2);
        EXPECT_TRUE(g->AutoFitColWidths());
        EXPECT_EQ(g->RowLines(), 2);
        std::string text = ObjectBinaryToText(WriteComponent(&root));
        EXPECT_NE(text.find("object g: TDBGridEh"), std::string::npos) << text;
        EXPECT_NE(text.find("FrozenCols = 2"), std::string::npos) << text;
        EXPECT_NE(text.find("RowLines = 2"), std::string::npos) << text;
    }
    // a grid class of the system's own uses the grid's properties
    struct TMyGrid : TDBGridEh {
        using TDBGridEh::TDBGridEh;
    };
    TMyGrid mine(nullptr);
    // The derived class is not registered itself, so the look-up has to fall back to its nearest
    // registered ancestor.
    const TClassInfo* info = TClassRegistry::Instance().ClassOf(mine);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name, "TDBGridEh");
}

} // namespace

TEST_F(Pets, ReadOnlyClientDataSetTakesNoTyping) {
    // The control and the source both allow editing here; the refusal comes from the data set.
    ds.SetReadOnly(true);
    TDBEdit ed(nullptr);
    ed.SetDataSource(&src);
    ed.SetDataField("NAME");
    Type(ed, "x");
    EXPECT_EQ(ds.State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Rex");
    ds.SetReadOnly(false);
}

TEST_F(Lookup, LookUpsSharingOneListBuildTheirListsOnce) {
    // a document page binds many editors to one reference book: each look-up walks the list once per
    // change, and the end of one's walk does not set the others walking again
    struct Counter : data::TDataLink {
        int changes = 0;
        void DataSetChanged() override { ++changes; }
    } counter;
    counter.SetDataSource(&kindSrc);
    std::vector<std::unique_ptr<TDBLookupComboBox>> lookups;
    for (int i = 0; i < 8; ++i) {
        auto& lc = *lookups.emplace_back(std::make_unique<TDBLookupComboBox>(nullptr));
        lc.SetKeyField("KID");
        lc.SetListField("TITLE");
        lc.SetListSource(&kindSrc);
        lc.SetDataSource(&src);
        lc.SetDataField("KIND");
    }
    // Binding the look-ups caused notices of its own; the count starts again so that it covers one
    // append.
    counter.changes = 0;
    kinds.AppendRecord({rtl::Variant(4), rtl::Variant("Dove"), rtl::Variant("V")});
    // The limit is 24. If the end of each of the eight walks set the other seven walking, that
    // alone would add 56 walks.
    EXPECT_LE(counter.changes, 3 * 8); // a few for each look-up, not walks answering walks
    for (auto& lc : lookups) {
        EXPECT_EQ(lc->Items().Count(), 4);
        EXPECT_EQ(lc->Text(), "Dog"); // Rex is KIND 2
    }
    // The append left the cursor on record 4, and eight walks through the list must have put it
    // back there.
    EXPECT_EQ(kinds.RecNo(), 4);
    counter.SetDataSource(nullptr);
}
