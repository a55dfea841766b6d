// The edit panel of a register model (Tfr_EditKKMName.h).

#include "modules/till/catalog/Tfr_EditKKMName.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

namespace till {

// Loads the edit panel of a register model from its form file, then finds its data source,
// editors, button and label by name.
Tfr_EditKKMName::Tfr_EditKKMName(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_EditKKMName.vfm");
    using vcl::FindAs;
    dsMainData = FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->SourcePtr();
    edDiscribtion = FindAs<vcl::TcxDBTextEdit>(*this, "edDiscribtion");
    edModul = FindAs<vcl::TcxDBTextEdit>(*this, "edModul");
    edUserName = FindAs<vcl::TcxDBTextEdit>(*this, "edUserName");
    edUserInn = FindAs<vcl::TcxDBTextEdit>(*this, "edUserInn");
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzLabel2 = FindAs<vcl::TRzLabel>(*this, "RzLabel2");
}

Tfr_EditKKMName::~Tfr_EditKKMName() {
    // Detaches the source from its dataset before the panel's components are destroyed, so the
    // dataset is not left tied to a source that is gone. The dataset itself is not freed here.
    dsMainData->SetDataSet(nullptr);
}

} // namespace till
