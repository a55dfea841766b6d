#pragma once
// Tfr_NewSvodReport: the editor of one daily summary report: its range in the header, its expenses
// (sum, article, counterparty, comment) added, edited and deleted in a panel, "Сформировать" asking the
// clinic web service to calculate the report ("create.summary.report" on "/rpc", the page shown in the
// catalogue's document window) and reading its indicators, which enables "Применить" (bound by the list).
// Writes and deletes of an expense that the database refuses are offered; the grid shows what the
// reload returns.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzButton;
class TRzLabel;
class TRzPanel;
class TcxDBLookupComboBox;
class TcxDBTextEdit;
} // namespace vcl
namespace common {
class Tfr_printWebForm;
class TmySQL_Work;
class Tmknew_WebLink;
} // namespace common

namespace frontdesk {

class Tfr_NewSvodReport : public vcl::TFrame {
public:
    explicit Tfr_NewSvodReport(vcl::TComponent* owner);
    ~Tfr_NewSvodReport() override;

    std::string ReportId; // with or without braces
    rtl::TDateTime DateBegin, DateEnd;
    vcl::TCustomForm* PrintForm = nullptr;
    common::Tfr_printWebForm* PrintWebForm = nullptr;
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    vcl::TRzLabel* lbPeriod;
    vcl::TRzButton *btnCalc, *btnApply, *btnAdd, *btnEditExpense, *btnDeleteExpense;
    vcl::TRzPanel *pnExpenseTools, *pnExpense;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TcxDBTextEdit *edSum, *edComment;
    vcl::TcxDBLookupComboBox *lcArticle, *lcContragent;
    vcl::TRzButton *btnClearArticle, *btnClearContragent, *btnSave, *btnCancel;
    data::TClientDataSet *clReport, *clExpenses, *clEdit, *clSprArticals, *clSprContragents, *clIndicators;
    common::TmySQL_Work& SQLWork() { return *work_; }
    common::Tmknew_WebLink& Link() { return *link_; }
    // The counterparty finder's modal form: replaceable so that a caller can script it.
    std::function<int(vcl::TForm&)> ShowDialog;

    void LoadReport();
    void LoadExpenses();
    void LoadLookups();
    void LoadIndicators();
    // 1 add, 2 edit, 3 delete.
    void EditExpense(int mode);
    void ShowExpenseEditor(bool visible);
    void SaveExpense();
    void ClearArticle();
    void ClearContragent();
    void ChooseCounterparty();
    void Calculate();
    void SetLocked(bool locked);
    void LockEditor() { SetLocked(true); }

private:
    static const vcl::TMethodTable<Tfr_NewSvodReport>& Methods();
    void btnCalcClick(vcl::TObject*) { Calculate(); }
    void btnAddClick(vcl::TObject*) { EditExpense(1); }
    void btnEditExpenseClick(vcl::TObject*) { EditExpense(2); }
    void btnDeleteExpenseClick(vcl::TObject*) { EditExpense(3); }
    void btnSaveClick(vcl::TObject*) { SaveExpense(); }
    void btnCancelClick(vcl::TObject*) { ShowExpenseEditor(false); }
    void btnClearArticleClick(vcl::TObject*) { ClearArticle(); }
    void btnClearContragentClick(vcl::TObject*) { ClearContragent(); }
    void edSumKeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void lcArticleKeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void lcContragentKeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void edCommentKeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void pnExpenseCaptionMouseDown(vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState, int, int);
    void EnsureEditing();
    std::string CurrentExpense() const;

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_;
    common::Tmknew_WebLink* link_;
};

} // namespace frontdesk
