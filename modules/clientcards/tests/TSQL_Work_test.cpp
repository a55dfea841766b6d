// Saving visit documents over the real server in-process: the batch of a row exactly, the literal of every
// type written through the engine and read back equal, the save, the edit and the reopening of a document,
// a failing batch that stops the save until the next Save, and the parameter lists by kind code beside the
// foundation's generic row operations.

#include "DocumentFixture.h"

#include "modules/clientcards/documents/TSQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using clientcards::TSQL_Work;
using data::TDataSetState;

// Fixture for the save tests. FilledDocument gives a document whose header and data row are still
// pending inserts, and ProcedureCalls counts the row procedures that have run since the texts were
// last taken.
class DocumentSaveTest : public clientcards::testing::DocumentTest {
protected:
    // The new document with every field of the data row filled.
    std::unique_ptr<clientcards::Tmkrt_Document> FilledDocument() {
        // NewDocument has to come first, because it prepares the data row that the assignments
        // below fill. Nothing is saved here, so the caller still decides when the first batch is
        // sent.
        auto doc = MakeDocument();
        doc->NewDocument();
        data::TClientDataSet& d = doc->DocumentData();
        d.FieldByName("TEMPERATURE").SetAsFloat(38.5);
        d.FieldByName("WEIGHT").SetAsFloat(12.25);
        // The quotes and the inner line break are there for the literal: quotes must come out
        // doubled, and the break must survive both the batch and the way back from the server.
        d.FieldByName("ANAMNESIS").SetAsString("ест 'плохо'\r\nпьёт много");
        d.FieldByName("COMPLAINT").SetAsString("д'Артаньян");
        d.FieldByName("IS_VACC").SetAsBoolean(true);
        d.FieldByName("ID_BREED").SetAsInteger(2);
        d.FieldByName("ID_APPETITE").SetAsInteger(1);
        d.FieldByName("DT_NEXT").SetAsDateTime(rtl::EncodeDateTime(2026, 12, 20, 10, 30, 0, 0));
        return doc;
    }
    // Counts insert and update calls alike, because the search stops at the prefix the two
    // procedure names share. Taking the texts also empties them, so a second call sees only what
    // ran in between: after the first save it gives 2, and after a save without edits 0.
    int ProcedureCalls() {
        int n = 0;
        for (const auto& t : TakeTexts())
            if (t.find("EXEC [dbo].[pr_cl_tab_") != std::string::npos) ++n;
        return n;
    }
};

