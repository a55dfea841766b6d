/*
 * Presents one doctor's month as a grid of time ranges by days and turns keys, menu choices and
 * double clicks into SQL batches. Toggling a day or clearing ranges is followed by a fresh read
 * from the server instead of patching the shown rows. MonthDate, IdDoctor and IdGlobalClinic are
 * pasted into the query texts, so they and the remote server must be set before RefreshData, which
 * rebuilds columns, rows, hour sums and category buttons in that order. The checked category
 * button supplies the id sent with a toggled day. Windows of other units are reached through one
 * shared hook table, and closing the add-time panel comes back through CloseAddTime.
 */
#include "common/schedule/Tfr_grafwork.h"

#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"
#include "common/schedule/Tfr_insTimeNewGW.h"
#include "common/schedule/WorkMonthGrid.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Makes an SQL string literal: the text is enclosed in single quotes and each quote inside is
// doubled, so a'b becomes 'a''b'.
std::string Quoted(const std::string& text) {
    return rtl::QuotedStr(text);
}

// Drops rtl::Exception only; other exception types pass through. Whatever follows the throwing
// statement inside fn is skipped.
template <class F> void Silently(F&& fn) {
    try {
        fn();
    } catch (const rtl::Exception&) {
    }
}

} // namespace

// ---- categories

TmkCategorRSPs::TmkCategorRSPs()
    : vcl::TCollection(nullptr, "TmkCategorRSP", [](vcl::TCollection* c) { return new TmkCategorRSP(c); }) {}

// The cast holds because the collection's factory creates nothing but TmkCategorRSP. The argument
// counts from 0, unlike the item's own Index.
TmkCategorRSP& TmkCategorRSPs::Item(int index) const {
    return static_cast<TmkCategorRSP&>(*Items(index));
}

// The buttons belong to the panel, so clearing the items alone would leave them on screen. The
// pointer is nulled after each delete so that no item refers to a freed button.
void TmkCategorRSPs::ClearWithButtons() {
    for (int i = 0; i < Count(); ++i) {
        delete Item(i).RadioButton;
        Item(i).RadioButton = nullptr;
    }
    Clear();
}

// The old list is dropped before the query, so if the rows do not open, the collection stays empty
// and GetSelectedID returns an empty string.
void TmkCategorRSPs::Load(TmySQL_Work& work, vcl::TWinControl& panel) {
    ClearWithButtons();
    data::TClientDataSet rows;
    work.OpenQuery("exec [dbo].[prrasp_ListCategorRSP]", "dscfgvh", rows);
    if (!rows.Active()) return;
    int a = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        ++a;
        auto& item = static_cast<TmkCategorRSP&>(*Add());
        item.IdCategorRSP = rows.FieldByName("idCategorRSP").AsString();
        item.NameCategorRSP = rows.FieldByName("nameCategorRSP").AsString();
        item.Index = a;
        auto* rb = new vcl::TRadioButton(&panel);
        rb->SetParent(&panel);
        rb->SetCaption(item.NameCategorRSP);
        rb->SetTag(a);
        // With a button height of 17 the first button sits at 20 and the second at (17 + 7) x 1 +
        // 20 = 44.
        rb->SetTop((rb->Height() + 7) * (a - 1) + 20);
        rb->SetLeft(7);
        // A colour text that cannot be converted leaves the button its default colour and does not
        // stop the remaining categories from loading.
        Silently([&] { rb->SetColor(vcl::StringToColor(rows.FieldByName("ColorCategorRSP").AsString())); });
        if (rows.FieldByName("isDef").AsBoolean()) rb->SetChecked(true);
        item.RadioButton = rb;
        // A 17-high button at 44 ends at 61; in a panel 60 high that overflows, and the panel
        // grows to 60 + 17 + 20 = 97.
        if (rb->Top() + rb->Height() > panel.Height()) panel.SetHeight(panel.Height() + rb->Height() + 20);
    }
}

std::string TmkCategorRSPs::GetSelectedID() const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i).RadioButton && Item(i).RadioButton->Checked()) return Item(i).IdCategorRSP;
    return {};
}

// ---- the editor

