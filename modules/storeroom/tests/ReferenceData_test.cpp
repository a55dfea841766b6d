// The stock's reference data, linked from the internal libraries over the server in-process: the
// materials catalogue, the units of measure, the universal tree, the stocks with the workstation's
// settings, the suppliers with their payments and the grid layouts of funclib.

#include "StoreroomFixture.h"

#include "modules/storeroom/refdata/StockPieces.h"
#include "modules/storeroom/refdata/Suppliers.h"
#include "modules/storeroom/refdata/Tfrm_materials.h"
#include "modules/storeroom/refdata/UniversalTree.h"
#include "modules/storeroom/refdata/Units.h"
#include "modules/storeroom/stocks/StockRacks.h"
#include "modules/storeroom/stocks/Tfrm_liststocks.h"

#include "common/rights/TmkDBTree.h"
#include "common/rights/TSQLLocal.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::Tfr_edEdism;
using storeroom::Tfrm_edism;
using storeroom::Tfrm_liststocks;
using storeroom::Tfrm_materials;
using storeroom::Tfrm_sprav;
using storeroom::TmkUniversalDBTree;

class ReferenceDataTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 700);
    }
    void TearDown() override {
        form.reset();
        StoreroomTest::TearDown();
    }
    static vcl::TTreeNode* NodeOf(vcl::TTreeView& tree, const std::string& text) {
        for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    static std::vector<std::string> Texts(vcl::TTreeView& tree) {
        std::vector<std::string> out;
        for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
            out.push_back(std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text());
        return out;
    }
    std::unique_ptr<vcl::TForm> form;
};

// ---- materials

// The catalogue's first load makes the clinic's root row once; a row added to the list under the root is
// a group and one added under a group a material; a row without a name is dropped.
TEST_F(ReferenceDataTest, TheMaterialsCatalogueHasOneRootAndItsLevelsMakeGroupsOrMaterials) {
    auto* frame = new Tfrm_materials(form.get());
    frame->ClinicId = kClinic;
    frame->SetServer(&connection);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    frame->LoadTree();
    frame->LoadTree();
    const std::string roots = "select NameMaterial, Kind, idglobal_clinic from dbo.SVC_MATERIALS "
                              "where ID_SVC_MATERIALS_P is null";
    EXPECT_EQ(Select(roots, {"NameMaterial", "Kind", "idglobal_clinic"}),
              std::vector<std::string>{"Справочник материалов|False|" + std::string(kClinic)});
    ASSERT_EQ(Texts(*frame->RzTreeView1), std::vector<std::string>{"Справочник материалов"});

    auto add = [&](const char* group, const char* name) {
        auto* node = NodeOf(*frame->RzTreeView1, group);
        ASSERT_TRUE(node) << group;
        frame->RzTreeView1->SetSelected(node);
        frame->ShowGroup(node);
        frame->BtnAdd->Click();
        frame->cledTreeProvider->FieldByName("NameMaterial").SetAsString(name);
        frame->BtnSave->Click();
    };
    add("Справочник материалов", "Перевязочные");
    EXPECT_EQ(Texts(*frame->RzTreeView1), (std::vector<std::string>{"Справочник материалов", "  Перевязочные"}));
    add("Перевязочные", "Бинт 'Стерильный'");
    const std::string rows = "select m.NameMaterial, m.Kind, p.NameMaterial parent, m.idglobal_clinic from "
                             "dbo.SVC_MATERIALS m join dbo.SVC_MATERIALS p on p.ID_SVC_MATERIALS=m.ID_SVC_MATERIALS_P "
                             "order by m.ID_SVC_MATERIALS";
    const std::string c = kClinic;
    EXPECT_EQ(Select(rows, {"NameMaterial", "Kind", "parent", "idglobal_clinic"}),
              (std::vector<std::string>{"Перевязочные|False|Справочник материалов|" + c,
                                        "Бинт 'Стерильный'|True|Перевязочные|" + c}));
    // the material is listed with its group; a nameless row is not stored
    EXPECT_EQ(frame->cledTreeProvider->RecordCount(), 1);
    frame->BtnAdd->Click();
    EXPECT_THROW(frame->cledTreeProvider->Post(), rtl::EAbort);
    EXPECT_EQ(Select("select count(*) n from dbo.SVC_MATERIALS", {"n"}), std::vector<std::string>{"3"});
    // the groups tree, read again, shows the groups under the root only
    frame->GroupTree().LoadTree();
    EXPECT_EQ(Texts(frame->GroupTree()), std::vector<std::string>{"Перевязочные"});
    EXPECT_EQ(script.Problems(), "");
}

