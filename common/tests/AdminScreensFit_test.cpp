// Under the real fonts the small reference screens of both windows show their captions whole. With
// CORVALT_SCREENSHOTS=<dir> each is also saved as a picture there.

#include "common/admin/AdminScreens.h"
#include "common/admin/Blanks.h"
#include "common/admin/Loyalty.h"
#include "common/admin/Templates.h"

#include "common/entry/FrameMakers.h"
#include "common/tests/ExecutorFixture.h"

#include "print/Render.h"
#include "textfit/TextFit.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class AdminScreensFitTest : public common::testing::ExecutorTest {
protected:
    textfit::RealFonts fonts;

    void Check(vcl::TControl& screen, const std::string& name) {
        SCOPED_TRACE(name);
        screen.Show();
        const auto report = textfit::CutCaptions(screen);
        EXPECT_EQ(textfit::Describe(report.cut), "");
        if (const char* dir = std::getenv("CORVALT_SCREENSHOTS"))
            print::RenderPng(screen.PaintToOps(), screen.Width(), screen.Height(), 96, 96,
                             (std::filesystem::path(dir) / (name + ".png")).string());
    }
};

TEST_F(AdminScreensFitTest, EveryScreenShowsItsCaptionsWhole) {
    Exec("insert into dbo.BB_BLSER (nser, dtreg, tircount, ncount) values (N'АБ', '20260305', 500, 0)");
    Exec("insert into dbo.SPMK_SKIDS (namesk, vcount, usTime) values (N'Пенсионная', 5, 1)");
    Exec("insert into dbo.mk_mailset (nampar, ruspar, valuepar) values (N'SMTP', N'Сервер исходящей почты', N'smtp')");
    common::RegisterAdminScreens();
    for (const char* name : {"Tfr_newblanks", "TFrBlankKvoFin", "Tfr_userskid", "Tfr_userbonus", "Tfr_useraction",
                             "Tfr_listshablons", "Tfr_listshablonsdocum", "Tfr_mailset"}) {
        vcl::TForm form(nullptr);
        form.SetBounds(0, 0, 1000, 560);
        common::TFrameContext context;
        context.Server = &connection;
        auto* frame = common::FindFrameMaker("steward", name)(form, context);
        ASSERT_TRUE(frame) << name;
        Check(form, name);
    }
    vcl::TForm dialogForm(nullptr);
    new common::Tfr_blsakas(&dialogForm);
    Check(dialogForm, "Tfr_blsakas");
    vcl::TForm propForm(nullptr);
    auto* props = new common::Tfr_propset(&propForm);
    props->RemoteServer = &connection;
    props->LoadPeriods();
    Check(propForm, "Tfr_propset");
}

} // namespace
