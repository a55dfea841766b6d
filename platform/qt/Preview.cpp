/*
 * Shows finished pages of drawing operations in a window where the user can page, zoom, print or
 * save them as PDF. The handlers set by InstallPreview() pass the pages of a grid or report to
 * ShowPreview(), which opens the window and runs the main event loop until it is closed. The
 * window owns the pages, and its page view draws the current one through a reference. Page sizes
 * are in millimetres but the operations in units of which unitsPerInch make an inch, so screen,
 * paper and PDF each need a conversion.
 */
#include "qt/Renderer.h"

#include "os/EventLoop.h"
#include "print/QuickRep.h"
#include "print/Render.h"
#include "qt/Paint.h"
#include "vcl/DBGridEhPrint.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace qt::detail {

namespace {

struct PreviewPages {
    std::vector<std::vector<vcl::TDrawOp>> pages;
    double widthMm = 210, heightMm = 297, unitsPerInch = 96;
};

// One page on a white sheet at the zoom (96 dpi at 100 %).
class PageView final : public QWidget {
public:
    explicit PageView(const PreviewPages& pages) : pages_(pages) { Resize(); }
    void SetPage(int i) {
        // With three pages, -1 becomes 0 and 3 becomes 2, so the buttons may ask for a page past
        // either end. With no pages the index is 0, and paintEvent() returns before using it.
        page_ = std::clamp(i, 0, std::max(0, static_cast<int>(pages_.pages.size()) - 1));
        update();
    }
    int Page() const { return page_; }
    void SetZoom(int z) {
        // The buttons step by 25, so from 25 a step down stops at 10 and the next step up gives
        // 35.
        zoom_ = std::clamp(z, 10, 500);
        Resize();
        update();
    }
    int Zoom() const { return zoom_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const QRect sheet(8, 8, width() - 16, height() - 16);
        p.fillRect(sheet, Qt::white);
        if (pages_.pages.empty()) return;
        // The clip is set in window coordinates, before the translation, and keeps drawing that
        // runs past the page off the grey border.
        p.setClipRect(sheet);
        p.translate(sheet.topLeft());
        // At 50 % and 600 units to the inch the scale is 0.5 * 96 / 600 = 0.08.
        const double scale = zoom_ / 100.0 * 96.0 / pages_.unitsPerInch;
        p.scale(scale, scale);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        PaintOps(p, pages_.pages[page_]);
    }

private:
    void Resize() {
        // A4 at 100 % gives 793 by 1122 pixels, fractions cut off; the 16 added below leave 8
        // pixels of grey on each side.
        const int w = static_cast<int>(pages_.widthMm / 25.4 * 96 * zoom_ / 100.0);
        const int h = static_cast<int>(pages_.heightMm / 25.4 * 96 * zoom_ / 100.0);
        setFixedSize(w + 16, h + 16);
    }

    const PreviewPages& pages_;
    int page_ = 0;
    int zoom_ = 100;
};

// The preview window: page through, zoom, print, save as PDF. It runs the main loop of the model
// until it is closed (the caller of Preview() waits, as for a modal form).
class PreviewWindow final : public QWidget {
public:
    PreviewWindow(PreviewPages pages, const std::string& title) : pages_(std::move(pages)), view_(new PageView(pages_)) {
        setWindowTitle(QString::fromStdString(title.empty() ? std::string("Предварительный просмотр") : title));
        setWindowModality(Qt::ApplicationModal);
        auto* bar = new QHBoxLayout();
        auto button = [&](const char* text, auto action) {
            auto* b = new QPushButton(QString::fromUtf8(text), this);
            b->setObjectName(QString::fromUtf8(text));
            QObject::connect(b, &QPushButton::clicked, this, action);
            bar->addWidget(b);
            return b;
        };
        button("|<", [this] { Go(0); });
        button("<", [this] { Go(view_->Page() - 1); });
        button(">", [this] { Go(view_->Page() + 1); });
        button(">|", [this] { Go(static_cast<int>(pages_.pages.size()) - 1); });
        button("-", [this] { Zoom(view_->Zoom() - 25); });
        button("+", [this] { Zoom(view_->Zoom() + 25); });
        button("Печать", [this] { Print(); });
        button("PDF", [this] { SavePdf(); });
        status_ = new QLabel(this);
        bar->addWidget(status_);
        bar->addStretch(1);
        button("Закрыть", [this] { close(); });
        auto* scroll = new QScrollArea(this);
        // The scroll area takes ownership of the view, which was made without a parent.
        scroll->setWidget(view_);
        scroll->setAlignment(Qt::AlignHCenter);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(scroll, 1);
        resize(900, 1000);
        Status();
    }

