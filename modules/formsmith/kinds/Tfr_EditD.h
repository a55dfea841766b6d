#pragma once
// Tfr_EditD: the kind editor, a modal window "Документ: " + code + " (" + caption + ")" opened by a double
// click on a kind of the catalogue. The buttons of "Функции" on the left open a section in the content
// panel (each click replaces the one before): "Общее" (tag 1, Tfr_datObshee), "Внешний вид" (tag 2, the
// page designer Tfr_vnseedoc; its pages only for a kind with a page tree), "Таблица" (tag 3, the fields
// Tfr_oldUserTable) and "Формат 2.0" (tag 5, the second-version layout editor Tfr_NewEditorDocsVer2v).
// Sections 1 to 3 first show the kind's origin ("Пользовательский" or "Системный") in the status pane;
// a system kind's sections are read-only where they say so.

#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzLabel;
class TRzPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_EditD : public vcl::TFrame {
public:
    explicit Tfr_EditD(vcl::TComponent* owner);

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string KindCode;
    bool HasPages = false; // IDGR
    std::string PageRoot;  // IDGUID
    std::string TNN;
    int UserKind = 0; // 1 a user kind, 0 a system kind

    void LoadKind();
    void OpenSection(int tag);
    void ShowKindOrigin();
    void ClearContent();
    // The section frame in the content panel (null when none).
    vcl::TControl* Content() const;

    vcl::TRzPanel* RzContent = nullptr;
    vcl::TRzLabel* lbHeader = nullptr;
    vcl::TRzLabel* lbOrigin = nullptr;

private:
    common::TmySQL_Work* work_ = nullptr;
};

// The kind editor of a kind, shown modally and freed.
void ShowKindEditor(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& code,
                    const std::string& caption);

} // namespace formsmith
