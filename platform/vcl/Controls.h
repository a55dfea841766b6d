#pragma once
// Controls: parents and children, bounds, alignment and anchors, visibility, enabling, fonts and
// colours, focus and tab order, painting, and the input paths that a renderer (or a test) drives.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace vcl {

class TWinControl;
class TPopupMenu;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = unsigned;
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                  crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crSQLWait = -17, crNo = -18,
                  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;

// Virtual key codes.
constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
              VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
              VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
              VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F4 = 115, VK_F5 = 116, VK_F6 = 117, VK_F7 = 118,
              VK_F8 = 119, VK_F9 = 120, VK_F10 = 121, VK_F11 = 122, VK_F12 = 123;

// Window messages and system commands that the model knows.
constexpr unsigned WM_CLOSE = 0x0010, WM_GETMINMAXINFO = 0x0024, WM_SETREDRAW = 0x000B, WM_KEYDOWN = 0x0100,
                   WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSCOMMAND = 0x0112, WM_LBUTTONDOWN = 0x0201,
                   WM_LBUTTONUP = 0x0202, WM_USER = 0x0400;
constexpr unsigned SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
                   SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
constexpr unsigned SC_DRAGMOVE = 0xF012;         // 61458: move with the mouse
constexpr unsigned SC_SIZE_BOTTOMRIGHT = 0xF008; // 61448
constexpr unsigned SC_SIZE_TOPRIGHT = 0xF005;    // 61445

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;
// Key is a UTF-8 character (one code point); setting it empty swallows the key.
using TKeyPressEvent = std::function<void(TObject* Sender, std::string& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

class TSizeConstraints : public TPersistent {
public:
    int MinWidth() const { return minW_; }
    int MinHeight() const { return minH_; }
    int MaxWidth() const { return maxW_; }
    int MaxHeight() const { return maxH_; }
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    void Apply(int& w, int& h) const;
    void Assign(const TPersistent& source) override;
    TNotifyEvent OnChange;

private:
    int minW_ = 0, minH_ = 0, maxW_ = 0, maxH_ = 0;
};

// A message a control received through Perform (system commands are recorded for the renderer).
struct TMessageRecord {
    unsigned Msg;
    std::intptr_t WParam;
    std::intptr_t LParam;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual TRect ClientRect() const;
    // Where the client area starts inside the bounds (a form's border and caption).
    virtual TPoint ClientOffset() const { return {0, 0}; }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    // Position in the coordinates of the top-level control (the form) and back.
    TPoint ClientToParentForm(TPoint p) const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors a);
    TSizeConstraints& Constraints() { return constraints_; }
    bool AutoSize() const { return autoSize_; }
    virtual void SetAutoSize(bool v);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible (a form: shown).
    virtual bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);
    // Enabled and every parent enabled.
    bool IsEnabled() const;

    // Caption and Text are the same string (the window text).
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& v) { SetText(v); }
    const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& v);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }
    // The hint at a client point: the short part of Hint (before "|"), or what OnHintAt makes of it
    // (per-row and per-cell hints); empty shows none.
    virtual std::string HintAt(TPoint p) const;
    std::function<void(TControl* Sender, TPoint P, std::string& Hint)> OnHintAt;
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& f) { font_.Assign(f); }
    TColor Color() const { return color_; }
    void SetColor(TColor c);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c) { cursor_ = c; }
    TPopupMenu* PopupMenu() const;
    void SetPopupMenu(TPopupMenu* menu);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) {
        transparent_ = v;
        Invalidate();
    }

    // Window messages: system commands are recorded (and handed to the renderer), WM_CLOSE closes
    // forms, key and button messages go through the input paths. Returns the message result.
    virtual std::intptr_t Perform(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    const std::vector<TMessageRecord>& Messages() const { return messages_; }

    void Invalidate();
    void Repaint();
    void Refresh() { Repaint(); }
    void Update() {}
    // Number of Invalidate calls so far (tests and renderers).
    int InvalidateCount() const { return invalidates_; }
    void BringToFront();
    void SendToBack();

    // Draws this control (and, for windowed controls, its children) at its place on a canvas whose
    // origin is the parent's client origin.
    virtual void PaintTo(TCanvas& canvas, int x, int y);
    // The control's own look, in its own coordinates.
    virtual void Paint(TCanvas& canvas);
    // Paints into a fresh recording canvas and returns its display list.
    std::vector<TDrawOp> PaintToOps();

    // Input entry points (renderer and tests); coordinates are the control's client coordinates.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual bool MouseWheel(TShiftState shift, int delta, TPoint pos);
    virtual void Click();
    virtual void DblClick();
    // The form that holds this control (or nullptr).
    TCustomForm* ParentForm() const;
    bool MouseCaptured() const { return captured_; }
    void SetMouseCapture(bool v) { captured_ = v; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    // Drag and drop: dmAutomatic starts a drag on a left press; BeginDrag starts one at once or after
    // the mouse moved threshold pixels (-1: 5) with the button down. While dragging, the control
    // under the mouse is asked (DragOver: OnDragOver, which accepts unless it says no; none: refused);
    // the release drops on it (DragDrop: OnDragDrop) when it accepted, then OnEndDrag tells the
    // source the target (nullptr when refused or cancelled by Esc or EndDrag(false)).
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode m) { dragMode_ = m; }
    void BeginDrag(bool immediate, int threshold = -1);
    void EndDrag(bool drop);
    bool Dragging() const;
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

    TNotifyEvent OnResize;
    TNotifyEvent OnChange;
    TContextPopupEvent OnContextPopup;
    TCanResizeEvent OnCanResize;

    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void Loaded() override;

    // The parent's colour/font changed: the control follows when ParentColor/ParentFont.
    virtual void ParentColorChanged();
    virtual void ParentFontChanged();
    // Anchor bookkeeping: the parent's client size when the control's bounds were set.
    void UpdateAnchorRules();
    void AnchorTo(int parentWidth, int parentHeight);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void Resize();
    virtual void Changed();
    virtual void TextChanged() {}
    virtual void EnabledChanged() {}
    virtual void VisibleChanged() {}
    virtual void FontChanged();
    virtual void AdjustSize() {}
    virtual bool IsWinControl() const { return false; }
    // Fires OnChange unless loading or destroying.
    void DoChange();
    void RequestAlign();

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TColor color_ = clBtnFace;
    TFont font_;
    std::string text_;

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    std::size_t lastOpCount_ = 0; // of the last PaintToOps: the next list reserves as much
    TAlign align_ = alNone;
    TAnchors anchors_ = akLeft | akTop;
    TSizeConstraints constraints_;
    bool autoSize_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    bool parentColor_ = false;
    bool parentFont_ = true;
    bool transparent_ = false;
    bool captured_ = false;
    bool inSetBounds_ = false;
    std::string hint_;
    TCursor cursor_ = crDefault;
    TDragMode dragMode_ = dmManual;
    TPopupMenu* popupMenu_ = nullptr;
    std::vector<TMessageRecord> messages_;
    int invalidates_ = 0;
    int anchorW_ = -1, anchorH_ = -1; // parent client size the anchors refer to
    int downX_ = -1, downY_ = -1;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    // The deepest visible child at a client point (optionally only enabled ones); nullptr when none.
    TControl* ControlAtPos(TPoint p, bool allowDisabled = false, bool allWindowed = false) const;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }
    // Windowed children in tab order (recursively when all).
    void GetTabOrderList(std::vector<TWinControl*>& list) const;

    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    // Focuses the next (or previous) control after cur in tab order within this control.
    void SelectNext(TWinControl* cur, bool goForward, bool checkTabStop);
    TWinControl* FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop, bool checkParent) const;

    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    // Lays out the children by Align (top, bottom, left, right, client) within the client area.
    void Realign();
    virtual void AlignControls(TRect& rect);
    // Space inside the bounds that the children do not use (borders, bevels, captions).
    virtual TRect AdjustClientRect() const;
    TRect ClientRect() const override;

    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);

    void PaintTo(TCanvas& canvas, int x, int y) override;
    bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, const TComponent* root) const override;
    void Loaded() override;

    // Key input (focused control): KeyDown, then the character, then KeyUp.
    virtual void KeyDown(int& key, TShiftState shift);
    virtual void KeyUp(int& key, TShiftState shift);
    virtual void KeyPress(std::string& key);
    // Whether the control takes the key itself (arrows, tab, enter) instead of the form.
    virtual bool WantsKey(int key, TShiftState shift) const;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    void ParentColorChanged() override;
    void ParentFontChanged() override;
    // Called by the form when focus arrives or leaves.
    virtual void DoEnter();
    virtual void DoExit();

