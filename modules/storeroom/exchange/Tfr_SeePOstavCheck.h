#pragma once
// Tfr_SeePOstavCheck: the unified delivery note (ТОРГ-12) of one stock document filled into a spreadsheet
// template through Excel. The schema (the shipper, consignee, delivery address, supplier and payer, and
// the template's path) is one row of clMainShema, saved to and loaded from a file in the dataset's own
// binary packet format. "Выгрузить" reads every party, the document and its lines first; only when all of
// them were read does it open the template in a visible Excel, write the parties, the number, the date (a
// day serial), the sum in words and the lines from row 26 (n − 1 copies of the template's row 26
// inserted above it), and ask Excel to quit, which offers the user to save the workbook. A failed read
// shows its error and opens nothing.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace common {
class TmySQL_Work;
}
namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TcxDBLookupComboBox;
class TcxDBTextEdit;
class TRzButton;
} // namespace vcl

namespace storeroom {

class Tfr_SeePOstavCheck : public vcl::TFrame {
public:
    explicit Tfr_SeePOstavCheck(vcl::TComponent* owner);
    ~Tfr_SeePOstavCheck() override;
    std::string DocumCode;
    std::string IdGlobalClinic;
    void SetServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work* SQLWork;
    data::TClientDataSet* clMainShema;
    data::TClientDataSet* clOrgs;
    data::TClientDataSet* clAdres;
    vcl::TcxDBTextEdit* edPath;
    vcl::TRzButton* btnExport;

    void CreateMainSchema();
    void LoadOrgsAndAddresses();
    // The template's path chosen in an open dialog.
    void ChooseTemplate();
    void SaveSchema();
    void LoadSchema();
    // "Выгрузить"; false when a read failed (nothing opened) or Excel raised.
    bool Export();

    void edPathDblClick(vcl::TObject*);
    void btnSaveSchemaClick(vcl::TObject*);
    void btnLoadSchemaClick(vcl::TObject*);
    void btnExportClick(vcl::TObject*);

protected:
    static const vcl::TMethodTable<Tfr_SeePOstavCheck>& Methods();

private:
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
};

} // namespace storeroom