// The stock window's materials and units codes give their screens the current clinic.
TEST_F(ReferenceDataTest, TheWindowsCatalogueCodesGiveTheCurrentClinic) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    script.OnModal("Tfrm_stock", [&](vcl::TCustomForm& window) {
        MenuItemOf(window, 323)->Click();
        MenuItemOf(window, 322)->Click();
        window.SetModalResult(vcl::mrOk);
    });
    Modal("SeeScladMain", "admin");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Select("select idglobal_clinic from dbo.SVC_MATERIALS where ID_SVC_MATERIALS_P is null",
                     {"idglobal_clinic"}),
              std::vector<std::string>{kClinic});
}

// ---- units

// The unit editor's statements, field by field from the record: texts as N'' literals with the quotes
// doubled, numbers with ".", keys quoted; the update leaves the clinic to the first argument.
TEST_F(ReferenceDataTest, TheUnitStatementsAreBuiltFromTheRecord) {
    Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (1, N'шт', 0, 1), "
         "(2, N'уп.''10''', 1, 10)");
    auto* editor = new Tfr_edEdism(form.get());
    editor->SetServer(&connection);
    editor->ClinicId = kClinic;
    const std::string q = std::string("'") + kClinic + "'";
    const struct {
        const char* unit;
        int kind;
        const char* parent;
        const char* name;
        double factor;
        std::string statement;
    } cases[] = {
        {"", 1, "0", "мл", 1, "exec dbo.prsys_tab_repl_AA_D_EDISMLIST_ins @N_E=N'мл',@idglobal_Clinic=" + q +
                                  ",@ID_PARENTE=0,@KT=1;"},
        {"", 1, "1", "кор. 'малая'", 2.5, "exec dbo.prsys_tab_repl_AA_D_EDISMLIST_ins @N_E=N'кор. ''малая''',"
                                              "@idglobal_Clinic=" + q + ",@ID_PARENTE=1,@KT=2.5;"},
        {"2", 2, "", "уп.'12'", 12, "exec dbo.prsys_tab_repl_AA_D_EDISMLIST_upd @idglobal_Clinic=" + q +
                                        ",@id_e=2,@N_E=N'уп.''12''',@ID_PARENTE=1,@KT=12;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        editor->UnitId = c.unit;
        editor->ParentId = c.parent;
        editor->Load(c.kind);
        editor->clEdEdsmDta->FieldByName("N_E").SetAsString(c.name);
        editor->clEdEdsmDta->FieldByName("KT").SetAsFloat(c.factor);
        editor->clEdEdsmDta->Post();
        EXPECT_EQ(c.kind == 1 ? editor->InsertStatement() : editor->UpdateStatement(), c.statement);
    }
    editor->UnitId = "2";
    EXPECT_EQ(editor->DeleteStatement(),
              "declare @idglobal_Clinic  uniqueidentifier;\r\ndeclare @ID_EDISM int;\r\nset @idglobal_Clinic=" + q +
                  ";\r\nset @ID_EDISM=2;\r\nexec dbo.prsys_tab_repl_AA_D_EDISMLIST_del @idglobal_Clinic, @ID_EDISM;");
}

