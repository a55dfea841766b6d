/*
 * Shows the materials of a period in a grid and, from its pop-up menu, opens modal lists with the
 * rests of a material or the materials of a document. The lists define their grid columns in code;
 * each LoadData then writes an SQL batch into LoadSQL and leaves the loading to the inherited
 * method. The control list reads its current row as text through Current, where an unreadable
 * value becomes empty. The modal lists are created without data, so their server and keys must be
 * set before they load.
 */
#include "modules/frontdesk/money/MaterialsControl.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"

#include <cstdlib>

namespace frontdesk {

using common::TmySQL_Work;

namespace {

struct Column {
    const char* field;
    // A "|" splits the title into levels, and neighbours with the same first part share one
    // heading, as the two "Количество" columns do.
    const char* title;
    int width; // 0: the grid's own
    bool vertical;
};

// Replaces whatever columns the grid had, so it can be called again for another layout. With fixed
// set, the columns keep their widths when the grid fits itself to the window; otherwise that
// setting is left as it is.
void AddColumns(vcl::TDBGridEh& grid, std::initializer_list<Column> columns, bool fixed) {
    grid.ClearColumns();
    for (const auto& c : columns) {
        auto& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        if (c.width) column.SetWidth(c.width);
        column.SetTitleButton(true);
        if (c.vertical) column.SetTitleOrientation(vcl::tohVertical);
        if (fixed) column.SetAutoFitColWidth(false);
    }
}

// A modal plain window centred on the main form holding the list, freed when closed.
template <class List, class Setup> void ShowModalList(const std::string& caption, Setup&& setup) {
    // The form lives on the stack and owns the list, so the list made with new below is destroyed
    // with it and must not be deleted separately.
    vcl::TForm form(nullptr);
    form.SetCaption(caption);
    form.SetBounds(0, 0, 800, 450);
    auto* list = new List(&form);
    list->SetParent(&form);
    list->SetAlign(vcl::alClient);
    // The setup runs before the window is shown, so the list is already loaded when it appears. If
    // it throws, the form is destroyed and no window opens.
    setup(*list);
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

} // namespace

// ---- the control list

Tmkrt_ControlMaterials::Tmkrt_ControlMaterials(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    vcl::ReadFormFile(*this, "Tmkrt_ControlMaterials.vfm");
    SetName("mkrt_ControlMaterials");
    // The menu and its items come from the form file just read; the handlers attached at the end
    // of the constructor depend on these lookups.
    pmMaterials = vcl::FindAs<vcl::TPopupMenu>(*this, "pmMaterials");
    miRest = vcl::FindAs<vcl::TMenuItem>(*this, "miRest");
    miStockDoc = vcl::FindAs<vcl::TMenuItem>(*this, "miStockDoc");
    miAllOfDoc = vcl::FindAs<vcl::TMenuItem>(*this, "miAllOfDoc");
    miPharmacy = vcl::FindAs<vcl::TMenuItem>(*this, "miPharmacy");
    LoadProviderName = "clNonSpisMaterials";
    // The period starts as today, from midnight to the end of the day, until the user picks
    // another.
    DateBegin = rtl::Date();
    DateEnd = common::PeriodEnd(rtl::Date());
    SetShowEditButtons(false);
    SetShowPeriod(true);
    AddColumns(*DBGridEh1,
               // the widths fit the date and time, the titles and the flags' check boxes
               {{"DatDoc", "Дата", 64, false},
                {"NameMaterial", "Материал", 0, false},
                {"N_E", "Ед. измерения", 62, false},
                {"real_Count", "Количество|В документе", 60, false},
                {"Delta_Count", "Количество|К списанию", 60, false},
                {"isOnStocks", "Наличие|на складах", 24, true},
                {"isHaveStockDocum", "Наличие|накладной", 24, true},
                {"isHaveBill", "Наличие|счета", 24, true},
                {"PetID", "Карта", 60, false},
                {"DOCUM_CODE", "Документ", 58, false}},
               true);
    // The result of FindColumn is used without a check, so these names must match fields in the
    // table above; rename them together.
    for (const char* flag : {"isOnStocks", "isHaveStockDocum", "isHaveBill"}) DBGridEh1->FindColumn(flag)->SetCheckboxes(true);
    // the material takes the rest of the width
    DBGridEh1->FindColumn("NameMaterial")->SetAutoFitColWidth(true);
    // Together with the fixed widths above, this gives the space left over to NameMaterial, the
    // one column still allowed to stretch.
    DBGridEh1->SetAutoFitColWidths(true);
    SetupGrid();
    DBGridEh1->SetPopupMenu(pmMaterials);
    // Opens a card if the handler is set and the row has one; an empty list or a row without PetID
    // does nothing.
    DBGridEh1->OnDblClick = [this](vcl::TObject*) {
        const std::string card = Current("PetID");
        if (OpenCard && !card.empty()) OpenCard(card);
    };
    // The button press arrives before the pop-up menu opens, so the items already carry the
    // current document's code when they are seen.
    DBGridEh1->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { RenameItems(); };
    miRest->OnClick = [this](vcl::TObject*) { ShowRest(*miRest); };
    // This item and the next share one method; the Tag of the item tells which list of materials
    // to show.
    miStockDoc->OnClick = [this](vcl::TObject*) { ShowDocument(*miStockDoc); };
    miAllOfDoc->OnClick = [this](vcl::TObject*) { ShowDocument(*miAllOfDoc); };
    miPharmacy->OnClick = [this](vcl::TObject*) { TogglePharmacy(); };
}

// A closed or empty set, a missing field and a NULL all come back as an empty text, so callers
// cannot tell them apart.
std::string Tmkrt_ControlMaterials::Current(const char* field) const {
    try {
        auto* ds = CurrentDataSet();
        if (ds && ds->Active() && !ds->IsEmpty()) return ds->FieldByName(field).AsString();
    } catch (const rtl::Exception&) {
    }
    return {};
}

// Writes the batch anew from the period and the Pharmacy flag, so changing either takes effect at
// the next call.
void Tmkrt_ControlMaterials::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @dtbeg datetime;"), std::string("declare @dtend datetime;"),
          std::string("declare @isSeeApteka bit;"),
          std::string(Pharmacy ? "set @isSeeApteka=1;" : "set @isSeeApteka=0;"),
          "set @dtbeg=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", DateBegin)),
          "set @dtend=" + TmySQL_Work::Quoted(common::PeriodEndText(DateEnd)),
          std::string("exec dbo.prsys_registr_seeNonSpisMaterials @dtbeg, @dtend, @isSeeApteka;")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
    // Reached when the load has returned normally; if it throws, FirstLoad keeps its value.
    FirstLoad = false;
}

