// The editor of a service line with its materials, its count dialog, the material's description and the
// materials picker, over the real server in-process: what "Сохранить" stores for each discount choice,
// the works discount by sum at and above the works' cost, the materials' commands and the line's price
// that follows them, the refusals once the line is billed.

#include "ServicesTabFixture.h"

#include "modules/clientcards/services/Tfr_EditCurrentService.h"
#include "modules/clientcards/services/Tfrb_sprav_materialov.h"

#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using clientcards::Tfr_aboutMaterials;
using clientcards::Tfr_EditCurrentService;
using clientcards::Tfrb_sprav_materialov;

// Every test starts with one stored service line and an editor loaded on it. The helpers query
// dbo.AA_AA_CLIENT_SERVICE without a where clause, so they hold only while the table has that
// single line; a test adding another line would have to filter by key.
class EditCurrentServiceTest : public clientcards::testing::ServicesTabTest {
protected:
    vcl::TForm form{nullptr};
    // Not owned through this pointer: the form given to the constructor is the owner, and the
    // pointer dangles once TearDown has destroyed the form's components.
    Tfr_EditCurrentService* editor = nullptr;
    std::string line;

    // The vaccination (1200.50 with a syringe at 15 and a vaccine at 700 for one service: works 485.50).
    void SetUp() override {
        ServicesTabTest::SetUp();
        GrantAll();
        line = AddLine(2);
        editor = new Tfr_EditCurrentService(&form);
        editor->SetRemoteServer(&connection);
        editor->IdGlobalClinic = kClinic;
        editor->GlIndServices = line;
        editor->IndServices = std::stoi(Scalar("select IND_SERVICES from dbo.AA_AA_CLIENT_SERVICE"));
        // The load comes last because it needs the connection and both keys of the line set above.
        editor->LoadService();
    }
    void TearDown() override {
        // The form is a member and would otherwise free the editor only when the test object dies,
        // after the base TearDown. Destroying it here lets the editor go while the fixture it is
        // connected to is still up.
        form.DestroyComponents();
        ServicesTabTest::TearDown();
    }
    // Reads the editor's loaded row, including edits not yet saved, and spells a null as "NULL" so
    // that it can't pass for an empty string.
    std::string Field(const char* name) {
        const auto& f = editor->clInfoClientService->FieldByName(name);
        return f.IsNull() ? "NULL" : f.AsString();
    }
    // Reads the stored row, past the editor. The cast keeps the column's scale, so a price comes
    // back as "1200.50" where Field gives "1200.5". The column name is pasted into the statement,
    // so pass literals only.
    std::string Db(const std::string& column) {
        return Scalar("select cast(" + column + " as varchar(30)) from dbo.AA_AA_CLIENT_SERVICE");
    }
    // The line's materials as "name count-per-service total-count discount%", in order.
    std::vector<std::string> Materials() {
        // Walks the editor's own dataset and leaves its cursor past the last row. A test that goes
        // on to a command for the current material has to call SelectMaterial again.
        std::vector<std::string> out;
        auto& m = *editor->clListMaterialsInServ;
        for (m.First(); m.Active() && !m.Eof(); m.Next())
            out.push_back(m.FieldByName("NameMaterial").AsString() + " " + m.FieldByName("MATERIAL_COUNT").AsString() +
                          " " + m.FieldByName("REAL_COUNT").AsString() + " " +
                          m.FieldByName("MATERIAL_PROCENT").AsString());
        return out;
    }
    // Leaves the cursor on the first row of that name, which the editor's commands then take as
    // the current material. When nothing matches, FAIL returns from this helper only and the test
    // itself runs on.
    void SelectMaterial(const std::string& name) {
        auto& m = *editor->clListMaterialsInServ;
        for (m.First(); !m.Eof(); m.Next())
            if (m.FieldByName("NameMaterial").AsString() == name) return;
        FAIL() << name;
    }
    void SetRow(const char* field, const std::string& value) {
        auto& r = *editor->clInfoClientService;
        // Several fields can be set in a row, since Edit is called only if the row isn't being
        // edited yet. Nothing is posted here: the values stay pending for SaveService.
        if (r.State() != data::TDataSetState::dsEdit) r.Edit();
        r.FieldByName(field).SetAsString(value);
    }
};

