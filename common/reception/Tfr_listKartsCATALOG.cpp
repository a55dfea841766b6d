// The reception's card catalogue (Tfr_listKartsCATALOG.h).

#include "common/reception/Tfr_listKartsCATALOG.h"

#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/LeftMenu.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"
#include "common/reception/Tfr_controlKarts.h"
#include "common/reception/WebUniversal.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Stored as the table key of cabinet nodes and passed to the results grid when a cabinet is
// opened, so both places must use the same text.
constexpr const char* kCabinetTable = "REG_LECH_CAB_001";

// An empty result keeps "not a number" apart from a real 0; callers choose their own default with
// value_or.
std::optional<int> IntOf(const std::string& text) {
    int value = 0;
    if (rtl::TryStrToInt(text, value)) return value;
    return std::nullopt;
}

// A period value of the settings key; today when it cannot be read.
rtl::TDateTime ReadPeriodValue(os::TRegistry& reg, const std::string& name) {
    try {
        return reg.ReadDateTime(name);
    } catch (const rtl::Exception&) {
        return rtl::Date();
    }
}

// Makes the provider that a data set then names with "ds" in front: "clkoott" is used as
// "dsclkoott". It has to run before the set is opened.
void MakeProvider(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
}

// The frames of the run-code table that other libraries build, with the tab caption they give.
const std::map<int, std::string>& MadeFrames() {
    // An empty caption means the tab keeps the menu item's text. A run code missing from this
    // table and from the cases in PutFrame opens the results grid, so adding a code here moves it
    // from the grid to a frame maker.
    static const std::map<int, std::string> frames = {
        {1, ""},      {135, ""},   {141, ""},    {70007, ""}, {70008, ""},
        {70009, ""},  {70011, ""}, {700015, "Лаборатория N"}, {700017, "Журнал рецептов (исх)"},
        {1010101, "В кабинетах"},
    };
    return frames;
}

// Toolbar buttons of the results grid by run code: "Завести карточку", "Редактировать карту",
// "Удалить карту", "Перенести в основную базу", "Поменять временной диапазон", "Все ".
std::optional<std::array<bool, 6>> GridButtons(int runCode) {
    // No value differs from six false ones: for a code such as 21 the buttons are set and all off,
    // while an unlisted code leaves the grid's own buttons alone. Code 134 turns on all but the
    // fourth.
    switch (runCode) {
    case 21:
    case 121:
    case 133:
        return std::array<bool, 6>{false, false, false, false, false, false};
    case 131:
    case 132:
        return std::array<bool, 6>{true, true, true, false, false, true};
    case 134:
        return std::array<bool, 6>{true, true, true, false, true, true};
    case 171:
        return std::array<bool, 6>{false, false, false, true, false, false};
    default:
        return std::nullopt;
    }
}

int EditionSY() {
    os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return 0;
    // The value may be stored as a number or as text. When the integer read fails, the text is
    // tried: "1" gives 1, and text that is not a number gives 0.
    try {
        return reg.ReadInteger("SY");
    } catch (const rtl::Exception&) {
        return rtl::StrToIntDef(reg.ReadString("SY"), 0);
    }
}

// A web panel of a run code in its tab: named, filling the tab, over the server, without the export, save
// and mail buttons; the tool bar shown or not.
void PlaceWebPanel(Tfr_printWebForm& web, vcl::TWinControl& page, const char* name, bool toolbar,
                   remote::TCustomRemoteServer* server) {
    web.SetName(name);
    web.SetParent(&page);
    web.SetAlign(vcl::alClient);
    web.SetShowToolbar(toolbar);
    web.SetRemoteServer(server);
    web.SetShowExport(false);
    web.SetShowSave(false);
    web.SetShowSendMail(false);
}

} // namespace

// The names must match those in the form file, which binds its events through this table.
const vcl::TMethodTable<Tfr_listKartsCATALOG>& Tfr_listKartsCATALOG::Methods() {
    static const vcl::TMethodTable<Tfr_listKartsCATALOG> table{
        {"Image1Click", &Tfr_listKartsCATALOG::Image1Click},
        {"Image2Click", &Tfr_listKartsCATALOG::Image2Click},
        {"RzPageControl1Change", &Tfr_listKartsCATALOG::RzPageControl1Change},
        {"RzPageControl1Close", &Tfr_listKartsCATALOG::RzPageControl1Close}};
    return table;
}

