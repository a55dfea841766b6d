// Hospital stays, hospitals and places (Tmkrt_Stationar.h).

#include "modules/frontdesk/lists/Tmkrt_Stationar.h"

#include "common/entry/ClientCards.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/WebUniversal.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

namespace {

using StationarSql = common::TmySQL_Work;

// Reads the list's columns from its form file into the grid.
void ReadColumns(vcl::TDBGridEh& grid, const char* formFile) {
    // Old columns go first, so a repeated SetupGrid starts from an empty grid.
    grid.ClearColumns();
    vcl::ReadFormFile(grid, formFile);
}

// A modal plain form for a list, sized to it, centred on the main form; `show` runs it.
template <class List, class Setup>
void RunListForm(const std::string& caption, Setup setup, const std::function<void(vcl::TForm&)>& show) {
    // The form lives on the stack and owns the list, so both are gone when this function returns
    // and no pointer to the list may be kept. `setup` runs before the form is shown, which means
    // the list is already filled when it appears. An empty `show` falls back to ShowModal.
    vcl::TForm form(nullptr);
    form.SetCaption(caption);
    form.SetPosition(vcl::poMainFormCenter);
    auto* list = new List(&form);
    setup(*list);
    if (show)
        show(form);
    else
        form.ShowModal();
}

// Puts an edit frame in the list's edit panel: the panel takes its size, the frame fills it, and its data
// source shows the list's edit dataset.
template <class Editor> Editor* PlaceEditor(common::Tfr_listSystemModuls& list) {
    auto* editor = new Editor(list.rzEditPanel);
    // The panel takes the frame's designed size before the frame is aligned; once aligned to the
    // client area, the frame follows the panel and its own size is lost.
    list.SetEditPanelSize(editor->Width(), editor->Height());
    editor->SetAlign(vcl::alClient);
    editor->dsclMainData->Source().SetDataSet(list.clEditData);
    return editor;
}

// The key of the row an edit works on: a new one from the server (mode 1) or the current row's, empty
// when the list has no current row.
std::string NewOrCurrentKey(common::Tfr_listSystemModuls& list, int mode, const char* field) {
    // Only mode 1 asks the server, so the connection is handed to SQLWork just before. Otherwise a
    // closed or empty list, a missing column and a null key all give an empty text, on which both
    // EditRecord methods stop.
    if (mode == 1) {
        list.SQLWork->SetRemoteServer(list.RemoteServer);
        return list.SQLWork->NewGUID();
    }
    data::TField* f =
        list.clLoadData->Active() && !list.clLoadData->IsEmpty() ? list.clLoadData->FindField(field) : nullptr;
    return f && !f->IsNull() ? f->AsString() : std::string();
}

} // namespace

// ---- the edit frames

Tfredit_StatName::Tfredit_StatName(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    // The form file must be read before the lookup, because the data source is one of the
    // components it brings. It has no dataset of its own choosing here; PlaceEditor connects it to
    // the list's edit dataset.
    vcl::ReadFormFile(*this, "Tfredit_StatName.vfm");
    dsclMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsclMainData");
    if (owner) SetParent(owner);
}

Tfredit_StatPlace::Tfredit_StatPlace(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    // Same order as in Tfredit_StatName: read the form file, then find the data source in it.
    vcl::ReadFormFile(*this, "Tfredit_StatPlace.vfm");
    dsclMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsclMainData");
    if (owner) SetParent(owner);
}

// ---- the stays

Tmkrt_StationarDocuments::Tmkrt_StationarDocuments(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_StationarDocuments");
    LoadProviderName = "clStationarDocuments";
    SetShowEditButtons(false);
    SetShowPeriod(true);
    SetShowPrintButton(true);
    SetShowModSettings(true);
    // Only the end of the period is set here; DateBegin stays as the base frame left it.
    DateEnd = common::PeriodEnd(rtl::Date());
    SetupGrid();
    // RowColor looks at the dataset's current record, so this relies on the grid moving the
    // dataset to the row it is painting. clNone leaves the background untouched.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        const unsigned colour = RowColor();
        if (colour != static_cast<unsigned>(vcl::clNone)) background = static_cast<vcl::TColor>(colour);
    };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                         vcl::TGridDrawState state) {
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state);
        // Pictures is null until the window hands its list over; until then SGS1 shows only the
        // default drawing.
        if (!column || !rtl::SameText(column->FieldName(), "SGS1") || !Pictures) return;
        // An exception must not leave a paint handler, or it would come back with each repaint;
        // the cell just stays without a picture.
        try {
            const int picture = RowPicture();
            if (picture >= 0) Pictures->Draw(DBGridEh1->Canvas(), rect.Left + 1, rect.Top + 1, picture);
        } catch (const std::exception&) {
        }
    };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenCard(); };
    rzBtnPrintData->OnClick = [this](vcl::TObject*) { PrintHistory(); };
    rzModSettings->OnClick = [this](vcl::TObject*) { ShowSettings(); };
}

