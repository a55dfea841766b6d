// The list frame: layout, state, loading, refresh, selection and the period, filter and progress panels.

#include "common/frames/Tfr_listSystemModuls.h"

#include "common/foundation/ButtonPictures.h"
#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"

#include "ado/TADOQuery.h"
#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <fstream>

namespace common {

// ---- TControlSelectedItems

TControlSelectedItems::TControlSelectedItems()
    : vcl::TCollection(nullptr, "TControlSelectedItem",
                       [](vcl::TCollection* c) { return new TControlSelectedItem(c); }) {}

// The cast holds because the factory handed to the base constructor creates TControlSelectedItem
// objects.
TControlSelectedItem& TControlSelectedItems::AddItem() {
    return static_cast<TControlSelectedItem&>(*Add());
}

TControlSelectedItem& TControlSelectedItems::Item(int index) const {
    return static_cast<TControlSelectedItem&>(*Items(index));
}

// Like the two setters below, it stores the value first and then notifies the collection; in a
// TControlEditFields collection that call ends in a repaint of the frame.
void TControlEditField::SetFieldName(const std::string& v) {
    fieldName_ = v;
    Collection()->Update(this);
}
void TControlEditField::SetControlClassName(const std::string& v) {
    controlClassName_ = v;
    Collection()->Update(this);
}
void TControlEditField::SetControl(vcl::TControl* v) {
    control_ = v;
    Collection()->Update(this);
}

TControlEditFields::TControlEditFields(Tfr_listSystemModuls* frame)
    : vcl::TCollection(nullptr, "TControlEditField", [](vcl::TCollection* c) { return new TControlEditField(c); }),
      frame_(frame) {}

TControlEditField* TControlEditFields::Add() {
    return static_cast<TControlEditField*>(vcl::TCollection::Add());
}

TControlEditField& TControlEditFields::GetItem(int index) const {
    return static_cast<TControlEditField&>(*Items(index));
}

// The base class gets the notice first, then the frame is repainted. The collection may exist
// without a frame, hence the null test.
void TControlEditFields::Update(vcl::TCollectionItem* item) {
    vcl::TCollection::Update(item);
    if (frame_) frame_->Invalidate();
}

// Linear search by exact text. With duplicate keys the lowest index wins; an unknown key gives
// nullptr, which the caller must test for.
TControlSelectedItem* TControlSelectedItems::FindKey(const std::string& key) const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i).KeyValue == key) return &Item(i);
    return nullptr;
}

// ---- the frame

template <class F> void Tfr_listSystemModuls::Quietly(F&& fn) {
    // Drops rtl::Exception and nothing else; other exception types still reach the caller. A throw
    // skips the rest of the lambda, and a return inside the lambda leaves the lambda, not the
    // method around it, so code after the Quietly call still runs.
    try {
        fn();
    } catch (const rtl::Exception&) {
    }
}

// The form file is read first because the lookups below find the components by name. Everything
// after that relies on the pointers: the pictures, the events and the SetShow calls use them
// without a null test.
Tfr_listSystemModuls::Tfr_listSystemModuls(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listSystemModuls.vfm");
    using vcl::FindAs;
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    dsclLoadData = FindAs<vcl::TDataSourceComponent>(*this, "dsclLoadData");
    clLoadDataComponent = FindAs<vcl::TClientDataSetComponent>(*this, "clLoadData");
    clEditDataComponent = FindAs<vcl::TClientDataSetComponent>(*this, "clEditData");
    // Shortcuts to the datasets inside the two components. They stay valid as long as the
    // components do and must not be deleted.
    clLoadData = &clLoadDataComponent->DataSet();
    clEditData = &clEditDataComponent->DataSet();
    // Unlike its neighbours this query does not come from the form file; the frame creates and
    // owns it. LoadData uses it when ConnectionMode is 1.
    cladoLoadData = std::make_unique<ado::TADOQuery>("cladoLoadData");
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton3 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    RzToolButton4 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton4");
    rztBtnExportXLS = FindAs<vcl::TRzToolButton>(*this, "rztBtnExportXLS");
    rzBtnFilter = FindAs<vcl::TRzToolButton>(*this, "rzBtnFilter");
    rzRefreshBtn = FindAs<vcl::TRzToolButton>(*this, "rzRefreshBtn");
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    rzModSettings = FindAs<vcl::TRzToolButton>(*this, "rzModSettings");
    rzBtnPrintData = FindAs<vcl::TRzToolButton>(*this, "rzBtnPrintData");
    Pmp1 = FindAs<vcl::TPopupMenu>(*this, "Pmp1");
    miExportExcel = FindAs<vcl::TMenuItem>(*this, "miExportExcel");
    miExportCalc = FindAs<vcl::TMenuItem>(*this, "miExportCalc");
    miExportJSON = FindAs<vcl::TMenuItem>(*this, "miExportJSON");
    rzEditPanel = FindAs<vcl::TRzPanel>(*this, "rzEditPanel");
    rzEditCaption = FindAs<vcl::TRzPanel>(*this, "rzEditCaption");
    rzLabelEdPan1 = FindAs<vcl::TRzLabel>(*this, "rzLabelEdPan1");
    imgCloseEdit = FindAs<vcl::TImage>(*this, "imgCloseEdit");
    RzPanel1 = FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    rzCalendarSee = FindAs<vcl::TRzPanel>(*this, "rzCalendarSee");
    rzCalendarCaption = FindAs<vcl::TRzPanel>(*this, "rzCalendarCaption");
    imgCloseCalendar = FindAs<vcl::TImage>(*this, "imgCloseCalendar");
    cxDateEdit1 = FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    cxDateEdit2 = FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit2");
    cxTimeEdit1 = FindAs<vcl::TcxTimeEdit>(*this, "cxTimeEdit1");
    cxTimeEdit2 = FindAs<vcl::TcxTimeEdit>(*this, "cxTimeEdit2");
    rzCalendarOk = FindAs<vcl::TRzButton>(*this, "rzCalendarOk");
    rzCalendarCancel = FindAs<vcl::TRzButton>(*this, "rzCalendarCancel");
    rzFilterPanel = FindAs<vcl::TRzPanel>(*this, "rzFilterPanel");
    rzFilterCaption = FindAs<vcl::TRzPanel>(*this, "rzFilterCaption");
    rzFilterLabel = FindAs<vcl::TRzLabel>(*this, "rzFilterLabel");
    imgCloseFilter = FindAs<vcl::TImage>(*this, "imgCloseFilter");
    RzPanel8 = FindAs<vcl::TRzPanel>(*this, "RzPanel8");
    rzSetFilter = FindAs<vcl::TRzButton>(*this, "rzSetFilter");
    rzFilterCancel = FindAs<vcl::TRzButton>(*this, "rzFilterCancel");
    rzProgressPanel = FindAs<vcl::TRzPanel>(*this, "rzProgressPanel");
    rzProgressCaption = FindAs<vcl::TRzPanel>(*this, "rzProgressCaption");
    imgCloseProgress = FindAs<vcl::TImage>(*this, "imgCloseProgress");
    rzPrgBar1 = FindAs<vcl::TProgressBar>(*this, "rzPrgBar1");
    StatusBar1 = FindAs<vcl::TStatusBar>(*this, "StatusBar1");
    // The status panel is added here in code; ShowCount writes both the record count and the
    // selection count into it.
    rzStatPanelCountRecords = StatusBar1->AddPanel("", 200);
    rztBtnExportXLS->SetDropdownMenu(Pmp1);
    for (auto* glyph : {imgCloseEdit, imgCloseCalendar, imgCloseFilter, imgCloseProgress}) ShowTablePicture(*glyph);

    SQLWork = new TmySQL_Work(this);
    UserInfo = new TUserInfo(this);

    // 1. the owner form takes the frame's size with room for its borders
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The form must be sized before the frame is aligned to it: afterwards the frame follows
        // the form and its designed size is lost. A frame of 800 by 600 gives a form of 820 by
        // 630.
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
    }
    if (owner) {
        SetParent(owner);
        SetAlign(vcl::alClient);
    }
    // 2.-5.
    DateBegin = DateEnd = rtl::Date();
    // Both editors start at today, like DateBegin and DateEnd. BindEvents has not run yet, so
    // CalendarDateChanged is not attached while the dates are filled in.
    cxDateEdit1->SetDate(DateBegin);
    cxDateEdit2->SetDate(DateEnd);
    RzToolButton5->SetVisible(false);
    BindEvents();
    // Starting state of a list: insert, edit and delete buttons shown, the optional parts hidden.
    // The setters also store flags that other methods read later, so go through them instead of
    // hiding a button directly.
    SetShowEditButtons(true);
    SetShowFilterButton(false);
    SetShowPrintButton(false);
    SetShowPeriod(false);
    SetShowExportButton(false);
    SetShowModSettings(false);
    SetShowStatusBar(false);
    SetShowTime(false);
    // Centres the designed panel and clamps at 0, so that a panel larger than the frame keeps its
    // top left corner visible. A frame 800 wide with a panel of 300 gives a left edge of 250.
    rzEditPanel->SetLeft(std::max(0, (Width() - rzEditPanel->Width()) / 2));
    rzEditPanel->SetTop(std::max(0, (Height() - rzEditPanel->Height()) / 2));
    SetupGrid();
    DBGridEh1->OnGetCellParams = [this](vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                        vcl::TGridDrawState st) {
        GridGetCellParams(s, c, f, bg, static_cast<unsigned>(st));
    };
    // last, once nothing can fail: the tool bar's pictures in every list derived from the frame
    NoteLayoutClass(*this, "Tfr_listSystemModuls");
}

