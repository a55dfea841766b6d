/*
 * Builds the shell's bar from the modules present when it is constructed and turns clicks into
 * calls on the module host. The constructor records the buttons and menu items it makes in two
 * lists, and the lookup methods search those lists by name. Closing the window, destroying the
 * form and an outside caller all reach the same Leave().
 */
#include "outside/shell/TfrmShell.h"

#include "outside/shell/TShellSession.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/WindowHandles.h"

namespace outside {

TfrmShell::TfrmShell(vcl::TComponent* owner, TShellSession& session) : vcl::TForm(owner), session_(session) {
    SetName("frmShell");
    SetCaption("Корвалт — " + session.Login());
    SetBorderStyle(vcl::bsSingle);
    const auto area = vcl::Screen->WorkAreaRect();
    SetBounds(area.Left, area.Top, area.Width(), kBarHeight);
    // the shell's window handle is LoadNM_Modul's first integer (frontdesk keeps the shell in front)
    modules_ = std::make_unique<TModuleHost>(session, [this] { return Height(); }, vcl::HandleOf(*this));

    mmShell = new vcl::TMainMenu(this);
    mmShell->SetName("mmShell");
    auto* entries = new vcl::TMenuItem(this);
    entries->SetName("miEntries");
    entries->SetCaption("Модули");
    mmShell->Items()->Add(entries);

    // The first button starts at 4 and the next at 138: 130 pixels of button and a gap of 4.
    int left = 4;
    for (const auto& m : PresentModules()) {
        auto* b = new vcl::TButton(this);
        b->SetName("btn_" + m.library);
        b->SetParent(this);
        b->SetCaption(m.caption);
        b->SetBounds(left, 4, 130, 30);
        left += 134;
        // The handlers run long after the loop's module record is gone, so they capture their own
        // copy of the name.
        const std::string library = m.library;
        b->OnClick = [this, library](vcl::TObject*) { modules_->Open(library); };
        buttons_.emplace_back(m.library, b);

        auto names = m.modalEntries;
        if (m.priceEntry) names.push_back("SeePriceUslug");
        for (const auto& entry : names) {
            auto* item = new vcl::TMenuItem(this);
            item->SetCaption(m.caption + ": " + EntryCaption(entry));
            item->OnClick = [this, library, entry](vcl::TObject*) { modules_->RunModal(library, entry); };
            entries->Add(item);
            // The key joins library and entry, as in "steward/AdminPlace"; MenuItemOf builds the
            // same text to find the item.
            entries_.emplace_back(m.library + "/" + entry, item);
        }
    }
    auto* quit = new vcl::TMenuItem(this);
    quit->SetName("miQuit");
    quit->SetCaption("Выход");
    quit->OnClick = [this](vcl::TObject*) { Close(); };
    mmShell->Items()->Add(quit);
    SetMenu(mmShell);

    OnClose = [this](vcl::TObject*, vcl::TCloseAction&) { Leave(); };
    DoCreate();
}

TfrmShell::~TfrmShell() {
    Leave();
}

// Can run several times for one form, from OnClose, from the caller and from the destructor, so
// both calls must bear repetition. The modules close first, while the session they were given is
// still logged in.
void TfrmShell::Leave() {
    modules_->CloseAll();
    session_.LogOut();
}

vcl::TButton* TfrmShell::ButtonOf(const std::string& library) const {
    for (const auto& [name, b] : buttons_)
        if (name == library) return b;
    return nullptr;
}

vcl::TMenuItem* TfrmShell::MenuItemOf(const std::string& library, const std::string& entry) const {
    for (const auto& [name, item] : entries_)
        if (name == library + "/" + entry) return item;
    return nullptr;
}

} // namespace outside
