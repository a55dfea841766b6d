// The group, period and tax type editors of the price list.

#include "common/catalog/Tfr_EditGroupSVS.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

#include <typeinfo>

namespace common {

namespace {

// A plain form that owns the frame takes the frame's size and the extra, then shows the frame whole.
void DockIntoPlainForm(vcl::TFrame& frame, vcl::TComponent* owner) {
    // The exact type is compared, so a form of a derived class gets neither the frame as its child
    // nor a new size from here; only the alignment below applies to it.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner); form && typeid(*form) == typeid(vcl::TForm)) {
        frame.SetParent(form);
        frame.SizeOwnerForm(10, 10, false);
    }
    // Aligned last, because the form is sized from the frame's own designed size, which a
    // client-aligned frame gives up for that of its parent.
    frame.SetAlign(vcl::alClient);
}

} // namespace

Tfr_EditGroupSVS::Tfr_EditGroupSVS(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The components come from the form file, so it is read before the look-ups; a name changed
    // there has to be changed in the look-up too.
    vcl::ReadFormFile(*this, "Tfr_EditGroupSVS.vfm");
    using vcl::FindAs;
    edNameGroup = FindAs<vcl::TcxTextEdit>(*this, "edNameGroup");
    mmDescription = FindAs<vcl::TcxMemo>(*this, "mmDescription");
    edCodeGroup = FindAs<vcl::TcxTextEdit>(*this, "edCodeGroup");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_EditGroupSVS::~Tfr_EditGroupSVS() {
    Destroying();
}

Tfr_dateditdat::Tfr_dateditdat(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_dateditdat.vfm");
    using vcl::FindAs;
    dsDates = FindAs<vcl::TDataSourceComponent>(*this, "dsDates")->SourcePtr();
    edBegin = FindAs<vcl::TcxDBDateEdit>(*this, "edBegin");
    edEnd = FindAs<vcl::TcxDBDateEdit>(*this, "edEnd");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    // The form is looked up at the click and not kept, so the button does nothing while the frame
    // stands outside a form.
    btnSave->OnClick = [this](vcl::TObject*) {
        if (auto* form = ParentForm()) form->SetModalResult(vcl::mrOk);
    };
    DockIntoPlainForm(*this, owner);
}

Tfr_dateditdat::~Tfr_dateditdat() {
    Destroying();
}

// SQLWork starts without a server, so one has to be set on it before LoadTaxTypes.
Tfr_TaxSet::Tfr_TaxSet(vcl::TComponent* owner) : vcl::TFrame(owner), SQLWork(std::make_unique<TmySQL_Work>(nullptr)) {
    vcl::ReadFormFile(*this, "Tfr_TaxSet.vfm");
    using vcl::FindAs;
    clSpTax = &FindAs<vcl::TClientDataSetComponent>(*this, "clSpTax")->DataSet();
    clDataTag = &FindAs<vcl::TClientDataSetComponent>(*this, "clDataTag")->DataSet();
    lcbTaxType = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbTaxType");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };
    // Unlike DockIntoPlainForm this takes derived forms as well, so the caption and border style
    // of a specialised owner are replaced too.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, true);
        form->SetCaption("Смена отношения услуги к группе");
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    SetAlign(vcl::alClient);
}

Tfr_TaxSet::~Tfr_TaxSet() {
    // Called in the destructor body, while SQLWork still exists; members go only after the body
    // ends.
    Destroying();
}

void Tfr_TaxSet::LoadTaxTypes() {
    auto offer = [this] {
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    };
    SQLWork->OpenQuery("exec dbo.prsys_admin_LIBFPTR_PARAM_TAX_TYPE  ", "clSpTax", *clSpTax);
    offer();
    // The row lives in a table variable of this batch, so it is only a place for the look-up to
    // write to: Save posts it into the client's dataset and sends nothing to the server.
    SQLWork->OpenQuery("declare @tab table (id_LIBFPTR_PARAM_TAX_TYPE int);\r\n"
                       "insert into @tab (id_LIBFPTR_PARAM_TAX_TYPE) values (0);\r\n"
                       "select * from @tab;\r\n",
                       "clDataTag", *clDataTag);
    offer();
}

void Tfr_TaxSet::Save() {
    Quietly([&] {
        // An untouched choice is in neither state, so nothing is posted and the initial 0 stands.
        if (clDataTag->State() == data::TDataSetState::dsEdit || clDataTag->State() == data::TDataSetState::dsInsert)
            clDataTag->Post();
    });
    if (auto* form = ParentForm()) form->SetModalResult(vcl::mrOk);
}

void Tfr_TaxSet::Cancel() {
    Quietly([&] {
        if (clDataTag->State() == data::TDataSetState::dsEdit || clDataTag->State() == data::TDataSetState::dsInsert)
            clDataTag->Cancel();
    });
    if (auto* form = ParentForm()) form->SetModalResult(vcl::mrCancel);
}

// The two defaults differ: 0 means the row was read and left as it was, -1 that the dataset is not
// open.
int Tfr_TaxSet::TaxType() const {
    int v = -1;
    Quietly([&] {
        if (clDataTag->Active()) v = clDataTag->FieldByName("id_LIBFPTR_PARAM_TAX_TYPE").AsInteger();
    });
    return v;
}

} // namespace common
