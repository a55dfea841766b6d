// The value frame of the module-settings editor.

#include "common/frames/Tfr_cfgsEData.h"

#include "common/frames/TCheckDataList.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

vcl::TRzGroupBox* Group(vcl::TFrame& frame, const char* caption, int top, int height) {
    auto* box = new vcl::TRzGroupBox(&frame);
    box->SetParent(&frame);
    box->SetBounds(0, top, 297, height);
    box->SetCaption(caption);
    return box;
}

vcl::TcxDBLookupComboBox* Lookup(vcl::TRzGroupBox& box, data::TDataSource& source, data::TDataSource& list,
                                 const char* keyField) {
    auto* editor = new vcl::TcxDBLookupComboBox(&box);
    editor->SetParent(&box);
    editor->SetBounds(16, 24, 265, 21);
    editor->SetDataSource(&source);
    editor->SetDataField("ValueParam");
    editor->SetListSource(&list);
    editor->SetKeyField(keyField);
    return editor;
}

void PostWhenEditing(data::TDataSource& source) {
    data::TDataSet* ds = source.DataSet();
    if (ds && (ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert))
        ds->Post();
}

} // namespace

Tfr_cfgsEData::Tfr_cfgsEData(vcl::TWinControl* owner)
    : vcl::TFrame(owner), dsDefault(std::make_unique<data::TDataSource>()),
      dsCategors(std::make_unique<data::TDataSource>()), dsFixPrice(std::make_unique<data::TDataSource>()),
      dsYesNo(std::make_unique<data::TDataSource>()) {
    SetBounds(0, 0, 297, 305);
    gbDefault = Group(*this, "Значение по умолчанию", 0, 57);
    lcbDefault = Lookup(*gbDefault, *dsDefault, *dsCategors, "idCategor");
    gbValues = Group(*this, "Список доступных значений", 57, 185);
    CheckDataList = new TCheckDataList(gbValues);
    CheckDataList->SetParent(gbValues);
    CheckDataList->SetBounds(16, 24, 265, 145);
    gbFixPrice = Group(*this, "Контроль фиксированных цен", 242, 57);
    lcbFixPrice = Lookup(*gbFixPrice, *dsFixPrice, *dsYesNo, "idYesNo");
    if (owner) SetParent(owner);
}

Tfr_cfgsEData::~Tfr_cfgsEData() {
    Destroying();
}

void Tfr_cfgsEData::PostDefault() { PostWhenEditing(*dsDefault); }

void Tfr_cfgsEData::PostFixedPrice() { PostWhenEditing(*dsFixPrice); }

} // namespace common