// "ОК" closes the editor only once its statement ran: a nameless unit does nothing, a refused one shows
// the server's words and stays open to be corrected, and the corrected one is stored.
TEST_F(ReferenceDataTest, TheUnitEditorClosesOnlyAfterItsStatementRan) {
    Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (1, N'шт', 0, 1)");
    vcl::TForm window(nullptr);
    auto* editor = new Tfr_edEdism(&window);
    editor->SetServer(&connection);
    editor->ClinicId = kClinic;
    editor->ParentId = "7"; // no such unit
    editor->Load(1);
    vcl::TDialogScript script;
    editor->btnOk->Click();
    EXPECT_EQ(window.ModalResult(), vcl::mrNone);
    editor->clEdEdsmDta->FieldByName("N_E").SetAsString("уп.");
    script.Answer("Нет такой родительской единицы измерения", vcl::mrOk);
    editor->btnOk->Click();
    EXPECT_EQ(window.ModalResult(), vcl::mrNone);
    EXPECT_EQ(script.Problems(), "");
    editor->clEdEdsmDta->FieldByName("ID_PARENTE").SetAsInteger(1);
    editor->clEdEdsmDta->FieldByName("KT").SetAsInteger(10);
    editor->btnOk->Click();
    EXPECT_EQ(window.ModalResult(), vcl::mrOk);
    EXPECT_EQ(Select("select ID_E, N_EDISM, ID_PARENTE, KT from dbo.AA_D_EDISMLIST order by ID_E",
                     {"ID_E", "N_EDISM", "ID_PARENTE", "KT"}),
              (std::vector<std::string>{"1|шт|0|1", "2|уп.|1|10"}));
}

// The units tree: a minimal unit, a unit inside it, a rename, and a delete the database refuses while a
// unit holds another.
TEST_F(ReferenceDataTest, TheUnitsTreeAddsEditsAndDeletesThroughTheEditor) {
    auto* frame = new Tfrm_edism(form.get());
    frame->ClinicId = kClinic;
    frame->SetServer(&connection);
    frame->LoadUnits();
    vcl::TDialogScript script;
    auto answer = [&](const std::string& name) {
        script.OnModal("TForm", [name](vcl::TCustomForm& window) {
            auto* editor = dynamic_cast<Tfr_edEdism*>(window.Components(0));
            ASSERT_TRUE(editor);
            editor->clEdEdsmDta->FieldByName("N_E").SetAsString(name);
            editor->btnOk->Click();
        });
    };
    answer("шт");
    frame->EditUnit(1);
    auto select = [&](const std::string& text) {
        frame->Tree().SetSelected(NodeOf(frame->Tree(), text));
    };
    select("шт");
    answer("уп.");
    frame->EditUnit(11);
    EXPECT_EQ(Texts(frame->Tree()), (std::vector<std::string>{"шт", "  уп."}));
    select("уп.");
    answer("упаковка");
    frame->EditUnit(2);
    EXPECT_EQ(Texts(frame->Tree()), (std::vector<std::string>{"шт", "  упаковка"}));
    select("шт");
    script.Answer("Вы действительно хотите удалить узел?", vcl::mrYes);
    script.Answer("В единицу измерения входят другие единицы", vcl::mrOk);
    frame->EditUnit(3);
    EXPECT_EQ(Texts(frame->Tree()), (std::vector<std::string>{"шт", "  упаковка"}));
    select("упаковка");
    script.Answer("Вы действительно хотите удалить узел?", vcl::mrYes);
    frame->EditUnit(3);
    EXPECT_EQ(Texts(frame->Tree()), std::vector<std::string>{"шт"});
    EXPECT_EQ(script.Problems(), "");
}

// ---- the universal tree

