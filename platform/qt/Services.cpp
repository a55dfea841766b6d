/*
 * Connects the vcl layer's dialogs, clipboard and screen metrics to the desktop through Qt.
 * InstallDesktopServices registers one dialog service and sets the clipboard hooks, which call Qt
 * only when they are used. A dialog request then reaches Show, which branches on its kind: files,
 * colours and printer set-up go to Qt's dialogs, while messages and text input are built as vcl
 * forms and run modally. Each request gets a fresh answer, and nothing is remembered between
 * requests.
 */
#include "qt/Renderer.h"

#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>

namespace qt::detail {

namespace {

// "Text files (*.txt)|*.txt|All files|*.*" as Qt writes it: "Text files (*.txt);;All files (*.*)".
QString QtFilter(const std::string& filter, int index, QString* selected) {
    // The filter is name and pattern pairs, so a trailing piece without a partner is dropped, and
    // an empty filter gives an empty result.
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces: "*.bmp;*.jpg" becomes "*.bmp *.jpg".
        patterns.replace(';', ' ');
        // A name that already shows its patterns in brackets is cut at the first bracket, so they
        // don't appear twice.
        QString entry = name.contains('(') ? name.left(name.indexOf('(')).trimmed() + " (" + patterns + ")"
                                           : name + " (" + patterns + ")";
        out << entry;
        // index counts pairs from 1: the second pair starts at i = 2, and 2 / 2 + 1 = 2. An index
        // outside the list leaves *selected as the caller set it.
        if (i / 2 + 1 == index && selected) *selected = entry;
    }
    return out.join(";;");
}

// The parent for Qt's dialogs; it may be nullptr, when no form is active or the active one has no
// window, and the dialog then opens without a parent.
QWidget* ActiveWindow() {
    if (vcl::Screen && vcl::Screen->ActiveForm()) return WindowOf(vcl::Screen->ActiveForm());
    return nullptr;
}

// Message boxes stay the model's own forms: a caption, the text, a row of buttons.
int MessageForm(const vcl::TDialogRequest& r) {
    // Both tables are keyed by the button names of the request, so a new button needs the same
    // spelling in each. A name missing from captions is shown as it stands.
    static const std::map<std::string, int> results = {
        {"Yes", vcl::mrYes},     {"No", vcl::mrNo},         {"OK", vcl::mrOk},
        {"Cancel", vcl::mrCancel}, {"Abort", vcl::mrAbort}, {"Retry", vcl::mrRetry},
        {"Ignore", vcl::mrIgnore}, {"All", vcl::mrAll},     {"No to All", vcl::mrNoToAll},
        {"Yes to All", vcl::mrYesToAll}, {"Close", vcl::mrClose},
    };
    static const std::map<std::string, std::string> captions = {
        {"Yes", "&Да"}, {"No", "&Нет"}, {"OK", "ОК"}, {"Cancel", "Отмена"}, {"Abort", "&Прервать"},
        {"Retry", "&Повтор"}, {"Ignore", "Пр&опустить"}, {"All", "&Все"}, {"Close", "&Закрыть"},
    };
    // Controls get the form as owner and parent, so none is deleted here; the unique_ptr frees the
    // form on every way out.
    std::unique_ptr<vcl::TForm> form(new vcl::TForm(nullptr));
    form->SetBorderStyle(vcl::bsDialog);
    form->SetPosition(vcl::poScreenCenter);
    form->SetCaption(r.Caption.empty() ? (vcl::Application ? vcl::Application->Title() : std::string()) : r.Caption);
    auto* text = new vcl::TLabel(form.get());
    text->SetParent(form.get());
    // the width first: the label's own size (it sizes itself) then wraps the text in it and takes the
    // height of all its lines (set after it, the bounds kept a 10-pixel line and cut the rest)
    text->SetBounds(16, 16, 360, 10);
    text->SetWordWrap(true);
    text->SetCaption(r.Text);
    std::vector<std::string> buttons = r.Buttons.empty() ? std::vector<std::string>{"OK"} : r.Buttons;
    const int bw = 88, gap = 8;
    // The gap follows each button but the last: three buttons take 3 * 96 - 8 = 280 pixels.
    const int rowWidth = static_cast<int>(buttons.size()) * (bw + gap) - gap;
    // 392 is the 360-pixel text with 16 on each side. Three buttons fit in it and start at (392 -
    // 280) / 2 = 56; five take 472, so the form grows to 504 and the row starts at 16.
    const int width = std::max(392, rowWidth + 32);
    // Reads the label's height, so it must come after the caption is set. Text 65 pixels high puts
    // the buttons at 16 + 65 + 16 = 97; short text leaves them at 56.
    const int top = std::max(56, text->Top() + text->Height() + 16);
    int x = (width - rowWidth) / 2;
    vcl::TButton* first = nullptr;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* b = new vcl::TButton(form.get());
        b->SetParent(form.get());
        auto cap = captions.find(buttons[i]);
        b->SetCaption(cap != captions.end() ? cap->second : buttons[i]);
        auto res = results.find(buttons[i]);
        // An unknown button returns its position plus 100, so an unknown third button gives 102.
        b->SetModalResult(res != results.end() ? res->second : static_cast<int>(i) + 100);
        b->SetBounds(x, top, bw, 25);
        b->SetDefault(static_cast<int>(i) == r.DefaultButton);
        // A single button is also the cancel button, whatever its name.
        b->SetCancel(buttons[i] == "Cancel" || buttons[i] == "No" || buttons.size() == 1);
        // Keeps the first button unless DefaultButton names a later one, so an index out of range
        // still leaves a button to focus.
        if (!first || static_cast<int>(i) == r.DefaultButton) first = b;
        x += bw + gap;
    }
    form->SetClientWidth(width);
    form->SetClientHeight(top + 25 + 12);
    if (first) form->SetActiveControl(first);
    return form->ShowModal();
}