// Builds the batches with a TSQL_Work set directly on the document's data row, so the text can be
// compared without a save. The insert and the update must share their declarations and values and
// differ only in the procedure they call.
TEST_F(DocumentSaveTest, TheDataRowsBatchExactly) {
    vcl::TDialogScript script;
    auto doc = FilledDocument();
    data::TClientDataSet& d = doc->DocumentData();
    // An emptied field has to be sent as NULL and not left out, which is why @p5 still has its set
    // line below.
    d.FieldByName("WEIGHT").Clear();
    // The five seconds show that the datetime literal keeps seconds: this value must come out as
    // '20261220 10:30:05'.
    d.FieldByName("DT_NEXT").SetAsDateTime(rtl::EncodeDateTime(2026, 12, 20, 10, 30, 5, 0));
    TSQL_Work work(nullptr);
    work.RemoteServer = &connection;
    work.KindCode = "EXM";
    // The table name ends the procedure name: doc_exam gives pr_cl_tab_ins_repl_doc_exam for the
    // insert and pr_cl_tab_upd_repl_doc_exam for the update.
    work.TableName = "doc_exam";
    work.SetDataSet(&d);
    const std::string clinic = kClinic;
    // The numbering follows the procedure's parameter list and not the order in which the fields
    // were filled. A change in that list moves every later number here, in the set lines and in
    // the call.
    const std::string declarations = "declare @p1 nvarchar(50);\r\ndeclare @p2 uniqueidentifier;\r\ndeclare @p3 varchar(13);\r\n"
                                     "declare @p4 numeric(5,1);\r\ndeclare @p5 float;\r\ndeclare @p6 nvarchar(max);\r\n"
                                     "declare @p7 nvarchar(500);\r\ndeclare @p8 bit;\r\ndeclare @p9 int;\r\n"
                                     "declare @p10 int;\r\ndeclare @p11 int;\r\ndeclare @p12 datetime;\r\n";
    // The literal depends on the declared type: text gets N'...' with quotes doubled, so
    // д'Артаньян becomes N'д''Артаньян', while numbers and bits stay bare. The nvarchar(max) memo
    // also gains a closing line break, which the nvarchar(500) text does not. @p10 is a field
    // FilledDocument leaves empty, so it goes as NULL.
    const std::string sets = "set @p1=N'101';\r\nset @p2='" + clinic + "';\r\nset @p3=N'K1';\r\nset @p4=38.5;\r\n"
                             "set @p5=NULL;\r\nset @p6=N'ест ''плохо''\r\nпьёт много\r\n';\r\nset @p7=N'д''Артаньян';\r\n"
                             "set @p8=1;\r\nset @p9=2;\r\nset @p10=NULL;\r\nset @p11=1;\r\nset @p12='20261220 10:30:05';\r\n";
    const std::string args = "@p1,@p2,@p3,@p4,@p5,@p6,@p7,@p8,@p9,@p10,@p11,@p12\r\n";
    EXPECT_EQ(work.MakeInsertSQL(), declarations + sets + "EXEC [dbo].[pr_cl_tab_ins_repl_doc_exam] " + args);
    EXPECT_EQ(work.MakeUpdateSQL(), declarations + sets + "EXEC [dbo].[pr_cl_tab_upd_repl_doc_exam] " + args);
    // the header's list by an empty kind code
    TSQL_Work header(nullptr);
    // The kind code stays empty for the header, and the parameter list is then the header's own,
    // so the table name alone tells which procedure is called.
    header.RemoteServer = &connection;
    header.TableName = "hh_history_documents";
    header.SetDataSet(&doc->HeaderData());
    const std::string batch = header.MakeInsertSQL();
    int declared = 0;
    // Restarting one character past the last hit keeps the loop moving without counting a
    // declaration twice.
    for (std::size_t at = batch.find("declare @p"); at != std::string::npos; at = batch.find("declare @p", at + 1))
        ++declared;
    EXPECT_EQ(declared, 25); // 19, and the vaccination, plan and feeding fields
    EXPECT_NE(batch.find("\r\nEXEC [dbo].[pr_cl_tab_ins_repl_hh_history_documents] @p1,"), std::string::npos);
    EXPECT_NE(batch.find("set @p1=N'101';"), std::string::npos);
    EXPECT_EQ(script.Problems(), "");
}

