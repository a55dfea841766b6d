#pragma once
// The visit document object: one document of an animal card while it is created or edited. It holds the
// header row (repl_hh_history_documents) and the data row of the kind's own table, the kind's parameters,
// the lists of the header editors, the pages built from the kind's stored layouts (left menu of groups and
// page items, one tab sheet per page, the page's stream read into a scrollable panel and bound to the data
// row and the kind's reference books) and the services and bills tabs. Saving writes both rows through
// batches of the per-table procedures (TSQL_Work.h).
//
// Every database step catches its own failure and shows it with the step's name; the next step still runs.

#include "vcl/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TControl;
class TFrame;
class TGroupBarItem;
class TPageControl;
class TPanel;
class TRzGroupBar;
class TRzLabel;
class TTabSheet;
class TWinControl;
} // namespace vcl
namespace common {
class TDocSpravochniks;
class TmySQL_Work;
class Tfr_printWebForm;
} // namespace common

namespace clientcards {

class IDocumentServices;
class IDocumentBills;
class IDocumentDirections;

// The vertical scroll bar of a layout page: its change moves the page's inner panel.
class TPageScrollBar : public vcl::TCustomControl {
public:
    explicit TPageScrollBar(vcl::TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetMin(int v) { min_ = v; }
    void SetMax(int v) { max_ = v; }
    // Kept inside Min..Max; a change fires OnChange.
    void SetPosition(int v);
    int SmallChange = 10;
    int LargeChange = 50;
    vcl::TNotifyEvent OnChange;

private:
    int min_ = 0, max_ = 100, position_ = 0;
};
class IInputAssistant;
class Tmkrt_Document;
class Tfr_Bolvanka;
class TmkDirectionsForm;

// One page of a document: a stored layout page (Kind 0) or a section page (Kind 1 to 7).
class Tmkrt_DocumentPage {
public:
    std::string Caption;
    std::string Code; // the layout row's idf, or the section code
    vcl::TControl* Frame = nullptr;
    vcl::TTabSheet* TabSheet = nullptr;
    int Kind = 0;
    int EmptyCount = 0; // empty required controls at the last marking
    vcl::TPanel* OuterPanel = nullptr;
    TPageScrollBar* ScrollBar = nullptr;
    vcl::TPanel* InnerPanel = nullptr; // the root the stream is read into
    vcl::TGroupBarItem* MenuItem = nullptr;
    int Index = 0;

    // The tab sheet (tag: the page's index) with the outer panel, the scroll bar and the inner panel; the
    // panels are placed when the page has a layout.
    void AddSheet(vcl::TPageControl& pages);
    // Scroll bar after a resize of the outer panel: shown while the inner panel is higher.
    void UpdateScrollBar();
};

class Tmkrt_DocumentPages {
public:
    std::vector<std::string> RequiredNames;
    Tmkrt_DocumentPage& Add();
    int Count() const { return static_cast<int>(pages_.size()); }
    Tmkrt_DocumentPage& GetItem(int index) const { return *pages_.at(static_cast<std::size_t>(index)); }
    // Colours the empty required editors of the layout pages and marks their tabs and menu items.
    void MarkRequiredFields();

private:
    std::vector<std::unique_ptr<Tmkrt_DocumentPage>> pages_;
};

// A reference book bound to fields of the kind: 0 a table book, 1 a user-value book.
class Tmkrt_Document_Spravochnik {
public:
    Tmkrt_Document_Spravochnik();
    ~Tmkrt_Document_Spravochnik();
    std::string Name; // its number 1, 2, ... as text
    std::string Key;  // HH_SPR or IDSPR
    int SprType = 0;
    std::string TableName;
    std::unique_ptr<data::TClientDataSet> Data;
    std::unique_ptr<data::TDataSource> Source;
};

class Tmkrt_Document_Spravochniks {
public:
    Tmkrt_Document_Spravochnik& Add(const std::string& name);
    Tmkrt_Document_Spravochnik* Find(int type, const std::string& key) const;
    int Count() const { return static_cast<int>(items_.size()); }
    Tmkrt_Document_Spravochnik& Items(int i) const { return *items_.at(static_cast<std::size_t>(i)); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<Tmkrt_Document_Spravochnik>> items_;
};

// The catalogue page editor of second-version kinds, as far as the document reaches it: the same
// reference books in the same order, and the steps by which the document fills and starts it
// (common::Tmkrt_CatalogEditDocumenta through DocumentCatalogue.h).
class IDocumentCatalogue {
public:
    virtual ~IDocumentCatalogue() = default;
    virtual common::TDocSpravochniks& Spravochniks() = 0;
    virtual void Show() = 0;
    virtual void SetHhDocCode(const std::string& kind) = 0;
    virtual common::TmySQL_Work& SqlWork() = 0;
    // The data source of the document's data row (the page set's hidden grid).
    virtual void SetDataSource(data::TDataSource* source) = 0;
    virtual void SetGlDocumCode(const std::string& code) = 0;
    virtual void LoadPages() = 0;
    virtual void SetWebForm(common::Tfr_printWebForm* form) = 0;
    virtual void AddMenuGroup(const std::string& code, const std::string& caption) = 0;
    virtual void AddMenuItem(const std::string& parent, const std::string& code, const std::string& caption) = 0;
    virtual void SetHeaderDataSet(data::TDataSet* header) = 0;
    virtual void OpenDefaultPage() = 0;
};

class Tmkrt_Document : public vcl::TComponent {
public:
    explicit Tmkrt_Document(vcl::TComponent* owner);
    ~Tmkrt_Document() override;

