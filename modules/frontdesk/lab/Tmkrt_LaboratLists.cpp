// The laboratory registers and the doctors' directions (Tmkrt_LaboratLists.h).

#include "modules/frontdesk/lab/Tmkrt_LaboratLists.h"

#include "common/entry/ClientCards.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TUserInfo.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

namespace {

using LabListsSql = common::TmySQL_Work;

// A text field of the current row; empty when it cannot be read or is null.
std::string TextOf(data::TDataSet& ds, const char* name) {
    // A closed or empty set, a missing column, a null and a read error all give the same empty
    // string, so callers cannot tell them apart. FindField returns null for an unknown column
    // where FieldByName would raise; this lets the grid's painting code call it for each cell
    // without handling exceptions.
    try {
        if (!ds.Active() || ds.IsEmpty()) return {};
        data::TField* f = ds.FindField(name);
        return f && !f->IsNull() ? f->AsString() : std::string();
    } catch (const rtl::Exception&) {
        return {};
    }
}

// The list set-up the three share: the period and export shown, no New, Edit or Delete.
void ShowPeriodAndExport(common::Tfr_listSystemModuls& list, bool withTimes) {
    // With withTimes false the time, print and status bar switches are not turned off, they are
    // left as the base list set them.
    list.SetShowEditButtons(false);
    list.SetShowPeriod(true);
    list.SetShowExportButton(true);
    if (withTimes) {
        list.SetShowTime(true);
        list.SetShowPrintButton(true);
        list.SetShowStatusBar(true);
    }
}

} // namespace

// ---- the registers

Tmkrt_LaboratReestr::Tmkrt_LaboratReestr(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_LaboratReestr");
    // The provider name and the panels are set before the grid is built. The double click is
    // attached last and leads to the directions of the register, while its document is opened from
    // the menu.
    LoadProviderName = "clLaboratReestr";
    ShowPeriodAndExport(*this, true);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ShowDirections(); };
}

void Tmkrt_LaboratReestr::SetupGrid() {
    static const vcl::TMethodTable<Tmkrt_LaboratReestr> methods{{"OpenDocumentClick", &Tmkrt_LaboratReestr::OpenDocumentClick}};
    // Columns already in the grid are removed first so that the ones from the form file do not
    // pile up on them. The file is read into the grid, but its click handlers belong to this list,
    // hence BindTo; the menu items are then looked up in the grid. The base SetupGrid comes last,
    // when the final columns are in place.
    DBGridEh1->ClearColumns();
    vcl::ReadFormFile(*DBGridEh1, "Tmkrt_LaboratReestr.vfm", methods.BindTo(*this));
    pmReestr = vcl::FindAs<vcl::TPopupMenu>(*DBGridEh1, "pmReestr");
    miOpenDocument = vcl::FindAs<vcl::TMenuItem>(*DBGridEh1, "miOpenDocument");
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_LaboratReestr::PrepareLoadSQL() {
    // The batch is rebuilt from the current period at each call; without the clearing, a second
    // load would send the declarations twice. In the format "nn" is minutes, since "mm" is the
    // month: 5 March 2024, 14:30 becomes '20240305 14:30:00', a form SQL Server reads alike under
    // any language setting. The clinic is found by the server itself.
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @dtbeg datetime;"), std::string("declare @dtend datetime;"),
          std::string("declare @idglobal_clinic uniqueidentifier;"),
          "set @dtbeg=" + LabListsSql::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateBegin)) + ";",
          "set @dtend=" + LabListsSql::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateEnd)) + ";",
          std::string("set @idglobal_clinic=dbo.getClinicID();"),
          std::string("exec dbo.prsyslab_seeListReestr @dtbeg, @dtend, @idglobal_clinic;")})
        LoadSQL.Add(line);
}

void Tmkrt_LaboratReestr::OpenDocumentClick(vcl::TObject*) {
    OpenDocument();
}

