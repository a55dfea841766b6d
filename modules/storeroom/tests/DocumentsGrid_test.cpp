// The tree of stocks with its documents grid, linked from the internal libraries over the server
// in-process (standing for the stock server, whose methods are the same): the list of each kind, the
// stored layouts, the toolbar, the cells, the transfers received once, the deletes, the totals and the
// e-invoice import the grid opens.

#include "StoreroomFixture.h"

#include "modules/storeroom/documents/Tfr_SeeGrido.h"
#include "modules/storeroom/documents/Tfr_TCONT.h"
#include "modules/storeroom/exchange/Tfr_xml_nakladn.h"
#include "modules/storeroom/history/StockTotals.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"

#include "common/rights/TmkDBTree.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/ComponentStream.h"
#include "vcl/DBGridEh.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

#include <iomanip>

namespace {

using storeroom::TCellPicture;
using storeroom::TGridButtons;
using storeroom::Tfr_SeeGrido;
using storeroom::Tfr_TCONT;

// A component of class T anywhere under root.
template <class T> T* FindUnder(vcl::TComponent& root) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        if (auto* c = dynamic_cast<T*>(root.Components(i))) return c;
        if (auto* inner = FindUnder<T>(*root.Components(i))) return inner;
    }
    return nullptr;
}

std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    out << "0x";
    for (unsigned char c : bytes) out << std::hex << std::setw(2) << std::setfill('0') << int(c);
    return out.str();
}

class DocumentsGridTest : public storeroom::testing::StoreroomTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_TCONT* tree = nullptr;

    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("exec dbo.prsys_admin_stock_save_period_data '20260101 00:00:00', '20261231 23:59:59'");
        // stock 2: a receipt from a supplier and a transfer to stock 3 with one line; stock 3 receives it
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, "
             "SUBTYPE_DOC, ID_PSTOCK, TAG_STOCK, SOST_DOCUM) values "
             "(N'П-1', newid(), " + c + ", '20260110 10:00:00', N'Пр-П-1', 1, 1, 2, null, 0), "
             "(N'РС-1', newid(), " + c + ", '20260111 11:00:00', N'РС-1', 2, 6, 2, 3, 0)");
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
             "ID_PSTOCK, REST, idglobal_clinic) select 0, ID_DOCUM, 1, 1, 5, 0, 2, 5, " + c +
             " from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'РС-1'");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1280, 760);
        tree = new Tfr_TCONT(form.get());
        tree->Login = "admin";
        tree->SetServer(&connection);
        tree->TreeLoading = true;
        tree->DoctorId = 42;
        tree->OwnClinic = kClinic;
    }
    void TearDown() override {
        form.reset();
        StoreroomTest::TearDown();
    }
    Tfr_SeeGrido& Grid() { return tree->Grid(); }
    vcl::TTreeNode* Node(const std::string& text) {
        for (auto* n = tree->Tree().Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text().rfind(text, 0) == 0) return n;
        return nullptr;
    }
    void Choose(const std::string& stock, int kind) {
        auto* node = Node(stock);
        std::string all;
        for (auto* n = tree->Tree().Items().GetFirstNode(); n; n = n->GetNext()) all += n->Text() + ";";
        ASSERT_TRUE(node) << stock << " in " << all;
        tree->Tree().SetSelected(node);
        tree->ChooseKind(tree->ItemOfKind(kind));
    }
    std::vector<std::string> Listed(const char* field = "DOCUM_CODE") {
        std::vector<std::string> out;
        auto& ds = *Grid().clListDocums;
        if (!ds.Active()) return out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
        return out;
    }
};