// A level's statement: the root "" or "NULL" reads IS NULL; the filter and the order go in only when set.
TEST_F(ReferenceDataTest, TheUniversalTreeReadsALevelByItsParent) {
    auto* tree = new TmkUniversalDBTree(form.get());
    tree->TableName = "repl_SVC_MATERIALS";
    tree->KeyField = "ID_SVC_MATERIALS";
    tree->ParentField = "ID_SVC_MATERIALS_P";
    tree->NameField = "NameMaterial";
    tree->ClinicId = kClinic;
    const std::string head = std::string("select   ID_SVC_MATERIALS,NameMaterial,ID_SVC_MATERIALS_P,idglobal_clinic\r\n"
                                         "from repl_SVC_MATERIALS\r\nwhere idglobal_clinic='") + kClinic + "'\r\n";
    const struct {
        const char *parent, *filter, *order;
        std::string statement;
    } cases[] = {
        {"", "", "", head + "and ID_SVC_MATERIALS_P IS NULL"},
        {"NULL", "", "", head + "and ID_SVC_MATERIALS_P IS NULL"},
        {"5", "", "", head + "and ID_SVC_MATERIALS_P=5"},
        {"5", "kind=0", "", head + "and ID_SVC_MATERIALS_P=5\r\n and ( kind=0 ) "},
        {"5", "", "NameMaterial", head + "and ID_SVC_MATERIALS_P=5\r\n order by  NameMaterial"},
        {"5", "kind=0", "NameMaterial", head + "and ID_SVC_MATERIALS_P=5\r\n and ( kind=0 ) \r\n order by  NameMaterial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        tree->Filter = c.filter;
        tree->Order = c.order;
        EXPECT_EQ(tree->LevelStatement(c.parent), c.statement);
    }
}

// The groups of the catalogue edited from the tree's menu: a group inside the selected one (1), one beside
// it (11), a rename (2) and a delete (3) only of a group without groups inside, after the question.
TEST_F(ReferenceDataTest, TheUniversalTreesFourEdits) {
    auto* frame = new Tfrm_materials(form.get());
    frame->ClinicId = kClinic;
    frame->SetServer(&connection);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    frame->LoadTree();
    TmkUniversalDBTree& tree = frame->GroupTree();
    auto answer = [&](const std::string& name) {
        script.OnModal("TForm", [name](vcl::TCustomForm& window) {
            auto* editor = dynamic_cast<storeroom::Tfr_EditUniversalCaption*>(window.Components(0));
            ASSERT_TRUE(editor);
            editor->DataSet().FieldByName("NameMaterial").SetAsString(name);
            editor->btnSave->Click();
        });
    };
    auto menu = [&](const char* caption) {
        for (int i = 0; i < frame->pmGroups->Items()->Count(); ++i)
            if (frame->pmGroups->Items()->Items(i)->Caption() == caption) return frame->pmGroups->Items()->Items(i);
        ADD_FAILURE() << caption;
        return frame->pmGroups->Items()->Items(0);
    };
    auto select = [&](const std::string& text) { tree.SetSelected(NodeOf(tree, text)); };
    answer("Расходники");
    menu("Добавить группу")->Click(); // nothing selected: under the root
    select("Расходники");
    answer("Шприцы");
    menu("Добавить дочернюю группу")->Click();
    select("Шприцы");
    answer("Иглы");
    menu("Добавить группу")->Click();
    EXPECT_EQ(Texts(tree), (std::vector<std::string>{"Расходники", "  Иглы", "  Шприцы"}));
    select("Иглы");
    answer("Иглы 'G23'");
    menu("Редактировать")->Click();
    select("Расходники");
    menu("Удалить")->Click(); // has groups inside: no question, nothing deleted
    select("Шприцы");
    script.Answer("Удалить запись?", vcl::mrYes);
    menu("Удалить")->Click();
    EXPECT_EQ(Texts(tree), (std::vector<std::string>{"Расходники", "  Иглы 'G23'"}));
    EXPECT_EQ(Select("select m.NameMaterial, m.Kind, p.NameMaterial parent from dbo.SVC_MATERIALS m join "
                     "dbo.SVC_MATERIALS p on p.ID_SVC_MATERIALS=m.ID_SVC_MATERIALS_P order by m.NameMaterial",
                     {"NameMaterial", "Kind", "parent"}),
              (std::vector<std::string>{"Иглы 'G23'|False|Расходники", "Расходники|False|Справочник материалов"}));
    EXPECT_EQ(script.Problems(), "");
}

// ---- stocks

// The workstation's stocks are written only when the key is there (it is never made), and only for a
// stock of the own clinic; a stock is deleted with its clinic quoted and only while no document names it.
TEST_F(ReferenceDataTest, TheStocksMenuWritesTheWorkstationAndDeletesOnlyUnusedOwnStocks) {
    EXPECT_EQ(Tfrm_liststocks::DeleteBatch("{A'B}", 3),
              " declare @cnt int; \r\n set @cnt=0; \r\n select @cnt=count(*) from [dbo].[repl_AA_D_STOCKDOCUMS] \r\n"
              " WHERE idglobal_Clinic='{A''B}' and ID_PSTOCK=3\r\n if isnull(@cnt,0)=0 begin \r\n"
              " delete from [dbo].[repl_AA_D_SCLADTREE] \r\n where  idglobal_clinic='{A''B}' and id_sclad=3\r\n end;");
    Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, "
         "ID_PSTOCK, SOST_DOCUM) values (N'П-1', newid(), '" + std::string(kClinic) + "', '20260110', N'П-1', 1, 1, 2, 0)");
    auto* frame = new Tfrm_liststocks(form.get());
    frame->SetServer(&connection);
    frame->OwnClinic = kClinic;
    frame->TreeLoading = true;
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    frame->LoadStocksTable();
    frame->LoadTree();
    auto select = [&](const std::string& text) {
        frame->Tree().SetSelected(NodeOf(frame->Tree(), text));
        ASSERT_TRUE(frame->Tree().Selected()) << text;
    };
    os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
    registry.DeleteKey(storeroom::kWorkstationKey);
    select("Аптека");
    frame->SetWorkStock();
    EXPECT_FALSE(registry.KeyExists(storeroom::kWorkstationKey));
    registry.OpenKey(storeroom::kWorkstationKey, true);
    registry.CloseKey();
    // each command reads the tree again: the stock is chosen again for the next one
    select("Аптека");
    frame->SetWorkStock();
    select("Аптека");
    frame->SetAutoWriteOffStock();
    select("Процедурная Лесная");
    frame->SetWorkStock();
    select("Процедурная Лесная");
    frame->SetAutoWriteOffStock();
    EXPECT_EQ(storeroom::ReadWorkstationStock("ARMSTOCK"), 3);
    EXPECT_EQ(storeroom::ReadWorkstationStock("ARMAUTOSTOCK"), 3);
    EXPECT_EQ(NodeOf(frame->Tree(), "Аптека (автосписание)")->ImageIndex(), 46);

    select("Основной склад"); // a document names it
    frame->DeleteStock();
    select("Процедурная Лесная"); // another clinic's
    frame->DeleteStock();
    select("Аптека (автосписание)");
    frame->DeleteStock();
    EXPECT_EQ(Select("select N_SCLAD from dbo.repl_AA_D_SCLADTREE order by idglobal_clinic, ID_SCLAD", {"N_SCLAD"}),
              (std::vector<std::string>{"Склад", "Основной склад", "Склад Лесной", "Процедурная Лесная"}));
    EXPECT_EQ(script.Problems(), "");
}

