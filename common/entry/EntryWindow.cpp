/*
 * Swaps and restores the application handle around an entry, words the refusal box, and prepares a
 * window's rights check and the icons copied from it.
 */
#include "common/entry/EntryWindow.h"

#include "common/rights/TCheckData.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

namespace common {

void TSavedHandle::Save() {
    value_ = vcl::Application->Handle();
}

void TSavedHandle::Take(AppHandle app) {
    // Saving comes first, or GiveBack would restore app instead of the earlier handle.
    Save();
    vcl::Application->SetHandle(app);
}

void TSavedHandle::GiveBack() const {
    // Without an earlier Save or Take this sets the handle to 0, the initial value.
    vcl::Application->SetHandle(value_);
}

std::string RefusalText(const std::string& login) {
    return "Доступ для пользователя " + login + " закрыт !";
}

void ShowRefusal(const std::string& login) {
    vcl::MessageDlg(RefusalText(login), vcl::mtError, vcl::mbOK);
}

TCheckData* MakeRightsCheck(vcl::TComponent& window, TCheckDataBuild build, Server server, const std::string& login,
                            const std::string& password) {
    auto* check = new TCheckData(&window, build);
    check->mk_GetRSS(server);
    check->Set_US_NAME(login);
    check->Set_US_PASS(password);
    return check;
}

void CopyCheckImages(const TCheckData& check, vcl::TImageList& into) {
    // Without a source list the window keeps the images it already has.
    if (!check.IMAGE_LIST_MAIN) return;
    into.Clear();
    for (int i = 0; i < check.IMAGE_LIST_MAIN->Count(); ++i) {
        vcl::TBitmap image;
        check.IMAGE_LIST_MAIN->GetBitmap(i, image);
        into.Add(image);
    }
}

} // namespace common
