/*
 * Checks a settings frame built without its own data: how its three groups are laid out and bound,
 * and how its post methods treat the datasets behind them. The default and the fixed-price lookup
 * bind the same field name through separate data sources, so each can be posted independently. The
 * second test supplies two in-memory datasets and moves them between browse, edit and insert
 * before calling the post methods. A post must go only to its own dataset and do nothing when none
 * is attached.
 */
#include "common/frames/Tfr_cfgsEData.h"

#include "common/frames/TCheckDataList.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using common::Tfr_cfgsEData;

void OpenValues(data::TClientDataSet& ds) {
    // Width 38 holds a GUID in braces exactly: 36 characters plus the two braces.
    ds.FieldDefs().Add("ValueParam", data::TFieldType::ftString, 38);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("ValueParam").SetAsString("{A0000000-0000-0000-0000-00000000000A}");
    ds.Post();
}

TEST(CfgsEDataTest, ThePanelsAndTheCheckListWhereTheEditorPutsThem) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_cfgsEData(&form);
    EXPECT_EQ(frame->gbDefault->Caption(), "Значение по умолчанию");
    EXPECT_EQ(frame->gbValues->Caption(), "Список доступных значений");
    EXPECT_EQ(frame->gbFixPrice->Caption(), "Контроль фиксированных цен");
    EXPECT_EQ(frame->CheckDataList->Parent(), frame->gbValues);
    EXPECT_EQ(frame->CheckDataList->Left(), 16);
    EXPECT_EQ(frame->CheckDataList->Top(), 24);
    EXPECT_EQ(frame->CheckDataList->Width(), 265);
    EXPECT_EQ(frame->CheckDataList->Height(), 145);
    EXPECT_EQ(frame->lcbDefault->KeyField(), "idCategor");
    EXPECT_EQ(frame->lcbFixPrice->KeyField(), "idYesNo");
    EXPECT_EQ(frame->lcbDefault->DataField(), "ValueParam");
    EXPECT_EQ(frame->lcbDefault->ListSource(), frame->dsCategors);
    EXPECT_EQ(frame->lcbFixPrice->ListSource(), frame->dsYesNo);
    EXPECT_EQ(frame->lcbDefault->DataSource(), frame->dsDefault);
    EXPECT_EQ(frame->lcbFixPrice->DataSource(), frame->dsFixPrice);
    EXPECT_EQ(frame->lcbFixPrice->DataField(), "ValueParam");
}

// Each post writes its own dataset only when that one is being edited or inserted.
TEST(CfgsEDataTest, EachPostWritesOnlyItsOwnDatasetAndOnlyWhileItIsEdited) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_cfgsEData(&form);
    data::TClientDataSet defaults, fixPrice;
    OpenValues(defaults);
    OpenValues(fixPrice);
    frame->dsDefault->SetDataSet(&defaults);
    frame->dsFixPrice->SetDataSet(&fixPrice);

    frame->PostDefault(); // browsing: nothing to post
    frame->PostFixedPrice();
    EXPECT_EQ(defaults.State(), data::TDataSetState::dsBrowse);

    defaults.Edit();
    defaults.FieldByName("ValueParam").SetAsString("{B0000000-0000-0000-0000-00000000000B}");
    // The append leaves both datasets with pending changes, so the next call shows which of them
    // it posts.
    fixPrice.Append();
    frame->PostFixPriceData();
    EXPECT_EQ(defaults.State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(fixPrice.State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(fixPrice.RecordCount(), 2);
    frame->PostMainData();
    EXPECT_EQ(defaults.State(), data::TDataSetState::dsBrowse);
    EXPECT_EQ(defaults.FieldByName("ValueParam").AsString(), "{B0000000-0000-0000-0000-00000000000B}");

    // Without datasets both do nothing.
    frame->dsDefault->SetDataSet(nullptr);
    // The datasets are declared after the form and so are destroyed before it; detached here, the
    // frame no longer points at them by then.
    frame->dsFixPrice->SetDataSet(nullptr);
    frame->PostDefault();
    frame->PostFixedPrice();
}

} // namespace
