// The pages of the user data editor.

#include "modules/steward/access/UserPages.h"
#include "modules/steward/access/UserLinks.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ListView.h"
#include "vcl/VendorClasses.h"

#include <fstream>
#include <sstream>

namespace steward {

using common::TmySQL_Work;

namespace {

// Gives the TDataSource held inside the form's dsclMainData component. It can only be called after
// ReadFormFile has created that component, and the pages keep the pointer without owning it.
data::TDataSource* MainSource(vcl::TFrame& frame) {
    return &vcl::FindAs<vcl::TDataSourceComponent>(frame, "dsclMainData")->Source();
}

// Called straight after a query, so that its errors are offered before the next query starts; with
// no errors nothing is shown.
void OfferErrors(TmySQL_Work& work) {
    if (work.ErrorCount() > 0) work.ShowErrors();
}

} // namespace

// A null pointer, a closed data set and a null field all leave id empty. The callers rely on that:
// LoadCategories disables its panel, LoadFiles asks with null and the file upload leaves ID_Doctor
// unset.
std::string RecordDoctorId(data::TDataSet* record) {
    std::string id;
    common::Quietly([&] {
        if (record && record->Active() && !record->FieldByName("IDDoctor").IsNull())
            id = record->FieldByName("IDDoctor").AsString();
    });
    return id;
}

// ---------------------------------------------------------------- 01 main data

Tfr_edit_user_01::Tfr_edit_user_01(vcl::TComponent* owner)
    : vcl::TFrame(owner), positions_(std::make_unique<data::TClientDataSet>("dsclListSptDol")),
      groups_(std::make_unique<data::TClientDataSet>("dsclSprClientGroups")),
      globals_(std::make_unique<data::TClientDataSet>("dsclSprGlobalUsers")),
      positionsSource_(std::make_unique<data::TDataSource>(positions_.get())),
      groupsSource_(std::make_unique<data::TDataSource>(groups_.get())),
      globalsSource_(std::make_unique<data::TDataSource>(globals_.get())) {
    // The form file is read first because the FindAs calls below look up the components it
    // creates.
    vcl::ReadFormFile(*this, "Tfr_edit_user_01.vfm");
    dsclMainData = MainSource(*this);
    edLogin = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "edLogin");
    edPassword = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "edPassword");
    lcDol = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcDol");
    lcGroup = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcGroup");
    lcGlobal = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcGlobal");
    icbKind = vcl::FindAs<vcl::TcxImageComboBox>(*this, "icbKind");
    // The look-ups take their choices from data sets owned by this frame. These are still closed
    // here; LoadLookups fills them once ClinicId is known.
    lcDol->SetListSource(positionsSource_.get());
    lcGroup->SetListSource(groupsSource_.get());
    lcGlobal->SetListSource(globalsSource_.get());
    worker_ = new TmySQL_Work(this);
    icbKind->OnChange = [this](vcl::TObject*) { KindChanged(); };
    // A null field means that the whole record may have changed, for example after a scroll or an
    // opening. Typing in a single field passes that field and leaves the kind combo box alone.
    dsclMainData->OnDataChange = [this](data::TDataSource&, data::TField* field) {
        if (!field) ShowKind();
    };
}

Tfr_edit_user_01::~Tfr_edit_user_01() {
    // The handler captures this, so it is detached before the frame goes. The look-ups are
    // detached too, because the sources they point at are members destroyed right after this body,
    // ahead of the base class.
    dsclMainData->OnDataChange = nullptr;
    for (vcl::TcxDBLookupComboBox* c : {lcDol, lcGroup, lcGlobal}) c->SetListSource(nullptr);
    Destroying();
}

// ClinicId must be set before the call, as the access groups are read for it; the positions and
// global logins do not depend on it. Each data set is closed first, so a query that fails cannot
// leave the rows of an earlier clinic on offer.
void Tfr_edit_user_01::LoadLookups() {
    positions_->Close();
    worker_->OpenQuery("SELECT * FROM SPR_DOLL", "dsclListSptDol", *positions_);
    OfferErrors(*worker_);
    groups_->Close();
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "set @idglobal_Clinic='" + ClinicId + "';",
                                           "exec dbo.prsys_admin_seeClientsGroupsOfClinic @idglobal_Clinic;"}),
                       "dsclSprClientGroups", *groups_);
    OfferErrors(*worker_);
    globals_->Close();
    worker_->OpenQuery("exec dbo.prsys_admin_List_GlobalUsers;", "dsclSprGlobalUsers", *globals_);
    OfferErrors(*worker_);
    // Each refresh has its own Quietly, so a failure in one look-up does not keep the others from
    // refreshing.
    for (vcl::TcxDBLookupComboBox* c : {lcDol, lcGroup, lcGlobal}) common::Quietly([&] { c->RefreshList(); });
    ShowKind();
}