Tfr_grafwork::Hooks& Tfr_grafwork::Windows() {
    // Being local to the function, the table is constructed on the first call, so another unit can
    // fill a hook during static initialization, whatever order the units are initialized in.
    static Hooks hooks;
    return hooks;
}

// The component pointers have no initial values in the class, so they are valid only after the
// form file has been read and the lookups below are done.
Tfr_grafwork::Tfr_grafwork(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_grafwork.vfm");
    using vcl::FindAs;
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    lbMonth = FindAs<vcl::TRzLabel>(*this, "lbMonth");
    lbTotalCaption = FindAs<vcl::TRzLabel>(*this, "lbTotalCaption");
    lbTotal = FindAs<vcl::TcxDBLabel>(*this, "lbTotal");
    lbFact = FindAs<vcl::TcxDBLabel>(*this, "lbFact");
    lbSpravochno = FindAs<vcl::TRzLabel>(*this, "lbSpravochno");
    btnAddRecord = FindAs<vcl::TRzToolButton>(*this, "btnAddRecord");
    pnCategories = FindAs<vcl::TRzPanel>(*this, "pnCategories");
    pnLegend = FindAs<vcl::TRzPanel>(*this, "pnLegend");
    pnLegendCaption = FindAs<vcl::TRzPanel>(*this, "pnLegendCaption");
    imgCloseLegend = FindAs<vcl::TImage>(*this, "imgCloseLegend");
    for (int i = 0; i < 5; ++i) lbLegend[i] = FindAs<vcl::TRzLabel>(*this, "lbLegend" + std::to_string(i));
    pmGrid = FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    miCopyWizard = FindAs<vcl::TMenuItem>(*this, "miCopyWizard");
    miClearRange = FindAs<vcl::TMenuItem>(*this, "miClearRange");
    miClearAll = FindAs<vcl::TMenuItem>(*this, "miClearAll");
    pmCategories = FindAs<vcl::TPopupMenu>(*this, "pmCategories");
    miCategoriesBook = FindAs<vcl::TMenuItem>(*this, "miCategoriesBook");
    clSetkaRW = &FindAs<vcl::TClientDataSetComponent>(*this, "clSetkaRW")->DataSet();
    clSumCHASOV = &FindAs<vcl::TClientDataSetComponent>(*this, "clSumCHASOV")->DataSet();
    clSumF_CHASOV = &FindAs<vcl::TClientDataSetComponent>(*this, "clSumF_CHASOV")->DataSet();

    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // Taken from the designed size, before alClient ties the frame to its parent.
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetPosition(vcl::poMainFormCenter);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    SQLWork = new TmySQL_Work(this);
    Operator = new TOperator(this);

    // Both hour labels read the field FFF, the alias OpenSum gives to its single result column;
    // renaming one side means renaming the other.
    lbTotal->SetDataSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsclSumCHASOV")->Source());
    lbTotal->SetDataField("FFF");
    lbFact->SetDataSource(&FindAs<vcl::TDataSourceComponent>(*this, "dsclSumF_CHASOV")->Source());
    lbFact->SetDataField("FFF");

    // Days are changed by a stored procedure through ToggleDay, not by editing a cell, so the grid
    // takes no input of its own.
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetRowLines(2);
    DBGridEh1->SetColor(static_cast<vcl::TColor>(0x00595959));
    DBGridEh1->SetPopupMenu(pmGrid);
    DBGridEh1->OnKeyUp = [this](vcl::TObject* s, int& k, vcl::TShiftState sh) { GridKeyUp(s, k, sh); };
    DBGridEh1->OnDblClick = [this](vcl::TObject* s) { GridDblClick(s); };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject* s, vcl::TColumnEh* c, vcl::TFont& f, vcl::TColor& bg,
                                        vcl::TGridDrawState st) { GridGetCellParams(s, c, f, bg, st); };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject* s, const vcl::TRect& r, int dc, vcl::TColumnEh* c,
                                         vcl::TGridDrawState st) { GridDrawColumnCell(s, r, dc, c, st); };
    pnCategories->SetPopupMenu(pmCategories);
    btnAddRecord->OnClick = [this](vcl::TObject*) { OpenAddTime(); };
    lbSpravochno->OnClick = [this](vcl::TObject*) { ShowLegend(); };
    imgCloseLegend->OnClick = [this](vcl::TObject*) { HideLegend(); };
    // Builds a mouse-down handler that moves the given panel; the panel pointer is copied into it,
    // so it outlives this local. The mouse capture taken by the press must be released first, or
    // the system's own move loop could not take over the mouse.
    auto drag = [](vcl::TControl* panel) {
        return [panel](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            if (b != vcl::mbLeft) return;
            vcl::ReleaseCapture();
            panel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
        };
    };
    pnLegendCaption->OnMouseDown = drag(pnLegend);
    lbLegend[4]->OnClick = [this](vcl::TObject*) { CorrectRecords(); };
    lbLegend[2]->OnClick = [](vcl::TObject*) { vcl::ShowMessage(vcl::ColorToString(WorkStatusColor(2))); };
    miClearRange->OnClick = [this](vcl::TObject*) { ClearRange(); };
    miClearAll->OnClick = [this](vcl::TObject*) { ClearAll(); };
    miCopyWizard->OnClick = [this](vcl::TObject*) {
        if (Windows().CopyWizard) Windows().CopyWizard(*this);
        // The wizard hook returns no result, so the rows and the planned sum are read again
        // regardless of how it ended.
        LoadMonthTable();
        LoadPlannedSum();
    };
    miCategoriesBook->OnClick = [this](vcl::TObject*) {
        if (Windows().CategoriesBook) Windows().CategoriesBook(*this);
    };
    lbTotalCaption->OnDblClick = [this](vcl::TObject*) {
        if (!Windows().HoursByCategory) return;
        // For March this passes 1 March 00:00:00 to 31 March 23:59:56.999, the same period
        // MonthBounds gives the sums.
        Windows().HoursByCategory(*this, rtl::StartOfTheMonth(MonthDate),
                                  rtl::TDateTime(rtl::EndOfTheMonth(MonthDate).Value() - 3.0 / 86400.0));
    };
}

