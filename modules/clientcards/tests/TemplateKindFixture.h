/*
 * Prepares a database in which one document kind is described wholly by configuration rows, for
 * tests that build pages from stored layouts. SetUp first lets the base fixture start the server,
 * then adds the tables, the kind, its book and finally the layout tree. The tree hangs together by
 * identifiers: a group names the kind as its parent and a page names its group, with an order
 * number among siblings. AddLayout stores each node, turning a layout text into the binary form,
 * and Value reads a single result back for checks.
 */
#pragma once
// A document kind with personal templates over the real server: the kind "TSH" (TNN "TSH", data table
// repl_doc_tsh with WEIGHT, NOTE, COLOR and PLACE), its two groups of pages ("Осмотр": "Общий" with
// bound editors and look-ups, "Кожа"; "Назначения": "Лечение"), a system book of number 7 (tst_colors)
// on COLOR, and the designer's tables where the database does not hold them yet.

#include "common/foundation/TmySQL_Work.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/ComponentStream.h"

#include <string>

namespace clientcards::testing {

// Root of the layout tree: it is the IDGUID of the kind's row and the parent of both groups, so
// the two uses must stay equal.
inline constexpr const char* kKindGuid = "{5E1F0000-0000-4000-8000-00000000C0DE}";
inline constexpr const char* kGroup1 = "{5E1F0000-0000-4000-8000-000000000A01}";
inline constexpr const char* kGroup2 = "{5E1F0000-0000-4000-8000-000000000A02}";
inline constexpr const char* kPage1 = "{5E1F0000-0000-4000-8000-000000000B01}";
inline constexpr const char* kPage2 = "{5E1F0000-0000-4000-8000-000000000B02}";
inline constexpr const char* kPage3 = "{5E1F0000-0000-4000-8000-000000000B03}";
inline constexpr const char* kTemplate = "{5E1F0000-0000-4000-8000-0000000000AA}";

// The first page's layout in the text form of a component stream. The four DataField names must
// match columns of repl_doc_tsh, or the editors would have nothing to bind to. Some positions are
// left out, so those controls keep their defaults.
const char* const kExamLayout = "object pnlExam: TRzPanel\n"
                                "  Width = 600\n"
                                "  object edWeight: TcxDBTextEdit\n"
                                "    DataBinding.DataField = 'WEIGHT'\n"
                                "  end\n"
                                "  object meNote: TcxDBMemo\n"
                                "    Top = 30\n"
                                "    DataBinding.DataField = 'NOTE'\n"
                                "  end\n"
                                "  object lcColor: TcxDBLookupComboBox\n"
                                "    Top = 120\n"
                                "    DataBinding.DataField = 'COLOR'\n"
                                "  end\n"
                                "  object lcPlace: TcxDBLookupComboBox\n"
                                "    Top = 150\n"
                                "    DataBinding.DataField = 'PLACE'\n"
                                "  end\n"
                                "  object lblWeight: TRzLabel\n"
                                "    Caption = 'Вес'\n"
                                "  end\n"
                                "end\n";

class TemplateKindTest : public common::testing::ExecutorTest {
protected:
    // The base SetUp must run first, because each statement below needs its connection. The test
    // data is added without checks for existing rows.
    void SetUp() override {
        common::testing::ExecutorTest::SetUp();
        // the designer's tables, where this database does not hold them yet
        Exec("if object_id(N'dbo.cfg_mkn_newmodel') is null create table dbo.cfg_mkn_newmodel (idf uniqueidentifier "
             "not null, idf_p uniqueidentifier null, namef nvarchar(150) null, id int null, dfmsee varbinary(max) null)");
        Exec("if object_id(N'dbo.cfg_MKUSER_GLOBAL') is null create table dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE "
             "nvarchar(10) null, HH_NAMEFIELD nvarchar(150) null, HH_SPR int null, IDSPR uniqueidentifier null)");
        Exec("if object_id(N'dbo.cfg_AA_SS_TABLES') is null create table dbo.cfg_AA_SS_TABLES (SPR_CODE int not null, "
             "SS_NAME nvarchar(128) null)");
        Exec("if object_id(N'dbo.cfg_MKUSER_SPRVAL') is null create table dbo.cfg_MKUSER_SPRVAL (IDSPR "
             "uniqueidentifier null, SPRVAL nvarchar(255) null)");
        // the sample kind: its data table, its groups and pages, a system book of number 7 on its COLOR
        Exec(std::string("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, idFormVersion, TNN, IDGUID, "
                         "mTableName) values (N'TSH', N'Осмотр по шаблону', 1, N'TSH', '") +
             kKindGuid + "', N'doc_tsh')");
        // Created without an existence check, unlike the designer's tables above, so SetUp needs a
        // database that does not hold it yet.
        Exec("create table dbo.repl_doc_tsh (idglobal_clinic uniqueidentifier not null, DOCUM_CODE nvarchar(50) not "
             "null, WEIGHT numeric(10, 3) null, NOTE nvarchar(max) null, COLOR int null, PLACE int null, rowguid "
             "uniqueidentifier null)");
        Exec("create table dbo.tst_colors (ID int, NAME nvarchar(50))");
        Exec("insert into dbo.tst_colors (ID, NAME) values (1, N'Рыжий'), (2, N'Чёрный')");
        // Has no NAME column and is registered under number 1, so taking the wrong book for COLOR
        // shows up at once.
        Exec("create table dbo.tst_wrong (ID int)");
        Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME) values (1, N'tst_wrong'), (7, N'tst_colors')");
        // Ties the field to its book by number: COLOR of TSH has HH_SPR 7, and SPR_CODE 7 leads to
        // tst_colors, where 1 reads "Рыжий".
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_SPR) values (N'TSH', N'COLOR', 7)");
        // Groups carry no layout of their own; they only give a caption, an order and a parent for
        // the pages.
        AddLayout(kGroup1, kKindGuid, "Осмотр", 1, "");
        AddLayout(kGroup2, kKindGuid, "Назначения", 2, "");
        AddLayout(kPage1, kGroup1, "Общий", 1, kExamLayout);
        AddLayout(kPage2, kGroup1, "Кожа", 2, "object pnlSkin: TRzPanel\nend\n");
        // A page without any layout, stored as null, stands beside the second page, whose layout
        // is an empty panel.
        AddLayout(kPage3, kGroup2, "Лечение", 1, "");
    }
    // Adds one node of the tree. An empty text marks a node without a layout.
    void AddLayout(const std::string& id, const std::string& parent, const std::string& caption, int order,
                   const std::string& text) {
        // The text becomes a binary component stream, is wrapped as a resource named MKKVO, and is
        // then written as a binary literal. An empty text gives the bare word null, which the
        // statement takes as SQL NULL.
        const std::string blob =
            text.empty() ? "null" : common::TmySQL_Work::BinaryLiteral(vcl::WrapResource("MKKVO", vcl::ObjectTextToBinary(text)));
        Exec("insert into dbo.cfg_mkn_newmodel (idf, idf_p, namef, id, dfmsee) values ('" + id + "', '" + parent +
             "', N'" + caption + "', " + std::to_string(order) + ", " + blob + ")");
    }
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clCheck", ds);
        EXPECT_EQ(work->GetErrorText(), "") << select;
        if (!ds.Active() || ds.IsEmpty()) return "<none>";
        return ds.Fields()[0].IsNull() ? "<null>" : ds.Fields()[0].AsString();
    }
};


} // namespace clientcards::testing
