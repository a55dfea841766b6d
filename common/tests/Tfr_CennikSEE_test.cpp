// The price-tag frame against the real application server on the reference database: the stored
// layout (and a stream that names another class), the list of a stock document, the local edits, the
// organisation name and the tag pages as display lists.
#include "common/rights/Tfr_CennikSEE.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "print/QuickRep.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/ComponentStream.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using common::Tfr_CennikSEE;
using common::testing::ExecutorTest;

// Both ids are used twice in SetUp, for the category rows and for the price changes that refer to
// them.
constexpr const char* kRetail = "{CA7E0000-0000-4000-8000-000000000001}";
constexpr const char* kWholesale = "{CA7E0000-0000-4000-8000-000000000002}";

// A missing file gives an empty string, which the layout test rejects before it converts anything.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns raw bytes into a literal that can be pasted straight into an SQL statement.
std::string Hex(const std::string& bytes) {
    return common::TmySQL_Work::BinaryLiteral(bytes);
}

// Catches the previews for the time of a test.
struct PreviewCatcher {
    // Reports are kept by value, so they can be examined after the preview call has returned. A
    // later preview may reallocate the vector, which ends the life of references and pointers into
    // earlier entries.
    std::vector<print::TQRPreparedReport> shown;
    print::TReportPreviewHandler previous;
    // The handler captures this, so the catcher must stay at its address while it is installed.
    // Catchers have to be destroyed in reverse order of creation, because each one puts back the
    // handler it found.
    PreviewCatcher() {
        previous = print::SetReportPreviewHandler(
            [this](print::TQRPreview& p, const std::string&) { shown.push_back(p.Report()); });
    }
    ~PreviewCatcher() { print::SetReportPreviewHandler(previous); }
};

// Returns the first placement with that exact name, or null when the report has none. The pointer
// leads into the report's own list and is valid only as long as that list is unchanged.
const print::TQRPlacement* Placed(const print::TQRPreparedReport& rep, const std::string& name) {
    for (const auto& p : rep.Placements)
        if (p.Name == name) return &p;
    return nullptr;
}

// Pages count from zero and the index is not checked. Only drawn texts equal to the whole string
// are counted, so a caption that merely contains it adds nothing.
int TextCount(const print::TQRPreparedReport& rep, int page, const std::string& text) {
    int n = 0;
    for (const auto& op : rep.Pages[static_cast<std::size_t>(page)])
        if (op.Kind == vcl::TDrawKind::Text && op.Text == text) ++n;
    return n;
}