// Clears the items but not their buttons, which the categories panel owns and frees when the base
// class destroys the components.
Tfr_grafwork::~Tfr_grafwork() {
    Destroying();
    Categories.Clear();
}

// The server is kept here as well as in SQLWork, because OpenSum and CorrectRecords talk to it
// directly.
void Tfr_grafwork::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    SQLWork->SetRemoteServer(server);
}

std::string Tfr_grafwork::ClinicLiteral() const {
    return Quoted(IdGlobalClinic);
}

// The rows are closed before the columns change, so the grid does not draw the previous month's
// data under the new days. Loading the categories recreates the buttons, so a choice made by the
// user falls back to the default category.
void Tfr_grafwork::RefreshData() {
    clSetkaRW->Close();
    BuildColumns();
    LoadMonthTable();
    LoadPlannedSum();
    LoadActualSum();
    LoadCategories();
}

void Tfr_grafwork::BuildColumns() {
    // MonthOf counts from 1 and the name array from 0, so March, month 3, takes element 2.
    lbMonth->SetCaption(rtl::LongMonthNames()[static_cast<std::size_t>(rtl::MonthOf(MonthDate) - 1)] + " " +
                        std::to_string(rtl::YearOf(MonthDate)));
    BuildWorkMonthColumns(*DBGridEh1, MonthDate);
}

// IdDoctor enters the SQL unquoted as a number, while the clinic and date go in as literals.
// Errors collected by the helper are shown here, and the callers carry on.
void Tfr_grafwork::LoadMonthTable() {
    SQLWork->OpenQuery("SELECT * FROM dbo.repl_fn_mkrtu_tab_seeGRW(" + ClinicLiteral() + "," + IdDoctor + "," +
                           Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss", MonthDate)) + ") ",
                       "clSetkaRW", *clSetkaRW);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

// EndOfTheMonth gives 23:59:59.999, which SQL Server's datetime would round up to midnight of the
// next month. Three seconds less gives 23:59:56.999, which rounds to 23:59:57 and stays inside the
// month.
void Tfr_grafwork::MonthBounds(std::string& from, std::string& to) const {
    from = rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", rtl::StartOfTheMonth(MonthDate));
    to = rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz",
                             rtl::TDateTime(rtl::EndOfTheMonth(MonthDate).Value() - 3.0 / 86400.0));
}

