// The import of supplier e-invoices on the database's procedures: the reader's header and positions
// handed over under a batch, the matching against the clinic's materials, units, synonyms and links, the
// state of the screen after each step, the fixing tools and the one document a batch makes.

#include "StoreroomFixture.h"

#include "modules/storeroom/exchange/ExchangePanels.h"
#include "modules/storeroom/exchange/Tfr_xml_nakladn.h"
#include "modules/storeroom/exchange/Tmk_1CXMLClass.h"
#include "modules/storeroom/goods/SalePrices.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "rtl/Encoding.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::Tfr_xml_nakladn;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(STOREROOM_FIXTURES) / "einvoice" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text with its first occurrence of `from` replaced.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

class XmlInvoiceImportTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // units: "уп" and "шт"; materials: the vaccine and the syringe by their names, the ear drops
        // through a synonym; the vaccine is linked to its unit
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (901, N'уп', null, 1), "
             "(902, N'шт', null, 1)");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic) values "
             "(801, N'Вакцина Нобивак DHPPi', 1, " + c + "), (802, N'Шприц 5 мл', 1, " + c +
             "), (803, N'Капли ушные', 1, " + c + ")");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "PRICE_MATERIALS) values (701, 801, 901, " + c + ", 900)");
        Exec("insert into dbo.xum_materials_sinonims (idglobal_clinic, nak_namematerial, namematerial) values (" + c +
             ", N'Капли ушные 10 мл', N'Капли ушные')");
        Exec("insert into dbo.xum_edism_sinonims (id_sinonimedism, idglobal_clinic, nak_edism, n_edism) values "
             "(newid(), " + c + ", N'штука', N'шт')");
        Exec("insert into dbo.AA_D_POSTAVLIST (ID_POSTAV, N_POSTAV, idglobal_Clinic) values (61, N'АО Зоофарм', " + c +
             ")");
        Exec("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values "
             "('{11111111-2222-3333-4444-555555555555}', N'Розница')");
        frame = std::make_unique<Tfr_xml_nakladn>(nullptr);
        frame->SetServer(&connection);
        frame->IdGlobalClinic = kClinic;
        frame->IdStock = 2;
        frame->LoadMode = 4;
        frame->Reader->SetLogFileName("");
    }
    void TearDown() override {
        frame.reset();
        StoreroomTest::TearDown();
    }
    // The reader's parse of a document (UTF-8 text encoded as the files are), then the load's database
    // steps.
    void Load(const std::string& text) {
        ASSERT_TRUE(frame->Reader->ReadXML(rtl::Utf8ToCp1251(text))) << frame->Reader->LastError;
        frame->StoreReaderData();
        frame->CreateHeaderDataSet();
        frame->ApplyState();
    }
    std::string V2() const { return rtl::Cp1251ToUtf8(Fixture("invoice_v2.xml")); }
    // "name|material|unit|link" of every row of the result.
    std::vector<std::string> Result() {
        std::vector<std::string> rows;
        auto& ds = *frame->clDatSee;
        for (ds.First(); !ds.Eof(); ds.Next())
            rows.push_back(ds.FieldByName("NameMaterial").AsString() + "|" + ds.FieldByName("id_svc_material").AsString() +
                           "|" + ds.FieldByName("id_edism").AsString() + "|" + ds.FieldByName("hlink").AsString());
        return rows;
    }
    std::unique_ptr<Tfr_xml_nakladn> frame;
};