    bool Closed() const { return closed_; }
    PageView* View() const { return view_; }
    void Go(int page) {
        view_->SetPage(page);
        Status();
    }
    void Zoom(int z) {
        view_->SetZoom(z);
        Status();
    }

    void SavePdf() {
        QString path = QFileDialog::getSaveFileName(this, QString(), QString(), "PDF (*.pdf)");
        if (path.isEmpty()) return;
        if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
        print::RenderPdf(pages_.pages, pages_.widthMm / 25.4 * pages_.unitsPerInch,
                         pages_.heightMm / 25.4 * pages_.unitsPerInch, pages_.unitsPerInch, path.toStdString());
    }

    void Print() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QSizeF(pages_.widthMm, pages_.heightMm), QPageSize::Millimeter));
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
        QPainter p(&printer);
        // Read after the dialog, where the choice of printer may change the resolution; 1200 dpi
        // and 96 units to the inch give 12.5.
        const double scale = printer.resolution() / pages_.unitsPerInch;
        for (std::size_t i = 0; i < pages_.pages.size(); ++i) {
            if (i > 0) printer.newPage();
            // Without save and restore the scales would multiply, and at 12.5 the second page
            // would be drawn 156.25 times as large.
            p.save();
            p.scale(scale, scale);
            PaintOps(p, pages_.pages[i]);
            p.restore();
        }
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // Set before the wake, which makes the loop in ShowPreview() test its condition again: it
        // must then find the window closed.
        closed_ = true;
        os::EventLoop::Main().Wake();
        e->accept();
    }

private:
    void Status() {
        // Pages count from 0 inside and from 1 on screen; an empty document shows as page 1 of 1.
        status_->setText(QString("Страница %1 из %2, %3 %")
                             .arg(view_->Page() + 1)
                             .arg(std::max<std::size_t>(1, pages_.pages.size()))
                             .arg(view_->Zoom()));
    }

    // Declared before view_, whose constructor already reads the page size from it.
    PreviewPages pages_;
    PageView* view_;
    QLabel* status_ = nullptr;
    bool closed_ = false;
};

PreviewWindow* g_open = nullptr;

} // namespace

QWidget* PreviewWindowOpen() {
    return g_open;
}

void ShowPreview(std::vector<std::vector<vcl::TDrawOp>> pages, double widthMm, double heightMm, double unitsPerInch,
                 const std::string& title) {
    PreviewPages p;
    p.pages = std::move(pages);
    p.widthMm = widthMm;
    p.heightMm = heightMm;
    p.unitsPerInch = unitsPerInch;
    PreviewWindow w(std::move(p), title);
    PreviewWindow* outer = g_open;
    g_open = &w;
    w.show();
    // Runs even when the loop throws, and before w is destroyed, so g_open is not left pointing to
    // a dead window; after a nested preview it names the outer one again.
    struct Restore {
        PreviewWindow* outer;
        ~Restore() { g_open = outer; }
    } restore{outer};
    os::EventLoop::Main().RunUntil([&] { return w.Closed() || !w.isVisible(); });
}

void InstallPreview() {
    vcl::SetGridPreviewHandler([](const vcl::TGridPrintPages& pages, const std::string& title) {
        // ShowPreview() takes its pages by value, so the window draws from a copy and the caller's
        // pages stay as they were.
        ShowPreview(pages.Pages, pages.PageWidth, pages.PageHeight, pages.UnitsPerInch, title);
    });
    print::SetReportPreviewHandler([](print::TQRPreview& preview, const std::string& title) {
        const auto& r = preview.Report();
        ShowPreview(r.Pages, r.PageWidth, r.PageHeight, r.UnitsPerInch, title);
    });
}

} // namespace qt::detail
