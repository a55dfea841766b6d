/*
 * Message boxes, input boxes and the dialog components fill a TDialogRequest, pass it to the
 * current TDialogService and translate the TDialogAnswer into a return value or their own members.
 * The current service is one global pointer, and while it is null a fallback throws instead of
 * answering. TDialogScript is a service that is loaded with answers first, uses each of them at
 * most once while the program runs, and can then be asked what was shown or left over. Modal forms
 * take a separate path, through ModalFormShown and ModalFormIdle.
 */
#include "vcl/Dialogs.h"

#include <algorithm>

#include "vcl/Forms.h"

namespace vcl {

namespace {

class TNoDialogs : public TDialogService {
public:
    TDialogAnswer Show(const TDialogRequest& r) override {
        throw EUnexpectedDialog("Unexpected dialog: " + r.Text);
    }
};

TNoDialogs gNoDialogs;
// Not owned. Null means that gNoDialogs is used, so DialogService() can return a reference in
// either case.
TDialogService* gService = nullptr;

// Turns the button bits into captions in table order, whatever order the caller combined them in:
// mbYesNoCancel is 1 + 2 + 8 = 11 and gives Yes, No, Cancel. Bits outside the table are ignored,
// and 0 gives an empty list.
std::vector<std::string> DlgButtons(TMsgDlgButtons b) {
    static const std::pair<TMsgDlgBtn, const char*> order[] = {{mbYes, "Yes"},
                                                               {mbNo, "No"},
                                                               {mbOK, "OK"},
                                                               {mbCancel, "Cancel"},
                                                               {mbAbort, "Abort"},
                                                               {mbRetry, "Retry"},
                                                               {mbIgnore, "Ignore"},
                                                               {mbAll, "All"},
                                                               {mbNoToAll, "No to All"},
                                                               {mbYesToAll, "Yes to All"},
                                                               {mbHelp, "Help"},
                                                               {mbClose, "Close"}};
    std::vector<std::string> out;
    for (auto& [bit, name] : order)
        if (b & bit) out.push_back(name);
    return out;
}

} // namespace

TDialogService::~TDialogService() = default;
void TDialogService::ModalFormShown(TCustomForm&) {}
// Throwing turns a wait that could never end into an error naming the form, or its class if the
// form has no name.
void TDialogService::ModalFormIdle(TCustomForm& form) {
    throw EUnexpectedDialog("The modal form \"" + (form.Name().empty() ? form.ClassName() : form.Name()) +
                            "\" (" + form.Caption() + ") waits for an answer that nobody gives");
}

TDialogService& DialogService() {
    return gService ? *gService : gNoDialogs;
}
// Returns the previous service, possibly null, so that the caller can put it back; passing null
// returns to the fallback.
TDialogService* InstallDialogService(TDialogService* s) {
    auto* old = gService;
    gService = s;
    return old;
}

// ---- script

TDialogScript::TDialogScript() : previous_(InstallDialogService(this)) {}
// Puts back the service found at construction. Nested scripts must therefore be destroyed in
// reverse order of creation, or the pointer to a destroyed script would be installed again.
TDialogScript::~TDialogScript() {
    InstallDialogService(previous_);
}

// An empty match marks an entry that fits any box.
TDialogScript& TDialogScript::Answer(int result) {
    return Answer(std::string(), result);
}

TDialogScript& TDialogScript::Answer(const std::string& match, int result) {
    Expect e;
    e.Match = match;
    e.Answer.Result = result;
    expects_.push_back(std::move(e));
    return *this;
}

TDialogScript& TDialogScript::AnswerText(const std::string& value, const std::string& match) {
    Expect e;
    e.Match = match;
    e.Answer.Result = mrOk;
    e.Answer.Value = value;
    expects_.push_back(std::move(e));
    return *this;
}

TDialogScript& TDialogScript::AnswerFiles(std::vector<std::string> files, const std::string& match) {
    Expect e;
    e.Match = match;
    // The result follows from the list, so an empty list acts as a cancelled dialog.
    e.Answer.Result = files.empty() ? mrCancel : mrOk;
    e.Answer.Files = std::move(files);
    expects_.push_back(std::move(e));
    return *this;
}

// The entry has no match text and the kind of dialog is not checked, so it goes to the next box
// that no matching entry claims. Its place among the other unmatched answers has to follow the
// order of the boxes.
TDialogScript& TDialogScript::AnswerColor(TColor color) {
    Expect e;
    e.Answer.Result = mrOk;
    e.Answer.Color = color;
    expects_.push_back(std::move(e));
    return *this;
}

TDialogScript& TDialogScript::AnswerPrinter(const std::string& printer, TPaperOrientation orientation) {
    Expect e;
    e.Answer.Result = mrOk;
    e.Answer.Value = printer;
    e.Answer.Orientation = orientation;
    expects_.push_back(std::move(e));
    return *this;
}

// Modal entries share the list with the answers, but Show skips them and ModalFormShown skips the
// rest, so the order between the two sorts does not matter.
TDialogScript& TDialogScript::OnModal(const std::string& form, std::function<void(TCustomForm&)> handler) {
    Expect e;
    e.Match = form;
    e.Modal = true;
    e.Handler = std::move(handler);
    expects_.push_back(std::move(e));
    return *this;
}

std::vector<std::string> TDialogScript::Texts() const {
    std::vector<std::string> out;
    for (auto& r : shown_)
        out.push_back(r.Request.Text);
    return out;
}

int TDialogScript::Pending() const {
    // Counts modal entries whose form has not appeared as well as unused answers.
    return static_cast<int>(std::count_if(expects_.begin(), expects_.end(), [](auto& e) { return !e.Used; }));
}

std::string TDialogScript::Problems() const {
    std::string out;
    for (auto& f : failures_)
        out += "unexpected: " + f + "\n";
    for (auto& e : expects_)
        if (!e.Used)
            out += std::string(e.Modal ? "modal form never shown: " : "answer never used: ") + e.Match + "\n";
    return out;
}

// Searches in two passes. After Answer(mrYes) and Answer("Delete", mrNo), a box "Delete row?" gets
// mrNo although that entry was added later, and the next box gets mrYes. Matching is a
// case-sensitive substring search in the text and the caption.
TDialogAnswer TDialogScript::Show(const TDialogRequest& request) {
    auto matches = [&](const Expect& e) {
        return e.Match.empty() || request.Text.find(e.Match) != std::string::npos ||
               request.Caption.find(e.Match) != std::string::npos;
    };
    // an answer meant for this text comes first; otherwise the next answer in line
    Expect* chosen = nullptr;
    for (auto& e : expects_)
        if (!e.Used && !e.Modal && !e.Match.empty() && matches(e)) {
            chosen = &e;
            break;
        }
    if (!chosen)
        for (auto& e : expects_)
            if (!e.Used && !e.Modal && e.Match.empty()) {
                chosen = &e;
                break;
            }
    TDialogAnswer answer;
    if (chosen) {
        chosen->Used = true;
        answer = chosen->Answer;
        // An input box that is not confirmed gets its prefilled value back, so the recorded answer
        // shows the text that stays in effect.
        if (request.Kind == TDialogKind::InputBox || request.Kind == TDialogKind::InputQuery)
            if (answer.Result != mrOk) answer.Value = request.Value;
    } else if (acceptPlain_ && (request.Kind == TDialogKind::ShowMessage ||
                                (request.Buttons.size() == 1 && request.Buttons[0] == "OK"))) {
        // Reached only when no entry fits, so a plain message uses up a waiting unmatched answer
        // before this default applies.
        answer.Result = mrOk;
    } else {
        // The failure and the box are recorded before the throw, so they still show up in
        // Failures(), Texts() and Problems() if the calling code swallows the exception.
        failures_.push_back(request.Text);
        shown_.push_back({request, {}});
        throw EUnexpectedDialog("Unexpected dialog: " + request.Text);
    }
    shown_.push_back({request, answer});
    return answer;
}

// Hands the form to the first unused modal entry that equals its name or class name, ignoring
// case. A form without an entry is not an error here; ModalFormIdle throws later if it is left
// waiting.
void TDialogScript::ModalFormShown(TCustomForm& form) {
    for (auto& e : expects_) {
        if (e.Used || !e.Modal) continue;
        if (SameText(e.Match, form.Name()) || SameText(e.Match, form.ClassName())) {
            // Marked as used and recorded before the handler runs, because the handler may open
            // further boxes or forms and come back into this script. A second form of the same
            // name then takes the next entry, and the records stay in the order shown.
            e.Used = true;
            TDialogRequest r;
            r.Caption = form.Caption();
            r.Text = form.Name().empty() ? form.ClassName() : form.Name();
            shown_.push_back({r, {}});
            e.Handler(form);
            return;
        }
    }
}

// ---- functions

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    TDialogRequest r;
    r.Kind = TDialogKind::MessageDlg;
    r.Icon = type == mtWarning        ? TDialogIcon::Warning
             : type == mtError        ? TDialogIcon::Error
             : type == mtInformation  ? TDialogIcon::Information
             : type == mtConfirmation ? TDialogIcon::Question
                                      : TDialogIcon::None;
    // the captions of the Russian class library
    static const char* captions[] = {"Предупреждение", "Ошибка", "Информация", "Подтверждение", ""};
    // The table is indexed by the enum value, mtWarning = 0 to mtConfirmation = 3, so the two
    // orders must agree. mtCustom takes the application title and does not use the last element.
    r.Caption = type == mtCustom ? Application->Title() : captions[type];
    r.Text = msg;
    r.Buttons = DlgButtons(buttons);
    return DialogService().Show(r).Result;
}

