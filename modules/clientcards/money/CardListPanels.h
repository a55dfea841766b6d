#pragma once
// The other list panels of the client card: the active directions of a card, its deleted documents, the
// recommendation templates, the drug prescriptions of a journal entry and the work plans of a card.

#include "modules/clientcards/money/ListPanel.h"

#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace vcl {
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace data {
class TDataSource;
}

namespace common {
class TmkCompMenuTree;
class TmySQL_Work;
} // namespace common

namespace clientcards {
class Tfr_newrec;
class Tfruser_ConfermNaprav;
class Tfruser_EditNaprav;
} // namespace clientcards

namespace clientcards {

// The open directions (referrals) of a card; a direction closed by a document is struck out.
class Tmkrt_ActiveNapravlenieList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ActiveNapravlenieList(vcl::TWinControl* owner);
    ~Tmkrt_ActiveNapravlenieList() override;
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinic(const std::string& v) { idGlobalClinic_ = v; }
    void SetIdDoctor(int v) { idDoctor_ = v; }
    void SetHasActive(bool v) { hasActive_ = v; }
    bool HasActive() const { return hasActive_; }
    int IdDoctor() const { return idDoctor_; }
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int) override {}
    // The count of the card's active directions (0 when it cannot be read); sets the flag.
    int LoadCountActive();
    void GetCellParams(vcl::TColumnEh* column, vcl::TFont& font, vcl::TColor& background);
    void GridDblClick();
    // The closing editor prepared on the edit panel (nothing opens it).
    Tfruser_ConfermNaprav* Editor = nullptr;

private:
    std::string idKart_, idGlobalClinic_;
    int idDoctor_ = 0;
    bool hasActive_ = false;
    std::unique_ptr<data::TClientDataSet> doctors_;
};

// The directions made from one visit document (a page of the document editor), over its header row; a new
// one is open (state 1), by the user's doctor as operator and opening doctor.
class Tmkrt_NapravlenieList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_NapravlenieList(vcl::TWinControl* owner);
    ~Tmkrt_NapravlenieList() override;
    void SetIdDoctor(int v) { idDoctor_ = v; }
    data::TDataSource& HeaderSource() { return *header_; }
    data::TClientDataSet& Kinds() { return *kinds_; }
    data::TClientDataSet& Doctors() { return *doctors_; }
    // The header row's values ("" when they cannot be read).
    std::string GetIdGlobalClinic() const;
    std::string GetDocumCode() const;
    std::string GetGlDocumCode() const;
    void LoadReferenceLists();
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    // A key released in the kind look-up: F3 is refused here.
    void KindKeyUp(int key);
    Tfruser_EditNaprav* Editor = nullptr;

private:
    std::string Header(const char* field) const;
    int idDoctor_ = 0;
    std::unique_ptr<data::TDataSource> header_;
    std::unique_ptr<data::TClientDataSet> kinds_, doctors_;
};

// The deleted documents of a card, in the columns the database gives.
class Tmkrt_DelletedDocuments : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_DelletedDocuments(vcl::TWinControl* owner);
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinic(const std::string& v) { idGlobalClinic_ = v; }
    void SetupGrid() override { common::Tfr_listSystemModuls::SetupGrid(); }
    void PrepareLoadSQL() override;

private:
    std::string idKart_, idGlobalClinic_;
};

// The recommendation templates: a new one belongs to the current clinic and the worker's doctor and is
// not a personal template.
class Tmkrt_ActiveShabloneRecomendationsList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ActiveShabloneRecomendationsList(vcl::TWinControl* owner);
    int IdDoctor = 0; // the SQL worker's doctor
    Tfr_newrec* Editor = nullptr;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    // The mark of the SGS cell of the current row: true for a personal template.
    bool MarkShown() const;
};