// Returns the edited text however the form was closed; the caller must look at result to know
// whether it was accepted.
std::string InputForm(const vcl::TDialogRequest& r, int& result) {
    std::unique_ptr<vcl::TForm> form(new vcl::TForm(nullptr));
    form->SetBorderStyle(vcl::bsDialog);
    form->SetPosition(vcl::poScreenCenter);
    form->SetCaption(r.Caption);
    auto* prompt = new vcl::TLabel(form.get());
    prompt->SetParent(form.get());
    prompt->SetCaption(r.Text);
    prompt->SetBounds(12, 12, 300, 16);
    auto* edit = new vcl::TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(12, 32, 300, 21);
    edit->SetText(r.Value);
    auto* ok = new vcl::TButton(form.get());
    ok->SetParent(form.get());
    ok->SetCaption("ОК");
    ok->SetModalResult(vcl::mrOk);
    ok->SetDefault(true);
    ok->SetBounds(144, 64, 80, 25);
    auto* cancel = new vcl::TButton(form.get());
    cancel->SetParent(form.get());
    cancel->SetCaption("Отмена");
    cancel->SetModalResult(vcl::mrCancel);
    cancel->SetCancel(true);
    cancel->SetBounds(232, 64, 80, 25);
    form->SetClientWidth(324);
    form->SetClientHeight(100);
    form->SetActiveControl(edit);
    result = form->ShowModal();
    // The text is copied into the return value before the form, and the edit with it, is
    // destroyed.
    return edit->Text();
}

// The printer set-up: Qt's print dialog showing the printer and its page set-up only, opened at the
// printer and orientation asked for; OK gives back the printer chosen and the orientation.
vcl::TDialogAnswer PrinterSetup(const vcl::TDialogRequest& r) {
    vcl::TDialogAnswer a;
    QPrinter printer;
    // A name Qt doesn't know is passed over, which leaves QPrinter on the printer it chose itself.
    if (!r.Value.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(r.Value)).isNull())
        printer.setPrinterName(QString::fromStdString(r.Value));
    printer.setPageOrientation(r.Orientation == vcl::orLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, ActiveWindow());
    dialog.setWindowTitle(QString::fromStdString(r.Caption));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted) {
        a.Result = vcl::mrCancel;
        // Cancelling hands back the printer and orientation of the request, so the caller may
        // store the answer either way.
        a.Value = r.Value;
        a.Orientation = r.Orientation;
        return a;
    }
    a.Result = vcl::mrOk;
    a.Value = printer.printerName().toStdString();
    a.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? vcl::orLandscape : vcl::orPortrait;
    return a;
}

