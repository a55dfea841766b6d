// The windows the price list opens by default, driven from the frame over the real server in-process: the
// service editor (new and edited services, "Отмена"), the materials of a service with its combination
// picker, the change of group (saved and cancelled), the two services imports, and the newer layout's view
// in the tab "новый вид".

#include "modules/steward/tests/PriceListFixture.h"

#include "modules/steward/pricelist/NewServices.h"
#include "modules/steward/pricelist/ServiceImports.h"
#include "modules/steward/pricelist/ServiceMaterials.h"
#include "modules/steward/pricelist/Tfr_editService.h"

#include "common/reception/TOperator.h"

#include "office/Automation.h"
#include "office/Workbook.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <filesystem>

namespace {

using steward::Tfr_uslugiPriceWork;

// The first component of the form of the class, nullptr when none.
template <class T> T* Held(vcl::TForm& form) {
    // Looks only at components the form itself owns; one owned by another component inside it is
    // not found.
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<T*>(form.Components(i))) return c;
    return nullptr;
}

// Takes the place of the user in the modal windows. SetUp hooks the frame's ShowDialog, so a
// window never waits for input: its caption is recorded and the test's answer works on its
// controls and returns the modal result. A test sets answer before the click that opens the
// window, and clears shown between steps.
class PriceListWindowsTest : public steward::testing::PriceListTest {
protected:
    // The id of the mkuser row made in SetUp. The imports test writes it to MKN_MKOBJCL.idcl to
    // enable a right for this operator.
    int group = 0;
    // the windows the frame showed, by caption, in order
    std::vector<std::string> shown;
    // One function serves every window, nested ones included, so a test that opens several has to
    // tell them apart by type. When it is not set, the window counts as cancelled.
    std::function<int(vcl::TForm&)> answer;

    void SetUp() override {
        PriceListTest::SetUp();
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc) values (N'price_windows', 78, "
             "N'Администратор')");
        // The insert gives no id, so the id is read back by the login.
        group = std::stoi(Value("select id from dbo.mkuser where mklog = N'price_windows'"));
        // The login and the doctor's id match the mkuser row above; the imports are later expected
        // to carry this login.
        frame->Operator().Login = "price_windows";
        frame->Operator().SetIDDoctor(78);
        frame->ShowDialog = [this](vcl::TForm& f) {
            // Recorded before the answer runs, so a window opened from within another is listed
            // after it.
            shown.push_back(f.Caption());
            return answer ? answer(f) : vcl::mrCancel;
        };
    }
    // Kept out of SetUp so that a test can insert its own rows before the frame loads. The start's
    // own commands are dropped from the record.
    void Start() {
        frame->Start();
        connection.proxy->commandTexts.clear();
    }
    std::string Of(const std::string& column, int service) {
        return Value("select " + column +
                     " from dbo.SVC_SERVICES where ID_SVC_SERVICES = " + std::to_string(service));
    }
};