void Tmkrt_StationarDocuments::SetupGrid() {
    ReadColumns(*DBGridEh1, "Tmkrt_StationarDocuments.vfm");
    // The pop-up menu comes from the same form file as the columns, so it can be found only after
    // they are read, and it is looked up anew at each setup.
    pmStays = vcl::FindAs<vcl::TPopupMenu>(*DBGridEh1, "pmStays");
    common::Tfr_listSystemModuls::SetupGrid();
}

// Rebuilds the batch from the current period before the base runs it, so changed dates take effect
// at the next load. The start goes in as eight digits (yyyymmdd), which SQL Server reads the same
// under any date format setting; SQLDateEnd makes the end cover the last day.
void Tmkrt_StationarDocuments::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @dtbeg datetime;"), std::string("declare @dtend datetime;"),
          "set @dtbeg=" + StationarSql::Quoted(rtl::FormatDateTime("yyyymmdd", DateBegin)) + ";",
          "set @dtend=" + common::SQLDateEnd(DateEnd) + ";",
          std::string("exec dbo.prsys_stationar_ListPetsOnDTs @dtbeg, @dtend")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
}

// Needs both isReady and TypeStat: a closed or empty list, a null in either, or a missing column
// gives -1, no picture. It is called while painting, hence no exception for a missing field gets
// out.
int Tmkrt_StationarDocuments::RowPicture() {
    try {
        if (!clLoadData->Active() || clLoadData->IsEmpty()) return -1;
        data::TField& ready = clLoadData->FieldByName("isReady");
        data::TField& type = clLoadData->FieldByName("TypeStat");
        if (ready.IsNull() || type.IsNull()) return -1;
        const int kind = type.AsInteger();
        // Type 1 gives 95 when ready and 87 when not; type 2 gives 97 and 89. Any other type, say
        // 3, has no picture in either state.
        if (ready.AsBoolean()) return kind == 1 ? 95 : kind == 2 ? 97 : -1;
        return kind == 1 ? 87 : kind == 2 ? 89 : -1;
    } catch (const rtl::Exception&) {
        return -1;
    }
}

// Follows the same pattern as RowPicture: whatever cannot be read ends as clNone, and the row
// keeps the grid's colour.
unsigned Tmkrt_StationarDocuments::RowColor() {
    try {
        if (!clLoadData->Active() || clLoadData->IsEmpty()) return static_cast<unsigned>(vcl::clNone);
        data::TField& kind = clLoadData->FieldByName("kindAttention");
        if (kind.IsNull()) return static_cast<unsigned>(vcl::clNone);
        // Only kinds 1 to 3 have a colour: kind 2 gives 11004924, while 0 or 4 falls to the
        // default.
        switch (kind.AsInteger()) {
        case 1:
            return 12648155;
        case 2:
            return 11004924;
        case 3:
            return 6054389;
        default:
            return static_cast<unsigned>(vcl::clNone);
        }
    } catch (const rtl::Exception&) {
        return static_cast<unsigned>(vcl::clNone);
    }
}

std::string Tmkrt_StationarDocuments::HistoryBatch() const {
    // The clinic is found on the server by getClinicID, so no key is passed from here. The
    // procedure returns the page through an output parameter, and the closing select turns it into
    // a one-column result that the view can load. The period bounds are formed as in LoadData.
    return StationarSql::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @dtBeg datetime;", "declare @dtEnd datetime;",
                     "declare @html_code nvarchar(max);", "set @idglobal_Clinic=dbo.getClinicID();",
                     "set @dtBeg=" + StationarSql::Quoted(rtl::FormatDateTime("yyyymmdd", DateBegin)) + ";",
                     "set @dtEnd=" + common::SQLDateEnd(DateEnd) + ";",
                     "exec [dbo].[prsys_pit_html_historyOfPit] @idglobal_Clinic,@dtBeg,@dtEnd,@html_code=@html_code "
                     "output;",
                     "select @html_code;"});
}