TEST_F(EditCurrentServiceTest, TheLineShowsItsSumsForOneServiceAndItsMaterials) {
    EXPECT_EQ(Field("NameServices"), "Прививка");
    // The three sums must agree: materials 15 + 700 = 715, and works 1200.50 - 715 = 485.50.
    EXPECT_EQ(Field("nw_besSk_service_sum"), "1200.5");
    EXPECT_EQ(Field("besSK_sum_mat"), "715");
    EXPECT_EQ(Field("nw_spr_stoim_wrk"), "485.5");
    EXPECT_EQ(Field("OperatorName"), "Иванова И.И.");
    EXPECT_EQ(Materials(), (std::vector<std::string>{"Шприц 1 1 0", "Вакцина 1 1 0"}));
    // A line without discounts opens with the works discount as a percentage and the overall
    // percentage as a label, so the sum editor stays hidden.
    EXPECT_FALSE(editor->WorksBySum());
    EXPECT_FALSE(editor->OverallInput());
    EXPECT_FALSE(editor->edWorksSum->Visible());
    EXPECT_TRUE(editor->lbOverallPercent->Visible());
}

TEST_F(EditCurrentServiceTest, SaveStoresTheCountAndTheDiscountOfEachChoice) {
    struct Case {
        const char* name;
        const char* count;
        bool bySum;
        const char* works; // percentage or sum of the works discount, for one service
        bool input;
        const char* overall;
        const char* discount; // the line's discount in money stored
        bool refused;         // the sum editor turns red and nothing is stored
    };
    // Works are 485.50 for one service, so 10 % gives 48.55 and two services give 97.10. A sum of
    // 485.50 is still accepted, 485.51 is not. The overall percentage is taken from the whole
    // price: 1200.50 * 5.5 % * 3 = 198.0825, stored as 198.08; rounding each service first would
    // give 66.03 * 3 = 198.09. A minus sign carries through to -120.05.
    const Case cases[] = {
        {"works 10 %", "1", false, "10", false, "0", "48.55", false},
        {"works 10 % of two services", "2", false, "10", false, "0", "97.10", false},
        {"works by sum equal to the works' cost", "1", true, "485.50", false, "0", "485.50", false},
        {"works by sum one kopeck above", "1", true, "485.51", false, "0", "0.00", true},
        {"overall 5.5 % typed in", "3", false, "0", true, "5.5", "198.08", false},
        {"a negative overall percentage is a mark-up", "1", false, "0", true, "-10", "-120.05", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the line back to one service without a discount, so no case builds on the one
        // before. The zero written to SKIDKA_SUM is also what the refused case expects to find
        // untouched.
        Exec("update dbo.AA_AA_CLIENT_SERVICE set SERVICE_COUNT=1, SKIDKA_SUM=0, SERVICE_PROCENT=null, "
             "nw_is_SkidkaOnAllInput=0, nw_is_skidka_sum_stoim_wrk=0");
        Exec("update dbo.AA_AA_CLIENT_MATERIALS set COUNTS=1");
        // The same editor serves all the cases, so it must drop the values typed for the previous
        // one and read the reset row.
        editor->LoadService();
        vcl::TDialogScript script;
        SetRow("SERVICE_COUNT", c.count);
        editor->rgWorks->SetItemIndex(c.bySum ? 1 : 0);
        // The choice handler is called directly after the index is set, and before the amount is
        // entered, so the editor is already in the chosen mode when the value arrives.
        editor->WorksChoiceChanged();
        // The same figure goes to one of two fields, depending on the choice: "10" is a
        // percentage, "485.50" a sum for one service.
        SetRow(c.bySum ? "nw_skidka_sum_stoim_wrk" : "nw_skidka_procent_stoim_wrk", c.works);
        // The order is the reverse of the works group: here index 0 means a typed percentage,
        // while in rgWorks index 0 is the percentage and 1 the sum.
        editor->rgOverall->SetItemIndex(c.input ? 0 : 1);
        editor->OverallChoiceChanged();
        SetRow("nw_valuePercentSkidkaOnAll", c.overall);
        editor->SaveService();
        // No answer is scripted, and the refused case is held to this as well: it reports through
        // the red editor, not through a message.
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Db("SKIDKA_SUM"), c.discount);
        // Checked both ways for each case. The case after the refused one therefore also proves
        // that an accepted save doesn't leave the editor red.
        EXPECT_EQ(editor->edWorksSum->Color() == vcl::clRed, c.refused);
        // A refused save has no new count to compare. Otherwise both materials, one each per
        // service, are multiplied by the count, so three services give a sum of 6.
        if (!c.refused) {
            EXPECT_EQ(Db("SERVICE_COUNT"), c.count);
            // the materials follow the count
            EXPECT_EQ(Scalar("select cast(sum(COUNTS) as varchar(20)) from dbo.AA_AA_CLIENT_MATERIALS"),
                      std::to_string(2 * std::stoi(c.count)));
        }
    }
}

