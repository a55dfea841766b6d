#pragma once
// Tfr_uslugiPriceWork: the administrator's price list of services, a list frame (Tfr_listSystemModuls)
// whose grid shows the entries of the group chosen in the groups tree beside it. The frame computes no
// price: the database's list procedures give the components, totals and check sums; the frame shows
// them, draws the marks, colours the cells and sends the commands that change them.
//
// Loads: a group (prsys_admin_serv_SeeListServicesOfGroup), a find over the whole price list
// (prsys_admin_serv_SeeListServicesByFind) and a reload of the last of these batches, each into the
// dataset named "clUslugEdit" with the errors offered afterwards. The first node of the tree lists the
// main groups with the three group columns; any other node its entries with the twenty service columns.
//
// Rows are marked in the loaded list only (isSelected); the marked rows' global keys make the key list
// of the bulk commands (ServiceKeyList.h). Delete drops the current row from the loaded list only.
// Commands and rights: Tfr_uslugiPriceWorkCommands.cpp; group commands: Tfr_uslugiPriceWorkGroups.cpp.

#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TPageControl;
class TTabSheet;
class TImageList;
class TRzPanel;
class TRzLabel;
class TRzToolButton;
class TcxTextEdit;
class TPopupMenu;
class TMenuItem;
class TForm;
class TcxCheckBox;
class TDBGridEh;
class TClientDataSetComponent;
} // namespace vcl
namespace common {
class TvxDataTreeView;
class TOperator;
class Tfr_EditGroupSVS;
} // namespace common

namespace steward {

class Tmkp_panelServiceKategors;
class Tmkp_panelFirmaGroups;
class Tfr_new_services_edit;

// The rights of the toolbar buttons, in the order they are asked.
struct PriceListRight {
    const char* hint;
    const char* guid;
};
extern const PriceListRight kPriceListRights[8];

class Tfr_uslugiPriceWork : public common::Tfr_listSystemModuls {
public:
    explicit Tfr_uslugiPriceWork(vcl::TWinControl* owner);
    ~Tfr_uslugiPriceWork() override;

    // ---- colours (red, green, blue in the comments)
    static constexpr vcl::TColor kPharmacyColor = static_cast<vcl::TColor>(0xEA777A);  // 122, 119, 234
    static constexpr vcl::TColor kMaterialsColor = static_cast<vcl::TColor>(0xD6FED8); // 216, 254, 214
    static constexpr vcl::TColor kNegativeColor = static_cast<vcl::TColor>(0x9797FF);  // 255, 151, 151
    static constexpr vcl::TColor kControlColor = static_cast<vcl::TColor>(0x8A87FC);   // 252, 135, 138
    static constexpr vcl::TColor kMarkedColor = static_cast<vcl::TColor>(0x0ECA04);    // 4, 202, 14

    // ---- the host's steps: SetServer, Start, the operator's login, ApplyRights
    void SetServer(remote::TCustomRemoteServer* server);
    void Start();
    common::TOperator& Operator() { return *operator_; }

    // ---- the tree and the loads
    void SetupGroupsTree();
    void ShowSelectedGroup();
    void LoadServicesOfGroup(const std::string& groupKey);
    void FindServices();
    void ReloadServices();
    // Re-fetches the services from the server with the last batch, keeping nothing.
    void RefreshServices();
    void LoadPharmacyServiceId();
    void SetupServiceColumns();
    void SetupGroupColumns();
    const std::string& LastListBatch() const { return lastListBatch_; }
    const std::string& PharmacyServiceKey() const { return pharmacyKey_; }
    bool GroupColumnsShown() const { return groupColumns_; }

    // ---- switches
    int SeeAll() const { return seeAll_; }
    void ToggleSeeAll();
    bool PriceControl() const;
    void TogglePriceControl();
    bool TreeBeside() const { return treeBeside_; }
    void ToggleLayout();

    // ---- marks
    std::string GetSelectedServiceKeys();
    void SelectAllServices();
    void ClearServiceSelection();
    void InvertServiceSelection();
    void ToggleServiceSelection();
    // The mark image a cell of the current row gets, -1 for none.
    int MarkImageOf(const std::string& field);

    // ---- the period pane
    void ShowPeriodOfRow();
    // Opens the period editor over the current row and posts it after OK.
    void EditPeriodOfRow();

