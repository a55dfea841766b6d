// The clinic's synonyms of the names suppliers give materials, on the database's procedures: names
// resolved to a material (a synonym) or made new, one open row blocking the save; a link with its sale
// price; the list of synonyms with the one whose material is gone; and their screens under the real fonts.

#include "StoreroomFixture.h"

#include "modules/storeroom/exchange/Synonyms.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::Tfr_sinons;

// The tests drive the frames directly on plain forms, without the library's entry points: they
// fill or load a frame's data set, queue the answer to the expected message, call the frame's
// method, then read the tables back with Select.
class SynonymsTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // Row 800 is the group that 801 and 802 name as their parent. 802 is the highest id put in
        // here, so a test finds materials made by a save with "ID_SVC_MATERIALS > 802"; a fixture
        // row with a higher id would turn up in that result. The doubled apostrophe is SQL
        // escaping: the stored name holds one, next to its double quotes.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, ID_SVC_MATERIALS_P) "
             "values (800, N'Справочник материалов', 0, " + c + ", null), (801, N'Капли \"Отодепин\" д''Арк', 1, " + c +
             ", 800), (802, N'Шприц 5 мл', 1, " + c + ", 800)");
        // Unit 901 is used both by the link's row and, through its name "уп", by the unit
        // synonyms.
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (901, N'уп', null, 1)");
    }
    // Gives an empty string when no caption under the root is cut, so a failed comparison prints
    // the captions at fault.
    static std::string Cut(const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); }
    // Leaves ID_myMaterial unset and isNewValue false, which is the state of an open row: neither
    // matched to a material nor marked as new.
    void AddRow(Tfr_sinons& s, const std::string& name) {
        auto& l = *s.clListSinon;
        l.Append();
        l.FieldByName("NameMaterial").SetAsString(name);
        l.FieldByName("isNewValue").SetAsBoolean(false);
        l.Post();
    }
};

// Follows three rows through both ways of closing them: the first gets a material's id, the other
// two are marked as new. Save is tried once with the third still open and once with all closed.
TEST_F(SynonymsTest, NamesAreResolvedToAMaterialOrMadeNewAndAnOpenRowBlocksTheSave) {
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    // The form is the owner and frees the frame, so the test never deletes it.
    auto* s = new Tfr_sinons(&form);
    s->SetServer(&connection);
    s->Clinic = kClinic;
    AddRow(*s, "Капли ушные Отодепин");
    AddRow(*s, "Бинт 7х14");
    AddRow(*s, "Вата");
    // the search of a text with a quote finds the name with it
    s->clListSinon->First();
    // The search serves the current row, which is why the cursor is put on the first one before;
    // ChooseFound later writes the id found into that same row.
    s->OpenSearch();
    EXPECT_TRUE(s->pnlSearch->Visible());
    EXPECT_FALSE(s->DBGridEh1->Visible());
    s->edSearch->SetText("д'Арк");
    // Setting the text is enough to run the search; no button is pressed.
    ASSERT_EQ(s->clSpMaatss->RecordCount(), 1);
    EXPECT_EQ(s->clSpMaatss->FieldByName("NameGroup").AsString(), "Справочник материалов");
    s->ChooseFound();
    EXPECT_FALSE(s->pnlSearch->Visible());
    EXPECT_EQ(s->clListSinon->FieldByName("ID_myMaterial").AsString(), "801");
    // the second row new; the third still open: nothing is stored
    s->clListSinon->Next();
    s->clListSinon->Edit();
    s->clListSinon->FieldByName("isNewValue").SetAsBoolean(true);
    s->clListSinon->Post();
    script.Answer("Сохранение невозможно, имеются  нераспределеные записи!", vcl::mrOk);
    EXPECT_FALSE(s->Save());
    // Two of the three rows were already resolved, yet the count is 0: one open row holds back the
    // whole list, not just itself.
    EXPECT_EQ(Select("select count(*) n from dbo.xum_materials_sinonims", {"n"}), std::vector<std::string>{"0"});
    // inverted, the third is new and the second open again; all chosen, the save runs
    s->SelectAll(-1);
    // Before the inversion the marks were false, true, false; now they are true, false, true. The
    // first row still carries material 801, so its mark is taken off to make it a synonym again,
    // and the second is marked as new by hand.
    s->clListSinon->First();
    EXPECT_TRUE(s->clListSinon->FieldByName("isNewValue").AsBoolean());
    s->clListSinon->Edit();
    s->clListSinon->FieldByName("isNewValue").SetAsBoolean(false);
    s->clListSinon->Post();
    s->clListSinon->Next();
    s->clListSinon->Edit();
    s->clListSinon->FieldByName("isNewValue").SetAsBoolean(true);
    s->clListSinon->Post();
    EXPECT_TRUE(s->Save());
    // A successful Save also sets the hosting form's modal result, so a caller showing the form
    // modally gets mrOk.
    EXPECT_EQ(form.ModalResult(), vcl::mrOk);
    // Just the matched row gives a synonym, and the link is kept by the material's name, not its
    // id.
    EXPECT_EQ(Select("select nak_namematerial a, namematerial b from dbo.xum_materials_sinonims", {"a", "b"}),
              std::vector<std::string>{"Капли ушные Отодепин|Капли \"Отодепин\" д'Арк"});
    // The two rows marked as new become materials under group 800, with ids in the order of the
    // rows.
    EXPECT_EQ(Select("select NameMaterial n, ID_SVC_MATERIALS_P p from dbo.SVC_MATERIALS where ID_SVC_MATERIALS > 802 "
                     "order by ID_SVC_MATERIALS",
                     {"n", "p"}),
              (std::vector<std::string>{"Бинт 7х14|800", "Вата|800"}));
    EXPECT_EQ(s->LogLines, std::vector<std::string>{});
    EXPECT_EQ(script.Problems(), "");
}

