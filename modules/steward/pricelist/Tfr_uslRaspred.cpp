// The income distribution of a service's cost of work.

#include "modules/steward/pricelist/Tfr_uslRaspred.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Kopecks.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <cmath>
#include <typeinfo>

namespace steward {

namespace {

// Shows how a service's cost of work is split among expense articles, lets the user add or delete
// a share, and draws the shares and the undistributed rest as a pie. ServiceKey and the connection
// must be set before LoadData, which reads the cost that later turns percents into sums and back.
// A new share is a row inserted into the grid's own data set and edited by the dialog through a
// data source; posting it sends it to the server at once. After an addition or a deletion the rows
// are read again and the chart redrawn, so the display follows the database.
bool IsPlainForm(vcl::TComponent* owner) {
    auto* form = dynamic_cast<vcl::TForm*>(owner);
    return form && typeid(*form) == typeid(vcl::TForm);
}

// Opens a select into ds under the provider made for name; a failure is offered.
void Open(common::TmySQL_Work& worker, remote::TCustomRemoteServer* server, const std::string& sql,
          const std::string& name, data::TClientDataSet& ds) {
    worker.SetRemoteServer(server);
    // The worker is reused for query after query, so old errors are cleared to make the count
    // below speak for this one alone. Errors are shown rather than returned, which is why callers
    // test whether the data set is active.
    worker.Errors().Clear();
    worker.OpenQuery(sql, name, ds);
    if (worker.ErrorCount() > 0) worker.ShowErrors();
}

} // namespace

// ---- the article dialog

Tfr_listDat::Tfr_listDat(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_listDat.vfm");
    using vcl::FindAs;
    clTstR = &FindAs<vcl::TClientDataSetComponent>(*this, "clTstR")->DataSet();
    dsArticles = FindAs<vcl::TDataSourceComponent>(*this, "dsArticles")->SourcePtr();
    dsRow = FindAs<vcl::TDataSourceComponent>(*this, "dsRow")->SourcePtr();
    lcbArticle = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbArticle");
    edSumma = FindAs<vcl::TcxDBCalcEdit>(*this, "edSumma");
    cbPercent = FindAs<vcl::TcxDBCheckBox>(*this, "cbPercent");
    btnOk = FindAs<vcl::TRzButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    // A plain form is also sized to the frame; any other windowed owner just becomes the parent.
    // The static_cast holds because IsPlainForm has just checked the exact type.
    if (IsPlainForm(owner)) {
        auto* form = static_cast<vcl::TForm*>(owner);
        SetParent(form);
        SizeOwnerForm(10, 20, false);
    } else if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) {
        SetParent(parent);
    }
    SetAlign(vcl::alClient);
}

Tfr_listDat::~Tfr_listDat() {
    Destroying();
}

// RemoteServer must be set first. The lookup list is refreshed last, once the articles are in the
// data set.
void Tfr_listDat::LoadArticles() {
    Open(*worker_, RemoteServer, "SELECT * FROM SVC_ARTS  ORDER BY NAME_ART", "clTstR", *clTstR);
    clTstR->SetReadOnly(true);
    lcbArticle->RefreshList();
}

// ---- the distribution

Tfr_uslRaspred::Tfr_uslRaspred(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()),
      worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_uslRaspred.vfm");
    using vcl::FindAs;
    lbServiceName = FindAs<vcl::TRzLabel>(*this, "lbServiceName");
    lbPriceWork = FindAs<vcl::TRzLabel>(*this, "lbPriceWork");
    lbMargin = FindAs<vcl::TRzLabel>(*this, "lbMargin");
    btnAdd = FindAs<vcl::TRzButton>(*this, "btnAdd");
    btnDelete = FindAs<vcl::TRzButton>(*this, "btnDelete");
    btnEdit = FindAs<vcl::TRzButton>(*this, "btnEdit");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    clLSTUsD = &FindAs<vcl::TClientDataSetComponent>(*this, "clLSTUsD")->DataSet();
    DBGridEh1->SetReadOnly(true);
    auto* chartPanel = FindAs<vcl::TWinControl>(*this, "pnChart");
    // Built in code rather than read from the form file. The panel is its owner and frees it, so
    // the frame keeps a plain pointer.
    Chart1 = new chart::TChart(chartPanel);
    Chart1->SetName("Chart1");
    Chart1->SetParent(chartPanel);
    Chart1->SetAlign(vcl::alClient);
    Chart1->SetTitle("Расходы, заложенные в стоимость работ");
    Series1 = Chart1->AddSeries(chart::TSeriesKind::Pie);
    Series1->SetShowMarks(true);
    Series1->SetMarksStyle(chart::smsLabelValue);
    operator_ = new common::TOperator(this);
    btnAdd->OnClick = [this](vcl::TObject*) { AddArticle(); };
    btnDelete->OnClick = [this](vcl::TObject*) { DeleteArticle(); };
    btnEdit->OnClick = [this](vcl::TObject*) { OpenArticlesBook("SVC_ARTS", false); };
    // Every successful Post on the rows is written to the server through this hook, so code that
    // posts needs no separate save.
    clLSTUsD->AfterPost = [this](data::TDataSet&) { SaveRows(); };
    if (IsPlainForm(owner)) {
        auto* form = static_cast<vcl::TForm*>(owner);
        SetParent(form);
        SizeOwnerForm(10, 20, true);
        form->SetCaption("Структура стоимости работ");
    }
    SetAlign(vcl::alClient);
}

