// The layout editor's side lists: a configuration book made from a caption of 1 to 41 characters only
// (the list refreshed either way), its description edited with the name and code locked, its columns in
// a modal form, and its delete asked first (it drops the book's table; a book the editor did not make is
// refused); a field's notes by species made, edited and deleted; the species' ages made and edited but
// never deleted; the norms of a field with their age, deleted only in the layout editor's list; the edit
// frames under the real fonts.

#include "FormsmithFixture.h"

#include "modules/formsmith/catalogs/LayoutLists.h"
#include "modules/formsmith/props/PropsLists.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using namespace formsmith;

// The base fixture supplies the connection and the SQL helpers. Each test then starts from the
// same three species, whose ids 1 and 2 the tests below write into records by number.
class LayoutListsTest : public formsmith::testing::FormsmithTest {
protected:
    // The three rows cover the values of the deleted flag: 0 and null both count as live, 1 hides
    // the species. The notes test relies on this when it expects only Кошка and Собака.
    void SetUp() override {
        FormsmithTest::SetUp();
        Exec("delete from dbo.xum_sp_Pets_vid");
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name, gl_isdell) values (1, N'Кошка', 0), (2, N'Собака', null), "
             "(3, N'Удалённый', 1)");
    }
    // A list needs the connection in two places, its own property and its SQLWork helper, and both
    // must be set before LoadData. It is a template so that it takes the concrete lists as well as
    // the common base used in the last test.
    template <class List> void Prepare(List& list) {
        list.RemoteServer = &connection;
        list.SQLWork->SetRemoteServer(&connection);
    }
    // Walks the dataset itself, so the caller's current row is lost and the cursor ends at Eof.
    // With a single row that row stays current, which the edits and deletes after such a call
    // depend on; with more rows, call Locate first.
    static std::vector<std::string> Values(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(field).AsString());
        return v;
    }
    // Takes a string rather than a char because a Cyrillic letter is more than one byte in UTF-8.
    // The caption limit is thus tested in characters: 41 letters pass although they take 82 bytes.
    std::string Repeat(const std::string& piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    }
};

