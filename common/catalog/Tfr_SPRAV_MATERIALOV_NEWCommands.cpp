// The materials catalogue's menus and commands: the editors of the current row, the deletion of a
// material, the commands over the selection with their @q_JSON key lists, the catalogue-wide batches and
// the group commands of the tree.

#include "common/catalog/DrugReference.h"
#include "common/catalog/MaterialCodes.h"
#include "common/catalog/MaterialDialogs.h"
#include "common/catalog/MaterialHistories.h"
#include "common/catalog/MaterialPanels.h"
#include "common/catalog/MaterialPrices.h"
#include "common/catalog/MaterialProperties.h"
#include "common/catalog/MaterialUnits.h"
#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"
#include "common/rights/Tfr_histmatprice.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Turns menu clicks into work on the materials catalogue. The menu builders bind captions to
// methods of the frame; commands on the current row open a window through a hook or directly,
// while commands on the selection assemble a T-SQL batch line by line and send it through
// RunSelectionBatch, which collects and shows the errors. A reload of the list or of the group
// tree usually follows. The commands share work_, the two selection sets materials_ and links_,
// and groupMode_, which ShowGroupEditor must set before SaveGroup reads it. ShowDialog is called
// without a check, so it has to be set before a window is opened.
vcl::TMenuItem* AddItem(vcl::TComponent* owner, vcl::TMenuItem* parent, const char* caption,
                        std::function<void()> run = nullptr) {
    auto* it = new vcl::TMenuItem(owner);
    it->SetCaption(caption);
    // Without an action OnClick stays unset; that suits submenu headings and lets columnSwitch
    // attach its own handler afterwards.
    if (run) it->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
    parent->Add(it);
    return it;
}

} // namespace

// The window lambdas take the frame as a parameter and capture nothing. Each builds its form on
// the stack with the content frame owned by that form, so anything the caller needs must be read
// from the content before the lambda returns and the form is destroyed.
void Tfr_SPRAV_MATERIALOV_NEW::InstallEditors() {
    UnitsAndPrices = OpenUnitsAndPrices;
    Barcodes = ShowMaterialBarcodes;
    MaterialProperties = OpenMaterialProperties;
    MaterialCard = [](Tfr_SPRAV_MATERIALOV_NEW& f, int mode, std::string& groupKey) {
        vcl::TForm window(&f);
        auto* card = new Tfr_EditNameOfMateriala(&window);
        card->SetServer(f.Server());
        card->EditMode = mode;
        card->idglobal_Clinic = f.ClinicId;
        // A new material starts from a group key, an existing one from the GUID of the current
        // row. Mode, clinic and key are assigned before LoadData so that the card has them when it
        // loads.
        if (mode == 1)
            card->id_svc_materials_p = groupKey;
        else
            card->gl_id_svc_materials = f.CurrentMaterialGuid();
        card->LoadData();
        const int result = f.ShowDialog(window);
        // The key is written back just for a new material confirmed with OK; after a cancel the
        // caller's groupKey keeps its old value.
        if (result == vcl::mrOk && mode == 1) groupKey = card->GroupKey();
        return result;
    };
    GroupPicker = [](Tfr_SPRAV_MATERIALOV_NEW& f, const std::string& keys) {
        vcl::TForm window(&f);
        auto* picker = new Tfr_new_group_of_materials(&window);
        picker->SetServer(f.Server());
        picker->idglobal_Clinic = f.ClinicId;
        picker->LoadGroups();
        picker->MaterialKeys = keys;
        window.SetBorderStyle(vcl::bsToolWindow);
        window.SetCaption("Установка группы для выбранного списка материалов");
        window.SetPosition(vcl::poMainFormCenter);
        f.ShowDialog(window);
    };
    ChooseMarkGroup = [](Tfr_SPRAV_MATERIALOV_NEW& f) {
        vcl::TForm window(&f);
        auto* marks = new Tfr_edit_sprmat_groupmarks(&window);
        marks->SetServer(f.Server());
        marks->LoadData();
        // MarkGroup is read while the window still exists. A cancel becomes an empty text, which
        // AssignMarkGroupToSelected takes as "do nothing".
        return f.ShowDialog(window) == vcl::mrOk ? marks->MarkGroup() : std::string();
    };
    ChooseTax = [](Tfr_SPRAV_MATERIALOV_NEW& f) {
        vcl::TForm window(&f);
        auto* tax = new Tfr_TaxSet(&window);
        tax->SQLWork->SetRemoteServer(f.Server());
        tax->LoadTaxTypes();
        // -1 stands for a cancel because 0 is passed on as a chosen type: AssignTaxToSelectedLinks
        // stops on negative values alone.
        return f.ShowDialog(window) == vcl::mrOk ? tax->TaxType() : -1;
    };
}