// The dataset is closed before its command changes, and the provider is requested before it is
// named: "clSumCHASOV" is then addressed as "dsclSumCHASOV". Nothing is caught here, so unlike in
// LoadMonthTable a failure reaches the caller as an exception.
void Tfr_grafwork::OpenSum(data::TClientDataSet& ds, const std::string& name, const std::string& function) {
    std::string from, to;
    MonthBounds(from, to);
    ds.Close();
    rtl::Variant answer;
    remoteServer_->AppServer()->Call("MakeProvider", {name, com::ByRef(answer)});
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("ds" + name);
    ds.SetCommandText("SELECT dbo." + function + "(" + ClinicLiteral() + "," + IdDoctor + "," + Quoted(from) + "," +
                      Quoted(to) + ") as FFF");
    ds.Open();
}

void Tfr_grafwork::LoadPlannedSum() {
    OpenSum(*clSumCHASOV, "clSumCHASOV", "repl_fn_mkrtu_GetCOUNT_CHASOV_inMonth");
}

void Tfr_grafwork::LoadActualSum() {
    OpenSum(*clSumF_CHASOV, "clSumF_CHASOV", "repl_fn_mkrtu_GetCOUNT_FACT_CHASOV_inMonth");
}

void Tfr_grafwork::LoadCategories() {
    Categories.Load(*SQLWork, *pnCategories);
}

// The field test comes first because stoi throws on text without a number. "f12" moves 11 days on
// from the 1st.
rtl::TDateTime Tfr_grafwork::DayOfField(const std::string& field) const {
    if (!IsWorkDayField(field)) return rtl::TDateTime();
    return rtl::IncDay(rtl::StartOfTheMonth(MonthDate), std::stoi(field.substr(1)) - 1);
}

// The dataset is tested before its field is read. A true result also guarantees a selected column,
// which is why the key and double-click handlers use SelectedField without a null check.
bool Tfr_grafwork::OnDayCell() const {
    if (!clSetkaRW->Active() || clSetkaRW->IsEmpty()) return false;
    if (clSetkaRW->FieldByName("diapason_name").AsString().empty()) return false;
    auto* col = DBGridEh1->SelectedField();
    return col && IsWorkDayField(col->FieldName());
}