TEST_F(LayoutListsTest, TheConfigurationBooks) {
    vcl::TForm host(nullptr);
    // The host form owns the list, as usual in VCL, so nothing here deletes it.
    auto* books = new Tmk_SeeListSpravochniks(&host);
    books->SetParent(&host);
    Prepare(*books);
    Exec("delete from dbo.cfg_AA_SS_TABLES");
    books->LoadData();
    {
        vcl::TDialogScript none; // no row: no columns, no edit, no delete
        books->OpenFields();
        // EditRecord takes the mode as a number: 1 adds, 2 edits, 3 deletes.
        books->EditRecord(2);
        books->EditRecord(3);
        EXPECT_EQ(none.Problems(), "");
    }
    // Baseline for the row counts in the loop, read after the table was emptied and loaded.
    const int system = books->clLoadData->RecordCount();

    // The captions sit on both sides of the limits: 41 and 42 characters, none and one. The quoted
    // caption checks that apostrophes survive the SQL, and the cancelled one has a valid caption,
    // so only the cancel can stop it.
    struct Case {
        std::string caption;
        bool cancelled;
        bool made;
    } cases[] = {{Repeat("ж", 41), false, true},          {Repeat("ж", 42), false, false}, {"", false, false},
                 {"Справочник 'окрасов'", false, true}, {"Что-то", true, false},          {"а", false, true}};
    // Counts the rows inserted directly, not the books created through the editor. It also numbers
    // them, from behind0 with code 9000 to behind5 with code 9050, so names and codes do not
    // collide.
    int made = 0;
    for (const auto& c : cases) {
        // a row made behind the list's back shows that the list is refreshed in every case
        Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_CAPTION) values (" + std::to_string(900 + made) +
             "0, N'behind" + std::to_string(made) + "', N'x')");
        {
            vcl::TDialogScript dialogs;
            if (c.cancelled)
                dialogs.Answer(vcl::mrCancel);
            else
                dialogs.AnswerText(c.caption, "Справочник:");
            books->EditRecord(1);
            EXPECT_EQ(dialogs.Problems(), "") << c.caption;
        }
        made += 1;
        // Books made by the editor carry IDPR = 1, while the directly inserted rows leave it
        // unset, so the two kinds can be counted apart.
        const int users = Count("select count(*) from dbo.cfg_AA_SS_TABLES where IDPR = 1");
        // Quoted doubles the inner apostrophes and adds outer quotes; substr strips the outer pair
        // so that the text fits inside the N'' literal written here.
        EXPECT_EQ(Count("select count(*) from dbo.cfg_AA_SS_TABLES where IDPR = 1 and SS_DISCR = N'" +
                        common::TmySQL_Work::Quoted(c.caption).substr(1, common::TmySQL_Work::Quoted(c.caption).size() - 2) +
                        "'"),
                  c.made ? 1 : 0)
            << c.caption;
        // Over the six cases the list must show 2, 3, 4, 6, 7 and 9 rows above the baseline. In
        // the fourth, for example, four direct rows and two editor books give 6. A list left stale
        // after a refusal or a cancel would be short by the direct row.
        EXPECT_EQ(books->clLoadData->RecordCount(), system + made + users) << c.caption;
    }

    // the description is edited, the table's name and code are not
    ASSERT_TRUE(books->clLoadData->Locate("SS_DISCR", "Справочник 'окрасов'"));
    // The table name is generated, so it is read back here. It serves as the key from now on,
    // because the description used to find the row is about to change.
    const std::string table = books->clLoadData->FieldByName("SS_NAME").AsString();
    books->EditRecord(2);
    ASSERT_TRUE(books->clEditData->Active());
    EXPECT_FALSE(vcl::FindAs<vcl::TControl>(*books->Editor, "edName")->Enabled());
    EXPECT_FALSE(vcl::FindAs<vcl::TControl>(*books->Editor, "edCode")->Enabled());
    books->clEditData->FieldByName("SS_DISCR").SetAsString("Окрасы");
    books->SaveEditData();
    EXPECT_EQ(Scalar("select SS_DISCR from dbo.cfg_AA_SS_TABLES where SS_NAME = N'" + table + "'"), "Окрасы");

    // its columns in a modal form
    ASSERT_TRUE(books->clLoadData->Locate("SS_NAME", table));
    {
        vcl::TDialogScript dialogs;
        // The handler runs while the modal form is open; setting the modal result is what closes
        // it and lets OpenFields return.
        dialogs.OnModal("TForm", [&](vcl::TCustomForm& form) {
            EXPECT_EQ(form.Caption(), "Список полей таблицы " + table);
            auto* fields = dynamic_cast<Tmk_SeeListFieldsOfSpravochnik*>(form.Components(0));
            ASSERT_TRUE(fields);
            // A new book starts with exactly two columns, both named after its table: an ID_
            // column and an N_ column.
            EXPECT_EQ(Values(*fields->clLoadData, "SS_FIELD"), (std::vector<std::string>{"ID_" + table, "N_" + table}));
            form.SetModalResult(vcl::mrOk);
        });
        books->OpenFields();
        EXPECT_EQ(dialogs.Problems(), "");
    }

    // the delete asks first: No keeps the book and its table, Yes drops both
    const std::string exists = "select count(*) from INFORMATION_SCHEMA.TABLES where TABLE_NAME = N'" + table + "'";
    // Without this check the zero expected after the delete would also pass if the table had never
    // been created.
    ASSERT_EQ(Count(exists), 1);
    // No has to come first, since Yes removes the book. The Locate at the start of the second pass
    // proves that the row survived the refusal.
    for (int answer : {vcl::mrNo, vcl::mrYes}) {
        ASSERT_TRUE(books->clLoadData->Locate("SS_NAME", table));
        vcl::TDialogScript dialogs;
        dialogs.Answer("вместе с его таблицей", answer);
        books->EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count(exists), 0);
    EXPECT_EQ(Count("select count(*) from dbo.cfg_AA_SS_TABLES where SS_NAME = N'" + table + "'"), 0);
    EXPECT_FALSE(books->clLoadData->Locate("SS_NAME", table));

    // a book the editor did not make is refused
    ASSERT_TRUE(books->clLoadData->Locate("SS_NAME", "behind0"));
    {
        // Two dialogs are expected in turn: the usual confirmation, answered Yes, then the offer
        // to show the error text, which appears because the delete fails.
        vcl::TDialogScript dialogs;
        dialogs.Answer("вместе с его таблицей", vcl::mrYes);
        dialogs.Answer("Показать текст ошибки?", vcl::mrNo);
        books->EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count("select count(*) from dbo.cfg_AA_SS_TABLES where SS_NAME = N'behind0'"), 1);
}