// Builds the grid's popup from the top down. The handlers capture the frame and read its members
// at the moment of the click, so the server, login and selection may change after the menu is
// built.
void Tfr_SPRAV_MATERIALOV_NEW::BuildGridMenu() {
    pmGrid = new vcl::TPopupMenu(this);
    vcl::TMenuItem* root = pmGrid->Items();
    auto item = [this](vcl::TMenuItem* parent, const char* caption, std::function<void()> run = nullptr) {
        return AddItem(this, parent, caption, std::move(run));
    };
    item(root, "История изменения наименования материала", [this] { ShowNameHistory(); });
    // The editor call returns no result, so the list is fetched again even if the user changed
    // nothing.
    item(root, "Цена. Установить цену - F1", [this] {
        EditUnitsAndPrices();
        RefetchList();
    });
    item(root, "История изменения цены", [this] { ShowPriceHistory(); });
    item(root, "Редактировать наименование - F2", [this] {
        EditMaterialName(2);
        RefetchList();
    });
    item(root, "Штрих код", [] { vcl::ShowMessage("Быстрая форма штрих-кода"); });
    item(root, "Справочник штрих-кодов - F4", [this] { ShowBarcodes(); });
    item(root, "Показать список услуг, в которые входит материал по нормам",
         [this] { ShowServicesOfMaterial(*this); });
    item(root, "Показать распределение материала по стеллажной карте",
         [this] { ShowMaterialShelfMap(*this); });
    item(root, "Показать остатки материала на складах", [this] { ShowMaterialRests(*this); });
    item(root, "Вкл. Выбор связок", [this] { ToggleSelectionMode(); });
    vcl::TMenuItem* choice = item(root, "Выбор материалов");
    choice->SetTag(1);
    item(choice, "Зафиксировать", [this] { FixGridSelection(); });
    item(choice, "Выбор всех", [this] { SelectAll(); });
    item(choice, "Отменить выбор всех", [this] { ClearSelection(); });
    item(choice, "Инвертировать выбор")->SetEnabled(false); // no action
    vcl::TMenuItem* with = item(root, "С выбранными материалами...");
    with->SetTag(2);
    item(with, "Назначить выбранным группу", [this] { AssignGroupToSelected(); });
    // its window stores nothing: disabled, whatever the mode
    item(with, "Назначить для склада стеллаж и полку", [this] {
        ShowShelfAssignment(*this);
    })->SetEnabled(false);
    // This item just brings up the panel with the end date; the batch is sent later by
    // CloseLinksFromPanel. Opening links needs no date, so the next item calls StopLinks at once
    // with an empty one.
    item(with, "Закрыть связки", [this] {
        LinkClosePanel->SetVisible(true);
        LinkClosePanel->BringToFront();
    });
    item(with, "Открыть связки", [this] { StopLinks(0, rtl::TDateTime{}); });
    item(with, "Закрыть наименование", [] { vcl::ShowMessage("Функция зарезервирована"); });
    item(with, "Назначить группу маркированных товаров", [this] { AssignMarkGroupToSelected(); });
    item(with, "Установить признак маркировки", [this] { SetMarkingFlag(1); });
    item(with, "Снять признак маркировки", [this] { SetMarkingFlag(0); });
    item(with, "Установить признак рецептурного", [this] { SetPrescriptionFlag(1); });
    item(with, "Снять признак рецептурного", [this] { SetPrescriptionFlag(0); });
    item(with, "Назначить НДС", [this] { AssignTaxToSelectedLinks(); });
    vcl::TMenuItem* settings = item(root, "Настройки");
    // The starting ticks repeat the defaults of the members: onlyActive_ and hideWithoutLinks_
    // begin as true, hideZeroPrice_ and showFixPrice_ as false. Change a default and its tick
    // together, or the menu will show the opposite of what is applied.
    item(settings, "Показывать только активные связки", [this] {
        FlipSwitch(onlyActive_, "Показывать только активные связки");
    })->SetChecked(true);
    item(settings, "Скрыть материалы без связок", [this] {
        FlipSwitch(hideWithoutLinks_, "Скрыть материалы без связок");
    })->SetChecked(true);
    item(settings, "Скрывать материалы с нулевой стоимостью",
         [this] { FlipSwitch(hideZeroPrice_, "Скрывать материалы с нулевой стоимостью"); });
    // Makes an item that shows or hides a group of columns. The tick itself is the state, with no
    // member behind it, and the list is not reloaded. The handler is attached after creation
    // because it needs the item's own pointer; it holds the field names by value since it outlives
    // this function.
    auto columnSwitch = [this, item, settings](const char* caption, std::vector<std::string> fields) {
        vcl::TMenuItem* it = item(settings, caption);
        it->SetChecked(true);
        it->OnClick = [this, it, fields](vcl::TObject*) {
            it->SetChecked(!it->Checked());
            for (const std::string& f : fields)
                ShowColumns(f, it->Checked());
        };
    };
    columnSwitch("Показывать код группы", {"ID_SVC_MATERIALS_COMB"});
    columnSwitch("Показывать Id Материала", {"ID_SVC_MATERIALS"});
    // One tick drives both columns: the first click clears it and hides dtbeg and dtend together.
    columnSwitch("Показывать период действия", {"dtbeg", "dtend"});
    columnSwitch("Показывать информацию по изменениям", {"Avtor", "DTLastChange"});
    item(settings, "Показать фиксированные цены", [this] {
        // The flag flips first because the tick and both columns are set from it; the reload comes
        // last. The item is looked up by its path, so a new caption here or on its parent must
        // also be entered in that path.
        showFixPrice_ = !showFixPrice_;
        GridMenuItem("Настройки|Показать фиксированные цены")->SetChecked(showFixPrice_);
        ShowColumns("isFixPrice", showFixPrice_);
        ShowColumns("FixPrice", showFixPrice_);
        RefreshKeepingPosition();
    });
    item(settings, "Категории цен", [this] { OpenPriceCategories(*this); });
    item(settings, "Список фиксированных цен", [this] { OpenFixedPrices(*this); });
    item(root, "История поступления материала", [this] { ShowReceiptsHistory(); });
    item(root, "История покупки/продажи помесячно", [this] { ShowMonthHistoryOfMaterial(*this); });
    item(root, "Всем пустым выставить категорию цены по умолчанию",
         [this] { SetDefaultCategoriesOnEmpty(); });
    vcl::TMenuItem* tsd = item(root, "ТСД");
    item(tsd, "Сгенерировать связки для ТСД", [this] { GenerateTerminalLinks(); });
    item(root, "Обновить связки", [this] { RefreshLinks(); });
    vcl::TMenuItem* more = item(root, "Дополнительно");
    item(more, "Показать дубли по наименованию", [this] { ShowMaterialDoubles(*this); });
    item(more, "Заполнить справочник штрихкодов (1с) на основании поля код (старая версия)",
         [this] { FillBarcodesFromCodes(); });
    item(root, "Справочник лекарственных средств",
         [this] { OpenDrugReference(*this, server_, Login, Pictures); });
    Grid->SetPopupMenu(pmGrid);
}

