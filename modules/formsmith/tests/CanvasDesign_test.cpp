// The page canvas of second-version kinds with the designer's option: elements movable and unbound, and
// the layout saved where each panel stands now, into the page's element rows and the field descriptions.

#include "FormsmithFixture.h"

#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/foundation/Elements.h"
#include "common/foundation/TmySQL_Work.h"

#include "vcl/ComCtrls.h"

namespace {

constexpr const char* kPage = "E5000000-0000-4000-8000-000000000002";

class CanvasDesignTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("CV1", "Холст", "doc_cv1", "E5000000-0000-4000-8000-000000000001");
        Exec(std::string("insert into dbo.cfg_doc_page_elements (id_row, hh_doc_code, idPageDocument, isDivCaption, "
                         "id_element, idTypeElement, hh_discrfield, idPosition, hh_namefield, xLeftElement, xTopElement, "
                         "xEditWidth, xEditHeight) values "
                         "(newid(), N'CV1', '") + kPage + "', 0, null, 1, N'Температура', 1, N'TEMPERATURE', 10, 40, 60, 21), "
             "(newid(), N'CV1', '" + kPage + "', 0, null, 2, N'Анамнез', 2, N'ANAMNESIS', 10, 80, 200, 60), "
             "(newid(), N'CV1', '" + kPage + "', 1, N'div-a', null, N'Показатели', 1, null, 300, 10, 250, null)");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD) values (N'CV1', N'TEMPERATURE', "
             "N'Температура')");
    }
};

TEST_F(CanvasDesignTest, ElementsMoveAndTheirPlacesAreSaved) {
    vcl::TForm form(nullptr);
    auto* canvas = new common::Tmkrt_CatalogEditDocumenta(&form);
    canvas->SetParent(&form);
    canvas->Worker().SetRemoteServer(&connection);
    canvas->DesignMode = true;
    canvas->HhDocCode = "CV1";
    auto* pages = new vcl::TPageControl(&form);
    pages->SetParent(&form);
    auto* sheet = new vcl::TTabSheet(pages);
    sheet->SetPageControl(pages);
    canvas->BuildPage(kPage, *sheet);
    form.Show();
    ASSERT_EQ(canvas->Components().Count(), 2);
    common::TDocComponent* temperature = canvas->Components().GetItem(0);
    ASSERT_EQ(temperature->DataField, "TEMPERATURE");
    ASSERT_TRUE(temperature->Editor);
    EXPECT_TRUE(temperature->Movable());
    EXPECT_TRUE(temperature->Editor->Movable());

    // dropped elsewhere, its editor made wider
    temperature->Editor->SetBounds(140, 55, temperature->Editor->Width(), temperature->Editor->Height());
    temperature->SetEditWidth(90);
    canvas->SaveLayout();
    EXPECT_EQ(canvas->Worker().ErrorCount(), 0);
    EXPECT_EQ(Rows("select hh_namefield, xLeftElement, xTopElement, xEditWidth, xEditHeight from dbo.cfg_doc_page_elements "
                   "where hh_doc_code = N'CV1' and isDivCaption = 0 order by idPosition"),
              (std::vector<std::string>{"TEMPERATURE|140|55|90|21",
                                        "ANAMNESIS|" + std::to_string(canvas->Components().GetItem(1)->Editor->Left()) +
                                            "|80|200|60"}));
    EXPECT_EQ(Rows("select xLeftElement, xTopElement, xEditWidth, xEditHeight from dbo.cfg_MKUSER_GLOBAL where "
                   "HH_DOC_CODE = N'CV1'"),
              std::vector<std::string>{"140|55|90|21"});
    // the DIV's place is not saved here
    EXPECT_EQ(Rows("select xLeftElement, xTopElement from dbo.cfg_doc_page_elements where hh_doc_code = N'CV1' and "
                   "isDivCaption = 1"),
              std::vector<std::string>{"300|10"});
}

} // namespace