// Each kind lists through its own statement, with the period as "yyyymmdd hh:nn:ss:zzz" and the clinic
// quoted; the trays and the imported invoices read the views of every clinic in the multi-clinic mode.
TEST_F(DocumentsGridTest, EachKindListsThroughItsStatement) {
    const std::string b = "20260101 00:00:00:000", e = "20261231 23:59:59:000";
    const std::string q = std::string("'") + kClinic + "'";
    auto procedure = [&](int kind) {
        return "declare @SUBTYPE_DOC int;\r\ndeclare @ID_PSTOCK int;\r\ndeclare @idglobal_clinic uniqueidentifier;\r\n"
               "declare @dtbeg datetime;\r\ndeclare @dtend datetime;\r\nset @SUBTYPE_DOC=" + std::to_string(kind) +
               ";\r\nset @ID_PSTOCK=2;\r\nset @idglobal_clinic=" + q + ";\r\nset @dtbeg='" + b + "';\r\nset @dtend='" +
               e + "';\r\nexec dbo.prsys_stock_listDocumetsInClinicInStock @SUBTYPE_DOC,@ID_PSTOCK,@idglobal_clinic,"
               "@dtbeg,@dtend;";
    };
    const struct {
        int kind;
        bool multi;
        std::string batch;
    } cases[] = {
        {1, false, procedure(1)},
        {2, true, procedure(2)},
        {5, false, procedure(5)},
        {6, false, procedure(6)},
        {7, false, procedure(7)},
        {4, false, "SELECT * FROM V_D_STOCKDOCUMS\r\nWHERE TAG_STOCK=2 AND TYPE_DOC=2\r\nAND DT BETWEEN '" + b + "' AND '" +
                       e + "'\r\nORDER BY DT DESC"},
        {4, true, "SELECT * FROM repl_V_D_STOCKDOCUMS\r\nWHERE TAG_STOCK=2 AND TYPE_DOC=2\r\nAND DT BETWEEN '" + b +
                      "' AND '" + e + "' AND idglobal_clinic=" + q + "\r\nORDER BY DT DESC"},
        {9, true, "SELECT * FROM repl_V_D_STOCKDOCUMS\r\nWHERE ID_PSTOCK=2 AND TYPE_DOC=2\r\nAND DT BETWEEN '" + b +
                      "' AND '" + e + "' AND idglobal_clinic=" + q + "\r\nORDER BY DT DESC"},
        {10, false, "declare @idStock int;\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\nset @idStock=2;\r\n"
                    "set @idglobal_Clinic=dbo.getClinicID();\r\nexec dbo.prsys_stock_inventar_seeListINventars @idStock, "
                    "@idglobal_Clinic;"},
        {11, false, "SELECT n.*, (SELECT MAX(u.NameDoc) FROM mkuser u WHERE u.IDDOCTOR=n.idAvtor) AS NameDoc, "
                    "n.txDataN AS DT\r\nFROM AA_TT_NAKLIST n\r\nWHERE n.IdStock=2\r\nORDER BY n.txDataN DESC"},
    };
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    tree->LOAD_DATA_OF_STOCKS();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.multi ? " multi" : ""));
        EXPECT_EQ(Tfr_SeeGrido::ListBatch(c.kind, 2, kClinic, c.multi, b, e), c.batch);
        // the server runs it for the stock
        Grid().MultiClinic = c.multi;
        Choose("Основной склад", c.kind);
        EXPECT_EQ(Grid().clListDocums->CommandText(), c.batch);
        EXPECT_TRUE(Grid().clListDocums->Active());
    }
    Grid().MultiClinic = false;
    Choose("Основной склад", 1);
    EXPECT_EQ(Listed(), std::vector<std::string>{"П-1"});
    Choose("Аптека", 4);
    EXPECT_EQ(Listed(), std::vector<std::string>{"РС-1"});
    EXPECT_EQ(script.Problems(), "");
}

