// The list of reference books and their opening in refbooks.

#include "modules/steward/access/Tfrm_SpravList.h"

#include "common/entry/RefBooks.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"

namespace steward {

namespace {

// The mark: a green tick on a transparent white ground.
void DrawMark(vcl::TBitmap& bmp) {
    bmp.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bmp.SetPixel(x, y, vcl::clWhite);
    // TColor holds blue, green and red from the high byte down, so 0x00008000 is half-bright green
    // with no red or blue.
    const vcl::TColor green = 0x00008000;
    // Short stroke, two pixels thick: i = 0 paints (3, 7) and (3, 8), i = 3 paints (6, 10) and (6,
    // 11).
    for (int i = 0; i < 4; ++i) {
        bmp.SetPixel(3 + i, 7 + i, green);
        bmp.SetPixel(3 + i, 8 + i, green);
    }
    // Long stroke, rising from (7, 10) and (7, 11) to (13, 4) and (13, 5). Neither stroke reaches
    // (0, 0), which must stay white because it supplies the mask colour.
    for (int i = 0; i < 7; ++i) {
        bmp.SetPixel(7 + i, 10 - i, green);
        bmp.SetPixel(7 + i, 11 - i, green);
    }
}

} // namespace

Tfrm_SpravList::Tfrm_SpravList(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfrm_SpravList.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // The lookups need the components that ReadFormFile has just created, so they cannot move
    // above it.
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    clListSPRA = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clListSPRA")->DataSet();
    vcl::TBitmap mark;
    DrawMark(mark);
    // The drawing handler asks for image 0, so the tick must be the first picture in the list.
    ImageList1->AddMasked(mark, mark.Pixel(0, 0));
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghMultiSortMarking | vcl::dghAutoSortMarking |
                            vcl::dghIncSearch | vcl::dghRowHighlight | vcl::dghDialogFind);
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { DBGridEh1DblClick(); };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                         vcl::TGridDrawState) {
        // The tick goes into the SGS column, but its value comes from IDC; a null IDC or one other
        // than 1 leaves the cell without it.
        if (!column || column->FieldName() != "SGS") return;
        try {
            const data::TField& idc = clListSPRA->FieldByName("IDC");
            if (!idc.IsNull() && idc.AsInteger() == 1) ImageList1->Draw(DBGridEh1->Canvas(), rect.Left, rect.Top, 0);
        } catch (const rtl::Exception&) {
            // a mark that cannot be read is not drawn
        }
    };
}

Tfrm_SpravList::~Tfrm_SpravList() = default;

// RemoteServer must be set before this call. The data set is closed first, so that a repeated call
// gives it the provider, server and query while inactive and Open fetches the rows afresh.
void Tfrm_SpravList::LoadList() {
    clListSPRA->Close();
    clListSPRA->SetProviderName("dsclListSPRA");
    clListSPRA->SetRemoteServer(RemoteServer);
    clListSPRA->SetCommandText("SELECT dbo.fn_havetable(SS_NAME) AS IDC, * FROM AA_SS_TABLES");
    clListSPRA->Open();
    clListSPRA->SetReadOnly(true);
}

void Tfrm_SpravList::DBGridEh1DblClick() {
    if (!clListSPRA->Active() || clListSPRA->IsEmpty()) return;
    const data::TField& name = clListSPRA->FieldByName("SS_NAME");
    if (name.IsNull() || name.AsString().empty()) return;
    OpenReferenceBook(name.AsString(), false);
}

void Tfrm_SpravList::OpenReferenceBook(const std::string& name, bool flag) {
    // Passed by reference below: the server call writes the user's group into it, and 0 stays if
    // nothing is written.
    rtl::Variant group = 0;
    try {
        RemoteServer->AppServer()->Call("GetUserGroup", {Login, com::ByRef(group)});
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Exception error: " + e.Message());
        // Without a group the book is not opened at all.
        return;
    }
    common::CallRefBook(common::RefBookEntry::LoadSpravN, name, RemoteServer, group.AsInteger(), "Exception error: ",
                        flag);
}

} // namespace steward
