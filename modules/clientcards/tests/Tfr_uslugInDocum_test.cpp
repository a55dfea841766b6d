// The services tab of a visit document over the real server in-process: the host's load, rights by the
// user's group, the menu parameters, adding through the picker, editing in place, deleting, the checks
// and their refusals, the keys, and the materials page.

#include "ServicesTabFixture.h"
#include "common/tests/PaintedPictures.h"

#include "modules/clientcards/services/Tfr_EditServDataNew.h"
#include "modules/clientcards/services/Tfrm_smallList.h"

#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using clientcards::Tfr_uslugInDocum;
using clientcards::Tfrm_smallList;
using clientcards::testing::ServicesTabTest;

// The menu parameter that lets services be added to a document that already has a bill.
constexpr const char* kAddToBilled = "4B024EE2-2D20-4CAE-822F-9A35D0443069";
// The long refusal, shown by adding, editing and the delete button. DeleteService() called
// directly answers with a shorter text, so the two are not interchangeable in the expectations.
constexpr const char* kHasBill =
    "В данном документе уже имеется счет!. Вначале его расформируйте или добавляйте услуги в новый документ!";

// Presses a key in the picker's grid (its key-up, which the tab takes over).
void PickerKey(Tfrm_smallList& picker, int key) {
    // Calls the handler itself, with no key-down before it; the picker's current row is the one
    // the key acts on.
    picker.DBGridEh1->OnKeyUp(picker.DBGridEh1, key, 0);
}
// Makes the service the current row, ready for PickerKey(). False means the service is not in the
// list as it is filtered now.
bool PickService(Tfrm_smallList& picker, int service) {
    return picker.clList->Locate("ID_SVC_SERVICES", {rtl::Variant(service)}, {});
}

TEST_F(ServicesTabTest, TheHostsLoadListsTheLinesWithTheirTotalsAndTheMaterialsOfTheirNorms) {
    GrantAll();
    AddLine(1);
    const std::string vaccination = AddLine(2);
    Exec("update dbo.AA_AA_CLIENT_SERVICE set SERVICE_COUNT=3, SKIDKA_SUM=100.01 where gl_IND_SERVICES='" +
         vaccination + "'");
    // Made before the load, so that a message shown while the tab opens is counted as a problem
    // too.
    vcl::TDialogScript script;
    Host();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(tab->ClientId(), "CL1");
    EXPECT_EQ(ListColumn("NameServices"), (std::vector<std::string>{"Осмотр", "Прививка"}));
    // 1200.50 x 3 = 3601.50, less the discount of 100.01
    EXPECT_EQ(ListColumn("ITOGO"), (std::vector<std::string>{"500", "3501.49"}));
    EXPECT_EQ(ListColumn("Otvet"), (std::vector<std::string>{"Иванова И.И.", "Иванова И.И."}));
    EXPECT_EQ(ListColumn("isHaveMat"), (std::vector<std::string>{"False", "True"}));
    // Only the vaccination has materials in its norm, so both rows come from the second line, in
    // agreement with the False and True of isHaveMat.
    auto& m = *tab->clAllMaterials;
    ASSERT_TRUE(m.Active());
    std::vector<std::string> names;
    for (m.First(); !m.Eof(); m.Next())
        names.push_back(m.FieldByName("NameMaterial").AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Шприц", "Вакцина"}));
    EXPECT_TRUE(tab->CountServicesToPay());
    // Counts the lines and not the services in them: the second line has a count of 3, and the bar
    // still says 2.
    EXPECT_EQ(tab->StatusBar1->Panel(0)->Text(), "Число позиций услуг к оплате: 2");
    EXPECT_EQ(tab->DocumCode(), kDoc);
    EXPECT_EQ(tab->StatusBar1->Panel(2)->Text(), "нет карты");
}

// Gives one set of rights to the id of the user's row and another to the group. If the tab looked
// rights up by the row, the add button would be enabled and the edit button would not.
TEST_F(ServicesTabTest, RightsGoByTheUsersGroupNotByTheUserRowsId) {
    const std::string userRow = Scalar("select id from dbo.mkuser where mklog=N'Иванова'");
    // The two ids have to differ, or the test could not tell which one the rights were looked up
    // by.
    ASSERT_NE(userRow, kGroup);
    // rights of the user row's id are not the user's
    Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values "
         "('{1EC856DA-3BBF-41C9-A632-90EF08F03B01}', " +
         userRow + ", 1), ('{4E6B965A-42E1-4ACF-B827-52012E6A4646}', " + userRow + ", 1)");
    Grant({"{79E5654E-1EA7-4B3F-AEE4-FAE51BAF288D}", "{FE563952-B1D9-40EA-AFCD-3125DA6B9F17}"});
    Host();
    // The tab still knows the user by the row's id; only the rights are looked up by the group.
    EXPECT_EQ(std::to_string(tab->UserId), userRow);
    EXPECT_FALSE(tab->btnAdd->Enabled());
    EXPECT_FALSE(tab->btnBill->Enabled());
    EXPECT_TRUE(tab->btnEdit->Enabled());
    EXPECT_FALSE(tab->btnDelete->Enabled());
    EXPECT_FALSE(tab->btnSkidka->Enabled());
    EXPECT_FALSE(tab->DBGridEh1->Columns(3).Visible());
    EXPECT_TRUE(tab->DBGridEh1->Columns(5).Visible());
    EXPECT_FALSE(tab->DBGridEh1->Columns(6).Visible());
    // One question to the server serves all the buttons and columns.
    EXPECT_EQ(connection.proxy->CountOf("GetUserGroup"), 1);
}

