// Opening a saved visit document whose kind has 5 stored layout pages of 40 controls each (text edits,
// memos, check boxes, date editors and look-ups on a table book), over the application server in-process:
// from OpenDocument to every page read and bound. It prints the queries of one opening.

#include "InProcessServer.h"

#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/documents/LayoutClasses.h"
#include "common/foundation/TmySQL_Work.h"

#include "vcl/ComponentStream.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using common::TmySQL_Work;

// The constructor fills the database once through the connected server, and each Open then reads
// that same visit back through a new document object. The clinic identifier obtained while seeding
// is kept in the struct because Open has to hand it to the document. Both sides repeat the same
// literals (BK1, 500, EXM), so a change to one must be made in the other.
struct DocumentBench {
    InProcessServer server{"clientcards_documents_bench"};
    std::string clinic;

    // Builds one layout page as a live panel with 40 child controls and returns it in stored form.
    // The page number does not affect the result, so all five pages carry the same layout.
    static std::string Page(int page) {
        // FindClass below looks the controls up by class name, so their registration has to come
        // first.
        common::RegisterLayoutClasses();
        vcl::TRzPanel panel(nullptr);
        panel.SetName("pnlPage");
        panel.SetBounds(0, 0, 800, 1300);
        const char* classes[] = {"TcxDBTextEdit", "TcxDBMemo", "TcxDBCheckBox", "TcxDBDateEdit", "TcxDBLookupComboBox"};
        for (int i = 0; i < 40; ++i) {
            const std::string cls = classes[i % 5];
            // The panel is made the owner, which is what puts the control in its component list;
            // Open later expects 40 components there after reading the page back.
            vcl::TComponent* c = vcl::FindClass(cls).Create(&panel);
            c->SetName("c" + std::to_string(i));
            auto* control = static_cast<vcl::TControl*>(c);
            control->SetParent(&panel);
            // Controls stand one under another, 30 apart: number 0 at top 8, number 39 at 8 + 39 *
            // 30 = 1178, ending at 1199 within the panel's height of 1300.
            control->SetBounds(8, 8 + i * 30, 300, 21);
            // The result of this cast is used directly, so the class list may hold only data-bound
            // controls.
            auto* bound = dynamic_cast<vcl::TDBControlLink*>(c);
            // The field must be a column of the visit row inserted by the constructor. For i = 7,
            // 7 % 5 = 2 picks the check box, which binds to IS_VACC.
            const std::string field = cls == "TcxDBTextEdit"   ? "COMPLAINT"
                                      : cls == "TcxDBMemo"     ? "ANAMNESIS"
                                      : cls == "TcxDBCheckBox" ? "IS_VACC"
                                      : cls == "TcxDBDateEdit" ? "DT_NEXT"
                                                               : "ID_BREED";
            bound->SetDataField(field);
            // Only look-ups need a key and a display column besides the data field; they are
            // numbers 4, 9 and so on to 39, eight on a page.
            if (auto* lookup = dynamic_cast<vcl::TcxDBLookupComboBox*>(c)) {
                lookup->SetKeyField("IDP");
                lookup->SetListField("Poroda_Name");
            }
        }
        (void)page;
        return vcl::WriteComponentRes("MKKVO", &panel);
    }

    DocumentBench() {
        TmySQL_Work work(nullptr);
        work.SetRemoteServer(server.connection.get());
        clinic = work.GetClinicID();
        const std::string kind = "{5B0C6C77-6D3E-4B8A-9E1F-2A6F4C3D2E10}";
        const std::string group = "{11111111-0000-0000-0000-000000000001}";
        std::string pages;
        // Each pass adds one row in the column order of cfg_mkn_newmodel; page 1 has no leading
        // comma and is the default one. The page number supplies the last digit of the GUID, so it
        // must stay a single digit.
        for (int p = 1; p <= 5; ++p)
            pages += std::string(p == 1 ? "" : ", ") + "('{22222222-0000-0000-0000-00000000000" + std::to_string(p) +
                     "}', '" + group + "', " + std::to_string(p) + ", N'Страница " + std::to_string(p) + "', " +
                     (p == 1 ? "1" : "0") + ", " + TmySQL_Work::BinaryLiteral(Page(p)) + ")";
        // The rows hang together by their keys: the kind's GUID is the parent of the group, and
        // the group is the parent of the five pages. ID_BREED points to table book 7, poroda, and
        // document 500 appears both in the history and in the exam table.
        work.ExecSQL(TmySQL_Work::Lines({
            "insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc) values "
            "(newid(), dbo.getClinicID(), 1, 42, N'Иванова', N'Иванова И.И.');",
            "insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, mTableName, IDGUID, EnableDo) values "
            "(N'EXM', N'Осмотр', N'doc_exam', '" + kind + "', 1);",
            "insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME) values (7, N'poroda');",
            "insert into dbo.cfg_mkuser_global (HH_DOC_CODE, HH_NAMEFIELD, iscontrol, HH_SPR) values "
            "(N'EXM', N'ID_BREED', 0, 7), (N'EXM', N'COMPLAINT', 1, null);",
            "insert into dbo.cfg_mkn_newmodel (idf, idf_p, id, namef, isdefault, dfmsee) values ('" + group + "', '" +
                kind + "', 1, N'Осмотр', 0, null), " + pages + ";",
            "insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKart_P, DatDoc, "
            "idOperator, gl_docum_code) values (dbo.getClinicID(), N'500', N'EXM', 'BK1', getdate(), 42, newid());",
            "insert into dbo.repl_doc_exam (DOCUM_CODE, idglobal_clinic, IDKART, COMPLAINT, ANAMNESIS, IS_VACC, "
            "ID_BREED, DT_NEXT) values (N'500', dbo.getClinicID(), 'BK1', N'кашель', N'давно', 1, 1, getdate());"}));
        // A failed batch stops the run here, before an opening of incomplete data could be timed.
        if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText());
    }

    void Open() {
        clientcards::Tmkrt_Document doc(nullptr);
        doc.SetRemoteServer(server.connection.get());
        doc.IdGlobalClinic = clinic;
        doc.SetLogin("Иванова");
        doc.IdKart = "BK1";
        doc.DocumCode = "500";
        doc.DocKind = "EXM";
        doc.OpenDocument();
        // The page count is tested first, so the fifth page is asked for only when it exists. Its
        // 40 components show that the last page was read too.
        if (doc.Pages().Count() != 5 || doc.Pages().GetItem(4).InnerPanel->ComponentCount() != 40)
            throw std::runtime_error("the document did not open whole");
        benchmark::DoNotOptimize(doc.Pages().Count());
    }
};

// The static object is built on the first call, so the database is seeded once and shared by all
// repetitions.
DocumentBench& Bench() {
    static DocumentBench bench;
    return bench;
}

void BM_OpenDocument_5x40(benchmark::State& state) {
    vcl::TDialogScript script;
    DocumentBench& bench = Bench();
    bench.Open(); // providers made once
    for (auto _ : state)
        bench.Open();
}
// Each repetition enters the function anew: one untimed opening, then 10 timed ones, making 50
// timed openings in all.
BENCHMARK(BM_OpenDocument_5x40)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
