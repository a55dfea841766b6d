#pragma once
// Tfr_global_conf_conteiner (Tfr_global_conf_conteiner.vfm): the staff work schedule of any clinic of the
// network: the clinic tree above and one tab per opened clinic below, each holding a staff work schedule
// frame (common::Tfr_grWork) for that clinic. A clinic clicked again only brings its tab to the front;
// tabs live as long as the frame. The host sets the server, the caption, the login and the password
// (kept in memory only, handed to the schedule frames' operators), then calls LoadClinicTree.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TRzLabel;
class TRzPageControl;
class TRzPanel;
class TRzSizePanel;
class TRzTabSheet;
class TTabSheet;
class TTreeNode;
} // namespace vcl
namespace common {
class TmkDBTree;
class TmySQL_Work;
class Tfr_grWork;
} // namespace common

namespace steward {

class Tfr_global_conf_conteiner : public vcl::TFrame {
public:
    explicit Tfr_global_conf_conteiner(vcl::TComponent* owner);
    ~Tfr_global_conf_conteiner() override;

    vcl::TRzPanel* RzPanel1;
    vcl::TRzLabel* rzCaption;
    vcl::TRzSizePanel* pnTop;
    vcl::TRzPanel* pan_sclads;
    vcl::TRzPageControl* rzPG;
    vcl::TImageList* imlistTreeStocks;
    common::TmkDBTree* Tree; // owned
    common::TmySQL_Work* SQLWork; // owned
    data::TClientDataSet& clClinicTreeNew() { return *clinics_; }

    remote::TCustomRemoteServer* RemoteServer = nullptr; // the host's
    std::string Login, Password;
    const std::string& CurrentClinic() const { return currentClinic_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);

    void LoadClinicTree();
    void ClinicClicked();
    // The schedule frame of a tab (null when the sheet holds none).
    static common::Tfr_grWork* ScheduleOf(vcl::TTabSheet& sheet);

private:
    std::unique_ptr<data::TClientDataSet> clinics_;
    std::string caption_, currentClinic_;
};

} // namespace steward