// "Бонусы UDS", "Скидка" and "Выставить счет" open their drop-down menus under them (the menus' commands
// are reached only through them).
TEST_F(ServicesTabTest, TheToolbarsMenuButtonsOpenTheirMenus) {
    GrantAll();
    Host();
    const struct {
        vcl::TRzToolButton* button;
        vcl::TPopupMenu* menu;
    } cases[] = {{tab->btnUDS, tab->pmUDS}, {tab->btnSkidka, tab->pmSkidka}, {tab->btnBill, tab->pmBill}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->Caption());
        // Compares with the count before the click, so that only this click is measured.
        const int before = c.menu->PopupCount();
        c.button->Click();
        EXPECT_EQ(c.menu->PopupCount(), before + 1);
        // The menu must name the pressed button as its origin, which ties it to the button it
        // opens under.
        EXPECT_EQ(c.menu->PopupComponent(), c.button);
        // Closed before the next round, so one menu is not left open while another is tried.
        c.menu->CloseMenu();
    }
}

// A parameter that fails to read must not permit anything, so an error gives the same answer as a
// plain "0".
TEST_F(ServicesTabTest, AMenuParameterThatCannotBeReadIsOff) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        bool on;
    };
    // The case that drops the function has to stay last, because nothing in the loop creates it
    // again.
    const Case cases[] = {
        {"1", [this] { SetMenuParam(kAddToBilled, "1"); }, true},
        {"0", [this] { SetMenuParam(kAddToBilled, "0"); }, false},
        {"no row", [] {}, false},
        {"no function", [this] { Exec("drop function dbo.fn_recept_seeButtonsOfGroup"); }, false},
    };
    Host();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        // The tab is loaded once for all cases, so each call has to read the parameter afresh.
        EXPECT_EQ(tab->GetMenuParamBool(kAddToBilled), c.on);
    }
}

// Adds two services in one opening of the picker. The tab's own list is read while the form is
// still open, which shows that each addition goes in at once and not when the picker closes.
TEST_F(ServicesTabTest, ThePickerStaysOpenAndAddsEachServiceWithItsMaterials) {
    GrantAll();
    Host();
    vcl::TDialogScript script;
    std::vector<int> countsSeen;
    script.OnModal("frm_smallList", [&](vcl::TCustomForm& form) {
        auto& picker = static_cast<Tfrm_smallList&>(form);
        EXPECT_EQ(picker.clList->RecordCount(), 3);
        ASSERT_TRUE(PickService(picker, 2));
        // Enter adds the current service and leaves the form open, so the handler can go on to
        // search in it.
        PickerKey(picker, vcl::VK_RETURN);
        countsSeen.push_back(static_cast<int>(tab->clClientServices->RecordCount()));
        // a search with a quote finds the name that has one
        picker.edSearch->SetText("O'Neil");
        // The handler takes the key by reference, so it needs a variable and not the constant.
        int key = vcl::VK_RETURN;
        picker.edSearchKeyDown(picker.edSearch, key, 0);
        EXPECT_EQ(picker.clList->RecordCount(), 1);
        PickerKey(picker, vcl::VK_RETURN);
        countsSeen.push_back(static_cast<int>(tab->clClientServices->RecordCount()));
        // Ends the modal loop; adding does not do this by itself.
        form.SetModalResult(vcl::mrCancel);
    });
    tab->btnAdd->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(countsSeen, (std::vector<int>{1, 2}));
    EXPECT_EQ(ListColumn("NameServices"), (std::vector<std::string>{"Прививка", "Чистка O'Neil"}));
    EXPECT_EQ(ListColumn("ID_CLIENTA"), (std::vector<std::string>{"CL1", "CL1"}));
    // Both rows belong to the vaccination, since the other service has no materials.
    EXPECT_EQ(
        Scalar("select count(*) from dbo.AA_AA_CLIENT_MATERIALS where docum_code='D-1' and KindStroki=1"),
        "2");
    EXPECT_EQ(tab->StatusBar1->Panel(0)->Text(), "Число позиций услуг к оплате: 2");
}