Tfr_listKartsCATALOG::Tfr_listKartsCATALOG(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), server_(ownServer_.get()) {
    // The components looked up below exist only after the form file has been read.
    vcl::ReadFormFile(*this, "Tfr_listKartsCATALOG.vfm", Methods());
    using vcl::FindAs;
    RzSizePanel1 = FindAs<vcl::TRzSizePanel>(*this, "RzSizePanel1");
    LeftMP = FindAs<vcl::TRzPanel>(*this, "LeftMP");
    RzPanel8 = FindAs<vcl::TRzPanel>(*this, "RzPanel8");
    RzLabel1 = FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    Image1 = FindAs<vcl::TImage>(*this, "Image1");
    Image2 = FindAs<vcl::TImage>(*this, "Image2");
    RzPageControl1 = FindAs<vcl::TRzPageControl>(*this, "RzPageControl1");
    IML1 = FindAs<vcl::TImageList>(*this, "IML1");
    imForJurnals = FindAs<vcl::TImageList>(*this, "imForJurnals");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);

    ClinicNumber = ReadRegistryIDF();
    // Today is the default for both dates and stays when the settings key cannot be opened. When
    // it can, each date is read separately, so one unreadable value does not spoil the other.
    BeginDate = EndDate = rtl::Date();
    {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly("SOFTWARE\\CORVALT\\SETTINGS")) {
            BeginDate = ReadPeriodValue(reg, "_BeginDate");
            EndDate = ReadPeriodValue(reg, "_EndDate");
        }
    }

    menu_ = new TmkLeftMenu(this);
    menu_->SetParent(LeftMP);
    menu_->SetAlign(vcl::alClient);
    menu_->SetReadOnly(true);
    menu_->SetImages(IML1);
    menu_->ApplyStyle();
    menu_->LoadColors();
    menu_->OnClick = [this](vcl::TObject*) { OpenSelectedNode(); };
    // A tree node's address is the key of its data. Erasing the entry when the node is deleted
    // keeps a freed address, which a later node could reuse, from finding old data.
    menu_->OnDeletion = [this](vcl::TObject*, vcl::TTreeNode* node) { nodes_.erase(node); };

    work_ = new TmySQL_Work(this);
    printForm_ = new vcl::TForm(this);
    printWeb_ = new Tfr_printWebForm(printForm_);
}

// The order matters. The tab entries go first, while the pages and frames still exist. The
// deletion handler is removed before the menu is deleted, so the nodes going down do not call back
// into a frame being destroyed. The print panel is deleted before the form it was created on.
Tfr_listKartsCATALOG::~Tfr_listKartsCATALOG() {
    tabs_.clear();
    menu_->OnDeletion = nullptr;
    delete menu_;
    nodes_.clear();
    delete printWeb_;
    delete printForm_;
    server_ = nullptr;
}

void Tfr_listKartsCATALOG::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // The worker and the print panel follow the change at once. Frames in open tabs got their
    // server when they were made and are not told here.
    server_ = server ? server : ownServer_.get();
    work_->SetRemoteServer(server_);
    printWeb_->SetRemoteServer(server_);
}

// Also accepts a null node, as from a menu without a selection: it is not among the keys and gives
// null. Callers can pass Selected() straight in.
const Tfr_listKartsCATALOG::TNodeData* Tfr_listKartsCATALOG::NodeData(const vcl::TTreeNode* node) const {
    auto it = nodes_.find(node);
    return it == nodes_.end() ? nullptr : &it->second;
}

vcl::TControl* Tfr_listKartsCATALOG::FrameOfRunCode(int runCode) const {
    // A tab that was opened but got no frame is skipped, so a null result can also mean that the
    // tab exists and is empty.
    for (const auto& [page, tab] : tabs_)
        if (tab.runCode == runCode && tab.frame.get()) return tab.frame.get();
    return nullptr;
}

// ---- the menu

