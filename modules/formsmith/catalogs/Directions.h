#pragma once
// The direction types (menu page 121007): the list of types Tmk_typeDirections ("Наименование типа
// направления" edited in Tfr_EditnameOfNampavlenie; a type without linked kinds has its count on light
// red; delete does nothing), and on a double click the double list Tmk_LinkDocuments: the kinds linked to
// the type on the left, all others on the right, "<<" links the right list's kind, ">>" unlinks the left
// list's one.

#include "common/frames/DoublePanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TDataSource;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_EditnameOfNampavlenie : public vcl::TFrame {
public:
    explicit Tfr_EditnameOfNampavlenie(vcl::TComponent* owner);
    ~Tfr_EditnameOfNampavlenie() override;
    data::TDataSource* dsMainData = nullptr;
};

// The two lists of the double list, their edit buttons hidden.
class Tmk_gridLeft : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_gridLeft(vcl::TWinControl* owner);
    std::string KindId;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
};

class Tmk_gridRight : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_gridRight(vcl::TWinControl* owner);
    std::string KindId;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
};

class Tmk_LinkDocuments : public common::TmkS_CustomDoublePanel {
public:
    explicit Tmk_LinkDocuments(vcl::TWinControl* owner);
    ~Tmk_LinkDocuments() override;
    Tmk_gridLeft* Left = nullptr;
    Tmk_gridRight* Right = nullptr;
    void SetServers(remote::TCustomRemoteServer* server);
    // Both lists get the type and reload (errors ignored).
    void SetKindId(const std::string& id);
    void SetKindName(const std::string& name);
    void MoveToLeft() override { LinkDocument(); }
    void MoveToRight() override { UnlinkDocument(); }
    void LinkDocument();
    void UnlinkDocument();

private:
    std::unique_ptr<common::TmySQL_Work> work_;
    std::string kindId_, kindName_;
};

class Tmk_typeDirections : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_typeDirections(vcl::TWinControl* owner);
    static constexpr vcl::TColor kNoDocumentsColor = static_cast<vcl::TColor>(9672185); // 249, 149, 147
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1 new, 2 edit; delete does nothing.
    void EditRecord(int mode) override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
    // A double click: the double list of the current type, 800 by 600, centred.
    void OpenLinks();
    Tfr_EditnameOfNampavlenie* Editor = nullptr;
    Tmk_LinkDocuments* Links = nullptr;
};

void RegisterDirectionPages();

} // namespace formsmith
