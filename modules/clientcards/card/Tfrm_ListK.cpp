/*
 * Keeps at most one card window per card id and owns those windows through raw pointers. OpenCard
 * either shows the listed window or builds one, lists it and starts its work mode; the window
 * reports its end through OnCardClosed, which leads to CardClosed. Login, Password and Server must
 * be set before the first OpenCard, since they are copied into the window there.
 */
#include "modules/clientcards/card/Tfrm_ListK.h"

#include "modules/clientcards/card/TnewMorda.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"

#include <algorithm>

namespace clientcards {

Tfrm_ListK::Tfrm_ListK(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("frm_ListK");
    SetCaption("Список карт в работе");
    SetBounds(Left(), Top(), 761, 180);
    Timer1 = new vcl::TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(100);
    DoCreate();
}

Tfrm_ListK::~Tfrm_ListK() {
    // The list is emptied and the callback cut before the delete, so a window being destroyed
    // cannot call back into a list that is itself going away.
    auto windows = std::move(windows_);
    for (auto* w : windows) {
        w->OnCardClosed = nullptr;
        delete w;
    }
}

int Tfrm_ListK::IndexOfCard(const std::string& card) const {
    for (std::size_t i = 0; i < windows_.size(); ++i)
        if (windows_[i]->IdKart == card) return static_cast<int>(i);
    return -1;
}

void Tfrm_ListK::OpenCard(const std::string& card) {
    if (const int i = IndexOfCard(card); i >= 0) {
        windows_[i]->Show();
        return;
    }
    auto* w = new TnewMorda(nullptr); // the list's own, freed with it
    // Listed before its id is set; IndexOfCard compares the window's current IdKart, so the entry
    // is found under the new id from the assignment below.
    windows_.push_back(w);
    w->SetPosition(vcl::poMainFormCenter);
    w->Login = Login;
    w->Password = Password;
    w->IdKart = card;
    w->SetCaption("Карта клиента ");
    // The server comes before GetClinicID, which asks through the window's worker. The lock is
    // tested after SET_REZHIM_WORK has run.
    w->SetRemoteServer(Server);
    w->IdGlobalClinic = w->Worker().GetClinicID();
    w->OnCardClosed = [this](TnewMorda& window) { CardClosed(window); };
    w->RezhimCode = "R002";
    w->SET_REZHIM_WORK();
    if (w->IsUserLocked()) {
        vcl::MessageDlg("Действия пользователя : " + Login + " с картой заблокированы!", vcl::mtError, vcl::mbOK);
        windows_.erase(std::find(windows_.begin(), windows_.end(), w));
        w->OnCardClosed = nullptr;
        delete w;
        return;
    }
    if (w->Ready) w->Show();
}

void Tfrm_ListK::CardClosed(TnewMorda& window) {
    const auto it = std::find(windows_.begin(), windows_.end(), &window);
    // A window that is not listed is ignored, so a repeated close cannot release it twice.
    if (it == windows_.end()) return;
    windows_.erase(it);
    // a closed card is freed once its close has run; its connection timer stops at once, since the
    // shell's connection may go before the freeing comes round
    window.OnCardClosed = nullptr;
    window.Timer1->SetEnabled(false);
    window.Release();
}

} // namespace clientcards