// The drug prescriptions of a card; new ones go into the document of the selected journal entry. Whether
// one may still be changed is the database's answer for each attempt.
class Tmkrt_ListPrescriptions : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ListPrescriptions(vcl::TWinControl* owner);
    ~Tmkrt_ListPrescriptions() override;
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinic(const std::string& v) { idGlobalClinic_ = v; }
    void SetHronoCode(const std::string& v) { hronoCode_ = v; }
    void SetDocumCode(const std::string& v) { documCode_ = v; }
    const std::string& HronoCode() const { return hronoCode_; }
    vcl::TPopupMenu* PopupMenu;
    // The reference sets of the editor: drugs, doctors, urgency kinds, times relative to feeding.
    data::TClientDataSet& Drugs() { return *drugs_; }
    data::TClientDataSet& Doctors() { return *doctors_; }
    data::TClientDataSet& Urgency() { return *urgency_; }
    data::TClientDataSet& Feeding() { return *feeding_; }

    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    void LoadReferenceLists();
    bool CanChangePrescription();
    void IssuePrescription();
    void MenuClick(int tag);
    // The "issued" mark of the SGS cell of the current row.
    bool MarkShown() const;

private:
    std::string idKart_, idGlobalClinic_, hronoCode_, documCode_;
    std::unique_ptr<data::TClientDataSet> drugs_, doctors_, urgency_, feeding_;
};

// The work plans of a card with the card's records to reception. Entries of a card of another clinic are
// listed but neither added, edited nor deleted.
class Tmkrt_PlansList : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_PlansList(vcl::TWinControl* owner);
    void SetIdKart(const std::string& v) { idKart_ = v; }
    void SetIdGlobalClinicKart(const std::string& v) { cardClinic_ = v; }
    void SetIdGlobalClinic(const std::string& v) { clinic_ = v; }
    void SetIdDoctor(int v) { idDoctor_ = v; }
    void SetCurrentPlan(const std::string& v) { currentPlan_ = v; }
    const std::string& CurrentPlan() const { return currentPlan_; }
    // The login whose group the rights are checked for.
    std::string Login;
    // The plan group the next new entry starts from (the chooser's item).
    std::string PlanGroup;
    // Called with the new call's dialog before it is shown modally (its OK gives the call key).
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void EditRecord(int mode) override;
    void AfterInsertSaved() override;
    void AfterEditSaved() override;
    void ApplyRights();
    void DeletePlan();
    void UpdatePlanNow();
    std::string GetAuthorUserId();
    void RegisterCall();
    // A click on a cell: the closing column of a row with a plan registers a call.
    void CellClick(vcl::TColumnEh* column);
    void GetCellParams(vcl::TColumnEh* column, vcl::TFont& font, vcl::TColor& background);

private:
    bool OwnCard(const char* refusal);
    void SendRefresh();
    std::string idKart_, cardClinic_, clinic_, currentPlan_;
    int idDoctor_ = 0;
};

// The chooser "Добавить план": the plan groups of a clinic as a menu tree; a click on one starts a new entry.
class TActiveVariantPlansPanel : public common::TmkS_CustomFormPanel {
public:
    explicit TActiveVariantPlansPanel(vcl::TWinControl* owner);
    ~TActiveVariantPlansPanel() override;
    common::TmySQL_Work& SqlWork() { return *sql_; }
    common::TmkCompMenuTree& Tree() { return *tree_; }
    void SetIdGlobalClinic(const std::string& v) { clinic_ = v; }
    void LoadPlanGroups();

private:
    std::unique_ptr<common::TmySQL_Work> sql_;
    common::TmkCompMenuTree* tree_;
    std::string clinic_;
};

// The work plans with their chooser: "Новый" opens the chooser, a chosen group starts the new entry.
class TActivePlansPanel : public TListPanel<Tmkrt_PlansList> {
public:
    explicit TActivePlansPanel(vcl::TWinControl* owner);
    TActiveVariantPlansPanel& Variants() { return *variants_; }
    void SetIdDoctor(int v);
    void AddPlanClick();
    void VariantTreeClick();

private:
    TActiveVariantPlansPanel* variants_;
    int idDoctor_ = 0;
};

using TActiveNapravPanel = TListPanel<Tmkrt_ActiveNapravlenieList>;
using TPanel_DelletedDocuments = TListPanel<Tmkrt_DelletedDocuments>;
using TActiveShabloneRecomPanel = TListPanel<Tmkrt_ActiveShabloneRecomendationsList>;
using TPanel_PrescriptionForm = TListPanel<Tmkrt_ListPrescriptions>;

} // namespace clientcards