TEST_F(EditCurrentServiceTest, AnOverallPercentageTypedInDisablesTheWorksAndMaterialsDiscounts) {
    editor->rgOverall->SetItemIndex(0);
    editor->OverallChoiceChanged();
    EXPECT_FALSE(editor->rgWorks->Enabled());
    EXPECT_FALSE(editor->rzBtnSetSkidMats->Enabled());
    EXPECT_TRUE(editor->edOverallPercent->Visible());
    // Changing the choice already puts the row into edit mode, so it is a pending change until the
    // line is saved.
    EXPECT_EQ(editor->clInfoClientService->State(), data::TDataSetState::dsEdit);
    // Going back must undo all of it, or the works and materials discounts would stay locked
    // without an overall percentage in force.
    editor->rgOverall->SetItemIndex(1);
    editor->OverallChoiceChanged();
    EXPECT_TRUE(editor->rgWorks->Enabled());
    EXPECT_TRUE(editor->rzBtnSetSkidMats->Enabled());
    EXPECT_FALSE(editor->edOverallPercent->Visible());
}

TEST_F(EditCurrentServiceTest, AddingMaterialsThroughThePickerWithTypedCounts) {
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, PRICE) values (12, N'Бинт O''Brien', 40)");
    Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, NAME_COMB) values (102, 12, "
         "N'шт')");
    // The script has to exist with its answers and handlers before AddMaterial, because the picker
    // runs modally inside that call.
    vcl::TDialogScript script;
    script.Answer("abc", vcl::mrOk); // no number: its error, then the count 1
    std::vector<std::string> panels;
    script.OnModal("frb_sprav_materialov", [&](vcl::TCustomForm& f) {
        auto& picker = dynamic_cast<Tfrb_sprav_materialov&>(f);
        EXPECT_EQ(picker.Caption(), "Справочник Материал-Ед.изм");
        picker.edSearch->SetText("O'Brien"); // a quote breaks no batch
        picker.Search();
        // With a single hit the new material is the grid's current row, so each Enter below picks
        // it.
        ASSERT_EQ(picker.clList->RecordCount(), 1);
        // Point and comma both have to be read as the decimal separator, giving 2.5 twice; text
        // that is no number falls back to 1.
        for (const char* typed : {"2.5", "2,5", "abc"}) {
            int key = vcl::VK_RETURN;
            picker.DBGridEh1->OnKeyUp(picker.DBGridEh1, key, 0);
            EXPECT_TRUE(picker.pnlCount->Visible());
            // The count starts from 1 in every round, not from what was typed in the round before.
            EXPECT_EQ(picker.edCount->Text(), "1");
            picker.edCount->SetText(typed);
            picker.btnOk->Click();
            panels.push_back(picker.pnlCount->Visible() ? "shown" : "hidden"); // the picker stays open
        }
        // Leaving with Cancel takes nothing back: each material was added by its own OK while the
        // picker was open.
        f.SetModalResult(vcl::mrCancel);
    });
    editor->AddMaterial();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(panels, (std::vector<std::string>{"hidden", "hidden", "hidden"}));
    // Picking the same material three times makes three rows; their counts aren't merged.
    EXPECT_EQ(Materials(), (std::vector<std::string>{"Шприц 1 1 0", "Вакцина 1 1 0", "Бинт O'Brien 2.5 2.5 0",
                                                     "Бинт O'Brien 2.5 2.5 0", "Бинт O'Brien 1 1 0"}));
    // the line's price carries the added materials: 1200.50 + 100 + 100 + 40
    EXPECT_EQ(Db("PRICE"), "1440.50");
}