TEST_F(LayoutListsTest, TheNotesOfAField) {
    vcl::TForm host(nullptr);
    // The two strings identify the field whose notes are listed; they are saved with each note as
    // hh_doc_Code and hh_namefield.
    auto* notes = new Tmk_ListPrimech(&host, "LB1", "HGB");
    notes->SetParent(&host);
    Prepare(*notes);
    notes->LoadData();
    EXPECT_TRUE(notes->clLoadData->IsEmpty());

    notes->EditRecord(1);
    ASSERT_TRUE(notes->clEditData->Active());
    EXPECT_EQ(Values(notes->Species(), "Vid_name"), (std::vector<std::string>{"Кошка", "Собака"}));
    notes->clEditData->FieldByName("gl_id_vid").SetAsInteger(2);
    notes->clEditData->FieldByName("textprim").SetAsString("У щенков 'выше'");
    notes->SaveEditData();
    EXPECT_EQ(Rows("select hh_doc_Code, hh_namefield, gl_id_vid, textprim from dbo.cfg_lab_normpokprim"),
              std::vector<std::string>{"LB1|HGB|2|У щенков 'выше'"});
    // The list shows the species name for the stored id 2, and it is already reloaded by
    // SaveEditData.
    EXPECT_EQ(Values(*notes->clLoadData, "Vid_name"), std::vector<std::string>{"Собака"});

    notes->EditRecord(2);
    ASSERT_TRUE(notes->clEditData->Active());
    notes->clEditData->FieldByName("gl_id_vid").SetAsInteger(1);
    notes->SaveEditData();
    EXPECT_EQ(Values(*notes->clLoadData, "Vid_name"), std::vector<std::string>{"Кошка"});

    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Удалить запись?", vcl::mrYes);
        notes->EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count("select count(*) from dbo.cfg_lab_normpokprim"), 0);
}

TEST_F(LayoutListsTest, TheAgesOfTheSpecies) {
    vcl::TForm host(nullptr);
    host.SetClientWidth(900);
    host.SetClientHeight(700);
    auto* panel = new TPanel_SprAgesOfVids(&host);
    panel->SetParent(&host);
    // The panel creates the list itself, so the test only borrows a reference to it.
    auto& ages = *panel->List;
    Prepare(ages);
    ages.LoadData();
    EXPECT_TRUE(ages.rztBtnExportXLS->Visible());
    ASSERT_EQ(ages.pmBook->Items()->Count(), 2);
    EXPECT_EQ(ages.pmBook->Items()->Items(0)->Caption(), "Экспорт справочника");
    EXPECT_EQ(ages.pmBook->Items()->Items(1)->Caption(), "Импорт справочника");

    ages.EditRecord(1);
    ASSERT_TRUE(ages.clEditData->Active());
    ages.clEditData->FieldByName("id_vid").SetAsInteger(1);
    ages.clEditData->FieldByName("NameAge").SetAsString("Котёнок");
    ages.clEditData->FieldByName("StartDays").SetAsInteger(0);
    ages.clEditData->FieldByName("StopDays").SetAsInteger(365);
    ages.SaveEditData();
    EXPECT_EQ(Rows("select id_vid, NameAge, StartDays, StopDays from dbo.xum_sp_petsages"),
              std::vector<std::string>{"1|Котёнок|0|365"});
    EXPECT_EQ(Values(*ages.clLoadData, "Vid_name"), std::vector<std::string>{"Кошка"});

    ages.EditRecord(2);
    ASSERT_TRUE(ages.clEditData->Active());
    ages.clEditData->FieldByName("StopDays").SetAsInteger(180);
    ages.SaveEditData();
    EXPECT_EQ(Values(*ages.clLoadData, "stopDays"), std::vector<std::string>{"180"});

    // no delete: the button is disabled and the mode does nothing
    EXPECT_FALSE(ages.RzToolButton3->Enabled());
    vcl::TDialogScript none;
    // Calls the delete mode directly, past the disabled button, to show that the mode itself asks
    // nothing and removes nothing.
    ages.EditRecord(3);
    EXPECT_EQ(none.Problems(), "");
    EXPECT_EQ(Count("select count(*) from dbo.xum_sp_petsages"), 1);
}

