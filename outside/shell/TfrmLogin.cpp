/*
 * Builds the log-in window in code and passes what the user typed to the OnLogIn callback, which
 * decides whether to accept it. The window itself knows nothing of the server. Acceptance closes
 * it with mrOk; refusal shows the callback's reason and keeps it open for another try.
 */
#include "outside/shell/TfrmLogin.h"

#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace outside {

namespace {

// The form owns both controls and frees them. A row at top 48 puts its label at 52, level with the
// text in the edit, which ends at 350 like the Cancel button (265 + 85).
vcl::TEdit* Field(vcl::TForm* form, const char* name, const char* caption, int top) {
    auto* label = new vcl::TLabel(form);
    label->SetName(std::string("lbl") + name);
    label->SetParent(form);
    label->SetCaption(caption);
    label->SetBounds(16, top + 4, 110, 17);
    auto* edit = new vcl::TEdit(form);
    edit->SetName(std::string("ed") + name);
    edit->SetParent(form);
    edit->SetBounds(130, top, 220, 23);
    return edit;
}

} // namespace

TfrmLogin::TfrmLogin(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("frmLogin");
    SetCaption("Вход в систему");
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(370);
    SetClientHeight(170);
    edServer = Field(this, "Server", "Сервер", 16);
    edLogin = Field(this, "Login", "Пользователь", 48);
    edPassword = Field(this, "Password", "Пароль", 80);
    edPassword->SetPasswordChar("*");

    btnOk = new vcl::TButton(this);
    btnOk->SetName("btnOk");
    btnOk->SetParent(this);
    btnOk->SetCaption("Войти");
    btnOk->SetBounds(170, 124, 85, 27);
    btnOk->SetDefault(true);
    // No modal result is set on this button, unlike Cancel, because the window may close only
    // after OnLogIn accepts.
    btnOk->OnClick = [this](vcl::TObject*) { OkClick(); };

    btnCancel = new vcl::TButton(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(this);
    btnCancel->SetCaption("Отмена");
    btnCancel->SetBounds(265, 124, 85, 27);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(vcl::mrCancel);
    SetActiveControl(edLogin);
    DoCreate();
}

void TfrmLogin::OkClick() {
    std::string reason;
    if (OnLogIn && OnLogIn(edServer->Text(), edLogin->Text(), edPassword->Text(), reason)) {
        SetModalResult(vcl::mrOk);
        return;
    }
    vcl::MessageDlg(reason, vcl::mtError, vcl::mbOK);
    // Server and login stay filled in, so only the password has to be typed again.
    edPassword->Clear();
    SetActiveControl(edPassword);
}

} // namespace outside
