#pragma once
// The pages of a page menu: one item per opened menu item (its caption, the item's GUID key, the tab
// sheet and the work frame on it) and their collection. Finding by key: an empty key finds nothing,
// otherwise the last page of an equal key is given (keys are unique, so at most one matches).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TControl;
class TRzTabSheet;
} // namespace vcl

namespace common {

struct Tmk_Page {
    std::string Caption, PageId; // PageId: the menu item's key
    vcl::TRzTabSheet* TabSheet = nullptr;
    vcl::TControl* PageFrame = nullptr;
};

class Tmk_Pages {
public:
    // Called with the page after it was added and after Changed.
    std::function<void(Tmk_Page&)> OnItemChange;

    Tmk_Page& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    Tmk_Page& Item(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
    // The last page of that key; nullptr for an empty key or none.
    Tmk_Page* FindById(const std::string& key) const;
    // Reports a change of the page's fields through OnItemChange.
    void Changed(Tmk_Page& page);
    std::vector<std::unique_ptr<Tmk_Page>>& Items() { return items_; }

private:
    std::vector<std::unique_ptr<Tmk_Page>> items_;
};

} // namespace common
