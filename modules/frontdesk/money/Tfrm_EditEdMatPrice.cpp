#include "modules/frontdesk/money/Tfrm_EditEdMatPrice.h"

#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/rights/Tfr_histmatprice.h"
#include "common/statistics/StatisticsPictures.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <algorithm>

namespace frontdesk {

using common::Quietly;

namespace {

constexpr const char* kUnits = "SELECT *, N_EDISM AS N_E FROM AA_D_EDISMLIST WHERE NOT ID_PARENTE IS NULL ORDER BY N_E ";
constexpr const char* kCombinations = "SELECT * FROM  SVC_MATERIAL_COMB ";

} // namespace

const vcl::TMethodTable<Tfrm_EditEdMatPrice>& Tfrm_EditEdMatPrice::Methods() {
    static const vcl::TMethodTable<Tfrm_EditEdMatPrice> table{
        {"RzToolButton5Click", &Tfrm_EditEdMatPrice::RzToolButton5Click},
        {"RzToolButton1Click", &Tfrm_EditEdMatPrice::RzToolButton1Click},
        {"RzToolButton2Click", &Tfrm_EditEdMatPrice::RzToolButton2Click},
        {"RzToolButton3Click", &Tfrm_EditEdMatPrice::RzToolButton3Click},
        {"RzToolButton4Click", &Tfrm_EditEdMatPrice::RzToolButton4Click},
        {"DBGridEh1KeyUp", &Tfrm_EditEdMatPrice::DBGridEh1KeyUp},
        {"DBGridEh1EditButtonClick", &Tfrm_EditEdMatPrice::DBGridEh1EditButtonClick},
        {"FormKeyUp", &Tfrm_EditEdMatPrice::FormKeyUp}};
    return table;
}

Tfrm_EditEdMatPrice::Tfrm_EditEdMatPrice(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_EditEdMatPrice.vfm", Methods());
    using vcl::FindAs;
    RzToolButton5 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton5");
    RzToolButton1 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton1");
    RzToolButton2 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton2");
    RzToolButton3 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton3");
    RzToolButton4 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton4");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    lbMaterial = FindAs<vcl::TDBText>(*this, "lbMaterial");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBImage1 = FindAs<vcl::TDBImage>(*this, "DBImage1");
    pmUnits = FindAs<vcl::TPopupMenu>(*this, "pmUnits");
    clEdism = &FindAs<vcl::TClientDataSetComponent>(*this, "clEdism")->DataSet();
    clEditEdism = &FindAs<vcl::TClientDataSetComponent>(*this, "clEditEdism")->DataSet();
    // the price history's window shows picture 3, a chart
    common::AddStatPictures(*ImageList1, {common::TStatPicture::List, common::TStatPicture::Import,
                                          common::TStatPicture::Export, common::TStatPicture::Chart});
    work_ = new common::TmySQL_Work(this);
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    clEditEdism->OnNewRecord = [this](data::TDataSet&) { clEditEdismNewRecord(); };
    clEditEdism->AfterPost = [this](data::TDataSet&) { clEditEdismAfterPost(); };
}

Tfrm_EditEdMatPrice::~Tfrm_EditEdMatPrice() {
    clEditEdism->AfterPost = nullptr;
    clEditEdism->OnNewRecord = nullptr;
    // the catalogue's list outlives the form: the detail lets go of it first
    clEditEdism->SetMasterSource(nullptr);
    lbMaterial->SetDataSource(nullptr);
    Destroying();
}

void Tfrm_EditEdMatPrice::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfrm_EditEdMatPrice::SetMaterialSource(data::TDataSource* source) {
    material_ = source;
    lbMaterial->SetDataSource(source);
}

bool Tfrm_EditEdMatPrice::Changing() const {
    const auto state = clEditEdism->State();
    return state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert;
}

void Tfrm_EditEdMatPrice::LoadData() {
    clEdism->Close();
    clEdism->SetRemoteServer(server_);
    clEdism->SetProviderName("dsclEdism");
    clEdism->SetCommandText(kUnits);
    clEdism->Open();

    clEditEdism->Close();
    clEditEdism->SetRemoteServer(server_);
    clEditEdism->SetProviderName("dsclEditEdism");
    clEditEdism->SetCommandText(kCombinations);
    if (!clEditEdism->FindField("NameEdism")) {
        // the fields as the server defines them (a packet without rows), then the unit's name looked up
        clEditEdism->FieldDefs().Clear();
        clEditEdism->SetPacketRecords(0);
        clEditEdism->Open();
        const auto defs = clEditEdism->FieldDefs().Items();
        clEditEdism->Close();
        clEditEdism->SetPacketRecords(-1);
        for (const auto& d : defs)
            clEditEdism->CreateField(d.Name, d.DataType, d.Size);
        auto& name = clEditEdism->CreateField("NameEdism", data::TFieldType::ftString, 100, data::TFieldKind::fkLookup);
        name.KeyFields = "ID_EDISM";
        name.LookupKeyFields = "ID_E";
        name.LookupResultField = "N_E";
        name.SetLookupDataSet(clEdism);
    }
    // the combinations of the catalogue's current material only, following its row
    clEditEdism->SetIndexFieldNames("ID_SVC_MATERIALS");
    clEditEdism->SetMasterFields("ID_SVC_MATERIALS");
    clEditEdism->SetMasterSource(material_);
    clEditEdism->Open();
}

// ---- the unit

void Tfrm_EditEdMatPrice::DBGridEh1EditButtonClick(vcl::TObject*, vcl::TColumnEh* column, bool& handled) {
    if (!column || !data::SameText(column->FieldName(), "NameEdism")) return;
    handled = true;
    OfferUnits();
}

void Tfrm_EditEdMatPrice::OfferUnits() {
    if (!clEdism->Active() || !clEditEdism->Active()) return;
    if (clEditEdism->IsEmpty() && !Changing()) return;
    // one item per unit of a group, in the list's order
    while (pmUnits->Items()->Count() > 0) delete pmUnits->Items()->Items(0);
    std::vector<std::string> names;
    for (clEdism->First(); !clEdism->Eof(); clEdism->Next())
        names.push_back(clEdism->FieldByName("N_E").AsString());
    for (const std::string& name : names) {
        auto* item = new vcl::TMenuItem(this);
        item->SetCaption(name);
        item->OnClick = [this, name](vcl::TObject*) { ChooseUnit(name); };
        pmUnits->Items()->Add(item);
    }
    const vcl::TRect cell =
        DBGridEh1->CellRect(DBGridEh1->SelectedIndex(), std::max(0, clEditEdism->RecNo() - 1 - DBGridEh1->TopRow()));
    const vcl::TPoint at = DBGridEh1->ClientToScreen({cell.Left, cell.Bottom});
    pmUnits->Popup(at.X, at.Y);
}

bool Tfrm_EditEdMatPrice::ChooseUnit(const std::string& name) {
    if (!clEdism->Active() || !clEditEdism->Active()) return false;
    if (!clEdism->Locate("N_E", rtl::Variant(name))) return false;
    const int unit = clEdism->FieldByName("ID_E").AsInteger();
    if (!Changing()) {
        if (clEditEdism->IsEmpty()) return false;
        clEditEdism->Edit();
    }
    clEditEdism->FieldByName("ID_EDISM").SetAsInteger(unit);
    return true;
}

// ---- writing

void Tfrm_EditEdMatPrice::clEditEdismNewRecord() {
    // the combinations' integer key is not made by the database; the global key and the clinic come
    // from the server with it
    data::TClientDataSet next;
    work_->OpenQuery("select ISNULL(MAX(ID_SVC_MATERIAL_COMB), 0) + 1 AS id from dbo.SVC_MATERIAL_COMB",
                     "clNextMatComb", next);
    clEditEdism->FieldByName("ID_SVC_MATERIAL_COMB")
        .SetAsInteger(next.Active() && !next.IsEmpty() ? next.FieldByName("id").AsInteger() : 1);
    if (auto* key = clEditEdism->FindField("gl_id_svc_materials_comb")) key->SetAsString(work_->NewGUID());
    if (auto* clinic = clEditEdism->FindField("idglobal_Clinic")) clinic->SetAsString(work_->GetClinicID());
}

void Tfrm_EditEdMatPrice::ApplyChanges() {
    bool failed = false;
    try {
        failed = clEditEdism->ApplyUpdates(-1) > 0;
    } catch (const rtl::Exception&) {
        failed = true;
    }
    // the refused change goes back to what the database holds
    if (failed) clEditEdism->UndoLastChange(true);
}

void Tfrm_EditEdMatPrice::ReadAgain() {
    if (!clEditEdism->Active() || clEditEdism->ChangeCount() > 0) return;
    const rtl::Variant key =
        clEditEdism->IsEmpty() ? rtl::Variant() : clEditEdism->FieldByName("ID_SVC_MATERIAL_COMB").AsVariant();
    Quietly([&] { clEditEdism->Refresh(); });
    if (!key.IsEmpty()) Quietly([&] { clEditEdism->Locate("ID_SVC_MATERIAL_COMB", key); });
}

void Tfrm_EditEdMatPrice::clEditEdismAfterPost() {
    ApplyChanges();
    ReadAgain();
}

// ---- the tool bar and the keys

void Tfrm_EditEdMatPrice::RzToolButton5Click(vcl::TObject*) {
    if (Changing()) clEditEdism->Post();
}

void Tfrm_EditEdMatPrice::RzToolButton1Click(vcl::TObject*) {
    if (!clEditEdism->Active()) return;
    clEditEdism->Insert();
    Quietly([&] { DBGridEh1->SetFocus(); });
}

void Tfrm_EditEdMatPrice::RzToolButton2Click(vcl::TObject*) {
    if (!clEditEdism->Active() || clEditEdism->IsEmpty() || Changing()) return;
    clEditEdism->Edit();
    Quietly([&] { DBGridEh1->SetFocus(); });
}

void Tfrm_EditEdMatPrice::RzToolButton3Click(vcl::TObject*) {
    if (!clEditEdism->Active()) return;
    if (clEditEdism->State() == data::TDataSetState::dsInsert) {
        clEditEdism->Cancel(); // a row not posted yet is only dropped
        return;
    }
    if (clEditEdism->IsEmpty()) return;
    clEditEdism->Delete(); // stays in the change log for the catalogue
}

void Tfrm_EditEdMatPrice::DBGridEh1KeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key != vcl::VK_DELETE || Changing()) return;
    if (!clEditEdism->Active() || clEditEdism->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить запись? Восстановление не возможно!", vcl::mtWarning,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    clEditEdism->Delete();
    ApplyChanges();
}

