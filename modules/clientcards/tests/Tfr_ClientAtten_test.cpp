// The attention marks of the owner and of the animal and the list of the client's animals, opened from
// the card window's informer over the real server in-process: marks added through the choice window
// (the same danger twice gives two marks), deleted after the question, the card's warning button
// following the marks even after a declined delete, the book of possible dangers in the reference book
// library with the user of the login; the animals as icons with the count, a click choosing the animal.

#include "CardWindowFixture.h"

#include "modules/clientcards/card/Tfr_ClientAtten.h"
#include "modules/clientcards/card/Tfr_listPetsSSee.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/card/TnewMorda.h"

#include "common/entry/RefBooks.h"

#include "data/TClientDataSet.h"
#include "os/TLibrary.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ListView.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using clientcards::TAttentionFrame;
using clientcards::Tfr_addop;
using clientcards::TnewMorda;

class AttentionTest : public clientcards::testing::CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        Exec("insert into dbo.SPRO_CLIENTA (NAMEOPACL) values (N'Скандалист'), (N'Агрессивен')");
        Exec("insert into dbo.SPRO_PETS (NAMEOPET) values (N'Кусается'), (N'Царапается')");
        common::ReleaseRefBooks();
    }
    void TearDown() override {
        common::ReleaseRefBooks();
        os::SetModuleFolder({});
        CardWindowTest::TearDown();
    }
    std::vector<std::string> Names(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
        return out;
    }
};

TEST_F(AttentionTest, MarksAreAddedDeletedAndTheWarningButtonFollowsThem) {
    struct Case {
        int tag;
        const char* caption;
        const char* nameField;
        const char* book;
        const char* marksTable;
    } cases[] = {
        {410, "Внимание опасности по клиенту!!!", "NAMEOPACL", "SPRO_CLIENTA", "ALIST_OPCL"},
        {420, "Опасности со стороны животного!!!", "NAMEOPET", "SPRO_PETS", "ALIST_OPPE"},
    };
    os::SetModuleFolder(std::filesystem::path(REFBOOKS_FILE).parent_path());
    os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const bool owner = c.tag == 410;
        auto w = Loaded();
        auto* button = owner ? w->rzBtnAtenClient : w->rzBtnAtenPet;
        auto* timer = owner ? w->TM1 : w->TM2;
        EXPECT_FALSE(timer->Enabled());
        button->Click();
        ASSERT_EQ(w->InformerFrames.size(), 1u);
        auto* frame = dynamic_cast<TAttentionFrame*>(w->InformerFrames[0]);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(w->rzInformer2->Caption(), c.caption);
        EXPECT_TRUE(w->rzInformer2->Visible());
        EXPECT_EQ(w->rzInformer2->Top(), w->Top() + (owner ? 105 : 135));
        EXPECT_EQ(frame->UserId, 1);
        EXPECT_EQ(frame->DBGridEh1->Columns(0).TitleCaption(),
                  owner ? "Внимание по клиенту" : "Внимание по животному");
        EXPECT_EQ(frame->Marks().RecordCount(), 0);

        // two double clicks on the same danger and Enter on the other: three marks, the window open all along
        vcl::TDialogScript script;
        std::string formCaption;
        std::vector<std::string> offered;
        script.OnModal("frmAddDanger", [&](vcl::TCustomForm& form) {
            formCaption = form.Caption();
            auto* choice = dynamic_cast<Tfr_addop*>(form.FindComponent("fr_addop"));
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->DBGridEh1->Columns(0).TitleCaption(), "Наименование");
            offered = Names(choice->List(), c.nameField);
            choice->List().First(); // the first in name order
            choice->DBGridEh1->OnDblClick(choice->DBGridEh1);
            choice->DBGridEh1->OnDblClick(choice->DBGridEh1);
            choice->List().Next();
            int key = 13;
            choice->DBGridEh1->OnKeyUp(choice->DBGridEh1, key, {});
            int other = 40;
            choice->DBGridEh1->OnKeyUp(choice->DBGridEh1, other, {});
            EXPECT_EQ(frame->Marks().RecordCount(), 3); // refreshed after each
            form.SetModalResult(vcl::mrCancel);
        });
        frame->btnAdd->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(formCaption, "Перечень возможных опасностей со стороны:");
        EXPECT_EQ(offered, owner ? (std::vector<std::string>{"Агрессивен", "Скандалист"})
                                 : (std::vector<std::string>{"Кусается", "Царапается"}));
        auto names = Names(frame->Marks(), c.nameField);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, owner ? (std::vector<std::string>{"Агрессивен", "Агрессивен", "Скандалист"})
                               : (std::vector<std::string>{"Кусается", "Кусается", "Царапается"}));
        // the card's row was refreshed: the warning button blinks
        EXPECT_TRUE(timer->Enabled());

        // a delete answered Yes removes the current mark
        script.Answer("Вы действительно хотите удалить запись?", vcl::mrYes);
        frame->btnDelete->Click();
        EXPECT_EQ(frame->Marks().RecordCount(), 2);
        EXPECT_EQ(Scalar(std::string("select count(*) from dbo.") + c.marksTable), "2");

        // marks gone meanwhile; a declined delete still refreshes the card's warning state
        Exec(std::string("delete from dbo.") + c.marksTable);
        script.Answer("Вы действительно хотите удалить запись?", vcl::mrNo);
        frame->btnDelete->Click();
        EXPECT_EQ(frame->Marks().RecordCount(), 2); // the list is not reloaded
        EXPECT_FALSE(timer->Enabled());
        EXPECT_EQ(script.Problems(), "");

        // the book of possible dangers with the user of the login; the marks are not reloaded
        script.OnModal("frmRefBook", [&](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
        frame->btnBook->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    auto lib = os::TLibrary::Load("refbooks");
    EXPECT_EQ(std::string(lib->Function<const char* (*)()>("RefbooksCalls")()),
              "LoadSpravN|SPRO_CLIENTA|0|1|1\nLoadSpravN|SPRO_PETS|0|1|1\n");
}

TEST_F(AttentionTest, MarksOfAnotherOwnerOrCardAreNotShownAndCodesAreQuoted) {
    Exec("insert into dbo.ALIST_OPCL (ID_CLIENTA, IDOPACL) select 'CL2', IDOPACL from dbo.SPRO_CLIENTA");
    Exec("insert into dbo.ALIST_OPCL (ID_CLIENTA, IDOPACL) select top 1 'CL''1', IDOPACL from dbo.SPRO_CLIENTA");
    Exec("insert into dbo.ALIST_OPPE (IDKART, IDOPET) select 'K2', IDOPET from dbo.SPRO_PETS");
    clientcards::Tfr_ClientAtten client(nullptr);
    client.RemoteServer = &connection;
    client.ClientCode = "CL'1";
    client.LoadMarks();
    EXPECT_EQ(Names(client.Marks(), "NAMEOPACL"), std::vector<std::string>{"Скандалист"});
    client.ClientCode = "CL1";
    client.LoadMarks();
    EXPECT_EQ(client.Marks().RecordCount(), 0);
    clientcards::Tfr_PetAtten pet(nullptr);
    pet.RemoteServer = &connection;
    pet.CardCode = "K2";
    pet.LoadMarks();
    EXPECT_EQ(pet.Marks().RecordCount(), 2);
    // a mark added for a code with a quote belongs to that code
    vcl::TDialogScript script;
    script.OnModal("frmAddDanger", [&](vcl::TCustomForm& form) {
        auto* choice = dynamic_cast<Tfr_addop*>(form.FindComponent("fr_addop"));
        ASSERT_NE(choice, nullptr);
        client.AddChosen(*choice);
        form.SetModalResult(vcl::mrCancel);
    });
    client.ClientCode = "CL'1";
    client.btnAdd->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Scalar("select count(*) from dbo.ALIST_OPCL where ID_CLIENTA='CL''1'"), "2");
}