Tfr_uslRaspred::~Tfr_uslRaspred() {
    // Unhooked first, so that nothing posted during teardown can call SaveRows on a frame that is
    // going away.
    clLSTUsD->AfterPost = nullptr;
    Destroying();
    remoteServer_ = nullptr; // the module's connection is not the frame's to free
}

void Tfr_uslRaspred::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
}

void Tfr_uslRaspred::LoadData() {
    data::TClientDataSet service;
    Open(*worker_, remoteServer_, "SELECT * FROM SVC_SERVICES WHERE ID_SVC_SERVICES=" + std::to_string(ServiceKey),
         "clfwzzss", service);
    // Reset before reading, so a missing service or a NULL PriceWork leaves zero instead of the
    // previous service's cost. ConfirmArticle refuses to distribute a zero cost.
    priceWork_ = rtl::Currency();
    common::Quietly([&] {
        if (!service.Active() || service.IsEmpty()) return;
        lbServiceName->SetCaption(service.FieldByName("NameServices").AsString());
        lbPriceWork->SetCaption(service.FieldByName("PriceWork").AsString() + ", руб");
        if (!service.FieldByName("PriceWork").IsNull()) priceWork_ = service.FieldByName("PriceWork").AsCurrency();
    });
    lbMargin->SetCaption("");
    // The rows come before the chart, because DrawChart takes its slices from them.
    LoadRows();
    DrawChart();
}

// A1.* brings ID_COMB, which DeleteArticle needs, and the fields the dialog edits; the joins add
// the article's name and the cost. They are left joins, so a share whose article is gone is still
// listed.
void Tfr_uslRaspred::LoadRows() {
    Open(*worker_, remoteServer_,
         "SELECT A2.Name_Art, A3.PriceWork, A1.* FROM SVC_ARTS_SERVICES A1\r\n"
         "LEFT JOIN  SVC_ARTS A2 ON A2.ID_ART=A1.ID_ART  \r\n"
         "LEFT JOIN  SVC_SERVICES A3 ON A3.ID_SVC_SERVICES=A1.ID_SVC_SERVICES  \r\n"
         "WHERE A1.ID_SVC_SERVICES=" +
             std::to_string(ServiceKey) + "\r\n",
         "clLSTUsD", *clLSTUsD);
}

void Tfr_uslRaspred::SaveRows() {
    // With -1 the number of errors is not limited, and the result is how many occurred. After a
    // refusal the last change is taken back, so the grid does not keep a row the server did not
    // accept.
    if (clLSTUsD->ApplyUpdates(-1) > 0) clLSTUsD->UndoLastChange(true);
}

// The database does the sum, so a row inserted here but not yet posted does not count. Shares of
// 30 and 45 leave 25, and a NULL share counts as 0.
double Tfr_uslRaspred::GetRemainingPercent() {
    data::TClientDataSet ds;
    Open(*worker_, remoteServer_,
         "SELECT id_svc_Services, 100-SUM(isnull(procent,0)) AS CN FROM dbo.SVC_ARTS_SERVICES \r\n"
         "WHERE id_svc_services=" +
             std::to_string(ServiceKey) +
             "\r\n"
             "GROUP BY id_svc_Services \r\n",
         "clfngetprc", ds);
    // A service without shares forms no group and returns no row, so the whole 100 is left. The
    // same value stands when the query fails.
    double rest = 100;
    common::Quietly([&] {
        if (ds.Active() && !ds.IsEmpty()) rest = ds.FieldByName("CN").AsFloat();
    });
    return rest;
}

void Tfr_uslRaspred::DrawChart() {
    Series1->Clear();
    const double rest = GetRemainingPercent();
    // A fully distributed service has a rest of 0 and gets no such slice; a negative rest is not
    // drawn either.
    if (rest > 0) Series1->Add(rest, "Не Распределено");
    common::Quietly([&] {
        if (!clLSTUsD->Active()) return;
        // The walk moves the grid's own cursor, so it is put back on the first row afterwards.
        for (clLSTUsD->First(); !clLSTUsD->Eof(); clLSTUsD->Next())
            Series1->Add(clLSTUsD->FieldByName("procent").AsFloat(), clLSTUsD->FieldByName("name_art").AsString());
        clLSTUsD->First();
    });
}