// The tree starts on a clinic: the grid lists nothing until a stock is chosen; a kind chosen on a clinic
// is only kept, and the status bar shows the kind and its group once a stock is clicked.
TEST_F(DocumentsGridTest, TheGridWaitsForAStock) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    tree->LOAD_DATA_OF_STOCKS();
    EXPECT_EQ(script.Texts(), std::vector<std::string>{});
    EXPECT_EQ(tree->Tree().GetSelectedKind(), 0);
    EXPECT_EQ(tree->CurrentKind, 1);
    EXPECT_FALSE(Grid().clListDocums->Active() && !Grid().clListDocums->IsEmpty());
    tree->ChooseKind(tree->ItemOfKind(6));
    EXPECT_EQ(tree->CurrentKind, 6);
    EXPECT_EQ(Grid().StockId(), 0);
    tree->Tree().SetSelected(Node("Основной склад"));
    tree->SelectStock();
    EXPECT_EQ(Listed(), std::vector<std::string>{"РС-1"});
    EXPECT_EQ(tree->RzKindStatus->Caption(), "На внутренние перемещения");
    EXPECT_EQ(tree->RzGroupStatus->Caption(), "Расход товара");
    EXPECT_EQ(Grid().RzSectionTitle->Caption().rfind("На внутренние перемещения /Основной склад", 0), 0u);
}

// A stock server that fails a step of the load: each failure shows its numbered message and the load goes
// on to the grid and the first kind. Loaded again once the server answers, the tree lists the stocks and
// the grid, with no stock chosen yet, lists nothing without a message.
TEST_F(DocumentsGridTest, AFailingLoadStepShowsItsNumberedMessageAndTheLoadGoesOn) {
    const std::string tree2 = "2 - Ошибка в функции RefreshDataTree (Tfr_TCONT.LOAD_DATA_OF_STOCKS()) -> ";
    const struct {
        const char* refused;
        std::vector<std::string> messages; // each shown text starts with its entry
    } cases[] = {
        // the tree's provider is never made, so its load fails in turn
        {"makeprovider", {"1 - Tfr_TCONT.LOAD_DATA_OF_STOCKS() -> Unknown name.", tree2}},
        {"as_getrecords", {tree2 + "Unknown name.", "Ошибка -> Unknown name.", "Ошибка в функции Load_Data_of_Grid"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        connection.proxy->refused = {c.refused};
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        tree->LOAD_DATA_OF_STOCKS();
        const auto shown = script.Texts();
        ASSERT_EQ(shown.size(), c.messages.size()) << ::testing::PrintToString(shown);
        for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.messages[i], 0), 0u) << shown[i];
        EXPECT_FALSE(Node("Основной склад"));
        EXPECT_NE(Grid().clListDocums->CommandText(), "");
        EXPECT_EQ(tree->CurrentKind, 1);

        connection.proxy->refused.clear();
        vcl::TDialogScript again;
        again.SetAcceptPlainMessages(true);
        tree->LOAD_DATA_OF_STOCKS();
        EXPECT_EQ(again.Texts(), std::vector<std::string>{});
        EXPECT_TRUE(Node("Основной склад"));
        EXPECT_EQ(Listed(), std::vector<std::string>{});
    }
}

// A stored layout gives the grid its columns; one whose root is another class, or that names another
// class inside the grid, is refused whole and the grid keeps its columns.
TEST_F(DocumentsGridTest, AStoredLayoutCreatesOnlyTheGridAndItsColumns) {
    const std::string grid = "object DBGridEh1: TDBGridEh\n  Columns = <\n    item\n      FieldName = 'NB'\n"
                             "      Title.Caption = 'Номер'\n    end\n    item\n      FieldName = 'DT'\n    end>\nend\n";
    const std::string panel = "object P: TPanel\nend\n";
    const std::string inside = "object DBGridEh1: TDBGridEh\n  object Hidden: TTimer\n  end\nend\n";
    const struct {
        std::string text;
        std::vector<std::string> columns;
        bool refused;
    } cases[] = {{grid, {"NB", "DT"}, false},
                 {panel, {"before"}, true},
                 {inside, {"before"}, true}};
    tree->LOAD_DATA_OF_STOCKS();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Exec("delete from dbo.cfg_AA_MK_LISTTABLES where idtable='STOCK_PRIHOD_002'");
        Exec("insert into dbo.cfg_AA_MK_LISTTABLES (idtable, tablestream) values ('STOCK_PRIHOD_002', " +
             Hex(vcl::ObjectTextToBinary(c.text)) + ")");
        Grid().DBGridEh1->ClearColumns();
        Grid().DBGridEh1->AddColumn("before");
        Grid().Kind = 2;
        vcl::TDialogScript script;
        if (c.refused) script.Answer("Ошибка -> ", vcl::mrOk);
        Grid().LoadLayout();
        std::vector<std::string> columns;
        for (int i = 0; i < Grid().DBGridEh1->ColumnsCollection().Count(); ++i)
            columns.push_back(Grid().DBGridEh1->Columns(i).FieldName());
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(Grid().DBGridEh1->Name(), "DBGridEh1");
        EXPECT_EQ(script.Problems(), "");
    }
    // kinds 1, 5, 7 and 10 put their own columns over any layout
    Grid().Kind = 7;
    Grid().LoadLayout();
    std::vector<std::string> columns;
    for (int i = 0; i < Grid().DBGridEh1->ColumnsCollection().Count(); ++i)
        columns.push_back(Grid().DBGridEh1->Columns(i).FieldName());
    EXPECT_EQ(columns, (std::vector<std::string>{"DT", "NB", "DOCUM_CODE", "count_positions", "sum_input", "NM_PRICHINA"}));
}

