// The material card (a new material, an edited one by global key, the stock module's -1 and integer key
// with a preset name), the group dialog of selected materials and the marking-group dialog, against the
// real server in-process on the reference database; and the catalogue opening the card.

#include "common/catalog/MaterialDialogs.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Menus.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_edit_sprmat_groupmarks;
using common::Tfr_EditNameOfMateriala;
using common::Tfr_new_group_of_materials;

// Starts each test with two material groups of the clinic, one group of another clinic, four
// materials under the first group and two marking groups. The keys are fixed so that tests can
// name the rows directly.
class MaterialDialogsTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // Groups and materials share one table: these rows have Kind 0 and no parent, while the
        // materials below have Kind 1 and point to their group through ID_SVC_MATERIALS_P.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, ID_SVC_MATERIALS_P, idglobal_clinic, "
             "gl_id_svc_materials) values (9700, N'Перевязка', 0, NULL, " + c + ", NEWID()), "
             "(9701, N'Шприцы', 0, NULL, " + c + ", NEWID()), "
             "(9702, N'Чужая', 0, NULL, '{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B72}', NEWID())");
        // Each global key ends in the digits of the integer key, which makes it easy to see that
        // both ways of opening a card mean the same row.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CodeMaterial, Kind, ID_SVC_MATERIALS_P, "
             "idglobal_clinic, gl_id_svc_materials) values "
             "(9705, N'Бинт', N'B-1', 1, 9700, " + c + ", '{2B000000-0000-4000-8000-000000009705}'), "
             "(9706, N'Вата', NULL, 1, 9700, " + c + ", '{2B000000-0000-4000-8000-000000009706}'), "
             "(9707, N'Шприц', NULL, 1, 9700, " + c + ", '{2B000000-0000-4000-8000-000000009707}'), "
             "(9708, N'Игла', NULL, 1, 9700, " + c + ", '{2B000000-0000-4000-8000-000000009708}')");
        Exec("insert into dbo.cfg_mark_groups (id_mark_group, name_mark_group) values "
             "('{3C000000-0000-4000-8000-000000000001}', N'Лекарства'), ('{3C000000-0000-4000-8000-000000000002}', N'Обувь')");
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clMatDlgProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Active() && !ds.IsEmpty() ? ds.Fields()[0].AsString() : std::string("<none>");
    }
    // The returned window owns the card, so the caller must keep it for as long as the card
    // pointer is used. The server and clinic are set here because loading the card comes next in
    // the tests.
    std::unique_ptr<vcl::TForm> NewCard(Tfr_EditNameOfMateriala*& card) {
        auto window = std::make_unique<vcl::TForm>(nullptr);
        card = new Tfr_EditNameOfMateriala(window.get());
        card->SetServer(&connection);
        card->idglobal_Clinic = kClinic;
        return window;
    }
};

TEST_F(MaterialDialogsTest, ANewMaterialGetsItsKeysKindAndGroupAndIsInsertedOnce) {
    Tfr_EditNameOfMateriala* card = nullptr;
    auto window = NewCard(card);
    // Mode 1 is a new material and mode 2 an existing one. The mode and the parent group have to
    // be set before LoadData, which prepares the record from them.
    card->EditMode = 1;
    card->id_svc_materials_p = "9701";
    card->LoadData();
    EXPECT_EQ(window->Caption(), "Добавление нового материала");
    EXPECT_EQ(card->Record().State(), data::TDataSetState::dsInsert);
    // Only the key 9701 was given; the name shows that the group list was loaded and the key found
    // in it.
    EXPECT_EQ(card->lcbGroup->Text(), "Шприцы");
    // The apostrophe checks that the name reaches the database unchanged; in the query below it is
    // doubled, as an SQL literal requires.
    card->Record().FieldByName("NameMaterial").SetAsString("Шприц д'Арк");
    card->Record().FieldByName("CodeMaterial").SetAsString("S-9");
    card->Ok();
    EXPECT_EQ(window->ModalResult(), vcl::mrOk);
    // All the conditions are in one count, so the answer 1 means both that a single row was added
    // and that this row has every expected value.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where NameMaterial = N'Шприц д''Арк' and Kind = 1 and "
                    "ID_SVC_MATERIALS_P = 9701 and CodeMaterial = N'S-9' and gl_id_svc_materials is not null and "
                    "idglobal_clinic = '" + std::string(kClinic) + "'"),
              "1");
    EXPECT_EQ(card->GroupKey(), "9701");
    // "ОК" once more: the row is neither new nor edited, nothing is written and the window stays
    window->SetModalResult(vcl::mrNone);
    // The modal result was reset just before, so mrNone afterwards shows that this call did not
    // close the window again.
    card->Ok();
    EXPECT_EQ(window->ModalResult(), vcl::mrNone);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where NameMaterial = N'Шприц д''Арк'"), "1");

    // no group given: none unless the user picks one
    Tfr_EditNameOfMateriala* second = nullptr;
    auto other = NewCard(second);
    // EditMode is left at its initial value, and the card still adds a new material.
    second->LoadData();
    second->Record().FieldByName("NameMaterial").SetAsString("Без группы");
    second->Ok();
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where NameMaterial = N'Без группы' and ID_SVC_MATERIALS_P is null"),
              "1");
}

