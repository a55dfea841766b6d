#pragma once
// Forms, frames, scroll boxes, the application, the screen, and the input paths of tests and renderers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ScrollBars.h"

namespace vcl {

class TMainMenu;
class TButtonControl;
class TPopupSurface;

constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrClose = 11;
using TModalResult = int;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The answer to the window system's question about the maximised size and the tracking limits.
struct TMinMaxInfo {
    TPoint ptMaxSize;
    TPoint ptMaxPosition;
    TPoint ptMinTrackSize;
    TPoint ptMaxTrackSize;
};

class TScrollingWinControl;

class TControlScrollBar : public TPersistent {
public:
    explicit TControlScrollBar(TScrollingWinControl* control, bool vertical);
    int Position() const { return position_; }
    void SetPosition(int v);
    int Range() const;
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool IsScrollBarVisible() const;

private:
    TScrollingWinControl* control_;
    bool vertical_;
    int position_ = 0;
    int increment_ = 8;
    bool visible_ = true;
};

// A windowed control whose children may extend beyond it and are scrolled into view.
class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    ~TScrollingWinControl() override;
    TControlScrollBar& HorzScrollBar() { return horz_; }
    TControlScrollBar& VertScrollBar() { return vert_; }
    // Moves every child by (dx, dy).
    void ScrollBy(int dx, int dy);
    void ScrollInView(TControl* control);
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    // Extent of the children at scroll position 0.
    TSize ContentSize() const;

private:
    friend class TControlScrollBar;
    TControlScrollBar horz_;
    TControlScrollBar vert_;
};

// A scroll box shows its scroll bars at the right and bottom while its children reach beyond it
// (and the bar's Visible allows); the bars take their room from the client area, their arrows
// (Increment pixels, repeating while held), track and thumb scroll the children.
class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b) {
        borderStyle_ = b;
        Invalidate();
    }
    TRect ClientRect() const override;
    // The bars in the box's coordinates (empty when not shown).
    TScrollBarGeometry ScrollBarGeometry(bool vertical) const;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;

private:
    void BarsShown(bool& vertical, bool& horizontal) const;
    TBorderStyle borderStyle_ = bsSingle;
    TScrollBarTracker vertTrack_, horzTrack_;
};

class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Fires OnCreate once; derived constructors call it last (Show and ShowModal call it if not yet run).
    void DoCreate();
    // Fires OnDestroy once; the destructor calls it if a derived destructor did not.
    void DoDestroy();

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle s) { formStyle_ = s; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState s);
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool v) {
        alphaBlend_ = v;
        Invalidate();
    }
    int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int v) {
        alphaBlendValue_ = v < 0 ? 0 : v > 255 ? 255 : v;
        Invalidate();
    }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* m);
    // The height of the menu bar above the client area: 20 with a menu that shows an item, 0 without a
    // menu or when none of its items is visible (an empty bar keeps no room).
    int MenuBarHeight() const;
    // The menu's bar items were added, removed, shown or hidden: the client area follows the bar.
    void MenuChanged();
    // The window's icon (empty until given; a renderer shows it in the caption).
    TPicture& Icon();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    TWinControl* ActiveControl() const { return activeControl_.get(); }
    void SetActiveControl(TWinControl* c);
    // Moves the focus (OnExit of the old control, OnEnter of the new one).
    void SetFocusedControl(TWinControl* c);
    // A control that disappeared or was disabled loses the focus.
    void ControlHidden(TControl* c);
    bool Active() const { return active_; }
    bool Modal() const { return modal_; }

    void Show();
    void Hide();
    // Closes the form: a modal form gets mrCancel; otherwise the close query and the close action.
    void Close();
    // Runs a nested loop until ModalResult is set and the form agrees to close; returns the result.
    virtual TModalResult ShowModal();
    // Frees the form once the current event has been handled.
    void Release();
    bool CloseQuery();
    // The form becomes the active form of the screen (OnActivate; OnDeactivate for the previous).
    void Activate();
    void Deactivate();

    // Placement by Position when the form is shown.
    void ApplyPosition();
    void Center(const TRect& area);

    // Answers the window system's maximised-size query; the default leaves the info as given.
    virtual void WMGetMinMaxInfo(TMinMaxInfo& info);
    TMinMaxInfo GetMinMaxInfo();
    std::intptr_t Perform(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0) override;

    TRect ClientRect() const override;
    TPoint ClientOffset() const override;
    bool Showing() const override { return Visible(); }
    void SetVisible(bool v) override;
    void Paint(TCanvas& canvas) override;

    // Input dispatch in client coordinates of the form: the control under the point receives it.
    void DispatchMouse(int kind, TMouseButton button, TShiftState shift, int x, int y);
    // Keys go to the active control, through KeyPreview and the dialog keys (Tab, Enter, Esc).
    void DispatchKeyDown(int key, TShiftState shift);
    void DispatchKeyUp(int key, TShiftState shift);
    void DispatchChar(const std::string& ch);
    TControl* ControlAtFormPoint(TPoint p, TPoint& local) const;
    // The control that holds the mouse between a press and its release (nullptr when none).
    TControl* MouseCaptureControl() const { return capture_.get(); }
    void ReleaseMouseCapture() { capture_ = nullptr; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnPaint;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);

