/*
 * Exercises a combo box with tickable items whose Value is a string of 0s and 1s, one character
 * per item in list order. The tests set that value directly, through the popup menu or by clicks
 * in the drop-down, then check the display text, the item states and the SQL list derived from it.
 * Each test builds its own ComboHost, which puts the combo on a shown form.
 */
#include "common/foundation/Tmks_CheckDBComboBox.h"

#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Popups.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using common::Tmks_CheckDBComboBox;

struct ComboHost {
    ComboHost() {
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        form->Show();
        combo = new Tmks_CheckDBComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 200, 21);
    }
    // The destructor body runs before the members are destroyed, so open popups close while the
    // form and its combo still exist.
    ~ComboHost() { vcl::PopupLayer().CloseAll(); }
    void Add(std::initializer_list<const char*> texts) {
        int key = 1;
        for (const char* t : texts)
            combo->Items().AddItem(std::to_string(key++), t, true);
    }
    std::unique_ptr<vcl::TForm> form;
    Tmks_CheckDBComboBox* combo;
};

// The result is itself an SQL string literal, so quotes inside it are doubled. An apostrophe in a
// text is doubled twice: O'Neil becomes O''''Neil. With nothing ticked, or no items, it is a bare
// NULL.
TEST(CheckDBComboBoxTest, TheSqlListOfTheTickedTexts) {
    struct Case {
        std::vector<const char*> texts;
        const char* value;
        const char* sql;
    } cases[] = {
        {{"A", "B", "C"}, "000", "NULL"},
        {{"A", "B", "C"}, "101", "'(''A'',''C'')'"},
        {{"O'Neil"}, "1", "'(''O''''Neil'')'"},
        {{}, "", "NULL"},
    };
    for (const auto& c : cases) {
        ComboHost h;
        int key = 1;
        for (const char* t : c.texts)
            h.combo->Items().AddItem(std::to_string(key++), t, false);
        h.combo->SetValue(c.value);
        EXPECT_EQ(h.combo->GetCheckedAsSqlList(), c.sql) << c.value;
    }
}

TEST(CheckDBComboBoxTest, AddedItemsShowUntickedAndReadTheirStateFromTheValue) {
    ComboHost h;
    h.Add({"Иванов", "Петров"});
    EXPECT_EQ(h.combo->Value(), "00");
    // Add passes true, and the item keeps that although Value already reads 00. The two agree only
    // after ReadStatesFromValue, which reports one change for each of the two items.
    EXPECT_TRUE(h.combo->Items().GetItem(0)->Checked());
    int changes = 0;
    h.combo->Items().OnItemChange = [&](vcl::TCollection* sender, vcl::TCollectionItem* item) {
        EXPECT_EQ(sender, &h.combo->Items());
        EXPECT_NE(item, nullptr);
        ++changes;
    };
    h.combo->Items().ReadStatesFromValue();
    EXPECT_FALSE(h.combo->Items().GetItem(0)->Checked());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(h.combo->Items().GetOwner(), h.combo);
    EXPECT_EQ(h.combo->Items().GetCheckedTexts(), "");
    h.combo->SetValue("01");
    // Every text ends with a line break, the last one included.
    EXPECT_EQ(h.combo->Items().GetCheckedTexts(), "Петров\r\n");
}

TEST(CheckDBComboBoxTest, ThePopupMenuTicksClearsAndShowsTheResult) {
    ComboHost h;
    h.Add({"A", "B", "C"});
    vcl::TPopupMenu* menu = h.combo->Menu();
    ASSERT_EQ(h.combo->PopupMenu(), menu);
    ASSERT_EQ(menu->Items()->Count(), 3);
    const char* captions[] = {"Очистить", "Выбрать всех", "Показать результат"};
    // The tags do not follow the menu order: the second item has 2 and the third has 1.
    const int tags[] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->Items()->Items(i)->Caption(), captions[i]);
        EXPECT_EQ(menu->Items()->Items(i)->Tag(), tags[i]);
    }
    vcl::TDialogScript script;
    // Answers the message box opened by the third menu item, whose text is checked below.
    script.Answer(vcl::mrOk);
    menu->Items()->Items(1)->Click();
    EXPECT_EQ(h.combo->Value(), "111");
    menu->Items()->Items(2)->Click();
    ASSERT_EQ(script.Texts().size(), 1u);
    EXPECT_EQ(script.Texts()[0], ">Результат : 111\r'(''A'',''B'',''C'')'");
    menu->Items()->Items(0)->Click();
    EXPECT_EQ(h.combo->Value(), "000");
    EXPECT_EQ(h.combo->GetCheckedAsSqlList(), "NULL");
}

TEST(CheckDBComboBoxTest, TheUserTicksInTheDropDownAndTheBoxShowsTheTexts) {
    ComboHost h;
    h.Add({"A", "B", "C"});
    // This text stands in only while nothing is ticked; the ticked texts replace it, joined by a
    // semicolon and a space.
    h.combo->SetEmptySelectionText("Все врачи");
    EXPECT_EQ(h.combo->DisplayText(), "Все врачи");
    vcl::TInput::Click(h.combo);
    ASSERT_TRUE(h.combo->DroppedDown());
    vcl::TPopupSurface* list = vcl::PopupLayer().Find(vcl::pkList);
    ASSERT_NE(list, nullptr);
    // Item indexes start at 0, so these clicks tick B and C and give 011.
    vcl::TInput::ClickItem(list, 1);
    vcl::TInput::ClickItem(list, 2);
    EXPECT_TRUE(h.combo->DroppedDown()); // ticking keeps the list open
    EXPECT_EQ(h.combo->Value(), "011");
    EXPECT_EQ(h.combo->DisplayText(), "B; C");
    EXPECT_EQ(h.combo->GetCheckedAsSqlList(), "'(''B'',''C'')'");
}

} // namespace
