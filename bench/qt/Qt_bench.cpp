// The renderer's figures, on Qt's off-screen platform: a full repaint of a large form with a grid,
// a post from another thread reaching its handler, and how often an idle modal wait wakes.

#include "os/EventLoop.h"
#include "qt/Paint.h"
#include "qt/QtApp.h"
#include "qt/Renderer.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A 1920 x 1040 form: a title panel and a grid of 57 visible rows by 10 columns.
struct BigForm {
    std::unique_ptr<vcl::TForm> form{new vcl::TForm(nullptr)};
    BigForm() {
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, 1920, 1040);
        auto* title = new vcl::TLabel(form.get());
        title->SetParent(form.get());
        title->SetBounds(8, 4, 400, 16);
        title->SetCaption("Расписание приёма на 16.12.2026");
        auto* grid = new vcl::TStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 1920, 1040);
        grid->SetColCount(10);
        grid->SetRowCount(58);
        grid->SetDefaultRowHeight(18);
        for (int c = 0; c < 10; ++c) {
            grid->SetCells(c, 0, "Колонка " + std::to_string(c + 1));
            for (int r = 1; r < 58; ++r)
                grid->SetCells(c, r, c == 0 ? std::to_string(r) : "Пациент " + std::to_string(r * 10 + c) + " / 09:30");
        }
        form->Show(); // a hidden form paints nothing
    }
};

void BM_FullRepaint_DisplayListAndPainting(benchmark::State& state) {
    BigForm f;
    QImage target(1920, 1040, QImage::Format_RGB32);
    std::size_t ops = 0;
    for (auto _ : state) {
        auto list = f.form->PaintToOps();
        QPainter p(&target);
        qt::detail::PaintOps(p, list);
        ops = list.size();
    }
    state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_FullRepaint_DisplayListAndPainting)->Unit(benchmark::kMillisecond);

void BM_FullRepaint_PaintingOnly(benchmark::State& state) {
    BigForm f;
    QImage target(1920, 1040, QImage::Format_RGB32);
    auto list = f.form->PaintToOps();
    for (auto _ : state) {
        QPainter p(&target);
        qt::detail::PaintOps(p, list);
    }
}
BENCHMARK(BM_FullRepaint_PaintingOnly)->Unit(benchmark::kMillisecond);

// The time from Post on a worker to the handler on the main thread, while the main loop sleeps in Qt.
void BM_PostFromAnotherThreadToHandler(benchmark::State& state) {
    auto& loop = os::EventLoop::Main();
    std::vector<double> latencies;
    for (auto _ : state) {
        std::atomic<bool> handled{false};
        std::chrono::steady_clock::time_point posted, ran;
        const long before = qt::detail::LoopWaits();
        std::thread worker([&] {
            while (qt::detail::LoopWaits() == before)
                std::this_thread::yield();
            posted = std::chrono::steady_clock::now();
            loop.Post([&] {
                ran = std::chrono::steady_clock::now();
                handled = true;
            });
        });
        loop.RunUntil([&] { return handled.load(); });
        worker.join();
        const double s = std::chrono::duration<double>(ran - posted).count();
        latencies.push_back(s);
        state.SetIterationTime(s);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies.empty() ? 0 : latencies[latencies.size() / 2] * 1000;
}
BENCHMARK(BM_PostFromAnotherThreadToHandler)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

// A modal wait of one second with nothing to do: how many times the loop woke.
void BM_IdleModalWaitOfOneSecond(benchmark::State& state) {
    auto& loop = os::EventLoop::Main();
    long wakes = 0;
    for (auto _ : state) {
        const long before = qt::detail::LoopWaits();
        loop.WaitFor(1000);
        wakes = qt::detail::LoopWaits() - before;
    }
    state.counters["wakes"] = static_cast<double>(wakes);
}
BENCHMARK(BM_IdleModalWaitOfOneSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int qargc = 1;
    static char arg0[] = "qt_bench";
    static char* qargv[] = {arg0, nullptr};
    qt::InstallRenderer(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
