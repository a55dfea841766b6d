// Under the real fonts the e-invoice import's screens show their captions whole: the import in a window
// of its own size (receipt and write-off), with its price and log panels, and the stored XML files.

#include "StoreroomFixture.h"

#include "modules/storeroom/exchange/ExchangePanels.h"
#include "modules/storeroom/exchange/Tfr_xml_nakladn.h"

#include "textfit/TextFit.h"

#include "vcl/VendorClasses.h"

namespace {

class ExchangeScreensFitTest : public storeroom::testing::StoreroomTest {
protected:
    static std::string Cut(const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); }
};

TEST_F(ExchangeScreensFitTest, TheImportAndItsPanelsShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    vcl::TForm form(nullptr);
    auto* frame = new storeroom::Tfr_xml_nakladn(&form);
    frame->SetServer(&connection);
    frame->IdGlobalClinic = kClinic;
    form.Show();
    EXPECT_EQ(form.ClientWidth(), 1000 + 20);
    EXPECT_EQ(Cut(form), "") << "receipt";
    EXPECT_TRUE(frame->pnlPostav->Visible());
    frame->IsWriteOff = true;
    frame->ApplyDocumentKind();
    EXPECT_EQ(frame->btnCreate->Caption(), "Создание накладной расхода");
    EXPECT_FALSE(frame->pnlPostav->Visible());
    EXPECT_EQ(Cut(form), "") << "write-off";

    frame->LogPanel->SetVisible(true);
    EXPECT_EQ(Cut(*frame->LogPanel), "") << "log";
    frame->LogPanel->SetVisible(false);
    frame->PricePanel->SetVisible(true);
    EXPECT_EQ(Cut(*frame->PricePanel), "") << "prices";

    vcl::TForm files(nullptr);
    files.SetBounds(0, 0, 700, 400);
    auto* list = new storeroom::Tmk_xmlDataListFiles(&files);
    list->SetParent(&files);
    list->SetAlign(vcl::alClient);
    files.Show();
    EXPECT_EQ(Cut(files), "") << "stored files";
}

} // namespace
