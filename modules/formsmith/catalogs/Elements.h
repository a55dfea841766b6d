#pragma once
// The grouping elements of a kind (the layout editor's "Список элементов"): the list Tmk_SeeElements in
// its pop-up panel TPanel_SeeElements, filtered to a page or not, edited in Tfr_edit_Element; a new
// element takes the filter's page, the box (10, 10) of 250 by 21, the next position and the name "lb";
// a delete asks first. The grid's menu makes the server place an element's children or every element of
// a page, sets and clears the page filter and copies a row's page id.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data

namespace formsmith {

class Tfr_edit_Element : public vcl::TFrame {
public:
    explicit Tfr_edit_Element(vcl::TComponent* owner);
    ~Tfr_edit_Element() override;
    data::TDataSource* dsMainData = nullptr;
    data::TDataSource* dsPages = nullptr;
    data::TDataSource* dsElements = nullptr;
};

class Tmk_SeeElements : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_SeeElements(vcl::TWinControl* owner);
    ~Tmk_SeeElements() override;
    std::string KindCode;
    std::string PageFilter; // a page id, empty for every page
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1 new, 2 edit, 3 asks and deletes.
    void EditRecord(int mode) override;
    // the grid's menu, in its order
    void PlaceChildren();
    void PlacePage();
    void SetDefaultPage();
    void ClearDefaultPage();
    void CopyPageId();
    void AnnounceField(const std::string& text);
    Tfr_edit_Element* Editor = nullptr;
    vcl::TPopupMenu* GridMenu = nullptr;
    data::TClientDataSet& Pages() { return *pages_; }
    data::TClientDataSet& AllElements() { return *elements_; }

private:
    void Place(const std::string& element);
    std::unique_ptr<data::TClientDataSet> pages_, elements_;
};

class TPanel_SeeElements : public common::TmkS_CustomFormPanel {
public:
    explicit TPanel_SeeElements(vcl::TWinControl* owner);
    Tmk_SeeElements* List = nullptr;
};

} // namespace formsmith
