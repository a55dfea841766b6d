// Under the real fonts the rights screens show their captions whole: the group's rights window with each
// of its pages, the interface objects' tree with its editor and the icon table, and the list of
// reference books. With CORVALT_SCREENSHOTS=<dir> each screen is also saved as a picture there.

#include "modules/steward/tests/RightsFixture.h"

#include "modules/steward/access/RightsScreens.h"
#include "modules/steward/access/Tfr_MainDSP.h"
#include "modules/steward/access/Tfr_listprav.h"
#include "modules/steward/access/Tfrm_SpravList.h"

#include "common/entry/FrameMakers.h"

#include "print/Render.h"
#include "textfit/TextFit.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <cstdlib>
#include <filesystem>

namespace {

class AccessScreensFitTest : public steward::testing::RightsTest {
protected:
    textfit::RealFonts fonts;

    void Check(vcl::TControl& screen, const std::string& name) {
        SCOPED_TRACE(name);
        screen.SetBounds(0, 0, screen.Width(), screen.Height());
        screen.Show();
        const auto report = textfit::CutCaptions(screen);
        EXPECT_EQ(textfit::Describe(report.cut), "");
        if (const char* dir = std::getenv("CORVALT_SCREENSHOTS"))
            print::RenderPng(screen.PaintToOps(), screen.Width(), screen.Height(), 96, 96,
                             (std::filesystem::path(dir) / (name + ".png")).string());
    }
};

TEST_F(AccessScreensFitTest, TheRightsWindowAndItsPages) {
    Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME, SS_CAPTION, SS_DISCR) values (991, N'sp_fit', N'Книга', "
         "N'Справочник видов животных')");
    Exec("insert into dbo.MKN_MKOBJ (idmkobj, idmkobj_p, namemkobj, typemkobj) values "
         "('{00000000-0000-4000-8000-0000000000B1}', null, N'Группы пользователей', 0)");
    vcl::TForm form(nullptr);
    vcl::TImageList icons(nullptr);
    auto* window = new steward::Tfr_MainDSP(&form);
    window->RemoteServer = &connection;
    window->GroupId = group;
    window->Icons = &icons;
    Check(form, "rights-window");
    vcl::TDialogScript script;
    script.Answer(vcl::mrYes);
    for (auto* item : {window->N2, window->N3, window->N4}) {
        item->Click();
        Check(form, "rights-" + item->Name());
    }
}

TEST_F(AccessScreensFitTest, TheInterfaceObjectsAndTheReferenceBooks) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 800, 560);
    auto* tree = new steward::Tfr_listprav(&form);
    tree->RemoteServer = &connection;
    tree->LoadIcons();
    tree->LoadTree();
    Check(form, "interface-objects");

    Exec("update dbo.mkclasses set context = N'Окно администратора'");
    data::TClientDataSet row;
    row.SetProviderName("dsclMakeNewDat1");
    row.SetRemoteServer(&connection);
    row.SetCommandText("SELECT * FROM mkclasses WHERE IdObject=1 order by pnomber");
    row.Open();
    steward::Tfrb_classedit editor(nullptr);
    editor.SetDataSet(&row);
    editor.RemoteServer = &connection;
    editor.FillIcons();
    Check(editor, "object-editor");

    steward::Tfrb_IconMake icons(nullptr);
    icons.RemoteServer = &connection;
    icons.Load();
    Check(icons, "icon-table");

    vcl::TForm booksForm(nullptr);
    booksForm.SetBounds(0, 0, 800, 500);
    auto* books = new steward::Tfrm_SpravList(&booksForm);
    books->RemoteServer = &connection;
    books->LoadList();
    Check(booksForm, "reference-books");

    vcl::TForm groupsForm(nullptr);
    groupsForm.SetBounds(0, 0, 1000, 600);
    steward::RegisterRightsScreens();
    common::TFrameContext context;
    context.Server = &connection;
    context.GroupId = group;
    ASSERT_TRUE(common::FindFrameMaker("steward", "Tfr_listgroups")(groupsForm, context));
    Check(groupsForm, "user-groups");
}

} // namespace