// Two separate parts: first a link is refused without a price and stored with one, then the
// synonym list is loaded and one entry deleted. The inner block destroys the first form before the
// second part begins.
TEST_F(SynonymsTest, ALinkKeepsItsPriceAndTheListShowsSynonymsOfMissingMaterials) {
    vcl::TDialogScript script;
    {
        vcl::TForm form(nullptr);
        auto* link = new storeroom::Tfr_svyska_link(&form);
        link->SetServer(&connection);
        link->Clinic = kClinic;
        link->LoadCategories();
        link->CreateLinkDataSet();
        auto& d = *link->clDsD;
        d.Append();
        d.FieldByName("id_svc_materials").SetAsInteger(802);
        d.FieldByName("id_e").SetAsInteger(901);
        d.Post();
        // The row has a material and a unit but its price was never set, which is what Save
        // refuses here.
        script.Answer("Вы не указали цену продажи материала!", vcl::mrOk);
        EXPECT_FALSE(link->Save());
        d.Edit();
        d.FieldByName("price").SetAsCurrency(rtl::StrToCurr("12,35"));
        d.Post();
        // The price is typed with a decimal comma but must go into the batch with a point: "12,35"
        // left as it is would read as two arguments of the procedure.
        EXPECT_EQ(link->SaveBatch(), std::string("EXEC dbo.repl_pr_insert_svc_materials_comb 802,901,'") + kClinic +
                                         "',12.35,NULL");
        EXPECT_TRUE(link->Save());
        EXPECT_EQ(form.ModalResult(), vcl::mrOk);
        EXPECT_EQ(Select("select PRICE_MATERIALS p from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIALS=802", {"p"}),
                  std::vector<std::string>{"12.35"});
    }
    const std::string c = std::string("'") + kClinic + "'";
    // The first name matches material 802; the second matches no row of SVC_MATERIALS, so its id
    // can only come back null.
    Exec("insert into dbo.xum_materials_sinonims (idglobal_clinic, nak_namematerial, namematerial) values (" + c +
         ", N'Шприц одноразовый', N'Шприц 5 мл'), (" + c + ", N'Старое имя', N'Удалённый материал')");
    vcl::TForm form(nullptr);
    auto* list = new storeroom::Tfr_List_sp_sinonims(&form);
    list->SetServer(&connection);
    list->Clinic = kClinic;
    list->LoadList();
    // Both are listed, so a synonym without its material is not dropped and can still be deleted.
    ASSERT_EQ(list->clList->RecordCount(), 2);
    list->clList->First();
    EXPECT_EQ(list->clList->FieldByName("nak_namematerial").AsString(), "Старое имя");
    EXPECT_TRUE(list->clList->FieldByName("id_svc_materials").IsNull());
    script.Answer("Удалить связку?", vcl::mrNo);
    list->DeleteCurrent();
    script.Answer("Удалить связку?", vcl::mrYes);
    list->DeleteCurrent();
    // One row left after a "no" and a "yes" shows that the refusal deleted nothing; otherwise the
    // list would be empty.
    ASSERT_EQ(list->clList->RecordCount(), 1);
    EXPECT_EQ(list->clList->FieldByName("id_svc_materials").AsString(), "802");
    EXPECT_EQ(script.Problems(), "");
}

