#pragma once
// Tfrm_SpravList: the reference books of the system (AA_SS_TABLES, each with IDC = fn_havetable: 1 when
// its table exists, marked in the first column) and, on a double click, the chosen book opened in the
// outside library refbooks (LoadSpravN with the user's group from GetUserGroup). A missing library or
// export costs only the opening; an error of the call shows "Exception error: " and its text.

#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TImageList;
} // namespace vcl

namespace steward {

class Tfrm_SpravList : public vcl::TFrame {
public:
    explicit Tfrm_SpravList(vcl::TComponent* owner);
    ~Tfrm_SpravList() override;

    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TImageList* ImageList1 = nullptr; // image 0: the mark of an existing table
    data::TClientDataSet* clListSPRA = nullptr;
    std::string Login;
    remote::TCustomRemoteServer* RemoteServer = nullptr; // the host's

    void LoadList();
    void DBGridEh1DblClick();
    void OpenReferenceBook(const std::string& name, bool flag);
};

} // namespace steward