TEST_F(AttentionTest, ThePetsListShowsEveryAnimalAndAClickChoosesIt) {
    Exec("update dbo.Pacients set idprich=1 where IDKART='K3'");
    auto w = Loaded();
    vcl::TRzToolButton button(nullptr);
    button.SetLeft(40);
    button.SetTag(51);
    w->ShowInformer(&button);
    EXPECT_EQ(w->rzInformer2->Caption(), "Все животные клиента");
    EXPECT_EQ(w->rzInformer2->Top(), w->Top() + 150);
    EXPECT_EQ(w->rzInformer2->Left(), w->Left() + 40 + 30);
    ASSERT_EQ(w->InformerFrames.size(), 1u);
    auto* frame = dynamic_cast<clientcards::Tfr_listPetsSSee*>(w->InformerFrames[0]);
    ASSERT_NE(frame, nullptr);
    std::vector<std::pair<std::string, int>> items;
    for (int i = 0; i < frame->lvPets->ItemCount(); ++i)
        items.emplace_back(frame->lvPets->Items(i)->Caption(), frame->lvPets->Items(i)->ImageIndex());
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"Рекс K1", 1}, {"Мурка K2", 1}, {"Кеша K3", 0}}));
    EXPECT_EQ(frame->lbCount->Caption(), "Всего 3 животных");
    EXPECT_EQ(frame->SelectedCard(), "");

    // the grid's colours are the card's
    vcl::TFont font;
    vcl::TColor background = vcl::clWindow;
    ASSERT_TRUE(w->clListPTS->Locate("IDKART", rtl::Variant(std::string("K1"))));
    frame->DBGridEh1->OnGetCellParams(frame->DBGridEh1, nullptr, font, background, {});
    EXPECT_EQ(background, w->PetsGridCellColour("K1"));

    frame->lvPets->SetSelected(frame->lvPets->Items(1));
    frame->lvPets->Click();
    EXPECT_EQ(w->IdKart, "K2");
    EXPECT_EQ(w->lbIDKART->Caption(), "K2");
}

} // namespace
