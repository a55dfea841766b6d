// Text and document templates and the mail settings.

#include "common/admin/Templates.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"

#include <string>

namespace common {

namespace {

// Shows two read-only template lists and an editable list of mail parameters, all loaded through
// providers made on the server. The template frames differ in form file, flag field and query;
// TTemplateList does the rest, opening the dataset and drawing the mark of personal templates. In
// the mail frame each post runs clMsetAfterPost, which applies the change and reads the rows
// again. RemoteServer has to be set before LoadData.
void OpenOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& provider,
            const std::string& batch) {
    ds.Close();
    ds.SetProviderName(provider);
    ds.SetRemoteServer(server);
    ds.SetCommandText(batch);
    ds.Open();
}

// The mark of a personal template: a small blue figure on a transparent white ground.
void DrawMark(vcl::TBitmap& bmp) {
    bmp.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 8, dy = y - 5;
            // A disc around (8, 5): pixel (10, 6) gives 4 + 1 = 5 and belongs to it, (10, 7) gives
            // 4 + 4 = 8 and stays white. The corner (0, 0) is outside both shapes, and the
            // constructor relies on that for the transparent colour.
            const bool head = dx * dx + dy * dy <= 6;
            const bool body = y >= 9 && y <= 14 && x >= 4 && x <= 12;
            bmp.SetPixel(x, y, head || body ? vcl::TColor(0x00C06000) : vcl::clWhite);
        }
}

} // namespace

TTemplateList::TTemplateList(vcl::TComponent* owner, const char* formFile, const char* flagField)
    : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, formFile);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    clList = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clList")->DataSet();
    vcl::TBitmap mark;
    DrawMark(mark);
    // The corner pixel is white, so white becomes transparent. The draw handler uses index 0,
    // which is this picture as long as the form file leaves the image list empty.
    ImageList1->AddMasked(mark, mark.Pixel(0, 0));
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghMultiSortMarking | vcl::dghAutoSortMarking |
                            vcl::dghDialogFind);
    // A copy of the name, so the handler does not depend on the caller's pointer.
    const std::string flag = flagField;
    DBGridEh1->OnDrawColumnCell = [this, flag](vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                               vcl::TGridDrawState) {
        // SGS carries no data: the queries select it as NULL only to give the grid a column to
        // draw in. The mark depends on the flag field of the row being drawn; a missing or null
        // flag leaves the cell without one.
        if (!column || column->FieldName() != "SGS" || !clList->Active()) return;
        const data::TField* f = clList->FindField(flag);
        if (f && !f->IsNull() && f->AsBoolean()) ImageList1->Draw(DBGridEh1->Canvas(), rect.Left, rect.Top, 0);
    };
}

// Makes the provider and opens the list on the same name with "ds" in front: "clLshSeedf" is
// opened as "dsclLshSeedf".
void TTemplateList::Open(const char* provider, const std::string& batch) {
    work_->SetRemoteServer(RemoteServer);
    work_->MakeProvider(provider);
    OpenOn(*clList, RemoteServer, std::string("ds") + provider, batch);
}

Tfr_listshablons::Tfr_listshablons(vcl::TComponent* owner)
    : TTemplateList(owner, "Tfr_listshablons.vfm", "SelfShablone") {}

void Tfr_listshablons::LoadData() {
    // The left join keeps templates whose IDDOctor matches no user; their NameDoc is null.
    Open("clLshSeedf", "SELECT u.NameDoc, s.*, CAST(NULL AS nvarchar(1)) AS SGS FROM dbo.HH_SHABLONES s "
                       "LEFT JOIN dbo.mkuser u ON u.IDDOCTOR = s.IDDOctor");
    clList->SetReadOnly(true);
}

Tfr_listshablonsdocum::Tfr_listshablonsdocum(vcl::TComponent* owner)
    : TTemplateList(owner, "Tfr_listshablonsdocum.vfm", "isself") {}

void Tfr_listshablonsdocum::LoadData() {
    // Both joins are left joins, so a template with an unknown kind or author still appears, with
    // nulls in those columns.
    Open("clshadocseef", "SELECT c.HH_DOC_NAME, u.NameDoc, h.*, CAST(NULL AS nvarchar(1)) AS SGS FROM dbo.HH_SHA h "
                         "LEFT JOIN dbo.HH_DOC_CODES c ON c.HH_DOC_CODE = h.HH_DOCCODE "
                         "LEFT JOIN dbo.mkuser u ON u.IDDOCTOR = h.IDavtor");
    // nothing stores the document templates
    clList->SetReadOnly(true);
}

Tfr_mailset::Tfr_mailset(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_mailset.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    clMSet = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clMSet")->DataSet();
    clMSet->AfterPost = [this](data::TDataSet&) { clMsetAfterPost(); };
}

void Tfr_mailset::LoadData() {
    work_->SetRemoteServer(RemoteServer);
    work_->MakeProvider("clMSet");
    try {
        // Whatever rtl::Exception the opening raises leads to the same message. MakeProvider
        // stands outside the try, so its errors reach the caller.
        OpenOn(*clMSet, RemoteServer, "dsclMSet", "select * from mk_mailset");
    } catch (const rtl::Exception&) {
        vcl::MessageDlg("Обновите конфигурацию!", vcl::mtError, vcl::mbOK);
    }
}

void Tfr_mailset::clMsetAfterPost() {
    try {
        // The result counts refused rows. Undoing takes the refused change out of the log, so the
        // next post does not send it again.
        if (clMSet->ApplyUpdates(-1) > 0) clMSet->UndoLastChange(true);
    } catch (const rtl::Exception&) {
    }
    // Runs whether or not the apply succeeded, so the grid returns to the stored values.
    try {
        clMSet->Refresh();
    } catch (const rtl::Exception&) {
    }
}

} // namespace common