// Goes through the refusals of the buttons, keys and methods. In each case the message must be the
// exact one and the number of lines must be the same as before the command.
TEST_F(ServicesTabTest, EachCheckRefusesWithItsMessage) {
    GrantAll();
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void()> act;
        std::vector<std::string> boxes;
        int linesAfter;
    };
    // Marks one line as billed directly in the table, which is done before Host() so that the list
    // shows it.
    auto billLine = [this](const std::string& gl) {
        Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=5 where gl_IND_SERVICES='" + gl + "'");
    };
    auto udsLine = [this](const std::string& gl) {
        Exec("update dbo.AA_AA_CLIENT_SERVICE set iduds_uuid=newid() where gl_IND_SERVICES='" + gl + "'");
    };
    // The order matters: once a case has dropped the bill check, the loop puts a simple one in its
    // place that answers 0 for every document. Cases that need a document to be recognised as
    // billed therefore come before the first drop.
    const Case cases[] = {
        {"new document: Добавить",
         [this] {
             // Leaves the header in the insert state, which is how the tab sees a document that
             // has not been saved.
             header.Edit();
             header.Insert();
         },
         [this] { tab->btnAdd->Click(); },
         {"Ввод услуг запрещен, так как вы не сохранили документ!"},
         0},
        {"billed document, parameter off: add",
         [&] { billLine(AddLine(1)); },
         [this] { tab->AddService(); },
         {kHasBill},
         1},
        {"billed document: edit",
         [&] {
             // One line is free and one is billed, so the refusal is about the document as a whole
             // and not about the line chosen.
             AddLine(2);
             billLine(AddLine(1));
         },
         [this] { tab->EditService(); },
         {kHasBill},
         2},
        {"billed document: Удалить",
         [&] {
             AddLine(2);
             billLine(AddLine(1));
         },
         [this] { tab->btnDelete->Click(); },
         {kHasBill},
         2},
        {"billed document: delete",
         [&] { billLine(AddLine(1)); },
         [this] { tab->DeleteService(); },
         {"В данном документе уже имеется счет!."},
         1},
        {"unreadable bill check: add",
         [&] {
             AddLine(1);
             // Without the function the check fails, and a failed check counts as "has a bill":
             // the command is refused instead of let through.
             Exec("drop function dbo.fnsys_Check_BillInDocument");
         },
         [this] { tab->AddService(); },
         {kHasBill},
         1},
        {"unreadable bill check: delete",
         [&] {
             AddLine(1);
             Exec("drop function dbo.fnsys_Check_BillInDocument");
         },
         [this] { tab->DeleteService(); },
         {"В данном документе уже имеется счет!."},
         1},
        {"loyalty lines: add",
         [&] { udsLine(AddLine(1)); },
         [this] { tab->AddService(); },
         {"Услуги прошли через UDS, чтобы добавить новые сделайте UDS возврат!"},
         1},
        {"loyalty lines: edit",
         [&] {
             // Again a free line beside the marked one: a single loyalty line closes the whole
             // document to editing.
             AddLine(2);
             udsLine(AddLine(1));
         },
         [this] { tab->EditService(); },
         {"Услуги прошли через UDS, чтобы редактировать сделайте UDS возврат!"},
         2},
        {"loyalty lines: delete",
         [&] {
             AddLine(2);
             udsLine(AddLine(1));
         },
         [this] { tab->DeleteService(); },
         {"Услуги прошли через UDS, чтобы удалить, вначале сделайте UDS возврат!"},
         2},
        {"loyalty line: Редактировать",
         [&] { udsLine(AddLine(1)); },
         [this] { tab->btnEdit->Click(); },
         {"Редактирование услуги, вошедшей в счет запрещено!"},
         1},
        {"billed line: F2",
         [&] { billLine(AddLine(1)); },
         [this] { tab->ServicesKey(vcl::VK_F2, 0); },
         {"Редактирование услуги, вошедшей в счет запрещено!"},
         1},
        {"billed line: Delete key",
         [&] { billLine(AddLine(1)); },
         [this] { tab->ServicesKey(vcl::VK_DELETE, 0); },
         {"Удаление услуги, вошедшей в счет запрещено!"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from dbo.AA_AA_CLIENT_SERVICE; delete from dbo.AA_AA_CLIENT_MATERIALS");
        vcl::TDialogScript script;
        // An exception is reported as this case's failure and does not leave the test, so the
        // restoring steps at the end of the loop still run for the next case.
        try {
            c.setup();
            Host();
            // The answers are queued without texts; the texts that did appear are compared in full
            // and in order after the command.
            for (std::size_t i = 0; i < c.boxes.size(); ++i)
                script.Answer(vcl::mrOk);
            c.act();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << tab->Worker().GetErrorText();
        }
        EXPECT_EQ(script.Texts(), c.boxes);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Count("docum_code='D-1'"), c.linesAfter);
        // Brings the header back from the unsaved document, as the later cases need a saved one.
        if (header.State() != data::TDataSetState::dsBrowse) header.Cancel();
        // Creates the function only where a case has dropped it. It goes through sp_executesql
        // because the server wants CREATE FUNCTION to be alone in its batch.
        Exec("if object_id(N'dbo.fnsys_Check_BillInDocument') is null exec sp_executesql N'create function "
             "dbo.fnsys_Check_BillInDocument (@d nvarchar(50), @c uniqueidentifier) returns bit as begin "
             "return 0 end'");
    }
}

