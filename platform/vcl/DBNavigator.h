#pragma once
// TDBNavigator: the buttons that move through a data source's dataset and edit it (first, prior,
// next, last, insert, delete, edit, post, cancel, refresh). A button is enabled as the dataset's state
// allows; a click (or BtnClick) runs its action, asking "Удалить запись?" before a delete when
// ConfirmDelete is on, then fires OnClick.

#include <functional>

#include "vcl/Controls.h"

#include "data/TDataSource.h"

namespace vcl {

enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
using TNavButtonSet = unsigned; // bit (1 << button)
constexpr TNavButtonSet nbAllButtons = (1u << (nbRefresh + 1)) - 1;

class TDBNavigator : public TCustomControl {
public:
    explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;
    data::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(data::TDataSource* source);
    TNavButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TNavButtonSet buttons);
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool v) { confirmDelete_ = v; }

    bool ButtonVisible(TNavigateBtn button) const { return (visible_ & (1u << button)) != 0; }
    bool ButtonEnabled(TNavigateBtn button) const;
    // The visible buttons share the width, left to right; an empty rectangle for a hidden one.
    TRect ButtonRect(TNavigateBtn button) const;
    // Runs the button's action when it is visible and enabled (BeforeAction may stop it with EAbort).
    void BtnClick(TNavigateBtn button);

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    std::function<void(TObject* Sender, TNavigateBtn Button)> BeforeAction;
    std::function<void(TObject* Sender, TNavigateBtn Button)> OnClick;

protected:
    void PaintContent() override;

private:
    struct Link : data::TDataLink {
        TDBNavigator* owner = nullptr;
        void ActiveChanged() override { owner->Invalidate(); }
        void DataSetChanged() override { owner->Invalidate(); }
        void DataSetScrolled(int) override { owner->Invalidate(); }
        void EditingChanged() override { owner->Invalidate(); }
    };
    Link link_;
    TNavButtonSet visible_ = nbAllButtons;
    bool confirmDelete_ = true;
};

} // namespace vcl