TEST_F(EditCurrentServiceTest, TheCountDialogTheDeleteAndTheMaterialsPercentage) {
    SelectMaterial("Шприц");
    vcl::TDialogScript script;
    // The handler runs inside EditMaterialCount, while the dialog is open on the syringe selected
    // above.
    script.OnModal("frm_Countrec", [&](vcl::TCustomForm& f) {
        EXPECT_EQ(f.Caption(), "Количество материала в счете и истории болезни");
        // the group "Инфо": the mass, the dose per kilogram and the amount they need
        auto& count = dynamic_cast<clientcards::Tfrm_Countrec&>(f);
        bool needLabel = false;
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<vcl::TLabel*>(f.Components(i)))
                needLabel = needLabel || l->Caption() == "Требуемое кол-во с учетом веса, в мг";
        EXPECT_TRUE(needLabel);
        EXPECT_EQ(count.edMassa->DataField(), "Massa");
        EXPECT_EQ(count.edDosaOnKg->DataField(), "dosa_on_kg");
        EXPECT_EQ(count.edRecKolvo->DataField(), "RecKolvo");
        // The needed amount is derived from the other two fields: a mass of 4 and 2.5 per kilogram
        // give 10, and the bound editor shows the result.
        count.clInfo->Append();
        count.clInfo->FieldByName("Massa").SetAsFloat(4);
        count.clInfo->FieldByName("dosa_on_kg").SetAsFloat(2.5);
        count.clInfo->Post();
        EXPECT_EQ(count.clInfo->FieldByName("RecKolvo").AsFloat(), 10);
        EXPECT_EQ(count.edRecKolvo->Text(), "10");
        auto& m = *editor->clListMaterialsInServ;
        // The dialog works on the editor's materials row itself. The edit is left unposted, and
        // closing with mrOk lets EditMaterialCount store it.
        m.Edit();
        m.FieldByName("MATERIAL_COUNT").SetAsFloat(3);
        m.FieldByName("TER_ENABLE").SetAsBoolean(true);
        f.SetModalResult(vcl::mrOk);
    });
    editor->EditMaterialCount();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Materials(), (std::vector<std::string>{"Шприц 3 3 0", "Вакцина 1 1 0"}));
    // Three syringes cost 45 where one cost 15, so the price rises by 30 from 1200.50.
    EXPECT_EQ(Db("PRICE"), "1230.50");
    // 10 % on the vaccine: 70 less for one service
    SelectMaterial("Вакцина");
    script.AnswerText("10", "Введите %");
    editor->rzBtnSetSkidMatsClick(nullptr);
    EXPECT_EQ(script.Problems(), "");
    // 10 % of the vaccine's 700 for a single service. The discount is kept apart in SKIDKA_SUM,
    // and the price isn't lowered by it.
    EXPECT_EQ(Db("SKIDKA_SUM"), "70.00");
    EXPECT_EQ(Materials()[1], "Вакцина 1 1 10");
    // deleting asks; No keeps it, Yes takes it out with its cost
    SelectMaterial("Шприц");
    script.Answer("Вы действительно хотите удалить материал?", vcl::mrNo);
    editor->DeleteMaterial();
    EXPECT_EQ(Materials().size(), 2u);
    // Needed again because Materials() above ran the cursor to the end, and the delete acts on the
    // current row.
    SelectMaterial("Шприц");
    script.Answer("Вы действительно хотите удалить материал?", vcl::mrYes);
    editor->DeleteMaterial();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Materials(), (std::vector<std::string>{"Вакцина 1 1 10"}));
    // 1230.50 less the three syringes at 45, which equals the vaccine's 700 plus works of 485.50.
    // The vaccine's discount still isn't part of it.
    EXPECT_EQ(Db("PRICE"), "1185.50");
}

