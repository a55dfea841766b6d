/*
 * Shows one document kind in a window with section buttons and a content panel that holds one
 * section frame at a time. LoadKind has to run first: it connects work_ to the server and reads
 * the page flag, page root and TNN that OpenSection hands to the frames. OpenSection destroys the
 * previous frame, rereads whether the kind is a user one where that matters, and builds the new
 * frame. ShowKindEditor performs these steps in order and runs the window modally.
 */
#include "modules/formsmith/kinds/Tfr_EditD.h"

#include "modules/formsmith/designer/Tfr_vnseedoc.h"
#include "modules/formsmith/fields/Tfr_oldUserTable.h"
#include "modules/formsmith/kinds/Tfr_datObshee.h"
#include "modules/formsmith/layout2/LayoutEditor.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

Tfr_EditD::Tfr_EditD(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditD.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    work_ = new TmySQL_Work(this);
    RzContent = vcl::FindAs<vcl::TRzPanel>(*this, "RzContent");
    lbHeader = vcl::FindAs<vcl::TRzLabel>(*this, "lbHeader");
    lbOrigin = vcl::FindAs<vcl::TRzLabel>(*this, "lbOrigin");
    // The number beside each name is the section tag its button passes to OpenSection. The lambda
    // copies it with "tag = tag" because C++17 does not let a lambda capture a structured binding
    // directly.
    for (auto [name, tag] : {std::pair{"btGeneral", 1}, {"btLook", 2}, {"btTable", 3}, {"btFormat2", 5}}) {
        auto* button = vcl::FindAs<vcl::TButton>(*this, name);
        button->OnClick = [this, tag = tag, button](vcl::TObject*) {
            lbHeader->SetCaption(button->Caption());
            OpenSection(tag);
        };
    }
}

void Tfr_EditD::LoadKind() {
    work_->SetRemoteServer(RemoteServer);
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clrobimdata",
                         "select * from cfg_HH_DOC_CODES where HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode));
    // A code without a row leaves HasPages, PageRoot and TNN as they were.
    if (ds.IsEmpty()) return;
    HasPages = ds.FieldByName("IDGR").AsBoolean();
    PageRoot = ds.FieldByName("IDGUID").AsString();
    TNN = ds.FieldByName("TNN").AsString();
}

void Tfr_EditD::ShowKindOrigin() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clopclseed",
                         "select * from cfg_HH_DOC_CODES where HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode));
    // A code without a row counts as a system kind, so the sections that depend on UserKind open
    // read-only.
    const bool user = !ds.IsEmpty() && ds.FieldByName("isus").AsBoolean();
    lbOrigin->SetCaption(user ? "Пользовательский" : "Системный");
    UserKind = user ? 1 : 0;
}

// Both counts are read again on each pass, because a deleted component or control leaves the
// panel's lists. A pointer obtained from Content() is invalid after this.
void Tfr_EditD::ClearContent() {
    while (RzContent->ComponentCount() > 0) delete RzContent->Components(RzContent->ComponentCount() - 1);
    while (RzContent->ControlCount() > 0) delete RzContent->Controls(RzContent->ControlCount() - 1);
}

vcl::TControl* Tfr_EditD::Content() const {
    return RzContent->ControlCount() > 0 ? RzContent->Controls(0) : nullptr;
}

void Tfr_EditD::OpenSection(int tag) {
    if (tag < 1 || tag > 5) return;
    ClearContent();
    // Sections 1 to 3 pass UserKind to SetEditable, so it is read afresh just before; section 5
    // does not use it. Tag 4 passes the range check but has no case, so it only empties the panel.
    if (tag <= 3) ShowKindOrigin();
    switch (tag) {
    case 1: {
        auto* frame = new Tfr_datObshee(RzContent);
        frame->SetAlign(vcl::alClient);
        frame->RemoteServer = RemoteServer;
        frame->KindCode = KindCode;
        frame->SetEditable(UserKind == 1);
        frame->LoadKind();
        frame->Show();
        break;
    }
    case 2: {
        auto* frame = new Tfr_vnseedoc(RzContent);
        frame->SetAlign(vcl::alClient);
        frame->SetRemoteServer(RemoteServer);
        frame->SetEditable(UserKind == 1);
        // A kind without pages still gets the frame, but OpenPages is not called.
        if (HasPages) {
            frame->PageRoot = PageRoot;
            frame->KindCode = KindCode;
            frame->TNN = TNN;
            frame->OpenPages();
        }
        frame->Show();
        break;
    }
    case 3: {
        auto* frame = new Tfr_oldUserTable(RzContent);
        frame->SetAlign(vcl::alClient);
        frame->SetRemoteServer(RemoteServer);
        frame->KindCode = KindCode;
        frame->TNN = TNN;
        frame->SetEditable(UserKind == 1);
        // LoadFields comes last because what it does depends on the server, on TNN and on whether
        // the kind is editable.
        frame->LoadFields(KindCode);
        frame->Show();
        break;
    }
    case 5: {
        auto* frame = new Tfr_NewEditorDocsVer2v(RzContent);
        frame->SetAlign(vcl::alClient);
        frame->SetServer(RemoteServer);
        frame->KindCode = KindCode;
        frame->PageRoot = PageRoot;
        frame->Load();
        frame->Show();
        break;
    }
    default:
        break;
    }
}

void ShowKindEditor(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& code,
                    const std::string& caption) {
    // The form lives on the stack and owns the editor, so the editor goes with it when the
    // function returns.
    vcl::TForm form(owner);
    auto* editor = new Tfr_EditD(&form);
    // The editor's own size is read here, before alClient ties it to the form.
    form.SetClientWidth(editor->Width() + 10);
    form.SetClientHeight(editor->Height() + 20);
    editor->SetAlign(vcl::alClient);
    form.SetPosition(vcl::poMainFormCenter);
    form.SetCaption("Документ");
    editor->RemoteServer = server;
    editor->KindCode = code;
    editor->LoadKind();
    // The header is set by hand because section 1 is opened here without a button click, which
    // would otherwise set it.
    editor->lbHeader->SetCaption("Общее");
    editor->OpenSection(1);
    form.SetCaption("Документ: " + code + " (" + caption + ")");
    form.ShowModal();
}

} // namespace formsmith