TEST_F(PriceListWindowsTest, TheServiceEditorAddsAndEditsServices) {
    Start();
    ShowGroup("Терапия");
    // Marked only to show further down that adding a service clears the marks.
    Mark({"Осмотр"});
    // "Добавить": a new service in the selected group, written by "Сохранить"
    answer = [&](vcl::TForm& f) {
        auto* editor = Held<steward::Tfr_editService>(f);
        EXPECT_NE(editor, nullptr);
        // EXPECT does not stop the lambda, and ASSERT cannot be used in one that returns a value,
        // so the null pointer is turned away by hand.
        if (!editor) return vcl::mrCancel;
        // The frame has already opened the new record and set the group and the clinic; the test
        // only fills in fields.
        EXPECT_EQ(editor->clEditServDo->State(), data::TDataSetState::dsInsert);
        EXPECT_EQ(editor->IdGroup, 9101);
        EXPECT_TRUE(rtl::SameText(editor->IdGlobalClinic, work->GetClinicID()));
        EXPECT_EQ(editor->Operator(), &frame->Operator());
        EXPECT_EQ(editor->RemoteServer(), &connection);
        // The apostrophe checks that the name is quoted properly on its way to the server.
        editor->clEditServDo->FieldByName("NameServices").SetAsString("Прививка д'Артаньяна");
        editor->clEditServDo->FieldByName("PriceWork").SetAsFloat(200);
        editor->btnSave->Click();
        // Passes on the result the editor's button has set, as a modal call would return it to the
        // frame.
        return f.ModalResult();
    };
    frame->RzToolButton1->Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"Новая услуга"}));
    // Only the cost of work was filled in, so the total of 200 shows that the price was worked out
    // on saving.
    EXPECT_EQ(Value("select count(*) from dbo.SVC_SERVICES where kind = 0 and ID_SVC_SERVICES_P = 9101 and "
                    "NameServices = N'Прививка д''Артаньяна' and PriceServices = 200"),
              "1");
    // The names come sorted alphabetically, not in the order of insertion.
    EXPECT_EQ(
        Column("NameServices"),
        (std::vector<std::string>{"Вакцинация", "Осмотр", "Прививка д'Артаньяна", "Чистка д'Артаньяна"}))
        << "the list shows the new service";
    EXPECT_EQ(frame->GetSelectedServiceKeys(), "") << "the marks are cleared";

    // "Редактировать" (and a double click): the current service by its keys; "Отмена" writes nothing
    struct Case {
        bool save;
        const char* nameAfter;
    };
    // Cancelling comes first because saving renames the service, and both passes look for the row
    // "Осмотр".
    for (const Case c : {Case{false, "Осмотр"}, Case{true, "Осмотр первичный"}}) {
        shown.clear();
        GoTo("Осмотр");
        answer = [&](vcl::TForm& f) {
            auto* editor = Held<steward::Tfr_editService>(f);
            EXPECT_NE(editor, nullptr);
            if (!editor) return vcl::mrCancel;
            EXPECT_EQ(editor->IdService, 9111);
            EXPECT_TRUE(rtl::SameText(editor->GlIdService, kExam));
            EXPECT_EQ(editor->clEditServDo->FieldByName("NameServices").AsString(), "Осмотр");
            // The name is changed in both passes, so that cancelling has a pending edit to
            // discard.
            editor->clEditServDo->Edit();
            editor->clEditServDo->FieldByName("NameServices").SetAsString("Осмотр первичный");
            (c.save ? editor->btnSave : editor->btnCancel)->Click();
            return f.ModalResult();
        };
        // Each pass takes another way in: saving goes through the double click, cancelling through
        // the toolbar button.
        if (c.save)
            frame->DBGridEh1->OnDblClick(frame->DBGridEh1);
        else
            frame->RzToolButton2->Click();
        EXPECT_EQ(shown, (std::vector<std::string>{"Редактирование услуги"}));
        EXPECT_EQ(Of("NameServices", 9111), c.nameAfter) << c.save;
        // Index 1 holds in both passes: either name sorts between "Вакцинация" and "Прививка
        // д'Артаньяна".
        EXPECT_EQ(Column("NameServices")[1], c.nameAfter) << "refreshed";
    }

    // a group row opens no editor
    shown.clear();
    // The entries under this node are groups, so the current row is a group and not a service.
    ShowGroup("Группы услуг");
    GoTo("Терапия");
    frame->RzToolButton2->Click();
    EXPECT_TRUE(shown.empty());
}

TEST_F(PriceListWindowsTest, TheMaterialsOfAServiceAreAddedThroughThePicker) {
    // The unit, the material and its combination are inserted before the start; each row refers to
    // the one before it.
    Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (9911, N'шт')");
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, NameMaterial, CodeMaterial, "
         "ID_EDISM, "
         "PRICE) values (9921, N'Бинт', N'Бинт', N'M1', 9911, 25)");
    Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, "
         "gl_id_svc_materials_comb) "
         "values (9931, 9921, newid())");
    Start();
    ShowGroup("Терапия");
    GoTo("Осмотр");
    answer = [&](vcl::TForm& f) {
        // The answer runs twice, the second time inside the first: Append below opens the picker
        // while the materials window is still being answered.
        if (auto* picker = dynamic_cast<steward::Tfrb_SerchCombMater*>(&f)) {
            EXPECT_TRUE(picker->clCombs->Locate("ID_SVC_MATERIALS_COMB", 9931, {}));
            picker->OnPick(); // Enter
            // The choice is made by OnPick. The cancel returned here does not undo it, as the row
            // count of 1 after Append shows.
            return vcl::mrCancel;
        }
        // This window is itself the form, so it is cast directly and not searched for with Held.
        auto* window = dynamic_cast<steward::Tfrb_listMatInService*>(&f);
        EXPECT_NE(window, nullptr);
        if (!window) return vcl::mrCancel;
        EXPECT_EQ(window->IdService, 9111);
        EXPECT_EQ(window->RemoteServer(), &connection);
        EXPECT_TRUE(window->clListMatInService->Active()) << "loaded before it is shown";
        EXPECT_EQ(window->clListMatInService->RecordCount(), 0);
        window->clListMatInService->Append(); // a new row opens the picker
        EXPECT_EQ(window->clListMatInService->RecordCount(), 1);
        EXPECT_TRUE(window->CanCloseWindow());
        return vcl::mrOk;
    };
    frame->btnMaterials->Click();
    // The outer window comes first, as captions are recorded before the answers run.
    EXPECT_EQ(shown, (std::vector<std::string>{"Перечень материалов, применяемых в услуге",
                                               "Справочник Материал-Единица измерения"}));
    // No quantity was entered, so the new row was stored with 1.
    EXPECT_EQ(Value("select MCOUNT from dbo.SVC_MaterialConsumptionRate where ID_SVC_SERVICES = 9111 and "
                    "ID_SVC_MATERIAL_COMB = 9931"),
              "1");
    // 1 x 25, the price of the material inserted above.
    EXPECT_EQ(Of("PRICE_MAT", 9111), "25") << "the service recalculated";
    EXPECT_EQ(frame->clLoadData->FieldByName("NameServices").AsString(), "Осмотр") << "back at the row";

    shown.clear();
    ShowGroup("Группы услуг");
    GoTo("Терапия");
    // Called directly, so that the check for a group is tested in the method itself and not only
    // behind the button.
    frame->ShowMaterialsOfService();
    EXPECT_TRUE(shown.empty()) << "not for a group";
}

