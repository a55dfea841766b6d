// The administrator's quick price look-up and the rests of a material on the stocks.

#include "modules/steward/pricelist/Tfr_seachUSMAT.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/reception/QuickBill.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace steward {

namespace {

// Searches the price list as the user types, shows the hits in one grid and lets the user gather
// them into a local bill in a second grid. The two radio buttons decide whether services or
// materials are in force, and the search, the bill and the stock window each read them afresh, so
// the open result set and its columns must change together with the choice. The handlers are thin
// and forward to these steps. From a material's row a second frame lists the stocks holding that
// material. Both frames query through the same helper, over the connection last given to them.
constexpr const char* kCaption = "Быстрый Счет (Просмотр прайс листа)";

struct ColumnDef {
    const char* field;
    const char* title;
    int width;
    bool fixed = false; // keeps its width when the columns are fitted to the grid
};

// The old columns are dropped first, so the same grid can be laid out again when the kind changes.
// The widths are starting values: the grid then fits its columns to its own width, except those
// marked fixed. In the services layout PriceServices keeps 120 while the others are fitted.
void SetColumns(vcl::TDBGridEh& grid, std::initializer_list<ColumnDef> columns) {
    grid.ClearColumns();
    for (const ColumnDef& c : columns) {
        vcl::TColumnEh& column = grid.AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetColor(vcl::clWhite);
        if (c.fixed) column.SetAutoFitColWidth(false);
    }
    grid.SetAutoFitColWidths(true);
}

// Opens a select of the session's prepared kind through "ds" + name; errors raise.
void OpenThroughProvider(common::TmySQL_Work& worker, remote::TCustomRemoteServer* server, data::TClientDataSet& ds,
                         const std::string& name, const std::string& sql) {
    // Closed first, because the provider, the connection and the command are all about to be
    // replaced. The worker gets the same server as the data set, so the provider is made on the
    // connection the data set then opens through. For the name "clOstRestMT" the provider is
    // "dsclOstRestMT".
    ds.Close();
    worker.SetRemoteServer(server);
    worker.MakeProvider(name);
    ds.SetProviderName("ds" + name);
    ds.SetRemoteServer(server);
    ds.SetCommandText(sql);
    ds.Open();
}

} // namespace

const vcl::TMethodTable<Tfr_seachUSMAT>& Tfr_seachUSMAT::Methods() {
    // Built once, on the first call, and handed out by reference afterwards. The strings are the
    // keys by which the form file finds its handlers, so renaming one here means renaming it there
    // too.
    static const vcl::TMethodTable<Tfr_seachUSMAT> table{
        {"edSearchChange", &Tfr_seachUSMAT::edSearchChange},
        {"edSearchKeyDown", &Tfr_seachUSMAT::edSearchKeyDown},
        {"rbKindClick", &Tfr_seachUSMAT::rbKindClick},
        {"DBGridEh1KeyDown", &Tfr_seachUSMAT::DBGridEh1KeyDown},
        {"DBGridEh1DblClick", &Tfr_seachUSMAT::DBGridEh1DblClick},
        {"DBGridEh2KeyDown", &Tfr_seachUSMAT::DBGridEh2KeyDown},
        {"DBGridEh2DrawColumnCell", &Tfr_seachUSMAT::DBGridEh2DrawColumnCell}};
    return table;
}

// Members are initialised in the order the class declares them, so ownServer_ already exists when
// remoteServer_ borrows its pointer. Moving those fields in the header would break this.
Tfr_seachUSMAT::Tfr_seachUSMAT(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()), worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    // Comes before the lookups below, which find the components that this call creates.
    vcl::ReadFormFile(*this, "steward_Tfr_seachUSMAT.vfm", Methods());
    using vcl::FindAs;
    rbServices = FindAs<vcl::TRadioButton>(*this, "rbServices");
    rbMaterials = FindAs<vcl::TRadioButton>(*this, "rbMaterials");
    edSearch = FindAs<vcl::TcxTextEdit>(*this, "edSearch");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    for (const char* name : {"clDtSeePRL", "clUSL"})
        FindAs<vcl::TClientDataSetComponent>(*this, name);
    DBGridEh1->SetReadOnly(true);
    DBGridEh2->SetRowLines(2);
    DBGridEh2->SetFooterColor(static_cast<vcl::TColor>(0xAFDAB9));

    // Null when the owner is absent or is not a form; the frame is then given no parent here.
    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    if (form) SetParent(form);
    // The class name is compared exactly, so a form of a derived class only hosts the frame and
    // keeps its own size, caption and icon.
    if (form && form->ClassName() == "TForm") {
        SizeOwnerForm(10, 20, true);
        form->SetCaption(kCaption);
        if (ImageList1->Count() > 0) ImageList1->GetBitmap(0, form->Icon().Bitmap());
    }
    // Left until after the sizing: the form takes its size from the frame, and filling the owner
    // earlier could replace that size.
    SetAlign(vcl::alClient);
    worker_->SetRemoteServer(remoteServer_);
    CreateBillDataSet();
    SetupServiceColumns();
}

