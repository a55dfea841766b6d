#pragma once
// TmkTreeHistory: the documents journal of the client card, the tree of the selected animal's history.
// It loads the top level with one stored procedure (prsys_fn_tab_makehronologic_newVariant), builds one
// entry (TsHrono, TmkTreeHistoryItems.h) per node, has each entry load its children (LoadDetails), draws
// and colours the nodes, answers the card's questions about the selected node and attaches files to it.
//
// The card gives the connection, idgr, the clinic, the doctor and the image list before every load.
// A load asked while one runs (from a message let through by the progress window) is ignored. A base
// that is not the central one loads through the same procedure; the detail counts then use the clinic's
// own tables.

#include "modules/clientcards/card/TmkJournalPrints.h"
#include "modules/clientcards/card/TmkTreeHistoryItems.h"

#include "common/foundation/TmySQL_Work.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TForm;
class TPanel;
class TWinControl;
class TImageList;
class TCustomImageList;
} // namespace vcl
namespace common {
class Tfr_printWebForm;
class TmkS_CustomFormPanel;
class Tmknew_WebLink;
} // namespace common

namespace clientcards {

class TmkTreeSettings;

// A row's value by column name: texts empty, dates 0 and flags false when null.
std::string JournalRowText(data::TClientDataSet& ds, const char* name);
double JournalRowDate(data::TClientDataSet& ds, const char* name);
bool JournalRowFlag(data::TClientDataSet& ds, const char* name);

// The attached-files frame as the journal sees it: it takes the connection, a document code, its clinic
// and the central-base flag and loads the files of that document.
class IJournalFilesFrame {
public:
    virtual ~IJournalFilesFrame() = default;
    virtual void LoadFilesOfDocument(remote::TCustomRemoteServer* server, const std::string& documCode,
                                     const std::string& clinicId, bool central) = 0;
};

class TmkTreeHistory : public common::TmkSTreeHistory {
public:
    static constexpr const char* kMoreNodes = "... Показать остальные узлы";

    // Creates the tree inside `panel` (filling it), read-only, short list on.
    explicit TmkTreeHistory(vcl::TWinControl* panel);
    ~TmkTreeHistory() override;

    // ---- set by the card
    std::string _self_idglobal_clinic;
    std::string _self_iddoctor;
    std::string _id_ambulator_karta;
    std::string idgr;
    bool isTopOnly = true;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    // The card's document edit panel and its journal mode.
    common::TmkS_CustomFormPanel* EditPanel = nullptr;
    bool JournalMode = false;

    // ---- owned
    common::TmySQL_Work& SqlWork() { return *sqlWork_; }
    TmkTreeSettings& Settings() { return *settings_; }
    TsHronoces& Hronoces() { return hronoces_; }
    // The print window with its print frame and the link client belong to the journal's prints.
    TmkJournalPrints& Prints() { return *prints_; }
    vcl::TForm* PrintWindow() { return &prints_->PrintWindow(); }
    common::Tfr_printWebForm* PrintForm() { return &prints_->PrintForm(); }
    common::Tmknew_WebLink* LinkClient() { return &prints_->LinkClient(); }

    TPlanWorks PlanWorks{this};
    TVisit_1sts Visits1st{this};
    TVisit_2nds Visits2nd{this};
    TCalls Calls{this};
    TVysovs Vysovs{this};
    TmkDocuments Documents{this};
    TmkGrServices GrServices{this};
    TmkGrBills GrBills{this};
    TmkGrFiles GrFiles{this};
    TmkGrRecomendations GrRecomendations{this};
    TmkGrReferrals GrReferrals{this};
    TmkGrRecepts GrRecepts{this};
    TStatRGuests StatRGuests{this};
    TStatRInfs StatRInfs{this};
    TStatRVyps StatRVyps{this};
    TLabReestrs LabReestrs{this};
    TLabNapravs LabNapravs{this};
    TmkGrLabResults GrLabResults{this};
    TmkGrLabInputs GrLabInputs{this};
    TmkLabResults LabResults{this};
    TmkRecordToPriems RecordsToPriem{this};

    // ---- the load
    void Load_Hronoses_Events();
    bool Loading() const { return loading_; }
    void LoadLinkSettings();
    // "select [dbo].[aaa_fn_isglobal]();" through SqlWork; a failure shows its error question, false.
    bool IsCentralDatabase();

    // ---- the selected node
    TsHrono* sHronoSelected() const;
    void prsys_SelectNodeByDocumentCode(const std::string& code);
    std::string GetGlobalCodeOfNode() const;
    std::string GetLabTemplateOfNode() const;
    std::string GetLabServiceOfNode() const;
    bool CanPrintNode() const;
    bool NodeHasBill() const;
    // The selected entry as the views and prints read it (none: no node, or a node without an entry).
    std::optional<TJournalNode> SelectedJournalNode();

    // ---- views and prints of the selected node (TmkJournalPrints)
    std::string fn_get_html_ofNode();
    void PrintDocument();
    void PrintBill();
    void PrintActBill();
    void PrintNorms();
    void PrintOpenWeb();
    void PrintListDirections();
    std::string prsys_get_json_result(const std::string& reply);
    std::string GetPetGroupEmails();

    // Shows `panel` and has the files frame load the files of the selected node, or hides the panel.
    void SeeListFiles(vcl::TWinControl* panel, IJournalFilesFrame* frame);
    // Attaches chosen files to the selected node and reloads.
    void AddFiles();

    // The colours of a node before it is painted (bound to the tree's own drawing).
    void DrawNode(vcl::TTreeNode* node, unsigned state, bool& defaultDraw);
    // Whether the clinic of an entry's item is the user's (GUID texts compared without braces and case).
    bool IsOwnClinic(const std::string& clinic) const;

    // ---- the detail queries (TmkTreeHistoryDetails.cpp)
    // Opens a batch on a client dataset of its own on provider "ds" + name (made by the server); raises
    // when it cannot be opened.
    std::unique_ptr<data::TClientDataSet> OpenDetailQuery(const std::string& name, const std::string& batch);
    // The one number of a count batch; raises when it cannot be read.
    int CountQuery(const std::string& name, const std::string& batch);

private:
    void FillTopLevelRow(data::TClientDataSet& ds, bool central);
    // Gives the prints the tree's context and the selected node.
    TmkJournalPrints& SyncPrints();
    common::TmySQL_Work* sqlWork_;
    TmkTreeSettings* settings_;
    TsHronoces hronoces_{this};
    std::unique_ptr<TmkJournalPrints> prints_;
    bool loading_ = false;
};

} // namespace clientcards