void ShowMessage(const std::string& msg) {
    TDialogRequest r;
    r.Kind = TDialogKind::ShowMessage;
    r.Caption = Application->Title();
    r.Text = msg;
    r.Buttons = {"OK"};
    DialogService().Show(r);
}

// A cancel returns def, which looks the same as confirming the unchanged text; InputQuery tells
// the two apart.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
    std::string v = def;
    TDialogRequest r;
    r.Kind = TDialogKind::InputBox;
    r.Caption = caption;
    r.Text = prompt;
    r.Value = def;
    r.Buttons = {"OK", "Cancel"};
    auto a = DialogService().Show(r);
    return a.Result == mrOk ? a.Value : def;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    TDialogRequest r;
    r.Kind = TDialogKind::InputQuery;
    r.Caption = caption;
    r.Text = prompt;
    r.Value = value;
    r.Buttons = {"OK", "Cancel"};
    auto a = DialogService().Show(r);
    // On cancel the caller's variable is left as it was.
    if (a.Result != mrOk) return false;
    value = a.Value;
    return true;
}

// Takes the flags apart by bit fields: bits 0-3 choose the buttons, 4-7 the icon, 8-11 the default
// button. MB_YESNO with a question icon and the second button as default is 0x4 + 0x20 + 0x100 =
// 0x124, giving Yes and No, Question, and index 1.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    TDialogRequest r;
    r.Kind = TDialogKind::MessageBox;
    r.Caption = caption;
    r.Text = text;
    r.Flags = flags;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        r.Buttons = {"OK", "Cancel"};
        break;
    case MB_ABORTRETRYIGNORE:
        r.Buttons = {"Abort", "Retry", "Ignore"};
        break;
    case MB_YESNOCANCEL:
        r.Buttons = {"Yes", "No", "Cancel"};
        break;
    case MB_YESNO:
        r.Buttons = {"Yes", "No"};
        break;
    case MB_RETRYCANCEL:
        r.Buttons = {"Retry", "Cancel"};
        break;
    case MB_YESONLY:
        r.Buttons = {"Yes"};
        break;
    // Covers MB_OK, which is 0, and any value not listed, so there is at least one button.
    default:
        r.Buttons = {"OK"};
        break;
    }
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        r.Icon = TDialogIcon::Error;
        break;
    case MB_ICONQUESTION:
        r.Icon = TDialogIcon::Question;
        break;
    case MB_ICONWARNING:
        r.Icon = TDialogIcon::Warning;
        break;
    case MB_ICONINFORMATION:
        r.Icon = TDialogIcon::Information;
        break;
    default:
        break;
    }
    // Limited to the last button: asking for the third (2) when only two exist gives min(2, 1) =
    // 1.
    r.DefaultButton = std::min(static_cast<int>((flags >> 8) & 0xF), static_cast<int>(r.Buttons.size()) - 1);
    int result = DialogService().Show(r).Result;
    // Modal results and the window system's IDs have the same values for these buttons.
    if (result == mrNone) result = IDCANCEL;
    return result;
}

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute() {
    TDialogRequest r;
    r.Kind = Kind();
    r.Caption = title_;
    r.Text = title_;
    r.Value = fileName_;
    r.Filter = filter_;
    r.FilterIndex = filterIndex_;
    r.InitialDir = initialDir_;
    r.DefaultExt = defaultExt_;
    r.MultiSelect = (options_ & ofAllowMultiSelect) != 0;
    r.Buttons = {"OK", "Cancel"};
    auto a = DialogService().Show(r);
    // A cancel, or an OK without files, leaves the file name and list from the previous run
    // untouched.
    if (a.Result != mrOk || a.Files.empty()) return false;
    files_ = a.Files;
    // The list is known not to be empty here, so this can only shorten it to the first file.
    if (!r.MultiSelect) files_.resize(1);
    fileName_ = files_.front();
    // The search for a dot starts after the last slash, so a dot in a folder name does not count:
    // "C:/a.b/report" with "txt" becomes "C:/a.b/report.txt". Without a slash, npos + 1 wraps to 0
    // and the whole name is searched. The extension must be set without its dot, and files_ keeps
    // the name as answered.
    if (!defaultExt_.empty() && fileName_.find('.', fileName_.find_last_of("/\\") + 1) == std::string::npos)
        fileName_ += "." + defaultExt_;
    return true;
}

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
    // The filter alternates descriptions and masks separated by "|"; several masks for one
    // description are joined with ";".
    SetFilter("All (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|JPEG Image File "
              "(*.jpg;*.jpeg)|*.jpg;*.jpeg");
}
TSavePictureDialog::TSavePictureDialog(TComponent* AOwner) : TSaveDialog(AOwner) {
    SetFilter("Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg");
}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TPrinterSetupDialog::Execute() {
    TDialogRequest r;
    r.Kind = TDialogKind::PrinterSetupDialog;
    r.Caption = "Настройка печати";
    r.Value = printer_;
    r.Orientation = orientation_;
    r.Buttons = {"OK", "Cancel"};
    auto a = DialogService().Show(r);
    if (a.Result != mrOk) return false;
    // An answer without a printer name keeps the current printer, while the orientation is taken
    // over on any OK.
    if (!a.Value.empty()) printer_ = a.Value;
    orientation_ = a.Orientation;
    return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() {
    TDialogRequest r;
    r.Kind = TDialogKind::ColorDialog;
    r.Color = color_;
    r.Buttons = {"OK", "Cancel"};
    auto a = DialogService().Show(r);
    // On cancel color_ keeps the value that was offered in the request.
    if (a.Result != mrOk) return false;
    color_ = a.Color;
    return true;
}

} // namespace vcl
