/*
 * Turns a chosen menu item into a work frame on its own tab. The catalogue of kinds is built here
 * directly, while the other known run codes go to makers looked up by family and code. Frames are
 * remembered by run code for later lookup.
 */
#include "modules/formsmith/entry/TMenuOfEditor.h"

#include "modules/formsmith/kinds/Tfr_listgroups.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/LeftMenu.h"
#include "common/reception/TOperator.h"

#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

TMenuOfEditor::TMenuOfEditor(vcl::TWinControl* owner) : common::Tfr_UniversalMenuModul(owner) {}

Tfr_listgroups* TMenuOfEditor::Kinds() const {
    return dynamic_cast<Tfr_listgroups*>(WorkFrame(121001));
}

// The map holds references that turn null when a frame is freed, so an entry may outlive its frame
// and still gives null here.
vcl::TControl* TMenuOfEditor::WorkFrame(int runCode) const {
    auto it = frames_.find(runCode);
    return it == frames_.end() ? nullptr : it->second.get();
}

void TMenuOfEditor::RunMenuItem(int number, int runCode, int /*subId*/) {
    auto* page = OpenWorkPage(number);
    if (!page) return;

    auto* server = RemoteServer();
    if (runCode == 121001) {
        auto* kinds = new Tfr_listgroups(page);
        frames_[runCode] = kinds;
        kinds->SetRemoteServer(server);
        // The operator needs the server before GetUserGroup, and the group must be set before
        // ApplyRights.
        Operator().SetRemoteServer(server);
        kinds->UserGroup = Operator().GetUserGroup();
        kinds->ApplyRights();
        kinds->LoadTree(nullptr);
        kinds->Show();
        return;
    }
    if (runCode < 121002 || runCode > 121007) return;
    // template documents, questionnaires, worksheets, e-mail templates, mandatory-field objects and
    // directions come from the makers registered for them
    auto maker = common::FindFrameMaker(kEditorMenuFamily, std::to_string(runCode));
    // With no maker registered the tab stays open and empty.
    if (!maker) return;
    common::TFrameContext context;
    context.Server = server;
    context.Login = Operator().Login;
    context.Password = Operator().Password;
    context.RunCode = runCode;
    context.Host = this;
    if (auto* frame = maker(*page, context)) {
        frames_[runCode] = frame;
        frame->Show();
    }
}

} // namespace formsmith
