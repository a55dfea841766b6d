/*
 * Lets the user maintain the categories of working time and see one doctor's hours split by
 * category, each in a modal window. Both lists work through Tfr_listSystemModuls: the constructor
 * names the provider and builds the columns, LoadData fills LoadSQL and then hands over to the
 * base. Editing follows the same pattern, with PrepareEdit writing the query, table and key before
 * the base EditRecord runs. The edit frame works on clEditData through a data source owned by the
 * list. The two opening functions are registered in Tfr_grafwork::Windows() during static
 * initialisation.
 */
#include "common/schedule/Tmkrt_EditSpCategorsRSP.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/PlacedControls.h"
#include "common/schedule/Tfr_grafwork.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Swallows rtl::Exception only; other exception types still pass. It wraps the colour conversions,
// where stored text that cannot be read as a colour must not interrupt editing or painting.
template <class F> void IgnoringErrors(F&& fn) {
    try {
        fn();
    } catch (const rtl::Exception&) {
    }
}

// Gives a quoted literal such as '20240305 14:30:00.000' for 5 March 2024, half past two ("nn" is
// minutes). SQL Server reads the undivided yyyymmdd form the same way under every language
// setting.
std::string Stamp(rtl::TDateTime dt) {
    return rtl::QuotedStr(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", dt));
}

} // namespace

// ---- the edit frame

Tfr_editSprKategor_TimeWork::Tfr_editSprKategor_TimeWork(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_editSprKategor_TimeWork");
    SetBounds(0, 0, 400, 130);
    lbName = PlaceControl<vcl::TRzLabel>(*this, "lbName", 10, 12, 100, 17);
    lbName->SetCaption("Наименование");
    edName = PlaceControl<vcl::TcxDBTextEdit>(*this, "edName", 120, 10, 260, 21);
    edName->SetDataField("NameCategorRSP");
    lbColor = PlaceControl<vcl::TRzLabel>(*this, "lbColor", 10, 44, 100, 17);
    lbColor->SetCaption("Цвет");
    edColor = PlaceControl<vcl::TcxDBTextEdit>(*this, "edColor", 120, 42, 160, 21);
    edColor->SetDataField("colorCategorRSP");
    edColor->OnDblClick = [this](vcl::TObject*) { PickColor(); };
    cbDefault = PlaceControl<vcl::TcxDBCheckBox>(*this, "cbDefault", 120, 76, 260, 20);
    cbDefault->SetCaption("Использовать по умолчанию");
    cbDefault->SetDataField("isDef");
}

// The frame keeps a bare pointer and does not own the source. Passing nullptr detaches all three
// editors and also makes PickColor return at once.
void Tfr_editSprKategor_TimeWork::SetDataSource(data::TDataSource* source) {
    source_ = source;
    edName->SetDataSource(source);
    edColor->SetDataSource(source);
    cbDefault->SetDataSource(source);
}

void Tfr_editSprKategor_TimeWork::PickColor() {
    if (!source_ || !source_->DataSet()) return;
    auto& ds = *source_->DataSet();
    if (!ds.Active()) return;
    // Edit state is entered before the dialog opens, so cancelling the dialog leaves the row in
    // that state with its colour unchanged.
    if (ds.State() != data::TDataSetState::dsInsert && ds.State() != data::TDataSetState::dsEdit) ds.Edit();
    vcl::TColorDialog dialog(this);
    if (!dialog.Execute()) return;
    // The colour is stored as text, which StringToColor turns back into a colour in EditRecord and
    // GridGetCellParams.
    ds.FieldByName("colorCategorRSP").SetAsString(vcl::ColorToString(dialog.Color()));
    edColor->SetColor(dialog.Color());
}

// ---- the category reference

Tmkrt_EditSpCategorsRSP::Tmkrt_EditSpCategorsRSP(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clListCategorRSP";
    EditProviderName = "clEditCategorRSP";
    DBGridEh1->ClearColumns();
    auto& def = DBGridEh1->AddColumn("isDef");
    def.SetTitleCaption("По умолчанию");
    def.SetTitleButton(true);
    def.SetWidth(60);
    auto& name = DBGridEh1->AddColumn("NameCategorRSP");
    name.SetTitleCaption("Наименование");
    name.SetTitleButton(true);
    auto& color = DBGridEh1->AddColumn("colorCategorRSP");
    color.SetTitleCaption("Цвет");
    color.SetWidth(80);

    editSource_ = std::make_unique<data::TDataSource>(clEditData);
    EditFrame = new Tfr_editSprKategor_TimeWork(rzEditPanel);
    EditFrame->SetParent(rzEditPanel);
    // The size is taken while the frame still has the 400 by 130 of its own constructor; after
    // alClient the frame follows the panel instead.
    SetEditPanelSize(EditFrame->Width(), EditFrame->Height());
    EditFrame->SetAlign(vcl::alClient);
    EditFrame->SetDataSource(editSource_.get());
}

// editSource_ is destroyed with this class's members, before the base destructor runs, so the
// frame's editors must let go of it first or they would keep a dangling pointer.
Tmkrt_EditSpCategorsRSP::~Tmkrt_EditSpCategorsRSP() {
    EditFrame->SetDataSource(nullptr);
}

void Tmkrt_EditSpCategorsRSP::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("exec [dbo].[prrasp_ListCategorRSP]");
    Tfr_listSystemModuls::LoadData();
}