    // ---- parameters the card sets
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void SetLogin(const std::string& login) { Login = login; }
    void SetParamFlag(unsigned char flag) { ParamFlag = flag; }
    std::string DocKind;
    std::string DocumCode;
    std::string ParentCode; // "XX": no parent
    std::string IdGlobalClinic;
    std::string IdKart;
    std::string KindGuid;
    int UserId = 0;
    std::string Login;
    int IdFilial = 0;
    int IdOperator = 0;
    unsigned char ParamFlag = 0;
    common::Tfr_printWebForm* WebForm = nullptr;
    IDocumentCatalogue* Catalogue = nullptr;

    // ---- kind parameters (NULL flags count as off)
    bool H_DIAGNOS = false, h_ExecProcedures = false, h_PlanDiagnost = false, H_NAPRAV = false, H_USLUG = false,
         H_BILLS = false, H_RECOMEND = false, H_VACTIN = false, H_MONITORS = false, H_CONTROL_DIAG = false,
         H_RECOMKORM = false, H_CONTROL = false;
    std::string TableName; // without "repl_"
    bool SheetWait = false;
    int FormVersion = 1;

    // ---- rows, lists, pages
    data::TClientDataSet& HeaderData() { return *headerData_; }
    data::TClientDataSet& DocumentData() { return *documentData_; }
    data::TClientDataSet& DoctorsList() { return *lists_[0]; }
    data::TClientDataSet& CaseStateList() { return *lists_[1]; }
    data::TClientDataSet& PrognosList() { return *lists_[2]; }
    data::TClientDataSet& SpecialList() { return *lists_[3]; }
    data::TDataSource* GetHeaderSource() { return headerSource_.get(); }
    data::TDataSource* GetDoctorsSource() { return listSources_[0].get(); }
    data::TDataSource* GetCaseStateSource() { return listSources_[1].get(); }
    data::TDataSource* GetPrognosSource() { return listSources_[2].get(); }
    data::TDataSource* GetSpecialSource() { return listSources_[3].get(); }
    data::TDataSource* GetDataSource() { return documentSource_.get(); }
    common::TmySQL_Work& SqlWork() { return *sqlWork_; }
    Tmkrt_DocumentPages& Pages() { return pages_; }
    Tmkrt_Document_Spravochniks& Spravochniks() { return spravochniks_; }
    std::vector<std::string>& RequiredFields() { return requiredFields_; }
    vcl::TPageControl* PageControl() const { return pageControl_; }
    // The page host: the document's blank (its left menu of groups and page items and the caption label of
    // its strip) with the page control beside the menu.
    vcl::TFrame* PageHost() const { return pageHost_; }
    Tfr_Bolvanka* Blank() const { return blank_; }
    vcl::TRzGroupBar* GroupBar() const { return groupBar_; }
    vcl::TRzLabel* CaptionLabel() const { return captionLabel_; }
    IDocumentServices* ServicesFrame() const { return services_.get(); }
    IDocumentBills* BillsFrame() const { return bills_.get(); }
    IInputAssistant* InputAssistant() const { return assistant_.get(); }