// A receipt of three materials in the own clinic: 7 syringes, 6 collars, 2.5 l of shampoo (no whole
// count); two price categories, the retail prices changed twice for the syringes.
class PriceTagTest : public ExecutorTest {
protected:
    // The form owns the frame and, as a member, outlives TearDown, where the frame is deleted
    // explicitly.
    vcl::TForm form{nullptr};
    Tfr_CennikSEE* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // The two names differ on purpose: the first is expected in OrgName and the second in the
        // edit field, so a mix-up of the columns shows.
        Exec("update dbo.repl_listfilials set ShName=N'ООО \"Вет-Центр\"', nameOrgOnPrices=N'Вет-Центр на Садовой'");
        Exec(std::string("insert into dbo.cfgmat_listCategors (idCategor, NameCategor) values ('") + kRetail +
             "', N'Розница'), ('" + kWholesale + "', N'Опт')");
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (1, N'шт'), (2, N'л')");
        // Only the syringe has a manufacturer. The tests for filling empty manufacturers use it as
        // the source and the other two rows as targets.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NAME_MATERIAL, ID_EDISM, PRICE, CODMAT, NPROISV) values "
             "(1, N'Шприц 2 мл', 1, 12, '4601234567', N'Апексмед'), (2, N'Ошейник', 1, 99.9, '4600000777', null),"
             "(3, N'Шампунь', 2, 356, '4609876543', null)");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, NAME_COMB) values "
             "(1, 1, N'Шприц 2 мл'), (2, 2, N'Ошейник'), (3, 3, N'Шампунь')");
        // Retail goes from 12 to 14 and then to 1234.5; wholesale ends at 11. The wholesale change
        // is the latest of the three, so a lookup that ignored the category would give 11 for
        // retail as well. The collar and the shampoo have no change and fall back to their list
        // price.
        Exec(std::string("insert into dbo.repl_svc_material_hist_price (id_hist, idglobal_Clinic, id_svc_materials_comb, "
                         "idCategor, dtprice, pricevalold, pricevalnew) values "
                         "(newid(), ") + c + ", 1, '" + kRetail + "', '20261201 10:00:00', 12, 14),"
             "(newid(), " + c + ", 1, '" + kRetail + "', '20261210 10:00:00', 14, 1234.5),"
             "(newid(), " + c + ", 1, '" + kWholesale + "', '20261211 10:00:00', 14, 11)");
        // The code contains an apostrophe, doubled here for SQL. The frame gets it with a single
        // one, so loading the list also proves that the code is quoted on its way into the query.
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, idglobal_clinic, DT, TYPE_DOC) values "
             "(N'ПР-0''7', " + c + ", '20261215', 1)");
        // The document's id is not known to the test and is read back from the table. Joining it
        // with the three inline rows gives one line per material; only the first branch of the
        // union names the columns.
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS) "
             "select 0, ID_DOCUM, m.id, m.e, m.n from dbo.AA_D_STOCKDOCUMS, "
             "(select 1 as id, 1 as e, 7.0 as n union all select 2, 1, 6 union all select 3, 2, 2.5) m");
        frame = new Tfr_CennikSEE(&form);
        // The connection, the clinic and the document code have to be set before a Load call,
        // since the queries depend on them.
        frame->SetRemoteServer(&connection);
        frame->Clinic = kClinic;
        frame->DocumentCode = "ПР-0'7";
        frame->dtDate->SetDate(rtl::EncodeDate(2026, 12, 16));
    }
    void TearDown() override {
        // The frame holds a pointer to the fixture's connection, so it goes before the base class
        // tears that down.
        delete frame;
        ExecutorTest::TearDown();
    }
    // Categories come before the materials because the prices in the list are those of the
    // category selected in the combo box.
    void LoadAll() {
        frame->LoadPriceCategories();
        frame->LoadLabelLayout();
        frame->LoadOrgInfo();
        frame->LoadMaterials();
    }
    // Sets the tag count of the list's row of a material.
    void SetCount(const std::string& name, std::optional<int> count) {
        // A failed ASSERT leaves only this helper and the calling test goes on. The row found
        // stays current afterwards. No value clears the field to null, which the list treats
        // differently from a count of zero.
        auto& ds = frame->clListEtik();
        ASSERT_TRUE(ds.Locate("NameMaterial", name, {}));
        ds.Edit();
        if (count)
            ds.FieldByName("COUNTLABELS").SetAsInteger(*count);
        else
            ds.FieldByName("COUNTLABELS").Clear();
        ds.Post();
    }
};

