#pragma once
// The price list frame over the real server in-process on a copy of the reference database, with a
// small price list of the clinic: the groups "Терапия" and "Хирургия" (with the child "Полостные") and
// three services of "Терапия" made to meet the marks and colour rules, one service of another clinic.

#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"

#include "common/frames/TvxDataTreeView.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/TreeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace steward::testing {

class PriceListTest : public common::testing::ExecutorTest {
protected:
    static constexpr const char* kOtherClinic = "{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B70}";
    // the services' global keys
    static constexpr const char* kExam = "{5C1A0001-0000-4000-8000-000000000001}";       // "Осмотр"
    static constexpr const char* kVaccine = "{5C1A0001-0000-4000-8000-000000000002}";    // "Вакцинация"
    static constexpr const char* kCleaning = "{5C1A0001-0000-4000-8000-000000000003}";   // "Чистка д'Артаньяна"
    static constexpr const char* kForeign = "{5C1A0001-0000-4000-8000-000000000004}";    // another clinic's
    std::unique_ptr<vcl::TForm> form;
    Tfr_uslugiPriceWork* frame = nullptr;

    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
             "ID_SVC_SERVICES_P, NameServices, CodeServicesFull, DescrServices) values "
             "(9101, NEWID(), " + c + ", 1, NULL, N'Терапия', N'T', N'терапевтические'), "
             "(9102, NEWID(), " + c + ", 1, NULL, N'Хирургия', N'X', NULL), "
             "(9103, NEWID(), " + c + ", 1, 9102, N'Полостные', NULL, NULL), "
             "(9104, NEWID(), '" + kOtherClinic + "', 1, NULL, N'Чужая группа', NULL, NULL)");
        const std::string yesterday = rtl::FormatDateTime("yyyymmdd", rtl::IncDay(rtl::Date(), -1));
        const std::string today = rtl::FormatDateTime("yyyymmdd", rtl::Date());
        Exec("insert into dbo.SVC_SERVICES (ID_SVC_SERVICES, gl_id_svc_services, idglobal_clinic, kind, "
             "ID_SVC_SERVICES_P, NameServices, CodeServicesFull, DTBEG, DTEND, PriceWork, PriceMaterials, PriceOther, "
             "PriceServices, KofMaterials, isCalcSumWrk, IsCommon, isLabDocServ, isHaveStatus, useUDSCanSpis, "
             "idTypeChangePriceWrk, id_LIBFPTR_PARAM_TAX_TYPE) values "
             "(9111, '" + std::string(kExam) + "', " + c + ", 0, 9101, N'Осмотр', N'T-1', NULL, NULL, 100, 50, 0, 150, "
             "1, 0, 0, 0, 0, 0, 0, 5), "
             "(9112, '" + std::string(kVaccine) + "', " + c + ", 0, 9101, N'Вакцинация', N'T-2', '20200101', '" +
             yesterday + "', -10, 0, 5, -5, 0, 1, 1, 0, 0, 0, NULL, NULL), "
             "(9113, '" + std::string(kCleaning) + "', " + c + ", 0, 9101, N'Чистка д''Артаньяна', N'T-3', '" + today +
             "', NULL, 30, 0, 0, 30, 0, 0, 1, 1, 1, 1, 1, 0), "
             "(9114, '" + std::string(kForeign) + "', '" + kOtherClinic + "', 0, 9101, N'Осмотр чужой', N'T-9', NULL, "
             "NULL, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, NULL, NULL)");
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_uslugiPriceWork(form.get());
        frame->SetServer(&connection);
        connection.proxy->commandTexts.clear();
    }
    void TearDown() override {
        form.reset();
        ExecutorTest::TearDown();
    }
    data::TClientDataSet& List() { return *frame->clLoadData; }
    std::vector<std::string> Column(const char* name) {
        std::vector<std::string> v;
        auto& ds = List();
        if (!ds.Active()) return v;
        const int recNo = ds.RecNo();
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(name).AsString());
        if (recNo > 0) ds.SetRecNo(recNo);
        return v;
    }
    std::vector<std::string> GridFields() {
        std::vector<std::string> v;
        for (int i = 0; i < frame->DBGridEh1->ColumnCount(); ++i) v.push_back(frame->DBGridEh1->Columns(i).FieldName());
        return v;
    }
    vcl::TTreeNode* Node(const std::string& caption) {
        for (vcl::TTreeNode* n = frame->GroupsTree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == caption) return n;
        return nullptr;
    }
    // Selects the group and shows its entries, as a click on the tree does.
    void ShowGroup(const std::string& caption) {
        vcl::TTreeNode* n = Node(caption);
        ASSERT_NE(n, nullptr) << caption;
        frame->GroupsTree->SetSelected(n);
        frame->ShowSelectedGroup();
    }
    // Moves to the row of the service by name.
    void GoTo(const std::string& name) {
        auto& ds = List();
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("NameServices").AsString() == name) return;
        FAIL() << "no row " << name;
    }
    // Marks the rows of the names, in the list's order.
    void Mark(const std::vector<std::string>& names) {
        for (const auto& name : names) {
            GoTo(name);
            frame->ToggleServiceSelection();
        }
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clPriceListProbe", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Fields()[0].AsString();
    }
    std::string LastCommand() const {
        return connection.proxy->commandTexts.empty() ? std::string() : connection.proxy->commandTexts.back();
    }
    // The command texts since the last clear that hold the text.
    int CommandsWith(const std::string& text) const {
        int n = 0;
        for (const auto& c : connection.proxy->commandTexts)
            if (c.find(text) != std::string::npos) ++n;
        return n;
    }
};

} // namespace steward::testing
