#pragma once
// The vaccinations page of a visit document: the document's own vaccination date and whether it was made
// elsewhere (header fields), the list of the vaccines given in the document, and the inline edit panel of
// one vaccination with its look-ups of vaccines and repeat intervals, the recent serial numbers of the
// chosen vaccine and the computed date of the next vaccination. Every row is written at once.

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBCheckBox;
class TDBComboBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBGridEh;
class TDBLookupComboBox;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_VactinNewSee : public vcl::TFrame {
public:
    // The interval whose next date is entered by hand.
    static constexpr const char* kManualInterval = "{2B11F5B3-FBDD-4823-9D1C-DD8FA0CFC9AE}";

    explicit Tfr_VactinNewSee(vcl::TComponent* owner);
    ~Tfr_VactinNewSee() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // Bound by the host to the document's header dataset (DOCUM_CODE, DTBEG, isleft, whomakeleft).
    data::TDataSource* dsDocInfo() const { return header_.get(); }

    void LoadVaccinations();
    void LoadVaccineList();
    void LoadIntervals();
    void LoadRecentSeries();
    void ShowEditPanel(bool show);
    void EditVaccineReferenceBook();

    // The toolbar and the edit panel's buttons.
    void AddClick();
    void EditClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    // The user picks serial number `index` of the choices: its expiry date goes into the edited row.
    void SerialChosen(int index);

    data::TClientDataSet& clListVCNewSee() { return *list_; }
    data::TClientDataSet& clVarVACNEW() { return *edit_; }
    data::TClientDataSet& clspVCNT() { return *vaccines_; }
    data::TClientDataSet& clspVariantooo() { return *intervals_; }
    const std::vector<std::string>& SerialDates() const { return serialDates_; }

    vcl::TPanel* pnlHeader;
    vcl::TDBDateTimeEdit* edDTBEG;
    vcl::TDBCheckBox* chIsLeft;
    vcl::TDBEdit* edWhoMakeLeft;
    vcl::TToolBar* ToolBar;
    vcl::TToolButton *btnAdd, *btnEdit, *btnDelete;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPanel* pnlEdit;
    vcl::TLabel* lbMode; // "Вставка" / "Редактирование"
    vcl::TDBLookupComboBox* lcVactin;
    vcl::TDBComboBox* cbSN;
    vcl::TDBDateTimeEdit *edDTSROK, *edDTMade, *edDTEND;
    vcl::TDBLookupComboBox* lcInterval;
    vcl::TDBCheckBox *chSms, *chDo1, *chDo3, *chDo7;
    vcl::TButton *btnSave, *btnCancel;

private:
    void Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch);
    std::string ScalarText(const std::string& name, const std::string& batch);
    bool HeaderEditing() const;
    void HeaderStateChanged();
    void EditRowChanged(const std::string& field);
    void IntervalChanged();
    // The check of the edited row before it is written: false (and the message) when refused.
    bool CheckRow();
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_;
    std::unique_ptr<data::TDataSource> header_;
    std::unique_ptr<data::TClientDataSet> list_, edit_, vaccines_, intervals_;
    std::unique_ptr<data::TDataSource> listSource_, editSource_, vaccinesSource_, intervalsSource_;
    std::vector<std::string> serialDates_;
    vcl::TColor dateColor_;
};

} // namespace clientcards
