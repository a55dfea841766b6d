#pragma once
// Tfr_editService: the modal editor of one service of the clinic's price list (the clinic row of
// repl_SVC_Services in clEditServDo). It computes no price: it writes the row through the generic insert
// (only while the row is being inserted) or update of repl_SVC_Services, then asks the database to
// recalculate the service and reopens the row to show the database's totals. "Материалы" writes the row
// first (a new service is inserted before materials attach to it) and "Услуги" likewise; "Отмена" writes
// nothing, so what "Применить" wrote stays. The colour of a service is the toolkit's colour text: a name
// ("clRed") or "$" with six or eight hexadecimal digits (blue, green, red). Designed components:
// Tfr_editService.vfm.

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TPageControl;
class TTabSheet;
class TPanel;
class TRzButton;
class TcxDBLookupComboBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
class TOperator;
} // namespace common

namespace steward {

class T_mkDocumentsDefaultsInService;
class T_mkListMaterialsInService;
class T_mkListOrgServices;

class Tfr_editService : public vcl::TFrame {
public:
    explicit Tfr_editService(vcl::TComponent* owner);
    ~Tfr_editService() override;

    std::string IdGlobalClinic;
    std::string GlIdService;
    int IdService = 0;
    int IdGroup = 0;

    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    // The connection of the editor, of its SQL worker and of its documents list.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void SetOperator(common::TOperator* op) { operator_ = op; }
    common::TOperator* Operator() const { return operator_; }
    common::TmySQL_Work& SQLWork() { return *worker_; }

    // 1: a new service in IdGroup; 2: the service IdService.
    void StartEdit(int mode);
    void ReloadService();
    void LoadLookups();
    // Posts and writes the pending change: the generic insert while inserting, the generic update while
    // editing, nothing in browse state. Errors stay collected for Save to show.
    void WriteRow();
    void RecalcPrice();
    // WriteRow, RecalcPrice, then the row reopened (errors of the reopening ignored).
    void Save();
    void ShowMaterials();
    // "Услуги": the outside services of the service.
    void ShowOtherServices();
    // The colour dialog on the colour panel; on OK the row takes the colour's text.
    void ChooseColor();
    // The colour of a colour text; false (and color unchanged) for a text that is no colour.
    static bool ColorFromText(const std::string& text, vcl::TColor& color);

    // The modal windows of "Материалы" and "Услуги" are shown through this (tests answer them).
    std::function<int(vcl::TForm&)> ShowWindow;

    // designed components
    data::TClientDataSet* clEditServDo;
    data::TClientDataSet* clSpListGrUsSdr;
    data::TClientDataSet* clListartdds;
    data::TClientDataSet* clSpTypeMethods;
    data::TClientDataSet* clTaxSpr;
    vcl::TPageControl* pcPages;
    vcl::TTabSheet* tsDocuments;
    vcl::TPanel* pnColor;
    vcl::TcxDBLookupComboBox* lcbGroup;
    vcl::TRzButton* btnSave;
    vcl::TRzButton* btnCancel;
    vcl::TRzButton* btnApply;
    vcl::TRzButton* btnMaterials;
    vcl::TRzButton* btnServices;
    T_mkDocumentsDefaultsInService* Documents = nullptr;

private:
    void OpenNewRow();
    void OpenRow();
    void Reopen();
    void ShowCollected();
    void SetOwnerResult(int result);
    int ShowModalWindow(vcl::TForm& form);

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
    common::TOperator* operator_ = nullptr;
    int mode_ = 0;
};

} // namespace steward