TEST_F(EditCurrentServiceTest, ABilledLineRefusesEveryChange) {
    // The editor loaded the line before this update, and the save case runs before any reload, so
    // its refusal has to come from the stored bill number and not from the loaded row.
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=7");
    const auto price = Db("PRICE");
    const auto materials = Materials();
    struct Case {
        const char* name;
        std::function<void()> command;
        bool asks;        // the delete question comes first
        const char* text; // "" refused silently
    };
    // The delete case is the odd one: the question is asked and answered Yes, yet the material
    // stays and no message follows.
    const Case cases[] = {
        {"save", [&] { SetRow("SERVICE_COUNT", "5"); editor->SaveService(); },
         false, "Сохранение не возможно! Услуга вошла в счет!"},
        {"add", [&] { editor->AddMaterial(); }, false, "Услуга вошла в счет. Добавление материалов запрещено!"},
        {"edit", [&] { editor->EditMaterialCount(); }, false,
         "Услуга вошла в счет. Редактирование материалов запрещено!"},
        {"delete", [&] { editor->DeleteMaterial(); }, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vcl::TDialogScript script;
        if (c.asks)
            script.Answer("Вы действительно хотите удалить материал?", vcl::mrYes);
        if (*c.text) script.Answer(c.text, vcl::mrOk);
        c.command();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Db("PRICE"), price);
        // The save case typed 5 into the row, so a stored 1 shows that the refusal came before
        // anything was written.
        EXPECT_EQ(Db("SERVICE_COUNT"), "1");
        // Drops the pending 5 and rereads the materials, so the comparison is with what is stored
        // and not with what the editor still holds.
        editor->LoadService();
        EXPECT_EQ(Materials(), materials);
    }
}

TEST_F(EditCurrentServiceTest, TheDescriptionIsOfTheCurrentMaterialAndARowWithoutItsServiceIsRed) {
    Exec("update dbo.SVC_MATERIALS set ShortOpisanie=N'Живая вакцина, хранить при +2..+8' where ID_SVC_MATERIALS=11");
    SelectMaterial("Вакцина");
    std::string shown;
    vcl::TDialogScript script;
    // Two windows are nested here: ShowAbout opens the description from inside the count dialog,
    // and the handler registered below answers it before this one closes its own form.
    script.OnModal("frm_Countrec", [&](vcl::TCustomForm& f) {
        dynamic_cast<clientcards::Tfrm_Countrec&>(f).ShowAbout();
        f.SetModalResult(vcl::mrCancel);
    });
    script.OnModal("frmAboutMaterials", [&](vcl::TCustomForm& f) {
        shown = dynamic_cast<Tfr_aboutMaterials*>(f.FindComponent("fr_aboutMaterials"))->lbText->Caption();
        f.SetModalResult(vcl::mrOk);
    });
    editor->EditMaterialCount();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(shown, "Живая вакцина, хранить при +2..+8");
    // a material row without its service link is painted red, the others keep their colour
    Exec("update dbo.AA_AA_CLIENT_MATERIALS set gl_IND_SERVICES=null where ID_SVC_MATERIALS=10");
    // The link was cleared directly in the database, so the editor sees it only after reading the
    // materials again.
    editor->LoadMaterials();
    vcl::TColor colour = vcl::clWindow;
    SelectMaterial("Шприц");
    EXPECT_TRUE(editor->MaterialRowColour(colour));
    EXPECT_EQ(colour, vcl::clRed);
    SelectMaterial("Вакцина");
    // The variable still holds red from the syringe, so only the returned false tells that this
    // row keeps its own colour.
    EXPECT_FALSE(editor->MaterialRowColour(colour));
}

