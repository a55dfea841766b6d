/*
 * Shows one moment in a date editor and a time editor inside a form panel, then joins the two
 * readings and expects the same moment back.
 */
#include "common/foundation/Tfr_EditData.h"

#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "rtl/DateTime.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(EditDataTest, AMomentShownInBothEditorsReadsBackUnchanged) {
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto* panel = new common::TmkS_CustomFormPanel(&form);
    panel->SetPanelSize(300, 150);
    auto* frame = new common::Tfr_EditData(panel->Form());
    EXPECT_EQ(frame->Parent(), panel->Form());
    EXPECT_EQ(frame->Align(), vcl::alClient);
    EXPECT_EQ(frame->RzLabel1->Caption(), "Дата и время");

    const rtl::TDateTime moment = rtl::EncodeDateTime(2026, 3, 5, 10, 30, 0, 0);
    frame->cxDateEdit1->SetDateTime(moment);
    frame->cxTimeEdit1->SetDateTime(moment);
    // The date counts whole days and the time is a fraction of a day, so adding them restores the
    // moment: 10:30 is 10.5 / 24 = 0.4375.
    const rtl::TDateTime read = rtl::TDateTime(frame->cxDateEdit1->Date().Value() + frame->cxTimeEdit1->Time().Value());
    EXPECT_EQ(rtl::DateTimeToStr(read), rtl::DateTimeToStr(moment));
    EXPECT_NEAR(read.Value(), moment.Value(), 1e-9);
}

} // namespace
