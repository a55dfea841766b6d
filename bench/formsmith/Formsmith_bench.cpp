// The document kind designer over the application server in-process (on a copy of the reference
// database): a stored page of 120 controls (60 captions, 60 data editors) read from its row, made, wired
// and painted; a kind of 200 field descriptions and 30 pages with their layouts written to its definition
// file and read back into the catalogue; a print template of 1 000 lines translated into its function;
// the print functions of 100 kinds of 30-line templates made again on the engine.
#include "InProcessServer.h"

#include "modules/formsmith/kinds/TTableInfoSee.h"
#include "modules/formsmith/pages/PageLayout.h"
#include "modules/formsmith/pages/Tfr_multipages.h"
#include "modules/formsmith/print/PrintTemplates.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kRoot = "A1000000-0000-4000-8000-000000000000";
constexpr int kPages = 30, kFields = 200;

std::string PageId(int n) {
    char id[40];
    std::snprintf(id, sizeof id, "A1000000-0000-4000-8000-%012d", n);
    return id;
}

// A page container with 120 controls: a caption and a text editor per field, in three columns.
std::string PageOf120() {
    vcl::TRzPanel panel(nullptr);
    panel.SetBounds(10, 0, 900, 800);
    for (int i = 0; i < 60; ++i) {
        const int left = 10 + 300 * (i / 20), top = 10 + 38 * (i % 20);
        auto* label = new vcl::TRzLabel(&panel);
        label->SetName("lab_F" + std::to_string(i));
        label->SetParent(&panel);
        label->SetCaption("Поле осмотра " + std::to_string(i));
        label->SetBounds(left, top, 150, 17);
        auto* edit = new vcl::TcxDBTextEdit(&panel);
        edit->SetName("int_F" + std::to_string(i));
        edit->SetParent(&panel);
        edit->SetBounds(left + 10, top + 17, 200, 21);
        edit->SetDataField("F" + std::to_string(i));
    }
    return formsmith::WritePageLayout(&panel);
}

struct DesignerEnv : InProcessServer {
    DesignerEnv() : InProcessServer("formsmith_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, isus, EnableDo, TNN, mTableName, IDGR, "
             "IDGUID, CNTFIELDS, idFormVersion) values (N'BNC', N'Большой осмотр', 1, 1, N'doc_bnc', N'doc_bnc', 1, '" +
             std::string(kRoot) + "', 200, 1)");
        exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, havechildren, isgroup, id, isdefault) values ('" +
             std::string(kRoot) + "', null, N'Большой осмотр', 1, 1, 0, 0), ('" + PageId(1) + "', '" + kRoot +
             "', N'Раздел', 1, 1, 1, 0)");
        const std::string blob = common::TmySQL_Work::BinaryLiteral(PageOf120());
        for (int p = 0; p < kPages; ++p)
            exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, havechildren, isgroup, id, isdefault, dfmsee) "
                 "values ('" + PageId(100 + p) + "', '" + PageId(1) + "', N'Страница " + std::to_string(p) +
                 "', 0, 0, " + std::to_string(2 + p) + ", 0, " + blob + ")");
        for (int f = 0; f < kFields; f += 20) {
            std::string batch = "insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, "
                                "HH_SIZE, idPosition, idPageDocument) values ";
            for (int k = f; k < f + 20; ++k)
                batch += std::string(k == f ? "" : ", ") + "(N'BNC', N'F" + std::to_string(k) + "', N'Поле осмотра " +
                         std::to_string(k) + "', 167, 50, " + std::to_string(k) + ", N'" + PageId(100 + k % kPages) +
                         "')";
            exec(batch);
        }
    }
};

DesignerEnv& TheEnv() {
    static DesignerEnv env;
    return env;
}

