#pragma once
// The dialog service: message boxes, input boxes, file and colour dialogs, and modal forms go
// through one service. A renderer shows real dialogs; tests install a TDialogScript that answers in
// order (or by matching text), records every box, and fails on a box nobody expected.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vcl {

class TCustomForm;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
    mbAll = 128,
    mbNoToAll = 256,
    mbYesToAll = 512,
    mbHelp = 1024,
    mbClose = 2048,
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo, mbYesNoCancel = mbYes | mbNo | mbCancel,
                         mbOKCancel = mbOK | mbCancel, mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

enum TPaperOrientation { orPortrait, orLandscape };

enum class TDialogKind {
    MessageDlg,
    MessageBox,
    ShowMessage,
    InputBox,
    InputQuery,
    OpenDialog,
    SaveDialog,
    ColorDialog,
    Exception,
    PrinterSetupDialog
};
enum class TDialogIcon { None, Warning, Error, Information, Question };

struct TDialogRequest {
    TDialogKind Kind = TDialogKind::MessageDlg;
    TDialogIcon Icon = TDialogIcon::None;
    // Button names in the order shown: "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", ...
    std::vector<std::string> Buttons;
    int DefaultButton = 0; // index into Buttons
    std::string Caption;
    std::string Text;   // the message, or the prompt of an input box
    std::string Value;  // input boxes: the prefilled value; file dialogs: the default file name
    std::string Filter; // file dialogs
    int FilterIndex = 1;
    std::string InitialDir;
    std::string DefaultExt;
    bool MultiSelect = false;
    TColor Color = clBlack;
    unsigned Flags = 0; // MessageBox flags as given
    // printer set-up: the printer (Value) and its orientation
    TPaperOrientation Orientation = orPortrait;
};

struct TDialogAnswer {
    // The pressed button as a modal result (mrOk, mrYes, ...); MessageBox callers get the ID* value.
    int Result = 0;
    std::string Value;                          // input boxes
    std::vector<std::string> Files;             // file dialogs
    TColor Color = clBlack;                     // colour dialog
    TPaperOrientation Orientation = orPortrait; // printer set-up (Value: the printer chosen)
};

class EUnexpectedDialog : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TDialogService {
public:
    virtual ~TDialogService();
    virtual TDialogAnswer Show(const TDialogRequest& request) = 0;
    // A form was made modal; a script may act on it (set ModalResult, click its buttons).
    virtual void ModalFormShown(TCustomForm& form);
    // A modal form waits and nothing is left to run. The default raises EUnexpectedDialog.
    virtual void ModalFormIdle(TCustomForm& form);
};
// The installed service; without one every box raises EUnexpectedDialog with its text.
TDialogService& DialogService();
TDialogService* InstallDialogService(TDialogService* service);

// ---- the test script

class TDialogScript : public TDialogService {
public:
    // Installs itself for its lifetime.
    TDialogScript();
    ~TDialogScript() override;

    // Next box: answered with a button (mrOk, mrYes, mrNo, mrCancel, ...).
    TDialogScript& Answer(int result);
    // The first pending answer whose text is contained in the box's text (or caption).
    TDialogScript& Answer(const std::string& match, int result);
    // Input box: the entered value (mrOk) or a cancel (mrCancel).
    TDialogScript& AnswerText(const std::string& value, const std::string& match = {});
    // File dialogs: the chosen files; an empty list cancels.
    TDialogScript& AnswerFiles(std::vector<std::string> files, const std::string& match = {});
    TDialogScript& AnswerColor(TColor color);
    // Printer set-up: OK with the printer and orientation chosen.
    TDialogScript& AnswerPrinter(const std::string& printer, TPaperOrientation orientation);
    // A modal form (by name or class name) is handed to the handler when it is shown.
    TDialogScript& OnModal(const std::string& formNameOrClass, std::function<void(TCustomForm&)> handler);
    // Plain messages (ShowMessage and boxes with a single OK) are answered OK without a script entry.
    void SetAcceptPlainMessages(bool v) { acceptPlain_ = v; }

    struct Record {
        TDialogRequest Request;
        TDialogAnswer Answer;
    };
    const std::vector<Record>& Shown() const { return shown_; }
    // Texts of the boxes shown, in order.
    std::vector<std::string> Texts() const;
    // Boxes that came without an answer (each also raised EUnexpectedDialog).
    const std::vector<std::string>& Failures() const { return failures_; }
    int Pending() const;
    // Empty when every answer was used and no box was unexpected; otherwise a description.
    std::string Problems() const;

    TDialogAnswer Show(const TDialogRequest& request) override;
    void ModalFormShown(TCustomForm& form) override;

private:
    struct Expect {
        std::string Match;
        bool Modal = false;
        TDialogAnswer Answer;
        std::function<void(TCustomForm&)> Handler;
        bool Used = false;
    };
    std::vector<Expect> expects_;
    std::vector<Record> shown_;
    std::vector<std::string> failures_;
    TDialogService* previous_;
    bool acceptPlain_ = false;
};

// ---- the class library's dialog functions

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const std::string& msg);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// The MessageBox of the window system (Application->MessageBox uses it).
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);

enum TOpenOption : unsigned {
    ofReadOnly = 1,
    ofOverwritePrompt = 2,
    ofHideReadOnly = 4,
    ofAllowMultiSelect = 8,
    ofPathMustExist = 16,
    ofFileMustExist = 32,
    ofNoChangeDir = 64,
    ofEnableSizing = 128,
};
using TOpenOptions = unsigned;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);
    virtual bool Execute();
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& v) { filter_ = v; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int v) { filterIndex_ = v; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& v) { fileName_ = v; }
    const std::vector<std::string>& Files() const { return files_; }
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& v) { initialDir_ = v; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& v) { defaultExt_ = v; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& v) { title_ = v; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions v) { options_ = v; }

protected:
    virtual TDialogKind Kind() const { return TDialogKind::OpenDialog; }

private:
    std::string filter_;
    int filterIndex_ = 1;
    std::string fileName_;
    std::vector<std::string> files_;
    std::string initialDir_;
    std::string defaultExt_;
    std::string title_;
    TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
};
class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    TDialogKind Kind() const override { return TDialogKind::SaveDialog; }
};
class TOpenPictureDialog : public TOpenDialog {
public:
    explicit TOpenPictureDialog(TComponent* AOwner);
};
class TSavePictureDialog : public TSaveDialog {
public:
    explicit TSavePictureDialog(TComponent* AOwner);
};
// The printer set-up dialog: the printer and the orientation the user chose (kept when cancelled).
class TPrinterSetupDialog : public TComponent {
public:
    explicit TPrinterSetupDialog(TComponent* AOwner);
    bool Execute();
    const std::string& PrinterName() const { return printer_; }
    void SetPrinterName(const std::string& v) { printer_ = v; }
    TPaperOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPaperOrientation v) { orientation_ = v; }

private:
    std::string printer_;
    TPaperOrientation orientation_ = orPortrait;
};

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner);
    bool Execute();
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }

private:
    TColor color_ = clBlack;
};

} // namespace vcl