// Every kind lists the fields its columns show: the built-in layouts of the database and the fixed
// columns name fields of the kind's list.
TEST_F(DocumentsGridTest, EachKindsColumnsShowFieldsOfItsList) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    tree->LOAD_DATA_OF_STOCKS();
    for (int kind : {1, 2, 4, 5, 6, 7, 9, 10, 11}) {
        SCOPED_TRACE(kind);
        Choose("Основной склад", kind);
        auto& grid = *Grid().DBGridEh1;
        ASSERT_GT(grid.ColumnsCollection().Count(), 2);
        for (int i = 0; i < grid.ColumnsCollection().Count(); ++i)
            EXPECT_TRUE(Grid().clListDocums->FindField(grid.Columns(i).FieldName())) << grid.Columns(i).FieldName();
    }
    EXPECT_EQ(script.Problems(), "");
}

// The toolbar of each kind: the trays only receive or only look, a supplier's receipt of another clinic's
// stock is only looked at in the multi-clinic mode.
TEST_F(DocumentsGridTest, TheToolbarOfEachKind) {
    const TGridButtons all, none{false, false, false, false, false};
    const TGridButtons listOnly{true, true, true, true, false};
    const struct {
        int kind;
        bool multi, own;
        TGridButtons current;
        std::optional<TGridButtons> shown;
    } cases[] = {
        {1, false, true, all, listOnly},
        {1, false, true, TGridButtons{true, true, true, false, false}, TGridButtons{true, true, true, false, false}},
        {1, true, true, all, listOnly},
        {1, true, false, all, none},
        {2, false, true, all, TGridButtons{false, false, true, true, false}},
        {5, true, false, all, TGridButtons{false, false, true, true, false}},
        {4, false, true, all, TGridButtons{false, false, false, false, true}},
        {9, true, true, all, none},
        {6, false, true, none, listOnly},
        {7, false, true, none, listOnly},
        {10, false, true, none, listOnly},
        {11, false, true, none, listOnly},
        {3, false, true, none, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.multi ? " multi" : "") + (c.own ? " own" : ""));
        EXPECT_EQ(Tfr_SeeGrido::ToolbarOf(c.kind, c.multi, c.own, c.current), c.shown);
    }
}