void Tfr_edit_user_01::ShowKind() {
    // While the flag is set KindChanged returns at once. Without it, showing a record's kind could
    // count as the user's choice and put the record into edit state.
    showing_ = true;
    std::string kind;
    common::Quietly([&] {
        data::TDataSet* ds = dsclMainData->DataSet();
        if (ds && ds->Active() && !ds->FieldByName("idkinduser").IsNull())
            kind = ds->FieldByName("idkinduser").AsString();
    });
    // An unreadable or null kind arrives here as an empty string, which replaces the kind shown
    // for the previous record.
    icbKind->SetValue(kind);
    showing_ = false;
}

// Carries the choice from the combo box, which is not data-bound, into idkinduser; ShowKind is the
// opposite direction. An empty value is ignored, so clearing the combo box does not erase the
// stored kind.
void Tfr_edit_user_01::KindChanged() {
    if (showing_) return;
    data::TDataSet* ds = dsclMainData->DataSet();
    const std::string kind = icbKind->Value();
    if (!ds || !ds->Active() || kind.empty()) return;
    // A field can be set only in insert or edit state. A record already being inserted or edited
    // keeps its state, and one that is merely browsed is switched to edit first.
    if (ds->State() != data::TDataSetState::dsInsert && ds->State() != data::TDataSetState::dsEdit) ds->Edit();
    ds->FieldByName("idkinduser").SetAsString(kind);
}

// ---------------------------------------------------------------- 02, 03, 04, 08: the bound fields

#define STEWARD_BOUND_PAGE(Class)                                                                            \
    Class::Class(vcl::TComponent* owner) : vcl::TFrame(owner) {                                              \
        vcl::ReadFormFile(*this, #Class ".vfm");                                                             \
        dsclMainData = MainSource(*this);                                                                    \
    }                                                                                                        \
    Class::~Class() { Destroying(); }

// The macro turns the class name into the form file's name, so Tfr_edit_user_02 reads
// "Tfr_edit_user_02.vfm". Renaming a class therefore means renaming its form file as well.
STEWARD_BOUND_PAGE(Tfr_edit_user_02)
STEWARD_BOUND_PAGE(Tfr_edit_user_03)
STEWARD_BOUND_PAGE(Tfr_edit_user_04)
STEWARD_BOUND_PAGE(Tfr_edit_user_08)

#undef STEWARD_BOUND_PAGE

// ---------------------------------------------------------------- 05 pharmacy stock and discount

Tfr_edit_user_05::Tfr_edit_user_05(vcl::TComponent* owner)
    : vcl::TFrame(owner), stocks_(std::make_unique<data::TClientDataSet>("dsclSprStocks")),
      stocksSource_(std::make_unique<data::TDataSource>(stocks_.get())) {
    vcl::ReadFormFile(*this, "Tfr_edit_user_05.vfm");
    dsclMainData = MainSource(*this);
    lcStock = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcStock");
    lcStock->SetListSource(stocksSource_.get());
    worker_ = new TmySQL_Work(this);
}

Tfr_edit_user_05::~Tfr_edit_user_05() {
    // The look-up must let go of stocksSource_ before that member is destroyed.
    lcStock->SetListSource(nullptr);
    Destroying();
}

// Reads the stocks of ClinicId, which has to be set beforehand. After a failed query the data set
// stays closed and the look-up is still refreshed, so it does not keep the old list.
void Tfr_edit_user_05::LoadStocks() {
    stocks_->Close();
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "set @idglobal_Clinic='" + ClinicId + "';",
                                           "exec dbo.prsys_admin_listStocksOfClinic @idglobal_Clinic;"}),
                       "dsclSprStocks", *stocks_);
    OfferErrors(*worker_);
    common::Quietly([&] { lcStock->RefreshList(); });
}

// ---------------------------------------------------------------- 07 files

Tfr_edit_user_07::Tfr_edit_user_07(vcl::TComponent* owner)
    : vcl::TFrame(owner), files_(std::make_unique<data::TClientDataSet>("dscldgsfwd1")) {
    // The method table has no entries; the button's click is attached in code below.
    static const vcl::TMethodTable<Tfr_edit_user_07> methods{};
    vcl::ReadFormFile(*this, "Tfr_edit_user_07.vfm", methods);
    dsclMainData = MainSource(*this);
    lvFiles = vcl::FindAs<vcl::TListView>(*this, "lvFiles");
    RzToolButton5 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    RzToolButton5->OnClick = [this](vcl::TObject* s) { RzToolButton5Click(s); };
    worker_ = new TmySQL_Work(this);
}

Tfr_edit_user_07::~Tfr_edit_user_07() {
    Destroying();
}

