/*
 * Checks editors made of a caption, a unit label and an edit control, along with a function that
 * turns texts into an SQL literal. A layout number decides where the parts stand; a newly set
 * layout takes effect at once, while a changed caption or width needs Arrange before the editor
 * and the panel's size follow. The range check colours the edit control from its text, the limits
 * and the editor's kind, and runs from CheckValue or from a key-up.
 */
#include "common/foundation/Elements.h"

#include "rtl/FormatSettings.h"
#include "vcl/DBCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using common::Tmks_CustomEdit;

class ElementsTest : public ::testing::Test {
protected:
    // The editors are locals of the test bodies with this form as owner. They are destroyed before
    // the form and leave its list, so it does not free them a second time.
    std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
};

TEST_F(ElementsTest, DefaultsPutThePartBelowTheCaptionAtGapTwo) {
    common::Tmks_Edit e(form.get());
    EXPECT_EQ(e.Parent(), form.get());
    EXPECT_EQ(e.CaptionLabel()->Caption(), "Панель");
    EXPECT_EQ(e.Caption(), "");
    const int h = e.CaptionLabel()->Height();
    EXPECT_EQ(e.GetPointBelowCaption(), (vcl::TPoint{3, h + 3}));
    EXPECT_EQ(e.Editor()->Left(), 3);
    EXPECT_EQ(e.Editor()->Top(), h + 3);
    EXPECT_EQ(e.UnitLabel()->Caption(), " ");
    EXPECT_EQ(e.EditKind(), 0);
    e.SetCaption(""); // equal to the stored caption: the label keeps "Панель"
    EXPECT_EQ(e.CaptionLabel()->Caption(), "Панель");
}

TEST_F(ElementsTest, LayoutTwoPutsTheEditorRightOfTheUnitAndSetCaptionAloneMovesNoEditor) {
    common::Tmks_Edit e(form.get());
    e.SetCaption("Вес");
    e.SetUnitText("кг");
    e.SetEditWidth(80);
    e.SetLayout(2);
    // Read anew at each call, because the unit label moves when the caption gets longer.
    auto unitRight = [&] { return e.UnitLabel()->Left() + e.UnitLabel()->Width(); };
    EXPECT_EQ(e.Editor()->Top(), e.CaptionLabel()->Top());
    EXPECT_EQ(e.Editor()->Left(), unitRight() + 2);
    // The panel ends 2 past the editor: with the editor at 100 the width would be 100 + 80 + 2 =
    // 182.
    EXPECT_EQ(e.Width(), e.Editor()->Left() + 80 + 2);
    EXPECT_EQ(e.Height(), e.Editor()->Top() + e.Editor()->Height() + 2);

    const int before = e.Editor()->Left();
    e.SetCaption("Вес животного при приёме");
    // Setting the caption moves the unit label at once, but the editor stays where it was until
    // Arrange runs.
    EXPECT_EQ(e.UnitLabel()->Left(), e.CaptionLabel()->Left() + e.CaptionLabel()->Width() + 2);
    EXPECT_EQ(e.Editor()->Left(), before);
    e.SetLayout(2); // already stored: nothing
    EXPECT_EQ(e.Editor()->Left(), before);
    e.Arrange();
    EXPECT_EQ(e.Editor()->Left(), unitRight() + 2);
    EXPECT_GT(e.Editor()->Left(), before);
    EXPECT_EQ(e.Width(), e.Editor()->Left() + 80 + 2);
}

TEST_F(ElementsTest, LayoutOneWrapsThePanelAroundTheEditorBelowTheCaption) {
    common::Tmks_Edit e(form.get());
    e.SetCaption("Примечание");
    e.SetEditWidth(20);
    e.SetLayout(1);
    EXPECT_EQ(e.Editor()->Left(), 3);
    // The wider of the two lines decides. An editor of width 20 needs only 25, so the caption and
    // unit can win; at 300 the editor needs 305 and decides the width.
    EXPECT_EQ(e.Width(), std::max(3 + 20 + 2, e.UnitLabel()->Left() + e.UnitLabel()->Width() + 2));
    EXPECT_EQ(e.Height(), e.Editor()->Top() + e.Editor()->Height() + 2);
    e.SetEditWidth(300);
    e.Arrange();
    EXPECT_EQ(e.Width(), 3 + 300 + 2);
}

