// The consumption norms of many services over the real server in-process: materials found and put into
// the norms table, services found by ranges of codes, the processing service by service with the price
// flag, and a failing pair that stops it.

#include "modules/steward/tests/PriceListFixture.h"

#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

// Drives the frame's norms controls through their key and click handlers, then checks both the
// command texts recorded by the proxy and the rows left in the database. AddNorm fills the norms
// table and FindServices the found services; the processing then pairs each found service with
// each norm. Both lists have to be filled, and the dialog answers queued, before the processing is
// started. SetUp seeds a unit, two materials and their combinations, whose prices give the sums
// expected later.
class PriceListNormsTest : public steward::testing::PriceListTest {
protected:
    // These are the keys of the combinations 9701 and 9702 (a material with its unit), not of the
    // materials 9601 and 9602 themselves.
    static constexpr const char* kSyringe = "{6D2B0001-0000-4000-8000-000000000001}";
    static constexpr const char* kBandage = "{6D2B0001-0000-4000-8000-000000000002}";

    void SetUp() override {
        PriceListTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (951, N'шт')");
        // The rows hang together by id: both materials use the unit 951, and the combinations
        // below refer to the materials, 9701 to 9601 and 9702 to 9602.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CODMAT, Kind, ID_EDISM, PRICE, "
             "idglobal_clinic) values (9601, N'Шприц 2 мл', N'SH-1', 1, 951, 12, " + c + "), "
             "(9602, N'Бинт', N'B-1', 1, 951, 5.5, " + c + ")");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, SSEE, "
             "gl_id_svc_materials_comb) values (9701, 9601, 951, 1, '" + std::string(kSyringe) + "'), "
             "(9702, 9602, 951, 1, '" + std::string(kBandage) + "')");
        // Started after the inserts, so whatever the start loads already finds these materials.
        frame->Start();
    }
    // Finds the materials by the text and adds the first with the quantity (a negative one: none).
    void AddNorm(const std::string& text, double count) {
        frame->edMaterialSearch->SetText(text);
        int key = vcl::VK_RETURN;
        frame->edMaterialSearch->OnKeyDown(nullptr, key, {});
        // A failed ASSERT leaves only this helper; the calling test runs on without the norm.
        ASSERT_FALSE(frame->FoundMaterials().IsEmpty()) << text;
        // Set anew so that the second handler gets Enter whatever the first one left in the
        // variable.
        key = vcl::VK_RETURN;
        frame->grMaterials->OnKeyDown(nullptr, key, {});
        // Edits the current row of the norms, so it relies on Enter having left the added row
        // current. Zero is written as a quantity; only a negative count leaves the field null.
        if (count >= 0) {
            frame->Norms().Edit();
            frame->Norms().FieldByName("Cnt").SetAsFloat(count);
            frame->Norms().Post();
        }
    }
    // Types the ranges and presses Enter; the result is read from FoundServices. ".." joins the
    // two ends of a range and ";" separates entries.
    void FindServices(const std::string& ranges) {
        frame->edRanges->SetText(ranges);
        int key = vcl::VK_RETURN;
        frame->edRanges->OnKeyDown(nullptr, key, {});
    }
    // Gives each stored norm as "service combination quantity", such as "9111 9701 0.5". The
    // sorting in the query makes the comparison independent of the order of insertion.
    std::vector<std::string> Rates() {
        std::vector<std::string> v;
        data::TClientDataSet ds;
        work->OpenQuery("select ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB, MCOUNT from dbo.SVC_MaterialConsumptionRate "
                        "order by ID_SVC_SERVICES, ID_SVC_MATERIAL_COMB",
                        "clPriceListProbe", ds);
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.Fields()[0].AsString() + " " + ds.Fields()[1].AsString() + " " + ds.Fields()[2].AsString());
        return v;
    }
};