Tfr_listSystemModuls::~Tfr_listSystemModuls() {
    // Undoes the NoteLayoutClass call that ends the constructor, while the frame is still whole.
    ForgetLayoutClass(*this);
    Destroying();
}

// Wires the controls to the methods of the frame. The handlers are plain assignments, so a later
// assignment replaces them, which is how UseTableEditor swaps the three edit buttons.
void Tfr_listSystemModuls::BindEvents() {
    // Builds a mouse-down handler that moves the given panel. The inner lambda copies the frame
    // and panel pointers, so it stays usable after this local helper is gone.
    auto drag = [this](vcl::TControl* panel) {
        return [this, panel](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            if (b == vcl::mbLeft) SendCommand(panel, vcl::SC_DRAGMOVE);
        };
    };
    // Same pattern as drag, but the command resizes the panel by its bottom right corner; it is
    // bound to the strips that hold the buttons.
    auto size = [this](vcl::TControl* panel) {
        return [this, panel](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            if (b == vcl::mbLeft) SendCommand(panel, vcl::SC_SIZE_BOTTOMRIGHT);
        };
    };
    rzEditCaption->OnMouseDown = drag(rzEditPanel);
    rzLabelEdPan1->OnMouseDown = drag(rzEditPanel);
    RzPanel1->OnMouseDown = size(rzEditPanel);
    rzFilterCaption->OnMouseDown = drag(rzFilterPanel);
    rzFilterLabel->OnMouseDown = drag(rzFilterPanel);
    RzPanel8->OnMouseDown = size(rzFilterPanel);
    rzCalendarCaption->OnMouseDown = drag(rzCalendarSee);
    rzProgressCaption->OnMouseDown = drag(rzProgressPanel);

    rzRefreshBtn->OnClick = [this](vcl::TObject*) { RefreshData(); };
    RzToolButton4->OnClick = [this](vcl::TObject*) { ShowPeriodPanel(true); };
    imgCloseCalendar->OnClick = [this](vcl::TObject*) { ShowPeriodPanel(false); };
    rzCalendarCancel->OnClick = [this](vcl::TObject*) { ShowPeriodPanel(false); };
    rzCalendarOk->OnClick = [this](vcl::TObject*) { CalendarOk(); };
    // Typing and picking a date both end in the same handler, which tells the two editors apart by
    // the sender.
    for (auto* edit : {cxDateEdit1, cxDateEdit2}) {
        edit->OnChange = [this](vcl::TObject* s) { CalendarDateChanged(s); };
        edit->OnKeyUp = [this](vcl::TObject* s, int&, vcl::TShiftState) { CalendarDateChanged(s); };
    }
    // This button toggles the filter panel, while RzToolButton5 below can open it but not close
    // it.
    rzBtnFilter->OnClick = [this](vcl::TObject*) { rzFilterPanel->SetVisible(!rzFilterPanel->Visible()); };
    RzToolButton5->OnClick = [this](vcl::TObject*) {
        if (!rzFilterPanel->Visible()) rzFilterPanel->SetVisible(true);
    };
    imgCloseFilter->OnClick = [this](vcl::TObject*) { rzFilterPanel->SetVisible(false); };
    rzFilterCancel->OnClick = [this](vcl::TObject*) { rzFilterPanel->SetVisible(false); };
    rzSetFilter->OnClick = [this](vcl::TObject*) { HideFilterPanel(); };
    imgCloseProgress->OnClick = [this](vcl::TObject*) { rzProgressPanel->SetVisible(false); };
    imgCloseEdit->OnClick = [this](vcl::TObject*) { SetEditMode(false); };
    RzButton1->OnClick = [this](vcl::TObject*) { SaveEditData(); };
    // A pending insert or edit is cancelled before the panel closes, so the dataset goes back to
    // browse state and SaveEditData would find nothing to write. Cancel is skipped in other
    // states.
    RzButton2->OnClick = [this](vcl::TObject*) {
        const auto state = clEditData->State();
        if (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert) clEditData->Cancel();
        SetEditMode(false);
    };
    miExportJSON->OnClick = [this](vcl::TObject*) { ExportToJSON(); };
    miExportExcel->OnClick = [this](vcl::TObject*) { ExportToExcel(); };
    miExportCalc->OnClick = [this](vcl::TObject*) { ExportToCalc(); };
    // The numbers are the edit modes used throughout the frame: 1 inserts, 2 edits, 3 deletes.
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditRecord(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditRecord(2); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditRecord(3); };

    DBGridEh1->OnKeyUp = [this](vcl::TObject* s, int& k, vcl::TShiftState sh) { GridKeyUp(s, k, sh); };
    DBGridEh1->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        GridMouseUp(s, b, sh, x, y);
    };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { Quietly([&] { SetFocus(); }); };
}