TEST_F(PriceListWindowsTest, TheChangeOfGroupIsChosenInItsDialog) {
    Start();
    struct Case {
        bool save;
        const char* groupAfter;
    };
    // Cancelling comes first: after saving, the service is in 9103 and GoTo would no longer find
    // it under "Терапия".
    for (const Case c : {Case{false, "9101"}, Case{true, "9103"}}) {
        shown.clear();
        ShowGroup("Терапия");
        GoTo("Осмотр");
        answer = [&](vcl::TForm& f) {
            auto* dialog = Held<steward::Tfr_changeGroupOfServices>(f);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return vcl::mrCancel;
            EXPECT_EQ(dialog->IdService, 9111);
            // The dialog opens on the present group, before anything is chosen.
            EXPECT_EQ(dialog->clUusls->FieldByName("ID_SVC_SERVICES_P").AsInteger(), 9101);
            // "Полостные" is the group 9103, the child of "Хирургия", so the list has to offer
            // nested groups too.
            EXPECT_TRUE(dialog->clSpListGrUsSdr->Locate("NameServices", std::string("Полостные"), {}));
            dialog->clUusls->Edit();
            dialog->clUusls->FieldByName("ID_SVC_SERVICES_P").SetAsInteger(9103);
            (c.save ? dialog->btnSave : dialog->btnCancel)->Click();
            return f.ModalResult();
        };
        // Nothing is marked here, so the change applies to the current row, 9111.
        frame->ServiceMenuItem("Сменить отношение к группе")->Click();
        EXPECT_EQ(shown, (std::vector<std::string>{"Смена отношения услуги к группе"}));
        EXPECT_EQ(Of("ID_SVC_SERVICES_P", 9111), c.groupAfter) << c.save;
        // 9112 shares the old group but is neither marked nor current, so it must not move.
        EXPECT_EQ(Of("ID_SVC_SERVICES_P", 9112), "9101") << "an unmarked service stays";
    }
}