private:
    TButtonControl* FindDialogButton(bool isDefault) const;

    TBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 255;
    bool keyPreview_ = false;
    TMainMenu* menu_ = nullptr;
    int menuBar_ = 0; // the bar's height at the last layout
    std::unique_ptr<TPicture> icon_;
    TModalResult modalResult_ = mrNone;
    TRef<TWinControl> activeControl_;
    TRef<TControl> capture_;
    bool active_ = false;
    bool modal_ = false;
    bool altAlone_ = false; // Alt is down with no other key yet
    bool created_ = false;
    bool destroyed_ = false;
    bool released_ = false;
    TRect restoreBounds_;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner);
};

// A frame: a container designed on its own and placed in forms and panels.
class TFrame : public TScrollingWinControl {
public:
    explicit TFrame(TComponent* AOwner);
    // Sizes the form that owns (or holds) the frame to the frame's size plus the given margins and,
    // when asked, centres it on the main form.
    void SizeOwnerForm(int extraWidth, int extraHeight, bool centreOnMainForm = true);
    void Paint(TCanvas& canvas) override;
};

// Shows a frame in a new modal form sized to it: the form (with the caption given) takes the frame as
// its child, is sized to the frame plus the margins (the screens use 10/20, 15/25, 20/30, 30/30),
// centred on the main form, shown modally and freed. The frame goes back to its former parent (a
// frame owned by nothing that outlives the call stays the caller's). Returns the modal result.
int ShowFrameModal(TFrame& frame, int extraWidth, int extraHeight, const std::string& caption = {});

class TScreen : public TComponent {
public:
    TScreen();
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int index) const;
    TCustomForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect DesktopRect() const { return {0, 0, width_, height_}; }
    TRect WorkAreaRect() const { return workArea_; }
    int WorkAreaWidth() const { return workArea_.Width(); }
    int WorkAreaHeight() const { return workArea_.Height(); }
    // The headless screen: 1920 × 1080 with a 40-pixel task bar at the bottom unless a test sets it.
    void SetSize(int width, int height, const TRect& workArea);
    int PixelsPerInch() const { return 96; }
    // The workstation's menu font (the headless default: "Segoe UI" 9); menus drawn by the system's
    // measures use it.
    TFont& MenuFont() { return menuFont_; }
    // After the active form changed (another form activated, or the active one deactivated or freed).
    TNotifyEvent OnActiveFormChange;