bool Tfr_uslRaspred::ConfirmArticle(double limit) {
    auto& row = *clLSTUsD;
    row.UpdateRecord(); // the editors' text into the row, as leaving them does
    // This also guards the division by priceWork_ below. Returning false keeps the dialog open
    // with the row still being inserted.
    if (priceWork_ == rtl::Currency()) {
        vcl::MessageDlg("Стоимость работ услуги равна 0: распределить её нельзя.", vcl::mtWarning, vcl::mbOK);
        return false;
    }
    // A flag that was never set counts as false, so the typed value is then taken as a sum.
    const bool percent = !row.FieldByName("usProcent").IsNull() && row.FieldByName("usProcent").AsBoolean();
    // what was typed, a share or a sum, as an exact decimal
    rtl::Currency typed = row.FieldByName("summa").IsNull() ? rtl::Currency() : row.FieldByName("summa").AsCurrency();
    if (percent) {
        // A percent above what is left is cut down to it. With a cost of 1500, a limit of 25 and
        // 30 typed, the row gets 25 percent and 1500 * 25 / 100 = 375.00.
        if (typed.ToDouble() > limit) typed = rtl::Currency(limit);
        row.FieldByName("procent").SetAsFloat(typed.ToDouble());
        row.FieldByName("summa").SetAsCurrency(rtl::RoundToKopecks(priceWork_ * typed / 100));
    } else {
        // Rounded before the percent is worked out, so the percent matches the sum that is stored:
        // 450 of 1500 gives 30. Multiplying by 100 before dividing keeps digits that a currency
        // with four decimals would lose: 100 of 1500 gives 6.6667, while dividing first gives
        // 0.0667 and then 6.67.
        typed = rtl::RoundToKopecks(typed);
        row.FieldByName("summa").SetAsCurrency(typed);
        row.FieldByName("procent").SetAsFloat((typed * 100 / priceWork_).ToDouble());
    }
    // Ends the insert state, which AddArticle tests later, and runs SaveRows before true is
    // returned.
    row.Post();
    return true;
}

void Tfr_uslRaspred::AddArticle() {
    if (!clLSTUsD->Active()) return;
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetCaption("Статьи распределения дохода. Выбор.");
    auto* dialog = new Tfr_listDat(form.get());
    dialog->RemoteServer = remoteServer_;
    dialog->LoadArticles();
    // Linked before the insert, so the dialog's editors work on the new row.
    dialog->dsRow->SetDataSet(clLSTUsD);
    clLSTUsD->Insert();
    clLSTUsD->FieldByName("ID_SVC_SERVICES").SetAsInteger(ServiceKey);
    // Read once and kept while the dialog is open; the pending row is not part of it.
    const double limit = GetRemainingPercent();
    // The handlers capture local variables by reference, which works because the dialog is shown
    // and closed inside this method. Cancel only sets the result; the row itself is dropped below.
    dialog->btnOk->OnClick = [&](vcl::TObject*) {
        if (ConfirmArticle(limit)) form->SetModalResult(vcl::mrOk);
    };
    dialog->btnCancel->OnClick = [&](vcl::TObject*) { form->SetModalResult(vcl::mrCancel); };
    form->SetPosition(vcl::poMainFormCenter);
    const int result = ShowArticleDialog ? ShowArticleDialog(*form, *dialog) : form->ShowModal();
    if (result != vcl::mrOk || clLSTUsD->State() == data::TDataSetState::dsInsert) {
        // The row's state decides, not the button: closing the window in any way drops a row still
        // being inserted, while one already posted stays.
        if (clLSTUsD->State() == data::TDataSetState::dsInsert) clLSTUsD->Cancel();
    }
    // The rows outlive the dialog, so its data source lets go of them before the form is
    // destroyed.
    dialog->dsRow->SetDataSet(nullptr);
    form.reset();
    LoadRows();
    DrawChart();
}

void Tfr_uslRaspred::DeleteArticle() {
    if (!clLSTUsD->Active() || clLSTUsD->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    // The delete is a statement of its own, run with Execute because it returns no rows. The
    // grid's data set is not touched until LoadRows reads it again, and that happens after a
    // failure too, so the grid shows what the database still holds.
    data::TClientDataSet ds;
    worker_->SetRemoteServer(remoteServer_);
    worker_->Errors().Clear();
    worker_->MakeProvider("cldelleddel");
    ds.SetProviderName("dscldelleddel");
    ds.SetRemoteServer(remoteServer_);
    ds.SetCommandText("DELETE FROM SVC_ARTS_SERVICES WHERE ID_COMB='" + clLSTUsD->FieldByName("ID_COMB").AsString() +
                      "'");
    try {
        ds.Execute();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    LoadRows();
    DrawChart();
}

void Tfr_uslRaspred::OpenArticlesBook(const std::string& book, bool flag) {
    int group = 0;
    try {
        // The reference book is opened for a user group, so the group is fetched first over the
        // current connection. If that fails, the error is shown and no book opens.
        operator_->SetRemoteServer(remoteServer_);
        group = operator_->GetUserGroup();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Exception error: " + e.Message());
        return;
    }
    common::CallRefBook(common::RefBookEntry::LoadSpravN, book, remoteServer_, group, "Exception error: ", flag,
                        "Невозможно загрузить библиотеку refbooks.dll...");
}

} // namespace steward
