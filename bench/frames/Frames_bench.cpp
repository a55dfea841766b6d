// A pop-up form panel with its chrome (read from its form file) and 40 labelled editors laid out beside
// their captions, created and painted; and the paint of such a panel alone.
#include "common/foundation/Elements.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

common::TmkS_CustomFormPanel* MakePanel(vcl::TForm& screen) {
    auto* panel = new common::TmkS_CustomFormPanel(&screen);
    panel->SetCaption("Карточка клиента");
    panel->SetPanelSize(640, 900);
    panel->SetShowButtons(true);
    for (int i = 0; i < 40; ++i) {
        auto* edit = new common::Tmks_Edit(panel->Form());
        edit->SetCaption("Поле " + std::to_string(i + 1));
        edit->SetUnitText("руб.");
        edit->SetEditWidth(180);
        edit->SetLayout(2);
        edit->SetLeft(10 + (i % 2) * 310);
        edit->SetTop(24 + (i / 2) * 40);
    }
    return panel;
}

void BM_PanelWithChromeAnd40EditorsCreatedAndPainted(benchmark::State& state) {
    vcl::TForm screen(nullptr);
    screen.SetBounds(0, 0, 1280, 1000);
    std::size_t ops = 0;
    for (auto _ : state) {
        auto* panel = MakePanel(screen);
        panel->BlockedControl = &screen;
        panel->ShowModalOver();
        panel->Show();
        auto list = panel->PaintToOps();
        ops = list.size();
        benchmark::DoNotOptimize(list.data());
        delete panel;
        screen.SetEnabled(true);
    }
    state.counters["draw_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_PanelWithChromeAnd40EditorsCreatedAndPainted)->Unit(benchmark::kMillisecond);

void BM_PanelWithChromeAnd40EditorsPainted(benchmark::State& state) {
    vcl::TForm screen(nullptr);
    screen.SetBounds(0, 0, 1280, 1000);
    std::unique_ptr<common::TmkS_CustomFormPanel> panel(MakePanel(screen));
    panel->Show();
    for (auto _ : state) {
        auto list = panel->PaintToOps();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_PanelWithChromeAnd40EditorsPainted)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
