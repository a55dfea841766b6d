// The card window's commands that open the pop-up panels of the bills and payments area and of the
// documents (CardHooks.h): the payment of the summary bill, the summary bills, the work plans, the active
// directions, the prescriptions, the drug requirements and their test panel, and the deleted documents.
// Each command gives its panel the card's context in a fixed order before it loads it; without a
// registered panel the command does nothing.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardJournal.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <initializer_list>

namespace clientcards {

namespace {

// The entries whose document the prescriptions and requirements belong to.
bool IsDocumentEntry(int kind) {
    for (int k : {0, 1, 2, 10, 11, 12, 14, 15})
        if (k == kind) return true;
    return false;
}

} // namespace

void TnewMorda::PaySummaryBill() {
    if (clINfoAboutClient->Active())
        if (auto* urist = clINfoAboutClient->FindField("Urist"); urist && urist->AsBoolean()) {
            vcl::MessageDlg("Данный сервис предназначен только для физических лиц!", vcl::mtWarning, vcl::mbOK);
            return;
        }
    const bool choices = worker_->GetMenuParamValue(kPaymentChoicesParam) == "1";
    vcl::TScreenCursorScope cursor(vcl::crSQLWait);
    ShowBillDetails();
    auto* pay = panels_ ? panels_->SummaryBillPayment() : nullptr;
    if (!pay) return;
    pay->SetWorkerServer(server_);
    pay->SetIdGlobalClinic(IdGlobalClinic);
    pay->SetIdKart(IdKart);
    pay->SetIdDoctor(IdDoctor);
    pay->SetLogin(Login);
    pay->SetIdClient(IdClient);
    pay->SetBalanceButton(rzBtnBalance);
    pay->LoadTerminals();
    pay->LoadBillDetails();
    pay->SetPaymentChoicesEnabled(choices);
    pay->SetPanelVisible(pay->SummarySum() != 0);
}

void TnewMorda::ShowSummaryBills() {
    auto* bills = panels_ ? panels_->SummaryBills() : nullptr;
    if (!bills) return;
    bills->ShowPanel();
    bills->SetListServer(server_);
    bills->SetIdGlobalClinic(IdGlobalClinic);
    bills->SetIdKart(IdKart);
    bills->LoadData();
}

void TnewMorda::ShowWorkPlans() {
    auto* plans = panels_ ? panels_->WorkPlans() : nullptr;
    if (!plans) return;
    plans->SetListServer(server_);
    plans->SetIdKart(IdKart);
    plans->SetIdGlobalClinicKart(IdGlobalClinic);
    plans->SetVariantIdGlobalClinic(IdGlobalClinic);
    plans->SetIdGlobalClinic(GetCurrentClinicId());
    plans->SetIdDoctor(IdDoctor);
    plans->SetWorkerLogin(Login);
    plans->ApplyRights();
    plans->ShowPanel();
    plans->LoadData();
}

void TnewMorda::ShowActiveDirectionsPanel() {
    if (auto* directions = panels_ ? panels_->ActiveDirections() : nullptr) directions->SetPanelVisible(true);
}

bool TnewMorda::DocumentEntryOfOwnClinic() {
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::MessageDlg("Вы находитесь в карте не своей клиники!", vcl::mtError, vcl::mbOK);
        return false;
    }
    return Journal && IsDocumentEntry(Journal->SelectedKind());
}

void TnewMorda::ShowPrescriptions() {
    auto* list = panels_ ? panels_->Prescriptions() : nullptr;
    if (!list || !DocumentEntryOfOwnClinic()) return;
    list->SetOnPrint([this] { PrintPrescription(); });
    list->ShowPanel();
    list->SetIdGlobalClinic(IdGlobalClinic);
    list->SetIdKart(IdKart);
    list->SetDocumCode(Journal->SelectedDocumCode());
    list->SetHronoCode(Journal->SelectedGlDocumCode());
    list->SetListServer(worker_->RemoteServer());
    list->LoadData();
}

void TnewMorda::ShowRequirements() {
    auto* reqs = panels_ ? panels_->Requirements() : nullptr;
    if (!reqs || !DocumentEntryOfOwnClinic()) return;
    reqs->SetWorkerServer(server_);
    reqs->ShowPanel();
    reqs->SetOnlyCard(true);
    reqs->SetIdGlobalClinic(IdGlobalClinic);
    reqs->SetIdUser(IdDoctor);
    reqs->SetIdKart(IdKart);
    reqs->SetDocumCode(Journal->SelectedDocumCode());
    reqs->SetGlDocumCode(Journal->SelectedGlDocumCode());
    reqs->SetListServer(worker_->RemoteServer());
    reqs->LoadData();
}

void TnewMorda::ShowDrugTest() {
    auto* test = panels_ ? panels_->DrugTest() : nullptr;
    if (!test) return;
    test->SetWorkerServer(server_);
    test->ShowPanel();
}

void TnewMorda::ShowDeletedDocuments() {
    auto* deleted = panels_ ? panels_->DeletedDocuments() : nullptr;
    if (!deleted) return;
    deleted->SetIdGlobalClinic(IdGlobalClinic);
    deleted->SetIdKart(IdKart);
    deleted->SetListServer(worker_->RemoteServer());
    deleted->LoadData();
    deleted->ShowPanel();
}

} // namespace clientcards
