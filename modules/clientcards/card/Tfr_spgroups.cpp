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
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cstdint>
#include <exception>
#include <typeinfo>

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::Make;

// The three tool buttons of a grid: new, edit, delete.
void MakeTools(vcl::TComponent* owner, vcl::TWinControl* parent, const char* prefix, vcl::TRzToolButton*& add,
               vcl::TRzToolButton*& edit, vcl::TRzToolButton*& remove) {
    auto* bar = Make<vcl::TRzToolbar>(owner, parent, (std::string("tb") + prefix).c_str(), 0, 0, 100, 28);
    bar->SetAlign(vcl::alTop);
    add = Make<vcl::TRzToolButton>(owner, bar, (std::string("btn") + prefix + "New").c_str(), 0, 0, 26, 26);
    add->SetHint("Новый");
    edit = Make<vcl::TRzToolButton>(owner, bar, (std::string("btn") + prefix + "Edit").c_str(), 28, 0, 26, 26);
    edit->SetHint("Редактировать");
    remove = Make<vcl::TRzToolButton>(owner, bar, (std::string("btn") + prefix + "Delete").c_str(), 56, 0, 26, 26);
    remove->SetHint("Удалить");
}

} // namespace

// ---- the book of planned actions

Tfr_spgroups::Tfr_spgroups(vcl::TComponent* owner)
    : vcl::TFrame(owner), groups_(std::make_unique<data::TClientDataSet>()), kinds_(std::make_unique<data::TClientDataSet>()),
      groupsSource_(std::make_unique<data::TDataSource>(groups_.get())),
      kindsSource_(std::make_unique<data::TDataSource>(kinds_.get())), work_(new TmySQL_Work(this)) {
    SetName("fr_spgroups");
    SetBounds(0, 0, 640, 420);
    pnGroups = Make<vcl::TRzPanel>(this, this, "pnGroups", 0, 0, 224, 420);
    pnGroups->SetAlign(vcl::alLeft);
    MakeTools(this, pnGroups, "Group", btnGroupNew, btnGroupEdit, btnGroupDelete);
    DBGridEh1 = Make<vcl::TDBGridEh>(this, pnGroups, "DBGridEh1", 0, 28, 224, 392);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetDataSource(groupsSource_.get());
    DBGridEh1->AddColumn("name_spis").SetTitleCaption("Наименование");
    auto* splitter = Make<vcl::TSplitter>(this, this, "Splitter1", 224, 0, 4, 420);
    splitter->SetAlign(vcl::alLeft);
    auto* right = Make<vcl::TRzPanel>(this, this, "pnKinds", 228, 0, 412, 420);
    right->SetAlign(vcl::alClient);
    lbGroupName = Make<vcl::TRzLabel>(this, right, "lbGroupName", 0, 0, 412, 20);
    lbGroupName->SetAlign(vcl::alTop);
    lbGroupName->SetCaption("");
    MakeTools(this, right, "Kind", btnKindNew, btnKindEdit, btnKindDelete);
    DBGridEh2 = Make<vcl::TDBGridEh>(this, right, "DBGridEh2", 0, 48, 412, 372);
    DBGridEh2->SetAlign(vcl::alClient);
    DBGridEh2->SetDataSource(kindsSource_.get());
    DBGridEh2->AddColumn("name_spis").SetTitleCaption("Наименование");
    // the left side keeps 35 percent
    OnResize = [this](vcl::TObject*) { pnGroups->SetWidth(Width() * 35 / 100); };
    pnGroups->SetWidth(Width() * 35 / 100);

    btnGroupNew->OnClick = [this](vcl::TObject*) { groups_->Insert(); };
    btnGroupEdit->OnClick = [this](vcl::TObject*) { groups_->Edit(); };
    btnGroupDelete->OnClick = [this](vcl::TObject*) { groups_->Delete(); };
    btnKindNew->OnClick = [this](vcl::TObject*) { kinds_->Insert(); };
    btnKindEdit->OnClick = [this](vcl::TObject*) { kinds_->Edit(); };
    btnKindDelete->OnClick = [this](vcl::TObject*) { kinds_->Delete(); };
    Bind(*groups_);
    Bind(*kinds_);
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
        cds.CancelUpdates();
        cds.Refresh();
    };
}

void Tfr_spgroups::Apply(data::TDataSet& d) {
    auto& ds = static_cast<data::TClientDataSet&>(d);
    if (ds.ApplyUpdates(0) > 0) ds.CancelUpdates();
    ds.Refresh();
}

