// The object list's preview: "Загрузить..." lists the kind's documents (and only its own) and shows an empty
// page; "Показать страницу" and a double click show the chosen document's HTML page, its kind's name with
// the markup characters escaped.

#include "FormsmithFixture.h"

#include "modules/formsmith/print/Tfr_objlistsee.h"

#include "vcl/DBGridEh.h"
#include "vcl/StdCtrls.h"
#include "web/Chromium.h"

namespace {

using namespace formsmith;

// Seeds two kinds and three documents, then follows one kind through the preview frame, from
// loading the list to the page shown for a chosen row. The frame gets its connection and KindCode
// before the load button is pressed, since these decide what is listed. The page shown depends on
// the current row of Documents(), so the test places the cursor before asking for it. What the
// browser holds is read back through MainFrameSource.
class ObjectListPreviewTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        // The name carries the three characters that HTML needs escaped, so a page built without
        // escaping would differ from the expected source.
        MakeKind("PV1", "Осмотр <кошки> & кота", "doc_pv1", "E8000000-0000-4000-8000-000000000001");
        MakeKind("PV2", "Другой", "doc_pv2", "E8000000-0000-4000-8000-000000000002");
        const std::string c = std::string("'") + kClinic + "'";
        // Two documents belong to PV1 and the third to PV2, which must not appear in the list.
        Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, DatDoc) "
             "values (" +
             c + ", N'PV-0001', N'PV1', '20260305 10:00'), (" + c +
             ", N'PV-0002', N'PV1', '20260306 11:00'), (" + c + ", N'PV-0003', N'PV2', '20260306 12:00')");
    }
};

TEST_F(ObjectListPreviewTest, TheKindsDocumentsAreListedAndShownAsPages) {
    vcl::TForm window(nullptr);
    window.SetClientWidth(1000);
    window.SetClientHeight(640);
    auto* list = new Tfr_objlistsee(&window);
    list->SetParent(&window);
    list->SetAlign(vcl::alClient);
    list->SetRemoteServer(&connection);
    list->KindCode = "PV1";
    window.Show();

    // An old page is put in first, so that the empty source after loading shows that the button
    // cleared it.
    list->Preview->LoadString("<p>old</p>", Tfr_objlistsee::kPreviewBase);
    vcl::FindAs<vcl::TButton>(*list, "btLoadDocuments")->Click();
    std::vector<std::string> codes;
    for (list->Documents().First(); !list->Documents().Eof(); list->Documents().Next())
        codes.push_back(list->Documents().FieldByName("DOCUM_CODE").AsString());
    // Sorted here because the order of the list is not what this test fixes.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"PV-0001", "PV-0002"}));
    EXPECT_EQ(list->Preview->MainFrameSource(), "");

    vcl::TDialogScript script; // no error box
    for (list->Documents().First(); list->Documents().FieldByName("DOCUM_CODE").AsString() != "PV-0002";)
        list->Documents().Next();
    vcl::FindAs<vcl::TButton>(*list, "btShowPage")->Click();
    // The stored 6 March 11:00 appears as a date without its time.
    EXPECT_EQ(list->Preview->MainFrameSource(), "<html><head><meta charset=\"utf-8\"></head><body><h3>Осмотр "
                                                "&lt;кошки&gt; &amp; кота</h3><p>06.03.2026"
                                                "</p></body></html>");
    // Emptied again, so the date found below must come from the double click and not from the
    // button before it.
    list->Preview->LoadString("", Tfr_objlistsee::kPreviewBase);
    vcl::FindAs<vcl::TDBGridEh>(*list, "gridDocuments")->DblClick();
    EXPECT_NE(list->Preview->MainFrameSource().find("06.03.2026"), std::string::npos);
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
