#pragma once
// Tfr_SPRAV_MATERIALOV_NEW: the catalogue of the clinic's materials. One grid lists every link of a
// material to a unit of measure with its price (a material without links is one row of its own), either
// as a flat list with a find box or beside the tree of material groups. The administration module shows
// it on a tab; the stock module subclasses it and overrides the two grid operations GridKeyUp and
// GridMouseUp, to which the constructor binds the grid's key-up and mouse-up events.
//
// Loads go through the frame's TmySQL_Work under the dataset name "spMaterials": the whole list
// (prsys_stock_seeListMaterialovInClinic), a group of the tree (...ByIdGroup) and the find
// (...Find); the display switches go in as the digits 1 and 0, the ticked price categories of the
// filter panel as the check list's key text. The batch of the last load (not of a find) is kept; a
// double click on the mode pane copies it to the clipboard. A find leaves the clipboard alone.
//
// Selection: two sets live as long as the frame, the materials (ID_SVC_MATERIALS with its
// gl_id_svc_materials) and the links (gl_id_svc_materials_comb); the mode says which one the keys,
// the pane and the commands use. Loads keep them. The commands over a selection pass its keys as
// @q_JSON (MaterialCodes.h). Windows the commands open go through ShowDialog; the editors of other
// screens are reached through the hooks below (empty: the item does nothing).

#include "rtl/DateTime.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TColumnEh;
class TRzPanel;
class TRzLabel;
class TRzToolbar;
class TRzToolButton;
class TRzButton;
class TcxTextEdit;
class TStatusBar;
class TStatusPanel;
class TPopupMenu;
class TMenuItem;
class TImageList;
class TSplitter;
class TTimer;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TvxDataTreeView;
class TCheckDataList;
class Tfr_EditGroupSVS;
class TmkS_CustomFormPanel;
class Tmks_Datetime;

// One picture the grid draws into a cell: the image and its top-left corner.
struct MaterialCellPicture {
    int image;
    int left;
    int top;
};

class Tfr_SPRAV_MATERIALOV_NEW : public vcl::TFrame {
public:
    explicit Tfr_SPRAV_MATERIALOV_NEW(vcl::TWinControl* owner);
    ~Tfr_SPRAV_MATERIALOV_NEW() override;

    // ---- colours (red, green, blue)
    static constexpr vcl::TColor kNoLinkColor = static_cast<vcl::TColor>(0x0080FF);          // 255, 128, 0
    static constexpr vcl::TColor kAutoColor = static_cast<vcl::TColor>(0xF99586);            // 134, 149, 249
    static constexpr vcl::TColor kMaterialSelectedColor = static_cast<vcl::TColor>(0x04CA0E); // 14, 202, 4
    static constexpr vcl::TColor kLinkSelectedColor = static_cast<vcl::TColor>(0x23FCFC);    // 252, 252, 35
    static constexpr vcl::TColor kEndedColor = static_cast<vcl::TColor>(0xC7C7FE);           // 254, 199, 199
    static constexpr vcl::TColor kBlinkColor = static_cast<vcl::TColor>(0x0000FF);           // 255, 0, 0
    static constexpr vcl::TColor kMaterialsEmptyColor = static_cast<vcl::TColor>(0x26FB31);  // 49, 251, 38
    static constexpr vcl::TColor kLinksEmptyColor = static_cast<vcl::TColor>(0x8BFEFE);      // 254, 254, 139
    // the pictures of the image list, in their order
    enum Picture { kPicInet, kPicAuto, kPicFixPrice, kPicClosed, kPicMarking, kPicRecept, kPictureCount };

    // ---- what the opener sets
    void SetServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* Server() const { return server_; }
    std::string ClinicId; // GUID text
    TmySQL_Work& Work() { return *work_; }
    // A text handed to the properties editor on F3; empty unless a subclass sets it.
    std::string PropertiesText;

    // ---- loads
    void LoadMaterials();
    void FindMaterials();
    void RefreshKeepingPosition();
    // The list re-fetches its rows with its current command text.
    void RefetchList();
    const std::string& LastLoadBatch() const { return lastLoadBatch_; }
    data::TClientDataSet& List() { return *spMaterials_; }

    // ---- current-row readers: 0 or an empty text when the field cannot be read
    int CurrentMaterialId() const;
    std::string CurrentMaterialGuid() const;
    std::string CurrentMaterialName() const;
    int CurrentUnitId() const;
    std::string CurrentUnitName() const;

    // ---- layout
    bool ListMode() const { return listMode_; }
    void ToggleLayout();
    void ApplyLayout();
    void LoadGroupsTree();