// Guards the pair of files in the data directory: the readable layout is converted again and must
// equal, byte for byte, what the database holds. With the environment variable set, the test also
// writes the SQL script to the path given there.
TEST_F(PriceTagTest, TheStoredLayoutIsTheCommittedTextForm) {
    const std::string text = ReadText(std::string(CORVALT_DB_DATA_DIR) + "/1300_cennic_layout.txt");
    ASSERT_FALSE(text.empty());
    const std::string blob = vcl::WrapResource("CENNIC", vcl::ObjectTextToBinary(text));
    // Writing the script does not touch the database, so the comparison below still runs against
    // the row loaded earlier. The script inserts only where no such row exists; a database that
    // already has one keeps it.
    if (const char* out = std::getenv("CORVALT_WRITE_CENNIC_SQL")) {
        std::ofstream(out, std::ios::binary) << "-- The price-tag layout of all clinics: the resource form of "
                                                "1300_cennic_layout.txt (regenerate with\n-- "
                                                "CORVALT_WRITE_CENNIC_SQL=<this file> common_tests "
                                                "--gtest_filter='*CommittedTextForm').\n"
                                                "IF NOT EXISTS (SELECT 1 FROM dbo.mk_blobparams WHERE IDPAR = "
                                                "N'CENNIC')\n    INSERT INTO dbo.mk_blobparams (IDPAR, NAMEPAR, "
                                                "blb) VALUES (N'CENNIC', N'Шаблон ценника', "
                                             << Hex(blob) << ");\nGO\n";
    }
    data::TClientDataSet ds;
    work->OpenQuery("SELECT blb FROM mk_blobparams where IDPAR='CENNIC'", "clCheck", ds);
    ASSERT_EQ(work->GetErrorText(), "");
    ASSERT_FALSE(ds.IsEmpty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both blobs; the message names
    // the files to look at instead.
    EXPECT_TRUE(ds.Fields()[0].AsBytes() == blob)
        << "db/data/1300_rights_layout.sql is not the resource form of 1300_cennic_layout.txt";
}

TEST_F(PriceTagTest, LayoutGivesTheTagGeometryAndOnlyLayoutClassesAreRead) {
    frame->LoadLabelLayout();
    // The default layout fixes the numbers that the page test builds on: 3 tags in a row and 4
    // rows make 12 tags to a page.
    EXPECT_EQ(frame->rzPanCont->ComponentCount(), 15);
    EXPECT_EQ(frame->TagWidth(), 227);
    EXPECT_EQ(frame->TagHeight(), 151);
    EXPECT_EQ(frame->TagsPerRow(), 3);
    EXPECT_EQ(frame->RowsPerPage(), 4);
    EXPECT_FALSE(frame->rzPanCont->Visible());

    // the clinic's own layout: two tags to a row; a stored stream with another class is refused whole
    auto store = [&](const std::string& text) {
        // The old row is removed first, so the layout stored last is the only one that can be
        // found.
        Exec("delete from dbo.repl_mk_blobparams");
        Exec(std::string("insert into dbo.repl_mk_blobparams (idglobal_clinic, IDPAR, blb) values ('") + kClinic +
             "', N'CENNIC', " + Hex(vcl::WrapResource("CENNIC", vcl::ObjectTextToBinary(text))) + ")");
    };
    // Switches the source from the common table to the clinic's own, which the lines below fill
    // and empty.
    frame->PerClinicLayout = true;
    // The area is 500 by 300 and the tag 200 by 100. 500 / 200 is 2.5, and only whole tags count,
    // so 2 fit in a row; 300 / 100 gives 3 rows.
    store("object L: TPanel\n  object R: TQuickRep\n  end\n  object A: TPanel\n    Width = 500\n    Height = 300\n"
          "    object T: TRzGroupBox\n      Width = 200\n      Height = 100\n    end\n  end\nend");
    frame->LoadLabelLayout();
    // Three of the four objects are counted: the outermost one stands for the panel itself.
    EXPECT_EQ(frame->rzPanCont->ComponentCount(), 3);
    EXPECT_EQ(frame->TagsPerRow(), 2);
    EXPECT_EQ(frame->RowsPerPage(), 3);

    // The foreign class sits at the deepest level, so the reader has already passed valid panels
    // when it meets it.
    store("object L: TPanel\n  object R: TQuickRep\n  end\n  object A: TPanel\n    object T: TPanel\n"
          "      object X: TClientDataSet\n      end\n    end\n  end\nend");
    try {
        frame->LoadLabelLayout();
        FAIL();
    } catch (const vcl::EReadError& e) {
        EXPECT_STREQ(e.what(), "Class TClientDataSet may not be created here");
    }
    // Neither the panels read before the error nor the three components of the previous layout
    // remain.
    EXPECT_EQ(frame->rzPanCont->ComponentCount(), 0);

    // Only the clinic's row is deleted. The common layout is not used in its place while
    // PerClinicLayout is set.
    Exec("delete from dbo.repl_mk_blobparams");
    EXPECT_THROW(frame->LoadLabelLayout(), rtl::Exception); // a missing row fails to the caller
}

TEST_F(PriceTagTest, ListOfTheDocumentWithTheCategorysPrices) {
    LoadAll();
    // "Опт" comes first although it was inserted second, and the first entry is selected, so the
    // list opens with wholesale prices.
    ASSERT_EQ(frame->cbCategor->Items().Count(), 2);
    EXPECT_EQ(frame->cbCategor->Items()[0], "Опт");
    EXPECT_EQ(frame->cbCategor->ItemIndex(), 0);
    EXPECT_EQ(frame->OrgName(), "ООО \"Вет-Центр\"");
    EXPECT_EQ(frame->cxNameOrg->Text(), "Вет-Центр на Садовой");
    EXPECT_EQ(frame->DateText(), "16.12.2026");

    auto& ds = frame->clListEtik();
    ASSERT_EQ(ds.RecordCount(), 3);
    ASSERT_TRUE(ds.Locate("NameMaterial", "Шприц 2 мл", {}));
    EXPECT_EQ(ds.FieldByName("PRS").AsString(), "11"); // the wholesale price
    EXPECT_EQ(ds.FieldByName("COUNTLABELS").AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName("codmat").AsString(), "4601234567");
    frame->cbCategor->SetItemIndex(1);
    // The prices are looked up while the list loads, so a new category shows after a reload. The
    // dataset object stays the same, but the row has to be located again.
    frame->LoadMaterials();
    ASSERT_TRUE(ds.Locate("NameMaterial", "Шприц 2 мл", {}));
    EXPECT_EQ(ds.FieldByName("PRS").AsString(), "1234.5"); // the newest retail change
    ASSERT_TRUE(ds.Locate("NameMaterial", "Ошейник", {}));
    EXPECT_EQ(ds.FieldByName("PRS").AsString(), "99.9"); // no change: the list price

    // the row without a whole count has none and is drawn red
    ASSERT_TRUE(ds.Locate("NameMaterial", "Шампунь", {}));
    // The receipt has 2.5 litres of shampoo, and a fraction gives no number of tags.
    EXPECT_TRUE(ds.FieldByName("COUNTLABELS").IsNull());
    vcl::TFont font;
    vcl::TColor background = vcl::clWindow;
    // The handler judges the dataset's current row and returns the colour through the reference,
    // hence the Locate before it.
    frame->DBGridEh1->OnGetCellParams(frame->DBGridEh1, nullptr, font, background, {});
    EXPECT_EQ(background, vcl::clRed);
    ds.First();
    // The variable still holds red from the previous call and is reset, so that the result shows
    // what the handler does for this row.
    background = vcl::clWindow;
    frame->DBGridEh1->OnGetCellParams(frame->DBGridEh1, nullptr, font, background, {});
    EXPECT_EQ(background, vcl::clWindow);

    // a hand-made list: the columns without rows
    frame->EmptyList = true;
    frame->LoadMaterials();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    // The columns must exist even without rows, otherwise nothing could be entered by hand.
    EXPECT_NE(ds.Fields().FindField("COUNTLABELS"), nullptr);
}

TEST_F(PriceTagTest, LocalEditsOfTheList) {
    LoadAll();
    auto& ds = frame->clListEtik();
    vcl::TDialogScript dialogs;
    // the current row (the collar) has no manufacturer: a warning, nothing changes
    ASSERT_TRUE(ds.Locate("NameMaterial", "Ошейник", {}));
    // One answer for each of the two warnings expected below, queued before the calls that raise
    // them.
    dialogs.Answer(vcl::mrOk).Answer(vcl::mrOk);
    frame->FillEmptyMakers();
    ASSERT_TRUE(ds.Locate("NameMaterial", "Шампунь", {}));
    frame->FillEmptyCounts();
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"Не указан производитель!", "Не указано количество этикеток!"}));

    ASSERT_TRUE(ds.Locate("NameMaterial", "Шприц 2 мл", {}));
    // Manufacturer and count are taken from the current row, here "Апексмед" and 7. Filling moves
    // through the list, so the position is checked afterwards.
    frame->FillEmptyMakers();
    frame->FillEmptyCounts();
    EXPECT_EQ(ds.FieldByName("NameMaterial").AsString(), "Шприц 2 мл"); // the row stays current
    ASSERT_TRUE(ds.Locate("NameMaterial", "Шампунь", {}));
    EXPECT_EQ(ds.FieldByName("nproisv").AsString(), "Апексмед");
    EXPECT_EQ(ds.FieldByName("COUNTLABELS").AsInteger(), 7);
    // Gives the shampoo a manufacturer of its own. The collar already has "Апексмед" from the
    // earlier fill, so finding "Другой" there proves that FillAllMakers overwrites values as well
    // as filling gaps.
    ds.Edit();
    ds.FieldByName("nproisv").SetAsString("Другой");
    ds.Post();
    frame->FillAllMakers();
    // Also makes the collar the current row, which is the one the Delete key removes below.
    ASSERT_TRUE(ds.Locate("NameMaterial", "Ошейник", {}));
    EXPECT_EQ(ds.FieldByName("nproisv").AsString(), "Другой");

    // The handler takes the key by reference, so it needs a variable.
    int key = vcl::VK_DELETE;
    frame->DBGridEh1->OnKeyDown(frame->DBGridEh1, key, {});
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_FALSE(ds.Locate("NameMaterial", "Ошейник", {}));
    // nothing went to the database
    EXPECT_EQ(connection.proxy->CountOf("AS_ApplyUpdates"), 0);
    EXPECT_EQ(dialogs.Problems(), "");
}