// The opposite of the refusal above: the same billed document, now with the parameter on. The new
// line has no bill number, so it does not slip into the bill already made.
TEST_F(ServicesTabTest, ABilledDocumentTakesNewServicesOnlyWithTheParameterOn) {
    GrantAll();
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=5 where gl_IND_SERVICES='" + AddLine(1) + "'");
    SetMenuParam(kAddToBilled, "1");
    Host();
    vcl::TDialogScript script;
    script.OnModal("frm_smallList", [&](vcl::TCustomForm& form) {
        auto& picker = static_cast<Tfrm_smallList&>(form);
        ASSERT_TRUE(PickService(picker, 1));
        PickerKey(picker, vcl::VK_RETURN);
        form.SetModalResult(vcl::mrCancel);
    });
    tab->AddService();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(ListColumn("IDBILL"), (std::vector<std::string>{"5", "NULL"}));
}

TEST_F(ServicesTabTest, ADocumentWithoutADoctorAddsNothingAndThePickerStaysOpen) {
    GrantAll();
    // The doctor is cleared and posted before the load, so the header is in its saved state and
    // the only thing lacking is the doctor.
    header.Edit();
    header.FieldByName("IDDoctor").Clear();
    header.Post();
    Host();
    vcl::TDialogScript script;
    script.Answer("Не указан доктор в документе...", vcl::mrOk);
    bool stillOpen = false;
    script.OnModal("frm_smallList", [&](vcl::TCustomForm& form) {
        auto& picker = static_cast<Tfrm_smallList&>(form);
        ASSERT_TRUE(PickService(picker, 1));
        PickerKey(picker, vcl::VK_RETURN);
        // Read before the form is closed by the test: mrNone means the refusal did not end the
        // picker, and the user can go on.
        stillOpen = form.ModalResult() == vcl::mrNone;
        form.SetModalResult(vcl::mrCancel);
    });
    tab->AddService();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Count("1=1"), 0);
}