// The pictures of the cells by the row's values.
TEST_F(DocumentsGridTest, TheCellsPictureTheRowsState) {
    data::TClientDataSet row;
    row.FieldDefs().Add("SOST_DOCUM", data::TFieldType::ftInteger);
    row.FieldDefs().Add("st_inventar", data::TFieldType::ftInteger);
    row.FieldDefs().Add("isStell", data::TFieldType::ftBoolean);
    row.FieldDefs().Add("Name_stockStel", data::TFieldType::ftWideString, 50);
    row.FieldDefs().Add("seeUchet", data::TFieldType::ftWideString, 10);
    row.FieldDefs().Add("gl_ID_DOCUM", data::TFieldType::ftWideString, 40);
    row.CreateDataSet();
    auto put = [&](int state, int inventory, bool rack, const char* uchet, const char* key) {
        row.Append();
        row.FieldByName("SOST_DOCUM").SetAsInteger(state);
        row.FieldByName("st_inventar").SetAsInteger(inventory);
        row.FieldByName("isStell").SetAsBoolean(rack);
        row.FieldByName("Name_stockStel").SetAsString("Стеллаж 1");
        row.FieldByName("seeUchet").SetAsString(uchet);
        row.FieldByName("gl_ID_DOCUM").SetAsString(key);
        row.Post();
    };
    put(1, 1, true, "True", "{A}");
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SGS", row), (TCellPicture{1, 21, {}, 0}));
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SKS", row), (TCellPicture{1, 43, {}, 0}));
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SKSt", row), (TCellPicture{1, 52, "Стеллаж 1", 20}));
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SGS1C", row), (TCellPicture{2, 10, {}, 0}));
    EXPECT_FALSE(Tfr_SeeGrido::IsUnlinked(row));
    put(0, 0, false, "False", "");
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SGS", row), TCellPicture{});
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SKS", row), TCellPicture{});
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SKSt", row), (TCellPicture{0, -1, "без учета стеллажей", 0}));
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("SGS1C", row), TCellPicture{});
    EXPECT_EQ(Tfr_SeeGrido::CellPictureOf("NB", row), TCellPicture{});
    EXPECT_TRUE(Tfr_SeeGrido::IsUnlinked(row));
}

// A transfer is received once: the receipt is made with the button disabled; the row then shows it
// received, and the database refuses a second receipt of the same transfer.
TEST_F(DocumentsGridTest, ATransferIsReceivedOnce) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    tree->LOAD_DATA_OF_STOCKS();
    Choose("Аптека", 4);
    ASSERT_EQ(Listed(), std::vector<std::string>{"РС-1"});
    EXPECT_TRUE(Grid().RzToolButton1->Visible());
    bool enabledWhileReceiving = true;
    auto& proxy = *connection.proxy;
    proxy.local["as_execute"] = [&](std::span<rtl::Variant> args) {
        if (args.size() > 1 && args[1].AsString().find("CreateNewStockDocumentPrihod") != std::string::npos)
            enabledWhileReceiving = Grid().RzToolButton1->Enabled();
        return proxy.inner->InvokeByName("AS_Execute", com::InvokeKind::Method, args);
    };
    script.Answer("Создать документ прихода на основании", vcl::mrYes);
    Grid().RzToolButton1->Click();
    proxy.local.clear();
    EXPECT_FALSE(enabledWhileReceiving);
    EXPECT_TRUE(Grid().RzToolButton1->Enabled());
    EXPECT_EQ(Select("select SUBTYPE_DOC, ID_PSTOCK, TAG_STOCK, OSNOVANIE, (select count(*) from dbo.AA_D_MATERDOCUMS l "
                     "where l.ID_DOCUM=d.ID_DOCUM) lines from dbo.AA_D_STOCKDOCUMS d where TYPE_DOC=1 and SUBTYPE_DOC=2",
                     {"SUBTYPE_DOC", "ID_PSTOCK", "TAG_STOCK", "OSNOVANIE", "lines"}),
              std::vector<std::string>{"2|3|2|РС-1|1"});
    EXPECT_EQ(Listed("SOST_DOCUM"), std::vector<std::string>{"1"});

    script.Answer("уже создан документ постановки материала на склад", vcl::mrOk);
    Grid().RzToolButton1->Click();
    EXPECT_EQ(script.Problems(), "");
    work->Errors().Clear();
    work->ExecSQL("exec dbo.prsysstock_CreateNewStockDocumentPrihodFromOtherStock N'РС-1', N'Пр-2', 2, N'X-2', 3, "
                  "'20260112'");
    EXPECT_NE(work->GetErrorText().find("уже оприходован"), std::string::npos) << work->GetErrorText();
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS where TYPE_DOC=1 and SUBTYPE_DOC=2", {"n"}),
              std::vector<std::string>{"1"});
}