TEST_F(PriceTagTest, TagPagesFromTheStoredLayout) {
    LoadAll();
    frame->cbCategor->SetItemIndex(1); // retail
    frame->LoadMaterials();
    // 7 + 6 + none gives 13 tags, one more than the 12 that fit on a page, which forces a second
    // page with a single tag.
    SetCount("Шприц 2 мл", 7);
    SetCount("Ошейник", 6);
    SetCount("Шампунь", std::nullopt);
    frame->chkBarcode->SetChecked(true);
    PreviewCatcher previews;
    frame->ShowTags();
    EXPECT_EQ(frame->TotalTags(), 13);
    ASSERT_EQ(frame->PageCount(), 2);
    // Both pages arrive in one preview, as one composed report.
    ASSERT_EQ(previews.shown.size(), 1u);
    const auto& out = previews.shown[0];
    ASSERT_EQ(out.PageCount(), 2);
    // Reports and bands are numbered from zero, tags from one: "qrReport_1" is the second page,
    // while "qrLabel4_1" belongs to the first tag.
    EXPECT_EQ(frame->PageReports()[1]->Name(), "qrReport_1");
    EXPECT_EQ(frame->PageReports()[1]->Bands()[0]->Name(), "qrBand_1");

    // The layout is in pixels and the placements are in millimetres, so the tag size is converted
    // before distances are compared.
    const double W = print::PixelsToMm(227), H = print::PixelsToMm(151);
    // tag 12 is row 4, column 3 of page 1; tag 13 opens page 2
    const auto* name12 = Placed(out, "qrLabel4_12");
    ASSERT_NE(name12, nullptr);
    EXPECT_EQ(name12->Page, 0);
    const auto* name1 = Placed(out, "qrLabel4_1");
    ASSERT_NE(name1, nullptr);
    // Counting from zero, tag 12 is 11: 11 % 3 = 2 columns to the right and 11 / 3 = 3 rows down
    // from the first tag.
    EXPECT_NEAR(name12->Left - name1->Left, 2 * W, 1e-6);
    EXPECT_NEAR(name12->Top - name1->Top, 3 * H, 1e-6);
    const auto* name13 = Placed(out, "qrLabel4_13");
    ASSERT_NE(name13, nullptr);
    EXPECT_EQ(name13->Page, 1);
    // Tag 13 is 12 from zero, and 12 % 12 = 0, so it takes the place of tag 1 on the next page.
    EXPECT_NEAR(name13->Left, name1->Left, 1e-6);
    EXPECT_NEAR(name13->Top, name1->Top, 1e-6);

    // the texts of the display lists: 7 syringe tags and 5 collars on page 1, one collar on page 2
    const std::string syringePrice = rtl::CurrToStrF(rtl::Currency(1234.5), 2, true) + " руб.";
    EXPECT_EQ(TextCount(out, 0, syringePrice), 7);
    EXPECT_EQ(TextCount(out, 0, "Шприц 2 мл"), 7);
    EXPECT_EQ(TextCount(out, 1, "Ошейник"), 1);
    // The organisation stands on each tag whatever the material, so a full page has it 12 times.
    EXPECT_EQ(TextCount(out, 0, "ООО \"Вет-Центр\""), 12);
    EXPECT_EQ(TextCount(out, 1, "16.12.2026"), 1);
    EXPECT_EQ(TextCount(out, 0, "Цена:"), 12); // copied with its own caption
    EXPECT_EQ(TextCount(out, 1, "4600000777"), 1);
    ASSERT_NE(Placed(out, "qrLabel14_13"), nullptr);
    EXPECT_NE(Placed(out, "qrLabel14_8"), nullptr);

    // without barcodes none is made; counts 2, 0 and none print 2 tags
    SetCount("Шприц 2 мл", 2);
    SetCount("Ошейник", 0);
    frame->chkBarcode->SetChecked(false);
    frame->ShowTags();
    // From here on the second report is used; the reference to the first may no longer be valid
    // after the new entry.
    ASSERT_EQ(previews.shown.size(), 2u);
    const auto& second = previews.shown[1];
    EXPECT_EQ(frame->TotalTags(), 2);
    EXPECT_EQ(second.PageCount(), 1);
    // One record for the syringe: rows with a count of zero or none are left out, and the two
    // copies do not make two records.
    EXPECT_EQ(frame->clTMP().RecordCount(), 1);
    // The cast gives null for an element of another type, so the loop passes only if none is a
    // barcode.
    for (const auto& p : second.Placements) EXPECT_EQ(dynamic_cast<const print::TQRBarcode*>(p.Element), nullptr);
    EXPECT_NE(Placed(second, "qrLabel13_2"), nullptr);
    // The name of a third tag would end in _3; its absence confirms that the count stopped at 2.
    EXPECT_EQ(Placed(second, "qrLabel4_3"), nullptr);
}

