/*
 * Builds three small dialog frames from their form files and reports how they were closed. Each
 * frame finds its controls by name and, when its owner is a plain TForm, sizes that form and fills
 * it. The button handlers put a modal result on the owner form, 1 from RzButton1 and 2 from
 * RzButton2, while the choice itself stays in the frame's members. The documents frame needs
 * RemoteServer set and LoadDocuments called before it is shown, because its constructor loads
 * nothing.
 */
#include "modules/clientcards/card/CardPrintDialogs.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

// A plain form owner takes its caption and style, then the frame's size and the margins; the frame
// fills it.
vcl::TForm* PlainForm(vcl::TFrame& frame, int extraWidth, int extraHeight, const char* caption = nullptr) {
    // The class name is compared exactly, so a form of a derived class keeps its own size and
    // caption and the result is null.
    auto* form = dynamic_cast<vcl::TForm*>(frame.Owner());
    if (!form || form->ClassName() != "TForm") return nullptr;
    if (caption) {
        form->SetCaption(caption);
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    // The size is taken before the frame is aligned, since an aligned frame follows the form. A
    // frame 200 wide with extraWidth 10 gives a client width of 210.
    form->SetClientWidth(frame.Width() + extraWidth);
    form->SetClientHeight(frame.Height() + extraHeight);
    frame.SetParent(form);
    frame.SetAlign(vcl::alClient);
    return form;
}

void EndOwner(vcl::TFrame& frame, int result) {
    // Accepts any TCustomForm, wider than the test in PlainForm, so the buttons also end a dialog
    // of a derived form class. A nonzero modal result is what ends ShowModal.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(frame.Owner())) form->SetModalResult(result);
}

} // namespace

// ---- print mode

const vcl::TMethodTable<Tfr_getIdPrintKart>& Tfr_getIdPrintKart::Methods() {
    static const vcl::TMethodTable<Tfr_getIdPrintKart> table{{"RzButton1Click", &Tfr_getIdPrintKart::RzButton1Click}};
    return table;
}

Tfr_getIdPrintKart::Tfr_getIdPrintKart(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_getIdPrintKart.vfm", Methods());
    RzRadioGroup1 = vcl::FindAs<vcl::TRadioGroup>(*this, "RzRadioGroup1");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    if (auto* form = PlainForm(*this, 10, 20, "Выбор режима печати")) form->SetPosition(vcl::poMainFormCenter);
}

void Tfr_getIdPrintKart::RzButton1Click(vcl::TObject*) { EndOwner(*this, 1); }

// ---- documents

const vcl::TMethodTable<TFr_Spisok_docs>& TFr_Spisok_docs::Methods() {
    static const vcl::TMethodTable<TFr_Spisok_docs> table{{"RzButton1Click", &TFr_Spisok_docs::RzButton1Click},
                                                         {"RzButton2Click", &TFr_Spisok_docs::RzButton2Click}};
    return table;
}

TFr_Spisok_docs::TFr_Spisok_docs(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "TFr_Spisok_docs.vfm", Methods());
    RzCheckList1 = vcl::FindAs<vcl::TRzCheckList>(*this, "RzCheckList1");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    PlainForm(*this, 10, 20);
}

void TFr_Spisok_docs::LoadDocuments() {
    common::TmySQL_Work worker(nullptr);
    worker.SetRemoteServer(RemoteServer);
    worker.MakeProvider("clLCkSdWs");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclLCkSdWs");
    ds.SetRemoteServer(RemoteServer);
    ds.SetCommandText("select * from mkt_listdocs order by namedocs");
    ds.Open();
    // The list and Ids are cleared and filled together, so item i of the list always has its code
    // in Ids[i]; CollectChosen relies on this.
    RzCheckList1->Items().Clear();
    Ids.clear();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        RzCheckList1->Items().Add(ds.FieldByName("namedocs").AsString());
        Ids.push_back(ds.FieldByName("idotch").AsInteger());
    }
}

void TFr_Spisok_docs::CollectChosen() {
    // Chosen is rebuilt on every call, in list order. With Ids 5, 8, 9 and the first and third
    // items ticked it becomes 5, 9.
    Chosen.clear();
    for (int i = 0; i < static_cast<int>(Ids.size()) && i < RzCheckList1->Items().Count(); ++i)
        if (RzCheckList1->Checked(i)) Chosen.push_back(Ids[static_cast<std::size_t>(i)]);
}

void TFr_Spisok_docs::RzButton1Click(vcl::TObject*) {
    CollectChosen();
    EndOwner(*this, 1);
}

// Leaves Chosen as it was, so a caller must look at the modal result before using it.
void TFr_Spisok_docs::RzButton2Click(vcl::TObject*) { EndOwner(*this, 2); }

// ---- period

const vcl::TMethodTable<Tfr_periodSet>& Tfr_periodSet::Methods() {
    static const vcl::TMethodTable<Tfr_periodSet> table{{"RzButton1Click", &Tfr_periodSet::RzButton1Click},
                                                       {"RzButton2Click", &Tfr_periodSet::RzButton2Click}};
    return table;
}

Tfr_periodSet::Tfr_periodSet(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_periodSet.vfm", Methods());
    cxDateEdit1 = vcl::FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    cxDateEdit2 = vcl::FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit2");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    // The date is read once, so both edits start on the same day even if midnight passes in
    // between.
    const rtl::TDateTime today = rtl::Date();
    cxDateEdit1->SetDate(today);
    cxDateEdit2->SetDate(today);
    PlainForm(*this, 20, 30, "Выбор периода для детализации");
}

rtl::TDateTime Tfr_periodSet::BeginDate() const { return cxDateEdit1->Date(); }
rtl::TDateTime Tfr_periodSet::EndDate() const { return cxDateEdit2->Date(); }

void Tfr_periodSet::RzButton1Click(vcl::TObject*) { EndOwner(*this, 1); }
void Tfr_periodSet::RzButton2Click(vcl::TObject*) { EndOwner(*this, 2); }

} // namespace clientcards