void BM_PageOf120ControlsReadWiredPainted(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    window.SetBounds(0, 0, 1280, 900);
    auto* pages = new formsmith::Tfr_multipages(&window);
    pages->SetParent(&window);
    pages->SetAlign(vcl::alClient);
    pages->SetRemoteServer(env.connection.get());
    pages->PageRoot = kRoot;
    pages->KindCode = "BNC";
    window.Show();
    std::size_t ops = 0;
    for (auto _ : st) {
        pages->OpenPageById(PageId(100), "Страница 0");
        auto paint = window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
    }
    if (pages->Container->ComponentCount() != 120) st.SkipWithError("wrong count");
    st.counters["controls"] = pages->Container->ComponentCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_PageOf120ControlsReadWiredPainted)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_KindOf200FieldsAnd30PagesExportedAndImported(benchmark::State& st) {
    auto& env = TheEnv();
    std::size_t bytes = 0;
    for (auto _ : st) {
        formsmith::TTableInfoSee out(env.connection.get());
        out.KindCode = "BNC";
        out.ExportKind();
        bytes = out.FileBuffer.size();
        formsmith::TTableInfoSee in(env.connection.get());
        in.FileBuffer = std::move(out.FileBuffer);
        in.ImportKind();
        if (!in.Refused().empty()) st.SkipWithError(in.Refused().front().c_str());
    }
    st.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KindOf200FieldsAnd30PagesExportedAndImported)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(2)->ReportAggregatesOnly(true);

// A template line of text with four placeholders.
std::string TemplateLine(int n) {
    return "Строка " + std::to_string(n) + ": вес [f#F" + std::to_string(n % 20) + "#] кг, дата [d#F" +
           std::to_string((n + 1) % 20) + "#], O'Neil [l#F" + std::to_string((n + 2) % 20) + "#] [m#F" +
           std::to_string((n + 3) % 20) + "#]";
}

void BM_TemplateOf1000LinesTranslated(benchmark::State& st) {
    formsmith::TemplateSource source;
    source.KindCode = "BNC";
    source.TNN = "doc_bnc";
    for (int f = 0; f < 20; ++f) source.Columns.push_back("F" + std::to_string(f));
    std::vector<std::string> lines;
    for (int n = 0; n < 1000; ++n) lines.push_back(n % 10 == 9 ? std::string() : TemplateLine(n));
    std::size_t bytes = 0;
    for (auto _ : st) {
        const std::string script = formsmith::MakeTextFunctionScript(source, formsmith::PrintVariant::Clinic, lines, 1);
        bytes = script.size();
        benchmark::DoNotOptimize(script.data());
    }
    st.counters["script_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TemplateOf1000LinesTranslated)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HundredKindsOf30LineTemplatesRegenerated(benchmark::State& st) {
    auto& env = TheEnv();
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(env.connection.get());
    static bool made = false;
    if (!made) {
        made = true;
        std::vector<std::string> lines;
        for (int n = 0; n < 30; ++n) lines.push_back(TemplateLine(n));
        std::string columns;
        for (int f = 0; f < 20; ++f) columns += ", F" + std::to_string(f) + " nvarchar(50) null";
        for (int k = 0; k < 100; ++k) {
            const std::string code = "PR" + std::to_string(k);
            work.Errors().Clear();
            work.ExecSQL("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, isus, EnableDo, TNN, mTableName, "
                         "IDGR, CNTFIELDS, idFormVersion) values (N'" + code + "', N'Печать " + code + "', 1, 1, N'doc_" +
                         code + "', N'doc_" + code + "', 0, 20, 1)");
            work.ExecSQL("create table dbo.doc_" + code + " (DOCUM_CODE varchar(19) not null" + columns + ")");
            work.ExecSQL("create table dbo.repl_doc_" + code + " (DOCUM_CODE varchar(19) not null" + columns + ")");
            if (work.ErrorCount() > 0) {
                st.SkipWithError(work.GetErrorText().substr(0, 200).c_str());
                return;
            }
            formsmith::SaveTemplate(work, code, false, lines);
            formsmith::SaveTemplate(work, code, true, lines);
        }
    }
    for (auto _ : st) {
        const auto failed = formsmith::RegenerateAllFunctions(work);
        if (!failed.empty()) st.SkipWithError(failed.front().c_str());
    }
}
BENCHMARK(BM_HundredKindsOf30LineTemplatesRegenerated)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