TEST_F(EditCurrentServiceTest, TheTabOpensTheEditorWithItsRightsAndRefreshesAfterIt) {
    Host();
    Exec("delete from dbo.MKN_MKOBJCL where idmkobject='{0E7CF9FC-78BA-42B0-B304-5FF5A3E457F1}'");
    // Has to follow the delete, so that the tab takes up the rights without this object. The
    // editor it opens then hides the sums, while the overall discount stays enabled.
    tab->ApplyRights();
    // Both start at the opposite of what is expected, so the test fails if the window never opens
    // and the handler never runs.
    bool sums = true, opened = false;
    vcl::TDialogScript script;
    script.OnModal("frmEditCurrentService", [&](vcl::TCustomForm& f) {
        opened = true;
        EXPECT_EQ(f.Caption(), "Редактирование услуги. Ввод материалов");
        auto* e = dynamic_cast<Tfr_EditCurrentService*>(f.FindComponent("fr_EditCurrentService"));
        ASSERT_NE(e, nullptr);
        sums = e->pnlSums->Visible();
        EXPECT_TRUE(e->rgOverall->Enabled());
        EXPECT_EQ(e->GlIndServices, line);
        e->clInfoClientService->Edit();
        e->clInfoClientService->FieldByName("SERVICE_COUNT").SetAsInteger(4);
        e->SaveService();
        f.SetModalResult(vcl::mrOk);
    });
    tab->EditService();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(opened);
    EXPECT_FALSE(sums);
    // The test reloads nothing itself: the new count is in the tab's list because EditService
    // refreshes it once the editor closes.
    EXPECT_EQ(ListColumn("SERVICE_COUNT"), (std::vector<std::string>{"4"}));
}

// The picker is tested on its own here, without a service line or an editor.
class MaterialsPickerTest : public clientcards::testing::ServicesTabTest {};

TEST_F(MaterialsPickerTest, TheCheckBoxesRebuildTheColumnsAndSearchAgain) {
    vcl::TForm owner(nullptr);
    auto* picker = new Tfrb_sprav_materialov(&owner);
    picker->SetRemoteServer(&connection);
    picker->LoadAll();
    // Reads the grid anew at each call, since every check box click rebuilds the columns.
    const auto columns = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < picker->DBGridEh1->ColumnCount(); ++i)
            out.push_back(picker->DBGridEh1->Columns(i).FieldName());
        return out;
    };
    std::vector<std::string> expected{"CodeMaterials", "SGS_isMarking", "NameMaterials", "N_E", "NameCategor",
                                      "PRICE_MATERIALS"};
    EXPECT_EQ(columns(), expected);
    EXPECT_EQ(picker->DBGridEh1->Columns(2).TitleCaption(), "Материал|Наименование");
    EXPECT_FALSE(picker->pnlCount->Visible());
    // Called for its effect: the texts gathered while loading are dropped, so the next take shows
    // what the click itself sent.
    TakeTexts();
    picker->cbRest->Click();
    expected.push_back("RestMaterial");
    EXPECT_EQ(columns(), expected);
    auto texts = TakeTexts();
    EXPECT_NE(IndexOf(texts, "set @isSeeRestMaterial=1;"), -1);
    picker->cbPriceBayer->Click();
    // The first check box is still on, so the price joins the rest column instead of replacing it
    // and lands at index 7, after the six fixed columns and the rest.
    expected.push_back("Price_bayer");
    EXPECT_EQ(columns(), expected);
    EXPECT_EQ(picker->DBGridEh1->Columns(7).Color(), vcl::RGB(214, 214, 214));
    texts = TakeTexts();
    EXPECT_NE(IndexOf(texts, "set @isSeePriceBayer=1;"), -1);
}

} // namespace
