#pragma once
// Tfr_EditServDataNew: the in-place editor of one field of a service line (Tfr_EditServDataNew.vfm):
// the label, a text editor (the count) and a look-up box over the clinic's active users (the responsible
// person), "Сохранить" and "Отмена", whose clicks and keys the services tab binds. The line is one row
// of the clinic's service lines, saved by the table's generic update, then recalculated.

#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzLabel;
class TRzButton;
class TDBEdit;
class TDBLookupComboBox;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_EditServDataNew : public vcl::TFrame {
public:
    explicit Tfr_EditServDataNew(vcl::TComponent* owner);

    vcl::TRzLabel* lblParam;        // "Параметр "
    vcl::TDBEdit* edValue;          // the count
    vcl::TDBLookupComboBox* cbUser; // the responsible person: NameDoc shown, IDDoctor stored
    vcl::TRzButton* btnSave;        // "Сохранить"
    vcl::TRzButton* btnCancel;      // "Отмена"
    data::TClientDataSet* clLine;
    data::TDataSource* dsLine;
    data::TClientDataSet* clUsers;
    data::TDataSource* dsUsers;

    std::string IdGlobalClinic;
    std::string GlIndServices;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Worker() { return *worker_; }

    void SetParamCaption(const std::string& text);
    void LoadLine();
    void LoadUsers();
    // Only a row in edit mode: posted, updated by the table's procedure, then recalculated.
    void SaveLine();

private:
    common::TmySQL_Work* worker_;
};

} // namespace clientcards
