#pragma once
// Tfrm_smallList: the services picker "Справочник услуг" (Tfrm_smallList.vfm): the search box "Искать:",
// the grid over the clinic's services and the standard's panel "Описание стандарта услуги", shown (the
// form 790 wide) while the current service has a standard, hidden (584 wide) otherwise. The caller takes
// over the grid's key-up event; Enter or Down in the search box searches.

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
class TRzEdit;
class TRzPanel;
template <class Form> class TMethodTable;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfrm_smallList : public vcl::TForm {
public:
    explicit Tfrm_smallList(vcl::TComponent* owner);

    vcl::TRzEdit* edSearch;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzPanel* pnlStandart;
    data::TClientDataSet* clList;

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void LoadAll();
    void Search();
    // The colour of a row with a standard: color_svc (a colour name or number), else RGB (253, 210, 208).
    bool RowColour(vcl::TColor& colour) const;

    void edSearchKeyDown(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);

private:
    static const vcl::TMethodTable<Tfrm_smallList>& Methods();
    void Open(const std::string& text);
    void CurrentChanged();
    common::TmySQL_Work* worker_;
};

} // namespace clientcards
