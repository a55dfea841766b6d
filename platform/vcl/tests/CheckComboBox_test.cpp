// The check combo box: states string, display text, the drop-down of check boxes, streams; and the
// collections' item-level change notification.
#include <gtest/gtest.h>

#include "vcl/CheckComboBox.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/Popups.h"
#include "vcl/VendorClasses.h"

#include <memory>

using namespace vcl;

namespace {

// The tests below rely on this set-up: three items, the middle one disabled, and '101' ticking the
// first and the third.
const char* const kCheckComboLayout = R"(object Host: TForm
  Width = 400
  Height = 300
  object cbDoctors: TcxCheckComboBox
    Left = 10
    Top = 10
    Width = 200
    Height = 21
    Properties.EmptySelectionText = 'Все'
    Properties.Items = <
      item
        Description = 'Иванов'
      end
      item
        Description = 'Петров'
        Enabled = False
      end
      item
        Description = 'Сидоров'
      end>
    EditValue = '101'
  end
end
)";

struct Host {
    Host() {
        form = std::make_unique<TForm>(nullptr);
        ReadFormText(*form, kCheckComboLayout);
        form->Show();
        combo = FindAs<TcxCheckComboBox>(*form, "cbDoctors");
    }
    // The destructor body runs before the members are destroyed, so an open drop-down is closed
    // while the form and the combo still exist.
    ~Host() { PopupLayer().CloseAll(); }
    std::unique_ptr<TForm> form;
    TcxCheckComboBox* combo;
};

TEST(CheckComboBoxTest, TheValueIsOneStateCharacterPerItem) {
    Host h;
    EXPECT_EQ(h.combo->Items().Count(), 3);
    EXPECT_EQ(h.combo->Value(), "101");
    EXPECT_EQ(h.combo->DisplayText(), "Иванов; Сидоров");
    // The value is fitted to the item count: "1" is padded to "100" and "0011" loses its fourth
    // character. The "x" in "1x1" counts as unticked. With nothing ticked the text falls back to
    // EmptySelectionText. "111" ticks the disabled item too, so Enabled does not limit SetValue.
    struct Case {
        const char* set;
        const char* value;
        const char* shown;
    } cases[] = {
        {"", "000", "Все"},         {"1", "100", "Иванов"},     {"0011", "001", "Сидоров"},
        {"1x1", "101", "Иванов; Сидоров"}, {"111", "111", "Иванов; Петров; Сидоров"},
    };
    // The cases share one combo, so each SetValue has to replace the whole state left by the case
    // before.
    for (const auto& c : cases) {
        h.combo->SetValue(c.set);
        EXPECT_EQ(h.combo->Value(), c.value) << c.set;
        EXPECT_EQ(h.combo->DisplayText(), c.shown) << c.set;
    }
    // A new item starts unticked.
    h.combo->SetValue("111");
    h.combo->AddItem("Козлов");
    EXPECT_EQ(h.combo->Value(), "1110");
}

TEST(CheckComboBoxTest, TheDropDownTogglesItemsAndStaysOpen) {
    Host h;
    int changes = 0;
    h.combo->OnChange = [&](TObject*) { ++changes; };
    TInput::Click(h.combo);
    ASSERT_TRUE(h.combo->DroppedDown());
    TPopupSurface* list = PopupLayer().Find(pkList);
    ASSERT_EQ(list, h.combo->DropDownList());
    EXPECT_EQ(list->ItemCount(), 3);
    // Both sides are in screen coordinates: the list's top edge meets the combo's bottom edge.
    EXPECT_EQ(list->BoundsRect().Top, h.combo->ClientToScreen({0, h.combo->Height()}).Y);

    // From "101" this leaves "001". The click on the disabled row that follows must neither alter
    // the value nor fire OnChange, hence a single change.
    TInput::ClickItem(list, 0); // untick
    TInput::ClickItem(list, 1); // disabled: nothing
    EXPECT_EQ(h.combo->Value(), "001");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(h.combo->DroppedDown());

    // Keys: Down to the first row, Space ticks it, Enter closes.
    PopupLayer().DispatchKeyDown(VK_DOWN, 0);
    // Down goes to row 0, so Space turns "001" back into "101".
    PopupLayer().DispatchKeyDown(VK_SPACE, 0);
    EXPECT_EQ(h.combo->Value(), "101");
    PopupLayer().DispatchKeyDown(VK_RETURN, 0);
    EXPECT_FALSE(h.combo->DroppedDown());

    // The ticked rows draw their check mark: three lines per ticked row.
    h.combo->SetDroppedDown(true);
    // With "101" two rows are ticked, and the expected total is two Line operations for each, four
    // in all. The unticked row must add none.
    int marks = 0;
    for (const auto& op : h.combo->DropDownList()->PaintToOps())
        if (op.Kind == TDrawKind::Line) ++marks;
    EXPECT_EQ(marks, 2 * 2);
}

TEST(CheckComboBoxTest, WrittenBackAsRead) {
    Host h;
    const std::string text = WriteFormText(*h.form);
    // Only fragments are searched for, so the order of the properties and the defaults left out do
    // not matter here.
    EXPECT_NE(text.find("EditValue = '101'"), std::string::npos) << text;
    EXPECT_NE(text.find("Properties.EmptySelectionText"), std::string::npos) << text;
    EXPECT_NE(text.find("Enabled = False"), std::string::npos) << text;
}

// An item that tells its collection of its change: OnItemChange names it.
class Note : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    // The text is stored before Update, so a handler that looks at the item already sees the new
    // value.
    void SetText(const std::string& t) {
        text = t;
        Collection()->Update(this);
    }
    std::string text;
};

TEST(CollectionTest, UpdateOfAnItemTellsOnItemChange) {
    TCollection notes(nullptr, "Note", [](TCollection* c) -> TCollectionItem* { return new Note(c); });
    std::vector<TCollectionItem*> told;
    int updates = 0;
    notes.OnItemChange = [&](TCollection* sender, TCollectionItem* item) {
        EXPECT_EQ(sender, &notes);
        told.push_back(item);
    };
    notes.OnUpdate = [&] { ++updates; };
    auto* a = static_cast<Note*>(notes.Add());
    // Whatever Add itself reported is dropped, so the counts below belong to SetText alone.
    told.clear();
    updates = 0;
    a->SetText("x");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], a);
    EXPECT_EQ(updates, 1);
    // A null item is passed on as it is, so OnItemChange handlers must be ready for a call that
    // names no item.
    notes.Update(nullptr);
    EXPECT_EQ(told.back(), nullptr);
}

} // namespace