void Tmkrt_LaboratReestr::OpenDocument() {
    std::string clinic = TextOf(*clLoadData, "idglobal_clinic");
    // The card and the document code come from the current row, and the login from the user of the
    // list. A field that cannot be read is passed on as empty text.
    common::SeeClientCardGlobal(UserInfo->Login, UserInfo->Password, TextOf(*clLoadData, "idkart"),
                                common::CardOpenCode(3), clinic, TextOf(*clLoadData, "docum_code"), RemoteServer);
}

void Tmkrt_LaboratReestr::ShowDirections() {
    // Without a current row there is no register to show, so a double click on an empty list does
    // nothing.
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    std::string caption = "Список направлений из лабораторного реестра";
    // The client's name is an addition to the caption; if the column cannot be read, the plain
    // caption is used and the panel still opens.
    try {
        caption += " " + clLoadData->FieldByName("NameClienta").AsString();
    } catch (const rtl::Exception&) {
    }
    const std::string code = TextOf(*clLoadData, "docum_code");
    const std::string clinic = TextOf(*clLoadData, "idglobal_Clinic");
    // Remembered before the panel is made, because directions_ is set from then on and could no
    // longer tell the first opening from a later one.
    const bool made = directions_ != nullptr;
    if (!made) {
        // The panel is made at the first double click and used again for later registers; size and
        // connection are set once, here. Both the list and its SQL worker are given the server.
        directions_ = new Tmk_panel_LaboratNapravlens(Window ? Window : this);
        directions_->SetPanelSize(1200, 600);
        directions_->List->RemoteServer = RemoteServer;
        directions_->List->SQLWork->SetRemoteServer(RemoteServer);
    }
    directions_->SetCaption(caption);
    directions_->Show();
    directions_->BringToFront();
    try {
        directions_->SetRegister(code);
        directions_->SetClinic(clinic);
    } catch (const std::exception& e) {
        if (!made) vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
    }
    // The load has to follow SetRegister and SetClinic, because the directions' batch is built
    // from the values they store. Loading earlier would show the register chosen before.
    directions_->List->LoadData();
}

// ---- the directions of a register

Tmkrt_LaboratNapravlens::Tmkrt_LaboratNapravlens(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_LaboratNapravlens");
    LoadProviderName = "clLaboratNapravlens";
    ShowPeriodAndExport(*this, true);
    SetupGrid();
}

void Tmkrt_LaboratNapravlens::SetupGrid() {
    // No method table is bound here, unlike in the other two lists: this grid is read without
    // handlers of its own.
    DBGridEh1->ClearColumns();
    vcl::ReadFormFile(*DBGridEh1, "Tmkrt_LaboratNapravlens.vfm");
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_LaboratNapravlens::PrepareLoadSQL() {
    // The rows are selected by register and clinic, and no dates enter this batch. The clinic is
    // the one taken from the register's row, not the server's dbo.getClinicID(), so the code and
    // the clinic belong together.
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @docum_code_reestr nvarchar(50);"), std::string("declare @idglobal_clinic uniqueidentifier;"),
          "set @docum_code_reestr=" + LabListsSql::Quoted(Register) + ";", "set @idglobal_clinic=" + LabListsSql::Quoted(ClinicId) + ";",
          std::string("exec [dbo].[prsyslab_seeListNapravlensOfReestr] @docum_code_reestr,@idglobal_clinic;")})
        LoadSQL.Add(line);
}

Tmk_panel_LaboratNapravlens::Tmk_panel_LaboratNapravlens(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner) {
    SetName("mk_panel_LaboratNapravlens");
    if (owner) SetParent(owner);
    // The list is owned by the panel's form when there is one, and by the panel itself otherwise.
    List = new Tmkrt_LaboratNapravlens(Form() ? static_cast<vcl::TWinControl*>(Form()) : this);
}

void Tmk_panel_LaboratNapravlens::SetRegister(const std::string& code) {
    // The code is stored and nothing is reloaded; the rows on screen change at the next LoadData.
    List->Register = code;
}

void Tmk_panel_LaboratNapravlens::SetClinic(const std::string& clinic) {
    List->ClinicId = clinic;
}

// ---- the doctors' directions