// Sends each key through the grid's handler. On an empty list F2 and Shift+Enter act as adding,
// while extra modifiers or Enter alone do nothing.
TEST_F(ServicesTabTest, TheKeysOfTheServicesGrid) {
    struct Case {
        const char* name;
        bool withLine;
        std::vector<const char*> rights;
        int key;
        vcl::TShiftState shift;
        bool pickerOpens;
        std::vector<std::string> boxes;
    };
    const char* add = "{1EC856DA-3BBF-41C9-A632-90EF08F03B01}";
    const char* edit = "{79E5654E-1EA7-4B3F-AEE4-FAE51BAF288D}";
    // A missing right is answered differently by the keys: Insert shows a message, whereas F2 on
    // an empty list and Delete do nothing at all. In the last case that is why a line stays
    // although no box is expected.
    const Case cases[] = {
        {"Insert with the right", true, {add}, vcl::VK_INSERT, 0, true, {}},
        {"Insert without it",
         true,
         {},
         vcl::VK_INSERT,
         0,
         false,
         {"У вас нет прав доступа к данной операции"}},
        {"F2 on an empty list", false, {add}, vcl::VK_F2, 0, true, {}},
        {"Shift+Enter on an empty list", false, {add}, vcl::VK_RETURN, vcl::ssShift, true, {}},
        {"Ctrl+Shift+Enter", false, {add}, vcl::VK_RETURN, vcl::ssShift | vcl::ssCtrl, false, {}},
        {"Enter alone", false, {add}, vcl::VK_RETURN, 0, false, {}},
        {"F2 on an empty list without the add right", false, {edit}, vcl::VK_F2, 0, false, {}},
        {"Delete without the right", true, {add, edit}, vcl::VK_DELETE, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights are wiped together with the lines, so a case has only the rights it lists.
        Exec("delete from dbo.AA_AA_CLIENT_SERVICE; delete from dbo.MKN_MKOBJCL");
        if (c.withLine) AddLine(1);
        Grant(c.rights);
        // Comes after the rights are granted, so that the tab is loaded with them.
        Host();
        vcl::TDialogScript script;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            script.Answer(vcl::mrOk);
        // The opened form is recorded among the texts as well, so its name is added to the
        // expected list only where the picker should open.
        auto expected = c.boxes;
        if (c.pickerOpens) {
            script.OnModal("frm_smallList",
                           [](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
            expected.push_back("frm_smallList"); // a picker not expected raises in the key's handling
        }
        // A copy, because the handler may change the key it is given.
        int key = c.key;
        EXPECT_NO_THROW(tab->DBGridEh1->OnKeyUp(tab->DBGridEh1, key, c.shift));
        EXPECT_EQ(script.Texts(), expected);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Count("1=1"), c.withLine ? 1 : 0);
    }
}

// The same question is asked by the button and by the Delete key; the first is answered no and the
// second yes.
TEST_F(ServicesTabTest, DeletingALineTakesItsMaterialsAndAnAnswerNoKeepsIt) {
    GrantAll();
    AddLine(1);
    AddLine(2);
    Host();
    // The last line is the vaccination, the only one with materials, so its deletion shows whether
    // they go with it.
    tab->clClientServices->Last();
    {
        // The inner block ends this script before the next one starts, so each answers only its
        // own question.
        vcl::TDialogScript script;
        script.Answer("Удалить текущую услугу?", vcl::mrNo);
        tab->btnDelete->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Count("1=1"), 2);
    }
    tab->clClientServices->Last();
    vcl::TDialogScript script;
    script.Answer("Удалить текущую услугу?", vcl::mrYes);
    tab->ServicesKey(vcl::VK_DELETE, 0);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(ListColumn("NameServices"), (std::vector<std::string>{"Осмотр"}));
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_AA_CLIENT_MATERIALS"), "0");
}

// Covers two moments of the same clash: first the list is out of date and the procedure refuses,
// then the list already shows the bill and the tab refuses by itself.
TEST_F(ServicesTabTest, ALineBilledMeanwhileIsNeitherDeletedNorSentAndItsBatchGoesToTheClipboard) {
    GrantAll();
    const std::string gl = AddLine(1);
    Host();
    // another workstation bills the line after the list was read
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=9 where gl_IND_SERVICES='" + gl + "'");
    tab->clClientServices->First();
    // the list still shows the line unbilled, so the procedure is asked and refuses
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=null where gl_IND_SERVICES='" + gl + "'");
    // Loads the line while it is free; the update after it bills the line behind the tab's back.
    Host();
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=9 where gl_IND_SERVICES='" + gl + "'");
    // Makes the document check answer "no bill", so that the deletion gets past it and reaches the
    // procedure's own refusal. ALTER FUNCTION also has to be alone in its batch.
    Exec("exec sp_executesql N'alter function dbo.fnsys_Check_BillInDocument (@d nvarchar(50), @c "
         "uniqueidentifier) "
         "returns bit as begin return 0 end'");
    vcl::TDialogScript script;
    script.Answer("Удалить текущую услугу?", vcl::mrYes);
    script.Answer("Услуга вошла в счет", vcl::mrOk);
    tab->DeleteService();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("1=1"), 1);
    // a line the list shows billed is never sent: its batch goes to the clipboard
    Host();
    script.Answer("Удалить текущую услугу?", vcl::mrYes);
    script.Answer("Операция не возможна, т.к. услуга вошла в  счет!", vcl::mrOk);
    tab->DeleteService();
    EXPECT_EQ(script.Problems(), "");
    // Both sides are put in upper case, because the id may be written in either case. The text
    // holds the line's id but no EXEC, so pasting it does not delete anything.
    const std::string clip = rtl::UpperCase(vcl::Clipboard().AsText());
    EXPECT_NE(clip.find("SET @GL_IND_SERVICES='" + rtl::UpperCase(gl) + "';"), std::string::npos) << clip;
    EXPECT_EQ(clip.find("EXEC"), std::string::npos);
    EXPECT_EQ(Count("1=1"), 1);
}