// Every type's literal, and the value it gives back when the engine runs it.
TEST_F(DocumentSaveTest, EveryTypesLiteralReadsBackEqual) {
    // Holds the one row whose fields are filled in turn. It stays a pending insert and is never
    // posted, so the test leaves the sample table as it was.
    data::TClientDataSet row;
    // The condition 1=0 brings the columns with their types but no rows, which is enough for
    // Insert to open an empty row.
    work->OpenQuery("select * from dbo.cl_editor_sample where 1=0", "clEdSampleRow", row);
    ASSERT_TRUE(row.Active());
    row.Insert();
    // One case per column: the column to fill, the type name handed to ParamValueSQL, the setter
    // and the literal expected. Some values are picked for their edge: 9007199254740993 is 2^53+1,
    // which a double cannot hold, so a detour through floating point would show. The money text
    // goes in with a comma and must come out with a point.
    struct Case {
        const char* field;
        const char* type;
        std::function<void(data::TField&)> set;
        const char* literal; // after "@p1="
    } cases[] = {
        {"id_sample", "uniqueidentifier", [](data::TField& f) { f.SetAsString("{0B0C6C77-6D3E-4B8A-9E1F-2A6F4C3D2E11}"); },
         "'{0B0C6C77-6D3E-4B8A-9E1F-2A6F4C3D2E11}'"},
        {"name_sample", "nvarchar", [](data::TField& f) { f.SetAsString("О'Брайен"); }, "N'О''Брайен'"},
        {"code_sample", "varchar", [](data::TField& f) { f.SetAsString("a'b"); }, "N'a''b'"},
        {"memo_sample", "text", [](data::TField& f) { f.SetAsString("a\r\nb"); }, "N'a\r\nb\r\n'"},
        {"is_active", "bit", [](data::TField& f) { f.SetAsBoolean(false); }, "0"},
        {"level_sample", "tinyint", [](data::TField& f) { f.SetAsInteger(200); }, "200"},
        {"rank_sample", "smallint", [](data::TField& f) { f.SetAsInteger(-300); }, "-300"},
        {"count_sample", "int", [](data::TField& f) { f.SetAsInteger(123456); }, "123456"},
        {"big_sample", "bigint", [](data::TField& f) { f.SetAsLargeInt(9007199254740993LL); }, "9007199254740993"},
        {"price_sample", "money", [](data::TField& f) { f.SetAsString("1234,5678"); }, "1234.5678"},
        {"weight_sample", "numeric", [](data::TField& f) { f.SetAsFloat(12.125); }, "12.125"},
        {"value_sample", "float", [](data::TField& f) { f.SetAsFloat(0.1); }, "0.1"},
        {"dt_sample", "datetime", [](data::TField& f) { f.SetAsDateTime(rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0)); },
         "'20260102 03:04:05'"},
        {"bytes_sample", "varbinary", [](data::TField& f) { f.SetAsBytes(std::string("\x01\xff", 2)); }, "0x01FF"},
        {"note_sample", "nvarchar", [](data::TField& f) { f.Clear(); }, "NULL"},
    };
    // This local hides the fixture's member of the same name, so the queries further down have to
    // say this->work to reach the server.
    TSQL_Work work(nullptr);
    work.SetDataSet(&row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        data::TField& field = row.FieldByName(c.field);
        c.set(field);
        // The parameter is looked up by its procedure name, "@" and the field name, while the
        // result is written for the batch name @p1. The returned text is the bare assignment, such
        // as @p1=200, and the caller puts "set" before it.
        const std::string set = work.ParamValueSQL(std::string("@") + c.field, "@p1", c.type);
        EXPECT_EQ(set, std::string("@p1=") + c.literal);
        // declared as the batch declares it, and read back
        std::string declared = c.type;
        // T-SQL allows no local variable of type text, so the memo is declared as nvarchar(max).
        if (declared == "text") declared = "nvarchar(max)";
        // A bare numeric means numeric(18,0), which would round 12.125 to 12; three decimals keep
        // it whole.
        if (declared == "numeric") declared = "numeric(12,3)";
        // Without a length these types hold a single character or byte in a declaration, so longer
        // values would be cut without an error.
        if (declared == "nvarchar" || declared == "varchar" || declared == "varbinary") declared += "(max)";
        data::TClientDataSet back;
        // The server itself parses the literal, assigns it and selects it back, so a literal that
        // looks right but is read differently fails here.
        this->work->OpenQuery("declare @p1 " + declared + ";\r\nset " + set + ";\r\nselect @p1 as v", "clEdLiteral", back);
        // Has to stop the test, because after an error there may be no field to read on the next
        // line.
        ASSERT_EQ(this->work->GetErrorText(), "");
        const data::TField& v = back.Fields()[0];
        if (field.IsNull()) {
            EXPECT_TRUE(v.IsNull());
        } else if (std::string(c.field) == "memo_sample") {
            // The memo literal carries one line break more than the field, so "a\r\nb" comes back
            // as "a\r\nb\r\n".
            EXPECT_EQ(v.AsString(), field.AsString() + "\r\n");
        } else if (std::string(c.field) == "id_sample") {
            // Only the letter case is levelled for the identifier; its digits and braces still
            // have to match.
            EXPECT_EQ(rtl::UpperCase(v.AsString()), field.AsString());
        } else {
            EXPECT_EQ(v.AsString(), field.AsString());
        }
    }
}

