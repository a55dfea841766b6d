/*
 * Edits a two-level list kept in one table and sets up the entry frame from which that list can be
 * opened. In the book the toolbar buttons just start or make a change in a client dataset; the
 * dataset events set in Bind then send it to the server, or undo it, and refresh. The kinds
 * dataset follows the current group through a master link made in LoadGroups, which needs the
 * worker to have its server first. The entry frame owns four data sources without datasets of its
 * own and wires its editors and lookup lists to them.
 */
#include "modules/clientcards/card/Tfr_spgroups.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/Tfr_PanInsrtr.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Udp.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <typeinfo>

namespace clientcards {

namespace {

using common::TmySQL_Work;
} // namespace

// ---- the book of planned actions

Tfr_spgroups::Tfr_spgroups(vcl::TComponent* owner)
    : vcl::TFrame(owner), groups_(std::make_unique<data::TClientDataSet>()), kinds_(std::make_unique<data::TClientDataSet>()),
      groupsSource_(std::make_unique<data::TDataSource>(groups_.get())),
      kindsSource_(std::make_unique<data::TDataSource>(kinds_.get())), work_(new TmySQL_Work(this)) {
    // No method table is passed here; the event handlers are assigned in code further down.
    vcl::ReadFormFile(*this, "Tfr_spgroups.vfm");
    using vcl::FindAs;
    pnGroups = FindAs<vcl::TRzPanel>(*this, "pnGroups");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    lbGroupName = FindAs<vcl::TRzLabel>(*this, "lbGroupName");
    btnGroupNew = FindAs<vcl::TRzToolButton>(*this, "btnGroupNew");
    btnGroupEdit = FindAs<vcl::TRzToolButton>(*this, "btnGroupEdit");
    btnGroupDelete = FindAs<vcl::TRzToolButton>(*this, "btnGroupDelete");
    btnKindNew = FindAs<vcl::TRzToolButton>(*this, "btnKindNew");
    btnKindEdit = FindAs<vcl::TRzToolButton>(*this, "btnKindEdit");
    btnKindDelete = FindAs<vcl::TRzToolButton>(*this, "btnKindDelete");
    DBGridEh1->SetDataSource(groupsSource_.get());
    DBGridEh2->SetDataSource(kindsSource_.get());
    // the left side keeps 35 percent
    OnResize = [this](vcl::TObject*) { pnGroups->SetWidth(Width() * 35 / 100); };
    // The resize handler has not run yet, so the first width is set by hand. The division is in
    // whole numbers: a width of 810 gives 283.
    pnGroups->SetWidth(Width() * 35 / 100);

    // Insert and Edit just put the dataset into an editing state; nothing goes to the server until
    // the row is posted and AfterPost runs.
    btnGroupNew->OnClick = [this](vcl::TObject*) { groups_->Insert(); };
    btnGroupEdit->OnClick = [this](vcl::TObject*) { groups_->Edit(); };
    btnGroupDelete->OnClick = [this](vcl::TObject*) { groups_->Delete(); };
    btnKindNew->OnClick = [this](vcl::TObject*) { kinds_->Insert(); };
    btnKindEdit->OnClick = [this](vcl::TObject*) { kinds_->Edit(); };
    btnKindDelete->OnClick = [this](vcl::TObject*) { kinds_->Delete(); };
    // Both datasets share the same handlers and the same deleteAnswer_, which is set and read
    // within one deletion.
    Bind(*groups_);
    Bind(*kinds_);
    // Runs when the current group changes. A closed or empty dataset has no name to read, so the
    // label is cleared instead.
    groups_->AfterScroll = [this](data::TDataSet& ds) {
        lbGroupName->SetCaption(ds.Active() && !ds.IsEmpty() ? ds.FieldByName("name_spis").AsString() : std::string());
    };
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
}

Tfr_spgroups::~Tfr_spgroups() = default;

void Tfr_spgroups::Bind(data::TClientDataSet& ds) {
    ds.AfterPost = [this](data::TDataSet& d) { Apply(d); };
    // The answer does not stop the deletion here. The row leaves the local data in either case,
    // and AfterDelete uses the stored answer to send the deletion or take it back.
    ds.BeforeDelete = [this](data::TDataSet&) {
        deleteAnswer_ = vcl::MessageDlg("Вы действительно хотите удалить данные?", vcl::mtConfirmation, vcl::mbYesNo) ==
                        vcl::mrYes;
    };
    ds.AfterDelete = [this](data::TDataSet& d) {
        if (deleteAnswer_) {
            Apply(d);
            return;
        }
        auto& cds = static_cast<data::TClientDataSet&>(d);
        // After No the deletion exists just in the local change log; dropping the log brings the
        // row back before the data is fetched again.
        cds.CancelUpdates();
        cds.Refresh();
    };
}

void Tfr_spgroups::Apply(data::TDataSet& d) {
    auto& ds = static_cast<data::TClientDataSet&>(d);
    // With 0 no error is tolerated, and the result is the number of errors. A refused change is
    // dropped from the log, so that it is not still pending when Refresh runs or sent again with
    // the next post.
    if (ds.ApplyUpdates(0) > 0) ds.CancelUpdates();
    ds.Refresh();
}

void Tfr_spgroups::LoadGroups() {
    // Both datasets are closed before the queries and the master link are set up, so a second call
    // starts afresh.
    groups_->Close();
    kinds_->Close();
    work_->OpenQuery("select * from AA_PL_GROUPS WHERE guid_spisp IS NULL", "clLGRopsSee", *groups_);
    work_->ShowErrors();
    // The second query fetches the kinds of all groups; this link narrows them to rows whose
    // guid_spisp equals the guid_spis of the current group. Moving to another group therefore
    // needs no new query.
    kinds_->SetMasterFields("guid_spis");
    kinds_->SetIndexFieldNames("guid_spisp");
    kinds_->SetMasterSource(groupsSource_.get());
    work_->OpenQuery("select * from AA_PL_GROUPS WHERE guid_spisp IS NOT NULL", "clLGRopsSee2", *kinds_);
    work_->ShowErrors();
}

void ShowPlanGroupsBook(remote::TCustomRemoteServer* server) {
    // The form has no owner and is freed by the unique_ptr when the function ends. ShowModal
    // returns after the window is closed, so the form and its frame outlive their use.
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetName("frmPlanGroups");
    form->SetCaption("Справочник Планируемые группы - виды действий");
    form->SetPosition(vcl::poMainFormCenter);
    form->SetBorderStyle(vcl::bsToolWindow);
    auto* frame = new Tfr_spgroups(form.get());
    frame->SetParent(form.get());
    // The server has to be set before LoadGroups, which runs its queries at once.
    frame->SqlWork().SetRemoteServer(server);
    frame->LoadGroups();
    form->ShowModal();
}

// ---- the entry frame of a plan row

Tfr_pldata::Tfr_pldata(vcl::TComponent* owner)
    : vcl::TFrame(owner), row_(std::make_unique<data::TDataSource>()), kinds_(std::make_unique<data::TDataSource>()),
      units_(std::make_unique<data::TDataSource>()), users_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfr_pldata.vfm");
    // The public pointers are plain aliases; the unique_ptr members own the sources, so the host
    // may set their datasets but must not delete them.
    dsclEdPlanDataM = row_.get();
    dsclDetPlana = kinds_.get();
    dsclPredPlsd = units_.get();
    dsclListOtvetstven = users_.get();
    using vcl::FindAs;
    cbPlan = FindAs<vcl::TDBLookupComboBox>(*this, "cbPlan");
    btnBook = FindAs<vcl::TButton>(*this, "btnBook");
    edDate = FindAs<vcl::TDBDateTimeEdit>(*this, "edDate");
    edTime = FindAs<vcl::TDBDateTimeEdit>(*this, "edTime");
    edCountPredo = FindAs<vcl::TcxDBSpinEdit>(*this, "edCountPredo");
    cbPredo = FindAs<vcl::TDBLookupComboBox>(*this, "cbPredo");
    mmComment = FindAs<vcl::TDBMemo>(*this, "mmComment");
    cbOtvetstven = FindAs<vcl::TDBLookupComboBox>(*this, "cbOtvetstven");
    btnSave = FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    // The editors all write to the same plan row. The three combo boxes take their choices from
    // separate sources below.
    for (vcl::TDBControlLink* c : std::initializer_list<vcl::TDBControlLink*>{cbPlan, edDate, edTime, edCountPredo,
                                                                             cbPredo, mmComment, cbOtvetstven})
        c->SetDataSource(row_.get());
    cbPlan->SetListSource(kinds_.get());
    cbPredo->SetListSource(units_.get());
    cbOtvetstven->SetListSource(users_.get());
    // RemoteServer is read at the moment of the click, so the host can set it after the frame is
    // built.
    btnBook->OnClick = [this](vcl::TObject*) { ShowPlanGroupsBook(RemoteServer); };
    // The exact type is compared, so a form of a derived class keeps its own size. The null test
    // comes first because typeid on a null owner would throw.
    if (owner && typeid(*owner) == typeid(vcl::TForm)) {
        auto* form = static_cast<vcl::TForm*>(owner);
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
    }
}

Tfr_pldata::~Tfr_pldata() = default;

void Tfr_pldata::SetGuidSpisp(const std::string& group) {
    if (group != planGroup_) planGroup_ = group;
}

void Tfr_pldata::SendRefresh() {
    try {
        os::UdpSocket socket;
        // A datagram waits for no answer, so nothing here shows whether the notice was received.
        socket.SendTo("127.0.0.1", static_cast<std::uint16_t>(Tfr_PanInsrtr::NoticePort()), "refresh");
    } catch (const std::exception&) {
    }
}

} // namespace clientcards