TEST_F(PriceListNormsTest, TheNormsTableAndItsMaterials) {
    std::vector<std::string> fields;
    for (int i = 0; i < frame->Norms().FieldCount(); ++i) fields.push_back(frame->Norms().Fields()[i].FieldName());
    // The comparison fixes the order of the fields as well as their names.
    EXPECT_EQ(fields, (std::vector<std::string>{"idsvc_mat", "gl_id_svc_materials_comb", "idsvc_mat_comb", "codeMaterial",
                                                "NameMaterial", "NameEdism", "Price", "Cnt", "idgl_svc_services"}));
    int key = vcl::VK_INSERT;
    frame->grNorms->OnKeyDown(nullptr, key, {});
    EXPECT_TRUE(frame->pnMaterials->Visible());
    AddNorm("Шприц", -1);
    data::TClientDataSet& n = frame->Norms();
    ASSERT_EQ(n.RecordCount(), 1);
    EXPECT_EQ(n.FieldByName("NameMaterial").AsString(), "Шприц 2 мл");
    EXPECT_EQ(n.FieldByName("codeMaterial").AsString(), "SH-1");
    EXPECT_EQ(n.FieldByName("NameEdism").AsString(), "шт");
    EXPECT_EQ(n.FieldByName("Price").AsFloat(), 12);
    EXPECT_EQ(n.FieldByName("idsvc_mat_comb").AsInteger(), 9701);
    EXPECT_TRUE(rtl::SameText(n.FieldByName("gl_id_svc_materials_comb").AsString(), kSyringe));
    EXPECT_TRUE(n.FieldByName("Cnt").IsNull()) << "the quantity stays empty";
    // Starts from the window colour, so a change can only come from the handler. The handler gets
    // no grid or column here and judges by the current row of the norms.
    vcl::TColor bg = vcl::clWindow;
    vcl::TFont font;
    frame->grNorms->OnGetCellParams(nullptr, nullptr, font, bg, 0);
    // A TColor keeps red in the lowest byte: FF is red 255, and the two B3 bytes are green and
    // blue 179.
    EXPECT_EQ(bg, static_cast<vcl::TColor>(0xB3B3FF)) << "no quantity: 255, 179, 179";
    // Found by its code this time, where the syringe was found by a part of its name. The new row
    // has a quantity, so its background must stay as it was.
    AddNorm("B-1", 2);
    bg = vcl::clWindow;
    frame->grNorms->OnGetCellParams(nullptr, nullptr, font, bg, 0);
    EXPECT_EQ(bg, vcl::clWindow);
}