void Tfr_spgroups::LoadGroups() {
    groups_->Close();
    kinds_->Close();
    work_->OpenQuery("select * from AA_PL_GROUPS WHERE guid_spisp IS NULL", "clLGRopsSee", *groups_);
    work_->ShowErrors();
    kinds_->SetMasterFields("guid_spis");
    kinds_->SetIndexFieldNames("guid_spisp");
    kinds_->SetMasterSource(groupsSource_.get());
    work_->OpenQuery("select * from AA_PL_GROUPS WHERE guid_spisp IS NOT NULL", "clLGRopsSee2", *kinds_);
    work_->ShowErrors();
}

void ShowPlanGroupsBook(remote::TCustomRemoteServer* server) {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetName("frmPlanGroups");
    form->SetCaption("Справочник Планируемые группы - виды действий");
    form->SetPosition(vcl::poMainFormCenter);
    form->SetBorderStyle(vcl::bsToolWindow);
    auto* frame = new Tfr_spgroups(form.get());
    frame->SetParent(form.get());
    frame->SqlWork().SetRemoteServer(server);
    frame->LoadGroups();
    form->ShowModal();
}

// ---- the entry frame of a plan row

Tfr_pldata::Tfr_pldata(vcl::TComponent* owner)
    : vcl::TFrame(owner), row_(std::make_unique<data::TDataSource>()), kinds_(std::make_unique<data::TDataSource>()),
      units_(std::make_unique<data::TDataSource>()), users_(std::make_unique<data::TDataSource>()) {
    SetName("fr_pldata");
    SetBounds(0, 0, 420, 250);
    dsclEdPlanDataM = row_.get();
    dsclDetPlana = kinds_.get();
    dsclPredPlsd = units_.get();
    dsclListOtvetstven = users_.get();
    auto label = [this](const char* name, const char* caption, int top) {
        Make<vcl::TRzLabel>(this, this, name, 8, top + 3, 110, 17)->SetCaption(caption);
    };
    auto lookup = [this](const char* name, int top, int width, const char* field, data::TDataSource* list,
                         const char* listField, const char* keyField) {
        auto* box = Make<vcl::TDBLookupComboBox>(this, this, name, 120, top, width, 21);
        box->SetDataSource(row_.get());
        box->SetDataField(field);
        box->SetListSource(list);
        box->SetListField(listField);
        box->SetKeyField(keyField);
        return box;
    };
    label("lbPlan", "План:", 8);
    cbPlan = lookup("cbPlan", 8, 250, "guid_spis", kinds_.get(), "name_spis", "guid_spis");
    btnBook = Make<vcl::TButton>(this, this, "btnBook", 374, 8, 24, 21);
    btnBook->SetCaption("...");
    btnBook->OnClick = [this](vcl::TObject*) { ShowPlanGroupsBook(RemoteServer); };
    label("lbDate", "Дата:", 36);
    edDate = Make<vcl::TDBDateTimeEdit>(this, this, "edDate", 120, 36, 110, 21);
    edDate->SetKind(vcl::dtkDate);
    edTime = Make<vcl::TDBDateTimeEdit>(this, this, "edTime", 236, 36, 80, 21);
    edTime->SetKind(vcl::dtkTime);
    for (auto* e : {edDate, edTime}) {
        e->SetDataSource(row_.get());
        e->SetDataField("plandt");
    }
    label("lbPredo", "Предупредить за ", 64);
    edCountPredo = Make<vcl::TcxDBSpinEdit>(this, this, "edCountPredo", 120, 64, 60, 21);
    edCountPredo->SetDataSource(row_.get());
    edCountPredo->SetDataField("countpredo");
    cbPredo = lookup("cbPredo", 64, 130, "idpredo", units_.get(), "namepredu", "idpredu");
    cbPredo->SetLeft(186);
    label("lbComment", "Примечание:", 92);
    mmComment = Make<vcl::TDBMemo>(this, this, "mmComment", 120, 92, 278, 80);
    mmComment->SetDataSource(row_.get());
    mmComment->SetDataField("txtcom");
    label("lbOtvetstven", "Ответственный", 180);
    cbOtvetstven = lookup("cbOtvetstven", 180, 278, "id_otvetstv_user", users_.get(), "FIOUser", "id_mklog_clinic");
    btnSave = Make<vcl::TButton>(this, this, "btnSave", 220, 214, 85, 25);
    btnSave->SetCaption("Сохранить");
    btnSave->SetVisible(false);
    btnCancel = Make<vcl::TButton>(this, this, "btnCancel", 313, 214, 85, 25);
    btnCancel->SetCaption("Отмена");
    btnCancel->SetVisible(false);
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
        socket.SendTo("127.0.0.1", static_cast<std::uint16_t>(Tfr_PanInsrtr::NoticePort()), "refresh");
    } catch (const std::exception&) {
    }
}

} // namespace clientcards
