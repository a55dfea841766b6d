#pragma once
// Tfr_CennikSEE ("Печать ценников"): price tags for the materials of a stock document or a hand-made
// list, laid out on report pages from the tag layout stored as a component stream ('CENNIC' in
// mk_blobparams, or per clinic in repl_mk_blobparams).
//
// Caller order: SetRemoteServer (also the executor's), Clinic, PerClinicLayout, DocumentCode (or
// EmptyList); LoadPriceCategories; LoadLabelLayout; LoadOrgInfo; LoadMaterials; show the form.
//
// The layout's components are used by their position in stream order: 0 the template report, 1 the
// printable area (its height is the page band's), 2 one tag, 3..11 and 13 labels (3 organisation, 4 name,
// 5 price, 7 manufacturer, 8 unit, 10 date, 13 code; 6, 9, 11 keep their captions), 12 an image, 14 a
// barcode (only with "Печатать штрих код"). Only the layout classes may be created from the stream
// (LayoutClasses()); a stream naming any other class is refused before anything of it is read.
//
// ShowTags: tag k goes to page (k - 1) div tags-per-page, row and column from its place on the page;
// each copy is named "qrLabel" + position + "_" + k; the pages' reports are joined into one composite
// report and previewed (print::SetReportPreviewHandler: the screen shows it modally, tests intercept).
// The list is edited locally only (nothing is written back), except the organisation name of the
// clinic, stored on Enter in its editor. The designed components are in Tfr_CennikSEE.vfm; the search
// panel and the executor are made in code.

#include "common/foundation/FormPanel.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace print {
class TQRCompositeReport;
class TQuickRep;
} // namespace print
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TCheckBox;
class TColumnEh;
class TComboBox;
class TDateTimePicker;
class TDBGridEh;
class TFont;
class TImageList;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TRzPanel;
class TcxTextEdit;
} // namespace vcl

namespace common {

class TmySQL_Work;
class Tmks_Edit;

// The material search panel of the price-tag frame (the panel carries no search of its own).
class TpanelFindMaterial : public TmkS_CustomFormPanel {
public:
    explicit TpanelFindMaterial(vcl::TWinControl* owner);
    Tmks_Edit* SearchEdit = nullptr; // "Поиск материала:"
};

class Tfr_CennikSEE : public vcl::TFrame {
public:
    // With a form as owner: the form takes the frame's size + 20 by + 30 and the caption "Печать ценников".
    explicit Tfr_CennikSEE(vcl::TComponent* owner);
    ~Tfr_CennikSEE() override;

    // The classes a stored layout may hold: panels, group boxes, reports, report labels, images, barcodes.
    static const std::vector<std::string>& LayoutClasses();

    // ---- state set by the caller
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    TmySQL_Work* SQLWork = nullptr; // owned component
    std::string Clinic;             // GUID text
    bool PerClinicLayout = false;
    std::string DocumentCode; // up to 50 characters
    bool EmptyList = false;

    // ---- operations
    void LoadPriceCategories();
    // Raises when the layout row is missing or unreadable (also when it names another class).
    void LoadLabelLayout();
    // Raises on failure.
    void LoadOrgInfo();
    void LoadOrgNameForPrices() { LoadOrgInfo(); }
    void LoadMaterials();
    void ShowTags();
    void ShowTemplate();
    // Enter in cxNameOrg: the name is used and stored for the current clinic (errors ignored).
    void StoreOrgName();
    // The grid's pop-up commands.
    void FillEmptyMakers();
    void FillAllMakers();
    void FillEmptyCounts();
    void PickMaterials(); // "Подобрать материалы"
    void ShowFindPanel(); // "Подбор"
    // Delete in the grid: the current row leaves the list.
    void DeleteCurrentRow();

    // ---- derived state
    const std::string& OrgName() const { return orgName_; }
    const std::string& DateText() const { return dateText_; }
    const std::vector<std::string>& CategoryIds() const { return categoryIds_; }
    int TagWidth() const { return tagWidth_; }
    int TagHeight() const { return tagHeight_; }
    int TagsPerRow() const { return tagsPerRow_; }
    int RowsPerPage() const { return rowsPerPage_; }
    int TagsPerPage() const { return tagsPerRow_ * rowsPerPage_; }
    int TotalTags() const { return totalTags_; }
    int PageCount() const { return pageCount_; }
    const std::vector<print::TQuickRep*>& PageReports() const { return pageReports_; }

    // ---- the form
    vcl::TButton* btnShowTemplate = nullptr; // "Посмотреть шаблон"
    vcl::TButton* btnShowTags = nullptr;     // "Посмотреть ценники"
    vcl::TDateTimePicker* dtDate = nullptr;  // "Дата: ", today by default
    vcl::TCheckBox* chkOrgFromField = nullptr;
    vcl::TcxTextEdit* cxNameOrg = nullptr;
    vcl::TCheckBox* chkBarcode = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzPanel* rzPanCont = nullptr; // the layout, hidden
    vcl::TComboBox* cbCategor = nullptr;
    vcl::TButton* btnRefresh = nullptr; // "Обновить"
    vcl::TButton* btnPick = nullptr;    // "Подбор"
    vcl::TPopupMenu* pmGrid = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    print::TQRCompositeReport* QRCompositeReport1 = nullptr;
    TpanelFindMaterial* panelFindMaterial = nullptr;
    data::TClientDataSet& clListEtik() { return *list_; }
    data::TClientDataSet& clTMP() { return *tmp_; }

    // handlers bound by the form file
    void btnShowTemplateClick(vcl::TObject* Sender);
    void btnShowTagsClick(vcl::TObject* Sender);
    void btnRefreshClick(vcl::TObject* Sender);
    void btnPickClick(vcl::TObject* Sender);
    void cxNameOrgKeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void DBGridEh1GetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                vcl::TColor& Background, unsigned State);
    void DBGridEh1KeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
    void miEmptyMakersClick(vcl::TObject* Sender);
    void miAllMakersClick(vcl::TObject* Sender);
    void miEmptyCountsClick(vcl::TObject* Sender);
    void miPickClick(vcl::TObject* Sender);
    static const vcl::TMethodTable<Tfr_CennikSEE>& Methods();

private:
    void PlaceTag(int k);
    void FreePages();
    void Open(data::TClientDataSet& ds, const std::string& name, const std::string& text);
    void FillMakersWhere(bool onlyEmpty);

    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    data::TClientDataSet* list_ = nullptr; // the form's clListEtik
    data::TClientDataSet* tmp_ = nullptr;  // the form's clTMP
    std::unique_ptr<data::TClientDataSet> work_;
    std::vector<std::string> categoryIds_;
    std::vector<vcl::TComponent*> layout_;
    std::vector<std::unique_ptr<vcl::TForm>> pageForms_;
    std::vector<print::TQuickRep*> pageReports_;
    std::string orgName_, dateText_;
    int tagWidth_ = 0, tagHeight_ = 0, tagsPerRow_ = 0, rowsPerPage_ = 0, totalTags_ = 0, pageCount_ = 0;
};

} // namespace common
