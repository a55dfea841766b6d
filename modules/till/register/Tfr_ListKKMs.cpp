// The registers page (Tfr_ListKKMs.h).

#include "modules/till/register/Tfr_ListKKMs.h"

#include "modules/till/register/Tfr_KASSA_WRK.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace till {

// Offers the registers in a combo box and opens a work frame in a tab for the one picked. The form
// file supplies the controls and ties the button to RzButton3Click, which goes straight to
// OpenKKMTab. LoadKKMList fills two parallel lists, so one index finds a register's caption and
// its id, and the same index marks its tab. SetServer has to come before the list is loaded or a
// tab opened, because work_ starts with a null server.
const vcl::TMethodTable<Tfr_ListKKMs>& Tfr_ListKKMs::Methods() {
    static const vcl::TMethodTable<Tfr_ListKKMs> table{{"RzButton3Click", &Tfr_ListKKMs::RzButton3Click}};
    return table;
}

Tfr_ListKKMs::Tfr_ListKKMs(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_ListKKMs.vfm", Methods());
    rzPgKKMs = vcl::FindAs<vcl::TRzPageControl>(*this, "rzPgKKMs");
    RzComboBox1 = vcl::FindAs<vcl::TComboBox>(*this, "RzComboBox1");
    RzButton3 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton3");
    SetAlign(vcl::alClient);
}

// Each page owns its work frame, so deleting the page deletes the frame too. The loop ends because
// a destroyed page leaves the control and lowers PageCount; work_ is a member and outlives this
// body.
Tfr_ListKKMs::~Tfr_ListKKMs() {
    // the work frames (and their registers) go before the connection they use
    while (rzPgKKMs->PageCount() > 0) delete rzPgKKMs->Pages(rzPgKKMs->PageCount() - 1);
    WorkFrames.clear();
}

// Tabs already open keep the server they were given; only later ones get the new one.
void Tfr_ListKKMs::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_ListKKMs::LoadKKMList() {
    Captions.Clear();
    RegisterIds.Clear();
    data::TClientDataSet ds;
    work_->Errors().Clear();
    work_->OpenQuery("exec dbo.pr_kkm_Seelistkkm;", "clkkmlistssee", ds);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    try {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            Captions.Add(ds.FieldByName("kkm_discribtion").AsString());
            RegisterIds.Add(ds.FieldByName("idkkm").AsString());
        }
    } catch (const std::exception&) {
        // the rows read so far stay
    }
    RzComboBox1->Items().Assign(Captions);
}

void Tfr_ListKKMs::RzButton3Click(vcl::TObject*) {
    OpenKKMTab();
}

void Tfr_ListKKMs::OpenKKMTab() {
    const int chosen = RzComboBox1->ItemIndex();
    // The bound is RegisterIds, which can be one shorter than Captions if a row failed between the
    // two Adds: with 3 captions and 2 ids, index 2 is refused.
    if (chosen < 0 || chosen >= RegisterIds.Count()) return;
    for (int i = 0; i < rzPgKKMs->PageCount(); ++i) {
        if (rzPgKKMs->Pages(i)->Tag() == chosen) {
            rzPgKKMs->SetActivePage(rzPgKKMs->Pages(i));
            return;
        }
    }
    auto* page = new vcl::TRzTabSheet(rzPgKKMs);
    page->SetPageControl(rzPgKKMs);
    page->SetCaption(Captions[chosen]);
    page->SetTag(chosen);
    rzPgKKMs->SetActivePage(page);
    auto* frame = new Tfr_KASSA_WRK(page);
    frame->SetParent(page);
    WorkFrames.push_back(frame);
    // The frame is already in WorkFrames, so size minus one is its own index: the first is
    // kkm_set0.
    frame->SetName("kkm_set" + std::to_string(WorkFrames.size() - 1));
    frame->SetServer(server_);
    frame->RegisterId = RegisterIds[chosen];
    frame->RegisterName = Captions[chosen];
    frame->UserGroup = UserGroup;
    frame->Login = Login;
    frame->DoctorId = DoctorId;
    frame->StartWork();
    frame->Show();
}

} // namespace till