    // ---- commands (Tfr_uslugiPriceWorkCommands.cpp)
    void ApplyRights();
    bool IsButtonAllowed(const std::string& right);
    void EditService(int mode);
    void CopyService();
    void ShowMaterialsOfService();
    void ShowPriceHistory();
    void ShowNameHistory();
    void ShowIncomeDistribution();
    void ShowExtendedHistory();
    void RecalcService();
    void SetPharmacyService(bool cardWriteOff);
    void SetUseLoyaltyBonuses(bool allowed);
    void AskServiceCostIncrease(bool serviceCost);
    void IncreaseWorkCost(int percent);
    void IncreaseServiceCost(int percent);
    void ConfirmStatusOn();
    void ConfirmStatusOff();
    void ChangeTaxOfSelected();
    void ChangeGroupOfSelected();
    void SetDefaultWorkCostChangeType();
    void OpenServicesImport();
    void OpenOtherImport();
    void OpenDataImport();

    // "Настройка Категорий #Tag": the categories panel over the frame with the clinic's categories.
    void ShowServiceCategories();
    Tmkp_panelServiceKategors* CategoriesPanel = nullptr;
    // "Настройка Услуги - ККМ": the cash register groups panel over the frame with the clinic's groups, its
    // register models and stocks.
    void ShowCashRegisterGroups();
    Tmkp_panelFirmaGroups* CashRegisterPanel = nullptr;

    // ---- consumption norms of the third tab (Tfr_uslugiPriceWorkNorms.cpp)
    void CreateNormsTable();
    // The services whose codes the ranges text names (pr_select_filter_services), under "clFilterServ".
    void FindServicesByRanges();
    // The materials by code or name under "clListmaSee".
    void FindMaterialsForNorms();
    // Enter in the materials grid: the current material joins the norms without a quantity.
    void AddMaterialToNorms();
    // A double click on a found service: the service editor, then the found list again.
    void EditFoundService();
    // "Обработка данных": asks, then each norm into each found service, service by service; a failure is
    // shown and stops, the pairs done keep their change. The services are found again afterwards.
    void RzButton2Click();
    data::TClientDataSet& Norms();
    data::TClientDataSet& FoundServices();
    data::TClientDataSet& FoundMaterials();
    vcl::TDBGridEh* grNorms = nullptr;
    vcl::TDBGridEh* grFoundServices = nullptr;
    vcl::TDBGridEh* grMaterials = nullptr;
    vcl::TcxTextEdit* edRanges = nullptr;       // "Укажите диапазоны услуг"
    vcl::TcxTextEdit* edMaterialSearch = nullptr;
    vcl::TcxCheckBox* cbKeepTotal = nullptr;    // "Оставить общую стоимость услуги без изменения"
    vcl::TRzButton* btnFindServices = nullptr;  // "Поиск услуг"
    vcl::TRzButton* btnProcess = nullptr;       // "Обработка данных"
    vcl::TRzPanel* pnMaterials = nullptr;       // "Список материалов"
    vcl::TRzPanel* pnMaterialsCaption = nullptr; // its caption bar: a left press moves the panel
    vcl::TRzPanel* pnMaterialsGrip = nullptr;    // its left grip: a click hides the panel

    // ---- group commands (Tfr_uslugiPriceWorkGroups.cpp)
    void AddMainGroup();
    void AddChildGroup();
    void EditGroup();
    void SaveGroup(); // the panel's "ОК"
    void CancelGroup();
    void ReloadTree();
    void DeleteGroup();
    void CloseOpenGroup(bool close);
    void ChangeGroupPrice();
    int GroupEditorMode() const { return groupMode_; }

    // ---- windows the commands open, shown modally; tests replace ShowDialog to answer them.
    // The window with what it holds (the editor, the history, the picker ...).
    std::function<int(vcl::TForm&)> ShowDialog;
    // The four hooks below open the price list's own windows by default (Tfr_uslugiPriceWorkWindows.cpp),
    // each shown through ShowDialog; a host may replace them, an emptied one makes its item do nothing.
    // The editor of one service (Tfr_editService), given the mode (1 new, 2 edit), the group (new), the
    // service's keys (edit); returns when it is closed.
    struct ServiceEditorRequest {
        int mode = 0;
        std::string groupKey;
        std::string globalKey;
        std::string serviceKey;
        std::string clinicKey;
    };
    std::function<void(Tfr_uslugiPriceWork&, const ServiceEditorRequest&)> ServiceEditor;
    // The change of group of services (Tfr_changeGroupOfServices): the chosen group's key, or empty when
    // cancelled.
    std::function<std::string(Tfr_uslugiPriceWork&, const std::string& serviceKey)> ChooseGroup;
    // The services imports: "Импорт данных" (Tfr_tmp_importservices), or with other the laboratory or
    // outside services of one group (T_mkImportUniversalLaboratServices).
    std::function<void(Tfr_uslugiPriceWork&, bool other)> ServicesImport;
    // The materials of a service (Tfrb_listMatInService, its combination picker through ShowDialog too).
    std::function<void(Tfr_uslugiPriceWork&, const std::string& serviceKey)> MaterialsOfService;