void Tfr_listKartsCATALOG::LoadMenuTree() {
    // Replaces the whole menu. Open tabs are not touched, and a failure of the query reaches the
    // caller with the menu already empty.
    menu_->Items().Clear();
    nodes_.clear();
    MakeProvider(server_, "clkoott");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclkoott");
    ds.SetRemoteServer(server_);
    // The storeroom reads a fixed part of the menu table, while the other builds let a procedure
    // choose the items for the login. Both must return the columns AddMenuRows reads.
    if (Build == TCatalogueBuild::Storeroom)
        ds.SetCommandText(TmySQL_Work::Lines({"SELECT nmenu, idmenu, idrun, idtable, is_havecabs FROM dbo.mkrt_rg_menu_left",
                                              "WHERE idmodul=3 AND idconf=1 ORDER BY idpos"}));
    else
        ds.SetCommandText(" exec dbo.prsyscl8_seeLeftMenuModul 1," + TmySQL_Work::Quoted(Login));
    ds.Open();
    AddMenuRows(ds, Build == TCatalogueBuild::Reception);
}

void Tfr_listKartsCATALOG::AddMenuRows(data::TDataSet& ds, bool withCabinets) {
    for (ds.First(); !ds.Eof(); ds.Next()) {
        vcl::TTreeNode* node = menu_->Items().Add(nullptr, ds.FieldByName("nmenu").AsString());
        const auto& table = ds.FieldByName("idtable");
        const std::string runCode = ds.FieldByName("idrun").AsString();
        // The four texts are read by position elsewhere: 0 the item's id, 1 its run code, 2 the
        // tab key, 3 the table key. The counter gives each node its own tab key, so two items with
        // the same run code open two tabs. Reloading the menu does not reset it, so a new node
        // does not match a tab opened from the old menu.
        nodes_[node] = {ds.FieldByName("idmenu").AsString(), runCode, std::to_string(++NodeCounter),
                        table.IsNull() ? std::string() : table.AsString()};
        const auto& cabs = ds.FieldByName("is_havecabs");
        // A NULL flag counts as no cabinets.
        if (withCabinets && !cabs.IsNull() && cabs.AsBoolean()) AddCabinets(node, runCode);
    }
}

