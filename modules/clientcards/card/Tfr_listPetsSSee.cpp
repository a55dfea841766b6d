/*
 * Turns the rows of the grid's dataset into list items and reads the chosen card code back from
 * the selected one. Each item points at its code in codes_, so the two are rebuilt together. With
 * no dataset bound or an inactive one, FillList leaves the list empty and the label counts 0.
 */
#include "modules/clientcards/card/Tfr_listPetsSSee.h"

#include "modules/clientcards/card/CardFrameKit.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/FormFile.h"
#include "vcl/ListView.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

Tfr_listPetsSSee::Tfr_listPetsSSee(vcl::TComponent* owner)
    : vcl::TFrame(owner), source_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfr_listPetsSSee.vfm");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    lvPets = vcl::FindAs<vcl::TListView>(*this, "lvPets");
    lbCount = vcl::FindAs<vcl::TRzLabel>(*this, "lbCount");
    kit::FitOwner(*this, 1, 2);
}

Tfr_listPetsSSee::~Tfr_listPetsSSee() = default;

void Tfr_listPetsSSee::FillList() {
    // The items go before codes_, since their data points into it.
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
            // A deque's push_back leaves existing elements in place, so earlier items' pointers
            // stay valid; a growing vector could move them.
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
    // Returns a copy, which outlives the next FillList.
    return *static_cast<const std::string*>(item->Data());
}

} // namespace clientcards