Tfr_seachUSMAT::~Tfr_seachUSMAT() {
    Destroying();
    remoteServer_ = nullptr; // the module's connection is not the frame's to free
}

// Looks the component up by name on each call, so no pointer is cached. The data set belongs to
// the component and the caller must not free it.
data::TClientDataSet& Tfr_seachUSMAT::DataSetOf(const char* name) {
    return vcl::FindAs<vcl::TClientDataSetComponent>(*this, name)->DataSet();
}
data::TClientDataSet& Tfr_seachUSMAT::clDtSeePRL() { return DataSetOf("clDtSeePRL"); }
data::TClientDataSet& Tfr_seachUSMAT::clUSL() { return DataSetOf("clUSL"); }

// Null means going back to the frame's own connection, so remoteServer_ does not become null while
// the frame is in use. An open result set is left alone and takes the new connection at the next
// search.
void Tfr_seachUSMAT::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

bool Tfr_seachUSMAT::MaterialsChosen() const { return rbMaterials->Checked(); }

void Tfr_seachUSMAT::CreateBillDataSet() { common::quickbill::Create(clUSL(), true); }

void Tfr_seachUSMAT::SetupServiceColumns() {
    SetColumns(*DBGridEh1, {{"NameServices", "Наименование", 250},
                            {"PriceServices", "Стоимость", 120, true},
                            {"namefilial", "Клиника", 120},
                            {"DescrServices", "Описание", 180}});
}

void Tfr_seachUSMAT::SetupMaterialColumns() {
    SetColumns(*DBGridEh1, {{"NameMaterial", "Наименование", 250},
                            {"NameEdism", "Ед.измерения", 120},
                            {"namefilial", "Клиника", 120},
                            {"PRICE_MATERIALS", "Стоимость", 120, true},
                            {"DescrMaterial", "Описание", 180}});
}

void Tfr_seachUSMAT::SearchPrice(const std::string& text) {
    // The wildcards go inside the quoted literal: "крем" becomes '%крем%', which matches anywhere
    // in the name. Empty text gives '%%', which matches every name that is not NULL.
    const std::string like = common::TmySQL_Work::Quoted("%" + text + "%");
    std::string sql;
    // Both selects left join the clinic list, so an entry whose clinic is not in it still appears,
    // with an empty namefilial. Services are tested against the current date by fn_checkrealdate,
    // materials by the view's SSEE flag.
    if (!MaterialsChosen())
        sql = "select dbo.repl_svc_services.*, A2.namefilial from dbo.repl_svc_services \r\n"
              " left join dbo.repl_fn_tab_listClinic() A2 ON A2.idglobal_clinic=[dbo].[repl_SVC_SERVICES]."
              "idglobal_clinic \r\n"
              "where dbo.repl_svc_services.NameServices like " +
              like +
              " and dbo.repl_svc_services.kind=0\r\n"
              "  and [dbo].[fn_checkrealdate]( [dbo].[repl_SVC_SERVICES].DTBEG,  [dbo].[repl_SVC_SERVICES].DTEND, "
              "GetDAte())=1  \r\n"
              " order by dbo.repl_svc_services.NameServices\r\n";
    else
        sql = "SELECT dbo.repl_VV_SVC_MATERIALS_COMB.*, A2.namefilial FROM repl_VV_SVC_MATERIALS_COMB  \r\n"
              " left join dbo.repl_fn_tab_listClinic() A2 ON A2.idglobal_clinic=dbo.repl_VV_SVC_MATERIALS_COMB."
              "idglobal_clinic \r\n"
              "where dbo.repl_VV_SVC_MATERIALS_COMB.NameMaterial like " +
              like +
              " and dbo.repl_VV_SVC_MATERIALS_COMB.kind=1\r\n"
              "  and dbo.repl_VV_SVC_MATERIALS_COMB.SSEE=1  \r\n"
              " order by dbo.repl_VV_SVC_MATERIALS_COMB.NameMaterial, dbo.repl_VV_SVC_MATERIALS_COMB.NameEdism\r\n";
    OpenThroughProvider(*worker_, remoteServer_, clDtSeePRL(), "clDtSeePRL", sql);
}

void Tfr_seachUSMAT::AddCurrentToBill() {
    auto& row = clDtSeePRL();
    // Covers Enter pressed before the first search, after a change of kind, or on a search without
    // hits.
    if (!row.Active() || row.IsEmpty()) return;
    // The bill gets 1 for a service and 2 for a material. A material's text joins name and unit,
    // so "Бинт" and "шт" give "Бинт шт". The price is passed as the field itself, which leaves
    // reading its value to Add.
    if (!MaterialsChosen())
        common::quickbill::Add(clUSL(), 1, row.FieldByName("NameServices").AsString(),
                               row.FieldByName("PriceServices"));
    else
        common::quickbill::Add(clUSL(), 2,
                               row.FieldByName("NameMaterial").AsString() + " " +
                                   row.FieldByName("NameEdism").AsString(),
                               row.FieldByName("PRICE_MATERIALS"));
}

