#pragma once
// Tfr_MaterialsVariant: the older catalogue of materials, the material-unit links of VV_SVC_MATERIALS_COMB
// with their prices, alone or beside the tree of material groups read level by level from SVC_MATERIALS.
// The lists go through the session's prepared providers ("dsclAllMaterials", "dsclEdism", "dsclDONL").
//
// The search finds links whose code begins with the text and, when none does, those whose name holds
// it. Groups are made through prsys_admin_materials_AddNewDetailGroupMaterials and deleted through
// prsys_admin_material_DellGroupMaterials, which refuses a group that still holds groups or materials;
// materials are deleted through pr_repl_DeleteSVC_MATERIALS. The material card gets the clinic and the
// material's global key read by its integer key. Windows go through ShowDialog.
//
// The grid marks a link not in force and one offered in the online shop, draws a row without a link on
// orange and one with an automatic mark-up on light blue; the status bar shows the period of the current
// link. Its menu opens the purchase history and the sales chart of the row and the import; its two
// entries without a window of their own are disabled.
//
// Two builds. The administration's opens the units and prices of the row's material in
// Tfr_MatEdismPropertes. The reception's ("Редактировать" on the tool bar, or Enter in the grid) shows
// the editor that MakeUnitsEditor makes over the list (its combinations a detail of the list's current
// material), then applies the combinations' changes still pending ("Ошибка записи в единицы измерения
// при материале" when that fails), asks the server's RecalcPriceServicePrMat for the current row's
// link when it has one (its errors ignored), refreshes the list and frees the editor.

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TTimer;
class TRzPanel;
class TRzLabel;
class TRzToolButton;
class TcxTextEdit;
class TStatusBar;
class TStatusPanel;
class TTreeView;
class TTreeNode;
} // namespace vcl

namespace common {

class TmySQL_Work;

enum class TMaterialsVariantBuild { Steward, Frontdesk };

// The reception's editor of a material's units and prices, as its maker hands it to the catalogue: the
// window, and the combinations whose pending changes the catalogue applies when the window has closed.
struct TUnitsEditor {
    std::unique_ptr<vcl::TForm> Window;
    data::TClientDataSet* Combinations = nullptr;
};

class Tfr_MaterialsVariant : public vcl::TFrame {
public:
    explicit Tfr_MaterialsVariant(vcl::TComponent* owner,
                                  TMaterialsVariantBuild build = TMaterialsVariantBuild::Steward);
    ~Tfr_MaterialsVariant() override;

    void SetServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* Server() const { return server_; }
    const std::string& ViewStatus() const { return status_; } // "1" links in force, "0" all
    bool ListLayout() const { return listLayout_; }

    void LoadMaterials();
    void LoadGroupTree();
    void LoadGroupLevel(vcl::TTreeNode* parent);
    void ApplyLayout();
    void ApplySplitOrientation();
    void ToggleLayout();             // "Показать/Скрыть наименование групп"
    void ToggleViewStatus();         // a double click on the status pane
    void Search();                   // each change of the search box
    void OpenMaterialCard(int mode); // 1 new, 2 the current row's material
    void OpenUnitsAndPrices();
    TMaterialsVariantBuild Build() const { return build_; }
    void CreateGroup();         // "Создать новую группу материалов"
    void DeleteGroup();         // "Удалить группу материалов"
    void DeleteMaterial();      // "Удалить материал"
    void ShowReceiptsHistory(); // "История поступления материала"
    void ShowSalesChart(); // "График продажи материала на клиентов (на основании счетов)"
    // The background of the current row by its link and mark-up; `base` when neither rule holds.
    vcl::TColor RowColor(vcl::TColor base) const;
    // The picture of the current row's cell of the column's field, -1 for none.
    int CellPicture(const std::string& field) const;
    // The pictures: a selected group, a group, a link not in force, the online shop.
    enum Picture {
        kPicGroupSelected = 1,
        kPicGroup = 2,
        kPicNotInForce = 6,
        kPicShop = 8,
        kPictureCount = 9
    };
    static constexpr vcl::TColor kNoLinkColor = static_cast<vcl::TColor>(33023);  // orange
    static constexpr vcl::TColor kAutoColor = static_cast<vcl::TColor>(16356742); // light blue
    // A grid menu item by its caption.
    vcl::TMenuItem* GridMenuItem(const std::string& caption) const;
    // The group key of a tree node (-1 for none).
    int NodeKey(const vcl::TTreeNode* node) const;

    data::TClientDataSet& List() { return *list_; }
    data::TDataSource& ListSource() { return *dsList_; }
    const std::string& LastListSQL() const { return lastSQL_; }
    std::function<int(vcl::TForm&)> ShowDialog;
    // The units and prices of a material in the administration's build (the links' editor,
    // OpenMaterialUnits unless replaced).
    std::function<void(Tfr_MaterialsVariant&, int materialId)> UnitsAndPrices;
    // The reception's build: its editor of the units and prices over the list.
    std::function<TUnitsEditor(Tfr_MaterialsVariant&)> MakeUnitsEditor;

    vcl::TRzToolButton* btnUnits = nullptr; // "Установка Ед.измерения -> Цена"; the reception's "Редактировать"
    vcl::TRzPanel* pnTree = nullptr;
    vcl::TTreeView* Tree = nullptr;
    vcl::TRzLabel* lbSplit = nullptr;          // "Горизонтально" / "Вертикально"
    vcl::TRzToolButton* btnNewGroup = nullptr; // "Создать новую группу материалов"
    vcl::TRzToolButton* btnDeleteGroup = nullptr; // "Удалить группу материалов"
    vcl::TRzLabel* lbListCaption = nullptr;       // "Список" / the group's name
    vcl::TRzToolButton* btnAdd = nullptr;         // "Добавить материал"
    vcl::TRzToolButton* btnEdit = nullptr;        // "Редактировать материал"
    vcl::TRzToolButton* btnDelete = nullptr;      // "Удалить материал"
    vcl::TcxTextEdit* edSearch = nullptr;
    vcl::TRzToolButton* btnImport = nullptr; // "Импорт спиcка материалов через Excel"
    vcl::TDBGridEh* Grid = nullptr;
    vcl::TImageList* Pictures = nullptr;
    vcl::TPopupMenu* pmGrid = nullptr;
    vcl::TRzLabel* lbHint = nullptr; // the keys, blinking
    vcl::TTimer* HintTimer = nullptr;
    vcl::TStatusBar* StatusBar = nullptr;
    vcl::TStatusPanel* spBegin = nullptr;  // "Действует с "
    vcl::TStatusPanel* spEnd = nullptr;    // "по:"
    vcl::TStatusPanel* spStatus = nullptr; // "Действующие" / "Весь список"

private:
    void OpenList(const std::string& sql);
    void EditUnitsAndPrices(); // the reception's build
    // Runs the batch through the provider the server makes under the name; errors reach the caller.
    void Exec(const std::string& provider, const std::string& sql);
    std::string RowText(const char* field) const;
    void BuildGridMenu();
    void ShowPeriod();

    TMaterialsVariantBuild build_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> list_, units_;
    std::unique_ptr<data::TDataSource> dsList_;
    std::string status_ = "1";
    bool listLayout_ = true;
    bool horizontal_ = true;
    std::string lastSQL_;
};

} // namespace common