// The racks of a stock and the shelves of a rack: a new row carries its new key with the stock (or the
// rack) it is made on and is stored by "Сохранить"; a delete asks first and removes the rack with its
// shelves.
TEST_F(ReferenceDataTest, RacksAndShelvesAreAddedAndDeleted) {
    vcl::TForm host(nullptr);
    host.SetBounds(0, 0, 820, 530);
    auto* racks = new storeroom::TmkSee_ListStells(&host);
    racks->SetParent(&host);
    racks->RemoteServer = &connection;
    racks->StockId = 2;
    racks->Clinic = kClinic;
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    racks->LoadData();
    racks->EditRecord(1);
    racks->clEditData->FieldByName("PosNomber").SetAsInteger(1);
    racks->clEditData->FieldByName("Name_stockStel").SetAsString("Стеллаж у окна");
    racks->SaveEditData();
    EXPECT_EQ(Select("select id_Stock, idglobal_clinic, PosNomber, Name_stockStel from dbo.repl_stock_stels",
                     {"id_Stock", "idglobal_clinic", "PosNomber", "Name_stockStel"}),
              std::vector<std::string>{"2|" + std::string(kClinic) + "|1|Стеллаж у окна"});
    const std::string rack = Select("select id_stockStel from dbo.repl_stock_stels", {"id_stockStel"}).at(0);

    vcl::TForm shelvesHost(nullptr);
    shelvesHost.SetBounds(0, 0, 820, 530);
    auto* shelves = new storeroom::TmkSee_ShelfsOfStel(&shelvesHost);
    shelves->SetParent(&shelvesHost);
    shelves->RemoteServer = &connection;
    shelves->RackId = rack;
    shelves->LoadData();
    for (int n : {1, 2}) {
        shelves->EditRecord(1);
        shelves->clEditData->FieldByName("nomber_shelf").SetAsInteger(n);
        shelves->clEditData->FieldByName("name_shelf").SetAsString("Полка " + std::to_string(n));
        shelves->SaveEditData();
    }
    EXPECT_EQ(Select("select nomber_shelf, name_shelf from dbo.repl_stock_stels_shelf where id_stockStel='" + rack +
                         "' order by nomber_shelf",
                     {"nomber_shelf", "name_shelf"}),
              (std::vector<std::string>{"1|Полка 1", "2|Полка 2"}));
    shelves->LoadData();
    script.Answer("Удалить запись?", vcl::mrNo);
    shelves->EditRecord(3);
    script.Answer("Удалить запись?", vcl::mrYes);
    shelves->EditRecord(3);
    EXPECT_EQ(Select("select count(*) n from dbo.repl_stock_stels_shelf", {"n"}), std::vector<std::string>{"1"});

    racks->LoadData();
    script.Answer("Удалить запись?", vcl::mrYes);
    racks->EditRecord(3);
    EXPECT_EQ(Select("select (select count(*) from dbo.repl_stock_stels) + (select count(*) from "
                     "dbo.repl_stock_stels_shelf) n",
                     {"n"}),
              std::vector<std::string>{"0"});
    EXPECT_EQ(script.Problems(), "");
}