class DesktopDialogs final : public vcl::TDialogService {
public:
    vcl::TDialogAnswer Show(const vcl::TDialogRequest& r) override {
        vcl::TDialogAnswer a;
        switch (r.Kind) {
        case vcl::TDialogKind::OpenDialog:
        case vcl::TDialogKind::SaveDialog: {
            // Carries the entry to preselect from QtFilter into Qt's file dialog.
            QString selected;
            const QString filter = QtFilter(r.Filter, r.FilterIndex, &selected);
            QString start = QString::fromStdString(r.InitialDir);
            if (!r.Value.empty()) start = start.isEmpty() ? QString::fromStdString(r.Value)
                                                          : start + "/" + QString::fromStdString(r.Value);
            QStringList files;
            if (r.Kind == vcl::TDialogKind::SaveDialog) {
                QString f = QFileDialog::getSaveFileName(ActiveWindow(), QString::fromStdString(r.Caption), start,
                                                         filter, &selected);
                if (!f.isEmpty()) files << f;
            } else if (r.MultiSelect) {
                files = QFileDialog::getOpenFileNames(ActiveWindow(), QString::fromStdString(r.Caption), start,
                                                      filter, &selected);
            } else {
                QString f = QFileDialog::getOpenFileName(ActiveWindow(), QString::fromStdString(r.Caption), start,
                                                         filter, &selected);
                if (!f.isEmpty()) files << f;
            }
            for (const QString& f : files) {
                std::string name = f.toStdString();
                // The dot is looked for after the last slash only, so one in a folder name doesn't
                // count: "/a.b/report" with "txt" becomes "/a.b/report.txt". Without a slash, npos
                // + 1 wraps to 0 and the whole name is searched.
                if (r.Kind == vcl::TDialogKind::SaveDialog && !r.DefaultExt.empty() &&
                    name.find('.', name.find_last_of('/') + 1) == std::string::npos) {
                    name += "." + r.DefaultExt;
                }
                a.Files.push_back(name);
            }
            a.Result = a.Files.empty() ? vcl::mrCancel : vcl::mrOk;
            return a;
        }
        case vcl::TDialogKind::ColorDialog: {
            vcl::TColor c = vcl::ColorToRGB(r.Color);
            QColor picked = QColorDialog::getColor(QColor(vcl::GetRValue(c), vcl::GetGValue(c), vcl::GetBValue(c)),
                                                   ActiveWindow(), QString::fromStdString(r.Caption));
            // Qt returns an invalid colour on cancel; the answer then repeats r.Color as it came,
            // not the RGB value worked out from it.
            a.Result = picked.isValid() ? vcl::mrOk : vcl::mrCancel;
            a.Color = picked.isValid() ? vcl::RGB(picked.red(), picked.green(), picked.blue()) : r.Color;
            return a;
        }
        case vcl::TDialogKind::InputBox:
        case vcl::TDialogKind::InputQuery:
            a.Value = InputForm(r, a.Result);
            return a;
        case vcl::TDialogKind::PrinterSetupDialog:
            return PrinterSetup(r);
        // Every kind without a case of its own is shown as a message box.
        default:
            a.Result = MessageForm(r);
            return a;
        }
    }
    void ModalFormIdle(vcl::TCustomForm&) override {}
};

} // namespace

void InstallDesktopServices() {
    // Static because the vcl layer is given a pointer to it, which must stay valid after this
    // function returns.
    static DesktopDialogs dialogs;
    vcl::InstallDialogService(&dialogs);

    auto& clip = vcl::Clipboard();
    clip.ReadHook = [] { return QGuiApplication::clipboard()->text().toStdString(); };
    clip.WriteHook = [](const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); };
    // the HTML format as text/html beside the text, one content both ways
    clip.ReadHtmlHook = [] {
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        return m && m->hasHtml() ? m->html().toStdString() : std::string();
    };
    // Both formats go into one QMimeData, since each write replaces the clipboard's whole content;
    // set one after the other, only the last would remain.
    clip.WriteHtmlHook = [](const std::string& html, const std::string& text) {
        auto* m = new QMimeData; // the clipboard takes it
        m->setHtml(QString::fromStdString(html));
        m->setText(QString::fromStdString(text));
        QGuiApplication::clipboard()->setMimeData(m);
    };

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry(), a = s->availableGeometry();
        // QRect's right() and bottom() are the last pixels inside, hence the + 1 for edges just
        // outside: a 1920-pixel width from 0 has right() 1919 and gives 1920. The sizes are read
        // once, here; without a primary screen the vcl values stay as they were.
        vcl::Screen->SetSize(g.width(), g.height(), {a.left(), a.top(), a.right() + 1, a.bottom() + 1});
    }
}

} // namespace qt::detail