TEST_F(PriceTagTest, TheOrganisationNameIsStoredWithItsQuotesAndTheTemplatePreviews) {
    LoadAll();
    // Single and double quotes together show that the name is escaped for SQL and comes back
    // unchanged.
    frame->cxNameOrg->SetText("ООО 'Вет' и \"Ко\"");
    int key = vcl::VK_RETURN;
    // The Return key stores the name: OrgName changes at once, and the query below reads the table
    // independently of the frame.
    frame->cxNameOrg->OnKeyDown(frame->cxNameOrg, key, {});
    EXPECT_EQ(frame->OrgName(), "ООО 'Вет' и \"Ко\"");
    data::TClientDataSet ds;
    work->OpenQuery(std::string("select nameOrgOnPrices from repl_listfilials where idglobal_Clinic='") + kClinic + "'",
                    "clCheck", ds);
    ASSERT_EQ(work->GetErrorText(), "");
    EXPECT_EQ(ds.Fields()[0].AsString(), "ООО 'Вет' и \"Ко\"");

    // With the box checked, loading again keeps the typed name, whereas LoadAll ran with it
    // unchecked and took the short name.
    frame->chkOrgFromField->SetChecked(true);
    frame->LoadOrgInfo();
    EXPECT_EQ(frame->OrgName(), "ООО 'Вет' и \"Ко\"");

    PreviewCatcher previews;
    frame->ShowTemplate();
    ASSERT_EQ(previews.shown.size(), 1u);
    EXPECT_EQ(previews.shown[0].PageCount(), 1);
    EXPECT_EQ(form.Caption(), "Печать ценников");
    EXPECT_EQ(form.Width(), 900 + 20); // the frame's designed width
    EXPECT_EQ(form.Height(), 560 + 30);
}