// The flag is flipped before the load because LoadData turns it into @isSeeApteka, 1 or 0; the
// menu tick follows the same flag.
void Tmkrt_ControlMaterials::TogglePharmacy() {
    Pharmacy = !Pharmacy;
    miPharmacy->SetChecked(Pharmacy);
    LoadData();
}

void Tmkrt_ControlMaterials::RenameItems() {
    // The general captions are set first, so a closed, empty or unreadable set does not leave the
    // code of an earlier row in the menu.
    miStockDoc->SetCaption("Посмотреть по связанному документу - складскую накладную");
    miAllOfDoc->SetCaption("Показать список всех материалов в документе");
    try {
        auto* ds = CurrentDataSet();
        if (!ds || !ds->Active() || ds->IsEmpty()) return;
        // The code is read before either caption changes, so a failure here leaves both items with
        // their general text.
        const std::string code = ds->FieldByName("DOCUM_CODE").AsString();
        miStockDoc->SetCaption("Посмотреть по связанному документу " + code + " - складскую накладную");
        miAllOfDoc->SetCaption("Показать список всех материалов в документе " + code);
    } catch (const rtl::Exception&) {
    }
}

void Tmkrt_ControlMaterials::ShowRest(vcl::TMenuItem& item) {
    // The keys are copied from the current row before the window is created, and the list gets
    // them before its LoadData builds the batch.
    const std::string clinic = Current("idglobal_clinic"), material = Current("id_svc_materials"),
                      unit = Current("id_edism");
    ShowModalList<Tmkrt_SeeRestMaterial>(item.Caption(), [&](Tmkrt_SeeRestMaterial& list) {
        list.RemoteServer = RemoteServer;
        list.ClinicId = clinic;
        list.MaterialId = material;
        list.UnitId = unit;
        list.LoadData();
    });
}

void Tmkrt_ControlMaterials::ShowDocument(vcl::TMenuItem& item) {
    const std::string code = Current("DOCUM_CODE");
    // The item's Tag becomes the list's Mode: 1 shows the stock materials linked to the document,
    // another value all materials in it. The caption, with the code put there by RenameItems,
    // becomes the window title.
    const int mode = item.Tag();
    ShowModalList<Tmkrt_SeeUniversalData>(item.Caption(), [&](Tmkrt_SeeUniversalData& list) {
        list.RemoteServer = RemoteServer;
        list.DocumentCode = code;
        list.Mode = mode;
        // Must come last, since it picks the columns by Mode and then loads by DocumentCode.
        list.ShowMode();
    });
}