// A delete in the multi-clinic mode shows the database's refusal (a receipt whose positions were drawn
// on stays whole); a document an inventory made is neither edited nor deleted.
TEST_F(DocumentsGridTest, DeletesShowTheirRefusalsAndInventoryDocumentsStay) {
    Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, "
         "REST) select 0, ID_DOCUM, 1, 1, 5, 0, 2, 5 from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'П-1'");
    Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, ID_PSTOCK, "
         "REST) select (select max(l.ID_POSITION) from dbo.AA_D_MATERDOCUMS l join dbo.AA_D_STOCKDOCUMS h on "
         "h.ID_DOCUM=l.ID_DOCUM where h.DOCUM_CODE=N'П-1'), ID_DOCUM, 1, 1, 1, 0, 2, 0 from dbo.AA_D_STOCKDOCUMS "
         "where DOCUM_CODE=N'РС-1'");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    tree->LOAD_DATA_OF_STOCKS();
    Grid().MultiClinic = true;
    Choose("Основной склад", 1);
    ASSERT_EQ(Listed(), std::vector<std::string>{"П-1"});
    script.Answer("Вы хотите удалить документ П-1", vcl::mrYes);
    script.Answer("", vcl::mrOk); // the database's refusal
    Grid().BtnDelete->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'П-1'", {"n"}),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_MATERDOCUMS l join dbo.AA_D_STOCKDOCUMS h on h.ID_DOCUM=l.ID_DOCUM "
                     "where h.DOCUM_CODE=N'П-1'", {"n"}),
              std::vector<std::string>{"1"});

    Exec("update dbo.AA_D_STOCKDOCUMS set idinventar=newid() where DOCUM_CODE=N'П-1'");
    EXPECT_FALSE(Grid().CanChangeDocument());
    script.Answer("Редактирование документа невозможно!", vcl::mrOk);
    Grid().BtnOpenDoc->Click();
    script.Answer("Удаление документа невозможно!", vcl::mrOk);
    Grid().BtnDelete->Click();
    EXPECT_EQ(script.Problems(), "");
}

// "Перерасчет итогов" opens the totals of the grid's stock on the grid's server, in a modal form named
// after the stock; a stock of another clinic is refused before anything opens.
TEST_F(DocumentsGridTest, TheTotalsCommandOpensTheTotalsOfTheStock) {
    const std::string c = std::string("'") + kClinic + "'";
    Exec("exec dbo.prsys_stock_ItogsSaveNewPeriod '20261215', " + c + ", 2");
    Exec("exec dbo.prsys_stock_ItogsSaveNewPeriod '20261210', " + c + ", 3");
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    tree->LOAD_DATA_OF_STOCKS();
    Choose("Основной склад", 1);
    ASSERT_TRUE(Grid().RzToolButton2->Visible());
    EXPECT_EQ(Grid().RzToolButton2->Caption(), "Перерасчет итогов");
    int shown = 0;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        ++shown;
        struct Close {
            vcl::TCustomForm& form;
            ~Close() { form.SetModalResult(vcl::mrOk); }
        } close{form};
        EXPECT_EQ(form.Caption(), "Расчетные итоги :" + Grid().StockCaption());
        auto* totals = FindUnder<storeroom::TItogsOfStock>(form);
        ASSERT_TRUE(totals);
        EXPECT_EQ(totals->Clinic, kClinic);
        EXPECT_EQ(totals->StockId, 2);
        EXPECT_EQ(totals->RemoteServer, Grid().Server());
        // only this stock's total, read through the stock server
        ASSERT_TRUE(totals->clLoadData->Active());
        ASSERT_EQ(totals->clLoadData->RecordCount(), 1);
        EXPECT_EQ(totals->clLoadData->FieldByName("name_itog").AsString(), "Итог на 15.12.2026");
    });
    Grid().RzToolButton2->Click();
    EXPECT_EQ(shown, 1);

    // the stock of another clinic: the warning, and no totals
    Grid().StockClinic = "{6F1C2B3A-0000-4000-8000-00000000C0DE}";
    script.Answer("Расчет итогов чужой клиники запрещен!", vcl::mrOk);
    Grid().RzToolButton2->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(script.Problems(), "");
}

