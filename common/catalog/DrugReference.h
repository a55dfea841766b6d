#pragma once
// The drug reference the materials catalogue opens ("Справочник лекарственных средств"): pharmacological
// groups and their drugs as one tree, the trade names of the drug clicked, and the import of the whole
// reference from a spreadsheet.
//
//   Tmkrt_UniversalTreeAndList a tree of a master table beside a detail caption; drugs hang under their
//                              groups, and a click on a drug calls ShowDetail with its key
//   Tmkrt_DrugsFrame           the groups and drugs, the trade-name list, the tree's menu
//                              "Импорт данных из XLS файла" opening the import panel
//   Tmkrt_DrugsPanel           the pop-up panel holding the frame
//   Tmkrt_TorgNames            the trade names of one drug (prsys_drug_list_cfg_trade_name_drugs_Of_idDrug)
//   Tmkrt_ImportDrugsPanel     the pop-up panel holding the staging list
//   Tmkrt_ImportDrugsList      the staging table tmp_drugs: "Новый" reads a workbook into it, "Редактировать"
//                              runs prsys_Import_drugs over it
//
// The import reads only files named ".xls" or ".xlsx" (as written: ".XLS" is refused), takes the staging
// table's lock while it reads and imports (SpreadsheetImport.h), and keeps a log for as long as the list
// lives, written whole to "c:\corvalt\log\import_dr.log" after each reading.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCustomImageList;
class TPopupMenu;
class TMenuItem;
class TRzLabel;
class TRzPanel;
class TSplitter;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TvxDataTreeView;
class TImportLock;
class TImportWorkbook;

class Tmkrt_UniversalTreeAndList : public vcl::TFrame {
public:
    explicit Tmkrt_UniversalTreeAndList(vcl::TWinControl* owner);
    ~Tmkrt_UniversalTreeAndList() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    TmySQL_Work& Work() { return *work_; }

    // the master table of the tree, in this order
    void SetMasterTable(const std::string& v) { master_[0] = v; }
    void SetMasterKeyField(const std::string& v) { master_[1] = v; }
    void SetMasterNameField(const std::string& v) { master_[2] = v; }
    void SetMasterParentField(const std::string& v) { master_[3] = v; }
    void SetMasterImageField(const std::string& v) { master_[4] = v; }
    void SetMasterSortField(const std::string& v) { master_[5] = v; }
    void SetMasterCodeField(const std::string& v) { master_[6] = v; }
    void SetMasterEnableField(const std::string& v) { master_[7] = v; }

    void LoadTree();
    // The detail caption over the right panel ("_" until set).
    void SetCaptionDet(const std::string& text);
    const std::string& CaptionDet() const { return captionDet_; }
    // A click in the tree: a drug's node becomes the current detail and ShowDetail runs.
    void TreeClick();
    const std::string& DetailKey() const { return detailKey_; }
    virtual void ShowDetail() {}

    vcl::TCustomImageList* Images = nullptr; // the tree's pictures, given by the opener
    vcl::TRzPanel* pnLeft = nullptr;
    vcl::TSplitter* Splitter = nullptr;
    vcl::TRzPanel* pnRight = nullptr;
    vcl::TRzLabel* lbCaptionDet = nullptr;
    TvxDataTreeView* Tree = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<TmySQL_Work> work_;
    std::string master_[8];
    std::string captionDet_;
    std::string detailKey_;
};

class Tmkrt_TorgNames : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_TorgNames(vcl::TWinControl* owner);
    std::string DrugKey;
    void LoadData() override;
};

class Tmkrt_ImportDrugsList : public Tfr_listSystemModuls {
public:
    explicit Tmkrt_ImportDrugsList(vcl::TWinControl* owner);
    ~Tmkrt_ImportDrugsList() override;
    std::string Login; // named in the lock while this list holds the staging table

    // "Новый": the open-file dialog, then ImportFile. "Редактировать": RunDrugsImport.
    void EditRecord(int mode) override;
    void ImportDrugsFromExcel();
    // The chosen file: its name checked, read into tmp_drugs, the import log saved.
    void ImportFile(const std::string& file);
    void RunDrugsImport();
    // The import log, lines in the order they were added; it only grows.
    rtl::TStringList ImportLog;
    static constexpr const char* kLogFile = "c:\\corvalt\\log\\import_dr.log";

private:
    void ReadWorkbook();
    std::unique_ptr<TImportWorkbook> excel_;
    std::unique_ptr<TImportLock> lock_;
    std::string fileName_;
};

class Tmkrt_ImportDrugsPanel : public TmkS_CustomFormPanel {
public:
    explicit Tmkrt_ImportDrugsPanel(vcl::TWinControl* owner);
    Tmkrt_ImportDrugsList* List = nullptr;
};

class Tmkrt_DrugsFrame : public Tmkrt_UniversalTreeAndList {
public:
    explicit Tmkrt_DrugsFrame(vcl::TWinControl* owner);
    void ShowDetail() override;
    // The tree menu's item: acts only on tag 1.
    void MenuClick(vcl::TMenuItem* item);
    vcl::TPopupMenu* pmTree = nullptr;
    vcl::TMenuItem* miImport = nullptr; // "Импорт данных из XLS файла"
    Tmkrt_ImportDrugsPanel* ImportPanel = nullptr;
    Tmkrt_TorgNames* TorgNames = nullptr;
};

class Tmkrt_DrugsPanel : public TmkS_CustomFormPanel {
public:
    explicit Tmkrt_DrugsPanel(vcl::TWinControl* owner);
    ~Tmkrt_DrugsPanel() override;
    // The catalogue's command: shown and captioned, 800 by 600 centred over its owner, the tree with the
    // pictures loaded over the server; the login is named in the import's lock.
    void Open(remote::TCustomRemoteServer* server, const std::string& login, vcl::TCustomImageList* images);
    TmySQL_Work& Work() { return *work_; }
    Tmkrt_DrugsFrame* Frame = nullptr;

private:
    std::unique_ptr<TmySQL_Work> work_;
};

// "Справочник лекарственных средств" of the catalogue: its drug panel (made at the first opening, owned
// by the catalogue and living as long as it does) opened over the server.
Tmkrt_DrugsPanel& OpenDrugReference(vcl::TWinControl& catalogue, remote::TCustomRemoteServer* server,
                                    const std::string& login, vcl::TCustomImageList* images);

} // namespace common