protected:
    bool IsWinControl() const override { return true; }
    void Resize() override;
    void FontChanged() override;
    void AdjustSize() override;
    void NotifyChildrenColor();
    void NotifyChildrenFont();
    void DestroyChildren();

private:
    friend class TControl;
    std::vector<TControl*> controls_;   // z-order: last is on top
    std::vector<TWinControl*> tabList_; // tab order
    bool tabStop_ = false;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool alignPending_ = false;
    int borderWidth_ = 0;
    int lastClientW_ = -1, lastClientH_ = -1;
};

// A control without a window of its own (labels, shapes, speed buttons).
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
};

// A windowed control that draws itself through Paint on its Canvas (OnPaint-style controls).
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    // The canvas of the paint in progress; outside painting, a measuring canvas with the control's font.
    TCanvas& Canvas();
    void Paint(TCanvas& canvas) override;

protected:
    // Draws the control's content on Canvas() (called by Paint with the canvas set up).
    virtual void PaintContent() {}
    TCanvas* painting_ = nullptr;

private:
    std::unique_ptr<TCanvas> measure_;
};

// Draws the plain default frame of a control: a 3-D border of bevels.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// The renderer that shows the model (none when headless). Every method has a headless default.
class TRenderer {
public:
    virtual ~TRenderer();
    virtual void Invalidated(TControl*) {}
    virtual void SystemCommand(TControl*, unsigned) {}
    virtual void FormShown(TCustomForm*) {}
    virtual void FormHidden(TCustomForm*) {}
    virtual void ControlDestroyed(TControl*) {}
    // Waits for input while a modal form is open (returns false when it cannot wait: headless).
    virtual bool WaitForInput() { return false; }
    virtual void CursorChanged(TCursor) {}
    // A pop-up menu opens at a screen point.
    virtual void PopupMenu(TPopupMenu*, int, int) {}
};
TRenderer* CurrentRenderer();
TRenderer* InstallRenderer(TRenderer* renderer);

} // namespace vcl