    // ---- components made by the frame
    vcl::TPageControl* PageControl1 = nullptr;
    vcl::TTabSheet* tsServices = nullptr; // "Услуги"
    vcl::TTabSheet* tsNewView = nullptr;  // "новый вид"
    Tfr_new_services_edit* NewView = nullptr; // the newer layout's view docked in "новый вид"
    vcl::TTabSheet* tsNorms = nullptr;    // "Установка норм расхода"
    vcl::TRzPanel* pnTree = nullptr;
    common::TvxDataTreeView* GroupsTree = nullptr;
    vcl::TRzLabel* lbLayout = nullptr; // "Горизонтально" / "Вертикально"
    vcl::TRzPanel* pnGrid = nullptr;
    vcl::TRzLabel* lbGridCaption = nullptr;
    vcl::TRzPanel* pnSearch = nullptr; // "Поиск"
    vcl::TcxTextEdit* edSearch = nullptr;
    vcl::TRzToolButton* btnSearch = nullptr;
    vcl::TImageList* MarkImages = nullptr;
    vcl::TStatusPanel* spBegin = nullptr;  // "Действует с "
    vcl::TStatusPanel* spEnd = nullptr;    // "по:"
    vcl::TStatusPanel* spSeeAll = nullptr; // "Весь список" / "Действующие"
    // toolbar buttons beside the list frame's three
    vcl::TRzToolButton* btnPriceHistory = nullptr;
    vcl::TRzToolButton* btnNameHistory = nullptr;
    vcl::TRzToolButton* btnMaterials = nullptr;
    vcl::TRzToolButton* btnCopy = nullptr;
    vcl::TRzToolButton* btnIncome = nullptr;
    vcl::TRzToolButton* btnImport = nullptr;
    vcl::TPopupMenu* pmImport = nullptr;
    vcl::TPopupMenu* pmServices = nullptr;
    vcl::TPopupMenu* pmGroups = nullptr;
    vcl::TMenuItem* miPriceControl = nullptr;
    vcl::TMenuItem* miImportServices = nullptr;
    vcl::TMenuItem* miImportOther = nullptr;
    vcl::TMenuItem* miImportData = nullptr;
    // the group editor panel "Редактирование группы"
    vcl::TRzPanel* pnGroupEditor = nullptr;
    vcl::TRzPanel* pnGroupEditorCaption = nullptr; // a left press moves the panel
    vcl::TRzPanel* pnGroupEditorGrip = nullptr;    // a double click hides the panel
    common::Tfr_EditGroupSVS* GroupEditor = nullptr;
    vcl::TRzButton* btnGroupOk = nullptr;
    vcl::TRzButton* btnGroupCancel = nullptr;

    // The grid's items by caption (a path "С Выбранными...|Назначить НДС" for sub-items); nullptr when none.
    vcl::TMenuItem* ServiceMenuItem(const std::string& path) const;
    vcl::TMenuItem* GroupMenuItem(const std::string& caption) const;
    // The buttons of kPriceListRights, in its order.
    std::vector<vcl::TRzToolButton*> RightButtons() const;

    void SetupGrid() override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
    void GridKeyDown(int& key, vcl::TShiftState shift);

private:
    void BuildLayout();
    void BuildToolbar();
    void BuildServiceMenu();
    void BuildGroupMenu();
    void BuildGroupEditor();
    void BuildMarkImages();
    void BuildNormsTab();
    void InstallDefaultWindows();
    vcl::TClientDataSetComponent* clNorms = nullptr;
    vcl::TClientDataSetComponent* clFilterServ = nullptr;
    vcl::TClientDataSetComponent* clListmaSee = nullptr;
    void DrawMarks(const vcl::TRect& rect, vcl::TColumnEh* column);
    void OpenList(const std::string& batch);
    // Walks every row from the first with fn (a row that cannot be read or written is skipped) and
    // comes back to the record number.
    void ForEachRow(const std::function<void(data::TClientDataSet&)>& fn);
    // The current row's field as text, empty when it cannot be read.
    std::string RowText(const char* field) const;
    bool RowIsGroup() const;
    void ExecShow(const std::string& batch);
    // The increase of the marked services' cost by the procedure.
    void IncreaseCost(const char* procedure, int percent);
    void ExecClipboard(const std::string& batch);
    std::string ClinicLiteralLine() const;

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TOperator* operator_ = nullptr;
    int seeAll_ = 1;
    bool treeBeside_ = false;
    bool groupColumns_ = false;
    std::string pharmacyKey_;
    std::string lastListBatch_;
    std::string editedGroup_;
    int groupMode_ = 0;
};

} // namespace steward