// ---- state

void Tfr_listSystemModuls::SetListCaption(const std::string& caption) {
    // The text is kept even when the owner is no form; the cast below then gives null and no
    // window title changes.
    listCaption_ = caption;
    Quietly([&] {
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetCaption(caption);
    });
}

// Besides showing the time editors, the flag decides in CalendarOk whether their values are added
// to the period. The date editors shrink from 193 to 105, which frees 88 for the time editor
// beside them.
void Tfr_listSystemModuls::SetShowTime(bool v) {
    showTime_ = v;
    cxTimeEdit1->SetVisible(v);
    cxTimeEdit2->SetVisible(v);
    cxDateEdit1->SetWidth(v ? 105 : 193);
    cxDateEdit2->SetWidth(v ? 105 : 193);
}

// The flag is more than visibility: EditRecord returns at once while it is false, so the generic
// editor cannot be started by another route either.
void Tfr_listSystemModuls::SetShowEditButtons(bool v) {
    showEditButtons_ = v;
    RzToolButton1->SetVisible(v);
    RzToolButton2->SetVisible(v);
    RzToolButton3->SetVisible(v);
}
void Tfr_listSystemModuls::SetShowFilterButton(bool v) {
    showFilterButton_ = v;
    rzBtnFilter->SetVisible(v);
}
void Tfr_listSystemModuls::SetShowPrintButton(bool v) {
    showPrintButton_ = v;
    rzBtnPrintData->SetVisible(v);
}
void Tfr_listSystemModuls::SetShowPeriod(bool v) {
    showPeriod_ = v;
    RzToolButton4->SetVisible(v);
}
void Tfr_listSystemModuls::SetShowExportButton(bool v) {
    showExportButton_ = v;
    rztBtnExportXLS->SetVisible(v);
}
void Tfr_listSystemModuls::SetShowModSettings(bool v) {
    showModSettings_ = v;
    rzModSettings->SetVisible(v);
}
// The flag also makes RefreshData write the number of records into the status bar.
void Tfr_listSystemModuls::SetShowStatusBar(bool v) {
    showStatusBar_ = v;
    Quietly([&] { StatusBar1->SetVisible(v); });
}

// ---- loading

void Tfr_listSystemModuls::LoadData() {
    // Runs before LoadSQL is read, so a statement it changes takes effect in this very load, for
    // example after CalendarOk has set a new period.
    PrepareLoadSQL();
    // Mode 0 fetches through SQLWork into the client dataset, mode 1 opens the ADO query on
    // ADOConnection. Another value loads nothing and merely resets the colours.
    if (ConnectionMode == 0) {
        clLoadData->Close();
        // Mode 1 points this source at the ADO query, so a list switched back to mode 0 has to be
        // tied to the client dataset again.
        if (dsclLoadData->Source().DataSet() != clLoadData) dsclLoadData->Source().SetDataSet(clLoadData);
        if (CopySQLToClipboard) vcl::Clipboard().SetAsText(LoadSQL.Text());
        // With an empty statement the dataset stays closed, which is why readers of the list test
        // Active first.
        if (LoadSQL.Count() > 0) {
            SQLWork->SetRemoteServer(RemoteServer);
            SQLWork->OpenQuery(LoadSQL.Text(), LoadProviderName, *clLoadData);
            if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        }
    } else if (ConnectionMode == 1) {
        cladoLoadData->Close();
        DBGridEh1->SetReadOnly(true);
        cladoLoadData->SetConnection(ADOConnection);
        cladoLoadData->SQL().SetText(LoadSQL.Text());
        // A failed open is reported and the method goes on: the source is still tied to the query,
        // which is then inactive, and the colours are still reset.
        try {
            cladoLoadData->Open();
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        }
        dsclLoadData->Source().SetDataSet(cladoLoadData.get());
        DBGridEh1->SetDataSource(&dsclLoadData->Source());
    }
    ResetGridColours();
}

data::TDataSet* Tfr_listSystemModuls::CurrentDataSet() const {
    // Any mode other than 1 counts as the client dataset. The result is borrowed and may be
    // closed.
    if (ConnectionMode == 1) return cladoLoadData.get();
    return clLoadData;
}

// Reloads and returns to the same record number, not the same key: a row inserted above the cursor
// shifts it to a neighbour. Each step has its own Quietly, so a failed load does not keep the
// focus or the count from being set.
void Tfr_listSystemModuls::RefreshData() {
    int recNo = 0;
    Quietly([&] { recNo = CurrentDataSet()->RecNo(); });
    Quietly([&] { LoadData(); });
    Quietly([&] {
        auto* ds = CurrentDataSet();
        // The row count may have shrunk. Standing on record 10 of 10 when one is deleted gives
        // min(10, 9) = 9, the new last row. A number of 0 means there was no current record, and
        // the cursor is left alone.
        if (ds->Active() && recNo > 0) ds->SetRecNo(std::min(recNo, ds->RecordCount()));
    });
    Quietly([&] { DBGridEh1->SetFocus(); });
    if (showStatusBar_)
        Quietly([&] { ShowCount(std::to_string(CurrentDataSet()->RecordCount()) + " записей"); });
}

void Tfr_listSystemModuls::ShowCount(const std::string& text) {
    rzStatPanelCountRecords->SetText(text);
}

void Tfr_listSystemModuls::SetupGrid() {
    DBGridEh1->SetRowLines(2);
    DBGridEh1->SetSortLocal(true);
    // Adds the flag to the options already set, so those from the form file survive.
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghAutoSortMarking);
}

