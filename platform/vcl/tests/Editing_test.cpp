#include <gtest/gtest.h>

#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {
// A shown form with one edit (or memo) focused.
template <class T> struct EditForm {
    TForm form{nullptr};
    T* edit = new T(&form);
    explicit EditForm(const std::string& text, int width = 200, int height = 21) {
        form.SetBounds(0, 0, 400, 300);
        edit->SetParent(&form);
        edit->SetBounds(10, 10, width, height);
        form.Show();
        edit->SetFocus();
        edit->SetText(text);
    }
    void Keys(const std::vector<std::pair<int, TShiftState>>& keys) {
        for (auto [k, s] : keys)
            TInput::Key(&form, k, s);
    }
};
constexpr TShiftState S = ssShift, C = ssCtrl;
} // namespace

TEST(Editing, CaretAndSelectionByKeys) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, TShiftState>> keys;
        const char* selected;
        int caret;
    } cases[] = {
        {"Shift+Right from the start", {{VK_HOME, 0}, {VK_RIGHT, S}, {VK_RIGHT, S}, {VK_RIGHT, S}}, "При", 3},
        {"Shift+Left from the end, then back right: the anchor stays at the end",
         {{VK_END, 0}, {VK_LEFT, S}, {VK_LEFT, S}, {VK_LEFT, S}, {VK_RIGHT, S}}, "ир", 8},
        {"the selection turns over its anchor", {{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_RIGHT, S}, {VK_LEFT, S}, {VK_LEFT, S}}, "П", 0},
        {"Ctrl+Shift+Left takes a word", {{VK_END, 0}, {VK_LEFT, C | S}}, "мир", 7},
        {"Ctrl+Right jumps to the next word", {{VK_HOME, 0}, {VK_RIGHT, C}, {VK_END, S}}, "мир", 10},
        {"Shift+Home from the middle", {{VK_HOME, 0}, {VK_RIGHT, C}, {VK_HOME, S}}, "Привет ", 0},
        {"Left without Shift drops the selection at its start", {{VK_END, S}, {VK_LEFT, 0}}, "", 0},
    };
    for (auto& c : cases) {
        EditForm<TEdit> f("Привет мир");
        f.Keys(c.keys);
        EXPECT_EQ(f.edit->SelText(), c.selected) << c.name;
        EXPECT_EQ(f.edit->CaretIndex(), c.caret) << c.name;
    }
}

TEST(Editing, MouseMapsToCharactersThroughTheMetrics) {
    EditForm<TEdit> f("Привет мир");
    TEdit* e = f.edit;
    // every boundary maps to itself, and a point just right of the middle of a character to its end
    for (int i = 0; i <= e->TextLength(); ++i) {
        EXPECT_EQ(e->CharAtPos({e->CaretX(i), 5}), i) << i;
        if (i > 0) {
            int mid = (e->CaretX(i - 1) + e->CaretX(i)) / 2;
            EXPECT_EQ(e->CharAtPos({mid + 1, 5}), i) << i;
        }
    }
    EXPECT_EQ(e->CharAtPos({1000, 5}), 10);
    TInput::ClickAt(e, e->CaretX(3), 5);
    EXPECT_EQ(e->SelLength(), 0); // a click places the caret (no select-all)
    EXPECT_EQ(e->CaretIndex(), 3);
    TInput::ClickAt(e, e->CaretX(6), 5, ssShift);
    EXPECT_EQ(e->SelText(), "вет");
    // a drag selects, backwards too
    TInput::MouseDown(e, mbLeft, ssLeft, e->CaretX(9), 5);
    TInput::MouseMove(e, ssLeft, e->CaretX(4), 5);
    TInput::MouseUp(e, mbLeft, 0, e->CaretX(4), 5);
    EXPECT_EQ(e->SelText(), "ет ми");
    EXPECT_EQ(e->CaretIndex(), 4);
    TInput::DblClickAt(e, e->CaretX(8), 5);
    EXPECT_EQ(e->SelText(), "мир");
}

