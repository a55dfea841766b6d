#pragma once
// Tfr_workWith_NewSvodOtchet: the clinic's daily summary reports ("История сводных суточных отчетов"):
// the list of a range (30 days back to tomorrow at first), a new report made by pr_SvodReportsCreateNew
// and opened in the report editor (Tfr_NewSvodReport, one editor tab at a time, the list tab disabled
// until its "Применить"), signing and sending (200 and 401 told in the history), the print of a stored
// report through the clinic web service ("print.summary.report" on "/rpc"), deletes (an unsent report,
// or the automatic receipts of a sent one under CanDeleteSentReceipts; a refused delete is offered), the
// expenses of a report in a panel, and the clinic's time range for new reports (Tfr_editSetNewReport).
//
// The history panel keeps what happened, newest first, as "dd.mm.yyyy hh:nn:ss > text".

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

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
class TMemo;
class TMenuItem;
class TPopupMenu;
class TRzButton;
class TRzLabel;
class TRzPageControl;
class TRzPanel;
class TRzTabSheet;
class TcxDateEdit;
class TcxTimeEdit;
} // namespace vcl
namespace common {
class Tfr_printWebForm;
class TmySQL_Work;
class Tmknew_WebLink;
} // namespace common

namespace frontdesk {

class Tfr_NewSvodReport;
class TmkPanel_SvodReportRashods;

class Tfr_workWith_NewSvodOtchet : public vcl::TFrame {
public:
    explicit Tfr_workWith_NewSvodOtchet(vcl::TComponent* owner);
    ~Tfr_workWith_NewSvodOtchet() override;

    // set by the host
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string DoctorLogin;
    vcl::TCustomForm* PrintForm = nullptr;
    common::Tfr_printWebForm* PrintWebForm = nullptr;
    bool CanDeleteSentReceipts = false;

    rtl::TDateTime ListDateFrom, ListDateTo;

    vcl::TRzPageControl* RzPageControl1;
    vcl::TRzTabSheet* tsList;
    vcl::TRzButton *btnNew, *btnEdit, *btnDelete, *btnSend, *btnPrint;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzPanel *pnTools, *pnNewReport, *pnHistory, *pnRange;
    vcl::TcxDateEdit *deReportDate, *deBegin, *deEnd, *deRangeFrom, *deRangeTo;
    vcl::TcxTimeEdit *teBegin, *teEnd;
    vcl::TRzButton *btnRangeSettings, *btnNewOk, *btnNewCancel, *btnRangeOk, *btnRangeCancel;
    vcl::TMemo* mmHistory;
    vcl::TPopupMenu* pmGrid;
    vcl::TMenuItem *miRefresh, *miRange, *miExpenses;
    data::TClientDataSet* clListCLRepSe;
    common::TmySQL_Work& SQLWork() { return *work_; }
    common::Tmknew_WebLink& Link() { return *link_; }
    TmkPanel_SvodReportRashods& ExpensesPanel() { return *expenses_; }
    // The open editor and its tab, nullptr when none.
    Tfr_NewSvodReport* Editor() const { return editor_; }
    vcl::TRzTabSheet* EditorTab() const { return editorTab_; }

    void LoadReportList();
    void StartNewReport();
    void LoadPeriodFromSettings();
    void CreateReport();
    // 1 a new report (the key given), 2 the selected one.
    void OpenReportEditor(int mode, const std::string& reportId = {});
    void CloseReportEditor();
    void EditSelected();
    void DeleteSelected();
    void DeleteAutoReceipts();
    void SignAndSend();
    void PrintSelected();
    void ShowExpenses();
    void ShowRangePanel();
    void EditClinicRange();
    void AddHistory(const std::string& text);
    // The selected report's key, "" when no row is selected.
    std::string SelectedId() const;
    bool SelectedIsSent() const;
    // The request params of the report's print and calculation: its key without braces.
    static std::string ReportParams(const std::string& reportId);

private:
    static const vcl::TMethodTable<Tfr_workWith_NewSvodOtchet>& Methods();
    void btnNewClick(vcl::TObject*) { StartNewReport(); }
    void btnEditClick(vcl::TObject*) { EditSelected(); }
    void btnDeleteClick(vcl::TObject*) { DeleteSelected(); }
    void btnSendClick(vcl::TObject*) { SignAndSend(); }
    void btnPrintClick(vcl::TObject*) { PrintSelected(); }
    void btnNewOkClick(vcl::TObject*);
    void btnNewCancelClick(vcl::TObject*);
    void btnRangeSettingsClick(vcl::TObject*) { EditClinicRange(); }
    void btnRangeOkClick(vcl::TObject*);
    void btnRangeCancelClick(vcl::TObject*);
    void lbHistoryCloseClick(vcl::TObject*);
    void deReportDateChange(vcl::TObject*);
    void deReportDateKeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void miRefreshClick(vcl::TObject*) { LoadReportList(); }
    void miRangeClick(vcl::TObject*) { ShowRangePanel(); }
    void miExpensesClick(vcl::TObject*) { ShowExpenses(); }
    void CaptionMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState, int, int);
    void ShowPanel(vcl::TRzPanel* panel, bool visible);
    std::string Selected(const char* field) const;
    void CopyReportDate();

    common::TmySQL_Work* work_;
    common::Tmknew_WebLink* link_;
    TmkPanel_SvodReportRashods* expenses_;
    Tfr_NewSvodReport* editor_ = nullptr;
    vcl::TRzTabSheet* editorTab_ = nullptr;
    bool settingDate_ = false;
};

} // namespace frontdesk