// The grid's own colour is a dark grey, while the columns are painted white one by one; a column
// added after this call keeps its own colour until the next load.
void Tfr_listSystemModuls::ResetGridColours() {
    DBGridEh1->SetColor(static_cast<vcl::TColor>(0x5C5C5C));
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) DBGridEh1->Columns(i).SetColor(vcl::clWhite);
}

// ---- selection

void Tfr_listSystemModuls::ToggleSelected() {
    // Adds the current row's key to SelectedKeys, or removes it if it is there. Keys are stored as
    // text and not as row numbers, so the marks follow their rows through sorting and reloading.
    // An empty SelectKeyField turns selection off.
    Quietly([&] {
        auto* ds = DBGridEh1->DataSet();
        if (!ds || !ds->Active() || SelectKeyField.empty()) return;
        const std::string key = ds->FieldByName(SelectKeyField).AsString();
        int at = SelectedKeys.IndexOf(key);
        if (at >= 0)
            SelectedKeys.Delete(at);
        else
            SelectedKeys.Add(key);
        // Shows the size of the whole selection: with keys A and B marked, toggling A leaves a
        // count of 1.
        ShowCount("Выбрано:" + std::to_string(SelectedKeys.Count()));
        // The highlight is worked out in GridGetCellParams while cells are drawn, so without a
        // repaint the change would not show.
        DBGridEh1->Invalidate();
    });
}

// Gives cells of selected rows the SelectColor. It runs during painting, so it must stay cheap and
// must not raise; a wrong SelectKeyField would otherwise raise for cell after cell.
void Tfr_listSystemModuls::GridGetCellParams(vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& Background,
                                             unsigned) {
    Quietly([&] {
        if (SelectKeyField.empty()) return;
        auto* ds = DBGridEh1->DataSet();
        if (!ds) return;
        auto& field = ds->FieldByName(SelectKeyField);
        // A row without a key is never highlighted, even if an empty text has got into
        // SelectedKeys.
        if (field.IsNull()) return;
        if (SelectedKeys.IndexOf(field.AsString()) >= 0) Background = SelectColor;
    });
}

void Tfr_listSystemModuls::GridKeyUp(vcl::TObject*, int& Key, vcl::TShiftState Shift) {
    switch (Key) {
    case vcl::VK_ESCAPE:
        SelectedKeys.Clear();
        DBGridEh1->Invalidate();
        break;
    case vcl::VK_SPACE:
    case vcl::VK_RETURN:
        // The comparison is exact: Ctrl alone toggles the row, while Ctrl with Shift, or the bare
        // key, does nothing here.
        if (Shift == vcl::ssCtrl) ToggleSelected();
        break;
    case vcl::VK_F2:
        // The keys press the tool buttons instead of calling EditRecord, so they follow whatever
        // handler is bound, including those set by UseTableEditor.
        RzToolButton2->Click();
        break;
    case vcl::VK_INSERT:
        RzToolButton1->Click();
        break;
    case vcl::VK_DELETE:
        RzToolButton3->Click();
        break;
    default:
        break;
    }
}

void Tfr_listSystemModuls::GridMouseUp(vcl::TObject*, vcl::TMouseButton Button, vcl::TShiftState Shift, int, int) {
    // The shift state of a mouse event can include the left button itself, so that bit is masked
    // out before the exact comparison. Left plus Ctrl reduces to Ctrl and toggles; Ctrl plus Shift
    // does not.
    if (Button == vcl::mbLeft && (Shift & ~vcl::ssLeft) == vcl::ssCtrl) ToggleSelected();
}

// ---- panels

void Tfr_listSystemModuls::SendCommand(vcl::TControl* panel, unsigned command) {
    Quietly([&] {
        // The mouse press has given the capture to the clicked control. It must be released first,
        // or the system's own move or size loop would not receive the mouse.
        vcl::ReleaseCapture();
        panel->Perform(vcl::WM_SYSCOMMAND, command, 0);
    });
}

void Tfr_listSystemModuls::DragEditPanel() {
    SendCommand(rzEditPanel, vcl::SC_DRAGMOVE);
}
void Tfr_listSystemModuls::ResizeEditPanel() {
    SendCommand(rzEditPanel, vcl::SC_SIZE_BOTTOMRIGHT);
}
void Tfr_listSystemModuls::DragFilterPanel() {
    SendCommand(rzFilterPanel, vcl::SC_DRAGMOVE);
}
void Tfr_listSystemModuls::ResizeFilterPanel() {
    SendCommand(rzFilterPanel, vcl::SC_SIZE_BOTTOMRIGHT);
}
void Tfr_listSystemModuls::DragCalendarPanel() {
    SendCommand(rzCalendarSee, vcl::SC_DRAGMOVE);
}
void Tfr_listSystemModuls::DragProgressPanel() {
    SendCommand(rzProgressPanel, vcl::SC_DRAGMOVE);
}

// The panel acts as a modal one: tool bar and grid are disabled while it is open, so no refresh or
// edit can start from them, and closing it must go through here to enable them again.
void Tfr_listSystemModuls::ShowPeriodPanel(bool visible) {
    rzCalendarSee->SetVisible(visible);
    if (visible) rzCalendarSee->BringToFront();
    RzToolbar1->SetEnabled(!visible);
    DBGridEh1->SetEnabled(!visible);
}

void Tfr_listSystemModuls::CalendarDateChanged(vcl::TObject* Sender) {
    // DateOf cuts the time of day, so the period holds whole days until CalendarOk adds times.
    if (Sender == cxDateEdit1) DateBegin = rtl::DateOf(cxDateEdit1->Date());
    if (Sender == cxDateEdit2) DateEnd = rtl::DateOf(cxDateEdit2->Date());
}

// Reads both editors afresh, so the period is right even if no change event came. With times
// shown, the day number and the day fraction are added: day 45000 and 06:00 give 45000 + 0.25.
// Without them both ends lie at midnight.
void Tfr_listSystemModuls::CalendarOk() {
    ShowPeriodPanel(false);
    DateBegin = rtl::DateOf(cxDateEdit1->Date());
    DateEnd = rtl::DateOf(cxDateEdit2->Date());
    if (showTime_) {
        DateBegin = rtl::TDateTime(DateBegin.Value() + rtl::TimeOf(cxTimeEdit1->Time()).Value());
        DateEnd = rtl::TDateTime(DateEnd.Value() + rtl::TimeOf(cxTimeEdit2->Time()).Value());
    }
    // The new period calls for a new query; the cursor is not restored, since the rows may be
    // quite different.
    LoadData();
}