TEST(Editing, ClipboardRoundTripsWithCyrillicText) {
    EditForm<TEdit> f("Привет мир");
    TEdit* e = f.edit;
    f.Keys({{VK_HOME, 0}, {VK_RIGHT, C | S}, {'C', C}});
    EXPECT_EQ(Clipboard().AsText(), "Привет ");
    f.Keys({{VK_END, 0}, {'V', C}});
    EXPECT_EQ(e->Text(), "Привет мирПривет ");
    for (int i = 0; i < 7; ++i)
        f.Keys({{VK_LEFT, S}});
    f.Keys({{'X', C}});
    EXPECT_EQ(e->Text(), "Привет мир");
    EXPECT_EQ(Clipboard().AsText(), "Привет ");
    f.Keys({{VK_HOME, 0}, {VK_INSERT, S}});
    EXPECT_EQ(e->Text(), "Привет Привет мир");
    f.Keys({{VK_END, S}, {VK_DELETE, S}});
    EXPECT_EQ(e->Text(), "Привет ");
    EXPECT_EQ(Clipboard().AsText(), "Привет мир");
    // a pasted text with line breaks keeps its first line in an edit, all of it in a memo
    Clipboard().SetAsText("Строка 1\r\nСтрока 2");
    f.Keys({{'V', C}});
    EXPECT_EQ(e->Text(), "Привет Строка 1");
    EditForm<TMemo> m("", 200, 100);
    m.Keys({{'V', C}});
    EXPECT_EQ(m.edit->Lines().Count(), 2);
    EXPECT_EQ(m.edit->Lines().Get(1), "Строка 2");
}

TEST(Editing, LongTextScrollsHorizontallyAndThePaintShowsCaretAndSelection) {
    EditForm<TEdit> f("Ветеринарная клиника на Садовой", 60);
    TEdit* e = f.edit;
    f.Keys({{VK_END, 0}});
    EXPECT_GT(e->ScrollX(), 0);
    int cx = e->CaretX(e->TextLength());
    EXPECT_GE(cx, 2);
    EXPECT_LE(cx, e->ClientWidth() - 2);
    // the caret line is drawn at the caret, and the text starts left of the box, clipped
    bool caret = false, clippedText = false;
    for (auto& op : e->PaintToOps()) {
        if (op.Kind == TDrawKind::Line && op.Points.size() == 2 && op.Points[0].X == cx) caret = true;
        if (op.Kind == TDrawKind::DrawText && op.Text == e->Text())
            clippedText = op.Rect.Left < 0 && op.Clip.Right <= e->Width();
    }
    EXPECT_TRUE(caret);
    EXPECT_TRUE(clippedText);
    f.Keys({{VK_HOME, 0}});
    EXPECT_EQ(e->ScrollX(), 0);
    f.Keys({{VK_END, S}});
    bool highlight = false;
    for (auto& op : e->PaintToOps())
        highlight |= op.Kind == TDrawKind::FillRect &&
                     (op.BrushColor == clHighlight || op.BrushColor == ColorToRGB(clHighlight));
    EXPECT_TRUE(highlight);
}

TEST(Editing, TextCaretAndSelectionStartAtOneXWithAndWithoutBorder) {
    for (TBorderStyle border : {bsSingle, bsNone}) {
        EditForm<TEdit> f("Мурка", 120);
        TEdit* e = f.edit;
        e->SetBorderStyle(border);
        f.Keys({{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_END, S}}); // "урка" selected
        int textLeft = -1, textX = -1, selLeft = -1, selTextLeft = -1;
        for (auto& op : e->PaintToOps()) {
            if (op.Kind == TDrawKind::DrawText && op.Text == "Мурка") textLeft = op.Rect.Left;
            if (op.Kind == TDrawKind::DrawText && op.Text == "урка") selTextLeft = op.Rect.Left;
            if (op.Kind == TDrawKind::FillRect &&
                (op.BrushColor == clHighlight || op.BrushColor == ColorToRGB(clHighlight)))
                selLeft = op.Rect.Left;
        }
        textX = textLeft + TextExtentOf(e->Font(), "М").cx;
        EXPECT_EQ(textLeft, border == bsSingle ? 3 : 2) << border;
        EXPECT_EQ(e->CaretX(0), textLeft) << border;
        EXPECT_EQ(e->CaretX(1), textX) << border;
        EXPECT_EQ(selLeft, textX) << border;
        EXPECT_EQ(selTextLeft, textX) << border;
        EXPECT_EQ(e->CharAtPos({textX + 1, 5}), 1) << border;
    }
}