TEST_F(MaterialDialogsTest, BothWaysOfOpeningAnExistingMaterialEditTheRightRow) {
    struct Case {
        const char* name;
        bool byId;
    };
    for (const Case& k : {Case{"by global key", false}, Case{"by integer key", true}}) {
        SCOPED_TRACE(k.name);
        Tfr_EditNameOfMateriala* card = nullptr;
        auto window = NewCard(card);
        if (k.byId) {
            // This one call loads the row and puts the given name into it; the other branch
            // reaches the same state by setting the mode and key, loading, and then writing the
            // field.
            card->OpenByMaterialId(9706, "Вата медицинская");
        } else {
            card->EditMode = 2;
            card->gl_id_svc_materials = "{2B000000-0000-4000-8000-000000009706}";
            card->LoadData();
            card->Record().FieldByName("NameMaterial").SetAsString("Вата медицинская");
        }
        EXPECT_EQ(window->Caption(), "Редактирование наименование и кода материала");
        // Ok writes only a row that is being inserted or edited, as the repeated Ok in the test
        // above shows, so opening a card must leave the record in one of these states.
        EXPECT_EQ(card->Record().State(), data::TDataSetState::dsEdit) << "in editing from the start";
        EXPECT_EQ(card->edName->Text(), "Вата медицинская");
        card->Ok();
        EXPECT_EQ(window->ModalResult(), vcl::mrOk);
        EXPECT_EQ(Value("select NameMaterial from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9706"), "Вата медицинская");
        // The neighbouring material keeps its name, so the update is limited to the row that was
        // opened.
        EXPECT_EQ(Value("select NameMaterial from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9705"), "Бинт");
        // Puts the old name back, so that the second pass cannot succeed on what the first one
        // wrote.
        Exec("update dbo.SVC_MATERIALS set NameMaterial = N'Вата' where ID_SVC_MATERIALS = 9706");
    }
    // the stock module's -1: a new material with the name given
    Tfr_EditNameOfMateriala* card = nullptr;
    auto window = NewCard(card);
    // With -1 there is no row to look up: the record opens for insertion, already holding the
    // name, and Ok can follow at once.
    card->OpenByMaterialId(-1, "Пластырь");
    EXPECT_EQ(card->Record().State(), data::TDataSetState::dsInsert);
    card->Ok();
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where NameMaterial = N'Пластырь' and Kind = 1"), "1");
    // "Отмена" writes nothing
    Tfr_EditNameOfMateriala* cancelled = nullptr;
    auto third = NewCard(cancelled);
    cancelled->OpenByMaterialId(9705);
    // The change is made before Cancel so that there is something to discard.
    cancelled->Record().FieldByName("NameMaterial").SetAsString("не сохранится");
    cancelled->Cancel();
    EXPECT_EQ(third->ModalResult(), vcl::mrCancel);
    EXPECT_EQ(Value("select NameMaterial from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9705"), "Бинт");
}