void Tfr_SPRAV_MATERIALOV_NEW::BuildTreeMenu() {
    pmTree = new vcl::TPopupMenu(this);
    vcl::TMenuItem* root = pmTree->Items();
    AddItem(this, root, "Обновить дерево", [this] { LoadGroupsTree(); });
    // The numbers are the modes SaveGroup tells apart: 1 adds a main group, 2 adds a child under
    // the selected node, 22 renames the selected node.
    AddItem(this, root, "Добавить главную группу к списку материалов", [this] { ShowGroupEditor(1); });
    AddItem(this, root, "Добавить дочернюю группу", [this] { ShowGroupEditor(2); });
    AddItem(this, root, "Редактировать группу", [this] { ShowGroupEditor(22); });
    AddItem(this, root, "Удалить", [this] { DeleteGroup(); });
}

void Tfr_SPRAV_MATERIALOV_NEW::BuildPaneMenu() {
    pmSelection = new vcl::TPopupMenu(this);
    vcl::TMenuItem* root = pmSelection->Items();
    AddItem(this, root, "Отменить выбор", [this] { ClearSelection(); });
    AddItem(this, root, "Показать выбранные")->SetEnabled(false); // no action
    AddItem(this, root, "Назначить выбранным группу", [this] { AssignGroupToSelected(); });
    // The menu belongs to the whole status bar, not to the selection panel alone.
    StatusBar->SetPopupMenu(pmSelection);
}

