#pragma once
// Tfr_JurnalLaborator: the laboratory journal of a period (the catalogue's run code 700015): the services
// of the journal's template given to animals, their state of work taken and undone from the grid's menu,
// a record deleted after a question, the journal printed as HTML into the catalogue's print form, the
// card of a row opened ("R002"). Tfr_SettLabJurnal: the template's services, found in the price list and
// added, or removed. Both work with one template key. Designed components: Tfr_JurnalLaborator.vfm,
// Tfr_SettLabJurnal.vfm.
//
//   LoadJournal  "cleddswsd"   exec dbo.prsyslab_listServicesByData @id_temalab, @dtBeg, @dtEnd, @idglobal_clinic
//                              (the period's ends with their milliseconds: the end 23:59:59.996)
//   states       ExecSQL       prsyslab_ServSetToWork, ...UnSetToWork, ...SetToReady, ...UnSetToReady,
//                              prsyslab_DeleteRecord; their errors are offered (ShowErrors)
//   print        "clwdxsdfrtgsq" exec [dbo].[prsyslab_HTML_ResultSee] ...
//   template     "clShabloneTemaData", found services "clfbgdqsd"

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzToolButton;
class TRzToolbar;
class TRzPanel;
class TRzButton;
class TcxDateEdit;
class TMenuItem;
class TImage;
class TEdit;
class TCustomImageList;
} // namespace vcl

namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
} // namespace common

namespace frontdesk {

inline constexpr const char* kLabTemplate = "FC70FEED-C261-49E4-8A72-3760ACD80F0A";

class Tfr_JurnalLaborator : public vcl::TFrame {
public:
    static constexpr unsigned kInWork = 0x84FBF4;  // 244, 251, 132
    static constexpr unsigned kDone = 0x95FD9A;    // 154, 253, 149

    explicit Tfr_JurnalLaborator(vcl::TComponent* owner);
    ~Tfr_JurnalLaborator() override;

    common::TmySQL_Work& Worker() { return *worker_; }
    std::string TemplateKey;
    rtl::TDateTime DateBegin, DateEnd;
    vcl::TForm* PrintForm = nullptr;               // the catalogue's
    common::Tfr_printWebForm* PrintView = nullptr; // its HTML view
    const vcl::TCustomImageList* Images = nullptr;

    std::string JournalBatch() const;
    void LoadJournal();
    void ReloadJournal();
    // The menu's state changes by procedure name; "Удалить запись" asks first.
    void ChangeState(const char* procedure);
    void DeleteRecord();
    void ShowPeriodPanel();
    void PeriodOk();
    void PeriodCancel();
    void Print();
    void OpenCard();
    void ShowTemplate();
    // The background of the current row (clNone: the grid's) and whether its font is struck out.
    unsigned RowColor();
    bool RowStruckOut();
    // Runs a modal form the journal makes (tests look at it before it closes).
    std::function<void(vcl::TForm&)> ShowDialog;

    data::TClientDataSet& Journal();
    vcl::TRzToolbar* RzToolbar1 = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // "Обновить"
    vcl::TRzToolButton* RzToolButton2 = nullptr; // "Настройки"
    vcl::TRzToolButton* RzToolButton4 = nullptr; // "Временной диапазон"
    vcl::TRzToolButton* RzToolButton5 = nullptr; // "Печать"
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TMenuItem *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N7 = nullptr;
    vcl::TRzPanel* rzPeriodPanel = nullptr;
    vcl::TcxDateEdit* deBegin = nullptr;
    vcl::TcxDateEdit* deEnd = nullptr;
    vcl::TRzButton* btnPeriodOk = nullptr;
    vcl::TRzButton* btnPeriodCancel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_JurnalLaborator>& Methods();
    void RzToolButton1Click(vcl::TObject*) { ReloadJournal(); }
    void RzToolButton2Click(vcl::TObject*) { ShowTemplate(); }
    void RzToolButton4Click(vcl::TObject*) { ShowPeriodPanel(); }
    void RzToolButton5Click(vcl::TObject*) { Print(); }
    void N1Click(vcl::TObject*);
    void N2Click(vcl::TObject*);
    void N3Click(vcl::TObject*);
    void N4Click(vcl::TObject*);
    void N7Click(vcl::TObject*) { DeleteRecord(); }
    void DBGridEh1DblClick(vcl::TObject*) { OpenCard(); }
    void PeriodOkClick(vcl::TObject*) { PeriodOk(); }
    void PeriodCancelClick(vcl::TObject*) { PeriodCancel(); }

private:
    std::unique_ptr<common::TmySQL_Work> worker_;
};

class Tfr_SettLabJurnal : public vcl::TFrame {
public:
    explicit Tfr_SettLabJurnal(vcl::TComponent* owner);
    ~Tfr_SettLabJurnal() override;

    common::TmySQL_Work& Worker() { return *worker_; }
    std::string TemplateKey;
    void LoadTemplate();
    void ReloadTemplate();
    void ShowPickPanel();
    void Search();
    void AddService();
    void AddAllFound();
    void DeleteService();
    void DeleteAll();

    data::TClientDataSet& Template();
    data::TClientDataSet& Found();
    vcl::TDBGridEh* DBGridEh1 = nullptr; // the template
    vcl::TDBGridEh* DBGridEh2 = nullptr; // the found services
    vcl::TRzPanel* rzPickPanel = nullptr;
    vcl::TEdit* edSearch = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // "Добавить"
    vcl::TRzToolButton* RzToolButton2 = nullptr; // "Удалить"

protected:
    static const vcl::TMethodTable<Tfr_SettLabJurnal>& Methods();
    void RzToolButton1Click(vcl::TObject*) { ShowPickPanel(); }
    void RzToolButton2Click(vcl::TObject*);
    void RzButton1Click(vcl::TObject*) { Search(); }
    void N1Click(vcl::TObject*) { DeleteAll(); }
    void N2Click(vcl::TObject*) { AddAllFound(); }
    void ClosePickClick(vcl::TObject*);

private:
    void HidePickPanel();
    std::unique_ptr<common::TmySQL_Work> worker_;
};

} // namespace frontdesk