private:
    friend class TCustomForm;
    void ActiveFormChanged();
    std::vector<TCustomForm*> forms_;
    TCustomForm* activeForm_ = nullptr;
    bool switching_ = false;
    TCursor cursor_ = crDefault;
    TFont menuFont_;
    int width_ = 1920, height_ = 1080;
    TRect workArea_{0, 0, 1920, 1040};
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // The window handle of the application; entry points of plug-in libraries swap it in and out.
    std::intptr_t Handle() const { return handle_; }
    void SetHandle(std::intptr_t h) { handle_ = h; }
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* f) { mainForm_ = f; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t) { title_ = t; }
    const std::string& ExeName() const { return exeName_; }
    void SetExeName(const std::string& n) { exeName_ = n; }

    // Runs what is waiting on the main thread's event loop (posted calls and due timers).
    void ProcessMessages();
    // Runs the main loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const;
    // Shows the default exception box (the message, an error icon, OK) or hands the exception to
    // OnException; EAbort is silent.
    void HandleException(TObject* sender);
    void ShowException(const std::exception& e);
    std::function<void(TObject* Sender, const std::exception& E)> OnException;
    // Windows message box: flags MB_* (buttons, icon); returns IDOK, IDCANCEL, IDYES, IDNO, ...
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = 0);
    int ModalLevel() const { return modalLevel_; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    // Milliseconds the mouse rests before a hint shows, and the hint stays.
    int HintPause() const { return hintPause_; }
    void SetHintPause(int ms) { hintPause_ = ms; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }
    // Creates a form of the given kind owned by the application; the first becomes the main form.
    void RegisterForm(TCustomForm* form);

private:
    friend class TCustomForm;
    std::intptr_t handle_ = 0;
    TCustomForm* mainForm_ = nullptr;
    std::string title_;
    std::string exeName_;
    int modalLevel_ = 0;
    bool showHint_ = true;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
};

// The application handle of a plug-in entry point for the time the entry runs: the caller's handle
// is taken on construction and the previous one given back on destruction (also on exceptions).
class TApplicationHandleScope {
public:
    explicit TApplicationHandleScope(std::intptr_t handle);
    ~TApplicationHandleScope();
    TApplicationHandleScope(const TApplicationHandleScope&) = delete;
    TApplicationHandleScope& operator=(const TApplicationHandleScope&) = delete;

private:
    std::intptr_t previous_;
};

// The screen cursor for a long step (the hourglass while binding a page), restored afterwards.
class TScreenCursorScope {
public:
    explicit TScreenCursorScope(TCursor cursor);
    ~TScreenCursorScope();
    TScreenCursorScope(const TScreenCursorScope&) = delete;
    TScreenCursorScope& operator=(const TScreenCursorScope&) = delete;

private:
    TCursor previous_;
};

// Gives up the mouse capture of every form (the window system's ReleaseCapture).
void ReleaseCapture();

// The drag in progress (TControl::BeginDrag): the forms' mouse goes here first (true: taken).
bool DragMouse(TCustomForm* form, int kind, int x, int y);
bool DragActive();
void CancelDrag();

extern TApplication* Application;
extern TScreen* Screen;

// Windows message-box flags and results.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10,
                   MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                   MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
                   MB_DEFBUTTON1 = 0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0,
                   MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_TOPMOST = 0x40000;
// A box with the single button Yes (the window system's flag value 7 is not a standard set; this is
// the model's way to ask for one).
constexpr unsigned MB_YESONLY = 0x7;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// Input as a user (or a renderer) gives it: through the form's dispatch, so a covered or disabled
// control does not receive what is not meant for it. Coordinates are client coordinates of the control.
struct TInput {
    static void Click(TControl* control);
    static void ClickAt(TControl* control, int x, int y, TShiftState shift = 0);
    static void RightClickAt(TControl* control, int x, int y, TShiftState shift = 0);
    static void DblClickAt(TControl* control, int x, int y, TShiftState shift = 0);
    static void MouseDown(TControl* control, TMouseButton button, TShiftState shift, int x, int y);
    static void MouseUp(TControl* control, TMouseButton button, TShiftState shift, int x, int y);
    static void MouseMove(TControl* control, TShiftState shift, int x, int y);
    static void Wheel(TControl* control, int delta, TShiftState shift = 0);
    // A key pressed and released on the focused control of the form (with its character for Enter,
    // Backspace, Space and Escape).
    static void Key(TCustomForm* form, int key, TShiftState shift = 0);
    // Characters typed into the focused control of the form.
    static void Type(TCustomForm* form, const std::string& text);
    // The mouse on a surface of the popup layer (kind 0 press, 1 release, 2 move), at a point of the
    // surface, and a click on one of its items (at the middle of ItemRect).
    static void MouseAt(TPopupSurface* surface, int kind, int x, int y, TShiftState shift = 0);
    static void ClickAt(TPopupSurface* surface, int x, int y, TShiftState shift = 0);
    static void ClickItem(TPopupSurface* surface, int index);
};

} // namespace vcl