    // ---- switches
    bool OnlyActiveLinks() const { return onlyActive_; }
    bool HideWithoutLinks() const { return hideWithoutLinks_; }
    bool HideZeroPrice() const { return hideZeroPrice_; }
    bool ShowFixedPrices() const { return showFixPrice_; }
    bool FilterApplied() const { return filterApplied_; }
    // The ticked price categories as the check list gives them ("NULL" when none).
    std::string FilterKeys() const;
    void ShowFilterPanel();
    void ApplyFilter(); // "Применить"

    // ---- rows: colour and pictures
    // The background of the current row's cells by the four rules, a later one winning; `base` when none.
    vcl::TColor RowColor(vcl::TColor base) const;
    // The pictures of the current row's cell of the column's field.
    std::vector<MaterialCellPicture> CellPictures(const std::string& field, const vcl::TRect& rect) const;

    // ---- selection
    int SelectionMode() const { return selectionMode_; }
    void SetSelectionMode(int mode);
    void ToggleSelectionMode(); // "Вкл. Выбор связок" and a double click on the pane
    struct SelectedMaterial {
        int id;
        std::string guid;
    };
    const std::vector<SelectedMaterial>& SelectedMaterials() const { return materials_; }
    const std::vector<std::string>& SelectedLinks() const { return links_; }
    bool IsMaterialSelected(int id) const { return materialIndex_.count(id) > 0; }
    bool IsLinkSelected(const std::string& guid) const { return linkIndex_.count(guid) > 0; }
    void ToggleCurrentRow();
    void SelectAll();       // "Выбор всех"
    void FixGridSelection(); // "Зафиксировать": the rows marked in the grid
    void ClearSelection();   // "Отменить выбор всех"
    void RefreshSelectionPane();
    // The pane blinks: the timer's step switches the fill and the red.
    void BlinkStep();
    bool PaneBlinking() const;
    vcl::TColor PaneFillColor() const { return paneFill_; }

    // ---- the two grid operations (after those of the frame base class)
    virtual void GridKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);
    virtual void GridMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);

    // ---- commands on the current row
    void EditMaterialName(int mode);
    void EditUnitsAndPrices();
    void EditMaterialProperties(int materialId);
    void DeleteMaterial(int materialId);
    void ShowBarcodes(); // F4
    void ShowNameHistory();
    void ShowPriceHistory();
    void ShowReceiptsHistory();

    // ---- commands on the selection (the keys as @q_JSON; the author by the login)
    std::string Login;
    void SetMarkingFlag(int flag);
    void SetPrescriptionFlag(int flag);
    void AssignGroupToSelected();
    void AssignMarkGroupToSelected();
    void AssignTaxToSelectedLinks();
    // "Закрыть связки" (the panel's "ОК" with its date) and "Открыть связки".
    void StopLinks(int flag, const rtl::TDateTime& endDate);
    void CloseLinksFromPanel(const rtl::TDateTime& endDate);
    // ---- catalogue-wide batches
    void SetDefaultCategoriesOnEmpty();
    void GenerateTerminalLinks();
    void RefreshLinks();
    void FillBarcodesFromCodes();

    // ---- groups of the tree
    void ShowGroupEditor(int mode);
    void SaveGroup();   // "ОК" of the group editor
    void DeleteGroup(); // asks first
    int GroupEditorMode() const { return groupMode_; }

    // ---- windows the commands open, shown modally; a test replaces this to look at them.
    std::function<int(vcl::TForm&)> ShowDialog;
    // The editors the commands open, given the frame: the dialogs of MaterialDialogs.h and the tax type
    // picker unless replaced; empty: the command does nothing.
    // The material card: mode 1 new (the group key), 2 edit (the row's GUID and id); after a new
    // material is saved it returns its group key through groupKey.
    std::function<int(Tfr_SPRAV_MATERIALOV_NEW&, int mode, std::string& groupKey)> MaterialCard;
    std::function<void(Tfr_SPRAV_MATERIALOV_NEW&, int materialId)> UnitsAndPrices;
    std::function<void(Tfr_SPRAV_MATERIALOV_NEW&, int materialId)> MaterialProperties;
    std::function<void(Tfr_SPRAV_MATERIALOV_NEW&, int materialId)> Barcodes;
    // The group picker of the selected materials, given their keys one per line.
    std::function<void(Tfr_SPRAV_MATERIALOV_NEW&, const std::string& keys)> GroupPicker;
    // The chosen marking group's key, or empty when cancelled.
    std::function<std::string(Tfr_SPRAV_MATERIALOV_NEW&)> ChooseMarkGroup;
    // The chosen tax type, or -1 when cancelled.
    std::function<int(Tfr_SPRAV_MATERIALOV_NEW&)> ChooseTax;

    // ---- components
    vcl::TRzPanel* pnSplit = nullptr; // the splitter's frame in tree mode
    vcl::TRzPanel* pnGroups = nullptr;
    vcl::TRzLabel* lbGroupsHeader = nullptr;  // "Группы материалов"
    vcl::TRzToolButton* btnGroupsLayout = nullptr;
    vcl::TRzLabel* lbHorizontal = nullptr;    // "Горизонтально" (no effect)
    vcl::TSplitter* Splitter = nullptr;
    vcl::TRzPanel* pnRight = nullptr;
    TvxDataTreeView* GroupsTree = nullptr;
    vcl::TRzPanel* pnList = nullptr;
    vcl::TRzLabel* lbCaption = nullptr; // "Список"
    vcl::TRzToolbar* Toolbar = nullptr;
    vcl::TRzToolButton* btnNewMaterial = nullptr; // "Новый материал"
    vcl::TRzToolButton* btnImport = nullptr;      // "Импорт"
    vcl::TRzToolButton* btnFilter = nullptr;      // "Фильтр"
    vcl::TRzToolButton* btnLayout = nullptr;      // "Показать/Скрыть наименование групп"
    vcl::TRzPanel* pnFind = nullptr;
    vcl::TRzLabel* lbFind = nullptr; // "Код/Наименование"
    vcl::TcxTextEdit* edFind = nullptr;
    vcl::TDBGridEh* Grid = nullptr;
    vcl::TImageList* Pictures = nullptr;
    vcl::TStatusBar* StatusBar = nullptr;
    vcl::TStatusPanel* spKeys = nullptr;
    vcl::TStatusPanel* spSelection = nullptr;
    vcl::TStatusPanel* spEmpty = nullptr;
    vcl::TStatusPanel* spMode = nullptr;
    vcl::TTimer* BlinkTimer = nullptr;
    vcl::TPopupMenu* pmGrid = nullptr;
    vcl::TPopupMenu* pmTree = nullptr;
    vcl::TPopupMenu* pmSelection = nullptr;
    // the filter panel "Категории цен. Фильтр"
    TmkS_CustomFormPanel* FilterPanel = nullptr;
    TCheckDataList* Categories = nullptr;
    vcl::TRzButton* btnApplyFilter = nullptr;
    // the group editor panel "Редактирование группы"
    TmkS_CustomFormPanel* GroupPanel = nullptr;
    Tfr_EditGroupSVS* GroupEditor = nullptr;
    // the link-closing panel "Закрытие связок"
    TmkS_CustomFormPanel* LinkClosePanel = nullptr;
    Tmks_Datetime* LinkEndDate = nullptr; // "Дата окончания"

    // A grid menu item by its path ("Выбор|Выбор всех"), a tree or pane menu item by caption.
    vcl::TMenuItem* GridMenuItem(const std::string& path) const;
    vcl::TMenuItem* TreeMenuItem(const std::string& caption) const;
    vcl::TMenuItem* PaneMenuItem(const std::string& caption) const;