TEST_F(LayoutListsTest, TheNormsOfAFieldWithTheirAges) {
    // Both ages belong to species 1, so choosing that species must offer two ages.
    Exec("insert into dbo.xum_sp_petsages (idage, id_vid, NameAge, StartDays, StopDays) values "
         "(newid(), 1, N'Котёнок', 0, 365), (newid(), 1, N'Взрослая', 366, 5000)");
    for (bool withAges : {false, true}) {
        // The pass without ages ends with its norm still stored, so the table is cleared before
        // the next pass.
        Exec("delete from dbo.cfg_lab_normpokas");
        vcl::TForm host(nullptr);
        // The list is a local object although the host is its owner. It must be declared after the
        // host so that it is destroyed first and leaves the owner's component list; otherwise the
        // host would try to free it.
        Tmk_ListNormsTypeA norms(&host, &connection, "LB1", "HGB", withAges);
        norms.LoadData();
        std::vector<std::string> titles;
        for (int i = 0; i < norms.DBGridEh1->ColumnCount(); ++i) titles.push_back(norms.DBGridEh1->Columns(i).FieldName());
        const std::vector<std::string> expected =
            withAges ? std::vector<std::string>{"Vid_name", "NameAge", "isBerem", "minValue", "maxValue"}
                     : std::vector<std::string>{"Vid_name", "minValue", "maxValue"};
        EXPECT_EQ(titles, expected);
        norms.EditRecord(1);
        ASSERT_TRUE(norms.rzEditPanel->Visible());
        EXPECT_EQ(norms.Editor->cbAge->Enabled(), withAges);
        norms.Editor->cbVid->SetItemIndex(0);
        if (withAges) {
            ASSERT_EQ(norms.Editor->cbAge->Items().Count(), 2);
            // Looked up by text, so the test does not depend on the order of the ages.
            norms.Editor->cbAge->SetItemIndex(norms.Editor->cbAge->Items().IndexOf("Котёнок"));
        }
        norms.Editor->edMin->SetText("1.5");
        norms.SaveEditData();
        // A norm refers to an age by its number nAge, not by the GUID in idage. The left join
        // keeps a norm without an age, giving NULL|1.5 in the first pass and Котёнок|1.5 in the
        // second.
        EXPECT_EQ(Rows("select a.NameAge, n.minValue from dbo.cfg_lab_normpokas n left join dbo.xum_sp_petsages a on "
                       "a.nAge = n.idAge"),
                  std::vector<std::string>{(withAges ? "Котёнок" : "NULL") + std::string("|1.5")});
        if (withAges) {
            EXPECT_EQ(Values(*norms.clLoadData, "NameAge"), std::vector<std::string>{"Котёнок"});
        }
        {
            vcl::TDialogScript dialogs;
            // Without ages no answer is queued: the delete must raise no question and leave the
            // row, hence the count of 1 below.
            if (withAges) dialogs.Answer("Удалить запись?", vcl::mrYes);
            norms.EditRecord(3);
            EXPECT_EQ(dialogs.Problems(), "") << withAges;
        }
        EXPECT_EQ(Count("select count(*) from dbo.cfg_lab_normpokas"), withAges ? 0 : 1);
    }
}

TEST_F(LayoutListsTest, TheEditFramesAndListsFitTheirTextsUnderTheRealFonts) {
    // Declared first so that it outlives every form measured below.
    textfit::RealFonts fonts;
    // The control's owner must be a TForm, as the cast is unchecked. The form is sized and shown
    // before measuring, with the control filling it, so captions are judged at the given client
    // size.
    auto check = [](vcl::TControl* control, int width, int height, const char* what) {
        auto& host = *static_cast<vcl::TForm*>(control->Owner());
        control->SetParent(&host);
        host.SetClientWidth(width);
        host.SetClientHeight(height);
        control->SetAlign(vcl::alClient);
        host.Show();
        const auto report = textfit::CutCaptions(host);
        EXPECT_EQ(textfit::Describe(report.cut), "") << what;
    };
    {
        vcl::TForm host(nullptr);
        auto* f = new Tfr_EditPokPrim(&host);
        // Width and Height are read before the call, so the frame is measured at its design size,
        // before alClient ties it to the form.
        check(f, f->Width(), f->Height(), "notes");
    }
    {
        vcl::TForm host(nullptr);
        auto* f = new Tfr_EditAgeVid(&host);
        check(f, f->Width(), f->Height(), "age");
    }
    {
        vcl::TForm host(nullptr);
        auto* f = new Tfr_editUserSprav(&host);
        check(f, f->Width(), f->Height(), "book");
    }
    // Each pass uses a fresh host, so only one list is measured at a time. A further list needs
    // both a higher bound and its own branch, or the null pointer would reach Prepare.
    for (int which = 0; which < 4; ++which) {
        vcl::TForm host(nullptr);
        common::Tfr_listSystemModuls* list = nullptr;
        if (which == 0) list = new Tmk_ListPrimech(&host, "LB1", "HGB");
        if (which == 1) list = new Tmkrt_SprAgesOfVids(&host);
        if (which == 2) list = new Tmk_SeeListSpravochniks(&host);
        if (which == 3) list = new Tmk_SeeListFieldsOfSpravochnik(&host);
        Prepare(*list);
        list->LoadData();
        check(list, 900, 500, list->Name().c_str());
    }
}

} // namespace