// The designed screen: toolbar, options, the list page with the hidden layout panel, the category bar
// and the grid's menu, whose items run the list's edits.
TEST_F(PriceTagTest, TheDesignedFormAndItsMenu) {
    // These checks run before LoadAll, so they describe the frame as it is built, without data.
    EXPECT_EQ(frame->btnShowTemplate->Caption(), "Посмотреть шаблон");
    EXPECT_EQ(frame->btnShowTags->Caption(), "Посмотреть ценники");
    EXPECT_EQ(frame->chkOrgFromField->Caption(), "Брать наименование организации из поля: ");
    EXPECT_EQ(frame->chkBarcode->Caption(), "Печатать штрих код");
    EXPECT_EQ(frame->btnRefresh->Caption(), "Обновить");
    EXPECT_EQ(frame->btnPick->Caption(), "Подбор");
    EXPECT_FALSE(frame->rzPanCont->Visible());
    EXPECT_EQ(frame->DBGridEh1->PopupMenu(), frame->pmGrid);
    EXPECT_EQ(frame->DBGridEh1->DataSource()->DataSet(), &frame->clListEtik());
    std::vector<std::string> items;
    for (int i = 0; i < frame->pmGrid->Items()->Count(); ++i)
        items.push_back(frame->pmGrid->Items()->Items(i)->Caption());
    // The comparison is exact, including order and the two spaces in the second caption. The click
    // further down picks its item by this order.
    EXPECT_EQ(items, (std::vector<std::string>{"Вставить текущего производителя на все пустые позиции",
                                               "Вставить текущего производителя  на все позиции",
                                               "Вставить текущее количество на все пустые позиции",
                                               "Подобрать материалы"}));
    LoadAll();
    auto& ds = frame->clListEtik();
    // The syringe has to be current when the item is clicked, because its 7 is what gets copied
    // into the shampoo's empty count.
    ASSERT_TRUE(ds.Locate("NameMaterial", "Шприц 2 мл", {}));
    frame->pmGrid->Items()->Items(2)->Click(); // the current count into every empty one
    ASSERT_TRUE(ds.Locate("NameMaterial", "Шампунь", {}));
    EXPECT_EQ(ds.FieldByName("COUNTLABELS").AsInteger(), 7);
}

} // namespace
