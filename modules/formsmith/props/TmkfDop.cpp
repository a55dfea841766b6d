/*
 * Builds a window from a layout kept as bytes in the database. ShowLinkedForm sets the server,
 * page id and grid tag before LoadStoredForm, because its query needs all three. It ignores the
 * result, so the window opens even when no layout could be shown.
 */
#include "modules/formsmith/props/TmkfDop.h"

#include "modules/formsmith/pages/PageLayout.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

TmkfDop::TmkfDop(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "TmkfDop.vfm");
    work_ = new TmySQL_Work(this);
    RCont = vcl::FindAs<vcl::TRzPanel>(*this, "RCont");
}

void TmkfDop::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

bool TmkfDop::LoadStoredForm() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clfgtrUU",
                         "select f.CaptionForm, f.imageform from cfg_IF_LINKFORMS l join cfg_IF_FORMS f on f.IDFORM = l.idform "
                         "where l.IDTAG = " + std::to_string(GridTag) + " and l.IDDOC = " + TmySQL_Work::QuotedN(PageId));
    if (ds.IsEmpty()) return false;
    // The caption is set before the image is checked, so a linked row without an image still
    // titles the window although the method returns false.
    SetCaption(ds.FieldByName("CaptionForm").IsNull() ? std::string() : ds.FieldByName("CaptionForm").AsString());
    const std::string image = ds.FieldByName("imageform").IsNull() ? std::string() : ds.FieldByName("imageform").AsBytes();
    if (image.empty()) return false;
    RegisterDesignerClasses();
    // RCont owns the panel from the start, but it gets a parent only after the whole layout is
    // read. A failed read therefore never shows a partial layout, and the panel is deleted at
    // once.
    auto* content = new vcl::TRzPanel(RCont);
    try {
        ReadPageLayout(image, content);
    } catch (const std::exception& e) {
        delete content;
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
        return false;
    }
    content->SetParent(RCont);
    content->SetAlign(vcl::alClient);
    return true;
}

void ShowLinkedForm(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& pageId, int gridTag) {
    TmkfDop form(owner);
    form.SetRemoteServer(server);
    form.SetPosition(vcl::poMainFormCenter);
    form.PageId = pageId;
    form.GridTag = gridTag;
    form.LoadStoredForm();
    form.ShowModal();
}

} // namespace formsmith
