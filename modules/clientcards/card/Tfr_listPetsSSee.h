#pragma once
// Tfr_listPetsSSee: the client's animals as large icons (the informer's 51). The card binds the grid to
// its own list of the client's animals and handles the list's click (the animal chosen) and the grid's
// cell colours; FillList makes one item per animal, "ShortName IDKART" with the card code as its data,
// picture 1 for a card in service and 0 for one with a reason for ending it, and the count in the label.

#include "vcl/Forms.h"

#include <deque>
#include <memory>
#include <string>

namespace data {
class TDataSource;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TListView;
class TRzLabel;
} // namespace vcl

namespace clientcards {

class Tfr_listPetsSSee : public vcl::TFrame {
public:
    explicit Tfr_listPetsSSee(vcl::TComponent* owner);
    ~Tfr_listPetsSSee() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string CardCode;

    vcl::TDBGridEh* DBGridEh1; // its data source is the card's
    vcl::TListView* lvPets;
    vcl::TRzLabel* lbCount;

    void FillList();
    // The card code of the selected item (empty when none is selected).
    std::string SelectedCard() const;

private:
    std::unique_ptr<data::TDataSource> source_;
    std::deque<std::string> codes_; // the items' data
};

} // namespace clientcards