// What may be edited depends on the line: a free line opens its count, while a billed one opens
// only the responsible person, and that only with its own right.
TEST_F(ServicesTabTest, TheInPlaceEditorChangesTheCountOfAFreeLineAndOnlyTheResponsiblePersonOfABilledOne) {
    GrantAll();
    // The second person, doctor 77, is entered in both user tables under the same login; the
    // billed line is handed to him below.
    Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, mkpas, "
         "NameDoc, Lock) "
         "values (newid(), '" +
         std::string(kClinic) + "', 9, 77, N'petrov', N'x', N'Петров П.', 0)");
    Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'petrov', 77, N'Петров П.')");
    const std::string free = AddLine(2);
    const std::string billed = AddLine(1);
    // The percentage is stored on the line, so the discount has to be worked out again when the
    // count changes.
    Exec("update dbo.AA_AA_CLIENT_SERVICE set SERVICE_PROCENT=10 where gl_IND_SERVICES='" + free + "'");
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=4 where gl_IND_SERVICES='" + billed + "'");
    Host();
    vcl::TDialogScript script;
    auto& ed = *tab->EditServData;

    tab->clClientServices->First();
    tab->ShowInlineEditor("SERVICE_COUNT");
    ASSERT_TRUE(tab->pnlEditor->Visible());
    // One editor serves the different columns: the caption names the field, and either the value
    // box or the list of people is visible, never both in this test.
    EXPECT_EQ(ed.lblParam->Caption(), "Количество");
    EXPECT_TRUE(ed.edValue->Visible());
    EXPECT_FALSE(ed.cbUser->Visible());
    ed.clLine->Edit();
    ed.clLine->FieldByName("SERVICE_COUNT").SetAsFloat(3);
    int enter = vcl::VK_RETURN;
    ed.edValue->OnKeyDown(ed.edValue, enter, 0); // Enter saves
    EXPECT_FALSE(tab->pnlEditor->Visible());
    // 1200.50 x 3 = 3601.50 less its 10 % = 360.15
    EXPECT_EQ(Scalar("select SKIDKA_SUM from dbo.AA_AA_CLIENT_SERVICE where gl_IND_SERVICES='" + free + "'"),
              "360.15");
    // The shown total follows the saved discount: 3601.50 - 360.15 = 3241.35.
    EXPECT_EQ(ListColumn("ITOGO")[0], "3241.35");

    // the billed line: the count does not open, the responsible person does (with its right)
    tab->clClientServices->Last();
    tab->ShowInlineEditor("SERVICE_COUNT");
    EXPECT_FALSE(tab->pnlEditor->Visible());
    // A column that cannot be edited in place leaves the panel shut as well.
    tab->ShowInlineEditor("NameServices");
    EXPECT_FALSE(tab->pnlEditor->Visible());
    tab->ShowInlineEditor("Otvet");
    ASSERT_TRUE(tab->pnlEditor->Visible());
    EXPECT_EQ(ed.lblParam->Caption(), "Ответственный");
    EXPECT_TRUE(ed.cbUser->Visible());
    EXPECT_FALSE(ed.edValue->Visible());
    ed.clLine->Edit();
    ed.clLine->FieldByName("IDDoctor").SetAsInteger(77);
    // Puts a forbidden change into the same save as the allowed one. The person changes and the
    // count stays 1, so the bill's sum is protected even past the editor.
    ed.clLine->FieldByName("SERVICE_COUNT")
        .SetAsFloat(5); // not through the editor: the server keeps the count
    ed.btnSave->Click();
    EXPECT_EQ(ListColumn("Otvet")[1], "Петров П.");
    EXPECT_EQ(ListColumn("SERVICE_COUNT")[1], "1");
    EXPECT_EQ(script.Problems(), "");
    // without the right the billed line's editor stays shut
    Exec("delete from dbo.MKN_MKOBJCL where idmkobject='{C31E0589-A996-4087-8293-FFF5671A2921}'");
    // Loads the tab again, so that it works with the reduced rights.
    Host();
    tab->clClientServices->Last();
    tab->ShowInlineEditor("Otvet");
    EXPECT_FALSE(tab->pnlEditor->Visible());
}