TEST_F(PriceListNormsTest, ServicesByRangesAndTheProcessingServiceByService) {
    {
        vcl::TDialogScript script; // no norms: nothing asked
        frame->btnProcess->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    FindServices("T-1..T-2");
    EXPECT_EQ(Column("NameServices").size(), 0u) << "the services list is another dataset";
    std::vector<std::string> found;
    auto& s = frame->FoundServices();
    for (s.First(); !s.Eof(); s.Next()) found.push_back(s.FieldByName("NameServices").AsString());
    EXPECT_EQ(found, (std::vector<std::string>{"Осмотр", "Вакцинация"})) << "by code, the other clinic's left out";
    // T-9 belongs to the other clinic, so only T-3 remains.
    FindServices("T-3; T-9");
    EXPECT_EQ(frame->FoundServices().RecordCount(), 1);
    // Replaces the single service found above: the processing below has to work on 9111 and 9112.
    FindServices("T-1..T-2");

    AddNorm("Шприц", 0.5);
    AddNorm("Бинт", 2);
    vcl::TDialogScript script;
    script.Answer("Все выбранные услуги будут перерассчитаны", vcl::mrYes);
    // Cleared so that the counts below cover this click alone.
    connection.proxy->commandTexts.clear();
    frame->btnProcess->Click();
    EXPECT_EQ(script.Problems(), "");
    std::vector<std::string> order;
    for (const auto& c : connection.proxy->commandTexts)
        if (c.find("pr_insert_new_const_material_in_service_glnew") != std::string::npos) {
            // 21 and 15 are the lengths of the two searched texts, so each cut starts at the
            // value. The service id is taken as four characters, which fits the fixture's ids; the
            // quantity runs up to the semicolon.
            const auto at = c.find("set @id_svc_services=");
            const auto qty = c.find("set @count_mat=");
            order.push_back(c.substr(at + 21, 4) + " " + c.substr(qty + 15, c.find(';', qty) - qty - 15));
            EXPECT_NE(c.find("set @dont_change_price =0;"), std::string::npos);
        }
    // Services form the outer loop and norms the inner one: two by two gives four calls.
    EXPECT_EQ(order, (std::vector<std::string>{"9111 0.5", "9111 2", "9112 0.5", "9112 2"}));
    EXPECT_EQ(Rates(), (std::vector<std::string>{"9111 9701 0.5", "9111 9702 2", "9112 9701 0.5", "9112 9702 2"}));
    // the materials 0.5 x 12 + 2 x 5.5 = 17; counted for the examination only
    EXPECT_EQ(Value("select PriceMaterials from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "17");
    // Work 100 plus materials 17. The service 9112 has KofMaterials 0, so its total stays -10 + 5
    // = -5 though it got the same norms.
    EXPECT_EQ(Value("select PriceServices from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "117");
    EXPECT_EQ(Value("select PriceServices from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9112"), "-5");
    EXPECT_EQ(CommandsWith("pr_select_filter_services"), 1) << "found again";

    // with the box checked every batch keeps the total: the cost of work gives way
    frame->cbKeepTotal->SetChecked(true);
    script.Answer("Все выбранные услуги будут перерассчитаны", vcl::mrYes);
    connection.proxy->commandTexts.clear();
    frame->RzButton2Click();
    EXPECT_EQ(CommandsWith("set @dont_change_price =1;"), 4);
    EXPECT_EQ(Value("select PriceServices from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "117");
    // The second run adds to the norms already stored: the quantities double to 1 and 4, so the
    // materials are 12 + 22 = 34.
    EXPECT_EQ(Value("select PriceMaterials from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "34");
    // The total is held at 117, so the work becomes 117 - 34 = 83.
    EXPECT_EQ(Value("select PriceWork from dbo.SVC_SERVICES where ID_SVC_SERVICES = 9111"), "83");

    // No: nothing processed, the services found again
    script.Answer("Все выбранные услуги будут перерассчитаны", vcl::mrNo);
    connection.proxy->commandTexts.clear();
    frame->RzButton2Click();
    EXPECT_EQ(CommandsWith("pr_insert_new_const_material_in_service_glnew"), 0);
    EXPECT_EQ(CommandsWith("pr_select_filter_services"), 1);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(PriceListNormsTest, AFailingPairStopsTheProcessing) {
    FindServices("T-1..T-2");
    AddNorm("Шприц", 1);
    AddNorm("Бинт", 1);
    // the bandage's combination loses its key: the second pair fails
    Exec("update dbo.SVC_MATERIAL_COMB set gl_id_svc_materials_comb = NULL where ID_SVC_MATERIAL_COMB = 9702");
    vcl::TDialogScript script;
    script.Answer("Все выбранные услуги будут перерассчитаны", vcl::mrYes);
    // The second answer is for the error message, which comes up after the processing has been
    // confirmed.
    script.Answer("Услуга или материал не найдены", vcl::mrOk);
    connection.proxy->commandTexts.clear();
    frame->RzButton2Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Rates(), (std::vector<std::string>{"9111 9701 1"})) << "the pair done before keeps its change";
    // The failing call is counted too, since it was sent. Nothing was sent for 9112, which would
    // have made four.
    EXPECT_EQ(CommandsWith("pr_insert_new_const_material_in_service_glnew"), 2);
    EXPECT_EQ(CommandsWith("pr_select_filter_services"), 0) << "not found again";
}

} // namespace