// Follows one document through insert, an update of each row on its own, and a reopening from the
// database. The steps build on each other: the values checked at the end are the first save's with
// the two later edits on top.
TEST_F(DocumentSaveTest, ADocumentIsSavedEditedAndReopened) {
    vcl::TDialogScript script;
    // A known text on the clipboard makes any write to it during the save visible.
    vcl::Clipboard().SetAsText("before");
    auto doc = FilledDocument();
    const std::string gl = doc->GetGlDocumCode();
    // Drops the texts gathered while the document was made, so the count below concerns the save
    // alone.
    TakeTexts();
    doc->Save();
    EXPECT_EQ(script.Problems(), "");
    // Two calls: one insert for the header and one for the data row.
    EXPECT_EQ(ProcedureCalls(), 2);
    EXPECT_EQ(doc->HeaderData().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(doc->DocumentData().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(vcl::Clipboard().AsText(), "before"); // no batch on the clipboard
    // a save without edits writes nothing
    doc->Save();
    EXPECT_EQ(ProcedureCalls(), 0);
    // an edit of the data row only: the data row's update, the header stays
    doc->DocumentData().Edit();
    doc->DocumentData().FieldByName("TEMPERATURE").SetAsFloat(37.9);
    doc->Save();
    // Kept in a variable because taking the texts empties them, and two checks need the same set.
    const auto texts = TakeTexts();
    EXPECT_GE(IndexOf(texts, "EXEC [dbo].[pr_cl_tab_upd_repl_doc_exam]"), 0);
    // IndexOf gives a negative number when no text matches, so this demands that no header update
    // was sent.
    EXPECT_LT(IndexOf(texts, "pr_cl_tab_upd_repl_hh_history_documents]"), 0);
    // the header's edit: its update with the operator and the time of the change
    doc->HeaderData().Edit();
    doc->HeaderData().FieldByName("IDPROGNOS").SetAsInteger(3);
    doc->Save();
    EXPECT_GE(IndexOf(TakeTexts(), "EXEC [dbo].[pr_cl_tab_upd_repl_hh_history_documents]"), 0);
    // The first document is gone before the second opens, so what is read below comes from the
    // database and not from rows still held in memory.
    doc.reset();

    auto again = MakeDocument("");
    again->DocumCode = "101";
    // The reopened document starts without a kind and knows only its number; the kind is looked up
    // from that, and must be set before OpenDocument.
    again->DocKind = again->fn_get_hh_doc_code();
    EXPECT_EQ(again->DocKind, "EXM");
    again->OpenDocument();
    EXPECT_EQ(script.Problems(), "");
    data::TClientDataSet& h = again->HeaderData();
    EXPECT_EQ(h.FieldByName("IDKart_P").AsString(), "K1");
    EXPECT_EQ(h.FieldByName("idOperator").AsInteger(), 42);
    EXPECT_EQ(h.FieldByName("IDPROGNOS").AsInteger(), 3);
    EXPECT_EQ(h.FieldByName("NameOperator").AsString(), "Иванова И.И.");
    // Nothing in this test sets the time of the last edit, so a value here comes from the saving
    // itself.
    EXPECT_FALSE(h.FieldByName("dtLastEdit").IsNull());
    EXPECT_EQ(again->GetGlDocumCode(), gl);
    data::TClientDataSet& d = again->DocumentData();
    EXPECT_EQ(d.State(), TDataSetState::dsBrowse);
    // 37.9 is the edited value. The weight below was not touched by the edit, yet the update sends
    // the whole row, so it must come through unchanged.
    EXPECT_EQ(d.FieldByName("TEMPERATURE").AsFloat(), 37.9);
    EXPECT_EQ(d.FieldByName("WEIGHT").AsFloat(), 12.25);
    // The memo was written twice, by the insert and again by the update of the whole row, and
    // still ends with a single added line break.
    EXPECT_EQ(d.FieldByName("ANAMNESIS").AsString(), "ест 'плохо'\r\nпьёт много\r\n");
    EXPECT_EQ(d.FieldByName("COMPLAINT").AsString(), "д'Артаньян");
    EXPECT_TRUE(d.FieldByName("IS_VACC").AsBoolean());
    EXPECT_EQ(d.FieldByName("ID_BREED").AsInteger(), 2);
    // Compared as formatted text, so a rounding difference in the floating-point date cannot fail
    // the check.
    EXPECT_EQ(rtl::FormatDateTime("yyyymmdd hh:nn:ss", d.FieldByName("DT_NEXT").AsDateTime()), "20261220 10:30:00");
    // the reopened pages show the row
    EXPECT_EQ(again->Pages().Count(), 4);
    EXPECT_EQ(PageControl<vcl::TcxDBLookupComboBox>(*again, 0, "lcBreed")->Text(), "Такса");
    EXPECT_TRUE(PageControl<vcl::TcxDBCheckBox>(*again, 0, "chVacc")->Checked());
}

// A failing batch stops the save; the rows keep their pending state and the next Save writes them.
TEST_F(DocumentSaveTest, AFailingBatchStopsTheSaveUntilTheNextSave) {
    vcl::TDialogScript script;
    auto doc = FilledDocument();
    connection.proxy->refused.insert("as_execute");
    // The first answer agrees to keep the failed batch, the second names the file it goes to.
    // Problems stays empty only when the dialogs and the answers match.
    script.Answer("Ошибка: ", vcl::mrYes).AnswerFiles({"c:\\corvalt\\sq_err_saved.sql"});
    doc->Save();
    connection.proxy->refused.clear();
    EXPECT_EQ(script.Problems(), "");
    ASSERT_EQ(script.Shown().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(script.Shown()[0].Request.Text.rfind("Ошибка: ", 0), 0u);
    EXPECT_NE(script.Shown()[0].Request.Text.find("\rСохранить в файл?"), std::string::npos);
    // The file dialog offers sq_err.sql, while the answer chose another name; the next lines read
    // the chosen one.
    EXPECT_EQ(script.Shown()[1].Request.Value, "sq_err.sql");
    std::ifstream saved(os::MapPath("c:\\corvalt\\sq_err_saved.sql"), std::ios::binary);
    std::stringstream text;
    text << saved.rdbuf();
    // The header goes first, so its insert is the batch that failed and was put in the file.
    EXPECT_NE(text.str().find("EXEC [dbo].[pr_cl_tab_ins_repl_hh_history_documents]"), std::string::npos);
    // nothing written, both rows still new
    EXPECT_EQ(Count("dbo.repl_hh_history_documents"), 0);
    EXPECT_EQ(Count("dbo.repl_doc_exam"), 0);
    EXPECT_EQ(doc->HeaderData().State(), TDataSetState::dsInsert);
    EXPECT_EQ(doc->DocumentData().State(), TDataSetState::dsInsert);

    // the data row's batch fails (a value too large for its column): the header is written, the row waits
    doc->DocumentData().FieldByName("TEMPERATURE").SetAsFloat(123456.7);
    script.Answer("Ошибка: ", vcl::mrNo);
    doc->Save();
    // The two rows are not undone together: the header stays written although the data row after
    // it failed.
    EXPECT_EQ(Count("dbo.repl_hh_history_documents"), 1);
    EXPECT_EQ(Count("dbo.repl_doc_exam"), 0);
    EXPECT_EQ(doc->HeaderData().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(doc->DocumentData().State(), TDataSetState::dsInsert);
    doc->DocumentData().FieldByName("TEMPERATURE").SetAsFloat(38.0);
    // Clears the texts of the failed save, whose own procedure calls would otherwise be counted
    // below.
    TakeTexts();
    doc->Save();
    // One call, for the data row. The header is already in browse state, so it is not inserted a
    // second time.
    EXPECT_EQ(ProcedureCalls(), 1);
    EXPECT_EQ(Count("dbo.repl_doc_exam"), 1);
    EXPECT_EQ(doc->DocumentData().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(DocumentSaveTest, AKindThatControlsDiagnosesReportsTheirAbsenceAfterTheSave) {
    // Switches the diagnosis check on for the kind before the document is made.
    Exec("update dbo.cfg_HH_DOC_CODES set H_CONTROL_DIAG=1 where HH_DOC_CODE=N'EXM'");
    vcl::TDialogScript script;
    auto doc = FilledDocument();
    script.Answer("! Имеются незаполненные поля! Сохранение невозможно!", vcl::mrOk);
    doc->Save();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(script.Texts(), std::vector<std::string>{"! Имеются незаполненные поля! Сохранение невозможно!"});
    EXPECT_EQ(Count("dbo.repl_doc_exam"), 1); // already written
    // Adds a diagnosis to document 101, the number the new document got, after which the same
    // check passes without a dialog.
    Exec("insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, IDDIAGNOS, IDTYPE) values (N'101', 1, 1)");
    EXPECT_TRUE(doc->CheckDiagnoses());
}

// The parameter lists by kind code (the documents) and by table name (the foundation's row operations).
TEST_F(DocumentSaveTest, TheParameterListsServeBothCallers) {
    // The first argument is NULL for the header, a kind code for a document's data table, or a
    // table name for the generic row operations. An unknown name must give an empty list and no
    // error.
    struct Case {
        const char* args;
        const char* first;
        int count;
    } cases[] = {
        {"NULL,'insert'", "@docum_code", 25},
        {"'EXM','update'", "@DOCUM_CODE", 12},
        {"'cl_editor_sample','insert'", "@id_sample", 23},
        {"'NOSUCHKIND','insert'", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        data::TClientDataSet list;
        work->OpenQuery(std::string("exec  [dbo].[pr_cl_editor_get_params_of_tab_procedures] ") + c.args, "clparlst", list);
        ASSERT_EQ(work->GetErrorText(), "");
        EXPECT_EQ(list.RecordCount(), c.count);
        // An empty list has no current row, so there is no first name to compare.
        if (c.count) {
            EXPECT_EQ(list.FieldByName("PARAMETER_NAME").AsString(), c.first);
        }
    }
    // the foundation's generic insert still builds its batch by table name
    data::TClientDataSet row;
    work->OpenQuery("select * from dbo.cl_editor_sample where 1=0", "clEdSampleRow", row);
    row.Insert();
    row.FieldByName("id_sample").SetAsString("{0B0C6C77-6D3E-4B8A-9E1F-2A6F4C3D2E11}");
    // The generic path needs the data set and the table name before InsertRecord. No kind code is
    // given, so the list has to be found by the name cl_editor_sample.
    work->SetDefaultDataSet(&row);
    work->TableName = "cl_editor_sample";
    work->InsertRecord();
    EXPECT_EQ(work->GetErrorText(), "");
    EXPECT_EQ(Count("dbo.cl_editor_sample"), 1);
}

} // namespace

// A document the card creates is filed under its journal kind, so the card's journal lists it: a primary
// visit, a secondary visit under it, a home visit, the two stays, a discharge and a laboratory register;
// other kinds get none.
TEST_F(DocumentSaveTest, ASavedDocumentIsFiledUnderItsJournalKind) {
    // An empty journalKind means that the column must be NULL in the database.
    struct Case {
        const char* kind;
        const char* parent;
        const char* journalKind;
    } cases[] = {
        {"QV", "XX", "2"},   {"QV", "P-1", "3"},  {"QSL", "XX", "5"}, {"QSG", "XX", "6"},
        {"QSI", "XX", "7"},  {"QSV", "P-1", "8"}, {"LBR", "XX", "9"}, {"NOF", "XX", ""},
        {"LBN", "P-1", ""},
    };
    // Removes the codes first so that each stands once after the insert below. QV and NOF are not
    // in either list and must already be configured.
    Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in (N'QSL', N'QSG', N'QSI', N'QSV', N'LBR', N'LBN')");
    // The added kinds all use doc_exam as their data table, so no new tables or procedures are
    // needed for them.
    Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, mTableName, IDGUID, EnableDo) select k.code, "
         "k.code, N'doc_exam', newid(), 1 from (select N'QSL' as code union all select N'QSG' union all select "
         "N'QSI' union all select N'QSV' union all select N'LBR' union all select N'LBN') k");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " under " + c.parent);
        vcl::TDialogScript script;
        auto doc = MakeDocument(c.kind);
        // The parent has to be set before the document is created and saved, since the stored kind
        // depends on it.
        doc->ParentCode = c.parent;
        doc->NewDocument();
        doc->Save();
        EXPECT_EQ(script.Problems(), "");
        data::TClientDataSet ds;
        work->OpenQuery("select TDOC from dbo.repl_hh_history_documents where docum_code=N'" + doc->DocumCode + "'",
                        "clJournalKindOfTest", ds);
        // Stops the test unless exactly one row was saved, because the next line reads its first
        // field.
        ASSERT_EQ(ds.RecordCount(), 1);
        EXPECT_EQ(ds.Fields()[0].IsNull() ? "" : ds.Fields()[0].AsString(), c.journalKind);
    }
}
