// The stock's executor operations over the real server in-process: a terminal file stored as Windows-1251
// bytes (and nothing for another mode), an XML text handed to its procedure, a refused procedure collected.

#include "common/foundation/TmySQL_WorkStock.h"

#include "common/tests/DataSetRows.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

namespace {

using common::testing::ExecutorTest;
using common::testing::Rows;

class StockWorkTest : public ExecutorTest {
protected:
    std::vector<std::string> Select(const std::string& sql, const std::vector<std::string>& fields) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clCheck", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return Rows(ds, fields);
    }
};

TEST_F(StockWorkTest, SaveTempFileStoresTheTextAsWindows1251OnlyInMode1) {
    vcl::TDialogScript script;
    const std::string id = "{0B8E7A51-55A6-4E38-9C7B-000000000001}";
    common::SaveTempFile(*work, "ignored", "idDMFile", "Бинт;2\r\nВата;5", "valueDMFile", 1, id);
    EXPECT_EQ(work->GetErrorText(), "");
    data::TClientDataSet ds;
    work->OpenQuery("select valueDMFile from tmp_DM_Files", "clCheck", ds);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.Fields()[0].AsBytes(), rtl::Utf8ToCp1251("Бинт;2\r\nВата;5"));

    // another mode opens the row and writes nothing
    common::SaveTempFile(*work, "ignored", "idDMFile", "x", "valueDMFile", 2, "{0B8E7A51-55A6-4E38-9C7B-000000000002}");
    EXPECT_EQ(Select("select count(*) n from tmp_DM_Files", {"n"}), (std::vector<std::string>{"1"}));
    // an id with a quote stays a literal: the statement fails into the error list, no box
    common::SaveTempFile(*work, "ignored", "idDMFile", "x", "valueDMFile", 1, "x' or 1=1 --");
    EXPECT_NE(work->GetErrorText(), "");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Select("select count(*) n from tmp_DM_Files", {"n"}), (std::vector<std::string>{"1"}));
}

TEST_F(StockWorkTest, LoadProcXMLStoresTheTextAndRunsItsProcedure) {
    vcl::TDialogScript script;
    const std::string id = "{0B8E7A51-55A6-4E38-9C7B-000000000003}";
    common::LoadProcXML(*work, "<Файл Ид='1'/>", id, "pr_clxmlcode");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Select("select str_xml_value, case when dtupdate is null then 0 else 1 end taken from tmpsys_xmlProcs",
                     {"str_xml_value", "taken"}),
              (std::vector<std::string>{"<Файл Ид='1'/>|1"}));
    EXPECT_GE(connection.proxy->CountOf("MakeProviderR"), 1);
}

TEST_F(StockWorkTest, LoadProcXMLOffersTheErrorsWhenTheProcedureRefuses) {
    // an id that is no key: the text cannot be stored and the procedure refuses it; the errors are offered
    vcl::TDialogScript script;
    script.Answer("Показать текст ошибки", vcl::mrNo);
    common::LoadProcXML(*work, "<b/>", "not a key", "pr_clxmlcode");
    EXPECT_EQ(script.Problems(), "");
    EXPECT_NE(work->GetErrorText(), "");
    EXPECT_EQ(Select("select count(*) n from tmpsys_xmlProcs", {"n"}), (std::vector<std::string>{"0"}));
}

} // namespace