// Tries the refresh with the current row still there and then with that row deleted on the server.
TEST_F(ServicesTabTest, RefreshKeepsTheCurrentRow) {
    GrantAll();
    AddLine(1);
    AddLine(2);
    AddLine(3);
    Host();
    // Stands on the middle row, which neither a jump to the first nor to the last could hit by
    // chance.
    tab->clClientServices->SetRecNo(2);
    tab->RzToolButton2->Click();
    EXPECT_EQ(tab->clClientServices->RecNo(), 2);
    Exec("delete from dbo.AA_AA_CLIENT_SERVICE where ID_SVC_SERVICES<>1");
    tab->RefreshData(); // the row is gone: the list stays usable
    EXPECT_EQ(tab->clClientServices->RecordCount(), 1);
}

TEST_F(ServicesTabTest, TheNoWriteOffMarkTurnsOnlyOnAMaterialWrittenOffInFull) {
    AddLine(2);
    struct Case {
        const char* name;
        const char* delta;
        const char* column;
        bool turns;
    };
    const Case cases[] = {
        {"nothing written off", "0", "dntSpis", false},
        {"part written off", "0.5", "dntSpis", false},
        {"all written off", "1", "dntSpis", true},
        {"all written off, another column", "1", "NameMaterial", false},
    };
    Host();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the mark as well as setting the quantity, so a mark turned on in one case does
        // not carry over to the next.
        Exec(std::string("update dbo.AA_AA_CLIENT_MATERIALS set dntSpis=0, DELTA_COUNT=") + c.delta);
        tab->LoadAllMaterials();
        tab->clAllMaterials->First();
        tab->MaterialsDoubleClick(c.column);
        // Moves to the first row again before reading, so the check does not depend on where the
        // double click left the list.
        tab->clAllMaterials->First();
        EXPECT_EQ(tab->clAllMaterials->FieldByName("dntSpis").AsBoolean(), c.turns);
    }
}

// Starts with four materials, two for each vaccination. Deleting the first line directly in the
// table leaves its two without a service, and one of these is then marked as written off.
TEST_F(ServicesTabTest, ClearingTakesOnlyMaterialsWithoutAServiceThatWereNotWrittenOff) {
    const std::string gl = AddLine(2);
    AddLine(2);
    Exec("delete from dbo.AA_AA_CLIENT_SERVICE where gl_IND_SERVICES='" + gl + "'");
    Exec("update dbo.AA_AA_CLIENT_MATERIALS set DELTA_COUNT=1 where gl_IND_SERVICES='" + gl +
         "' and ID_SVC_MATERIALS=10");
    Host();
    vcl::TDialogScript script;
    // Of the four only one may go: it has no service and nothing of it was written off. The empty
    // script also shows that the command asks no question here.
    tab->miClearClick(nullptr);
    EXPECT_EQ(script.Problems(), "");
    // the written-off syringe of the deleted line stays, its vaccine goes; the other line's two stay
    EXPECT_EQ(tab->clAllMaterials->RecordCount(), 3);
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_AA_CLIENT_MATERIALS where gl_IND_SERVICES='" + gl + "'"),
              "1");
}

