#pragma once
// The two pop-up views of the paper card (Tfr_teksostkart.vfm, Tfr_histPeremKarts.vfm): the current
// location with its names (state, clinic, cabinet, holder, return date, note) and the history of the
// moves, newest first. Each fills its owner form (one pixel larger in each direction); the strip
// "закрыть" at the top sets the owner form's Tag to 0 and hides it. A cabinet is named by its number in
// the clinic where the card is.

#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TRzPanel;
class TRzGroupBox;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfr_teksostkart : public vcl::TFrame {
public:
    explicit Tfr_teksostkart(vcl::TComponent* owner);
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string IdKart;
    vcl::TRzPanel* RzPanelClose; // "закрыть"
    vcl::TRzGroupBox* RzGroupBox1;
    data::TClientDataSet* clSstKartCur;
    // The select of the location record with its names.
    static std::string StateSql(const std::string& card);
    // A failure to open is ignored.
    void LoadState();
    void RzPanelCloseClick(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_teksostkart>& Methods();
    common::TmySQL_Work* worker_;
};

class Tfr_histPeremKarts : public vcl::TFrame {
public:
    explicit Tfr_histPeremKarts(vcl::TComponent* owner);
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string IdKart;
    vcl::TRzPanel* RzPanelClose; // "закрыть"
    vcl::TRzGroupBox* RzGroupBox1;
    data::TClientDataSet* clClHisVal;
    static std::string HistorySql(const std::string& card);
    void LoadHistory();
    void RzPanelCloseClick(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_histPeremKarts>& Methods();
    common::TmySQL_Work* worker_;
};

} // namespace clientcards
