#pragma once
// TAboutBox: the administration's about box (product name, version, copyright), shown modally with the
// window's connection. A double click on the product version creates the table mksq on the server: the
// provider "clloopim" is made (MakeProvider) and one batch runs through "dsclloopim"; a server error
// (no right to create tables, a table that exists) is shown in an error box.

#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TLabel;
}

namespace common {

class TAboutBox : public vcl::TForm {
public:
    TAboutBox(vcl::TComponent* owner, remote::TCustomRemoteServer* server);

    // The batch of the double click (exactly as the server receives it).
    static std::string MksqBatch();
    void CreateMksqTable();

    vcl::TLabel* ProductName = nullptr;
    vcl::TLabel* Version = nullptr;
    vcl::TLabel* Copyright = nullptr;

private:
    remote::TCustomRemoteServer* server_;
};

} // namespace common
