// The minimum rests (MinimumRests.h).

#include "modules/storeroom/rests/MinimumRests.h"

#include "common/foundation/SqlLiterals.h"
#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cmath>

namespace storeroom {

using common::TmySQL_Work;

// ---- Tfrm_EdMinR

const vcl::TMethodTable<Tfrm_EdMinR>& Tfrm_EdMinR::Methods() {
    static const vcl::TMethodTable<Tfrm_EdMinR> table{{"btnSaveClick", &Tfrm_EdMinR::btnSaveClick}};
    return table;
}

Tfrm_EdMinR::Tfrm_EdMinR(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_EdMinR.vfm", Methods());
    using vcl::FindAs;
    clDatMinRest = &FindAs<vcl::TClientDataSetComponent>(*this, "clDatMinRest")->DataSet();
    edCount = FindAs<vcl::TDBEdit>(*this, "edCount");
    tbReserve = FindAs<vcl::TTrackBar>(*this, "tbReserve");
    lbReserveValue = FindAs<vcl::TLabel>(*this, "lbReserveValue");
    btnSave = FindAs<vcl::TButton>(*this, "btnSave");
    // The form owns Work and frees it.
    Work = new TmySQL_Work(this);
    tbReserve->SetFrequency(5);
    // The handler is attached after the controls are found, because ReserveChanged uses the label
    // and the data set.
    tbReserve->OnChange = [this](vcl::TObject*) { ReserveChanged(); };
}

Tfrm_EdMinR::~Tfrm_EdMinR() = default;

void Tfrm_EdMinR::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    Work->SetRemoteServer(server);
}

// Clinic, MaterialId and UnitId must be set before the call, since they go into the batch together
// with the stock.
void Tfrm_EdMinR::LoadMinRest(int stockId) {
    clDatMinRest->Close();
    Work->OpenQuery(TmySQL_Work::Lines({"declare @id_pstock int;", "declare @idglobal_clinic uniqueidentifier;",
                                        "declare @id_svc_materials int;", "declare @idedism int;",
                                        "set @id_pstock=" + std::to_string(stockId) + ";",
                                        "set @idglobal_clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                                        "set @id_svc_materials=" + std::to_string(MaterialId) + ";",
                                        "set @idedism=" + std::to_string(UnitId) + ";",
                                        "exec dbo.prstock_minRestListSee @id_pstock,@idglobal_clinic,@id_svc_materials,@idedism;"}),
                    "clDatMinRest", *clDatMinRest);
    // SetPosition can fire OnChange. Without this flag ReserveChanged would put the record into
    // edit state, and Save would then write a record the user never touched.
    loading_ = true;
    if (clDatMinRest->Active() && !clDatMinRest->IsEmpty()) {
        // a rest without a row of its own gets the one the load made
        if (Iddd == 0 && !clDatMinRest->FieldByName("IDDD").IsNull()) Iddd = clDatMinRest->FieldByName("IDDD").AsInteger();
        const data::TField& reserve = clDatMinRest->FieldByName("PRRESERV");
        // The bar holds whole numbers only, so 12.6 shows as 13 and NULL as 0. The record itself
        // keeps 12.6 until the user moves the bar.
        tbReserve->SetPosition(reserve.IsNull() ? 0 : static_cast<int>(std::lround(reserve.AsFloat())));
    }
    // The label is set here as well, since an unchanged position or an empty result need not fire
    // OnChange.
    lbReserveValue->SetCaption(std::to_string(tbReserve->Position()));
    loading_ = false;
}

// The label follows each move. The record follows only when the user moves the bar and a row is
// loaded.
void Tfrm_EdMinR::ReserveChanged() {
    lbReserveValue->SetCaption(std::to_string(tbReserve->Position()));
    if (loading_ || !clDatMinRest->Active() || clDatMinRest->IsEmpty()) return;
    // A field can be set only in edit or insert state. A record already in one of them, for
    // instance through edCount, is left as it is.
    if (clDatMinRest->State() == data::TDataSetState::dsBrowse) clDatMinRest->Edit();
    clDatMinRest->FieldByName("PRRESERV").SetAsFloat(tbReserve->Position());
}

// Builds the batch from the current record and the Iddd that the caller or LoadMinRest has set. A
// NULL count or reserve is sent as 0.
std::string Tfrm_EdMinR::SaveBatch() const {
    const data::TField& count = clDatMinRest->FieldByName("COUNTMIN");
    const data::TField& reserve = clDatMinRest->FieldByName("PRRESERV");
    // Rounded to the two decimals of numeric(18,2): 7.126 becomes 712.6, then 713, then 7.13.
    const double r = reserve.IsNull() ? 0.0 : std::round(reserve.AsFloat() * 100.0) / 100.0;
    return TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @IDDD int;", "declare @COUNTMIN float;",
                               "declare @PRRESERV numeric(18,2);", "set @idglobal_Clinic=" + TmySQL_Work::Quoted(Clinic) + ";",
                               "set @IDDD=" + std::to_string(Iddd) + ";",
                               "set @COUNTMIN=" + common::FloatLiteral(count.IsNull() ? 0.0 : count.AsFloat()) + ";",
                               "set @PRRESERV=" + common::FloatLiteral(r) + ";",
                               "exec dbo.prsys_stock_editMinRest @idglobal_Clinic,@IDDD,@COUNTMIN,@PRRESERV;"});
}