// The query is bound to one key. For an existing key it yields that row; for a fresh GUID it
// yields no rows but still the table's columns, which is what an insert needs.
void Tmkrt_EditSpCategorsRSP::PrepareEdit(const std::string& key) {
    EditSQL.Clear();
    EditSQL.Add("declare @idCategorRSP uniqueidentifier;");
    EditSQL.Add("set @idCategorRSP=" + rtl::QuotedStr(key) + ";");
    EditSQL.Add("select * from cfg_CategorRSP  ");
    EditSQL.Add("where idCategorRSP=@idCategorRSP;");
    TableName = "cfg_CategorRSP";
    KeyFieldName = "idCategorRSP";
    SQLWork->SetDefaultDataSet(clEditData);
    SQLWork->TableName = TableName;
    EditFrame->SetDataSource(editSource_.get());
}

void Tmkrt_EditSpCategorsRSP::EditRecord(int mode) {
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        const std::string key = SQLWork->NewGUID();
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(1);
        if (!clEditData->Active()) return;
        clEditData->Insert();
        // The new row takes the same GUID the query was filtered by, so the client and not the
        // server decides the key.
        clEditData->FieldByName("idCategorRSP").SetAsString(key);
        EditFrame->edColor->SetColor(vcl::clWindow);
    } else if (mode == 2) {
        auto* ds = CurrentDataSet();
        if (!ds || !ds->Active() || ds->IsEmpty()) return;
        // Key and colour come from the list's current row and are copied before the base opens the
        // edit data.
        const std::string key = ds->FieldByName("idCategorRSP").AsString();
        const std::string color = ds->FieldByName("colorCategorRSP").AsString();
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(2);
        // The neutral colour is set first, so unreadable colour text does not leave the editor
        // painted with the previous category's colour.
        EditFrame->edColor->SetColor(vcl::clWindow);
        IgnoringErrors([&] { EditFrame->edColor->SetColor(vcl::StringToColor(color)); });
    }
    // 3: categories are not deleted here
}

void Tmkrt_EditSpCategorsRSP::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                                vcl::TColor& Background, unsigned State) {
    // The base runs first; after it only the background of the colour column is replaced, and
    // unreadable colour text leaves the base's choice in place.
    Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    if (!Column || !rtl::SameText(Column->FieldName(), "colorCategorRSP")) return;
    IgnoringErrors([&] {
        auto* ds = CurrentDataSet();
        if (ds && ds->Active() && !ds->IsEmpty())
            Background = vcl::StringToColor(ds->FieldByName("colorCategorRSP").AsString());
    });
}

// ---- the hours by category

Tmkrt_SvodKategorsTimes::Tmkrt_SvodKategorsTimes(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    LoadProviderName = "clSvodKategorsTimes";
    DBGridEh1->ClearColumns();
    auto& name = DBGridEh1->AddColumn("NameCategorRSP");
    name.SetTitleCaption("Наименование категории");
    name.SetTitleButton(true);
    auto& hours = DBGridEh1->AddColumn("count_hours");
    hours.SetTitleCaption("Число часов");
    hours.SetWidth(80);
    RzToolbar1->SetVisible(false);
}

void Tmkrt_SvodKategorsTimes::LoadData() {
    // The batch is built from the public fields on each call, so clinic, doctor and period must be
    // set before LoadData; a later change shows only after another load.
    LoadSQL.SetText(TmySQL_Work::Lines({
        "declare @idglobal_clinic uniqueidentifier;",
        "declare @IDDoctor int;",
        "declare @dtbeg datetime;",
        "declare @dtend datetime;",
        "set @idglobal_clinic=" + rtl::QuotedStr(IdGlobalClinic) + ";",
        "set @IDDoctor=" + std::to_string(IdDoctor) + ";",
        "set @dtbeg=" + Stamp(PeriodBegin) + ";",
        "set @dtend=" + Stamp(PeriodEnd) + ";",
        "exec dbo.prsys_grafwork_loadDataAboutTimeByKategors @idglobal_clinic,@IDDoctor,@DTBEG,@DTEND;",
    }));
    Tfr_listSystemModuls::LoadData();
}

// ---- the month editor's windows

void OpenCategoriesBook(Tfr_grafwork& editor) {
    // The form lives on the stack and owns the list, so both go when the function returns. Loading
    // comes before ShowModal because that call blocks until the window is closed.
    vcl::TForm form(nullptr);
    form.SetName("frmCategorsRSP");
    form.SetPosition(vcl::poMainFormCenter);
    auto* list = new Tmkrt_EditSpCategorsRSP(&form);
    list->SetParent(&form);
    list->SetAlign(vcl::alClient);
    list->SetCaption("Справочник категорий времени работы");
    list->RemoteServer = editor.RemoteServer();
    list->LoadData();
    form.ShowModal();
}

void OpenHoursByCategory(Tfr_grafwork& editor, rtl::TDateTime from, rtl::TDateTime to) {
    vcl::TForm form(nullptr);
    form.SetName("frmSvodKategorsTimes");
    form.SetCaption("Всего часов за месяц по категориям");
    form.SetPosition(vcl::poMainFormCenter);
    auto* list = new Tmkrt_SvodKategorsTimes(&form);
    list->SetParent(&form);
    list->SetAlign(vcl::alClient);
    list->RemoteServer = editor.RemoteServer();
    list->IdGlobalClinic = editor.IdGlobalClinic;
    // The editor holds the doctor's id as text: "17" becomes 17, while empty or non-numeric text
    // becomes 0.
    list->IdDoctor = std::atoi(editor.IdDoctor.c_str());
    list->PeriodBegin = from;
    list->PeriodEnd = to;
    list->LoadData();
    form.ShowModal();
}

namespace {

// The flag exists only so that its initialiser runs at load time; nothing reads it, hence
// maybe_unused.
[[maybe_unused]] const bool categoryWindowsSet = [] {
    Tfr_grafwork::Windows().CategoriesBook = OpenCategoriesBook;
    Tfr_grafwork::Windows().HoursByCategory = OpenHoursByCategory;
    return true;
}();

} // namespace

} // namespace common
