#pragma once
// The clinic's synonyms of the names suppliers give materials, and the link of a material to a unit:
// - TmkFramePanel: a small floating panel with a caption bar and a close button over a content area.
// - Tfr_sinons: resolves unmatched invoice names, each to a material of the clinic (a synonym is stored)
//   or as a new material of the invoice's name; one open row blocks the whole save.
// - Tfr_svyska_link: one material-unit link with its sale price (a point as decimal separator).
// - Tfr_List_sp_sinonims: the clinic's material synonyms; one whose material is gone is red; Delete asks.
// - TListSprEdism with its edit frame Tfr_spLinkEdism in the pop-up TmkPanel_SprEdismer: the unit synonyms.
// Every text goes into the batches as an N'...' literal with the quotes doubled.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace common {
class TmySQL_Work;
}
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TMemo;
class TProgressBar;
class TRzButton;
class TRzLabel;
class TRzPanel;
class TcxDBLookupComboBox;
class TcxDBTextEdit;
} // namespace vcl

namespace storeroom {

class TmkFramePanel : public vcl::TFrame {
public:
    explicit TmkFramePanel(vcl::TComponent* owner);
    bool PanelVisible = false;
    // Stores the flag and shows or hides the host control.
    void SetPanelVisible(bool value);
    vcl::TRzPanel* rzEditPanel;
    vcl::TRzPanel* RzPanel60;
    vcl::TRzLabel* frzCaptionLabel;
    vcl::TRzButton* rzBackGroundBrnClose;
    vcl::TRzPanel* rzDocCont;

protected:
    static const vcl::TMethodTable<TmkFramePanel>& Methods();
    void CloseClick(vcl::TObject*);
};

class Tfr_sinons : public vcl::TFrame {
public:
    explicit Tfr_sinons(vcl::TComponent* owner);
    ~Tfr_sinons() override;
    void SetServer(remote::TCustomRemoteServer* server);
    std::string Clinic;
    std::vector<std::string> LogLines; // newest first
    common::TmySQL_Work* SQLWork;
    data::TClientDataSet* clListSinon;
    data::TClientDataSet* clSpMaatss;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzPanel* pnlButtons;
    vcl::TRzPanel* pnlSearch;
    vcl::TRzLabel* lbSearchName;
    vcl::TEdit* edSearch;
    vcl::TDBGridEh* grFound;
    vcl::TProgressBar* pbSave;
    vcl::TRzPanel* pnlLog;
    TmkFramePanel* LogPanel;
    vcl::TMemo* mmLog;

    void CreateListDataSet();
    // Enter on a row: the search panel for its name.
    void OpenSearch();
    void Search(const std::string& text);
    // Enter in the found grid: the found material becomes the row's.
    void ChooseFound();
    void CloseSearch();
    void SelectAll(int how); // 1 all, 0 none, -1 inverted
    // "Сохранить": false (and nothing stored) while a row is neither chosen nor new.
    bool Save();
    void AddLog(const std::string& text);
    void ShowLog();

protected:
    static const vcl::TMethodTable<Tfr_sinons>& Methods();
    void btnSaveClick(vcl::TObject*) { Save(); }
    void btnCancelClick(vcl::TObject*);
    void btnLogClick(vcl::TObject*) { ShowLog(); }
    void miAllClick(vcl::TObject*) { SelectAll(1); }
    void miNoneClick(vcl::TObject*) { SelectAll(0); }
    void miInvertClick(vcl::TObject*) { SelectAll(-1); }
    void edSearchChange(vcl::TObject*);

private:
    remote::TCustomRemoteServer* server_ = nullptr;
};

class Tfr_svyska_link : public vcl::TFrame {
public:
    explicit Tfr_svyska_link(vcl::TComponent* owner);
    ~Tfr_svyska_link() override;
    void SetServer(remote::TCustomRemoteServer* server);
    std::string Clinic;
    common::TmySQL_Work* SQLWork;
    data::TClientDataSet* clDsD;
    data::TClientDataSet* clCategors;
    vcl::TcxDBLookupComboBox* cbCategor;
    vcl::TcxDBTextEdit* edPrice;
    void LoadCategories();
    void CreateLinkDataSet();
    std::string SaveBatch() const;
    // "Сохранить": false while no price is given.
    bool Save();

protected:
    static const vcl::TMethodTable<Tfr_svyska_link>& Methods();
    void btnSaveClick(vcl::TObject*) { Save(); }
    void btnCancelClick(vcl::TObject*);

private:
    remote::TCustomRemoteServer* server_ = nullptr;
};

class Tfr_List_sp_sinonims : public vcl::TFrame {
public:
    explicit Tfr_List_sp_sinonims(vcl::TComponent* owner);
    void SetServer(remote::TCustomRemoteServer* server);
    std::string Clinic;
    common::TmySQL_Work* SQLWork;
    data::TClientDataSet* clList;
    vcl::TDBGridEh* DBGridEh1;
    void LoadList();
    // The key Delete: asks, deletes the current synonym, reads the list again.
    void DeleteCurrent();

protected:
    static const vcl::TMethodTable<Tfr_List_sp_sinonims>& Methods();

private:
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom

namespace storeroom {

// The edit frame of a unit synonym: the invoice's name and the unit's name, bound to dsMainData.
class Tfr_spLinkEdism : public vcl::TFrame {
public:
    explicit Tfr_spLinkEdism(vcl::TComponent* owner);
    vcl::TcxDBTextEdit* edNakEdism;
    vcl::TcxDBTextEdit* edNEdism;
    void SetDataSource(data::TDataSource* source);
};

// The clinic's unit synonyms (xum_edism_sinonims), stored through the table's procedures.
class TListSprEdism : public common::Tfr_listSystemModuls {
public:
    explicit TListSprEdism(vcl::TWinControl* owner);
    void SetClinic(const std::string& clinic) { clinic_ = clinic; }
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    Tfr_spLinkEdism* EditFrame = nullptr;

private:
    std::string clinic_;
    bool inner_ = false;
    std::unique_ptr<data::TDataSource> editSource_;
};

class TmkPanel_SprEdismer : public common::TmkS_CustomFormPanel {
public:
    explicit TmkPanel_SprEdismer(vcl::TWinControl* owner);
    TListSprEdism* List = nullptr;
};

} // namespace storeroom
