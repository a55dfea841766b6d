/*
 * Builds a panel of radio buttons from the rows a stored procedure returns for one clinic, and
 * reads the choice back from those buttons. The clinic id and the remote server have to be set
 * before LoadOrganisations, which builds and runs the query at once. The buttons are kept in a
 * vector that GetSelectedId walks. The two closing buttons differ just in the modal result, so the
 * caller has to look at that result before using the selection.
 */
#include "modules/clientcards/card/Tfr_selListSelfOrgs.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

void TmyCheckBtn::SetCaption(const std::string& text) {
    // CaptionText returns this copy, so it is written together with the caption on the screen.
    caption_ = text;
    vcl::TRadioButton::SetCaption(text);
}

const vcl::TMethodTable<Tfr_selListSelfOrgs>& Tfr_selListSelfOrgs::Methods() {
    static const vcl::TMethodTable<Tfr_selListSelfOrgs> table{{"RzButton1Click", &Tfr_selListSelfOrgs::RzButton1Click},
                                                             {"RzButton2Click", &Tfr_selListSelfOrgs::RzButton2Click}};
    return table;
}

Tfr_selListSelfOrgs::Tfr_selListSelfOrgs(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_selListSelfOrgs.vfm", Methods());
    RzLabel1 = vcl::FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    RzPanelOrgs = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanelOrgs");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    worker_ = new common::TmySQL_Work(this);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 30);
        form->SetClientHeight(Height() + 30);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

void Tfr_selListSelfOrgs::SetRemoteServer(remote::TCustomRemoteServer* server) { worker_->SetRemoteServer(server); }

void Tfr_selListSelfOrgs::LoadOrganisations() {
    data::TClientDataSet ds;
    worker_->OpenQuery(common::TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                                   "set @idglobal_Clinic=" +
                                                       common::TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                                   "exec [dbo].[prsys_ListClinicSelfOrg] @idglobal_Clinic;"}),
                       "cledswad", ds);
    // Errors are shown before the check below, so a query that failed to open is reported and then
    // leaves the panel without new buttons.
    worker_->ShowErrors();
    if (!ds.Active()) return;
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* button = new TmyCheckBtn(this);
        // Radio buttons exclude one another within one parent, so sharing this panel is what makes
        // checking a new button clear the one before it.
        button->SetParent(RzPanelOrgs);
        button->idSelfOrg = ds.FieldByName("idSelfOrg").AsString();
        button->SetCaption(ds.FieldByName("ShName").AsString());
        button->SetLeft(20);
        // Rows are the button height plus 5 apart: with a height of 17 the tops are 30, 52 and 74.
        button->SetTop(30 + n * (button->Height() + 5));
        button->SetChecked(true);
        buttons_.push_back(button);
        ++n;
    }
}

std::string Tfr_selListSelfOrgs::GetSelectedId() const {
    std::string id;
    // The loop runs to the end without stopping at a hit; as the panel allows one checked button
    // at most, the result is the same.
    for (auto* b : buttons_)
        if (b->Checked()) id = b->idSelfOrg;
    return id;
}

void Tfr_selListSelfOrgs::EndOwnerForm(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_selListSelfOrgs::RzButton1Click(vcl::TObject*) { EndOwnerForm(1); }
void Tfr_selListSelfOrgs::RzButton2Click(vcl::TObject*) { EndOwnerForm(2); }

} // namespace clientcards