// ---- the editors of the current row

void Tfr_SPRAV_MATERIALOV_NEW::EditMaterialName(int mode) {
    if (!MaterialCard) return;
    // The group offered for a new material: in the tree it is the selected node, in the flat list
    // the group of the last new material saved from this frame, empty at first. For an edit the
    // text stays empty and the card works from the row's GUID.
    std::string group =
        mode == 1 ? (listMode_ ? newMaterialGroup_ : GroupsTree->GetSelectedID()) : std::string();
    const int result = MaterialCard(*this, mode, group);
    // Remembers the group the card returned. For example, if the first card in list mode opens
    // with an empty group and is saved under group 15, the next one opens with 15. A material
    // added in tree mode updates the remembered group too.
    if (mode == 1 && result == vcl::mrOk) newMaterialGroup_ = group;
}

// Opens the editor for the current material and then reloads whatever the outcome. The flat list
// repeats the find and goes back to the old row number; tree mode leaves the position to
// RefreshKeepingPosition.
void Tfr_SPRAV_MATERIALOV_NEW::EditUnitsAndPrices() {
    if (!UnitsAndPrices) return;
    UnitsAndPrices(*this, CurrentMaterialId());
    if (listMode_) {
        // Must be read before FindMaterials replaces the rows. It stays 0 if the number cannot be
        // obtained, and the test below then skips the move.
        int recNo = 0;
        Quietly([&] { recNo = List().RecNo(); });
        Quietly([&] { FindMaterials(); });
        Quietly([&] {
            // The position is restored by number, not by key, so a changed order can put another
            // material under the cursor. With 25 rows after the find, row 12 is restored, while an
            // old row 40 is out of range and the cursor stays where the find left it.
            if (List().Active() && recNo > 0 && recNo <= List().RecordCount()) List().SetRecNo(recNo);
        });
    } else {
        RefreshKeepingPosition();
    }
}

void Tfr_SPRAV_MATERIALOV_NEW::EditMaterialProperties(int materialId) {
    if (MaterialProperties) MaterialProperties(*this, materialId);
}

void Tfr_SPRAV_MATERIALOV_NEW::ShowBarcodes() {
    // The null test comes first because CurrentMaterialId returns 0 for a field it cannot read,
    // and the barcode window would then open for material 0.
    if (RowIsNull("ID_SVC_MATERIALS")) {
        vcl::MessageDlg("Справочник штрих-кодов ID_SVC_MATERIALS is NULL", vcl::mtWarning, vcl::mbOK);
        return;
    }
    if (Barcodes) Barcodes(*this, CurrentMaterialId());
}