void Tfr_listSystemModuls::SetEditPanelSize(int width, int extraHeight) {
    rzEditPanel->SetWidth(width);
    // extraHeight is the room for the fields alone; caption and button strip are added. A strip of
    // 40, a caption of 25 and 200 extra give 265.
    rzEditPanel->SetHeight(RzPanel1->Height() + rzEditCaption->Height() + extraHeight);
}

// Meant for use after the panel or the frame has changed size. A side that does not fit starts at
// 20: with a frame 1000 wide a panel of 400 lands at 300, a panel of 1200 at 20.
void Tfr_listSystemModuls::CenterEditPanel() {
    const int w = rzEditPanel->Width(), h = rzEditPanel->Height();
    rzEditPanel->SetLeft(Width() < w ? 20 : (Width() - w) / 2);
    rzEditPanel->SetTop(Height() < h ? 20 : (Height() - h) / 2);
}

void Tfr_listSystemModuls::SetFilterPanelSize(int width, int extraHeight) {
    rzFilterPanel->SetWidth(width);
    rzFilterPanel->SetHeight(rzFilterCaption->Height() + RzPanel8->Height() + extraHeight);
}

void Tfr_listSystemModuls::HideFilterPanel() {
    rzFilterPanel->SetVisible(false);
}

// Same locking as ShowPeriodPanel: while the edit panel is open the list cannot be reloaded or the
// current row changed from the tool bar or grid.
void Tfr_listSystemModuls::SetEditMode(bool visible) {
    rzEditPanel->SetVisible(visible);
    if (visible) rzEditPanel->BringToFront();
    RzToolbar1->SetEnabled(!visible);
    DBGridEh1->SetEnabled(!visible);
}

// ---- editing

namespace {

// True whenever there is no usable current key: no dataset, closed, empty, field absent or value
// null. FindField is used because it returns null for an unknown name where FieldByName would
// raise.
bool KeyIsNull(data::TDataSet* ds, const std::string& keyField) {
    if (!ds || !ds->Active() || ds->IsEmpty()) return true;
    data::TField* f = ds->FindField(keyField);
    return !f || f->IsNull();
}

// Call it after KeyIsNull has returned false; it tests neither the dataset nor the field.
std::string KeyValue(data::TDataSet* ds, const std::string& keyField) {
    return ds->FieldByName(keyField).AsString();
}

} // namespace

void Tfr_listSystemModuls::OpenEditData(int mode) {
    // Deleting needs no edit dataset, so other modes leave it as it is.
    if (mode != 1 && mode != 2) return;
    clEditData->Close();
    SQLWork->SetRemoteServer(RemoteServer);
    // EditSQL must be filled by now. A failure stays in SQLWork's error list, and EditRecord shows
    // it.
    SQLWork->OpenQuery(EditSQL.Text(), EditProviderName, *clEditData);
}