// ---- suppliers and layouts

// The reference tables open only by the name of a table of this database; a new supplier takes the next
// key and the clinic of the list; a payment on the supplier's card is stamped with the user and the user's clinic.
TEST_F(ReferenceDataTest, SuppliersOpenByTableNameAndPaymentsCarryTheUser) {
    Install(FUNCLIB_FILE, "funclib");
    auto* sprav = new Tfrm_sprav(form.get());
    sprav->SetServer(&connection);
    sprav->Clinic = kClinic;
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    for (const char* name : {"AA_D_POSTAVLIST]; drop table dbo.AA_D_PRICHLIST; --", "NoSuchTable", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(sprav->LoadTable(name));
        EXPECT_FALSE(sprav->clLSPR->Active());
    }
    ASSERT_TRUE(sprav->LoadTable("AA_D_POSTAVLIST"));
    EXPECT_TRUE(sprav->SupplierMode());
    EXPECT_TRUE(sprav->BtnCard->Visible());
    for (const char* name : {"ООО \"Медснаб\"", "ИП Петров"}) {
        sprav->AddRow();
        sprav->clLSPR->FieldByName("N_POSTAV").SetAsString(name);
        sprav->SaveChanges();
    }
    const std::string c = kClinic;
    EXPECT_EQ(Select("select ID_POSTAV, N_POSTAV, idglobal_Clinic, case when gl_id_postav is null then 0 else 1 end "
                     "keyed from dbo.AA_D_POSTAVLIST order by ID_POSTAV",
                     {"ID_POSTAV", "N_POSTAV", "idglobal_Clinic", "keyed"}),
              (std::vector<std::string>{"1|ООО \"Медснаб\"|" + c + "|1", "2|ИП Петров|" + c + "|1"}));
    ASSERT_TRUE(sprav->LoadTable("AA_D_PRICHLIST"));
    EXPECT_FALSE(sprav->BtnCard->Visible());

    auto* card = new storeroom::Tfr_karta_postavshika(form.get());
    card->SetServer(&connection);
    card->SupplierId = 2;
    card->Clinic = kClinic;
    card->DoctorId = 42;
    card->LoadCard();
    EXPECT_EQ(card->clInfPostS->FieldByName("N_POSTAV").AsString(), "ИП Петров");
    card->AddPayment();
    card->clEdPayPost->FieldByName("VL").SetAsFloat(1500);
    card->clEdPayPost->FieldByName("Nomber").SetAsString("ПП-7");
    card->SavePayment();
    EXPECT_EQ(Select("select ID_POSTAV, VL, Nomber, IDDoctor, idglobal_Clinic_Doctor, idglobal_Clinic from "
                     "dbo.repl_AA_POSTAV_PAYS",
                     {"ID_POSTAV", "VL", "Nomber", "IDDoctor", "idglobal_Clinic_Doctor", "idglobal_Clinic"}),
              std::vector<std::string>{"2|1500|ПП-7|42|" + std::string(kClinic) + "|" + kClinic});
    EXPECT_EQ(script.Problems(), "");
}

// A grid's columns from funclib: the kept layout of the table, the frozen columns kept; a layout naming
// another class inside the grid is refused and the columns stay; without the library the grid stays too.
TEST_F(ReferenceDataTest, GridColumnsComeFromFunclib) {
    auto* grid = new vcl::TDBGridEh(form.get());
    grid->SetParent(form.get());
    grid->SetName("dbG1");
    auto columns = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < grid->ColumnsCollection().Count(); ++i) out.push_back(grid->Columns(i).FieldName());
        return out;
    };
    auto reset = [&] {
        grid->ClearColumns();
        grid->AddColumn("before");
        grid->SetFrozenCols(1);
    };
    vcl::TDialogScript script;
    reset();
    script.Answer("Библиотека funclib.dll не найдена!.", vcl::mrOk);
    storeroom::LoadGridColumns("AA_D_POSTAVLIST", &connection, *grid);
    EXPECT_EQ(columns(), std::vector<std::string>{"before"});

    Install(FUNCLIB_FILE, "funclib");
    const auto folder = os::MapPath("C:\\CORVALT\\CLIENT\\COLUMNS");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "AA_D_POSTAVLIST.txt")
        << "object dbG1: TDBGridEh\n  Columns = <\n    item\n      FieldName = 'ID_POSTAV'\n    end\n"
           "    item\n      FieldName = 'N_POSTAV'\n      Title.Caption = 'Поставщик'\n    end>\nend\n";
    std::ofstream(folder / "AA_D_PRICHLIST.txt") << "object dbG1: TDBGridEh\n  object T: TTimer\n  end\nend\n";
    reset();
    storeroom::LoadGridColumns("AA_D_POSTAVLIST", &connection, *grid);
    EXPECT_EQ(columns(), (std::vector<std::string>{"ID_POSTAV", "N_POSTAV"}));
    EXPECT_EQ(grid->FrozenCols(), 1);
    EXPECT_EQ(grid->Name(), "dbG1");
    EXPECT_EQ(grid->Columns(1).Color(), vcl::clWindow);
    EXPECT_TRUE(grid->Columns(1).WordWrap());

    reset();
    script.Answer("Ошибка.", vcl::mrOk);
    storeroom::LoadGridColumns("AA_D_PRICHLIST", &connection, *grid);
    EXPECT_EQ(columns(), std::vector<std::string>{"before"});
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