void Tfr_SPRAV_MATERIALOV_NEW::DeleteMaterial(int materialId) {
    // Any answer other than Yes, closing the box included, leaves the material alone.
    if (vcl::MessageDlg("Вы действительно хотите удалить материал из справочника?", vcl::mtWarning,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    work_->SetRemoteServer(server_);
    // The provider has to exist before the dataset refers to it. The dataset names it with "ds" in
    // front of the name given here, so the two strings must be changed together.
    work_->MakeProvider("cldelMatknd");
    data::TClientDataSet ds;
    ds.SetRemoteServer(server_);
    ds.SetProviderName("dscldelMatknd");
    ds.SetCommandText("exec dbo.pr_repl_DeleteSVC_MATERIALS " + std::to_string(materialId) + "," +
                      TmySQL_Work::Quoted(ClinicId));
    ds.Execute(); // a failure reaches the caller; the list is not refreshed
    RefetchList();
}

// ---- the histories of the current row

void Tfr_SPRAV_MATERIALOV_NEW::ShowNameHistory() {
    vcl::TForm window(this);
    window.SetCaption("История изменения наименования материала");
    window.SetBorderStyle(vcl::bsToolWindow);
    window.SetPosition(vcl::poMainFormCenter);
    auto* history = new Tfr_histNMaterials(&window);
    history->Work().SetRemoteServer(server_);
    // The history is loaded before the modal call, so the window opens already filled. The frame
    // belongs to the local window and goes with it.
    history->LoadData(RowText("ID_SVC_MATERIALS"));
    ShowDialog(window);
}

void Tfr_SPRAV_MATERIALOV_NEW::ShowPriceHistory() {
    vcl::TForm window(this);
    window.SetCaption("История изменения цены ");
    window.SetBorderStyle(vcl::bsToolWindow);
    window.SetPosition(vcl::poMainFormCenter);
    auto* history = new Tfr_histmatprice(&window, THistPriceBuild::Steward);
    history->SetRemoteServer(server_);
    // The trip through an integer turns a missing or non-numeric link key into "0", so the history
    // is asked for link 0, not for an empty key. A material without links is such a row.
    history->CombId = std::to_string(rtl::StrToIntDef(RowText("ID_SVC_MATERIALS_COMB"), 0));
    history->Clinic = ClinicId;
    history->LoadData();
    ShowDialog(window);
}

void Tfr_SPRAV_MATERIALOV_NEW::ShowReceiptsHistory() {
    vcl::TForm window(this);
    auto* history = new Tfr_histmaterbay(&window);
    history->SetServer(server_);
    // Receipts are looked up by the pair of unit and material, both as the row's text; a field
    // that cannot be read goes in empty.
    history->UnitKey = RowText("id_edism");
    history->MaterialKey = RowText("id_svc_Materials");
    history->LoadData();
    ShowDialog(window);
}

// ---- commands over the selection

std::string Tfr_SPRAV_MATERIALOV_NEW::AuthorLine() {
    // Stays 0 when the login gives no doctor, and the batch is then sent with author 0. The line
    // only assigns @idAvtor, so the calling batch must have declared it earlier.
    int author = 0;
    Quietly([&] { author = work_->GetDoctorIdByLoginLocal(Login); });
    return "set @idAvtor=" + std::to_string(author) + ";";
}

// Shared by the selection commands and, through RunCatalogueBatch, by the catalogue-wide ones. It
// reloads nothing; that is left to the caller.
bool Tfr_SPRAV_MATERIALOV_NEW::RunSelectionBatch(const std::string& batch) {
    work_->SetRemoteServer(server_);
    // Errors left by an earlier command would otherwise be counted against this batch and make it
    // return false.
    work_->Errors().Clear();
    work_->ExecSQL(batch);
    // Counted before ShowErrors, so the result does not depend on what showing does to the
    // collected errors.
    const bool ok = work_->ErrorCount() == 0;
    work_->ShowErrors();
    return ok;
}

namespace {

// Integer keys as text, in the order of selection. The marking group command does not use this:
// its procedure is given the materials' GUIDs.
std::vector<std::string> MaterialIds(const std::vector<Tfr_SPRAV_MATERIALOV_NEW::SelectedMaterial>& set) {
    std::vector<std::string> keys;
    keys.reserve(set.size());
    for (const auto& m : set)
        keys.push_back(std::to_string(m.id));
    return keys;
}

} // namespace

// Sends one bit for the selected materials. The variable name is pasted into the declaration, the
// assignment and the call, so it must be a valid T-SQL name without the @. With "isMarking" and 1
// the batch holds "declare @isMarking bit;", "set @isMarking=1;" and a call ending in "@idAvtor,
// @isMarking;".
void Tfr_SPRAV_MATERIALOV_NEW::SetFlagOfSelectedMaterials(const std::string& variable, int flag,
                                                          const std::string& procedure) {
    if (materials_.empty()) return;
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @q_JSON nvarchar(max);");
    sql.Add("declare @idAvtor int;");
    sql.Add("declare @" + variable + " bit;");
    sql.Add("set @" + variable + (flag ? "=1;" : "=0;"));
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add(MaterialCodesLine(MaterialIds(materials_)));
    sql.Add(AuthorLine());
    // The arguments are passed by position, so both flag procedures have to take clinic, keys,
    // author and flag in this order.
    sql.Add("exec dbo." + procedure + " @idglobal_Clinic,@q_JSON, @idAvtor, @" + variable + ";");
    RunSelectionBatch(sql.Text());
    // Runs even when the batch reported errors, and the selection is kept, so another flag can be
    // set on the same materials.
    RefreshKeepingPosition();
}

void Tfr_SPRAV_MATERIALOV_NEW::SetMarkingFlag(int flag) {
    // The question comes before the check for an empty selection, which sits in
    // SetFlagOfSelectedMaterials; a Yes with nothing selected sends no batch.
    if (vcl::MessageDlg(flag ? "Установить признак маркировки выбранным?"
                             : "Снять признак маркировки выбранным?",
                        vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    SetFlagOfSelectedMaterials("isMarking", flag, "prsys_stock_materialMarking_Start");
}

void Tfr_SPRAV_MATERIALOV_NEW::SetPrescriptionFlag(int flag) {
    SetFlagOfSelectedMaterials("isRecept", flag, "prsys_stock_materialRecept_Start");
}

void Tfr_SPRAV_MATERIALOV_NEW::AssignGroupToSelected() {
    if (materials_.empty()) return;
    // This method sends no batch of its own: the picker receives the integer keys as text, taken
    // before its window opens, and the storing is left to it.
    if (GroupPicker) GroupPicker(*this, MaterialIdLines(MaterialIds(materials_)));
    // whatever the window's result
    ClearSelection();
    RefetchList();
}

void Tfr_SPRAV_MATERIALOV_NEW::AssignMarkGroupToSelected() {
    if (materials_.empty() || !ChooseMarkGroup) return;
    const std::string group = ChooseMarkGroup(*this);
    // A cancel returns here with the selection intact and nothing sent.
    if (group.empty()) return;
    std::vector<std::string> keys;
    for (const auto& m : materials_)
        keys.push_back(m.guid);
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @q_JSON nvarchar(max);");
    sql.Add("declare @id_mark_group uniqueidentifier;");
    sql.Add("declare @idAvtor int;");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add(MaterialCodesLine(keys));
    sql.Add(AuthorLine());
    sql.Add("set @id_mark_group=" + TmySQL_Work::Quoted(group) + ";");
    sql.Add(
        "exec [dbo].[prsys_stock_materials_setMarkGroup] @idglobal_Clinic,@q_JSON,@idAvtor,@id_mark_group;");
    // On errors the list is not reloaded. The selection survives either way, so the command can be
    // repeated.
    if (RunSelectionBatch(sql.Text())) RefreshKeepingPosition();
}

// Works on the set of links, not of materials: a selection made in material mode does not count
// here.
void Tfr_SPRAV_MATERIALOV_NEW::AssignTaxToSelectedLinks() {
    if (links_.empty() || !ChooseTax) return;
    const int tax = ChooseTax(*this);
    if (tax < 0) return;
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @id_LIBFPTR_PARAM_TAX_TYPE int;");
    sql.Add("declare @q_JSON nvarchar(max);");
    sql.Add("declare @idAvtor int;");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add(MaterialCodesLine(links_));
    sql.Add(AuthorLine());
    sql.Add("set @id_LIBFPTR_PARAM_TAX_TYPE=" + std::to_string(tax) + ";");
    sql.Add("exec [dbo].[prsys_stock_materials_links_setTax] "
            "@idglobal_Clinic,@q_JSON,@idAvtor,@id_LIBFPTR_PARAM_TAX_TYPE;");
    if (RunSelectionBatch(sql.Text())) RefreshKeepingPosition();
}

// Closes (flag 1) or reopens (flag 0) the selected links with one procedure, told apart by
// @CloseLink. The date matters for closing alone; for reopening endDate is ignored and a fixed
// date is sent.
void Tfr_SPRAV_MATERIALOV_NEW::StopLinks(int flag, const rtl::TDateTime& endDate) {
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @dt datetime;");
    sql.Add("declare @q_JSON nvarchar(max);");
    sql.Add("declare @idAvtor int;");
    sql.Add("declare @CloseLink bit;");
    // Any non-zero flag is sent as 1.
    sql.Add("set @CloseLink=" + std::to_string(flag ? 1 : 0) + ";");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    // SQL Server reads the form yyyymmdd the same way under any language or date-order setting. 5
    // March 2024 goes in as '20240305', without a time, so the link's end is the start of that
    // day.
    sql.Add(flag ? "set @dt='" + rtl::FormatDateTime("yyyymmdd", endDate) + "';" : "set @dt='19000101';");
    sql.Add(MaterialCodesLine(links_));
    sql.Add(AuthorLine());
    sql.Add("exec dbo.prsys_stock_materialLinks_Stop @idglobal_Clinic,@q_JSON, @dt, @idAvtor, @CloseLink;");
    RunSelectionBatch(sql.Text());
    // Reopening rebuilds the links itself. After closing, the caller has to do it, as
    // CloseLinksFromPanel does; a new caller passing flag 1 must call RefreshLinks too.
    if (!flag) RefreshLinks(); // "Обновить связки"
}

void Tfr_SPRAV_MATERIALOV_NEW::CloseLinksFromPanel(const rtl::TDateTime& endDate) {
    if (links_.empty()) {
        vcl::ShowMessage("Нет данных, вначале выберите материалы");
    } else {
        StopLinks(1, endDate);
        Quietly([&] { RefreshLinks(); });
    }
    // The panel is closed in both cases, also when nothing was selected and only the message
    // appeared.
    LinkClosePanel->ClosePanel();
}

// ---- catalogue-wide batches

void Tfr_SPRAV_MATERIALOV_NEW::RunCatalogueBatch(const std::string& batch) {
    // The result is ignored on purpose of the flow here: the list is reloaded after errors as
    // well, since part of a batch may have taken effect.
    RunSelectionBatch(batch);
    RefreshKeepingPosition();
}

void Tfr_SPRAV_MATERIALOV_NEW::SetDefaultCategoriesOnEmpty() {
    // The clinic comes from the frame's ClinicId, whereas the other batches ask the database
    // through dbo.getClinicID().
    RunCatalogueBatch("declare @idglobal_Clinic uniqueidentifier;\r\nset @idglobal_Clinic=" +
                      TmySQL_Work::Quoted(ClinicId) +
                      ";\r\nexec dbo.prsys_SetDefaultMaterialsCategorsOnEmpty  @idglobal_Clinic;\r\n");
}

void Tfr_SPRAV_MATERIALOV_NEW::GenerateTerminalLinks() {
    if (vcl::MessageDlg("Сгенерировать связки для  терминала сбора данных?", vcl::mtWarning, vcl::mbYesNo) !=
        vcl::mrYes)
        return;
    RunCatalogueBatch("exec dbo.prsys_stock_DM_AutoLinkTSD;\r\n");
}

// Also the last step of closing and reopening links. It includes the reload of the list, so its
// callers do not reload again.
void Tfr_SPRAV_MATERIALOV_NEW::RefreshLinks() {
    RunCatalogueBatch("exec dbo.prsys_stock_refreshMaterialsComb;\r\n");
}

void Tfr_SPRAV_MATERIALOV_NEW::FillBarcodesFromCodes() {
    if (vcl::MessageDlg("Заполнить справочник штрих-кодов на основании поля \"Код ст.версия\"?",
                        vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    RunCatalogueBatch(
        "declare @idglobal_clinic uniqueidentifier;\r\nset @idglobal_clinic=dbo.getClinicID();\r\n"
        "exec  [dbo].[prsys_datmob_sett_AutoMakeShCodesOfMaterials] @idglobal_clinic;\r\n");
}

// ---- groups of the tree

void Tfr_SPRAV_MATERIALOV_NEW::ShowGroupEditor(int mode) {
    // The panel is not modal: this method returns while the user is still typing, and SaveGroup
    // later learns from groupMode_ what to do.
    groupMode_ = mode;
    // a rename starts from the group's name; its description, left empty, stays as it is
    vcl::TTreeNode* node = mode == 22 ? GroupsTree->Selected() : nullptr;
    GroupEditor->edNameGroup->SetText(node ? node->Text() : std::string());
    GroupEditor->mmDescription->SetText("");
    GroupPanel->SetVisible(true);
    GroupPanel->BringToFront();
    // Comes after the panel is shown, because a hidden control cannot take the focus.
    Quietly([&] { GroupEditor->edNameGroup->SetFocus(); });
}

void Tfr_SPRAV_MATERIALOV_NEW::SaveGroup() {
    GroupPanel->ClosePanel();
    const std::string name = TmySQL_Work::Quoted(GroupEditor->edNameGroup->Text());
    const std::string descr = TmySQL_Work::Quoted(GroupEditor->mmDescription->Text());
    // Becomes -1 when there is no selected node or its id is not a number. Adding a main group
    // does not use it; for the other two modes the check for a selected node follows below.
    const std::string key = std::to_string(rtl::StrToIntDef(GroupsTree->GetSelectedID(), -1));
    rtl::TStringList sql;
    if (groupMode_ == 1) {
        sql.Add("declare @idglobal_Clinic uniqueidentifier;");
        // SQL Server cuts a longer text to 150 characters when it is assigned to the variable,
        // without raising an error. The same holds for the description.
        sql.Add("declare  @nameMater nvarchar(150);");
        sql.Add("declare @DiscrMater nvarchar(150);");
        sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
        sql.Add("set @nameMater=" + name);
        sql.Add("set @DiscrMater=" + descr);
        sql.Add("exec [dbo].[prsys_admin_materials_AddNewMainGroupMaterials] "
                "@idglobal_Clinic,@nameMater,@DiscrMater;");
    } else if (groupMode_ == 2 || groupMode_ == 22) {
        if (!GroupsTree->Selected()) {
            vcl::ShowMessage("Выберите группу материалов");
            return;
        }
        sql.Add("declare @idglobal_Clinic uniqueidentifier;");
        sql.Add("declare @nameMater nvarchar(150);");
        sql.Add("declare @DiscrMater nvarchar(150);");
        // The same key plays two parts: in mode 2 the selected node is the parent of the new
        // group, in mode 22 it is the group being renamed.
        sql.Add(groupMode_ == 2 ? "declare @id_parent_group int;" : "declare @id_group int;");
        sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
        sql.Add("set @nameMater=" + name);
        sql.Add("set @DiscrMater=" + descr);
        if (groupMode_ == 2) {
            sql.Add("set @id_parent_group=" + key + ";");
            sql.Add(
                "exec [dbo].[prsys_admin_materials_AddNewDetailGroupMaterials] @idglobal_Clinic,@nameMater,"
                "@DiscrMater,@id_parent_group;");
        } else {
            // the rename is saved, not only announced
            sql.Add("set @id_group=" + key + ";");
            sql.Add("exec [dbo].[prsys_admin_materials_RenameGroupMaterials] "
                    "@idglobal_Clinic,@id_group,@nameMater,"
                    "@DiscrMater;");
        }
    } else {
        // An unknown mode, such as the initial 0, sends nothing.
        return;
    }
    work_->SetRemoteServer(server_);
    work_->Errors().Clear();
    work_->ExecSQL(sql.Text());
    work_->ShowErrors();
    // The tree is reloaded even after errors, so it shows what the database really holds.
    LoadGroupsTree();
}

void Tfr_SPRAV_MATERIALOV_NEW::DeleteGroup() {
    // The node is taken once, so the name in the question and the key in the batch belong to the
    // same group.
    vcl::TTreeNode* node = GroupsTree->Selected();
    if (!node) return;
    if (vcl::MessageDlg("Удалить группу материалов \"" + node->Text() + "\"?", vcl::mtWarning,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @IdGroupMaterial int;");
    sql.Add("set @IdGroupMaterial=" + std::to_string(rtl::StrToIntDef(GroupsTree->GetNodeID(node), -1)) +
            ";");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    // Here the group comes before the clinic, the reverse of the other group procedures; the
    // arguments are positional.
    sql.Add("exec [dbo].[prsys_admin_material_DellGroupMaterials] @IdGroupMaterial,@idglobal_Clinic;");
    work_->SetRemoteServer(server_);
    work_->Errors().Clear();
    work_->ExecSQL(sql.Text());
    work_->ShowErrors();
    LoadGroupsTree();
}

} // namespace common