// The generic editor: for modes 1 and 2 it opens EditSQL and shows the panel, but does not put the
// dataset into insert or edit state; EditTableRecord does that after it returns. Mode 3 deletes
// the current row.
void Tfr_listSystemModuls::EditRecord(int mode) {
    if (!showEditButtons_) return;
    if (mode == 1 || mode == 2) {
        rzLabelEdPan1->SetCaption(mode == 1 ? "Вставка" : "Редактирование");
        OpenEditData(mode);
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        SetEditMode(true);
        return;
    }
    if (mode != 3) return;
    data::TDataSet* ds = CurrentDataSet();
    // Without a current key the method ends before the question is asked.
    if (KeyIsNull(ds, KeyFieldName)) return;
    if (vcl::MessageDlg("Удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    // Deletion goes through a stored procedure named after the table. For table Orders with key
    // idOrder the batch declares @idOrder, sets it to the row's key and runs
    // [dbo].[pr_cl_tab_del_Orders] with it, so a table needs such a procedure before its rows can
    // be deleted here.
    const std::string batch = TmySQL_Work::Lines({"declare @" + KeyFieldName + " uniqueidentifier;",
                                                  "set @" + KeyFieldName + "='" + KeyValue(ds, KeyFieldName) + "'",
                                                  "exec [dbo].[pr_cl_tab_del_" + TableName + "] @" + KeyFieldName + ";"});
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->Errors().Clear(); // only this batch's failure is offered
    SQLWork->ExecSQL(batch);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    // The reload puts the cursor at the same record number, or on the last row if the deleted one
    // was last.
    Quietly([&] { RefreshData(); });
}

// The table-driven editor: it derives the statement from TableName and KeyFieldName, lets
// EditRecord open it and show the panel, then sets the dataset state that SaveEditData later
// branches on.
void Tfr_listSystemModuls::EditTableRecord(int mode) {
    // Has to run before EditRecord, which opens whatever EditSQL holds at that moment. The
    // statement picks one row by its key.
    auto editStatement = [this](const std::string& key) {
        EditProviderName = "cl" + TableName;
        EditSQL.Clear();
        EditSQL.Add("select * from [dbo].[" + TableName + "] ");
        EditSQL.Add("where " + KeyFieldName + "='" + key + "'");
        RzButton1->SetEnabled(true);
    };
    // SaveEditData calls the insert and update writers without arguments, so the table name and
    // dataset they work on must be set here before the user saves.
    auto bindRowWriter = [this] {
        SQLWork->TableName = TableName;
        SQLWork->SetDefaultDataSet(clEditData);
    };
    data::TDataSet* ds = CurrentDataSet();
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        // The key is made before the row exists. Selecting by it finds no record, which opens an
        // empty dataset with the table's columns, and the inserted row is then given that same
        // key.
        const std::string key = SQLWork->NewGUID();
        editStatement(key);
        EditRecord(1);
        // After a failed open there is nothing to insert into.
        if (!clEditData->Active()) return;
        clEditData->Insert();
        clEditData->FieldByName(KeyFieldName).SetAsString(key);
        bindRowWriter();
    } else if (mode == 2) {
        if (KeyIsNull(ds, KeyFieldName)) return;
        editStatement(KeyValue(ds, KeyFieldName));
        bindRowWriter();
        EditRecord(2);
        // The row may have been deleted since the list was loaded; then the result is empty and no
        // edit starts.
        if (!clEditData->Active() || clEditData->IsEmpty()) return;
        clEditData->Edit();
    } else if (mode == 3) {
        if (KeyIsNull(ds, KeyFieldName)) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        const std::string batch =
            TmySQL_Work::Lines({"declare @" + KeyFieldName + " uniqueidentifier; ",
                                "set @" + KeyFieldName + "='" + KeyValue(ds, KeyFieldName) + "'",
                                "exec [dbo].[pr_cl_tab_del_" + TableName + "] @" + KeyFieldName + ";"});
        SQLWork->SetRemoteServer(RemoteServer);
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(batch);
        // a failed delete is offered before the reload, not dropped
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        // A plain load, so unlike the delete in EditRecord the old record number is not restored.
        LoadData();
    }
}

// Call it after the frame's constructor, which binds the same buttons to EditRecord. The grid's
// Insert, F2 and Delete keys change along with them because they click these buttons.
void Tfr_listSystemModuls::UseTableEditor() {
    RzToolButton1->OnClick = [this](vcl::TObject*) { EditTableRecord(1); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { EditTableRecord(2); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { EditTableRecord(3); };
}

// Goes through the whole list without stopping at the first gap, so that the user sees the empty
// controls marked together. An empty EditFields list passes.
bool Tfr_listSystemModuls::CheckRequiredFields() {
    bool passed = true;
    for (int i = 0; i < EditFields.Count(); ++i) {
        TControlEditField& item = EditFields.GetItem(i);
        // A closed dataset or an unknown field name counts as not filled in, so a misspelt name in
        // EditFields blocks saving.
        data::TField* field = clEditData->Active() ? clEditData->FindField(item.FieldName()) : nullptr;
        if (field && !field->IsNull()) continue;
        const std::string& cls = item.ControlClassName();
        // The red mark is limited to these two control classes; a field with another class, or
        // without a control, still fails the check but is not marked.
        if (item.Control() && (cls == "TcxDBLookupComboBox" || cls == "TcxDBTextEdit"))
            item.Control()->SetColor(vcl::clRed);
        passed = false;
    }
    return passed;
}

void Tfr_listSystemModuls::SaveEditData() {
    // The state is read once, up front, because Post returns the dataset to browse state and would
    // hide which branch applies.
    const auto state = clEditData->State();
    if (state == data::TDataSetState::dsInsert) {
        if (CheckRequired && !CheckRequiredFields()) return; // the row stays in insert state
        // Post completes the row in the client dataset; the database is written by the SQLWork
        // call that follows, and that needs the finished values.
        clEditData->Post();
        SQLWork->SetRemoteServer(RemoteServer);
        SQLWork->InsertRecordUniversal();
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        HideEditPanel();
        LoadData();
        // Called after the list has been reloaded, so the hook already finds the new rows.
        AfterInsertSaved();
    } else if (state == data::TDataSetState::dsEdit) {
        // Checked before posting: a failed check keeps the row in edit state, so the next "Сохранить"
        // checks and writes it again instead of finding a posted row and writing nothing.
        if (CheckRequired && !CheckRequiredFields()) {
            vcl::MessageDlg("Имеются  незаполненные поля!", vcl::mtError, vcl::mbOK);
            return;
        }
        clEditData->Post();
        SQLWork->SetRemoteServer(RemoteServer);
        // The statement is shown before it is run, so it can be read even if the update then
        // fails.
        if (DebugSQL) vcl::ShowMessage("Откладка:\r" + SQLWork->GetUpdateSQLUniversal());
        SQLWork->UpdateRecordUniversal();
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        HideEditPanel();
        // An edit keeps the cursor at its record number through RefreshData, whereas an insert
        // uses the plain LoadData.
        RefreshData();
        AfterEditSaved();
    } else {
        // Neither inserting nor editing, so there is nothing to write: the panel closes and the
        // list is reloaded.
        HideEditPanel();
        RefreshData();
    }
}

// ---- export

namespace {

// " dbo." outside string literals becomes " " + database + ".dbo."; a literal's text stays as it is.
std::string QualifyDbo(const std::string& text, const std::string& database) {
    // The leading space is part of the match, so a name already written as Base.dbo.T is not
    // qualified twice. A dbo. after a bracket or line break is not matched either.
    static constexpr std::string_view kDbo = " dbo.";
    std::string out;
    bool inLiteral = false;
    for (std::size_t i = 0; i < text.size();) {
        // A doubled quote inside a literal flips the flag twice and so leaves it as it was. With
        // database Base, select * from dbo.T where a=' dbo.x' becomes select * from Base.dbo.T
        // where a=' dbo.x'.
        if (text[i] == '\'') {
            inLiteral = !inLiteral;
        } else if (!inLiteral && text.compare(i, kDbo.size(), kDbo) == 0) {
            out += " " + database + ".dbo.";
            // The loop header does not advance the index, so each path must do it: by the five
            // matched characters here, by one below.
            i += kDbo.size();
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The text ends up in a literal of the batch, where the server reads two quotes as one. Four
// therefore arrive as two, still doubled for one more level of quoting: 'a' is sent as ''''a''''
// and received as ''a''.
std::string QuotesFourfold(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\'') out += "''''";
        else out += c;
    }
    return out;
}

} // namespace

void Tfr_listSystemModuls::ExportToJSON() {
    SQLWork->SetRemoteServer(RemoteServer);
    // The order matters: QualifyDbo must see the original quotes. After the fourfold step the
    // quotes come in even groups, its literal flag would always fall back to false, and text
    // inside literals would be changed too.
    const std::string text = QuotesFourfold(QualifyDbo(LoadSQL.Text(), SQLWork->GetDBNameID()));
    data::TClientDataSet result;
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @sqQueryInput nvarchar(max);",
                                           "set @sqQueryInput='" + text + "';",
                                           "exec dbo.prsys_system_makeJsonOfResultQuery @sqQueryInput;"}),
                       "clEdr", result);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    Quietly([&] {
        // No result means no file dialog. Otherwise the JSON is taken from the first field of the
        // first row.
        if (!result.Active() || result.IsEmpty()) return;
        const std::string json = result.Fields()[0].AsString();
        vcl::TSaveDialog dialog(this);
        if (!dialog.Execute()) return;
        // Binary mode writes the bytes as they are, without line-end conversion, and an existing
        // file is replaced.
        std::ofstream out(os::MapPath(dialog.FileName()), std::ios::binary | std::ios::trunc);
        out << json;
    });
}

// ---- Excel

namespace {

// Row 1 takes the title; the column captions start at row 10, and every later row number is
// derived from this one.
constexpr int kHeaderRow = 10;
constexpr int xlCenter = -4108;
constexpr int xlContinuous = 1;

// The automation object a variant holds; raises when it holds none.
com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

// All six border kinds (left, top, bottom, right, inside vertical, inside horizontal) as continuous lines.
void AllBorders(const com::DispatchPtr& range) {
    for (int edge = 7; edge <= 12; ++edge) Obj(range->Get("Borders", {edge}))->Put("LineStyle", xlContinuous);
}

void AutoFitColumns(const com::DispatchPtr& range) { Obj(range->Get("Columns"))->Call("AutoFit"); }

// The rows of the list from its first record, a row array per record; "err" for a value that cannot be read.
std::vector<rtl::Variant> ListRows(data::TDataSet& dataSet, vcl::TDBGridEh& grid, const std::vector<int>& columns,
                                   int n) {
    const int c = static_cast<int>(columns.size());
    std::vector<rtl::Variant> rows;
    rows.reserve(n);
    // Keeps bound controls from following the cursor while it walks through the records. It must
    // be matched by the EnableControls call below.
    dataSet.DisableControls();
    dataSet.First();
    for (int i = 0; i < n && !dataSet.Eof(); ++i, dataSet.Next()) {
        std::vector<rtl::Variant> row(c);
        for (int j = 0; j < c; ++j) {
            // Caught for one value at a time, so an unreadable field costs one cell and not the
            // export.
            try {
                row[j] = dataSet.FieldByName(grid.Columns(columns[j]).FieldName()).AsVariant();
            } catch (const rtl::Exception&) {
                row[j] = std::string("err");
            }
        }
        rows.emplace_back(std::move(row));
    }
    // The sheet range is sized for n rows before the data is read, so the array must have exactly
    // that many. If 3 of 5 rows could be read, two rows of empty cells are added.
    rows.resize(n, rtl::Variant(std::vector<rtl::Variant>(c)));
    // The cursor ends on the first record, not on the row where the user stood.
    dataSet.First();
    dataSet.EnableControls();
    return rows;
}

} // namespace

// Column numbers have no zero digit, hence the n - 1 in both places. 28 gives 27 % 26 = 1, B, then
// n = 1 gives A in front: AB. 26 gives Z and stops, since 25 / 26 is 0. Zero or less gives an
// empty text.
std::string Tfr_listSystemModuls::ColumnLetter(int n) {
    std::string out;
    for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return out;
}

// Takes two opposite corners, both included and counted from 1, on the first worksheet.
com::DispatchPtr Tfr_listSystemModuls::GetExcelRange(const com::DispatchPtr& workbook, int row1, int column1,
                                                     int row2, int column2) {
    auto sheet = Obj(workbook->Get("Worksheets", {1}));
    return Obj(sheet->Get("Range", {sheet->Get("Cells", {row1, column1}), sheet->Get("Cells", {row2, column2})}));
}

void Tfr_listSystemModuls::ExportToExcel() {
    auto excel = com::CreateOleObject("Excel.Application");
    // Keeps event handlers in Excel from running while the cells are being filled.
    excel->Put("EnableEvents", false);
    auto book = Obj(Obj(excel->Get("Workbooks"))->Call("Add"));
    auto sheet = Obj(book->Get("Worksheets", {1}));
    auto cell = [&](int r, int c) { return Obj(sheet->Get("Cells", {r, c})); };
    data::TDataSet* dataSet = clLoadData;
    // A closed dataset counts as no rows; title, captions and footers are still written.
    const int n = dataSet->Active() ? dataSet->RecordCount() : 0;
    const std::vector<int> columns = ExportedColumns();
    const int c = static_cast<int>(columns.size());

    auto title = cell(1, 1);
    title->Put("Value", ListCaption());
    Obj(title->Get("Font"))->Put("Size", 24);

    // the captions by level; texts[k][j] mirrors what the header rows hold
    int h = 1;
    // The header is as deep as the deepest caption and at least one row. If the longest caption is
    // "A|x", h is 2 and the header takes rows 10 and 11.
    for (int j = 0; j < c; ++j) h = std::max(h, CountCaptionLevels(DBGridEh1->Columns(columns[j]).TitleCaption()));
    std::vector<std::vector<std::string>> texts(h, std::vector<std::string>(c));
    for (int j = 1; j <= c; ++j) {
        const std::string caption = DBGridEh1->Columns(columns[j - 1]).TitleCaption();
        // A caption with fewer parts leaves its lower levels empty in texts, which the merging
        // below takes as a sign to stretch the cell downwards.
        for (int k = 1; k <= CountCaptionLevels(caption); ++k) {
            try {
                texts[k - 1][j - 1] = GetCaptionPart(caption, k);
                cell(kHeaderRow + k - 1, j)->Put("Value", texts[k - 1][j - 1]);
                AutoFitColumns(cell(kHeaderRow + k - 1, j));
            } catch (const rtl::Exception& e) {
                AddLog(e.Message());
            }
        }
    }
    const int lastHeader = kHeaderRow + h - 1;
    // Joins equal neighbours across and stretches captions down. For "A|x", "A|y" and "B" the
    // first row holds A, A, B: the two A cells become one, x and y stay below it, and B has
    // nothing beneath, so it is merged over rows 10 and 11.
    for (int k = 0; k < h; ++k) {
        const int r = kHeaderRow + k;
        int runStart = 1;
        std::string runText;
        for (int j = 1; j <= c; ++j) {
            const std::string text = texts[k][j - 1];
            if (j > 1 && !text.empty() && text == runText) {
                // The repeated caption is cleared before the merge, because Excel keeps one value
                // of a merged range and warns when there are more.
                cell(r, j)->Call("ClearContents");
                texts[k][j - 1].clear();
                Obj(sheet->Get("Range", {cell(r, runStart), cell(r, j)}))->Call("Merge");
            } else {
                runStart = j;
                runText = text;
            }
            // An empty run has nothing to stretch, and the last header row has nothing below it.
            if (runText.empty() || r == lastHeader) continue;
            bool emptyBelow = true;
            for (int below = k + 1; below < h; ++below) emptyBelow = emptyBelow && texts[below][j - 1].empty();
            if (emptyBelow) Obj(sheet->Get("Range", {cell(r, runStart), cell(lastHeader, j)}))->Call("Merge");
        }
    }
    // Without exported columns the range would end at column 0, which is no cell.
    if (c > 0) {
        auto header = GetExcelRange(book, kHeaderRow, 1, lastHeader, c);
        AutoFitColumns(header);
        Obj(header->Get("Interior"))->Put("ColorIndex", 37);
        header->Put("WrapText", true);
        header->Put("HorizontalAlignment", xlCenter);
        header->Put("VerticalAlignment", xlCenter);
        AllBorders(header);
        auto font = Obj(header->Get("Font"));
        font->Put("Name", std::string("Calibru"));
        font->Put("Size", 8);
        font->Put("Bold", true);
    }

    // the rows, in one write
    const int firstData = lastHeader + 1;
    // The array of n rows by c columns must match the range exactly. With two header rows and n =
    // 3, firstData is 12 and the block covers rows 12 to 14.
    if (n > 0 && c > 0) {
        auto rows = ListRows(*dataSet, *DBGridEh1, columns, n);
        // If the block cannot be written, the user is told and the export continues with the
        // footers.
        try {
            auto block = GetExcelRange(book, firstData, 1, firstData + n - 1, c);
            block->Put("Value", rtl::Variant(std::move(rows)));
            AutoFitColumns(block);
            AllBorders(block);
        } catch (const rtl::Exception&) {
            vcl::ShowMessage("Не могу вывести вариантный массив");
        }
    }

    // the footers under one empty row
    const int footers = DBGridEh1->FooterRowCount();
    for (int f = 1; f <= footers; ++f) {
        for (int j = 1; j <= c; ++j) {
            // Guarded per cell, so a column without a usable footer leaves its cell empty and the
            // others are still filled.
            Quietly([&] {
                const auto& footer = DBGridEh1->Columns(columns[j - 1]).Footer(f - 1);
                auto at = cell(firstData + n + f, j);
                if (footer.ValueType == vcl::fvtStaticText) {
                    at->Put("Value", footer.Value);
                } else if (footer.ValueType == vcl::fvtSum) {
                    // The references are relative to the footer's own row. With data in rows 12 to
                    // 14 the first footer is row 16, so R[-4] is row 12 and R[-2] is row 14,
                    // skipping the empty row 15.
                    at->Put("FormulaR1C1", "=sum(R[-" + std::to_string(n + 1) + "]C:R[-2]C)");
                    AutoFitColumns(at);
                }
            });
        }
    }
    if (footers > 0 && c > 0) {
        // Starts one row past the empty separator row, so that row stays without colour and
        // borders.
        auto band = GetExcelRange(book, firstData + n + 1, 1, firstData + n + footers, c);
        Obj(band->Get("Interior"))->Put("ColorIndex", 36);
        AllBorders(band);
    }
    // Shown at the very end, so the user does not watch or disturb the filling.
    excel->Put("Visible", true);
}

// ---- Calc

void Tfr_listSystemModuls::ExportToCalc() {
    // One handler around the whole export: if the office suite is not installed or a call fails,
    // the user gets the message and the program goes on.
    try {
        auto manager = com::CreateOleObject("com.sun.star.ServiceManager");
        auto desktop = Obj(manager->Call("createInstance", {std::string("com.sun.star.frame.Desktop")}));
        vcl::ShowMessage("Подключение к OpenOffice");
        // Opens a new empty spreadsheet in a new window; 0 is the search flag and the empty array
        // stands for no load properties.
        auto document = Obj(desktop->Call("loadComponentFromURL", {std::string("private:factory/scalc"),
                                                                   std::string("_blank"), 0,
                                                                   rtl::Variant(std::vector<rtl::Variant>{})}));
        auto sheet = Obj(Obj(document->Call("getSheets"))->Call("getByIndex", {0}));
        // Positions count from 0 and the column comes first, the reverse of the Excel helper. So
        // cell(1, 1) is B2, and captions at cell(j, 10) fill row 11 from column B on.
        auto cell = [&](int column, int row) { return Obj(sheet->Call("getCellByPosition", {column, row})); };
        const int n = clLoadData->Active() ? clLoadData->RecordCount() : 0;
        const std::vector<int> columns = ExportedColumns();
        const int c = static_cast<int>(columns.size());
        cell(1, 1)->Call("setString", {ListCaption()});
        for (int j = 1; j <= c; ++j) {
            try {
                // The caption goes in whole, bars included; unlike the Excel export there are no
                // header levels here.
                cell(j, 10)->Call("setString", {DBGridEh1->Columns(columns[j - 1]).TitleCaption()});
            } catch (const rtl::Exception& e) {
                AddLog(e.Message());
            }
        }
        if (n > 0 && c > 0) {
            com::DispatchPtr block;
            try {
                // Range names count rows from 1, so the data starts at row 12, right under the
                // captions. Three columns and five rows give B12:D16.
                block = Obj(sheet->Call("getCellRangeByName", {ColumnLetter(2) + "12:" + ColumnLetter(c + 1) +
                                                                   std::to_string(11 + n)}));
            } catch (const rtl::Exception& e) {
                vcl::ShowMessage("->" + e.Message());
                return;
            }
            // setDataArray demands an array of exactly the range's size, which ListRows guarantees
            // by padding to n rows.
            block->Call("setDataArray", {rtl::Variant(ListRows(*clLoadData, *DBGridEh1, columns, n))});
        }
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

// ---- helpers

std::vector<int> Tfr_listSystemModuls::ExportedColumns() const {
    // Holds grid column indexes in display order. If column 1 is left out, the list is 0, 2, 3, so
    // the second exported column is grid column 2; callers must go through this list to reach a
    // grid column.
    std::vector<int> columns;
    for (int j = 0; j < DBGridEh1->ColumnCount(); ++j)
        if (ExportsColumn(j)) columns.push_back(j);
    return columns;
}

void Tfr_listSystemModuls::AddLog(const std::string& text) {
    // Newest entry first, with a time stamp down to milliseconds.
    Log.Insert(0, rtl::FormatDateTime("yyyy.mm.dd hh:nn:ss.zzz", rtl::Now()) + " -> " + text);
}

int Tfr_listSystemModuls::CountChar(const std::string& text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

int Tfr_listSystemModuls::CountCaptionLevels(const std::string& caption) {
    // One level more than there are bars: "A|B|C" has 3, and an empty caption still has 1.
    return CountChar(caption, '|') + 1;
}

std::string Tfr_listSystemModuls::GetCaptionPart(const std::string& caption, int n) {
    std::size_t start = 0;
    // Parts count from 1. For "A|B|C" and n = 2 the first pass moves start behind the first bar
    // and the second returns B. An n past the end gives the last part, and an n below 1 gives the
    // first.
    for (int part = 1;; ++part) {
        std::size_t bar = caption.find('|', start);
        if (bar == std::string::npos || part >= n) return caption.substr(start, bar == std::string::npos ? bar : bar - start);
        start = bar + 1;
    }
}

bool Tfr_listSystemModuls::IsPeriodActive(rtl::TDateTime begin, rtl::TDateTime end) {
    // Compares whole days with both ends included: a period that ended today at 08:00 is still
    // active in the evening. An end of 0 means no end, and a begin of tomorrow is not active yet.
    const double today = rtl::Date().Value();
    const bool endOpen = end.Value() == 0 || rtl::DateOf(end).Value() >= today;
    return rtl::DateOf(begin).Value() <= today && endOpen;
}

} // namespace common