void Tfr_listKartsCATALOG::LoadMenu(int module) {
    menu_->Items().Clear();
    nodes_.clear();
    // Unlike LoadMenuTree, a failure is shown here and goes no further. Items added before it stay
    // in the menu.
    try {
        MakeProvider(server_, "clkoott");
        data::TClientDataSet ds;
        ds.SetProviderName("dsclkoott");
        ds.SetRemoteServer(server_);
        ds.SetCommandText("select * from mkrt_rg_menu_left  where idmodul=" + std::to_string(module) + " and idconf=1" +
                          " order by idpos");
        ds.Open();
        AddMenuRows(ds, true);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

// Called while the menu rows are still being read, so it uses a provider and a data set of its
// own. The children repeat the parent's run code in their data but keep the cabinet's id in
// position 0, where a top item has its menu id.
void Tfr_listKartsCATALOG::AddCabinets(vcl::TTreeNode* parent, const std::string& runCode) {
    MakeProvider(server_, "clFrookts");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclFrookts");
    ds.SetRemoteServer(server_);
    ds.SetCommandText(TmySQL_Work::Lines({"SELECT NameCab, IDCab FROM dbo.xv_Cabinets",
                                          "WHERE Clinik=" + std::to_string(ClinicNumber), "ORDER BY NameCab"}));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        vcl::TTreeNode* node = menu_->Items().AddChild(parent, ds.FieldByName("NameCab").AsString());
        nodes_[node] = {ds.FieldByName("IDCab").AsString(), runCode, std::to_string(++NodeCounter), kCabinetTable};
    }
}

void Tfr_listKartsCATALOG::OpenSelectedNode() {
    vcl::TTreeNode* node = menu_->Selected();
    const TNodeData* data = NodeData(node);
    // Covers both an empty selection and a node without data; nothing opens.
    if (!node || !data) return;
    const int tabKey = IntOf((*data)[2]).value_or(0);
    // The level decides what the node means. A top item opens its own run code. A child is a
    // cabinet and opens run code 5 with the cabinet's id, whatever run code it took from its
    // parent: key "12" and id "4" give OpenRunCode(12, 5, 4).
    if (!node->Parent())
        OpenRunCode(tabKey, IntOf((*data)[1]).value_or(0));
    else
        OpenRunCode(tabKey, 5, IntOf((*data)[0]));
}

// Searches the top items for a run code and opens the found item's tab with `code`, which may
// differ from the code searched for. When several items match, the last one wins. The run code is
// compared as text, so "07" does not match "7".
void Tfr_listKartsCATALOG::OpenItemOfRunCode(const std::string& runCode, int code) {
    vcl::TTreeNode* last = nullptr;
    for (int i = 0; i < menu_->Items().Count(); ++i) {
        vcl::TTreeNode* node = menu_->Items().Item(i);
        const TNodeData* data = NodeData(node);
        if (!node->Parent() && data && (*data)[1] == runCode) last = node;
    }
    if (!last) return;
    // The item is selected first because OpenRunCode takes the tab's caption from the selection.
    menu_->SetSelected(last);
    OpenRunCode(IntOf((*NodeData(last))[2]).value_or(0), code);
}

std::string Tfr_listKartsCATALOG::SelectedTableKey() const {
    const TNodeData* data = NodeData(menu_->Selected());
    return data ? (*data)[3] : std::string();
}

// ---- the tabs

void Tfr_listKartsCATALOG::OpenRunCode(int tabKey, int runCode, std::optional<int> cabinet) {
    // The till opens no cabinets: a child node with a cabinet id other than 0 ends here without a
    // tab.
    if (Build == TCatalogueBuild::Till && cabinet && *cabinet != 0) return;
    for (int i = 0; i < RzPageControl1->PageCount(); ++i) {
        vcl::TTabSheet* page = RzPageControl1->Pages(i);
        // The tab is found by the node's key and not by the run code. Opening the same node again
        // brings its tab to the front as it is, without reloading it.
        if (page->Tag() == tabKey) {
            RzPageControl1->SetActivePage(page);
            return;
        }
    }
    auto* page = new vcl::TRzTabSheet(RzPageControl1);
    page->SetPageControl(RzPageControl1);
    vcl::TTreeNode* selected = menu_->Selected();
    page->SetCaption(selected ? selected->Text() : std::string());
    page->SetTag(tabKey);
    RzPageControl1->SetActivePage(page);
    // The entry must exist before the frame is made, since PutGrid and PutFrame look it up by the
    // page and store the frame and its refresh function in it.
    tabs_[page].runCode = runCode;
    if (cabinet && Build != TCatalogueBuild::Till) {
        PutGrid(*page, runCode, cabinet);
        return;
    }
    PutFrame(*page, runCode);
}

void Tfr_listKartsCATALOG::PutModuleFrame(vcl::TTabSheet& page, int runCode, const char* family) {
    auto maker = FindFrameMaker(family, std::to_string(runCode));
    // Without a registered maker for this run code the tab stays open and empty.
    if (!maker) return;
    auto& tab = tabs_[&page];
    TFrameContext context;
    context.Server = server_;
    context.Login = Login;
    context.Password = Password;
    context.GroupId = GroupId;
    context.DoctorId = DoctorId;
    context.RunCode = runCode;
    context.Host = this;
    // The maker gets the address of a field inside the tab's entry and can store its refresh
    // function there. The entry must therefore stay in place for as long as the frame may use that
    // address.
    context.Refresh = &tab.refresh;
    tab.frame = maker(page, context);
}

void Tfr_listKartsCATALOG::PutFrame(vcl::TTabSheet& page, int runCode) {
    // These two builds take their frames from their own maker families. The run codes handled
    // below apply to the other builds.
    if (Build == TCatalogueBuild::Till || Build == TCatalogueBuild::Storeroom) {
        PutModuleFrame(page, runCode, Build == TCatalogueBuild::Till ? kTillCatalogueFamily : kStockCatalogueFamily);
        return;
    }
    auto& tab = tabs_[&page];
    auto card = [this](data::TDataSet& row) { OpenCardOfRow(row); };
    switch (runCode) {
    case 700010: {
        page.SetCaption("Контроль");
        auto* frame = new Tfr_controlKarts(&page);
        frame->SetParent(&page);
        frame->SetAlign(vcl::alClient);
        // The connection, the operator and the right to see controls are set before
        // LoadControlledCards, which reads the connection and CanControl at once. With CanControl
        // still false it would fill the filter lists and leave the grid empty.
        frame->SetRemoteServer(server_);
        frame->Login = Login;
        frame->Password = Password;
        IsCentral();
        frame->Worker().ClinicId = ClinicGuid();
        frame->CanControl = true;
        frame->LoadControlledCards();
        tab.frame = frame;
        return;
    }
    case 888000: {
        page.SetCaption("Мои записи на прием");
        auto* web = new TUserWebRaspis(&page);
        PlaceWebPanel(*web, page, "UsWeb2", true, server_);
        // The range is set to today on both ends before LoadData, so the first load already covers
        // a single day.
        web->SetShowDateRange(true);
        web->SetDateFrom(rtl::Date());
        web->SetDateTo(rtl::Date());
        const std::string clinic = ClinicGuid();
        web->DoctorId = work_->GetDoctorIdByLogin(Login, clinic);
        web->ClinicId = clinic;
        web->LoadData();
        tab.frame = web;
        return;
    }
    case 888887:
    case 888888: {
        page.SetCaption(runCode == 888887 ? "WhatsApp Сервис" : "Telegram Авторизация");
        // The two panels are different classes, and the casts give both branches the common base
        // type the conditional expression needs. Position, doctor and clinic are then set the same
        // way for both, before the load.
        TUserWebPanel* web = runCode == 888887 ? static_cast<TUserWebPanel*>(new TUserWhatsAppService(&page))
                                               : static_cast<TUserWebPanel*>(new TUserTelegramAvtor(&page));
        PlaceWebPanel(*web, page, runCode == 888887 ? "UsWebAvt173" : "UsWebAvt2", false, server_);
        const std::string clinic = ClinicGuid();
        web->DoctorId = work_->GetDoctorIdByLogin(Login, clinic);
        web->ClinicId = clinic;
        web->LoadData();
        tab.frame = web;
        return;
    }
    case 888889: {
        page.SetCaption("UDS - Trial Version");
        auto* web = new TUserUDSTrialRegistration(&page);
        PlaceWebPanel(*web, page, "UsWebUds2", false, server_);
        web->LoadData();
        tab.frame = web;
        return;
    }
    case 999777:
        // This code leaves a tab with the menu caption and no frame.
        return;
    default:
        break;
    }
    auto made = MadeFrames().find(runCode);
    // A run code without a special case or a made frame is shown in the results grid.
    if (made == MadeFrames().end()) {
        PutGrid(page, runCode, std::nullopt);
        return;
    }
    if (!made->second.empty()) page.SetCaption(made->second);
    auto maker = FindFrameMaker(kCatalogueFamily, std::to_string(runCode));
    if (!maker) return;
    TFrameContext context;
    context.Server = server_;
    context.Login = Login;
    context.Password = Password;
    context.RunCode = runCode;
    context.ClinicNumber = ClinicNumber;
    context.Host = this;
    context.PeriodBegin = BeginDate.Value();
    context.PeriodEnd = EndDate.Value();
    // Only the run codes 135 and 141 get the journal images; the other frames receive null.
    context.Images = runCode == 135 || runCode == 141 ? imForJurnals : nullptr;
    // A double click opens the client card only for these codes. For the rest the handler stays
    // unset.
    if (runCode == 141 || runCode == 70007 || runCode == 700017 || runCode == 1010101) context.OnRowDblClick = card;
    context.Refresh = &tab.refresh;
    tab.frame = maker(page, context);
}

// Serves two uses. With a cabinet the grid is tied to that cabinet and gets no period or button
// set; without one it takes the period, and the buttons and account panes depend on the run code.
// The refresh address points into the tab's entry, as in PutModuleFrame.
void Tfr_listKartsCATALOG::PutGrid(vcl::TTabSheet& page, int runCode, std::optional<int> cabinet) {
    auto& tab = tabs_[&page];
    auto maker = FindFrameMaker(kCatalogueFamily, kResultsGridMaker);
    if (!maker) return;
    TFrameContext context;
    context.Server = server_;
    context.Login = Login;
    context.Password = Password;
    context.RunCode = runCode;
    context.ClinicNumber = ClinicNumber;
    context.Host = this;
    // A cabinet always uses the cabinet table. Otherwise the key comes from the selected menu
    // node, so the selection must already be on the item being opened.
    context.TableKey = cabinet ? std::string(kCabinetTable) : SelectedTableKey();
    if (cabinet) {
        context.HasCabinet = true;
        context.CabinetId = *cabinet;
        context.CabinetMode = true;
        context.OnRowDblClick = [this](data::TDataSet& row) { OpenCardOfRow(row); };
    } else {
        context.UseFindServer = true;
        context.PeriodBegin = BeginDate.Value();
        context.PeriodEnd = EndDate.Value();
        // This code ignores the period from the registry and starts with today, from midnight to
        // the end of the day.
        if (runCode == 134) {
            context.PeriodBegin = rtl::Date().Value();
            context.PeriodEnd = PeriodEnd(rtl::Date()).Value();
        }
        if (auto buttons = GridButtons(runCode)) {
            context.ButtonsSet = true;
            context.Buttons = *buttons;
        }
        if ((runCode == 131 || runCode == 132 || runCode == 134) && EditionSY() == 1) context.ShowAccountPanes = true;
        // Rows of this code are cabinets, so a double click moves to the cabinet's node and tab
        // instead of opening a card.
        if (runCode == 100001)
            context.OnRowDblClick = [this](data::TDataSet& row) { OpenCabinetOfRow(row); };
        else
            context.OnRowDblClick = [this](data::TDataSet& row) { OpenCardOfRow(row); };
    }
    context.Refresh = &tab.refresh;
    tab.frame = maker(page, context);
}

void Tfr_listKartsCATALOG::CloseActiveTab() {
    vcl::TTabSheet* page = RzPageControl1->ActivePage();
    if (!page) return;
    // The entry goes before the page: it is keyed by the page's address and holds the page's
    // frame, so no search through the tabs can meet a deleted page.
    tabs_.erase(page);
    delete page;
    const int count = RzPageControl1->PageCount();
    if (count > 0) {
        // The last remaining tab becomes active: with three left, index 2. The label is set here
        // as well. After the last tab is closed the label keeps its text.
        RzPageControl1->SetActivePageIndex(count - 1);
        RzLabel1->SetCaption(RzPageControl1->ActivePage()->Caption());
    }
}

void Tfr_listKartsCATALOG::RzPageControl1Close(vcl::TObject*, bool& AllowClose) {
    // CloseActiveTab deletes the page itself, so the page control must be told not to close it as
    // well.
    AllowClose = false;
    CloseActiveTab();
}

void Tfr_listKartsCATALOG::RzPageControl1Change(vcl::TObject*) {
    if (auto* page = RzPageControl1->ActivePage()) RzLabel1->SetCaption(page->Caption());
}

void Tfr_listKartsCATALOG::HideMenu() {
    RzSizePanel1->SetVisible(false);
    vcl::TTreeNode* node = menu_->Selected();
    // While the menu is hidden, the label shows the selected menu item, or nothing without a
    // selection. The next tab change replaces it with the tab's caption.
    RzLabel1->SetCaption(node ? node->Text() : std::string());
    RzPanel8->SetVisible(true);
}

void Tfr_listKartsCATALOG::ShowMenu() {
    RzPanel8->SetVisible(false);
    RzSizePanel1->SetVisible(true);
}

void Tfr_listKartsCATALOG::Image1Click(vcl::TObject*) {
    HideMenu();
}

void Tfr_listKartsCATALOG::Image2Click(vcl::TObject*) {
    ShowMenu();
}

// ---- look-ups

std::string Tfr_listKartsCATALOG::ClinicGuid() {
    MakeProvider(server_, "clonlygids");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclonlygids");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("select  [dbo].[getClinicID]()");
    ds.Open();
    return ds.Fields()[0].AsString();
}

bool Tfr_listKartsCATALOG::IsCentral() {
    MakeProvider(server_, "clonlygid");
    data::TClientDataSet ds;
    ds.SetProviderName("dsclonlygid");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("select  [dbo].[aaa_fn_isglobal]()");
    ds.Open();
    // NULL is taken as "not central".
    return !ds.Fields()[0].IsNull() && ds.Fields()[0].AsBoolean();
}

// ---- opening cards

void Tfr_listKartsCATALOG::OpenCardOfRow(data::TDataSet& row) {
    {
        // The block limits the library's life: the function pointer is valid only while `lib`
        // exists. If the library or the function is missing, the method returns and the tabs are
        // not refreshed either.
        auto lib = TModuleLibrary::Open("clientcards");
        if (!lib) return;
        auto see = lib->Function<TKartaSee_Global>("KartaSee_Global");
        if (!see) return;
        std::string card;
        // The lists name the card column differently, so the names are tried in turn: IDKART,
        // IDKART_P, then idCardPet. FindField gives null for a missing column, while FieldByName
        // raises; that failure is shown, and the card module is then called with an empty card id.
        if (auto* f = row.FindField("IDKART"))
            card = f->AsString();
        else if (auto* p = row.FindField("IDKART_P"))
            card = p->AsString();
        else {
            try {
                card = row.FieldByName("idCardPet").AsString();
            } catch (const rtl::Exception& e) {
                vcl::MessageDlg("Error #1 ->" + e.Message(), vcl::mtError, vcl::mbOK);
            }
        }
        std::string clinic;
        try {
            clinic = ClinicGuid();
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg("Error #2 ->" + e.Message(), vcl::mtError, vcl::mbOK);
        }
        std::string document;
        if (auto* d = row.FindField("docum_code")) document = d->AsString();
        {
            data::TClientDataSet ds;
            // The server can switch off opening at the document. Only a clear false drops the
            // document code; NULL or no answer keeps it, and so does an error, which is shown
            // first.
            work_->OpenQuery("select dbo.fn_recept_openDocumentInKart();", "dsclsdefsdefkk1", ds);
            if (work_->ErrorCount() > 0)
                vcl::MessageDlg(work_->GetErrorText(), vcl::mtError, vcl::mbOK);
            else if (ds.Active() && ds.FieldCount() > 0 && !ds.Fields()[0].IsNull() && !ds.Fields()[0].AsBoolean())
                document.clear();
        }
        // The converted texts are held in named variables because the call below receives bare
        // pointers into them. They must live until the card module returns.
        const std::string l = ToEntryText(Login), p = ToEntryText(Password), k = ToEntryText(card),
                          g = ToEntryText(clinic), d = ToEntryText(document);
        try {
            see(vcl::Application->Handle(), l.c_str(), p.c_str(), k.c_str(), "R003", g.c_str(), d.c_str(), server_);
        } catch (const std::exception&) {
            vcl::MessageDlg("Ошибка в выполнении функции KartaSee_Global.", vcl::mtError, vcl::mbOK);
        }
    } // the library is freed here, whatever happened
    // Runs after the library has been released, and also when the call failed, so the lists show
    // what was changed in the card.
    RefreshOpenTabs();
}

void Tfr_listKartsCATALOG::RefreshOpenTabs() {
    // Refreshes the tabs of 70007 first and those of 1010101 after them. A tab whose frame set no
    // refresh function is skipped, and an exception in one does not keep the others from being
    // refreshed.
    for (int code : {70007, 1010101})
        for (auto& [page, tab] : tabs_)
            if (tab.runCode == code && tab.refresh) {
                try {
                    tab.refresh();
                } catch (const std::exception&) {
                }
            }
}

void Tfr_listKartsCATALOG::OpenCabinetOfRow(data::TDataSet& row) {
    auto* field = row.FindField("IDCab");
    if (!field || field->IsNull()) return;
    const int cabinet = field->AsInteger();
    vcl::TTreeNode* found = nullptr;
    for (int i = 0; i < menu_->Items().Count(); ++i) {
        vcl::TTreeNode* node = menu_->Items().Item(i);
        const TNodeData* data = NodeData(node);
        // Only child nodes are cabinets; a top item's menu id could equal a cabinet's number. If
        // the cabinet appears under several items, the last one is used.
        if (node->Parent() && data && IntOf((*data)[0]) == cabinet) found = node;
    }
    if (!found) return;
    menu_->SetSelected(found);
    // Passing the node's own tab key makes this the same tab as a click on the cabinet in the
    // menu, so an open one is reused.
    OpenRunCode(IntOf((*NodeData(found))[2]).value_or(0), 5, cabinet);
}

} // namespace common