TEST_F(XmlInvoiceImportTest, PositionsAreMatchedByNameSynonymAndUnitAndTheStateFollows) {
    vcl::TDialogScript script;
    Load(V2());
    // the vaccine by its name with its link; the drops through the synonym, without a unit; the syringe by
    // name, its unit missing in the invoice
    EXPECT_EQ(Result(), (std::vector<std::string>{"Вакцина Нобивак DHPPi|801|901|True", "Капли ушные 10 мл|803|-1|False",
                                                  "Шприц 5 мл|802|-1|False"}));
    EXPECT_EQ(frame->lbStatus->Caption(), "Ошибок: 4 id материала:0 id ед.изм.:2 связка:2");
    EXPECT_FALSE(frame->btnCreate->Enabled());
    EXPECT_TRUE(frame->btnSinonims->Enabled());
    EXPECT_FALSE(frame->pnlPostav->Enabled());
    EXPECT_EQ(script.Problems(), "");

    // the state rule after each import of a document (a table of invoices)
    struct Case {
        const char* what;
        std::string text;
        std::string status;
        bool create;
    };
    const std::string one =
        "<СведТов НомСтр=\"1\" НаимТов=\"Вакцина Нобивак DHPPi\" ОКЕИ_Тов=\"778\" КолТов=\"2\" ЦенаТов=\"650.00\" "
        "СтТовБезНДС=\"1300.00\" НалСт=\"10%\" СтТовУчНал=\"1430.00\"><ДопСведТов НаимЕдИзм=\"уп\"/></СведТов>";
    auto invoice = [&](const std::string& rows) {
        const auto from = V2().find("<СведТов"), to = V2().find("<ВсегоОпл");
        return V2().substr(0, from) + rows + V2().substr(to);
    };
    const std::vector<Case> cases = {
        {"no rows", invoice(""), "Ошибок нет", true},
        {"matched and linked", invoice(one), "Ошибок нет", true},
        {"an unknown material", invoice(Replace(one, "Вакцина", "Сыворотка")),
         "Ошибок: 2 id материала:1 id ед.изм.:0 связка:1", false},
        {"a unit through its synonym, not linked", invoice(Replace(one, "\"уп\"", "\"штука\"")),
         "Ошибок: 1 id материала:0 id ед.изм.:0 связка:1", false},
        {"an empty quantity goes as NULL and keeps creation off",
         invoice(Replace(one, "КолТов=\"2\"", "КолТов=\"\"")),
         "Ошибок нет Позиций с ошибкой загрузки: 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.text);
        EXPECT_EQ(frame->lbStatus->Caption(), c.status);
        EXPECT_EQ(frame->btnCreate->Enabled(), c.create);
    }
    EXPECT_EQ(Select("select count(*) n from dbo.tmp_xmlDocumentMaterials where CountCnt is null", {"n"}),
              std::vector<std::string>{"1"});
    EXPECT_EQ(script.Problems(), "");
}

// Every reader-based mode hands all positions over: the single file with its codes, the two container
// modes without them.
TEST_F(XmlInvoiceImportTest, EveryReaderModeStoresItsPositions) {
    vcl::TDialogScript script;
    const struct {
        int mode;
        const char* gtin;
    } cases[] = {{2, "NULL"}, {3, "NULL"}, {4, "08714225153210"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Exec("delete from dbo.tmp_xmlDocumentMaterials");
        frame->LoadMode = c.mode;
        Load(V2());
        EXPECT_EQ(Select("select NameMaterial n, gtin g from dbo.tmp_xmlDocumentMaterials order by idPosition",
                         {"n", "g"}),
                  (std::vector<std::string>{std::string("Вакцина Нобивак DHPPi|") + c.gtin, "Капли ушные 10 мл|NULL",
                                            "Шприц 5 мл|NULL"}));
        EXPECT_EQ(frame->FailedPositions, 0);
    }
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(XmlInvoiceImportTest, FileTextsReachTheDatabaseOnlyAsText) {
    vcl::TDialogScript script;
    const std::string name = "'; DROP TABLE x --";
    const std::string quoted = "Шприц \"Мини\" 5'мл";
    Load(Replace(Replace(V2(), "Капли ушные 10 мл", "&apos;; DROP TABLE x --"),
                                     "НаимТов=\"Шприц 5 мл\"", "НаимТов=\"Шприц &quot;Мини&quot; 5'мл\""));
    EXPECT_EQ(Select("select NameMaterial from dbo.tmp_xmlDocumentMaterials order by idPosition", {"NameMaterial"}),
              (std::vector<std::string>{"Вакцина Нобивак DHPPi", name, quoted}));
    EXPECT_EQ(Select("select NamePostav, NomberDocument from dbo.tmp_xmlDocument", {"NamePostav", "NomberDocument"}),
              std::vector<std::string>{"АО Зоофарм|СФ-0042"});
    // the batch carries the name as an N'' literal with the quote doubled
    auto& p = *frame->Reader->Positions;
    p.First();
    p.Next();
    EXPECT_NE(frame->PositionBatch("{0}", "{1}").find("set @NameMaterial=N'''; DROP TABLE x --';"), std::string::npos);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(XmlInvoiceImportTest, LinksAndUnitsAreMadeAndOneReceiptIsCreated) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    // the sale price of an automatic link: purchase × (1 + VAT) × (1 + markup), two decimals, a point
    EXPECT_EQ(Tfr_xml_nakladn::LinkPrice(100, 20, 20), "144");
    EXPECT_EQ(Tfr_xml_nakladn::LinkPrice(210.5, 20, 20), "303.12");
    EXPECT_EQ(Tfr_xml_nakladn::LinkPrice(4.5, 0, 0), "4.5");

    Load(Replace(V2(), "<ДопСведТов КодТов=\"KU-10\"/>", "<ДопСведТов НаимЕдИзм=\"штука\"/>"));
    // the syringe has no unit in the invoice: a new unit of its name is made only for a named unit
    script.Answer("Создать новые единицы измерения?", vcl::mrYes);
    frame->CreateNewUnits();
    EXPECT_EQ(frame->lbStatus->Caption(), "Ошибок: 3 id материала:0 id ед.изм.:1 связка:2");
    // the syringe's unit given in the invoice
    Load(Replace(
        Replace(V2(), "<ДопСведТов КодТов=\"KU-10\"/>", "<ДопСведТов НаимЕдИзм=\"штука\"/>"),
        "СтТовУчНал=\"54.00\"/>", "СтТовУчНал=\"54.00\"><ДопСведТов НаимЕдИзм=\"шт\"/></СведТов>"));
    EXPECT_EQ(frame->lbStatus->Caption(), "Ошибок: 2 id материала:0 id ед.изм.:0 связка:2");
    script.Answer("Создать связки автоматически?", vcl::mrYes).AnswerText("20", "% наценки:");
    frame->AutoLinks();
    EXPECT_EQ(frame->lbStatus->Caption(), "Ошибок нет");
    EXPECT_TRUE(frame->btnCreate->Enabled());
    EXPECT_EQ(Select("select PRICE_MATERIALS p from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIALS=803", {"p"}),
              std::vector<std::string>{"303.12"});

    // no supplier: refused, the form stays
    script.Answer("Укажите поставщика!", vcl::mrOk);
    frame->CreateDocument();
    EXPECT_FALSE(frame->Created);
    auto& h = *frame->clNaklDat;
    h.Edit();
    h.FieldByName("idpostav").SetAsInteger(61);
    h.Post();
    vcl::TForm form(nullptr);
    frame->CreateDocument();
    EXPECT_TRUE(frame->Created);
    EXPECT_FALSE(frame->btnCreate->Enabled());
    EXPECT_EQ(Select("select TYPE_DOC, SUBTYPE_DOC, TAG_POSTAV, ID_PSTOCK, OSNOVANIE from dbo.AA_D_STOCKDOCUMS "
                     "where TAG_POSTAV=61",
                     {"TYPE_DOC", "SUBTYPE_DOC", "TAG_POSTAV", "ID_PSTOCK", "OSNOVANIE"}),
              std::vector<std::string>{"1|1|61|2|СФ-0042"});
    // the lines carry the rests of the receipt: 2.5 -> 2, 3.5 -> 4, 10
    EXPECT_EQ(Select("select l.ID_SVC_MATERIALS m, l.ID_EDISM e, l.COUNTS c, l.REST r, l.PRICE_INPUT p, l.gtin g "
                     "from dbo.AA_D_MATERDOCUMS l join dbo.AA_D_STOCKDOCUMS d on d.ID_DOCUM=l.ID_DOCUM "
                     "where d.TAG_POSTAV=61 order by l.ID_POSITION",
                     {"m", "e", "c", "r", "p", "g"}),
              (std::vector<std::string>{"801|901|2|2|650|08714225153210", "803|902|4|4|210.5|NULL",
                                        "802|902|10|10|4.5|NULL"}));
    // the batch makes no second document
    frame->CreateDocument();
    work->Errors().Clear();
    work->ExecSQL(frame->CreateBatch());
    EXPECT_NE(work->GetErrorText().find("уже создан"), std::string::npos);
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS where TAG_POSTAV=61", {"n"}),
              std::vector<std::string>{"1"});
    // an unknown batch is refused as such
    work->Errors().Clear();
    work->ExecSQL(std::string("exec dbo.repl_pr_insert_stockdocum_from_xml '") + kClinic +
                  "', 2, 61, '20261217', '{00000000-0000-0000-0000-000000000001}'");
    EXPECT_NE(work->GetErrorText().find("Пакет импорта не найден"), std::string::npos);

    // a write-off of the same invoice draws on the receipt's rests, once
    frame->IsWriteOff = true;
    Load(Replace(
        Replace(V2(), "<ДопСведТов КодТов=\"KU-10\"/>", "<ДопСведТов НаимЕдИзм=\"штука\"/>"),
        "СтТовУчНал=\"54.00\"/>", "СтТовУчНал=\"54.00\"><ДопСведТов НаимЕдИзм=\"шт\"/></СведТов>"));
    Exec("insert into dbo.AA_D_PRICHLIST (N_PRICH) values (N'Брак')");
    frame->LoadLookups();
    ASSERT_TRUE(frame->clPrichSpisanie->Locate("N_PRICH", rtl::Variant(std::string("Брак"))));
    h.Edit();
    h.FieldByName("idprich").SetAsInteger(frame->clPrichSpisanie->FieldByName("ID_PRICH").AsInteger());
    h.Post();
    frame->CreateDocument();
    EXPECT_TRUE(frame->Created);
    EXPECT_EQ(Select("select l.REST r from dbo.AA_D_MATERDOCUMS l join dbo.AA_D_STOCKDOCUMS d on d.ID_DOCUM=l.ID_DOCUM "
                     "where d.TAG_POSTAV=61 order by l.ID_POSITION",
                     {"r"}),
              (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS d join dbo.AA_D_PRICHLIST p on p.ID_PRICH=d.TAG_TRASH "
                     "where d.TYPE_DOC=2 and d.SUBTYPE_DOC=7 and p.N_PRICH=N'Брак'",
                     {"n"}),
              std::vector<std::string>{"1"});
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(XmlInvoiceImportTest, ThePriceListIsChangedByCategory) {
    vcl::TDialogScript script;
    Load(V2());
    // without a category every row's batch fails and is offered
    script.Answer("Ошибка выполнения запроса", vcl::mrNo).Answer("Ошибка выполнения запроса", vcl::mrNo)
        .Answer("Ошибка выполнения запроса", vcl::mrNo);
    frame->UpdatePriceList();
    auto& h = *frame->clNaklDat;
    h.Edit();
    h.FieldByName("idCategor").SetAsString("{11111111-2222-3333-4444-555555555555}");
    h.FieldByName("PersentAdd").SetAsFloat(50);
    h.Post();
    frame->ApplyToAll();
    frame->clDatSee->First();
    frame->clDatSee->Edit();
    frame->clDatSee->FieldByName("id_edism").SetAsInteger(901);
    frame->clDatSee->Post();
    // the other rows have no unit: their batches fail and are offered
    script.Answer("Ошибка выполнения запроса", vcl::mrNo).Answer("Ошибка выполнения запроса", vcl::mrNo);
    frame->UpdatePriceList();
    EXPECT_EQ(Select("select PRICE_MATERIALS p from dbo.SVC_MATERIAL_COMB where ID_SVC_MATERIALS=801 and "
                     "idCategor='{11111111-2222-3333-4444-555555555555}'",
                     {"p"}),
              std::vector<std::string>{"975"});
    EXPECT_EQ(script.Problems(), "");
}

// Enter in the price panel: a category without the link opens nothing; one with it opens the sale price
// editor with the old price and the user's doctor, and the list shows the new price afterwards.
TEST_F(XmlInvoiceImportTest, EnterInThePricePanelOpensTheSalePriceEditor) {
    vcl::TDialogScript script;
    Exec("update dbo.SVC_MATERIAL_COMB set idCategor='{11111111-2222-3333-4444-555555555555}' "
         "where ID_SVC_MATERIAL_COMB=701");
    Exec("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values "
         "('{11111111-2222-3333-4444-666666666666}', N'Опт')");
    vcl::TForm window(nullptr);
    frame->SetParent(&window);
    struct Unparent {
        Tfr_xml_nakladn* f;
        ~Unparent() { f->SetParent(nullptr); }
    } unparent{frame.get()}; // the frame stays the fixture's
    frame->SQLWork->IDDoctor = 7;
    Load(V2());
    window.Show();
    frame->clDatSee->First();
    frame->ShowPriceInfo();
    auto& list = *frame->PricePanel->List;
    auto& rows = *list.clLoadData;
    ASSERT_EQ(rows.RecordCount(), 2);
    int opened = 0;
    script.OnModal("TForm", [&](vcl::TCustomForm& form) {
        ++opened;
        storeroom::Tfr_changePrice* editor = nullptr;
        for (int i = 0; i < form.ComponentCount() && !editor; ++i)
            editor = dynamic_cast<storeroom::Tfr_changePrice*>(form.Components(i));
        ASSERT_TRUE(editor);
        EXPECT_EQ(form.Caption(), "Редактирование цены продажи");
        EXPECT_EQ(editor->id_svc_materials_comb, 701);
        EXPECT_EQ(editor->Extra, 7);
        EXPECT_EQ(editor->lbPriceOld->Caption(), "900");
        EXPECT_EQ(editor->edPriceNew->Text(), "");
        editor->edPriceNew->SetText("950");
        editor->btnOk->Click();
    });
    list.DBGridEh1->SetFocus();
    const struct {
        const char* category;
        int opened;
        const char* price;
    } cases[] = {{"Опт", 0, "NULL"}, {"Розница", 1, "950"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        ASSERT_TRUE(rows.Locate("NameCategor", rtl::Variant(std::string(c.category))));
        vcl::TInput::Key(&window, vcl::VK_RETURN);
        EXPECT_EQ(opened, c.opened);
        ASSERT_TRUE(rows.Locate("NameCategor", rtl::Variant(std::string(c.category))));
        EXPECT_EQ(rows.FieldByName("Price_Materials").AsString().empty() ? "NULL"
                                                                           : rows.FieldByName("Price_Materials").AsString(),
                  std::string(c.price));
    }
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(XmlInvoiceImportTest, TheDialogsLoadOrLeaveTheDatabaseUntouched) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto place = [&](const std::string& name, const std::string& bytes) {
        const std::string path = "c:\\in\\" + name;
        const auto file = os::MapPath(path);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return path;
    };
    auto staged = [&] { return Select("select count(*) n from dbo.tmp_xmlDocument", {"n"}).at(0); };
    // a cancelled dialog, a file that does not parse and a container without its main file: nothing stored
    frame->LoadMode = 4;
    script.AnswerFiles({});
    frame->LoadFromFile();
    EXPECT_EQ(frame->lbStatus->Caption(), "Данные не выбраны");
    script.AnswerFiles({place("bad.xml", Fixture("invoice_v2.xml").substr(0, 300))});
    frame->LoadFromFile();
    EXPECT_EQ(frame->lbStatus->Caption(), "Данные не выбраны");
    frame->LoadMode = 3;
    script.AnswerFiles({place("no_main.zip", Fixture("no_main.zip"))}).Answer("Ошибка парсинга :", vcl::mrNo);
    frame->LoadFromFile();
    EXPECT_EQ(frame->lbStatus->Caption(), "Данные не выбраны");
    EXPECT_EQ(staged(), "0");
    EXPECT_FALSE(frame->btnCreate->Enabled());
    // a container named ".ZIP" loads
    frame->LoadMode = 2;
    script.AnswerFiles({place("invoice_v2.ZIP", Fixture("invoice_v2.ZIP"))});
    frame->LoadFromFile();
    EXPECT_EQ(staged(), "1");
    EXPECT_EQ(frame->clDatSee->RecordCount(), 3);
    EXPECT_EQ(frame->lbStatus->Caption(), "Ошибок: 4 id материала:0 id ед.изм.:2 связка:2");
    // a later load cancelled or failing leaves nothing loaded, not the batch before
    const std::vector<std::string> failing[] = {{}, {place("bad.xml", Fixture("invoice_v2.xml").substr(0, 300))}};
    for (const auto& files : failing) {
        SCOPED_TRACE(files.size());
        frame->LoadMode = 2;
        script.AnswerFiles({place("invoice_v2.ZIP", Fixture("invoice_v2.ZIP"))});
        frame->LoadFromFile();
        EXPECT_TRUE(frame->btnSinonims->Enabled());
        frame->LoadMode = 4;
        script.AnswerFiles(files);
        frame->LoadFromFile();
        EXPECT_EQ(frame->lbStatus->Caption(), "Данные не выбраны");
        EXPECT_FALSE(frame->clDatSee->Active());
        EXPECT_FALSE(frame->btnSinonims->Enabled());
        EXPECT_FALSE(frame->btnCreate->Enabled());
        EXPECT_EQ(frame->IdProc, "");
    }

    // the stored XML files: the file's bytes kept whole under a new id
    storeroom::Tmk_xmlDataListFiles list(nullptr);
    list.RemoteServer = &connection;
    script.AnswerFiles({place("keep.xml", Fixture("upd_v3.xml"))});
    EXPECT_TRUE(list.StoreXMLFile());
    script.AnswerFiles({place("empty.xml", "")});
    EXPECT_FALSE(list.StoreXMLFile());
    EXPECT_EQ(Select("select datalength(dataxml) n from dbo.tmp_stock_xmldata", {"n"}),
              std::vector<std::string>{std::to_string(Fixture("upd_v3.xml").size())});
    EXPECT_EQ(script.Problems(), "");
}

// The import's floating panels over its window: each moves by its caption and sizes by its grips, as
// every floating panel does.
TEST_F(XmlInvoiceImportTest, EveryFloatingPanelMovesAndSizes) {
    auto last = [](vcl::TControl* panel) {
        std::intptr_t out = 0;
        for (const auto& m : panel->Messages())
            if (m.Msg == vcl::WM_SYSCOMMAND) out = m.WParam;
        return out;
    };
    vcl::TForm form(nullptr);
    auto* window = new Tfr_xml_nakladn(&form);
    window->SetServer(&connection);
    form.Show();
    struct Case {
        const char* name;
        common::TmkS_CustomFormPanel* panel;
    } cases[] = {{"log", window->LogPanel}, {"prices", window->PricePanel}, {"units", window->UnitsPanel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.panel->SetVisible(true);
        c.panel->BringToFront();
        auto* chrome = c.panel->Form();
        vcl::TInput::MouseMove(chrome->rzBgTopCaption, 0, 200, 5);
        EXPECT_EQ(last(c.panel), static_cast<std::intptr_t>(vcl::SC_DRAGMOVE));
        vcl::TInput::MouseMove(chrome->rzStatusBr, vcl::ssLeft, 5, 5);
        EXPECT_EQ(last(c.panel), static_cast<std::intptr_t>(vcl::SC_SIZE_BOTTOMRIGHT));
        vcl::TInput::MouseMove(chrome->rzBgRightTop, vcl::ssLeft, 2, 2);
        EXPECT_EQ(last(c.panel), static_cast<std::intptr_t>(vcl::SC_SIZE_TOPRIGHT));
        c.panel->SetVisible(false);
    }
}

} // namespace