void Tfr_edit_user_07::SplitFileName(const std::string& path, std::string& name, std::string& extension) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The search is for the first dot, not the last: "C:\docs\report.final.pdf" gives the name
    // "report" and the extension "final.pdf". A file called ".profile" gives an empty name and the
    // extension "profile".
    const std::size_t dot = file.find('.');
    if (dot == std::string::npos) {
        name = file;
        extension.clear();
    } else {
        name = file.substr(0, dot);
        extension = file.substr(dot + 1);
    }
}

void Tfr_edit_user_07::LoadFiles() {
    lvFiles->Clear();
    const std::string code = RecordDoctorId(dsclMainData->DataSet());
    // A record without a user code produces "set @IDDoctor=null;", which keeps the batch valid
    // SQL.
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @IDDoctor int; ", "set @IDDoctor=" + (code.empty() ? "null" : code) + ";",
                                           "exec dbo.prsys_admin_see_user_listFilese @idDoctor;"}),
                       "dscldgsfwd1", *files_);
    OfferErrors(*worker_);
    // The list view was cleared at the start, so after a failed query it stays empty instead of
    // showing another user's files.
    if (!files_->Active()) return;
    for (files_->First(); !files_->Eof(); files_->Next()) {
        vcl::TListItem* item = lvFiles->AddItem(files_->FieldByName("OpisCaption").AsString());
        item->SetImageIndex(0);
    }
}

void Tfr_edit_user_07::RzToolButton5Click(vcl::TObject*) {
    vcl::TOpenDialog dialog(nullptr);
    if (!dialog.Execute()) return;
    const std::string path = dialog.FileName();
    if (path.empty() || !os::FileExists(path)) return;
    // The key is generated here and stored in id_pihanie, so the row is complete before it is
    // sent.
    const std::string key = worker_->NewGUID();
    std::string name, extension;
    SplitFileName(path, name, extension);
    std::string content;
    {
        // Binary mode keeps the bytes as they are, with no line end conversion. The whole file is
        // held in memory before it goes into Sfile.
        std::ifstream in(os::MapPath(path), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        content = s.str();
    }
    // The query serves only to give the data set the table's fields. Whatever row it returns is
    // left untouched, and the new row is appended beside it.
    data::TClientDataSet row("clfsavff");
    worker_->OpenQuery("select top 1 * from dbo.xum_pabul_filesuser", "clfsavff", row);
    if (!row.Active()) {
        OfferErrors(*worker_);
        return;
    }
    row.Append();
    row.FieldByName("id_pihanie").SetAsString(key);
    row.FieldByName("rashir").SetAsString(extension);
    row.FieldByName("fn").SetAsString(name);
    // The caption is the name without its extension, and it is the text LoadFiles shows in the
    // list view.
    row.FieldByName("OpisCaption").SetAsString(name);
    row.FieldByName("Sfile").SetAsBytes(content);
    const std::string code = RecordDoctorId(dsclMainData->DataSet());
    if (!code.empty()) row.FieldByName("ID_Doctor").SetAsString(code);
    row.Post();
    // ApplyUpdates returns the number of errors, so 0 means stored. Starting from true makes an
    // exception inside Quietly count as a refusal too.
    bool refused = true;
    common::Quietly([&] { refused = row.ApplyUpdates(0) > 0; });
    if (refused) row.CancelUpdates(); // a refused row is undone
    LoadFiles();
}

// ---------------------------------------------------------------- 06 categories, 09 specialities

Tfr_edit_user_06::Tfr_edit_user_06(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_user_06.vfm");
    dsclMainData = MainSource(*this);
    RzPanel1 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    worker_ = new TmySQL_Work(this);
    // The panel is both owner and parent of the list, so the destructor has no list to delete.
    List = new Tmk_KategorUsersList(RzPanel1);
    List->SetParent(RzPanel1);
    List->SetAlign(vcl::alClient);
}

Tfr_edit_user_06::~Tfr_edit_user_06() {
    Destroying();
}

void Tfr_edit_user_06::LoadCategories() {
    const std::string code = RecordDoctorId(dsclMainData->DataSet());
    // Without a user code there is nothing to attach a category to. The panel is disabled and the
    // list is not reloaded.
    if (code.empty()) {
        RzPanel1->SetEnabled(false);
        return;
    }
    RzPanel1->SetEnabled(true);
    List->UserCode = std::stoi(code);
    // The server goes both to the list and to its SQL worker before LoadData runs its query.
    List->RemoteServer = Server;
    List->SQLWork->SetRemoteServer(Server);
    List->LoadData();
}

Tfr_edit_user_09::Tfr_edit_user_09(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_user_09.vfm");
    dsclMainData = MainSource(*this);
    RzPanel1 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    // The page gives the list no user code, clinic or server and does not load it. That is left to
    // whoever uses the public List member.
    List = new Tmk_SpecialsUsersList(RzPanel1);
    List->SetParent(RzPanel1);
    List->SetAlign(vcl::alClient);
}

Tfr_edit_user_09::~Tfr_edit_user_09() {
    Destroying();
}

} // namespace steward