TEST(Editing, WrappedMemoLinesAreRowsForTheCaretKeysMouseAndPaint) {
    EditForm<TMemo> f("Кошка Собака Попугай Хомяк Рыбка\r\nБим", 100, 120);
    TMemo* m = f.edit;
    const auto& rows = m->Rows();
    ASSERT_GE(rows.size(), 3u);
    int wrapped = 0;
    for (auto& r : rows)
        wrapped += r.Line == 0;
    ASSERT_GE(wrapped, 2);
    EXPECT_EQ(rows.back().Line, 1);
    // the rows are what the paint shows, one text run each, a row height apart
    std::vector<std::string> shown;
    std::vector<int> tops;
    for (auto& op : m->PaintToOps())
        if (op.Kind == TDrawKind::DrawText) {
            shown.push_back(op.Text);
            tops.push_back(op.Rect.Top);
        }
    ASSERT_EQ(shown.size(), rows.size());
    EXPECT_EQ(shown[0], Utf8Sub(m->Lines().Get(0), rows[0].Start, rows[0].End - rows[0].Start));
    EXPECT_EQ(shown[1], Utf8Sub(m->Lines().Get(0), rows[1].Start, rows[1].End - rows[1].Start));
    int lh = FontLineHeight(m->Font());
    EXPECT_EQ(tops[1] - tops[0], lh);

    // Down goes to the next row of the same line at the same x, Up back
    f.Keys({{VK_HOME, C}, {VK_RIGHT, 0}, {VK_RIGHT, 0}});
    int x = TextExtentOf(m->Font(), Utf8Sub(m->Lines().Get(0), 0, 2)).cx;
    f.Keys({{VK_DOWN, 0}});
    EXPECT_EQ(m->RowOf(m->CaretIndex()), 1);
    EXPECT_EQ(m->CaretPos().Y, 0);
    int col = m->CaretPos().X - rows[1].Start;
    int x1 = TextExtentOf(m->Font(), Utf8Sub(m->Lines().Get(0), rows[1].Start, col)).cx;
    EXPECT_LE(std::abs(x1 - x), TextExtentOf(m->Font(), "Ш").cx);
    // the caret is drawn on the second row
    bool caretOnRow1 = false;
    for (auto& op : m->PaintToOps())
        if (op.Kind == TDrawKind::Line && op.Points.size() == 2 && op.Points[0].Y == tops[1]) caretOnRow1 = true;
    EXPECT_TRUE(caretOnRow1);
    // Home and End keep to the row; Shift+End selects the rest of the row only
    f.Keys({{VK_HOME, 0}});
    EXPECT_EQ(m->CaretPos().X, rows[1].Start);
    f.Keys({{VK_END, S}});
    EXPECT_EQ(m->CaretPos().X, rows[1].End);
    EXPECT_EQ(m->SelText(), Utf8Sub(m->Lines().Get(0), rows[1].Start, rows[1].End - rows[1].Start));
    f.Keys({{VK_UP, 0}});
    EXPECT_EQ(m->RowOf(m->CaretIndex()), 0);
    // going down past the wrapped rows reaches the next line
    for (std::size_t i = 0; i < rows.size(); ++i)
        f.Keys({{VK_DOWN, 0}});
    EXPECT_EQ(m->CaretPos().Y, 1);
    // a click at the start of the second row puts the caret there
    TInput::ClickAt(m, m->TextLeft() + 1, tops[1] + lh / 2);
    EXPECT_EQ(m->CaretPos(), (TPoint{rows[1].Start, 0}));
}

