// The WhatsApp page of the system settings: the templates panel and its list edited only, a template with
// line breaks and apostrophes written back unchanged, the gateway's cabinet and sign-up pages handed to
// the desktop (a recording handler) at the installation's host, over the application server in-process
// on the reference database with scripted dialogs.

#include "modules/steward/settings/SystemSettings.h"
#include "modules/steward/settings/WhatsAppSettings.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "ScreenFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "os/Process.h"
#include "os/TRegistry.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using steward::Tfr_LK_Meesanges;

class WhatsAppSettingsTest : public steward::testing::ScreenTest {
protected:
    WhatsAppSettingsTest() : ScreenTest(1280, 760) {}
    std::vector<std::string> opened;
    bool openSucceeds = true;
    os::DesktopHandler previous;

    void SetUp() override {
        ScreenTest::SetUp();
        previous = os::SetDesktopHandler([this](const std::string& target) {
            opened.push_back(target);
            return openSucceeds;
        });
        Exec("insert into dbo.tmp_whatsShablones (idKindDo, NameKindDo, txtWhatsAppShablone) values "
             "(1, N'RECORD', N'Вы записаны на {date}'), (2, N'REMIND', N'Напоминаем о визите')");
    }
    void TearDown() override {
        os::SetDesktopHandler(previous);
        ScreenTest::TearDown();
    }
    steward::Tfr_FormSystemSettings* OpenWindow() {
        auto* frame = new steward::Tfr_FormSystemSettings(window.get());
        frame->SQLWork->SetRemoteServer(&connection);
        frame->Start();
        frame->BuildPages();
        return frame;
    }
    std::string Template(int id) {
        data::TClientDataSet ds;
        work->OpenQuery("select txtWhatsAppShablone from dbo.tmp_whatsShablones where idKindDo=" + std::to_string(id),
                        "clTemplate", ds);
        return ds.IsEmpty() ? "<none>" : ds.Fields()[0].AsString();
    }
};

TEST_F(WhatsAppSettingsTest, TheTemplatesPanelOpensOnItsButtonOverTheLoadedList) {
    auto* settings = OpenWindow();
    ASSERT_NE(settings->WhatsAppPage, nullptr);
    auto& page = *settings->WhatsAppPage;
    auto& panel = *page.Templates;
    EXPECT_FALSE(panel.Visible());
    EXPECT_EQ(panel.Parent(), page.RzPanel1);
    EXPECT_EQ(panel.Width(), 600);
    EXPECT_EQ(panel.Height(), 400);
    EXPECT_EQ(panel.Form()->FormCaption(), "Шаблоны для WhatsApp сообщений ");
    auto& list = *panel.List;
    EXPECT_EQ(list.CurrentDataSet()->RecordCount(), 2) << "loaded as the page was built";
    EXPECT_EQ(list.DBGridEh1->Columns(0).TitleCaption(), "Код действия");
    EXPECT_EQ(list.DBGridEh1->Columns(0).Width(), 120);
    EXPECT_EQ(list.DBGridEh1->Columns(1).TitleCaption(), "Текст шаблона");
    EXPECT_EQ(list.DBGridEh1->Columns(1).Width(), 250);
    EXPECT_FALSE(list.RzToolButton1->Visible());
    EXPECT_FALSE(list.RzToolButton3->Visible());
    page.RzButton2->Click();
    EXPECT_TRUE(panel.Visible());
}

TEST_F(WhatsAppSettingsTest, ATemplateIsEditedOnlyAndKeepsItsLineBreaksAndApostrophes) {
    auto* settings = OpenWindow();
    auto& list = *settings->WhatsAppPage->Templates->List;
    list.CurrentDataSet()->First(); // RECORD
    list.RzToolButton2->Click();
    ASSERT_TRUE(list.rzEditPanel->Visible());
    ASSERT_EQ(list.clEditData->RecordCount(), 1);
    EXPECT_EQ(connection.proxy->commandTexts.back(),
              "declare @idkey int;\r\nset @idkey=1;\r\nexec dbo.pr_sel_bykey_tmp_whatsShablones @idkey;\r\n");
    auto* memo = vcl::FindAs<vcl::TRzDBMemo>(*list.Editor, "RzDBMemo1");
    EXPECT_EQ(memo->Lines().Text(), "Вы записаны на {date}\r\n");
    const std::string text = "Здравствуйте, {client}!\r\nЖдём вас в клинике \"O'Neil\"\r\n\r\nДо встречи";
    list.clEditData->Edit();
    list.clEditData->FieldByName("txtWhatsAppShablone").SetAsString(text);
    list.RzButton1->Click();
    EXPECT_FALSE(list.rzEditPanel->Visible());
    EXPECT_EQ(Template(1), text);
    EXPECT_EQ(Template(2), "Напоминаем о визите");
    EXPECT_EQ(list.CurrentDataSet()->FieldByName("txtWhatsAppShablone").AsString(), text) << "shown again";
    list.RzToolButton2->Click();
    EXPECT_EQ(list.clEditData->FieldByName("txtWhatsAppShablone").AsString(), text);
    list.RzButton2->Click();

    // the insert and delete keys do nothing
    const auto sent = connection.proxy->commandTexts.size();
    for (int key : {vcl::VK_INSERT, vcl::VK_DELETE}) list.GridKeyUp(list.DBGridEh1, key, {});
    EXPECT_EQ(connection.proxy->commandTexts.size(), sent);
    EXPECT_FALSE(list.rzEditPanel->Visible());
    EXPECT_EQ(list.CurrentDataSet()->RecordCount(), 2);
}

TEST_F(WhatsAppSettingsTest, TheCabinetButtonsOpenTheGatewaysPagesAtTheInstallationsHost) {
    auto* settings = OpenWindow();
    auto& page = *settings->WhatsAppPage;
    page.RzButton1->Click();
    page.tzBtnRegParlo->Click();
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(steward::kCabinetHostKey, true));
        reg.WriteString(steward::kCabinetHostValue, " cabinet.clinic-gateway.example ");
    }
    page.RzButton1->Click();
    // the desktop cannot open it: nothing is reported
    openSucceeds = false;
    page.tzBtnRegParlo->Click();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://whatsapp-gateway.example/login",
                                                "https://whatsapp-gateway.example/signmeup",
                                                "https://cabinet.clinic-gateway.example/login",
                                                "https://cabinet.clinic-gateway.example/signmeup"}));
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(WhatsAppSettingsTest, ThePageAndItsPanelsShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    auto* settings = OpenWindow();
    settings->Pages().ShowByKey("{B4F70615-076B-4204-8C78-AF4873AF31B1}");
    auto& page = *settings->WhatsAppPage;
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(page).cut), "");
    page.RzButton2->Click();
    auto& list = *page.Templates->List;
    list.RzToolButton2->Click();
    ASSERT_TRUE(list.rzEditPanel->Visible());
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(page).cut), "");
}

} // namespace
