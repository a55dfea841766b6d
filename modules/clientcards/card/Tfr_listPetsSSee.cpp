#include "modules/clientcards/card/Tfr_listPetsSSee.h"

#include "modules/clientcards/card/CardFrameKit.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/ListView.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

using kit::Make;

Tfr_listPetsSSee::Tfr_listPetsSSee(vcl::TComponent* owner)
    : vcl::TFrame(owner), source_(std::make_unique<data::TDataSource>()) {
    SetName("fr_listPetsSSee");
    SetBounds(0, 0, 270, 380);
    DBGridEh1 = Make<vcl::TDBGridEh>(this, this, "DBGridEh1", 0, 0, 270, 0);
    DBGridEh1->SetVisible(false);
    DBGridEh1->SetReadOnly(true);
    lvPets = Make<vcl::TListView>(this, this, "lvPets", 0, 0, 270, 360);
    lvPets->SetAlign(vcl::alClient);
    lvPets->SetViewStyle(vcl::vsIcon);
    lbCount = Make<vcl::TRzLabel>(this, this, "lbCount", 0, 360, 270, 20);
    lbCount->SetAlign(vcl::alBottom);
    lbCount->SetCaption("");
    kit::FitOwner(*this, 1, 2);
}

Tfr_listPetsSSee::~Tfr_listPetsSSee() = default;

void Tfr_listPetsSSee::FillList() {
    lvPets->Clear();
    codes_.clear();
    auto* grid = DBGridEh1->DataSource();
    auto* ds = grid ? grid->DataSet() : nullptr;
    source_->SetDataSet(ds);
    int count = 0;
    if (ds && ds->Active()) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const auto& name = ds->FieldByName("ShortName");
            const std::string code = ds->FieldByName("IDKART").AsString();
            auto* item = lvPets->AddItem((name.IsNull() ? std::string() : name.AsString()) + " " + code);
            codes_.push_back(code);
            item->SetData(&codes_.back());
            item->SetImageIndex(ds->FieldByName("idprich").IsNull() ? 1 : 0);
            ++count;
        }
    }
    lbCount->SetCaption("Всего " + std::to_string(count) + " животных");
    source_->SetDataSet(nullptr);
}

std::string Tfr_listPetsSSee::SelectedCard() const {
    auto* item = lvPets->Selected();
    if (!item || !item->Data()) return {};
    return *static_cast<const std::string*>(item->Data());
}

} // namespace clientcards