Tmkrt_Directions::Tmkrt_Directions(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_Directions");
    LoadProviderName = "clDirections";
    ShowPeriodAndExport(*this, false);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenClosingDocument(); };
    // The grid asks this for the cells it paints, so the work must stay small: RowClosed reads
    // fields already loaded and sends no query. For an open direction it returns at once and
    // leaves the grid's own font and colour.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont& font, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        if (!RowClosed()) return;
        // The strike-out is added to the style the font already has, so a bold cell stays bold.
        font.SetStyle(font.Style() | vcl::fsStrikeOut);
        background = static_cast<vcl::TColor>(kClosedColour);
    };
}

void Tmkrt_Directions::SetupGrid() {
    static const vcl::TMethodTable<Tmkrt_Directions> methods{{"MenuAction", &Tmkrt_Directions::MenuAction}};
    DBGridEh1->ClearColumns();
    // One handler serves the whole menu; MenuAction tells the items apart by the Tag given to them
    // in the form file.
    vcl::ReadFormFile(*DBGridEh1, "Tmkrt_Directions.vfm", methods.BindTo(*this));
    pmDirections = vcl::FindAs<vcl::TPopupMenu>(*DBGridEh1, "pmDirections");
    miOpenClosing = vcl::FindAs<vcl::TMenuItem>(*DBGridEh1, "miOpenClosing");
    miOpenSource = vcl::FindAs<vcl::TMenuItem>(*DBGridEh1, "miOpenSource");
    miOnlyOwn = vcl::FindAs<vcl::TMenuItem>(*DBGridEh1, "miOnlyOwn");
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_Directions::PrepareLoadSQL() {
    LoadSQL.Clear();
    // The beginning is formatted and quoted here, while the text from SQLDateEnd is inserted as it
    // comes, without further quoting. The login is sent in both cases, and @seeOnlySelf tells the
    // procedure whether to narrow the list: OnlyOwn true gives 1, false gives 0.
    for (const std::string& line :
         {std::string("declare @idglobal_clinic uniqueidentifier;"), std::string("declare @dtbeg datetime;"),
          std::string("declare @dtend datetime;"), std::string("declare @mkUser nvarchar(50);"),
          std::string("declare @seeOnlySelf bit;"), std::string("set @idglobal_clinic=dbo.getClinicID();"),
          "set @dtbeg=" + LabListsSql::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateBegin)) + ";",
          "set @dtend=" + common::SQLDateEnd(DateEnd) + ";", "set @mkUser=" + LabListsSql::Quoted(UserInfo->Login) + ";",
          std::string(OnlyOwn ? "set @seeOnlySelf=1;" : "set @seeOnlySelf=0;"),
          std::string("exec dbo.prsys_reception_list_directs @idglobal_clinic, @dtbeg, @dtend, @mkUser, @seeOnlySelf;")})
        LoadSQL.Add(line);
}

void Tmkrt_Directions::MenuAction(vcl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    if (!item) return;
    if (item->Tag() == 1) OpenClosingDocument();
    if (item->Tag() == 3) {
        // The flag is turned before the refresh, because PrepareLoadSQL reads it while building
        // the batch. The check mark is set from the flag, so the menu and the query agree.
        OnlyOwn = !OnlyOwn;
        miOnlyOwn->SetChecked(OnlyOwn);
        RefreshData();
    }
}

void Tmkrt_Directions::OpenClosingDocument() {
    // Both the double click and the menu item with Tag 1 end here, so the test for a current row
    // stands here and not in the callers.
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    common::SeeClientCardGlobal(UserInfo->Login, UserInfo->Password, TextOf(*clLoadData, "petCard"),
                                common::CardOpenCode(3), ClinicId, TextOf(*clLoadData, "close_docum_code"),
                                RemoteServer);
}

bool Tmkrt_Directions::RowClosed() {
    // Both fields have to be filled: a row with a closing code but no id_naprav is painted as
    // open. An unreadable field counts as empty, so in doubt the row is not struck out.
    return !TextOf(*clLoadData, "closed_gl_docum_code").empty() && !TextOf(*clLoadData, "id_naprav").empty();
}

} // namespace frontdesk