// A log memo gets a line at its top many times a minute; the rows of the lines it already wrapped are kept,
// and what it shows after inserts, an edited line, a repeated line and a new width is what a memo given the
// same text at once shows.
TEST(Editing, AWrappedMemoKeepsItsRowsRightThroughInsertsEditsAndResizes) {
    auto rowsOf = [](TMemo* m) {
        std::vector<std::tuple<int, int, int>> r;
        for (auto& row : m->Rows())
            r.emplace_back(row.Line, row.Start, row.End);
        return r;
    };
    auto same = [&](TMemo* m, int width) {
        EditForm<TMemo> fresh(m->Text(), width, 120);
        fresh.edit->SetWordWrap(true);
        return rowsOf(fresh.edit);
    };
    EditForm<TMemo> f("Кошка Собака Попугай Хомяк Рыбка", 100, 120);
    TMemo* m = f.edit;
    m->SetWordWrap(true);
    rowsOf(m);
    m->Lines().Insert(0, "Бим");
    EXPECT_EQ(rowsOf(m), same(m, 100));
    m->Lines().Insert(0, "Кошка Собака Попугай Хомяк Рыбка"); // the same text twice
    EXPECT_EQ(rowsOf(m), same(m, 100));
    m->Lines().Put(1, "Бим Барбос Шарик Тузик Полкан Дружок");
    EXPECT_EQ(rowsOf(m), same(m, 100));
    m->Lines().Insert(1, "");
    EXPECT_EQ(rowsOf(m), same(m, 100));
    m->SetBounds(10, 10, 160, 120);
    EXPECT_EQ(rowsOf(m), same(m, 160));
    m->Lines().Clear();
    EXPECT_EQ(rowsOf(m), same(m, 160));
}

TEST(Editing, MemoLinesScrollByKeysMouseAndScrollBar) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += (i ? "\r\n" : "") + std::string("Строка ") + std::to_string(i);
    EditForm<TMemo> f(text, 200, 100);
    TMemo* m = f.edit;
    m->SetWordWrap(false);
    m->SetScrollBars(ssVertical);
    int shown = m->VisibleLineCount();
    ASSERT_GT(shown, 3);
    f.Keys({{VK_HOME, C}});
    for (int i = 0; i < shown + 2; ++i)
        f.Keys({{VK_DOWN, 0}});
    EXPECT_EQ(m->CaretPos().Y, shown + 2);
    EXPECT_EQ(m->TopLine(), 3); // the caret stays on screen
    f.Keys({{VK_DOWN, S}, {VK_END, S}});
    EXPECT_EQ(m->SelText(), "Строка " + std::to_string(shown + 2) + "\r\nСтрока " + std::to_string(shown + 3));
    // a click maps to (column, line) of the shown lines
    int lh = FontLineHeight(m->Font());
    int top = m->TopLine();
    TInput::ClickAt(m, 150, 1 + lh * 2 + 3);
    EXPECT_EQ(m->CaretPos(), (TPoint{8, top + 2}));
    EXPECT_EQ(m->SelLength(), 0);
    // the scroll bar: an arrow, the track below the thumb, a thumb drag to the end
    auto g = m->VertScrollBar();
    TInput::ClickAt(m, g.Bar.Left + 5, g.Bar.Bottom - 5);
    EXPECT_EQ(m->TopLine(), top + 1);
    TInput::ClickAt(m, g.Bar.Left + 5, g.Bar.Bottom - kScrollBarSize - 2);
    EXPECT_EQ(m->TopLine(), top + 1 + shown);
    TRect thumb = m->VertScrollBar().ThumbRect();
    TInput::MouseDown(m, mbLeft, ssLeft, thumb.Left + 3, thumb.Top + 2);
    TInput::MouseMove(m, ssLeft, thumb.Left + 3, 5000);
    TInput::MouseUp(m, mbLeft, 0, thumb.Left + 3, 5000);
    EXPECT_EQ(m->TopLine(), 50 - shown);
    TInput::Wheel(m, 120);
    EXPECT_EQ(m->TopLine(), 47 - shown);
}
