// The value frame of the module-settings editor.

#include "common/frames/Tfr_cfgsEData.h"

#include "common/frames/TCheckDataList.h"
#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Callable at any moment: a source without a dataset, or one in browse state, passes through
// untouched, so a caller need not check the state before it saves.
void PostWhenEditing(data::TDataSource& source) {
    data::TDataSet* ds = source.DataSet();
    if (ds && (ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert))
        ds->Post();
}

} // namespace

Tfr_cfgsEData::Tfr_cfgsEData(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_cfgsEData.vfm");
    using vcl::FindAs;
    gbDefault = FindAs<vcl::TRzGroupBox>(*this, "gbDefault");
    gbValues = FindAs<vcl::TRzGroupBox>(*this, "gbValues");
    gbFixPrice = FindAs<vcl::TRzGroupBox>(*this, "gbFixPrice");
    lcbDefault = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbDefault");
    CheckDataList = FindAs<TCheckDataList>(*this, "CheckDataList");
    lcbFixPrice = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbFixPrice");
    // These pointers lead into components that the form file created; the frame borrows them and
    // frees nothing. The result of FindAs is dereferenced at once, so the four names must exist in
    // the form file.
    dsDefault = FindAs<vcl::TDataSourceComponent>(*this, "dsDefault")->SourcePtr();
    dsCategors = FindAs<vcl::TDataSourceComponent>(*this, "dsCategors")->SourcePtr();
    dsFixPrice = FindAs<vcl::TDataSourceComponent>(*this, "dsFixPrice")->SourcePtr();
    dsYesNo = FindAs<vcl::TDataSourceComponent>(*this, "dsYesNo")->SourcePtr();
    // Parenting comes last, when the fields above already point at their components.
    if (owner) SetParent(owner);
}

Tfr_cfgsEData::~Tfr_cfgsEData() {
    // Runs while this class's own part of the object still exists, before the base destructor
    // begins.
    Destroying();
}

void Tfr_cfgsEData::PostDefault() { PostWhenEditing(*dsDefault); }

void Tfr_cfgsEData::PostFixedPrice() { PostWhenEditing(*dsFixPrice); }

} // namespace common