void Tfr_seachUSMAT::ShowRests() {
    if (!MaterialsChosen()) return;
    auto& row = clDtSeePRL();
    if (!row.Active() || row.IsEmpty()) return;
    // The form owns the frame created next, so both go when this pointer leaves scope, and the
    // frame needs no delete of its own.
    auto form = std::make_unique<vcl::TForm>(nullptr);
    auto* rests = new Tfr_restOnStocks(form.get());
    // The connection and the material must both be set before LoadRests, which builds and opens
    // its query from them at once.
    rests->SetRemoteServer(remoteServer_);
    rests->IdMaterial = row.FieldByName("ID_SVC_MATERIALS").AsInteger();
    rests->LoadRests();
    // Index 2 is the third image, hence the test for more than two.
    if (ImageList1->Count() > 2) ImageList1->GetBitmap(2, form->Icon().Bitmap());
    if (ShowRestsForm)
        ShowRestsForm(*form);
    else
        form->ShowModal();
}

// ---- handlers

void Tfr_seachUSMAT::edSearchChange(vcl::TObject*) { SearchPrice(edSearch->Text()); }

// Enter moves to the results, where a second Enter adds the current row to the bill and Escape
// comes back here, so a bill can be filled from the keyboard.
void Tfr_seachUSMAT::edSearchKeyDown(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN) DBGridEh1->SetFocus();
}

void Tfr_seachUSMAT::rbKindClick(vcl::TObject*) {
    // Closed before the columns change, so that rows of the old kind are not shown under fields
    // they lack. If the search box was already empty, no search follows and the results stay
    // closed until something is typed.
    clDtSeePRL().Close();
    edSearch->SetText(""); // a text that was there changes: the kind is searched with none
    if (MaterialsChosen())
        SetupMaterialColumns();
    else
        SetupServiceColumns();
}

void Tfr_seachUSMAT::DBGridEh1KeyDown(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN)
        AddCurrentToBill();
    else if (key == vcl::VK_ESCAPE)
        edSearch->SetFocus();
}

void Tfr_seachUSMAT::DBGridEh1DblClick(vcl::TObject*) { ShowRests(); }

void Tfr_seachUSMAT::DBGridEh2KeyDown(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != vcl::VK_DELETE) return;
    try {
        clUSL().Delete();
    } catch (const std::exception&) {
        // an empty bill has nothing to delete
    }
}

void Tfr_seachUSMAT::DBGridEh2DrawColumnCell(vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                             unsigned) {
    if (!column || column->FieldName() != "SS") return;
    // ImageOf receives the data set and no row number, so the picture depends on which bill record
    // is current while the cell is drawn.
    const int image = common::quickbill::ImageOf(clUSL());
    // An index outside the list draws nothing: with three images only 0 to 2 pass.
    if (image < 0 || image >= ImageList1->Count()) return;
    ImageList1->Draw(DBGridEh2->Canvas(), rect.Left + 1, rect.Top + 1, image);
}

// ---- the rests of a material

Tfr_restOnStocks::Tfr_restOnStocks(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()), worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_restOnStocks.vfm");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clOstRestMT");
    // Any form as owner is sized and captioned here, not just a plain one as in the search frame.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, true);
        form->SetCaption("Остатки на складах");
    }
    SetAlign(vcl::alClient);
}

Tfr_restOnStocks::~Tfr_restOnStocks() {
    Destroying();
    remoteServer_ = nullptr;
}

data::TClientDataSet& Tfr_restOnStocks::clOstRestMT() {
    return vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clOstRestMT")->DataSet();
}

// The worker is not told here, because LoadRests hands it the current connection when it opens the
// query.
void Tfr_restOnStocks::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
}

// Stocks are left joined, so a rest whose stock is missing from the tree is still listed, without
// a name. Call it again after changing IdMaterial; nothing reloads by itself.
void Tfr_restOnStocks::LoadRests() {
    OpenThroughProvider(*worker_, remoteServer_, clOstRestMT(), "clOstRestMT",
                        "SELECT A3.N_SCLAD, A1.NameMaterial, A1.NameMax, A1.CMAX, \r\n"
                        "A1.ID_SVC_MATERIALS, A1.ID_E_P, A2.ID_SVC_MATERIALS_P, A1.ID_PSTOCK  \r\n"
                        " FROM V_VV_RESTMINCONTROL A1  \r\n"
                        "LEFT JOIN SVC_MATERIALS A2 ON A2.ID_SVC_MATERIALS=A1.ID_SVC_MATERIALS  \r\n"
                        "LEFT JOIN dbo.AA_D_SCLADTREE A3 ON A3.ID_SCLAD=A1.ID_PSTOCK  \r\n"
                        " WHERE A1.ID_SVC_MATERIALS=" +
                            std::to_string(IdMaterial) +
                            "\r\n"
                            "AND A1.CMAX>0 ORDER BY A3.N_SCLAD, A1.NameMaterial\r\n");
}

// ShowModal blocks until the window closes, and only then does the form free itself and its frame.
// The connection must therefore stay alive for the whole call.
void ShowQuickPriceList(remote::TCustomRemoteServer* server) {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    auto* frame = new Tfr_seachUSMAT(form.get());
    frame->SetRemoteServer(server);
    frame->Start();
    form->ShowModal();
}

} // namespace steward