// Each item of "Импорт из xml" opens the e-invoice import in its load mode for the grid's stock, its
// clinic and the user's doctor, captioned by the mode; the list is read again when the import closes.
TEST_F(DocumentsGridTest, TheImportItemsOpenTheEInvoiceImportInTheirModes) {
    // the import screen as this library registers it (the loaded module's own is put back after)
    struct Restore {
        common::TFrameMaker nakladn = common::FindFrameMaker("storeroom", "Tfr_xml_nakladn");
        common::TFrameMaker files = common::FindFrameMaker("storeroom", "Tmk_xmlDataListFiles");
        ~Restore() {
            common::RegisterFrameMaker("storeroom", "Tfr_xml_nakladn", nakladn);
            common::RegisterFrameMaker("storeroom", "Tmk_xmlDataListFiles", files);
        }
    } restore;
    storeroom::RegisterExchangeScreens();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    tree->LOAD_DATA_OF_STOCKS();
    Choose("Основной склад", 1);
    ASSERT_EQ(Listed(), std::vector<std::string>{"П-1"});
    EXPECT_EQ(Grid().BtnImportXml->Caption(), "Импорт из xml");
    EXPECT_EQ(Grid().BtnImportXml->DropdownMenu(), Grid().pmImportXml);
    const std::string c = std::string("'") + kClinic + "'";
    const struct {
        vcl::TMenuItem* item;
        const char* itemCaption;
        int mode;
        const char* caption;
    } cases[] = {
        {Grid().xml1, "xml формат Корвалт", 1, "Импорт накладной из xml файла формат Корвалт"},
        {Grid().xml1C1, "xml формат 1C (универсальный)", 2, "Импорт накладной из xml файла формат 1C"},
        {Grid().XML2, "xml 1C (из накладной общего формата)", 3,
         "Импорт накладной из xml файла формат XML из накладной общего формата"},
        {Grid().N10, "xml (эл. док.)", 4, "Импорт накладной из xml файла формат XML из СБиС3 формата"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        ASSERT_TRUE(k.item);
        EXPECT_EQ(k.item->Caption(), k.itemCaption);
        int shown = 0;
        const std::string code = "XML-" + std::to_string(k.mode);
        script.OnModal("TForm", [&](vcl::TCustomForm& form) {
            ++shown;
            struct Close {
                vcl::TCustomForm& form;
                ~Close() { form.SetModalResult(vcl::mrOk); }
            } close{form};
            EXPECT_EQ(form.Caption(), k.caption);
            auto* import = FindUnder<storeroom::Tfr_xml_nakladn>(form);
            ASSERT_TRUE(import);
            EXPECT_EQ(import->LoadMode, k.mode);
            EXPECT_EQ(import->IdStock, 2);
            EXPECT_EQ(import->IdGlobalClinic, kClinic);
            EXPECT_EQ(import->SQLWork->IDDoctor, 42);
            EXPECT_EQ(import->Server(), Grid().Server());
            // what the import makes meanwhile: a receipt of the stock
            Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, "
                 "SUBTYPE_DOC, ID_PSTOCK, TAG_STOCK, SOST_DOCUM) values (N'" + code + "', newid(), " + c +
                 ", '20261217 09:00:00', N'Пр-" + code + "', 1, 1, 2, null, 0)");
        });
        k.item->Click();
        EXPECT_EQ(shown, 1);
        const auto listed = Listed();
        EXPECT_NE(std::find(listed.begin(), listed.end(), code), listed.end()) << "the list read again";
    }
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
