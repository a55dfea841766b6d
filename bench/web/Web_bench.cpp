// Showing a document in the browser control off screen: a 200-row HTML table from LoadString to the
// main frame's load end, with the engine warm (one page shown before timing). Run with
// QT_QPA_PLATFORM=offscreen (and QTWEBENGINE_DISABLE_SANDBOX=1 as root).

#include "web/Chromium.h"
#include "web/Engine.h"
#include "web/QtWebEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Table(int rows) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>td{border:1px solid #999}</style>"
                       "</head><body><h3>Суточный отчет</h3><table>"
                       "<tr><th>№</th><th>Клиент</th><th>Животное</th><th>Услуга</th><th>Сумма</th></tr>";
    for (int i = 1; i <= rows; ++i) {
        html += "<tr><td>" + std::to_string(i) + "</td><td>Иванов Иван " + std::to_string(i) +
                "</td><td>Барсик</td><td>Прием терапевта первичный</td><td>" + std::to_string(1000 + i) +
                ",50</td></tr>";
    }
    return html + "</table></body></html>";
}

// state.range(0): 1 when a load-end handler takes the page's source, as the document view does.
void BM_ShowTable200(benchmark::State& state) {
    web::InstallEngine(web::InstallQtWebEngine());
    web::TChromium browser(nullptr);
    browser.SetBounds(0, 0, 1000, 700);
    const std::string html = Table(200);
    browser.LoadString("<p>warm</p>", "http://127.0.0.1");
    browser.WaitForLoad();
    int ends = 0;
    if (state.range(0)) {
        browser.OnLoadEnd = [&](vcl::TObject*, const web::TWebFrame& frame, int) {
            if (frame.IsMain && !frame.Source.empty()) ++ends;
        };
    }
    for (auto _ : state) {
        browser.LoadString(html, "http://127.0.0.1");
        if (!browser.WaitForLoad(30000)) state.SkipWithError("the page did not load");
    }
    state.counters["sources"] = ends;
}
// The fixed cost of a load: a one-paragraph page, the same way.
void BM_ShowParagraph(benchmark::State& state) {
    web::InstallEngine(web::InstallQtWebEngine());
    web::TChromium browser(nullptr);
    browser.SetBounds(0, 0, 1000, 700);
    browser.LoadString("<p>warm</p>", "http://127.0.0.1");
    browser.WaitForLoad();
    for (auto _ : state) {
        browser.LoadString("<!DOCTYPE html><html><body><p>Счет</p></body></html>", "http://127.0.0.1");
        if (!browser.WaitForLoad(30000)) state.SkipWithError("the page did not load");
    }
}
BENCHMARK(BM_ShowParagraph)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK(BM_ShowTable200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
