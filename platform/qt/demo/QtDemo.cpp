// A demo form on the screen: what the smoke run shows under Xvfb and saves as screenshots.
//
//   qt_demo [--screenshot FILE] [--preview-screenshot FILE] [--headless]
//
// With a screenshot option the program saves the window once it has been painted and quits.

#include "os/EventLoop.h"
#include "qt/QtApp.h"
#include "qt/Renderer.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

using namespace vcl;

namespace {

// Builds the controls top down and returns the form without showing it. Each control takes the
// form as its constructor argument, while SetParent decides where it sits. Bounds are relative to
// that parent, so the card's fields start near (10, 22) inside the group box at (500, 56).
TForm* MakeDemoForm() {
    auto* form = new TForm(Application);
    form->SetCaption("Corvalt - приём пациентов");
    form->SetBounds(40, 40, 760, 480);
    auto* top = new TPanel(form);
    top->SetParent(form);
    top->SetAlign(alTop);
    top->SetHeight(48);
    top->SetCaption("");
    top->SetColor(RGB(0xE8, 0xF0, 0xF8));
    auto* title = new TLabel(form);
    title->SetParent(top);
    title->SetBounds(12, 8, 300, 20);
    title->Font().SetSize(12);
    title->Font().SetStyle(fsBold);
    title->SetCaption("Клиника \"Добрый доктор\"");
    auto* sub = new TLabel(form);
    sub->SetParent(top);
    sub->SetBounds(12, 28, 300, 16);
    sub->SetCaption("Расписание на 16.12.2026, врач: Иванова А. П.");
    auto* grid = new TStringGrid(form);
    grid->SetParent(form);
    // At 20 pixels a row, the 14 rows take 280 of the 340 pixels, before grid lines.
    grid->SetBounds(8, 56, 480, 340);
    grid->SetColCount(4);
    grid->SetRowCount(14);
    grid->SetDefaultRowHeight(20);
    const char* heads[] = {"Время", "Клиент", "Пациент", "Услуга"};
    const char* clients[] = {"Петров И.", "Сидорова Е.", "Козлов Д.", "Новикова М.", "Орлов С."};
    const char* pets[] = {"Барсик", "Шарик", "Мурка", "Рекс", "Кеша"};
    const char* services[] = {"Осмотр", "Вакцинация", "УЗИ", "Чистка зубов", "Анализ крови"};
    for (int c = 0; c < 4; ++c)
        grid->SetCells(c, 0, heads[c]);
    for (int r = 1; r < 14; ++r) {
        grid->SetCells(0, r, std::to_string(8 + r / 2) + (r % 2 ? ":00" : ":30"));
        // The factors 1, 3 and 7 share no divisor with 5, so each column runs through its five
        // texts in a different order. Row 1 takes client 1, pet 3 and service 2; row 2 takes
        // client 2, pet 1 and service 4. From row 6 on the combinations repeat.
        grid->SetCells(1, r, clients[r % 5]);
        grid->SetCells(2, r, pets[(r * 3) % 5]);
        grid->SetCells(3, r, services[(r * 7) % 5]);
    }
    auto* box = new TGroupBox(form);
    box->SetParent(form);
    box->SetBounds(500, 56, 244, 200);
    box->SetCaption("Карточка");
    auto* nameLabel = new TLabel(form);
    nameLabel->SetParent(box);
    nameLabel->SetBounds(10, 22, 100, 16);
    nameLabel->SetCaption("Кличка:");
    auto* name = new TEdit(form);
    name->SetParent(box);
    name->SetBounds(10, 40, 220, 21);
    name->SetText("Барсик");
    auto* vaccinated = new TCheckBox(form);
    vaccinated->SetParent(box);
    vaccinated->SetBounds(10, 72, 220, 18);
    vaccinated->SetCaption("Привит от бешенства");
    vaccinated->SetChecked(true);
    auto* notes = new TMemo(form);
    notes->SetParent(box);
    notes->SetBounds(10, 98, 220, 90);
    notes->SetText("Аллергия на пенициллин.\nКонтрольный осмотр через 2 недели.");
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetBounds(500, 268, 116, 28);
    ok->SetCaption("Записать");
    ok->SetDefault(true);
    auto* cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetBounds(628, 268, 116, 28);
    cancel->SetCaption("Отмена");
    // The captured pointer is the same form that was given to the button as its owner.
    cancel->OnClick = [form](TObject*) { form->Close(); };
    auto* total = new TLabel(form);
    total->SetParent(form);
    // With automatic sizing off, the label keeps its 244 pixels and has room to align to the
    // right. Its right edge, 500 + 244 = 744, meets that of the card and of the cancel button.
    total->SetAutoSize(false);
    total->SetAlignment(taRightJustify);
    total->SetBounds(500, 310, 244, 18);
    total->Font().SetStyle(fsBold);
    total->SetCaption("Итого: 12 345,67 руб.");
    auto* status = new TStatusBar(form);
    status->SetParent(form);
    status->SetSimpleText("Готово");
    return form;
}

// Saves the window (or the preview window) once painted, then asks the loop to quit.
void ScreenshotLater(QWidget* (*which)(), std::string path, bool quit) {
    // Nothing else holds the timer once this function returns: the handler's own copy of the
    // shared pointer keeps it alive until it has fired.
    auto shot = std::make_shared<os::Timer>();
    shot->SetInterval(500);
    shot->SetOneShot(true);
    shot->OnTimer = [shot, which, path, quit]() mutable {
        // The window is looked up when the timer fires, not when it is armed, so it may be created
        // in between. A null result skips the picture, but the quit below still happens.
        QWidget* w = which();
        if (w) {
            QImage img = w->grab().toImage();
            // Qt picks the image format from the file name's extension. A failed save is reported
            // on stderr and does not change the exit code.
            if (!img.save(QString::fromStdString(path))) std::fprintf(stderr, "qt_demo: cannot save %s\n", path.c_str());
            else std::printf("qt_demo: saved %s (%dx%d)\n", path.c_str(), img.width(), img.height());
            w->close();
        }
        if (quit) Application->Terminate();
        // Clearing the handler breaks the cycle between timer and closure. It comes last because
        // the captured values may go with it.
        shot->OnTimer = nullptr;
    };
    shot->SetEnabled(true);
}

// ScreenshotLater takes a plain function pointer, so the lambda that finds the form's window can
// capture nothing and reaches the form through this global.
TForm* g_form = nullptr;

// Two A4 pages of a price list as a printed report lays them out (96 units per inch).
void ShowDemoPreview() {
    std::vector<std::vector<TDrawOp>> pages;
    for (int page = 0; page < 2; ++page) {
        // A new canvas for each page starts with an empty list of operations and default pen,
        // brush and font.
        TCanvas c;
        c.Brush().SetStyle(bsClear);
        c.Font().SetName("Arial");
        c.Font().SetSize(14);
        c.Font().SetStyle(fsBold);
        c.TextOut(60, 50, "Прейскурант ветеринарных услуг");
        c.Font().SetSize(9);
        c.Font().SetStyle(0);
        c.TextOut(60, 80, "Клиника \"Добрый доктор\", действует с 01.12.2026");
        int y = 120;
        c.Pen().SetColor(clBlack);
        for (int row = 0; row < 30; ++row) {
            // Numbering runs on across pages: page 0 holds 1 to 30, page 1 holds 31 to 60. The
            // price follows from it, 535 for number 1 and 2600 for number 60.
            const int n = page * 30 + row + 1;
            c.Brush().SetStyle(row % 2 ? bsClear : bsSolid);
            c.Brush().SetColor(RGB(0xF0, 0xF4, 0xF8));
            c.Rectangle(60, y, 734, y + 24);
            // The row's brush is cleared again so that the three texts are drawn over the stripe
            // without a background of their own.
            c.Brush().SetStyle(bsClear);
            c.TextOut(68, y + 5, std::to_string(n));
            c.TextOut(110, y + 5, "Услуга № " + std::to_string(n) + ": осмотр и консультация");
            c.TextOut(620, y + 5, std::to_string(500 + n * 35) + ",00");
            y += 24;
        }
        c.TextOut(360, 1080, "Страница " + std::to_string(page + 1) + " из 2");
        pages.push_back(c.TakeOps());
    }
    // The size is in millimetres: at 96 units per inch, 210 by 297 is about 794 by 1123 units. The
    // table from 60 to 734 thus leaves equal margins, and the footer at 1080 still fits.
    qt::detail::ShowPreview(std::move(pages), 210, 297, 96, "Прейскурант");
}

} // namespace