TEST_F(ElementsTest, RangeCheckColoursByTheWorkstationsNumberFormat) {
    // Sets the comma for the whole process, which makes "10,5" a number above the limit and "10.5"
    // a text that cannot be read as a number.
    rtl::FormatSettings().DecimalSeparator = ',';
    common::Tmks_Edit plain(form.get());
    common::Tmks_DBEdit bound(form.get());
    common::Tmks_DBMemo memo(form.get());
    const vcl::TColor untouched = vcl::RGB(1, 2, 3);
    struct Case {
        const char* text;
        vcl::TColor colour;
    } cases[] = {{"1", plain.InRangeColor},         {"10", plain.InRangeColor}, {"10,5", plain.OutOfRangeColor},
                 {"0", plain.OutOfRangeColor},      {"abc", plain.ErrorColor},  {"10.5", plain.ErrorColor},
                 {"", vcl::clWindow}};
    // The same texts run through three kinds of editor; only kinds 0 and 1 are coloured, so the
    // others must keep the colour they had. Both limits belong to the range, and an empty text
    // gives the window colour instead of an error.
    for (Tmks_CustomEdit* e : std::initializer_list<Tmks_CustomEdit*>{&plain, &bound, &memo}) {
        e->MinValue = 1;
        e->MaxValue = 10;
        e->SetCheckRange(true);
        for (const auto& c : cases) {
            // Without this reset, a check that did nothing could pass on the colour left by the
            // case before.
            e->Editor()->SetColor(untouched);
            e->Editor()->SetText(c.text);
            e->CheckValue();
            EXPECT_EQ(e->Editor()->Color(), e->EditKind() <= 1 ? c.colour : untouched)
                << e->EditKind() << " " << c.text;
        }
    }
    // Off, or another kind: never coloured.
    plain.Editor()->SetColor(untouched);
    plain.Editor()->SetText("abc");
    plain.SetCheckRange(false);
    plain.CheckValue();
    EXPECT_EQ(plain.Editor()->Color(), untouched);
    plain.SetCheckRange(true);
    // The text is still "abc", which would be coloured as an error if the kind were 0 or 1.
    for (int kind = 2; kind <= 5; ++kind) {
        plain.SetEditKind(kind);
        plain.CheckValue();
        EXPECT_EQ(plain.Editor()->Color(), untouched) << kind;
    }
    // The editor's key-up checks.
    plain.SetEditKind(0);
    plain.Editor()->SetText("5");
    int key = '5';
    static_cast<vcl::TEdit*>(plain.Editor())->OnKeyUp(plain.Editor(), key, {});
    EXPECT_EQ(plain.Editor()->Color(), plain.InRangeColor);
}

TEST_F(ElementsTest, AMovablePanelMovesWithTheMouseOnAnyButton) {
    common::Tmks_Edit e(form.get());
    // Counts the matching messages the panel has recorded; each comparison adds 1 or 0.
    auto commands = [&] {
        int n = 0;
        for (const auto& m : e.Messages())
            n += m.Msg == vcl::WM_SYSCOMMAND && m.WParam == 0xF012;
        return n;
    };
    e.OnMouseDown(&e, vcl::mbLeft, {}, 5, 5);
    EXPECT_EQ(commands(), 0);
    e.SetMovable(true);
    e.OnMouseDown(&e, vcl::mbRight, {}, 5, 5);
    EXPECT_EQ(commands(), 1);
}

TEST(CheckedTextsAsSqlList, AStringLiteralOfAQuotedListOrNull) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "NULL"},
        {{"A", "B"}, "'(''A'',''B'')'"},
        {{"O'Neil"}, "'(''O''''Neil'')'"},
        {{"Иванов И.И."}, "'(''Иванов И.И.'')'"},
    };
    // Quotes are doubled twice: once for each text inside the list and again when the whole list
    // becomes a literal, so the one in O'Neil ends up as four. An empty list gives a bare NULL
    // without quotes.
    for (const auto& [texts, sql] : cases)
        EXPECT_EQ(common::CheckedTextsAsSqlList(texts), sql);
}

} // namespace