// The argument of EditRecord chooses the action: 1 adds, 2 edits the current row, 3 deletes it
// after a question. Adding and editing are stored by SaveEditData; deleting needs no such call.
TEST_F(SynonymsTest, UnitSynonymsAreAddedEditedAndDeletedThroughTheTablesProcedures) {
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 800, 400);
    auto* list = new storeroom::TListSprEdism(&form);
    list->SetParent(&form);
    list->RemoteServer = &connection;
    list->SetClinic(kClinic);
    list->LoadData();
    list->EditRecord(1);
    ASSERT_TRUE(list->clEditData->Active());
    list->clEditData->FieldByName("nak_edism").SetAsString("упак.");
    list->clEditData->FieldByName("n_edism").SetAsString("уп");
    list->SaveEditData();
    EXPECT_EQ(Select("select nak_edism a, n_edism b, idglobal_clinic c from dbo.xum_edism_sinonims", {"a", "b", "c"}),
              std::vector<std::string>{std::string("упак.|уп|") + kClinic});
    // The test does not call LoadData again, so the new row is here because saving refreshed the
    // list. Its ID_E 901 comes from the unit name "уп".
    ASSERT_EQ(list->clLoadData->RecordCount(), 1);
    EXPECT_EQ(list->clLoadData->FieldByName("ID_E").AsString(), "901");
    list->EditRecord(2);
    list->clEditData->FieldByName("nak_edism").SetAsString("упаковка");
    list->SaveEditData();
    // A single row with the new name shows that the edit replaced the record instead of adding a
    // second one.
    EXPECT_EQ(Select("select nak_edism a from dbo.xum_edism_sinonims", {"a"}), std::vector<std::string>{"упаковка"});
    script.Answer("Удалить запись?", vcl::mrYes);
    list->EditRecord(3);
    EXPECT_EQ(Select("select count(*) n from dbo.xum_edism_sinonims", {"n"}), std::vector<std::string>{"0"});
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(SynonymsTest, TheScreensShowTheirCaptionsWhole) {
    // Declared before the forms, so it is destroyed after them and the real fonts stay in force
    // for every measurement.
    textfit::RealFonts fonts;
    vcl::TForm a(nullptr);
    auto* s = new Tfr_sinons(&a);
    s->SetServer(&connection);
    a.Show();
    EXPECT_EQ(Cut(a), "") << "names";
    AddRow(*s, "Бинт");
    s->OpenSearch();
    EXPECT_EQ(Cut(a), "") << "search";
    // The search is closed first so that the log is measured in its own state of the screen.
    s->CloseSearch();
    s->ShowLog();
    EXPECT_EQ(Cut(a), "") << "log";
    vcl::TForm b(nullptr);
    new storeroom::Tfr_svyska_link(&b);
    b.Show();
    EXPECT_EQ(Cut(b), "") << "link";
    vcl::TForm c(nullptr);
    new storeroom::Tfr_List_sp_sinonims(&c);
    c.Show();
    EXPECT_EQ(Cut(c), "") << "synonyms";
    vcl::TForm d(nullptr);
    d.SetBounds(0, 0, 900, 500);
    auto* units = new storeroom::TmkPanel_SprEdismer(&d);
    units->SetParent(&d);
    d.Show();
    EXPECT_EQ(Cut(*units), "") << "unit synonyms";
    // The server is needed from here on, for the editor; the panel's first measurement was made
    // without one.
    units->List->RemoteServer = &connection;
    units->List->EditRecord(1);
    EXPECT_EQ(Cut(*units), "") << "unit synonym editor";
}

} // namespace