int main(int argc, char** argv) {
    std::string screenshot, previewShot;
    // The loop stops one short of the end so that argv[i + 1] is a real argument; an option given
    // last, without its file, is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = argv[i + 1];
        if (std::strcmp(argv[i], "--preview-screenshot") == 0) previewShot = argv[i + 1];
    }
    // The renderer must be in place before the first form is made. Without one the program leaves
    // with code 2, which a script can tell from a normal end.
    if (!qt::InstallRenderer(argc, argv)) {
        std::fprintf(stderr, "qt_demo: no display (or --headless): nothing to show\n");
        return 2;
    }
    g_form = MakeDemoForm();
    Application->SetMainForm(g_form);
    g_form->Show();
    if (!previewShot.empty()) {
        // Armed before the preview opens: with this option alone, main returns right after
        // ShowDemoPreview, so the picture can only be taken while that call handles events. It
        // passes false because the form's own picture may still follow.
        ScreenshotLater([] { return qt::detail::PreviewWindowOpen(); }, previewShot, false);
        ShowDemoPreview();
    }
    // This shot ends the program through Terminate. With neither option, the loop below runs until
    // the user ends it.
    if (!screenshot.empty()) ScreenshotLater([] { return qt::detail::WindowOf(g_form); }, screenshot, true);
    else if (!previewShot.empty()) return 0;
    Application->Run();
    return 0;
}