// ---- the rests of a material

Tmkrt_SeeRestMaterial::Tmkrt_SeeRestMaterial(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    // Sets up the grid without loading, because the clinic, material and unit are filled in after
    // construction.
    vcl::ReadFormFile(*this, "Tmkrt_SeeRestMaterial.vfm");
    SetName("mkrt_SeeRestMaterial");
    LoadProviderName = "clNonSpisMaterialsRest";
    SetShowEditButtons(false);
    AddColumns(*DBGridEh1,
               {{"NameStock", "Склад", 0, false},
                {"id_svc_materials", "Материал|id в базе", 0, false},
                {"NameMaterial", "Материал|Наименование", 0, false},
                {"NameMax", "В единицах постановки|название", 0, false},
                {"CMAX", "В единицах постановки|Остаток", 0, false},
                {"NameMin", "В единицах минимальных|название", 0, false},
                {"CMIN", "В единицах минимальных|Остаток", 0, false}},
               false);
    SetupGrid();
}

namespace {

// An integer text as a literal; anything else is NULL (the ids come from the row).
std::string IntegerLiteral(const std::string& text) {
    // Needed as a separate check: for an empty text strtol stops at once on the terminating zero,
    // and the test below would take it for a valid 0.
    if (text.empty()) return "NULL";
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must have been consumed: "42" gives 42 and "007" gives 7, while "12a" stops
    // at the "a" and gives NULL.
    return end && *end == '\0' ? std::to_string(value) : std::string("NULL");
}

} // namespace

// The clinic goes in as a quoted text, but the two ids stand bare in the batch, so they pass
// through IntegerLiteral first. An id missing from the row is sent as NULL.
void Tmkrt_SeeRestMaterial::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @idglobal_clinic uniqueidentifier;"), std::string("declare @id_svc_material int;"),
          std::string("declare @id_edism int;"), "set @idglobal_clinic=" + TmySQL_Work::Quoted(ClinicId) + ";",
          "set @id_svc_material=" + IntegerLiteral(MaterialId) + ";", "set @id_edism=" + IntegerLiteral(UnitId) + ";",
          std::string("exec dbo.prsys_registr_seeNonSpisMaterialsRest @idglobal_Clinic, @id_svc_material, @id_edism;")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
}

// ---- the materials of a document

Tmkrt_SeeUniversalData::Tmkrt_SeeUniversalData(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    // No columns are defined here, since they depend on Mode, which is set later; ShowMode adds
    // them.
    vcl::ReadFormFile(*this, "Tmkrt_SeeUniversalData.vfm");
    SetName("mkrt_SeeUniversalData");
    LoadProviderName = "clMaterialsOfDocument";
    SetShowEditButtons(false);
}

void Tmkrt_SeeUniversalData::ShowMode() {
    // Mode must be set by now. The same comparison with 1 selects the procedure in LoadData, so
    // the two must change together or the columns will not fit the result.
    if (Mode == 1)
        AddColumns(*DBGridEh1,
                   {{"NameStock", "Склад", 0, false},
                    {"NameMaterial", "Материал", 0, false},
                    {"NameEdism", "Ед. измерения", 0, false},
                    {"Counts", "Количество", 0, false},
                    {"PARENT_POS", "ID Связки с документом", 0, false}},
                   false);
    else
        AddColumns(*DBGridEh1,
                   {{"NameMaterial", "Материал", 0, false},
                    {"NameEdism", "Ед. измерения", 0, false},
                    {"REAL_COUNT", "Количество", 0, false}},
                   false);
    // The grid set-up follows the columns it works on, and the data is loaded last.
    SetupGrid();
    LoadData();
}

// The clinic is asked from the database itself inside the batch, so the caller supplies just the
// document code and the mode.
void Tmkrt_SeeUniversalData::LoadData() {
    LoadSQL.Clear();
    for (const std::string& line :
         {std::string("declare @tag_document nvarchar(50);"), std::string("declare @idglobal_Clinic uniqueidentifier;"),
          "set @tag_document=" + TmySQL_Work::Quoted(DocumentCode) + ";",
          std::string("set @idglobal_Clinic=dbo.getClinicID();"),
          std::string(Mode == 1 ? "exec dbo.prsys_reseption_seeStockMaterialsFromKvoDocument @tag_document,@idglobal_Clinic;"
                                : "exec [dbo].[prsys_reseption_seeAllMaterialsFromKvoDocument] "
                                  "@tag_document,@idglobal_Clinic;")})
        LoadSQL.Add(line);
    common::Tfr_listSystemModuls::LoadData();
}

} // namespace frontdesk
