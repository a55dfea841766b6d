#pragma once
// Categories of services ("Настройка Категорий #Tag" of the price list): the clinic's categories
// (Tmk_ServiceKategors in the panel Tmkp_panelServiceKategors) and, on a double click, the double list of
// one category (Tmkp_panelDoubleServices): its services on the left (TServ_In_LeftPanel), the services
// found by text on the right (TServ_In_RightPanel). "<<" adds the services marked on the right, ">>"
// takes the ones marked on the left out of the category; both pass the keys as a table of the list type
// dbo.ustab_listServices. Rows are marked in the loaded lists only.

#include "common/foundation/FormPanel.h"
#include "common/frames/DoublePanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TRzPanel;
class TcxDBTextEdit;
class TMenuItem;
} // namespace vcl

namespace steward {

// A list of services of the double panel: marks in the loaded list (Space; "Выбор всех",
// "Отменить выбор всех", "Инвертировать выбор всех" of its menu), marked rows on 4, 202, 14.
class TServ_InPanelList : public common::Tfr_listSystemModuls {
public:
    explicit TServ_InPanelList(vcl::TWinControl* owner);
    static constexpr vcl::TColor kMarkedColor = static_cast<vcl::TColor>(0x0ECA04);
    std::string SearchText;
    void ToggleMark();
    // 1 set, 0 clear, -1 invert every row; back at the record afterwards.
    void MarkAll(int how);
    // The global keys of the marked rows in row order.
    std::vector<std::string> MarkedKeys();
    vcl::TMenuItem* MenuItem(const std::string& caption) const;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;

protected:
    bool RowMarked() const;
};

class TServ_In_LeftPanel : public TServ_InPanelList {
public:
    explicit TServ_In_LeftPanel(vcl::TWinControl* owner);
    std::string CategoryKey;
    void PrepareLoadSQL() override;
    void SetupGrid() override;
};

class TServ_In_RightPanel : public TServ_InPanelList {
public:
    explicit TServ_In_RightPanel(vcl::TWinControl* owner);
    static constexpr vcl::TColor kMaterialsColor = static_cast<vcl::TColor>(0xD6FED8); // 216, 254, 214
    static constexpr vcl::TColor kNegativeColor = static_cast<vcl::TColor>(0x9797FF);  // 255, 151, 151
    bool SeeAll() const { return seeAll_; }
    // "Показывать всех": flips the switch, mirrors it in the item's check mark and reloads.
    void ToggleSeeAll();
    // An empty search text loads nothing: the list is emptied.
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
    vcl::TMenuItem* miSeeAll = nullptr;

private:
    bool seeAll_ = false;
};

class Tmkp_panelDoubleServices : public common::TmkS_CustomDoublePanel {
public:
    explicit Tmkp_panelDoubleServices(vcl::TWinControl* owner);
    ~Tmkp_panelDoubleServices() override;
    TServ_In_LeftPanel* Left = nullptr;
    TServ_In_RightPanel* Right = nullptr;
    common::TmySQL_Work& SQLWork() { return *work_; }
    const std::string& Category() const { return category_; }
    void SetCategory(const std::string& key);
    void SetServer(remote::TCustomRemoteServer* server);
    // Both lists get the server; the left one is loaded.
    void LoadLists();
    // Enter in the search boxes.
    void SearchRight(const std::string& text);
    void SearchLeft(const std::string& text);
    void MoveToLeft() override;
    void MoveToRight() override;

private:
    std::string KeyTableBatch(const std::vector<std::string>& keys) const;
    std::unique_ptr<common::TmySQL_Work> work_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::string category_;
};

class Tmk_ServiceKategors : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_ServiceKategors(vcl::TWinControl* owner);
    std::string ClinicKey;
    void PrepareLoadSQL() override;
    void SetupGrid() override;
    // 1 new, 2 edit (the row in the edit panel, saved through the list's row editor), 3 delete: asks, then
    // the category and its list of services go through the database.
    void EditRecord(int mode) override;
    // A double click: the double list of the current category over the frame.
    void OpenCategory();
    vcl::TcxDBTextEdit* edName = nullptr; // "Наименование категории"
    Tmkp_panelDoubleServices* DoublePanel = nullptr;
};

class Tmkp_panelServiceKategors : public common::TmkS_CustomFormPanel {
public:
    explicit Tmkp_panelServiceKategors(vcl::TWinControl* owner);
    Tmk_ServiceKategors* List = nullptr;
    void SetClinic(const std::string& key);
};

} // namespace steward