TEST_F(PriceListWindowsTest, TheImportsOpenOnTheFramesServerAndLogin) {
    office::RegisterAutomationClasses();
    const auto folder = root / "price-list-windows";
    std::filesystem::create_directories(folder);
    const auto file = folder / "price.xlsx";
    {
        // The block ends the life of the book before the import reads the saved file. A first
        // sheet is added only when the new book has none.
        office::Workbook book;
        auto& sheet = book.SheetCount() > 0 ? book.Sheet(0) : book.AddSheet("Прайс");
        const std::vector<std::vector<rtl::Variant>> rows = {
            {std::string("Группа"), std::string("Код"), std::string("Наименование"), std::string("Цена")},
            {std::string("Терапия"), std::string("T-7"), std::string("Удаление зуба"),
             std::string("500,50")}};
        // SetValue counts rows and columns from 1, hence the + 1; the headings land in row 1.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t col = 0; col < rows[r].size(); ++col)
                sheet.SetValue(static_cast<int>(r) + 1, static_cast<int>(col) + 1, rows[r][col]);
        book.Save(file);
    }
    Start();
    // The right is enabled for the operator's id from SetUp.
    Exec("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values (N'" +
         std::string(steward::kPriceListRights[0].guid) + "', " + std::to_string(group) + ", 1)");
    // Makes the frame take up the right just inserted, before the menu item is clicked.
    frame->ApplyRights();
    answer = [&](vcl::TForm& f) {
        auto* import = Held<steward::Tfr_tmp_importservices>(f);
        EXPECT_NE(import, nullptr);
        if (!import) return vcl::mrCancel;
        EXPECT_EQ(import->RemoteServer(), &connection);
        EXPECT_EQ(import->Login, "price_windows") << "the lock names the operator";
        import->ReadFile(file.string());
        import->btnImport->Click(); // "Внести в прайс"
        return vcl::mrOk;
    };
    frame->miImportServices->Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"Импорт данных"}));
    // The group named in the file has been matched to the existing 9101, and the text "500,50"
    // with its decimal comma has become the number 500.5.
    EXPECT_EQ(
        Value(
            "select PriceWork from dbo.SVC_SERVICES where CodeServicesFull = N'T-7' and ID_SVC_SERVICES_P = "
            "9101 and NameServices = N'Удаление зуба'"),
        "500.5");
    EXPECT_EQ(Value("select count(*) from dbo.tmp_import_locks"), "0")
        << "the lock given back with the window";

    shown.clear();
    // The second import gets its own answer, since it holds another frame class.
    answer = [&](vcl::TForm& f) {
        auto* import = Held<steward::T_mkImportUniversalLaboratServices>(f);
        EXPECT_NE(import, nullptr);
        if (!import) return vcl::mrCancel;
        EXPECT_EQ(import->ListCaption(), "Импорт услуг одной группы стороннего поставщика");
        EXPECT_EQ(import->RemoteServer, &connection);
        EXPECT_EQ(import->SQLWork->Login, "price_windows");
        // A closed dataset passes as well as an open empty one; IsEmpty is asked only when it is
        // open.
        EXPECT_TRUE(!import->clLoadData->Active() || import->clLoadData->IsEmpty()) << "nothing staged yet";
        EXPECT_EQ(import->clPardataSee->RecordCount(), 1) << "the parameters prepared";
        EXPECT_TRUE(rtl::SameText(import->clPardataSee->FieldByName("idglobal_Clinic").AsString(),
                                  work->GetClinicID()));
        // "Терапия", "Хирургия" and "Полостные"; the fixture's fourth group belongs to the other
        // clinic.
        EXPECT_EQ(import->clspGroupServs->RecordCount(), 3) << "the clinic's groups";
        return vcl::mrCancel;
    };
    frame->miImportOther->Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"Импорт услуг одной группы стороннего поставщика"}));
}

TEST_F(PriceListWindowsTest, TheNewViewTabHoldsTheNewerLayoutsView) {
    // Inserted before the start, which fills the view's tree.
    Exec("insert into dbo.xum_svc_group (idsvc_group, name_svc_group) values "
         "('8E0D0000-0000-4000-8000-0000000000B1', N'Офтальмология')");
    // The view exists before Start, so the frame's construction makes it and the start only
    // connects and fills it.
    ASSERT_NE(frame->NewView, nullptr);
    EXPECT_EQ(frame->NewView->Parent(), frame->tsNewView);
    Start();
    EXPECT_EQ(frame->NewView->RemoteServer(), &connection);
    EXPECT_FALSE(frame->NewView->Clinics().empty());
    ASSERT_NE(frame->NewView->tvGroups->Items().GetFirstNode(), nullptr);
    EXPECT_EQ(frame->NewView->tvGroups->Items().GetFirstNode()->Text(), "Офтальмология");
    EXPECT_FALSE(frame->NewView->clServListAdmin->Active()) << "services only by a search or a group";

    // a failure of the view's start is swallowed; the price list starts all the same
    Exec("drop table dbo.xum_svc_clinica_services");
    auto other = std::make_unique<vcl::TForm>(nullptr);
    // The form owns the frame and frees it, so there is no delete here.
    auto* second = new Tfr_uslugiPriceWork(other.get());
    second->SetServer(&connection);
    EXPECT_NO_THROW(second->Start());
    EXPECT_NE(second->GroupsTree->Items().GetFirstNode(), nullptr);
    // The view's own groups are loaded too, despite the dropped table.
    EXPECT_EQ(second->NewView->tvGroups->Items().GetFirstNode()->Text(), "Офтальмология");
}

} // namespace