// Checks the same marks twice: first as the numbers and colours the tab chooses for a cell, then
// as pictures really painted in the grids.
TEST_F(ServicesTabTest, MarksAndColoursOfTheGrids) {
    const std::string billed = AddLine(2);
    Exec("update dbo.AA_AA_CLIENT_SERVICE set IDBILL=3 where gl_IND_SERVICES='" + billed + "'");
    Exec("update dbo.SVC_SERVICES set useUDSCanSpis=1 where ID_SVC_SERVICES=2");
    Host();
    // Asks for one cell's picture and background. Both start at values that mean "none", so a cell
    // the tab leaves alone can be told from one it sets.
    auto cell = [this](const char* field, bool odd) {
        int image = -1;
        vcl::TColor bg = vcl::clNone;
        tab->ServicesCellParams(*tab->DBGridEh1->FindColumn(field), image, bg, odd);
        return std::pair<int, vcl::TColor>(image, bg);
    };
    EXPECT_EQ(cell("SGS", true).first, 0);
    EXPECT_EQ(cell("SGSm", true), (std::pair<int, vcl::TColor>(2, vcl::RGB(63, 126, 187))));
    // The same column has two shades by odd and even rows, so both are asked for.
    EXPECT_EQ(cell("ITOGO", true).second, vcl::RGB(253, 254, 214));
    EXPECT_EQ(cell("ITOGO", false).second, vcl::RGB(255, 248, 179));
    EXPECT_EQ(cell("SERVICE_COUNT", false).second, vcl::RGB(235, 235, 233));
    EXPECT_EQ(cell("NameServices", false).second, vcl::RGB(250, 203, 241));
    EXPECT_EQ(cell("SGScalc", true).first, 4); // no overall discount input
    Exec("update dbo.AA_AA_CLIENT_MATERIALS set DELTA_COUNT=0.5 where ID_SVC_MATERIALS=10");
    // Gives the second material a number the catalogue does not have; it is the last row read
    // below, while the first is the one written off in part.
    Exec("update dbo.AA_AA_CLIENT_MATERIALS set ID_SVC_MATERIALS=999 where ID_SVC_MATERIALS=11");
    tab->LoadAllMaterials();
    auto mat = [this](const char* field) {
        int image = -1;
        vcl::TColor bg = vcl::clNone;
        tab->MaterialsCellParams(*tab->DBGridEh2->FindColumn(field), image, bg);
        return std::pair<int, vcl::TColor>(image, bg);
    };
    // The answers depend on the current row, so the list is moved before each group of checks.
    tab->clAllMaterials->First();
    EXPECT_EQ(mat("SSS").first, 2); // part written off
    tab->clAllMaterials->Last();
    EXPECT_EQ(mat("SSS").first, 1);                                 // nothing written off
    EXPECT_EQ(mat("SGS").first, 0);                                 // therapy
    EXPECT_EQ(mat("NameMaterial").second, vcl::RGB(249, 149, 147)); // not a material of the catalogue

    // the marks are drawn in their cells: the billed line's bill mark (green), the materials' marks of part
    // written off (orange) and of nothing written off (red)
    const auto count = [](vcl::TDBGridEh& grid, vcl::TColor colour) {
        const auto shown = common::testing::PaintedPictureCentres(grid.PaintToOps());
        return std::count(shown.begin(), shown.end(), colour);
    };
    EXPECT_EQ(count(*tab->DBGridEh1, vcl::TColor(0x008000)), 1);
    EXPECT_EQ(count(*tab->DBGridEh2, vcl::TColor(0x00C0FF)), 1);
    EXPECT_GE(count(*tab->DBGridEh2, vcl::TColor(0x0000C0)), 1);
}

// The tab made under the real fonts (the fonts come before the fixture's tab).
class ServicesTabFitTest : public ServicesTabTest {
protected:
    // A member is made together with the fixture, before SetUp() runs, so the fonts are in force
    // by the time SetUp() makes the tab.
    textfit::RealFonts fonts;
};

// Under the real fonts, with every column its rights show, the services' and the materials' grids and
// the tab's bars show their captions whole.
TEST_F(ServicesTabFitTest, TheTabShowsItsCaptionsWhole) {
    GrantAll();
    AddLine(2);
    // Gives the page a fixed size and lets the tab fill it before the load, so the captions are
    // measured at a known width of 900.
    page.SetBounds(0, 0, 900, 600);
    tab->SetAlign(vcl::alClient);
    Host();
    const auto report = textfit::CutCaptions(*tab);
    // The failure lists the captions that were cut, so the one to widen can be found without
    // running the program.
    EXPECT_TRUE(report.cut.empty()) << textfit::Describe(report.cut);
}

} // namespace