void Tfrm_EditEdMatPrice::FormKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_ESCAPE) SetModalResult(vcl::mrOk);
}

void Tfrm_EditEdMatPrice::RzToolButton4Click(vcl::TObject*) {
    if (!clEditEdism->Active() || clEditEdism->IsEmpty()) return;
    std::string material;
    if (material_ && material_->DataSet() && material_->DataSet()->Active())
        Quietly([&] { material = material_->DataSet()->FieldByName("NameMaterial").AsString(); });
    vcl::TForm window(this);
    ImageList1->GetBitmap(3, window.Icon().Bitmap());
    window.SetCaption("История изменения цены (" + material + ", " + clEditEdism->FieldByName("NameEdism").AsString() +
                      ")");
    auto* history = new common::Tfr_histmatprice(&window, common::THistPriceBuild::Frontdesk);
    history->SetRemoteServer(server_);
    history->CombId = clEditEdism->FieldByName("ID_SVC_MATERIAL_COMB").AsString();
    history->LoadData();
    ShowDialog(window);
}

// ---- the catalogue's editor

common::TUnitsEditor MakeUnitsEditor(common::Tfr_MaterialsVariant& catalogue) {
    common::TUnitsEditor editor;
    auto form = std::make_unique<Tfrm_EditEdMatPrice>(nullptr);
    form->SetRemoteServer(catalogue.Server());
    form->SetPosition(vcl::poMainFormCenter);
    form->SetMaterialSource(&catalogue.ListSource());
    form->LoadData();
    form->SetCaption("Установка Ед.измерения -> Цена");
    editor.Combinations = form->clEditEdism;
    editor.Window = std::move(form);
    return editor;
}

} // namespace frontdesk