// Writes only a record in edit or insert state, so pressing the button on an untouched record just
// closes the form.
void Tfrm_EdMinR::Save() {
    const auto state = clDatMinRest->State();
    if (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert) {
        // Post comes first so that SaveBatch reads the finished record. It also ends the edit
        // state, which is why the state was read before it.
        clDatMinRest->Post();
        // Cleared so that ShowErrors reports this batch alone.
        Work->Errors().Clear();
        Work->ExecSQLCollect(SaveBatch());
        Work->ShowErrors();
    }
    SetModalResult(vcl::mrOk);
    // A modal result ends only a modal loop, so a form shown without one has to be closed
    // explicitly.
    if (!Modal()) Close();
}

// ---- TForm_Control

TForm_Control::TForm_Control(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "TForm_Control.vfm");
    using vcl::FindAs;
    clRestSee = &FindAs<vcl::TClientDataSetComponent>(*this, "clRestSee")->DataSet();
    clStocksSee = &FindAs<vcl::TClientDataSetComponent>(*this, "clStocksSee")->DataSet();
    gridRestSee = FindAs<vcl::TDBGridEh>(*this, "gridRestSee");
    RzGroupBar1 = FindAs<vcl::TRzGroupBar>(*this, "RzGroupBar1");
    RzGroupStocks = FindAs<vcl::TRzGroup>(*this, "RzGroupStocks");
    lbStock = FindAs<vcl::TLabel>(*this, "lbStock");
    imgStock = FindAs<vcl::TImage>(*this, "imgStock");
    // LoadRestControl takes the stock's picture from this same list through the bar.
    RzGroupBar1->SetImages(FindAs<vcl::TImageList>(*this, "ImageList1"));
}

TForm_Control::~TForm_Control() = default;

// server_ is kept for the helper LoadStocks creates, so the server has to be set before the stocks
// are loaded.
void TForm_Control::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    clRestSee->SetRemoteServer(server);
    clStocksSee->SetRemoteServer(server);
}

// Fills the stock group and opens the first stock. It also makes the provider that LoadRestControl
// reads through, so it must run before that method.
void TForm_Control::LoadStocks() {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.MakeProvider("clStocksSee");
    work.MakeProvider("clRestSee");
    clStocksSee->Close();
    clStocksSee->SetProviderName("dsclStocksSee");
    clStocksSee->SetCommandText("SELECT * FROM AA_D_SCLADTREE ");
    clStocksSee->Open();
    for (clStocksSee->First(); !clStocksSee->Eof(); clStocksSee->Next()) {
        // A stock whose IDDoctor is NULL or an empty text gets image 0, any other gets image 1.
        // ID_SCLAD becomes the item's tag, by which LoadRestControl later finds the stock's rests.
        const data::TField& doctor = clStocksSee->FieldByName("IDDoctor");
        auto& item = RzGroupStocks->AddItem(clStocksSee->FieldByName("N_SCLAD").AsString(),
                                            doctor.IsNull() || doctor.AsString().empty() ? 0 : 1,
                                            clStocksSee->FieldByName("ID_SCLAD").AsInteger());
        item.OnClick = [this](vcl::TObject* sender) {
            // The clicked item comes from the sender, so one handler body serves each stock and no
            // reference to a loop variable is kept.
            if (auto* clicked = dynamic_cast<vcl::TRzGroupItem*>(sender)) LoadRestControl(*clicked);
        };
    }
    // The items now carry the caption, image and key, so the data set is no longer needed.
    clStocksSee->Close();
    // With no stocks nothing is opened, and the grid has no rests to show.
    if (RzGroupStocks->Items().Count() > 0)
        LoadRestControl(*static_cast<vcl::TRzGroupItem*>(RzGroupStocks->Items().Items(0)));
}

// Shows one stock: its caption and picture first, then its rests.
void TForm_Control::LoadRestControl(vcl::TRzGroupItem& item) {
    lbStock->SetCaption(item.Caption());
    // An index outside the list is skipped, and the picture then stays that of the stock shown
    // before.
    if (vcl::TCustomImageList* images = RzGroupBar1->Images();
        images && item.ImageIndex() >= 0 && item.ImageIndex() < images->Count())
        images->GetBitmap(item.ImageIndex(), imgStock->Picture().Bitmap());
    // Closed before the command text changes, so that Open runs the query for the new stock.
    clRestSee->Close();
    clRestSee->SetProviderName("dsclRestSee");
    // A tag of 12 gives "a.ID_PSTOCK=12". The joins are inner ones, so a rest whose material or
    // unit has no matching row is left out. A NULL COUNTCONTROL counts as at the minimum, like
    // zero and below.
    clRestSee->SetCommandText(" SELECT a.*, b.NameMaterial, c.N_EDISM AS N_E FROM V_RESTCONTROL a, SVC_MATERIALS b, AA_D_EDISMLIST c "
                              " WHERE  a.ID_PSTOCK=" + std::to_string(item.Tag()) +
                              " AND a.ID_SVC_MATERIALS=b.ID_SVC_MATERIALS AND " +
                              " a.ID_E_P=c.ID_E AND ((a.COUNTCONTROL IS NULL ) OR (a.COUNTCONTROL<=0)) Order By b.NameMaterial");
    clRestSee->Open();
}

} // namespace storeroom
