/*
 * Draws a row of dataset buttons and turns a left click into the matching dataset call. MouseDown
 * finds the button under the point through ButtonRect, the same geometry PaintContent draws with,
 * and hands it to BtnClick, which checks ButtonEnabled again before acting. No enabled state is
 * stored: it is worked out from the linked dataset at each paint and click, so the link's
 * notifications only have to invalidate the control.
 */
#include "vcl/DBNavigator.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include "rtl/Exception.h"

namespace vcl {

namespace {
// Indexed by TNavigateBtn, so the order must follow the enum.
const char* const kGlyphs[] = {"|<", "<", ">", ">|", "+", "-", "^", "v", "x", "@"};
}

TDBNavigator::TDBNavigator(TComponent* AOwner) : TCustomControl(AOwner) {
    // The link's handlers use owner without a null check, so it is set before a source can be
    // attached.
    link_.owner = this;
    SetBounds(0, 0, 240, 25);
}

TDBNavigator::~TDBNavigator() {
    Destroying();
    link_.SetDataSource(nullptr);
}

void TDBNavigator::SetDataSource(data::TDataSource* source) {
    link_.SetDataSource(source);
    Invalidate();
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet buttons) {
    // Bits beyond nbRefresh are dropped.
    visible_ = buttons & nbAllButtons;
    Invalidate();
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
    data::TDataSet* ds = link_.DataSet();
    if (!Enabled() || !ds || !link_.Active()) return false;
    bool editing = ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert;
    bool canModify = true; // (a dataset that refuses changes raises its error on the action)
    switch (button) {
    case nbFirst:
    case nbPrior:
        return !ds->Bof();
    case nbNext:
    case nbLast:
        return !ds->Eof();
    // Unlike delete and edit, insert stays enabled on an empty dataset.
    case nbInsert:
        return canModify;
    case nbDelete:
        return canModify && !ds->IsEmpty();
    case nbEdit:
        return canModify && !editing && !ds->IsEmpty();
    case nbPost:
    case nbCancel:
        return editing;
    case nbRefresh:
        return !editing;
    }
    return false;
}

TRect TDBNavigator::ButtonRect(TNavigateBtn button) const {
    // This return also keeps count at 1 or more for the division below.
    if (!ButtonVisible(button)) return {};
    int count = 0, before = 0;
    for (int b = nbFirst; b <= nbRefresh; ++b)
        if (ButtonVisible(static_cast<TNavigateBtn>(b))) {
            if (b < button) ++before;
            ++count;
        }
    int w = Width() / count;
    // The last visible button takes the division's remainder: at width 245 with ten buttons w is
    // 24, and the last spans 216 to 245.
    return {before * w, 0, before == count - 1 ? Width() : (before + 1) * w, Height()};
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    if (!ButtonVisible(button) || !ButtonEnabled(button)) return;
    // An exception from the handler leaves here before the dataset is touched.
    if (BeforeAction) BeforeAction(this, button);
    data::TDataSet& ds = *link_.DataSet();
    switch (button) {
    case nbFirst:
        ds.First();
        break;
    case nbPrior:
        ds.Prior();
        break;
    case nbNext:
        ds.Next();
        break;
    case nbLast:
        ds.Last();
        break;
    case nbInsert:
        ds.Insert();
        break;
    case nbDelete:
        // Declining skips OnClick too, although BeforeAction has already run.
        if (confirmDelete_ && MessageDlg("Удалить запись?", mtConfirmation, mbOK | mbCancel) != mrOk) return;
        ds.Delete();
        break;
    case nbEdit:
        ds.Edit();
        break;
    case nbPost:
        ds.Post();
        break;
    case nbCancel:
        ds.Cancel();
        break;
    case nbRefresh:
        ds.Refresh();
        break;
    }
    if (OnClick) OnClick(this, button);
}

void TDBNavigator::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    for (int b = nbFirst; b <= nbRefresh; ++b)
        if (ButtonRect(static_cast<TNavigateBtn>(b)).Contains({x, y})) {
            BtnClick(static_cast<TNavigateBtn>(b));
            return;
        }
}

void TDBNavigator::PaintContent() {
    TCanvas& c = Canvas();
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        auto btn = static_cast<TNavigateBtn>(b);
        TRect r = ButtonRect(btn);
        // Skips hidden buttons, and those left with no width when the control has fewer pixels
        // than buttons.
        if (r.Width() <= 0) continue;
        c.Brush().SetColor(clBtnFace);
        c.FillRect(r);
        c.Pen().SetColor(clBtnShadow);
        c.Rectangle(r);
        c.Font().SetColor(ButtonEnabled(btn) ? clBtnText : clGrayText);
        c.TextRect(r, r.Left + 2, r.Top + 2, kGlyphs[b]);
    }
}

} // namespace vcl
