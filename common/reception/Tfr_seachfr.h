#pragma once
// Tfr_seachfr: the catalogue's search tab. Three floating criteria panels (animal cards, documents,
// laboratory; one shown at a time, switched by the header's three switches) over one result grid. Every
// query runs on the outside client-search server "seekhost.coSeekHost", which the frame opens itself
// (ConnectFindServer); a card opens over the module's own connection.
//
// The host's calling order: create on the tab, SetRemoteServer (the module connection), ConnectFindServer,
// Login and Password, LoadSettings.
//
// The card search has two versions, chosen by prsys_reception_find_settings' VersionFind:
//   1  a SELECT over repl_V_VV_SEARCHPACIENTA with one condition per filled field, in the fields' order
//      (the two state check boxes after the discount code); "*" becomes "%", and so do the pet name's
//      blanks; no condition at all runs nothing and leaves the grid without columns
//   2  a JSON object of 18 members (lower-case names) handed to prsys_reception_find; always runs.
//      The typed texts are JSON-escaped before they go into the object (a quote or a backslash would
//      otherwise break the document or add members), then the whole text is a T-SQL literal.
// Every typed text goes into a statement as a literal with single quotes doubled. The laboratory search
// ends its period with the day's end ("yyyymmdd 23:59:59.996").
//
// A double click on a row opens its card through clientcards' KartaSee_Global ("R003"); a card of the
// preliminary base only says "Это предварительная карта!!!". Failures of the opening are silent.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
class TDCOMConnection;
} // namespace remote
namespace vcl {
class TDBGridEh;
class TColumnEh;
class TRzPanel;
class TRzLabel;
class TRzEdit;
class TRzButton;
class TCheckBox;
class TImage;
class TImageList;
class TcxDateEdit;
class TcxDBLookupComboBox;
class TClientDataSetComponent;
class TDataSourceComponent;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_seachfr : public vcl::TFrame {
public:
    static constexpr const char* kFindServerName = "seekhost.coSeekHost";
    static constexpr const char* kFindServerGuid = "{C46F9A49-7812-44C2-8FFA-29796417D9AA}";
    static constexpr unsigned kRetryDelayMs = 2000;
    // Row backgrounds: own clinic odd / even, another clinic odd / even.
    static constexpr vcl::TColor kOwnEven = static_cast<vcl::TColor>(16572120);
    static constexpr vcl::TColor kOtherOdd = static_cast<vcl::TColor>(14211288);
    static constexpr vcl::TColor kOtherEven = static_cast<vcl::TColor>(11842740);

    explicit Tfr_seachfr(vcl::TComponent* owner);
    ~Tfr_seachfr() override;

    // ---- what the host sets
    remote::TCustomRemoteServer* RemoteServer() const { return moduleServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { moduleServer_ = server; }
    std::string Login;
    std::string Password;

    // ---- operations
    // Opens the find server (one retry after 2000 ms) and gives it the module connection's index.
    void ConnectFindServer();
    // Reads the search settings: the version and the check boxes.
    void LoadSettings();
    // 1 animal cards, 2 documents, 3 laboratory: the header switch of a kind.
    void SwitchKind(int kind);
    // The "Искать" of the current kind.
    void Search();
    // The double click on the current result row.
    void OpenCurrentCard();

    int Kind() const { return kind_; }
    int Version() const { return version_; }
    remote::TDCOMConnection& FindServer() const { return *findServer_; }
    TmySQL_Work& Worker() const { return *sqlWork_; }
    data::TClientDataSet& clResDataSF() const;

    // ---- statements of the current criteria
    // Version 1: the SELECT, empty without a condition.
    std::string CardStatement() const;
    // Version 2: the three-line batch.
    std::string CardJsonBatch() const;
    // The JSON object of version 2.
    std::string CardJson() const;
    // The document SELECT, empty without a condition.
    std::string DocumentStatement() const;
    std::string LaboratoryBatch() const;
    // A text as the inside of a JSON string (quote, backslash and control characters escaped).
    static std::string JsonEscaped(const std::string& text);

    // ---- designed components
    vcl::TRzPanel* sfPets;
    vcl::TRzPanel* sfDocs;
    vcl::TRzPanel* sfLabor;
    vcl::TRzPanel* sfResult;
    vcl::TRzPanel* hdPets;
    vcl::TRzPanel* hdDocs;
    vcl::TRzPanel* hdLabor;
    vcl::TImage* imClosePets;
    vcl::TImage* imCloseDocs;
    vcl::TImage* imCloseLabor;
    vcl::TImage* swPets;  // header switches with their labels
    vcl::TImage* swDocs;
    vcl::TImage* swLabor;
    vcl::TRzLabel* lbSwPets;
    vcl::TRzLabel* lbSwDocs;
    vcl::TRzLabel* lbSwLabor;
    vcl::TRzEdit* RzEdit1;
    vcl::TRzEdit* RzEdit2;
    vcl::TRzEdit* RzFamil;
    vcl::TRzEdit* RzAdress;
    vcl::TRzEdit* RzPhone;
    vcl::TRzEdit* RzUNI;
    vcl::TRzEdit* RzShortName;
    vcl::TRzEdit* RzVid_name;
    vcl::TRzEdit* RzPoroda_name;
    vcl::TRzEdit* RzOldKartID;
    vcl::TRzEdit* rzIDClienta;
    vcl::TRzEdit* RzLVRACH;
    vcl::TCheckBox* rzCH_Live;
    vcl::TCheckBox* rzCH_GO;
    vcl::TCheckBox* CheckisSeePetCards;
    vcl::TCheckBox* CheckisSeePredCards;
    vcl::TCheckBox* CheckisSeeLabCards;
    vcl::TRzButton* RzButton1;
    vcl::TRzEdit* d_NomDoc;
    vcl::TcxDBLookupComboBox* d_DocId;
    vcl::TcxDateEdit* d_DB;
    vcl::TcxDateEdit* d_DE;
    vcl::TRzButton* RzButton4;
    vcl::TRzEdit* rzLabtxDoctor;
    vcl::TRzEdit* rzLabtxTel;
    vcl::TRzEdit* rzLabtxEmail;
    vcl::TRzEdit* rzLabtxVladel;
    vcl::TRzEdit* rzLabtxShortName;
    vcl::TRzEdit* rzLabtxPetVid;
    vcl::TRzEdit* rzLabtxPetPoroda;
    vcl::TRzEdit* rzLabID;
    vcl::TcxDateEdit* cxDateEdit1;
    vcl::TcxDateEdit* cxDateEdit2;
    vcl::TRzButton* RzButton5;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TImageList* ImageList1;
    vcl::TClientDataSetComponent* clResDataSFComponent;
    vcl::TDataSourceComponent* dsResDataSF;
    vcl::TClientDataSetComponent* clListUSVwwwComponent;
    vcl::TDataSourceComponent* dsListUSVwww;

private:
    void ShowKindPanel(int kind);
    void ShowResult();
    void SearchCards();
    void SearchDocuments();
    void SearchLaboratory();
    void SetupCardColumns();
    void SetupDocumentColumns();
    void SetupLaboratoryColumns();
    void LoadDoctors();
    void RowBackground(vcl::TColor& background) const;
    void DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    void DragPanel(vcl::TRzPanel* panel);

    remote::TCustomRemoteServer* moduleServer_ = nullptr;
    std::unique_ptr<remote::TDCOMConnection> findServer_;
    std::unique_ptr<TmySQL_Work> sqlWork_;
    int kind_ = 1;
    int version_ = 0;
};

} // namespace common