TEST_F(MaterialDialogsTest, TheGroupDialogMovesTheListedMaterialsAndSaysWhenNoGroupIsChosen) {
    vcl::TForm window(nullptr);
    auto* dialog = new Tfr_new_group_of_materials(&window);
    dialog->SetServer(&connection);
    dialog->idglobal_Clinic = kClinic;
    dialog->LoadGroups();
    // The keys are a ready piece of SQL: the first has no comma, the later ones begin with it, and
    // each ends with a line break. The text goes unchanged between the brackets of the "in" list,
    // so a caller has to build it in this form.
    dialog->MaterialKeys = "9705\r\n,9706\r\n,9707\r\n";
    // BuildMoveSQL only returns the statement and runs nothing; the count after the first Save
    // still finds all four materials in group 9700.
    EXPECT_EQ(dialog->BuildMoveSQL(9701).find(" and id_svc_materials in (\r\n9705\r\n,9706\r\n,9707\r\n)\r\n") !=
                  std::string::npos,
              true);
    vcl::TDialogScript script;
    // The answer is prepared before Save, which shows this message when the choice has no group.
    script.Answer("Группа не выбрана", vcl::mrOk);
    dialog->Save();
    EXPECT_EQ(window.ModalResult(), vcl::mrNone) << "the window stays";
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS_P = 9700"), "4") << "nothing moved";
    // A row appended to the choice dataset stands for the user's pick. It is not posted here, so
    // Save has to accept a row that is still being entered.
    dialog->Choice().Append();
    dialog->Choice().FieldByName("id_svc_materials").SetAsInteger(9701);
    dialog->Save();
    EXPECT_EQ(window.ModalResult(), vcl::mrOk);
    EXPECT_EQ(Value("select count(*) from dbo.SVC_MATERIALS where ID_SVC_MATERIALS_P = 9701"), "3");
    // Material 9708 was not in the list, so it stays in its old group while the other three move.
    EXPECT_EQ(Value("select ID_SVC_MATERIALS_P from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9708"), "9700");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialDialogsTest, TheMarkingDialogGivesTheChosenGroupOnlyAfterSave) {
    vcl::TForm window(nullptr);
    auto* dialog = new Tfr_edit_sprmat_groupmarks(&window);
    dialog->SetServer(&connection);
    dialog->LoadData();
    EXPECT_EQ(window.Caption(), "Смена отношения к группе маркированного товара");
    EXPECT_EQ(dialog->MarkGroup(), "");
    dialog->Choice().Append();
    dialog->Choice().FieldByName("id_mark_group").SetAsString("{3C000000-0000-4000-8000-000000000002}");
    dialog->Cancel();
    EXPECT_EQ(window.ModalResult(), vcl::mrCancel);
    // A group had been picked when Cancel was called, yet the result is still empty: MarkGroup
    // follows Save, not the current choice.
    EXPECT_EQ(dialog->MarkGroup(), "");
    // Cancel only set the modal result of a window that was never shown, so the same dialog can go
    // through a second choice.
    dialog->Choice().Append();
    dialog->Choice().FieldByName("id_mark_group").SetAsString("{3C000000-0000-4000-8000-000000000002}");
    dialog->Save();
    EXPECT_EQ(window.ModalResult(), vcl::mrOk);
    EXPECT_EQ(dialog->MarkGroup(), "{3C000000-0000-4000-8000-000000000002}");
}

TEST_F(MaterialDialogsTest, TheCatalogueOpensTheCardAndRemembersTheGroupOfANewMaterial) {
    vcl::TForm host(nullptr);
    auto* frame = new common::Tfr_SPRAV_MATERIALOV_NEW(&host);
    frame->SetServer(&connection);
    frame->ClinicId = kClinic;
    // The menu item is addressed by its captions from the outer menu inwards, joined with a bar.
    // It is clicked before the list is walked in search of "Вата".
    frame->GridMenuItem("Настройки|Скрыть материалы без связок")->Click();
    std::vector<std::string> captions;
    // Takes the place of showing the window: it acts as the user and returns the modal result to
    // the catalogue. The card is the form's first component; a window with anything else there is
    // cancelled.
    frame->ShowDialog = [&](vcl::TForm& form) {
        captions.push_back(form.Caption());
        auto* card = dynamic_cast<Tfr_EditNameOfMateriala*>(form.Components(0));
        if (!card) return static_cast<int>(vcl::mrCancel);
        if (card->EditMode == 1) {
            card->Record().FieldByName("NameMaterial").SetAsString("Новый");
            // Picks the group as a user would; this is the value the next new card is expected to
            // propose.
            card->Record().FieldByName("id_svc_materials_p").SetAsInteger(9701);
        } else {
            card->Record().FieldByName("NameMaterial").SetAsString("Вата новая");
        }
        card->Ok();
        return form.ModalResult();
    };
    // F2 on "Вата": the card of that row
    auto& ds = frame->List();
    // The loop stops with the cursor on "Вата", and F2 opens the card of the current row.
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName("NameMaterial").AsString() == "Вата") break;
    int key = vcl::VK_F2;
    frame->Grid->KeyUp(key, 0);
    EXPECT_EQ(Value("select NameMaterial from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9706"), "Вата новая");
    // Insert twice: the second new material is proposed the group of the first
    key = vcl::VK_INSERT;
    frame->Grid->KeyUp(key, 0);
    std::string proposed;
    // From here the window is only inspected and cancelled, so nothing more is written. It adds no
    // caption either, which is why the list at the end has two entries for three windows.
    frame->ShowDialog = [&](vcl::TForm& form) {
        auto* card = dynamic_cast<Tfr_EditNameOfMateriala*>(form.Components(0));
        proposed = card ? card->Record().FieldByName("id_svc_materials_p").AsString() : "";
        return static_cast<int>(vcl::mrCancel);
    };
    // Set again before the press, because a VCL key handler receives the key by reference and may
    // change it.
    key = vcl::VK_INSERT;
    frame->Grid->KeyUp(key, 0);
    // This is the group picked in the first new card, not 9700, where the materials from SetUp
    // are.
    EXPECT_EQ(proposed, "9701");
    EXPECT_EQ(captions, (std::vector<std::string>{"Редактирование наименование и кода материала",
                                                  "Добавление нового материала"}));
}

} // namespace
