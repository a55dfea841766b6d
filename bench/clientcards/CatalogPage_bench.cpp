// Building one catalogue page of a second-version document kind: 60 elements (text edits, memos, look-ups
// on a table book and check boxes) in 6 DIVs of 10, over the application server in-process: from the
// page's element batch to every element created, bound, placed and aligned. Each build opens the page
// from the menu and closes its tab again.

#include "InProcessServer.h"

#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/foundation/DocumentMenu.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using common::TmySQL_Work;

// This one value ties three places together: the page's own row in the menu tree, the page
// reference of each element, and the code by which Build finds the menu item.
constexpr const char* kPage = "33333333-0000-0000-0000-000000000001";

// The server is declared first, so it is destroyed last and outlives the form, the pages and the
// data sets that use its connection.
struct CatalogBench {
    InProcessServer server{"clientcards_catalogue_bench"};
    std::unique_ptr<vcl::TForm> form;
    common::Tmkrt_CatalogEditDocumenta* pages = nullptr;
    data::TClientDataSet row;
    data::TDataSource rowSource;

    CatalogBench() {
        TmySQL_Work work(nullptr);
        work.SetRemoteServer(server.connection.get());
        const std::string kind = "{5B0C6C77-6D3E-4B8A-9E1F-2A6F4C3D2E99}";
        const std::string group = "{33333333-0000-0000-0000-000000000000}";
        std::string elements;
        // Indexed by element type less one: type 3, the look-up, is bound to ID_BREED. The names
        // must match the fields defined for the row below.
        const char* fields[] = {"COMPLAINT", "ANAMNESIS", "ID_BREED", "IS_VACC"};
        for (int d = 0; d < 6; ++d) {
            const std::string div = "div" + std::to_string(d);
            // The caption row of a DIV. DIVs stand in two columns and three rows: for d = 3 the
            // left edge is 20 + 420 = 440 and the top 10 + 330 = 340. A width of 400 leaves 20
            // between the columns.
            elements += std::string(d ? ", " : "") + "(newid(), N'CAT', '" + kPage + "', 1, N'" + div + "', null, N'Блок " +
                        std::to_string(d) + "', 0, 0, null, 0, null, 0, null, null, null, null, null, " +
                        std::to_string(20 + (d % 2) * 420) + ", " + std::to_string(10 + (d / 2) * 330) + ", 400, null)";
            for (int e = 0; e < 10; ++e) {
                // Types run 1, 2, 3, 4 and round again, so ten elements give three each of types 1
                // and 2 and two each of types 3 and 4. Over six DIVs that is 18, 18, 12 and 12.
                const int type = 1 + e % 4;
                // An element belongs to its DIV by carrying the same id_element. Its top includes
                // the DIV row's offset: for d = 3, e = 2 it is 40 + 330 + 60 = 430, which is 90
                // below the top of that DIV. Only type 3 names a table book, with its key and list
                // fields.
                elements += ", (newid(), N'CAT', '" + std::string(kPage) + "', 0, N'" + div + "', " + std::to_string(type) +
                            ", N'Поле " + std::to_string(d * 10 + e) + "', 0, 1, N'ед', " + std::to_string(e) + ", N'" +
                            fields[type - 1] + "', 1, 0, 100, " + (type == 3 ? "N'7', N'IDP', N'Poroda_Name'" : "null, null, null") +
                            ", 0, " + std::to_string(40 + (d / 2) * 330 + e * 30) + ", 120, " + (type == 2 ? "60" : "21") + ")";
            }
        }
        // The menu tree hangs together by idf_p: the group points to the document kind and the
        // page to the group. Book code 7 is the one the type 3 elements refer to.
        work.ExecSQL(TmySQL_Work::Lines({
            "insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, mTableName, IDGUID, EnableDo, idFormVersion) "
            "values (N'CAT', N'Каталог', N'doc_exam', '" + kind + "', 1, 2);",
            "insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME) values (7, N'poroda');",
            "insert into dbo.cfg_mkn_newmodel (idf, idf_p, id, namef, isdefault, dfmsee) values ('" + group + "', '" +
                kind + "', 1, N'Осмотр', 0, null), ('" + kPage + "', '" + group + "', 1, N'Страница', 0, null);",
            "insert into dbo.cfg_doc_page_elements (id_row, hh_doc_code, idPageDocument, isDivCaption, id_element, "
            "idTypeElement, hh_discrfield, is_not_see_caption, ishaveEdism, NameEdismLab, idPosition, hh_namefield, "
            "isHaveNorms, minValue, maxValue, hh_spr, hh_spr_key, hh_spr_list, xLeftElement, xTopElement, xEditWidth, "
            "xEditHeight) values " + elements + ";"}));
        // A failed batch is only seen in the error count, so it is turned into an exception here
        // rather than timing a page with elements absent.
        if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText());

        // A local one-row data set stands in for the document. The field definitions must come
        // before CreateDataSet, and Append gives the bound controls a current record to work on.
        row.FieldDefs().Add("COMPLAINT", data::TFieldType::ftWideString, 500);
        row.FieldDefs().Add("ANAMNESIS", data::TFieldType::ftMemo);
        row.FieldDefs().Add("ID_BREED", data::TFieldType::ftInteger);
        row.FieldDefs().Add("IS_VACC", data::TFieldType::ftBoolean);
        row.CreateDataSet();
        row.Append();
        rowSource.SetDataSet(&row);

        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1200, 800);
        pages = new common::Tmkrt_CatalogEditDocumenta(form.get());
        pages->HhDocCode = "CAT";
        pages->Worker().SetRemoteServer(server.connection.get());
        pages->DBGridEh1->SetDataSource(&rowSource);
        // The name repeats the "7" that the look-up elements carry in hh_spr. The book is filled
        // here, ahead of the first build, so this query stays out of the timings.
        common::TDocSpravochnik* book = pages->Spravochniks().Add("1");
        book->Name = "7";
        book->TableName = "poroda";
        pages->Worker().OpenQuery("SELECT * FROM poroda", "clBenchPoroda", *book->DataSet);
        pages->LoadPages();
        form->Show();
    }

    // One measured round: find the page in the menu, select it, open it, check it and close it. It
    // needs the menu that LoadPages prepared in the constructor.
    void Build() {
        common::TmkDataItem* item = pages->DocumentMenu->DataItems().FindByCode(kPage);
        if (!item) throw std::runtime_error("the page is not in the menu");
        pages->DocumentMenu->SetSelected(item->Node);
        pages->OpenSelectedPage();
        // The counts must be exact, so a page with elements lacking fails, and so does one where
        // elements of an earlier build are still counted. Captions count as DIVs, not as
        // components.
        if (pages->Components().Count() != 60 || pages->Divs().Count() != 6)
            throw std::runtime_error("the page was not built whole");
        // The closing handler takes this flag by reference; its value is not looked at afterwards.
        // Closing is part of the measured time.
        bool allow = true;
        pages->PageCloseClick(pages->RzPageControl1, allow);
    }
};

CatalogBench& Bench() {
    static CatalogBench bench;
    return bench;
}

// Making the shared bench and the first build happen before the loop and are not timed. Each
// repetition calls the function again, so it repeats that first build but reuses the same bench.
void BM_CatalogPage_60x6(benchmark::State& state) {
    vcl::TDialogScript script;
    CatalogBench& bench = Bench();
    bench.Build(); // the provider made once
    for (auto _ : state)
        bench.Build();
}
// The iteration count is fixed at 20, so a repetition is 20 timed builds, and only the statistics
// over the five repetitions are printed.
BENCHMARK(BM_CatalogPage_60x6)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
