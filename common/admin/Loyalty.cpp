// Discounts, their periods, actions and bonuses.

#include "common/admin/Loyalty.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Opens the lists of discounts, actions and a discount's periods in client datasets and writes
// edited rows back. The editable lists share TInPlaceList: its constructor ties three buttons to
// append, edit and delete, and both AfterPost and AfterDelete lead to Save, which sends the change
// and reads the rows again. RemoteServer is a plain field, so the caller sets it after
// construction and before LoadData or LoadPeriods. OpenOn closes the dataset before it changes
// provider, server and text, which lets the same list be loaded again.
void OpenOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& provider,
            const std::string& batch) {
    ds.Close();
    ds.SetProviderName(provider);
    ds.SetRemoteServer(server);
    ds.SetCommandText(batch);
    ds.Open();
}

bool Browsing(const data::TClientDataSet& ds) {
    return ds.Active() && ds.State() == data::TDataSetState::dsBrowse;
}

} // namespace

TInPlaceList::TInPlaceList(vcl::TComponent* owner, const char* formFile, bool onlyWhileBrowsing)
    : vcl::TFrame(owner) {
    // The form file has to be read first: the FindAs calls below look up the components it
    // creates.
    vcl::ReadFormFile(*this, formFile);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    clList = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clList")->DataSet();
    RzToolButton1 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton3 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    // With onlyWhileBrowsing a click during an unfinished edit does nothing; without it an open
    // dataset is enough. The flag is captured by value because the clicks come long after the
    // constructor has returned.
    auto guard = [this, onlyWhileBrowsing] { return clList->Active() && (!onlyWhileBrowsing || Browsing(*clList)); };
    RzToolButton1->OnClick = [this, guard](vcl::TObject*) {
        if (guard()) clList->Append();
    };
    RzToolButton2->OnClick = [this, guard](vcl::TObject*) {
        // An empty list has no current row to edit; Append above needs no such test.
        if (guard() && !clList->IsEmpty()) clList->Edit();
    };
    RzToolButton3->OnClick = [this, guard](vcl::TObject*) {
        if (guard() && !clList->IsEmpty()) clList->Delete();
    };
    clList->AfterPost = [this](data::TDataSet&) { Save(); };
    clList->AfterDelete = [this](data::TDataSet&) { Save(); };
}

void TInPlaceList::Save() {
    // Applying, undoing and refreshing work on the same dataset, so an AfterPost or AfterDelete
    // raised meanwhile returns here instead of starting a nested save.
    if (saving_) return;
    saving_ = true;
    try {
        // -1 sets no limit on errors, and the result is their count. A refused row would otherwise
        // stay in the change log and be sent again with the next save.
        if (clList->ApplyUpdates(-1) > 0) clList->UndoLastChange(true);
    } catch (const rtl::Exception&) {
        // a refused change is not reported; the list shows what the database holds
    }
    // A separate try, so the list is read again even after a failed apply, and saving_ is cleared
    // whatever rtl::Exception either step raises.
    try {
        clList->Refresh();
    } catch (const rtl::Exception&) {
    }
    saving_ = false;
}

Tfr_userskid::Tfr_userskid(vcl::TComponent* owner) : TInPlaceList(owner, "Tfr_userskid.vfm", true) {
    RzToolButton4 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton4");
    RzToolButton4->OnClick = [this](vcl::TObject*) { RzToolButton4Click(); };
}

void Tfr_userskid::LoadData() {
    Work().SetRemoteServer(RemoteServer);
    // The provider must exist before the dataset opens; it is made as "FrgtfE" and addressed as
    // "dsFrgtfE".
    Work().MakeProvider("FrgtfE");
    OpenOn(*clList, RemoteServer, "dsFrgtfE", "select * from SPMK_SKIDS");
}

void Tfr_userskid::RzToolButton4Click() {
    vcl::TForm form(nullptr);
    // The local form owns the frame and frees it on leaving this method, so there is no delete
    // here.
    auto* dialog = new Tfr_propset(&form);
    dialog->RemoteServer = RemoteServer;
    // Without a current row the key is empty, and LoadPeriods then shows no periods. The key must
    // be set before that call.
    dialog->DiscountKey = clList->Active() && !clList->IsEmpty() ? clList->FieldByName("idskid").AsString() : "";
    dialog->LoadPeriods();
    form.ShowModal();
}

Tfr_propset::Tfr_propset(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_propset.vfm");
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The size is taken before the frame is aligned, while it still has the measures of the
        // form file: a frame of 400 by 300 gives a form of 410 by 320.
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetCaption("Свойства текущей скидки");
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    clPeriods = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clPeriods")->DataSet();
}

void Tfr_propset::LoadPeriods() {
    work_->SetRemoteServer(RemoteServer);
    work_->MakeProvider("SpaClRR");
    // without a discount the grid is empty (an empty text is no key the database can compare)
    OpenOn(*clPeriods, RemoteServer, "dsSpaClRR",
           DiscountKey.empty() ? std::string("SELECT * FROM SPRA_TIME where 1=0")
                               : "SELECT * FROM SPRA_TIME where udskid=" + TmySQL_Work::Quoted(DiscountKey));
    // nothing stores the periods: the grid shows them only
    clPeriods->SetReadOnly(true);
}

Tfr_useraction::Tfr_useraction(vcl::TComponent* owner) : TInPlaceList(owner, "Tfr_useraction.vfm", false) {}

void Tfr_useraction::LoadData() {
    OpenOn(*clList, RemoteServer, "dsclExe", "SELECT * FROM AA_MK_ACTIONS ");
}

Tfr_userbonus::Tfr_userbonus(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_userbonus.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

} // namespace common