void Tmkrt_StationarDocuments::PrintHistory() {
    // The container is brought forward even when there is no view to fill.
    if (ViewContainer) {
        ViewContainer->Show();
        ViewContainer->BringToFront();
    }
    if (!View) return;
    View->SetRemoteServer(RemoteServer);
    // The view must have its server and the batch text before PrepareQuery, and LoadData comes
    // last. The batch is built at this moment, so it takes the dates now set, even if the list was
    // not reloaded since they changed.
    View->UsePreparedSql = true;
    View->PreparedSql().SetText(HistoryBatch());
    View->PrepareQuery();
    View->LoadData();
}

// The clinic key is fetched before any form is made, because the settings list puts it into each
// of its batches. If that fails, the message is shown and no form opens.
void Tmkrt_StationarDocuments::ShowSettings() {
    std::string clinic;
    try {
        SQLWork->SetRemoteServer(RemoteServer);
        clinic = SQLWork->GetClinicID();
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
        return;
    }
    RunListForm<Tmkrt_StationarSettings>(
        "Настройка списка стационаров",
        [&](Tmkrt_StationarSettings& list) {
            // Server and clinic must be set before LoadData, which builds its batch from ClinicId.
            // The empty last argument makes RunListForm use ShowModal.
            list.RemoteServer = RemoteServer;
            list.SQLWork->SetRemoteServer(RemoteServer);
            list.ClinicId = clinic;
            list.LoadData();
        },
        {});
}

// Does nothing without a current row. A missing IDKART column leaves the card key empty, and a
// failure to get the clinic is shown but does not stop the call, unlike in ShowSettings; the card
// function then receives an empty clinic.
void Tmkrt_StationarDocuments::OpenCard() {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    std::string card, clinic;
    try {
        card = clLoadData->FieldByName("IDKART").AsString();
    } catch (const rtl::Exception&) {
    }
    try {
        SQLWork->SetRemoteServer(RemoteServer);
        clinic = SQLWork->GetClinicID();
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
    }
    common::SeeClientCardGlobal(SQLWork->Login, SQLWork->Password, card, common::CardOpenCode(2), clinic, "",
                                RemoteServer);
}

// ---- the hospitals

Tmkrt_StationarSettings::Tmkrt_StationarSettings(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_StationarSettings");
    LoadProviderName = "clStationarSettings";
    EditProviderName = "clStationarSettingsEdit";
    SetShowModSettings(true);
    rzModSettings->SetHint("Настройка списка мест");
    SetupGrid();
    // The editor is placed once, in the constructor, and then stays bound to clEditData;
    // EditRecord only changes what that dataset holds.
    Editor = PlaceEditor<Tfredit_StatName>(*this);
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ShowPlaces(); };
}

void Tmkrt_StationarSettings::SetupGrid() {
    // The base setup comes after the columns, so that it works on the complete grid.
    ReadColumns(*DBGridEh1, "Tmkrt_StationarSettings.vfm");
    common::Tfr_listSystemModuls::SetupGrid();
}

// ClinicId must be filled by whoever creates the list before this is called; ShowSettings does so.
void Tmkrt_StationarSettings::LoadData() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idglobal_Clinic uniqueidentifier;");
    LoadSQL.Add("set @idglobal_Clinic=" + StationarSql::Quoted(ClinicId) + ";");
    LoadSQL.Add("exec dbo.prsys_stat_SeeList @idglobal_Clinic;");
    common::Tfr_listSystemModuls::LoadData();
}

void Tmkrt_StationarSettings::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return; // deleting hospitals is not offered
    // The key comes first since the batch below is built around it. In mode 2 an empty key means
    // there is no row to edit, and nothing is opened.
    const std::string id = NewOrCurrentKey(*this, mode, "id_stat");
    if (id.empty()) return;
    EditSQL.Clear();
    for (const std::string& line :
         {std::string("declare @id_stat uniqueidentifier;"), std::string("declare @idglobal_clinic uniqueidentifier;"),
          "set @id_stat=" + StationarSql::Quoted(id) + ";", "set @idglobal_Clinic=" + StationarSql::Quoted(ClinicId) + ";",
          std::string("exec dbo.prsys_stat_forEditStat_list @id_stat,\t@idglobal_Clinic;")})
        EditSQL.Add(line);
    // The table and key names and the default dataset are set before the base call, so that they
    // already describe this table when the base opens the edit.
    TableName = "repl_stat_list";
    KeyFieldName = "id_stat";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    common::Tfr_listSystemModuls::EditRecord(mode);
    // In mode 1 a row is appended and given its keys here, as the edit frame does not offer them.
    // The id is the one the batch was run with. If the dataset did not open, nothing is appended;
    // in mode 2 the row from the procedure is edited as it is.
    if (mode == 1 && clEditData->Active()) {
        clEditData->Append();
        clEditData->FieldByName("idglobal_Clinic").SetAsString(ClinicId);
        clEditData->FieldByName("id_stat").SetAsString(id);
    }
}

