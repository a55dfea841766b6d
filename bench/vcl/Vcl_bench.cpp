// Figures of the visual object model: reading a stored page layout into live controls, laying out
// a form on resize, and painting and rasterising a screen.
#include <benchmark/benchmark.h>

#include "vcl/ComponentStream.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

// A page of a visit document: a panel with 60 labelled editors.
std::string MakeLayout() {
    TPanel page(nullptr);
    page.SetName("Page");
    page.SetBounds(0, 0, 600, 1400);
    for (int i = 0; i < 60; ++i) {
        auto* l = new TLabel(&page);
        l->SetName("lb" + std::to_string(i));
        l->SetParent(&page);
        l->SetBounds(8, 8 + i * 22, 100, 13);
        l->SetCaption("Показатель " + std::to_string(i));
        auto* e = new TEdit(&page);
        e->SetName("ed" + std::to_string(i));
        e->SetParent(&page);
        e->SetBounds(120, 6 + i * 22, 200, 21);
        e->SetText("значение");
        e->SetTag(i);
    }
    return WriteComponentRes("MKKVO", &page);
}

void BM_ReadStoredLayout(benchmark::State& state) {
    std::string blob = MakeLayout();
    for (auto _ : state) {
        TPanel root(nullptr);
        ReadComponentRes(blob, &root);
        benchmark::DoNotOptimize(root.ComponentCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(blob.size()));
}
BENCHMARK(BM_ReadStoredLayout);

void BM_WriteStoredLayout(benchmark::State& state) {
    std::string blob = MakeLayout();
    TPanel root(nullptr);
    ReadComponentRes(blob, &root);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteComponentRes("MKKVO", &root));
}
BENCHMARK(BM_WriteStoredLayout);

// The same 120 controls as a form file (the text form) with an event on every editor, read into a
// live form: parsed each time, and from the parsed tree a built-in file keeps.
std::string MakeFormText() {
    TStreamNode node = ReadBinaryStream(UnwrapResource(MakeLayout()));
    node.ClassName = "TForm";
    node.Name = "PageForm";
    for (auto& child : node.Children)
        if (child.ClassName == "TEdit") child.Set("OnChange", TValue::Ident("EditorChange"));
    return WriteTextStream(node);
}

void BM_ReadFormText(benchmark::State& state) {
    std::string text = MakeFormText();
    int changes = 0;
    std::vector<TEventMethod> methods{{"EditorChange", TNotifyEvent([&changes](TObject*) { ++changes; })}};
    for (auto _ : state) {
        TForm form(nullptr);
        ReadFormText(form, text, methods);
        benchmark::DoNotOptimize(form.ComponentCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadFormText)->Unit(benchmark::kMillisecond);

void BM_ReadFormTreeParsedOnce(benchmark::State& state) {
    TStreamNode node = ReadTextStream(MakeFormText());
    int changes = 0;
    std::vector<TEventMethod> methods{{"EditorChange", TNotifyEvent([&changes](TObject*) { ++changes; })}};
    TReadOptions options;
    options.Methods = &methods;
    for (auto _ : state) {
        TForm form(nullptr);
        ReadComponent(node, &form, options);
        benchmark::DoNotOptimize(form.ComponentCount());
    }
}
BENCHMARK(BM_ReadFormTreeParsedOnce)->Unit(benchmark::kMillisecond);

void BM_RealignOnResize(benchmark::State& state) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 1000, 800);
    for (int i = 0; i < 50; ++i) {
        auto* p = new TPanel(&form);
        p->SetParent(&form);
        p->SetBounds(0, i * 10, 100, 10);
        p->SetAlign(i % 2 ? alTop : alLeft);
        auto* e = new TEdit(&form);
        e->SetParent(p);
        e->SetAnchors(akLeft | akTop | akRight);
    }
    int w = 1000;
    for (auto _ : state) {
        w = w == 1000 ? 1200 : 1000;
        form.SetBounds(0, 0, w, 800);
    }
}
BENCHMARK(BM_RealignOnResize);

void BM_PaintAndRasterise(benchmark::State& state) {
    std::string blob = MakeLayout();
    TPanel root(nullptr);
    ReadComponentRes(blob, &root);
    for (auto _ : state) {
        TCanvas canvas;
        root.PaintTo(canvas, 0, 0);
        TBitmap bmp(600, 1400);
        canvas.Rasterise(bmp);
        benchmark::DoNotOptimize(bmp.Pixel(10, 10));
    }
}
BENCHMARK(BM_PaintAndRasterise)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