protected:
    // The field of the current row as text; empty when it cannot be read.
    std::string RowText(const char* field) const;
    bool RowIsNull(const char* field) const;

private:
    void InstallEditors();
    void BuildLayout();
    void BuildToolbar();
    void BuildGrid();
    void BuildPictures();
    void BuildStatusBar();
    void BuildGridMenu();
    void BuildTreeMenu();
    void BuildPaneMenu();
    void BuildPanels();
    void ShowColumns(const std::string& field, bool visible);
    void FlipSwitch(bool& value, const char* caption);
    void OpenList(const std::string& batch);
    std::string SwitchLines(bool withFind) const;
    // The batch on the selection's keys, then the errors offered; true when none was collected.
    bool RunSelectionBatch(const std::string& batch);
    // A bit set on the selected materials: @variable, then the procedure run over the selection and its author.
    void SetFlagOfSelectedMaterials(const std::string& variable, int flag, const std::string& procedure);
    std::string AuthorLine();
    void RunCatalogueBatch(const std::string& batch);
    void AddMaterialKey(int id, const std::string& guid);
    void AddLinkKey(const std::string& guid);
    void AddCurrentRow();
    void DrawPictures(const vcl::TRect& rect, vcl::TColumnEh* column);

    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> spMaterials_;
    std::unique_ptr<data::TDataSource> dsMaterials_;
    bool listMode_ = true;
    bool onlyActive_ = true;
    bool hideWithoutLinks_ = true;
    bool hideZeroPrice_ = false;
    bool showFixPrice_ = false;
    bool filterApplied_ = false;
    int selectionMode_ = 0;
    std::vector<SelectedMaterial> materials_;
    std::unordered_map<int, std::size_t> materialIndex_;
    std::vector<std::string> links_;
    std::unordered_map<std::string, std::size_t> linkIndex_;
    std::string lastLoadBatch_;
    std::string newMaterialGroup_;
    int groupMode_ = 0;
    vcl::TColor paneFill_ = kMaterialsEmptyColor;
    bool blinkRed_ = false;
};

} // namespace common