// Sends the current row's range, the day and the checked category; whether the day gets set or
// unset is left to the procedure. It does not reload, so the caller must. The ids pass through
// uniqueidentifier variables, so a malformed one fails at its SET before the procedure runs.
void Tfr_grafwork::ToggleDay(rtl::TDateTime day) {
    const std::string sql = "declare @idCategorRSP uniqueidentifier;\r\ndeclare @idglobal_clinic uniqueidentifier;\r\n"
                            "set @idCategorRSP=" + Quoted(Categories.GetSelectedID()) + ";\r\n" +
                            "set @idglobal_clinic=" + ClinicLiteral() + ";\r\n" +
                            "EXEC dbo.repl_pr_mkrtu_changeDataGRW @idglobal_clinic," + IdDoctor + "," +
                            Quoted(clSetkaRW->FieldByName("diapason_name").AsString()) + "," +
                            Quoted(rtl::FormatDateTime("yyyymmdd", day)) + ",@idCategorRSP;\r\n";
    SQLWork->ExecSQL(sql);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void Tfr_grafwork::GridKeyUp(vcl::TObject*, int& Key, vcl::TShiftState Shift) {
    // F1 and Insert are handled ahead of the cell test, so the legend and the add-time panel also
    // open in a month that has no ranges yet.
    if (Key == vcl::VK_F1) {
        ShowLegend();
        return;
    }
    if (Key == vcl::VK_INSERT) {
        OpenAddTime();
        return;
    }
    if (!OnDayCell()) return;
    const std::string field = DBGridEh1->SelectedField()->FieldName();
    // Remembered now because the reload reopens the dataset and loses the current row.
    const int recNo = clSetkaRW->RecNo();
    bool toggle = false;
    // The modifiers are compared for equality, so Shift+Space or Ctrl+Enter toggles nothing.
    // Ctrl+Space takes the cell's own value as the decision and therefore ignores an unset day.
    if (Key == vcl::VK_SPACE && Shift == vcl::ssCtrl)
        toggle = clSetkaRW->FieldByName(field).AsBoolean();
    else if ((Key == vcl::VK_SPACE || Key == vcl::VK_RETURN) && Shift == vcl::TShiftState{})
        toggle = true;
    if (!toggle) return;
    ToggleDay(DayOfField(field));
    LoadMonthTable();
    LoadPlannedSum();
    LoadActualSum();
    // If row 5 was current and only 4 rows came back, row 4 is selected. The day has already been
    // changed by now, so a failure to reposition is ignored.
    Silently([&] {
        if (clSetkaRW->Active() && recNo > 0) clSetkaRW->SetRecNo(std::min(recNo, clSetkaRW->RecordCount()));
    });
}

// The cell's value travels as isSet; for an unset day the actual-time window opens with its save
// button disabled. A false result means nothing was confirmed, and the month is not read again.
void Tfr_grafwork::GridDblClick(vcl::TObject*) {
    if (!OnDayCell() || !Windows().ActualTime) return;
    const std::string field = DBGridEh1->SelectedField()->FieldName();
    if (Windows().ActualTime(*this, DayOfField(field), clSetkaRW->FieldByName("diapason_name").AsString(),
                             clSetkaRW->FieldByName(field).AsBoolean())) {
        LoadMonthTable();
        LoadPlannedSum();
        LoadActualSum();
    }
}

void Tfr_grafwork::GridGetCellParams(vcl::TObject*, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                     vcl::TColor& Background, unsigned) {
    WorkMonthCellParams(*clSetkaRW, Column, AFont, Background);
}

// The default drawing comes first because it fills the cell and would cover a status strip drawn
// before it.
void Tfr_grafwork::GridDrawColumnCell(vcl::TObject*, const vcl::TRect& Rect, int DataCol, vcl::TColumnEh* Column,
                                      unsigned State) {
    DBGridEh1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DrawWorkMonthStatus(*DBGridEh1, *clSetkaRW, Rect, Column);
}

// Works on the current row whichever column is focused. Any answer other than Yes, including
// closing the question, leaves the data alone.
void Tfr_grafwork::ClearRange() {
    if (!clSetkaRW->Active() || clSetkaRW->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить указанный диапазон?", vcl::mtWarning,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    SQLWork->ExecSQL("declare @dt datetime;\r\ndeclare @idDoctor int;\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\n"
                     "declare @diapasone_name nvarchar(150);\r\nset @dt=" +
                     Quoted(rtl::FormatDateTime("yyyymmdd", MonthDate)) + ";\r\nset @idDoctor=" + IdDoctor +
                     ";\r\nset @idglobal_Clinic=" + ClinicLiteral() + ";\r\nset @diapasone_name=" +
                     Quoted(clSetkaRW->FieldByName("diapason_name").AsString()) + ";\r\n" +
                     "exec dbo.prsys_raspis_dellCurrentDiapasonOfGrafDoctor @dt,@idglobal_Clinic,@idDoctor,"
                     "@diapasone_name;\r\n");
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    // Runs after a failure too, so the grid shows what the server really holds.
    LoadMonthTable();
}

// Needs no current row, so the month can be cleared even when the grid shows none. The parameters
// are positional and this procedure takes doctor then clinic, the reverse of the one in
// ClearRange.
void Tfr_grafwork::ClearAll() {
    if (vcl::MessageDlg("Вы действительно хотите удалить все диапазоны?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    SQLWork->ExecSQL("declare @dt datetime;\r\ndeclare @idDoctor int;\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\n"
                     "set @dt=" + Quoted(rtl::FormatDateTime("yyyymmdd", MonthDate)) + ";\r\nset @idDoctor=" +
                     IdDoctor + ";\r\nset @idglobal_Clinic=" + ClinicLiteral() + ";\r\n" +
                     "exec dbo.prsys_raspis_deleteAllGrafsWorkOfDoctor @dt,@idDoctor,@idglobal_Clinic;\r\n");
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    LoadMonthTable();
    LoadPlannedSum();
}

void Tfr_grafwork::ShowLegend() {
    pnLegend->SetVisible(true);
    // Making the panel visible does not raise it above its sibling controls, so it is brought
    // forward explicitly.
    pnLegend->BringToFront();
}

void Tfr_grafwork::HideLegend() {
    pnLegend->SetVisible(false);
}

// Passes only the doctor, neither month nor clinic. One catch covers both creating the provider
// and running the statement, so either failure ends in the same message.
void Tfr_grafwork::CorrectRecords() {
    if (vcl::MessageDlg("Провести корректировку записей?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    try {
        rtl::Variant answer;
        remoteServer_->AppServer()->Call("MakeProvider", {std::string("clesdqaszx"), com::ByRef(answer)});
        data::TClientDataSet ds;
        ds.SetRemoteServer(remoteServer_);
        ds.SetProviderName("dsclesdqaszx");
        ds.SetCommandText("exec dbo.pr_local_correct_graf_work_of_doctor " + IdDoctor);
        ds.Execute();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Ошибка корректировки записей: " + e.Message());
    }
}

// The panel is created on the first call and reused afterwards, while the frame inside it is new
// on each opening. It is hosted by the owner when that is a windowed control, otherwise by this
// frame.
void Tfr_grafwork::OpenAddTime() {
    if (!addTimePanel_) {
        auto* host = dynamic_cast<vcl::TWinControl*>(Owner());
        if (!host) host = this;
        addTimePanel_ = new TmkS_panelEditTime(host, *this);
        addTimePanel_->SetName("_panelEditTime1");
        addTimePanel_->SetParent(host);
        addTimePanel_->SetWidth(450);
        addTimePanel_->SetPanelHeight(350);
        addTimePanel_->SetCaption("Добавить время работы");
    }
    addTimePanel_->BlockedControl = this;
    addTimePanel_->ShowModalOver();
    addTimePanel_->SetVisible(true);
    addTimePanel_->BringToFront();
    // a frame of an earlier opening not yet released goes now: none of its handlers is running
    delete addTimePanel_->Form()->FindComponent("fr_insTimeNewGW");
    auto* frame = new Tfr_insTimeNewGW(addTimePanel_->Form());
    frame->SetRemoteServer(remoteServer_);
    frame->Panel = addTimePanel_;
    // The frame wants the code as a number: "17" becomes 17, and text that does not start with a
    // number becomes 0.
    frame->IdDoctor = std::atoi(IdDoctor.c_str());
    frame->MonthDate = MonthDate;
    frame->IdGlobalClinic = IdGlobalClinic;
    frame->LoadCategories();
    frame->Operator->Assign(*Operator);
    frame->SetRemoteServer(remoteServer_);
    // Comes after the frame has loaded its categories, so that the one checked in the editor can
    // be preselected among them.
    frame->SetCategory(Categories.GetSelectedID());
    addTimeFrame_ = frame;
}

// The reloads are wrapped separately: if the first throws, the full refresh still runs, and if
// that throws too, the frame below is still released.
void Tfr_grafwork::CloseAddTime() {
    Silently([&] {
        // Old errors are dropped so that the test two lines down reflects this reading of the
        // month alone.
        SQLWork->Errors().Clear();
        LoadMonthTable();
        if (SQLWork->ErrorCount() == 0) LoadPlannedSum();
    });
    Silently([&] { RefreshData(); });
    if (Tfr_insTimeNewGW* frame = addTimeFrame_) {
        // Nulled before the release is posted, so a second call finds no frame and posts nothing.
        addTimeFrame_ = nullptr;
        // the panel closes from one of the frame's own handlers: release it once that has returned
        vcl::TRef<Tfr_insTimeNewGW> ref(frame);
        // The reference is checked when the posted call runs, because OpenAddTime may have deleted
        // the frame in the meantime; get then returns null and nothing is freed twice.
        os::EventLoop::Main().Post([ref]() mutable {
            if (Tfr_insTimeNewGW* f = ref.get()) delete f;
        });
    }
}

} // namespace common
