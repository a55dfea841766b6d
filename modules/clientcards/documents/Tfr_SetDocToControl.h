#pragma once
// Control marks of an animal card (xum_petkontrols): a mark names the department that follows the case,
// the responsible person, the reason and a comment, and stays active until somebody takes it off with a
// reason of their own (dtend, idavotmena, prichina_otm written).
//
// - Tfr_SetDocToControl: the document's page "Контроль": the card's marks, the floating department list
//   from which a new mark starts, and the floating edit panel ("Готово" writes the mark).
// - Tfr_list_ActiveControls: the card window's tab "Контроль", read-only, with "Снять с контроля".
// - Tfr_tackOffControl: takes one mark off, in the modal window "Снятие с контроля".
//
// Every value goes into a statement as a literal (ControlFieldLiteral). A statement that fails is offered
// for a file and keeps the edit panel open, so "Готово" writes again.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBGridEh;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;
class TcxDBDateEdit;
class TcxDBLookupComboBox;
class TcxDBMemo;
class TcxDBTextEdit;
class TSaveDialog;
} // namespace vcl
namespace common {
class TmkCompMenuTree;
class TmySQL_Work;
} // namespace common

namespace clientcards {

// The literal of a field's value in a statement: NULL for a null field; texts, memos and GUIDs quoted
// (N'...', quotes doubled); integers as digits; booleans 1 or 0; other numbers with "."; dates and times
// 'yyyymmdd hh:nn:ss'.
std::string ControlFieldLiteral(const data::TField& field);

// The list of marks with the names of the author, the responsible person, the person who took the mark off
// and the department, for the condition and order given.
std::string ControlMarksQuery(const std::string& where, const std::string& order);

// Opens the take-off window for a mark and shows it modally; the modal result (mrOk once written).
int ShowTakeOffWindow(remote::TCustomRemoteServer* server, int doctorId, bool global, const std::string& clinic,
                      const std::string& key);

class Tfr_SetDocToControl : public vcl::TFrame {
public:
    explicit Tfr_SetDocToControl(vcl::TComponent* owner);
    ~Tfr_SetDocToControl() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // The document's header row (DOCUM_CODE, IDKart_P).
    data::TDataSource* dsDoc() const { return dsDoc_.get(); }
    std::string Login;

    vcl::TToolBar* ToolBar = nullptr;
    vcl::TToolButton *btnDepartments = nullptr, *btnTakeOff = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TPanel* DepartmentPanel = nullptr;
    common::TmkCompMenuTree* Departments = nullptr;
    vcl::TPanel* EditPanel = nullptr;
    vcl::TcxDBDateEdit* edDtBeg = nullptr;
    vcl::TcxDBLookupComboBox *lcOtdel = nullptr, *lcAvtor = nullptr, *lcOtvet = nullptr;
    vcl::TcxDBTextEdit* edReason = nullptr;
    vcl::TcxDBMemo* mmComments = nullptr;
    vcl::TButton *btnDone = nullptr, *btnCancel = nullptr;
    vcl::TSaveDialog* rzLogSave = nullptr;

    data::TClientDataSet& clActivContDoc() { return *list_; }
    data::TClientDataSet& clEdCont() { return *edit_; }
    data::TClientDataSet& clListOtdelC() { return *departments_; }

    void LoadDepartments();
    void LoadControls();
    bool IsGlobalDatabase();
    void LoadLookups();
    // 1 a new mark of the department chosen, 2 the selected mark.
    void StartEdit(int mode);
    // False when the statement failed (after offering it for a file).
    bool ExecScript(const std::string& batch);
    std::string BuildInsert(const std::string& table);
    std::string BuildUpdate(const std::string& table, const std::string& condition);
    std::string FieldLiteral(const data::TField& field) const { return ControlFieldLiteral(field); }
    std::string GetClinicID();
    std::string GetUserDoctorId();
    std::string NewKey();
    void FreezeDepartments(bool freeze);

    // The events.
    void DepartmentClick();
    void DoneClick();
    void CancelClick();
    void TakeOffClick();
    void GridDblClick();

private:
    std::string Single(const std::string& name, const std::string& batch);
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TDataSource> dsDoc_, listSource_, editSource_, departmentsSource_, authorsSource_,
        responsibleSource_;
    std::unique_ptr<data::TClientDataSet> list_, edit_, departments_, authors_, responsible_;
    bool global_ = false;
    int editMode_ = 0; // the mark being edited: 1 new, 2 existing, 0 none
    std::string departmentCode_;
};

class Tfr_list_ActiveControls : public vcl::TFrame {
public:
    explicit Tfr_list_ActiveControls(vcl::TComponent* owner);
    ~Tfr_list_ActiveControls() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    bool CardFilter = false;
    std::string IdKart;
    std::string IdGlobalClinic;
    int IdDoctor = 0;

    vcl::TToolBar* ToolBar = nullptr;
    vcl::TToolButton *btnAdd = nullptr, *btnTakeOff = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    data::TClientDataSet& clActivCont() { return *list_; }

    void LoadActiveControls();
    // "Добавить на контроль": marks are set from documents.
    void AddClick();
    void TakeOffClick();

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> source_;
};

class Tfr_tackOffControl : public vcl::TFrame {
public:
    explicit Tfr_tackOffControl(vcl::TComponent* owner);
    ~Tfr_tackOffControl() override;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string Key;
    int IdDoctor = 0;
    bool Global = false;
    std::string IdGlobalClinic;

    vcl::TcxDBLookupComboBox* lcAvtor = nullptr;
    vcl::TcxDBTextEdit* edReason = nullptr;
    vcl::TButton *btnSave = nullptr, *btnCancel = nullptr;
    data::TClientDataSet& clDataEdLs() { return *mark_; }

    void LoadMark();
    // The take-off time, the author and the reason written; a failure is shown and the window stays.
    void SaveClick();
    void CancelClick();

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> work_;
    std::unique_ptr<data::TClientDataSet> mark_, users_;
    std::unique_ptr<data::TDataSource> markSource_, usersSource_;
};

} // namespace clientcards
