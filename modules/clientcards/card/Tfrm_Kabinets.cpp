/*
 * Fills a two-level tree from two queries and turns one Enter on a node into a change of the
 * location record behind dsKartSostNew. The caller sets RemoteServer and ClinicNumber before
 * LoadCabinets, then picks SetCabinetMode or SetDateMode. Tree nodes carry raw pointers into
 * nodes_, which the key handler reads back, so tree and deque must be rebuilt together. The form
 * never posts the record; it closes with a modal result and leaves the edit to its caller.
 */
#include "modules/clientcards/card/Tfrm_Kabinets.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

const vcl::TMethodTable<Tfrm_Kabinets>& Tfrm_Kabinets::Methods() {
    // The keys are the handler names ReadFormFile gets for binding the form's events, so renaming
    // a method here must leave its key matching the form file.
    static const vcl::TMethodTable<Tfrm_Kabinets> table{{"TrV1KeyUp", &Tfrm_Kabinets::TrV1KeyUp},
                                                       {"RzButton1Click", &Tfrm_Kabinets::RzButton1Click},
                                                       {"RzButton2Click", &Tfrm_Kabinets::RzButton2Click},
                                                       {"Timer1Timer", &Tfrm_Kabinets::Timer1Timer}};
    return table;
}

Tfrm_Kabinets::Tfrm_Kabinets(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_Kabinets.vfm", Methods());
    TrV1 = vcl::FindAs<vcl::TRzTreeView>(*this, "TrV1");
    RzGroupBox1 = vcl::FindAs<vcl::TRzGroupBox>(*this, "RzGroupBox1");
    RzLabel1 = vcl::FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    Timer1 = vcl::FindAs<vcl::TTimer>(*this, "Timer1");
    dsKartSostNew = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsKartSostNew");
    worker_ = new common::TmySQL_Work(this);
    SetBorderStyle(vcl::bsNone);
    SetPosition(vcl::poMainFormCenter);
    SetCaption("Выбор кабинета и врача");
    DoCreate();
}

Tfrm_Kabinets::~Tfrm_Kabinets() = default;

void Tfrm_Kabinets::LoadCabinets() {
    using common::TmySQL_Work;
    // The tree goes first because its nodes point into nodes_; clearing the deque before it would
    // leave nodes with dangling Data.
    TrV1->Items().Clear();
    nodes_.clear();
    worker_->SetRemoteServer(RemoteServer);
    data::TClientDataSet cabinets;
    worker_->MakeProvider("clClinStructura");
    cabinets.SetProviderName("dsclClinStructura");
    cabinets.SetRemoteServer(RemoteServer);
    cabinets.SetCommandText(TmySQL_Work::Lines(
        {" SELECT * FROM xv_Cabinets ", " WHERE Clinik=" + std::to_string(ClinicNumber), " ORDER BY NameCab  "}));
    cabinets.Open();
    for (cabinets.First(); !cabinets.Eof(); cabinets.Next()) {
        // A deque keeps references to its elements valid when emplace_back grows it, so both &cab
        // and the pointers already in the tree survive the doctors added below. A vector would
        // break them on reallocation.
        auto& cab = nodes_.emplace_back();
        cab.kind = 2;
        cab.cabinet = cabinets.FieldByName("IDCab").AsInteger();
        cab.cabinetName = cabinets.FieldByName("NameCab").AsString();
        auto* root = TrV1->Items().AddObject(nullptr, cab.cabinetName, &cab);
        root->SetImageIndex(0);
        root->SetSelectedIndex(0);
        // One doctor query runs per cabinet, so a clinic with 10 cabinets costs 11 queries in all.
        // A doctor listed in two cabinets gets a node under both, each with its own cabinet
        // number.
        data::TClientDataSet doctors;
        worker_->MakeProvider("qKartOP");
        doctors.SetProviderName("dsqKartOP");
        doctors.SetRemoteServer(RemoteServer);
        doctors.SetCommandText(TmySQL_Work::Lines(
            {" SELECT a.IDCab, b.NameDoc, b.IDDoctor, b.Prim FROM xv_CabDoct a, xv_Doctors b",
             " WHERE (IDCab=" + std::to_string(cab.cabinet) + ") AND (a.IDDoctor=b.IDDoctor) ", " ORDER BY NameDoc  "}));
        doctors.Open();
        for (doctors.First(); !doctors.Eof(); doctors.Next()) {
            auto& doc = nodes_.emplace_back();
            doc.kind = 3;
            doc.cabinet = cab.cabinet;
            doc.cabinetName = cab.cabinetName;
            doc.doctor = doctors.FieldByName("IDDoctor").AsInteger();
            doc.doctorName = doctors.FieldByName("NameDoc").AsString();
            auto* child = TrV1->Items().AddChildObject(root, doc.doctorName, &doc);
            child->SetImageIndex(1);
            child->SetSelectedIndex(1);
        }
    }
}

void Tfrm_Kabinets::SetCabinetMode() {
    RzGroupBox1->SetEnabled(false);
    TrV1->SetEnabled(true);
    RzLabel1->SetVisible(true);
    RzLabel1->SetCaption(kBlinkText);
    RzLabel1->Font().SetColor(kBlinkOff);
    Timer1->SetEnabled(true);
}

void Tfrm_Kabinets::SetDateMode() {
    TrV1->SetEnabled(false);
    RzGroupBox1->SetEnabled(true);
    RzLabel1->SetVisible(false);
    Timer1->SetEnabled(false);
}

void Tfrm_Kabinets::Timer1Timer(vcl::TObject*) {
    auto& font = RzLabel1->Font();
    font.SetColor(font.Color() == kBlinkOff ? kBlinkOn : kBlinkOff);
}

void Tfrm_Kabinets::TrV1KeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    // Key 13 is Enter. After the first accepted choice chosen_ stays set, and nothing in this
    // class resets it, so another choice needs a new form.
    if (Key != 13 || chosen_) return;
    auto* node = TrV1->Selected();
    if (!node || !node->Data()) return;
    const auto& chosen = *static_cast<const NodeData*>(node->Data());
    auto* record = dsKartSostNew->Source().DataSet();
    RzGroupBox1->SetEnabled(true);
    TrV1->SetEnabled(false);
    if (record) {
        // A record already being inserted or edited keeps its state; calling Edit is needed just
        // from browsing, before the fields can be written.
        if (record->State() == data::TDataSetState::dsBrowse) record->Edit();
        record->FieldByName("CAB_CLINIK").SetAsInteger(chosen.cabinet);
        record->FieldByName("DOC_CLINIK").Clear();
        // For a doctor node in cabinet 12, CAB_CLINIK becomes 12 and the name goes into COM, while
        // the doctor's id is not written. A cabinet node leaves COM as it was.
        if (chosen.kind == 3) record->FieldByName("COM").SetAsString("Врач: " + chosen.doctorName);
    }
    RzLabel1->SetCaption("OK ! Выбран кабинет: " + chosen.cabinetName +
                         (chosen.kind == 3 ? " Врач: " + chosen.doctorName : std::string()));
    Timer1->SetEnabled(false);
    RzLabel1->Font().SetColor(kBlinkOff);
    chosen_ = true;
}

// 1 and 2 are the VCL's mrOk and mrCancel. Neither handler posts or cancels the record, which may
// still be in edit state.
void Tfrm_Kabinets::RzButton1Click(vcl::TObject*) { SetModalResult(1); }
void Tfrm_Kabinets::RzButton2Click(vcl::TObject*) { SetModalResult(2); }

} // namespace clientcards
