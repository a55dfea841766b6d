#pragma once
// TFr_SetFilters: the filter frame of the week grid. A doctors / categories / cabinets check list under
// three tabs, a pop-up to tick all, invert or untick the shown list, and the two buttons "Установить
// фильтр" and "Отменить фильтр", which the host binds.

#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TTabControl;
class TButton;
class TPanel;
class TPopupMenu;
class TMenuItem;
} // namespace vcl

namespace common {

class TItCheckList;

class TFr_SetFilters : public vcl::TFrame {
public:
    // An owner form becomes the frame's width + 10 and height + 20, "Установка фильтра..." and a tool
    // window.
    explicit TFr_SetFilters(vcl::TComponent* owner);
    ~TFr_SetFilters() override;

    vcl::TTabControl* RzTabControl1; // "Сотрудники", "Категории", "Кабинеты"
    vcl::TPanel* pnList;
    TItCheckList* CheckList; // fills pnList
    vcl::TPopupMenu* pmCheck;
    vcl::TMenuItem* miCheckAll;  // "Отметить все"
    vcl::TMenuItem* miInvert;    // "Инвертировать выбор"
    vcl::TMenuItem* miUncheckAll; // "Снять отметку всех"
    vcl::TButton* cxButton1;     // "Установить фильтр"
    vcl::TButton* cxButton2;     // "Отменить фильтр"

    std::string IdGlobalClinic;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server) { remoteServer_ = server; }

    // The list gets the server and the clinic, loads its three collections, shows the current tab's
    // items and takes the frame's pop-up menu. Database failures raise.
    void LoadCheckList();
    // The tab's index becomes the list's IdTab.
    void TabChange();

private:
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

} // namespace common