// Opens the places of the current hospital. The id, name and clinic are copied into strings first,
// so the new list does not depend on this dataset while its form is open.
void Tmkrt_StationarSettings::ShowPlaces() {
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    data::TField* id = clLoadData->FindField("id_stat");
    if (!id || id->IsNull()) return;
    const std::string stat = id->AsString();
    const std::string name = clLoadData->FindField("name_stat") ? clLoadData->FieldByName("name_stat").AsString() : "";
    // The row's own clinic is preferred; ClinicId is used only when the procedure returns no such
    // column.
    const std::string clinic =
        clLoadData->FindField("idglobal_Clinic") ? clLoadData->FieldByName("idglobal_Clinic").AsString() : ClinicId;
    RunListForm<Tmkrt_StationarPlaces>(
        "Настройка списка мест в стационаре " + name,
        [&](Tmkrt_StationarPlaces& list) {
            // Both keys and the server have to be in place before LoadData, which writes the keys
            // into its batch.
            list.StatId = stat;
            list.ClinicId = clinic;
            list.RemoteServer = RemoteServer;
            list.SQLWork->SetRemoteServer(RemoteServer);
            list.LoadData();
        },
        ShowDialog);
}

// ---- the places

Tmkrt_StationarPlaces::Tmkrt_StationarPlaces(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    // Nothing is loaded here, as StatId and ClinicId are still empty; ShowPlaces fills them and
    // then loads.
    SetName("mkrt_StationarPlaces");
    LoadProviderName = "clStationarPlaces";
    EditProviderName = "clStationarPlacesEdit";
    SetupGrid();
    Editor = PlaceEditor<Tfredit_StatPlace>(*this);
}

void Tmkrt_StationarPlaces::SetupGrid() {
    ReadColumns(*DBGridEh1, "Tmkrt_StationarPlaces.vfm");
    common::Tfr_listSystemModuls::SetupGrid();
}

// The arguments of the procedure are positional, clinic first and hospital second; the edit
// procedure below takes them in another order.
void Tmkrt_StationarPlaces::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @idglobal_Clinic uniqueidentifier;"), std::string("declare @id_stat uniqueidentifier;"),
          "set @idglobal_Clinic=" + StationarSql::Quoted(ClinicId) + ";", "set @id_stat=" + StationarSql::Quoted(StatId) + ";",
          std::string("exec dbo.prsys_stat_SeeListPlaces @idglobal_Clinic,@id_stat;")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
}

// Works like the hospitals' EditRecord, with one key more: the place gets a new or current
// id_place, while the hospital and clinic come from the list itself and not from the row.
void Tmkrt_StationarPlaces::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return; // deleting places is not offered
    const std::string id = NewOrCurrentKey(*this, mode, "id_place");
    if (id.empty()) return;
    EditSQL.Clear();
    // The order here is hospital, place, clinic. All three are uniqueidentifier, so swapped
    // arguments would raise no error and would simply address other rows.
    for (const std::string& line :
         {std::string("declare @id_stat uniqueidentifier;"), std::string("declare @id_Place uniqueidentifier;"),
          std::string("declare @idglobal_clinic uniqueidentifier;"), "set @id_stat=" + StationarSql::Quoted(StatId) + ";",
          "set @id_Place=" + StationarSql::Quoted(id) + ";", "set @idglobal_Clinic=" + StationarSql::Quoted(ClinicId) + ";",
          std::string("exec dbo.prsys_stat_forEditStat_Place @id_stat,@id_Place,@idglobal_Clinic;")})
        EditSQL.Add(line);
    TableName = "repl_stat_places";
    KeyFieldName = "id_place";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    common::Tfr_listSystemModuls::EditRecord(mode);
    // The new place is tied to its hospital through StatId, the key the list was loaded with, so
    // after saving it belongs to the list the user is looking at.
    if (mode == 1 && clEditData->Active()) {
        clEditData->Append();
        clEditData->FieldByName("idglobal_Clinic").SetAsString(ClinicId);
        clEditData->FieldByName("id_stat").SetAsString(StatId);
        clEditData->FieldByName("id_place").SetAsString(id);
    }
}

} // namespace frontdesk