    std::string GetGlDocumCode();

    // ---- operations
    void NewDocument();
    void OpenDocument();
    std::string ChooseDocumentType();
    std::string fn_get_hh_doc_code();
    int GetUserId();
    void LoadHeaderLookups();

    // pages from stored layouts
    void LoadConteiner_oldSystem_Document();
    void Load_Left_Menu_of_Document();
    // The sections the kind's flags switch on (Tmkrt_DocumentSections.cpp), each in its own guard; the
    // services and bills frames are loaded only with H_USLUG / H_BILLS.
    void Load_Dopolnitelnoe_menu();
    // Second-version kinds: the catalogue page set filled, started and given the sections.
    void LoadConteiner_newSystem_Document();
    IDocumentDirections* DirectionsList() const { return directions_.get(); }
    IDocumentDirections* SetDirectionsList(std::unique_ptr<IDocumentDirections> list);
    // The hidden panel of the directions ready for closing on the page host (600 by 400, centred), made
    // with the pages of a first-version layout; CheckDirectionsForClose (the end of Save) shows it when
    // directions of the document are ready to be closed.
    void CreateDirectionsForm();
    TmkDirectionsForm* DirectionsForm() const { return directionsForm_; }
    bool CheckDirectionsForClose();
    void LoadSpravochniks();
    void CloseSpravochniks();
    // The key and type of the field's reference book (key empty and type 0 without a setting).
    void GetFieldSpravochnik(const std::string& kind, const std::string& field, std::string& key, int& type);
    std::string GetTableName(int number);
    void BindLayoutControls(vcl::TWinControl& root);
    void BindLayoutControl(vcl::TComponent& component);
    void LoadListObyzFields();
    bool HasEmptyRequiredFields();
    bool IsRequiredField(const std::string& name);
    void PageItemClick(vcl::TObject* item);
    void PagesChange(vcl::TObject* sender);
    void LookupKeyUp(vcl::TObject* sender, int& key, unsigned shift);
    void MemoMouseUp(vcl::TObject* sender, int button, unsigned shift, int x, int y);
    void OpenReferenceBookEditor(const std::string& book);

    // saving
    void Save();
    void PostAndSave();
    void SaveButtonClick(vcl::TObject*) { PostAndSave(); }
    // Writes the header row (mode 1 insert, 2 update); false when its batch failed.
    bool Make_History_sql_Code(int mode);
    bool SaveDataRow(int mode);
    // Executes one batch; on failure offers to save it to a file ("sq_err.sql") and gives false.
    bool ExecBatch(const std::string& batch);
    bool CheckDiagnoses();

private:
    void LoadHistoryDataset();
    void pr_load_idoperator_idclinic();
    std::string fn_get_new_docum_code();
    void pr_load_current_history_documents();
    void pr_load_universal_document(const std::string& clinic, const std::string& number);
    void BuildPages();
    void ReadPageLayout(Tmkrt_DocumentPage& page, const std::string& layout);
    void FillComboItems(vcl::TComponent& combo, const std::string& field);
    // Opens a query on a dataset under "ds" + name after asking the server for the provider.
    void OpenProvided(data::TClientDataSet& dataSet, const std::string& name, const std::string& batch);

    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    common::TmySQL_Work* sqlWork_ = nullptr;
    std::unique_ptr<data::TClientDataSet> headerData_, documentData_;
    std::unique_ptr<data::TDataSource> headerSource_, documentSource_;
    std::unique_ptr<data::TClientDataSet> lists_[4];
    std::unique_ptr<data::TDataSource> listSources_[4];
    Tmkrt_DocumentPages pages_;
    Tmkrt_Document_Spravochniks spravochniks_;
    std::vector<std::string> requiredFields_;
    vcl::TFrame* pageHost_ = nullptr;
    Tfr_Bolvanka* blank_ = nullptr;
    TmkDirectionsForm* directionsForm_ = nullptr;
    vcl::TRzGroupBar* groupBar_ = nullptr;
    vcl::TRzLabel* captionLabel_ = nullptr;
    vcl::TPageControl* pageControl_ = nullptr;
    std::unique_ptr<IDocumentServices> services_;
    std::unique_ptr<IDocumentBills> bills_;
    std::unique_ptr<IDocumentDirections> directions_;
    std::unique_ptr<IInputAssistant> assistant_;
};

} // namespace clientcards
