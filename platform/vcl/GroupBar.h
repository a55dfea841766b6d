#pragma once
// A group bar: groups (sections) with a caption strip and items under it, each item with a caption,
// an image of the bar's image list, a tag and a click event. In the task-list style every group opens
// and closes by a click on its caption; in the Outlook style one group is open at a time.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ImgList.h"

namespace vcl {

class TGroupBarGroup;
class TGroupBar;

// What groups and items have in common: what they show, set through setters that repaint the bar
// (the registry's "TGroupBarGroup" and "TGroupBarItem" list them as properties).
class TGroupBarEntry : public TPersistent {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t v) { tag_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);

protected:
    // Repaints the bar that shows the entry.
    virtual void Changed() const = 0;

private:
    friend class TGroupBarGroup;
    friend class TGroupBar;
    std::string caption_;
    int imageIndex_ = -1;
    std::intptr_t tag_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
};

// An item of a group.
class TGroupBarItem : public TGroupBarEntry {
public:
    TNotifyEvent OnClick;
    TGroupBarGroup* Group() const { return group_; }

protected:
    void Changed() const override;

private:
    friend class TGroupBarGroup;
    TGroupBarGroup* group_ = nullptr;
};

// A group (section) of the bar: its caption strip and its items.
class TGroupBarGroup : public TGroupBarEntry {
public:
    explicit TGroupBarGroup(TGroupBar* bar) : bar_(bar) {}
    bool Opened() const { return opened_; }
    void SetOpened(bool v);
    TGroupBarItem& AddItem(const std::string& caption, int imageIndex = -1, std::intptr_t tag = 0);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    TGroupBarItem& Items(int index) const;
    void DeleteItem(int index);
    void ClearItems();
    int Index() const;
    TGroupBar* Bar() const { return bar_; }

protected:
    void Changed() const override;

private:
    friend class TGroupBar;
    friend class TGroupBarItem;
    TGroupBar* bar_;
    bool opened_ = true;
    std::vector<std::unique_ptr<TGroupBarItem>> items_;
};

enum TGroupBarStyle { gbsTaskList, gbsOutlook };

class TGroupBar : public TCustomControl {
public:
    explicit TGroupBar(TComponent* AOwner);
    ~TGroupBar() override;
    TGroupBarGroup& AddGroup(const std::string& caption);
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    TGroupBarGroup& Groups(int index) const;
    void DeleteGroup(int index);
    void ClearGroups();
    TCustomImageList* Images() const { return images_.get(); }
    void SetImages(TCustomImageList* images);
    TGroupBarStyle Style() const { return style_; }
    void SetStyle(TGroupBarStyle s);
    // Outlook style: the open group (-1 when there is none).
    int ActiveGroup() const;
    void SetActiveGroup(int index);
    int CaptionHeight() const { return 22; }
    int ItemHeight() const { return 20; }
    // Where a group's caption and an item are (empty when hidden or closed).
    TRect CaptionRect(int group) const;
    TRect ItemRect(int group, int item) const;
    // What is at a client point: the group and the item (-1 on a caption or nothing).
    bool ItemAt(int x, int y, int& group, int& item) const;
    // The user clicks an item: fires its OnClick (disabled items and groups do nothing), then the bar's.
    void ClickItem(int group, int item);

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    std::function<void(TObject* Sender, TGroupBarItem& Item)> OnItemClick;
    std::function<void(TObject* Sender, TGroupBarGroup& Group)> OnGroupChange; // opened or closed

protected:
    void PaintContent() override;

private:
    friend class TGroupBarGroup;
    void Changed() override { Invalidate(); }
    void GroupOpened(TGroupBarGroup& g);
    std::vector<std::unique_ptr<TGroupBarGroup>> groups_;
    TRef<TCustomImageList> images_;
    TGroupBarStyle style_ = gbsTaskList;
};

} // namespace vcl
