// "Excel.Application" and its objects over office::Workbook.
#include "office/Automation.h"
#include "office/HtmlPaste.h"
#include "office/Workbook.h"

#include "com/ClassRegistry.h"
#include "com/ComErrors.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace office {

namespace {

using com::CallArgs;
using com::Dispatch;
using com::In;
using com::MethodTable;
using com::Optional;
using rtl::Variant;

// Guards g_shownFolder. ShownFolder() hands out a copy, so callers work with the text after the
// lock is released.
std::mutex g_shownMutex;
// Empty means the default folder, which ShownFolder() fills in when asked.
std::string g_shownFolder;

// Turns a function written for T into a table handler. The static_cast is unchecked, so a table
// may serve T and classes derived from it; BordersObj relies on this when it reuses the table of
// BorderObj.
template <class T, class F> com::Handler H(F f) {
    return [f](Dispatch& d, CallArgs& a) { f(static_cast<T&>(d), a); };
}

// Recognises the automation objects of this file by their C++ class. A variant of another kind, or
// an object of another class, gives nullptr, which callers use to choose between argument forms.
template <class T> std::shared_ptr<T> As(const Variant& v) {
    if (v.Kind() != rtl::VariantKind::Dispatch) return nullptr;
    return std::dynamic_pointer_cast<T>(v.AsDispatch());
}

// Creates an object and sets its error source before anyone else can see it. The cast to
// rtl::IUnknownObject selects the object form of Variant; the variant then shares ownership.
template <class T, class... A> Variant Make(A&&... a) {
    auto obj = std::make_shared<T>(std::forward<A>(a)...);
    obj->SetErrorSource("Microsoft Excel");
    return Variant(std::static_pointer_cast<rtl::IUnknownObject>(obj));
}

// Tells whether an optional argument was passed. Empty and Null count as left out, while 0, False
// and an empty string count as given.
bool Given(const Variant& v) {
    return !v.IsEmpty() && !v.IsNull();
}

// Used on both sides of name comparisons and for the keys of templateCounts, so letter case does
// not matter there.
std::string UpperText(const std::string& s) {
    return rtl::AnsiUpperCase(s);
}

// ---- shared state ----

struct BookState {
    // Owns the model that Worksheet pointers in sheet, range and style objects lead into. Such
    // objects hold the BookState through their Ctx, so the pointers outlive a Close of the
    // workbook.
    std::unique_ptr<Workbook> book;
    std::string name;
    // Empty until the workbook is opened from a file or saved. Save refuses an empty path, and a
    // workbook made from a template starts with an empty one.
    std::filesystem::path path;
    // Zero-based sheet index, while the automation side counts from 1. Readers clamp it to the
    // number of sheets.
    int active = 0;
};

// The state of one application. The application object and the objects derived from it share it,
// so it ends with the last of them, not with the application object alone; that moment triggers
// the destructor below.
struct AppState {
    std::vector<std::shared_ptr<BookState>> books;
    std::shared_ptr<BookState> active;
    bool visible = false, events = true, alerts = true, screen = true, interactive = true;
    int newBooks = 0;
    // Counts the workbooks made from a template, keyed by the upper-case stem of its file name.
    std::map<std::string, int> templateCounts;
    // The selection: the range last selected.
    std::weak_ptr<BookState> selectionBook;
    // A plain pointer into the selected workbook. It may be followed only while selectionBook can
    // still be locked; the weak reference keeps a selection from holding a closed workbook in
    // memory.
    Worksheet* selectionSheet = nullptr;
    RangeRef selection;

    ~AppState() {
        // What the user sees of a visible application: its open workbooks in the desktop's spreadsheet
        // program.
        if (!visible) return;
        // The try block sits inside the loop so that one workbook that fails does not stop the
        // others. No exception may leave a destructor, hence the catch of everything.
        for (const auto& b : books) {
            try {
                auto folder = os::MapPath(ShownFolder());
                std::filesystem::create_directories(folder);
                // The name may carry an extension from an opened file: "report.xls" gives the stem
                // "report" and is written as "report.xlsx".
                std::string stem = std::filesystem::path(b->name).stem().string();
                for (auto& c : stem)
                    if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '_';
                // An empty stem or one made of dots would give no usable file name or could be
                // read as a folder.
                if (stem.empty() || stem == "." || stem == "..") stem = "book";
                auto file = folder / (stem + ".xlsx");
                // Existing files are kept: when "book.xlsx" exists the next names tried are
                // "book_2.xlsx", "book_3.xlsx" and so on.
                for (int i = 2; std::filesystem::exists(file); ++i)
                    file = folder / (stem + "_" + std::to_string(i) + ".xlsx");
                // The file has to be complete before the desktop's handler is asked to open it.
                b->book->SaveXlsx(file);
                ShowFile(file);
            } catch (...) {
                // A workbook that cannot be shown is dropped; there is no caller to tell at this point.
            }
        }
    }
};

// What a sheet, range or style object needs besides its sheet pointer. Both members own their
// target, so a caller may drop the application or close the workbook and go on using a range it
// still holds.
struct Ctx {
    std::shared_ptr<AppState> app;
    std::shared_ptr<BookState> book;
};

// How a range was asked for. The cells are the same, but Count, AutoFit, Group and Hidden act on
// columns, rows or cells depending on it.
enum class View { Cells, Columns, Rows };

class RangeObj;
class SheetObj;

// Declared ahead because ranges return sheets and sheets return ranges; both functions are defined
// once the two classes are complete.
Variant MakeSheet(const Ctx& ctx, Worksheet& sheet);
Variant MakeRange(const Ctx& ctx, Worksheet& sheet, RangeRef r, View view = View::Cells);

// The product is taken in 64 bits because rows times columns of a large range may pass the int
// range. 1000 by 1000 cells is still walked in full, 1001 by 1000 is not.
bool IsHuge(const RangeRef& r) {
    return static_cast<std::int64_t>(r.Rows()) * r.Columns() > 1'000'000;
}

// Calls fn(row, col) row by row for the whole range, or for a huge range just for the cells that
// exist. Formatting entire columns therefore changes present cells and does not create a million
// new ones; cells added later do not take on the change.
template <class F> void ForEachCell(Worksheet& sheet, const RangeRef& r, F fn) {
    if (IsHuge(r)) { // whole rows or columns: the cells that exist
        // The positions are collected before fn runs, because fn may remove cells (Clear does) and
        // would otherwise change the map during the walk.
        std::vector<std::pair<int, int>> keys;
        for (const auto& [key, cell] : sheet.Cells())
            if (r.Contains(key.first, key.second)) keys.push_back(key);
        for (auto [row, col] : keys)
            fn(row, col);
        return;
    }
    for (int row = r.row1; row <= r.row2; ++row)
        for (int col = r.col1; col <= r.col2; ++col)
            fn(row, col);
}

// Changes the style of every cell of the range. fn(style, row, col); a change that does not depend on the
// position (positional false) is worked out once per distinct style.
// Changes the style of every cell of the range with fn(style, row, col). The result depends on the cell's
// style and, for borders (positional), on whether the cell lies on the range's first or last row or column:
// each combination is worked out once.
template <class F> void ModifyStyle(Worksheet& sheet, const RangeRef& r, F fn, bool positional = false) {
    // Maps (old style index, position bits) to the new style index. A range of 10,000 cells with
    // one common style calls fn once when positional is false.
    std::map<std::pair<int, int>, int> done;
    auto& book = sheet.Book();
    ForEachCell(sheet, r, [&](int row, int col) {
        Cell& cell = sheet.At(row, col);
        // Four bits for first row, last row, first column and last column. In B2:D4, B2 gives 1 +
        // 4 = 5, D4 gives 2 + 8 = 10 and C3 gives 0; a range of one cell gives 15. Without them a
        // corner would pass its borders on to inner cells.
        int where = 0;
        if (positional)
            where = (row == r.row1 ? 1 : 0) | (row == r.row2 ? 2 : 0) | (col == r.col1 ? 4 : 0) |
                    (col == r.col2 ? 8 : 0);
        // The key takes the old style index, so it has to be made before cell.style is
        // overwritten.
        auto key = std::make_pair(cell.style, where);
        if (auto it = done.find(key); it != done.end()) {
            cell.style = it->second;
            return;
        }
        // Works on a copy, since other cells may share the same style; StyleIndex then gives the
        // index that stands for the changed copy.
        Style s = book.StyleOf(cell.style);
        fn(s, row, col);
        int idx = book.StyleIndex(s);
        done.emplace(key, idx);
        cell.style = idx;
    });
}

// The automation side has red in the lowest byte, the model in the highest: 0x0000FF becomes
// 0xFF0000. Green stays in place. The mask drops bits above the 24 of the colour, also those of a
// negative number.
std::uint32_t BgrToRgb(std::int64_t bgr) {
    auto v = static_cast<std::uint32_t>(bgr) & 0xFFFFFF;
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
// The inverse of BgrToRgb for 24-bit values; the result is never negative and fits 32 bits.
std::int64_t RgbToBgr(std::uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// ---- Font, Interior, Border(s) ----

class PartObj : public Dispatch {
public:
    // Common base of the objects that show one aspect of a range's style. It keeps the range, not
    // a copy of the style, so later reads see later changes. edge is used by the border classes; 0
    // stands for the whole set.
    PartObj(Ctx ctx, Worksheet& sheet, RangeRef r, int edge = 0)
        : ctx_(std::move(ctx)), sheet_(&sheet), r_(r), edge_(edge) {}
    // Getters answer from the top left cell, setters change the whole range. For a range with
    // mixed styles a getter therefore tells the first cell's value and gives no sign of the
    // mixture.
    const Style& First() const { return sheet_->StyleAt(r_.row1, r_.col1); }
    template <class F> void Modify(F fn) { ModifyStyle(*sheet_, r_, fn); }

    Ctx ctx_;
    Worksheet* sheet_;
    RangeRef r_;
    int edge_;
};

class FontObj : public PartObj {
public:
    using PartObj::PartObj;
    const MethodTable& Methods() const override {
        // Built on the first call and shared by the objects of the class. The handlers get their
        // object as an argument; capturing one in the table would tie later calls to the first
        // object.
        static const MethodTable t =
            MethodTable::Builder("Font")
                .Property("Name",
                          H<FontObj>([](FontObj& o, CallArgs& a) { a.SetResult(o.First().fontName); }),
                          H<FontObj>([](FontObj& o, CallArgs& a) {
                              // The value is converted before Modify starts, so a value of the
                              // wrong type raises its error while the cells are still unchanged.
                              // The other setters keep this order too.
                              auto v = a.Value().AsString();
                              o.Modify([&](Style& s, int, int) { s.fontName = v; });
                          }))
                .Property("Size",
                          H<FontObj>([](FontObj& o, CallArgs& a) { a.SetResult(o.First().fontSize); }),
                          H<FontObj>([](FontObj& o, CallArgs& a) {
                              double v = a.Value().AsDouble();
                              // Checked before any cell is touched; 1 and 409 themselves are
                              // accepted.
                              if (v < 1 || v > 409) throw EOfficeError("Invalid font size");
                              o.Modify([&](Style& s, int, int) { s.fontSize = v; });
                          }))
                .Property("Bold", H<FontObj>([](FontObj& o, CallArgs& a) { a.SetResult(o.First().bold); }),
                          H<FontObj>([](FontObj& o, CallArgs& a) {
                              bool v = a.Value().AsBoolean();
                              o.Modify([&](Style& s, int, int) { s.bold = v; });
                          }))
                .Property("Italic",
                          H<FontObj>([](FontObj& o, CallArgs& a) { a.SetResult(o.First().italic); }),
                          H<FontObj>([](FontObj& o, CallArgs& a) {
                              bool v = a.Value().AsBoolean();
                              o.Modify([&](Style& s, int, int) { s.italic = v; });
                          }))
                .Property(
                    "Underline",
                    H<FontObj>([](FontObj& o, CallArgs& a) { a.SetResult(o.First().underline ? 2 : -4142); }),
                    H<FontObj>([](FontObj& o, CallArgs& a) {
                        // A Boolean is taken as it is. For a number, anything but -4142 switches
                        // the underline on, so both values the getter returns (2 and -4142) can be
                        // written back with the same meaning.
                        bool v = a.Value().VarType() == rtl::varBoolean ? a.Value().AsBoolean()
                                                                        : a.Value().AsInteger() != -4142;
                        o.Modify([&](Style& s, int, int) { s.underline = v; });
                    }))
                .Property("Color", H<FontObj>([](FontObj& o, CallArgs& a) {
                              // A font without a colour of its own reports 0 here, while
                              // ColorIndex reports it as automatic.
                              a.SetResult(static_cast<std::int32_t>(RgbToBgr(o.First().fontRgb.value_or(0))));
                          }),
                          H<FontObj>([](FontObj& o, CallArgs& a) {
                              auto rgb = BgrToRgb(a.Value().AsInt64());
                              o.Modify([&](Style& s, int, int) { s.fontRgb = rgb; });
                          }))
                .Property("ColorIndex", H<FontObj>([](FontObj& o, CallArgs& a) {
                              const auto& f = o.First().fontRgb;
                              a.SetResult(f ? PaletteIndex(*f) : xlColorIndexAutomatic);
                          }),
                          H<FontObj>([](FontObj& o, CallArgs& a) {
                              int i = a.Value().AsInteger();
                              std::optional<std::uint32_t> rgb;
                              // An empty optional means the automatic colour. PaletteColor runs
                              // before Modify, so an index it refuses leaves the range unchanged.
                              if (i != xlColorIndexAutomatic && i != xlColorIndexNone) rgb = PaletteColor(i);
                              o.Modify([&](Style& s, int, int) { s.fontRgb = rgb; });
                          }))
                .Build();
        return t;
    }
};

class InteriorObj : public PartObj {
public:
    using PartObj::PartObj;
    const MethodTable& Methods() const override {
        static const MethodTable t =
            MethodTable::Builder("Interior")
                .Property("ColorIndex", H<InteriorObj>([](InteriorObj& o, CallArgs& a) {
                              const auto& s = o.First();
                              // A fill is held either as a direct colour or as a palette index. A
                              // direct colour that has no place in the palette (PaletteIndex gives
                              // 0) is reported as none, although the cell is filled; Pattern and
                              // Color still show the fill.
                              if (s.fillRgb)
                                  a.SetResult(PaletteIndex(*s.fillRgb) ? PaletteIndex(*s.fillRgb)
                                                                       : xlColorIndexNone);
                              else
                                  a.SetResult(s.fillIndex ? s.fillIndex : xlColorIndexNone);
                          }),
                          H<InteriorObj>([](InteriorObj& o, CallArgs& a) {
                              int i = a.Value().AsInteger();
                              // The three ways to say "no fill" are stored as index 0, the value
                              // the getters test for.
                              if (i == xlColorIndexNone || i == 0 || i == xlColorIndexAutomatic)
                                  i = 0;
                              else
                                  PaletteColor(i); // checks the index
                              // Setting one form of the fill clears the other. Getters look at
                              // fillRgb first, so a colour left behind would hide the new index.
                              o.Modify([&](Style& s, int, int) {
                                  s.fillIndex = i;
                                  s.fillRgb.reset();
                              });
                          }))
                .Property("Color", H<InteriorObj>([](InteriorObj& o, CallArgs& a) {
                              const auto& s = o.First();
                              // A direct colour goes first, then the palette index, and a cell
                              // without a fill reports white.
                              std::uint32_t rgb = s.fillRgb     ? *s.fillRgb
                                                  : s.fillIndex ? PaletteColor(s.fillIndex)
                                                                : 0xFFFFFF;
                              a.SetResult(static_cast<std::int32_t>(RgbToBgr(rgb)));
                          }),
                          H<InteriorObj>([](InteriorObj& o, CallArgs& a) {
                              auto rgb = BgrToRgb(a.Value().AsInt64());
                              // The counterpart of the ColorIndex setter: the palette index goes
                              // to 0 so that one form of the fill remains.
                              o.Modify([&](Style& s, int, int) {
                                  s.fillRgb = rgb;
                                  s.fillIndex = 0;
                              });
                          }))
                .Property("Pattern", H<InteriorObj>([](InteriorObj& o, CallArgs& a) {
                              const auto& s = o.First();
                              a.SetResult(s.fillRgb || s.fillIndex ? 1 : xlColorIndexNone);
                          }),
                          H<InteriorObj>([](InteriorObj& o, CallArgs& a) {
                              // Just the value for none has an effect, and it removes both forms
                              // of the fill. Other patterns leave the cells as they are, so
                              // setting a solid pattern alone gives no fill.
                              if (a.Value().AsInteger() == xlColorIndexNone)
                                  o.Modify([&](Style& s, int, int) {
                                      s.fillRgb.reset();
                                      s.fillIndex = 0;
                                  });
                          }))
                .Build();
        return t;
    }
};

// Sets one edge kind (7..12) of a range; edge 0 sets all six.
void ApplyBorder(Worksheet& sheet, const RangeRef& r, int edge, const std::function<void(Border&)>& fn) {
    auto apply = [&](int e) {
        ModifyStyle(
            sheet, r,
            [&](Style& s, int row, int col) {
                // Outer edges touch the cells on that side of the range. Inside lines are written
                // to both neighbours: for A1:C1, xlInsideVertical sets the right side of A1 and B1
                // and the left side of B1 and C1. In a single cell the inside kinds change
                // nothing.
                switch (e) {
                case xlEdgeLeft:
                    if (col == r.col1) fn(s.left);
                    break;
                case xlEdgeTop:
                    if (row == r.row1) fn(s.top);
                    break;
                case xlEdgeBottom:
                    if (row == r.row2) fn(s.bottom);
                    break;
                case xlEdgeRight:
                    if (col == r.col2) fn(s.right);
                    break;
                case xlInsideVertical:
                    if (col > r.col1) fn(s.left);
                    if (col < r.col2) fn(s.right);
                    break;
                case xlInsideHorizontal:
                    if (row > r.row1) fn(s.top);
                    if (row < r.row2) fn(s.bottom);
                    break;
                default:
                    break;
                }
            },
            true);
    };
    // Runs the six kinds in turn, which sets the outline and the inner grid together. The loop
    // needs the constants from xlEdgeLeft to xlInsideHorizontal to be consecutive.
    if (edge == 0) {
        for (int e = xlEdgeLeft; e <= xlInsideHorizontal; ++e)
            apply(e);
    } else if (edge >= xlEdgeLeft && edge <= xlInsideHorizontal) {
        apply(edge);
    } else if (edge != 5 && edge != 6) { // the diagonals are not kept
        throw EOfficeError("Invalid border index " + std::to_string(edge));
    }
}

// Picks the side of a cell that stands for an edge kind. Inside lines are read from the bottom or
// right side, because the first cell of a range with several rows or columns has its inner lines
// there. Edge 0 reads the left side.
const Border& EdgeOf(const Style& s, int edge) {
    switch (edge) {
    case xlEdgeTop:
    case xlInsideHorizontal:
        return edge == xlEdgeTop ? s.top : s.bottom;
    case xlEdgeBottom:
        return s.bottom;
    case xlEdgeRight:
    case xlInsideVertical:
        return s.right;
    default:
        return s.left;
    }
}

class BorderObj : public PartObj {
public:
    using PartObj::PartObj;
    // Writes go to the edge chosen at construction; with edge 0 they reach the outline and the
    // inner lines.
    void Set(const std::function<void(Border&)>& fn) { ApplyBorder(*sheet_, r_, edge_, fn); }
    const Border& Get() const { return EdgeOf(First(), edge_); }
    const MethodTable& Methods() const override {
        static const MethodTable t =
            MethodTable::Builder("Border")
                .Property("LineStyle",
                          H<BorderObj>([](BorderObj& o, CallArgs& a) { a.SetResult(o.Get().lineStyle); }),
                          H<BorderObj>([](BorderObj& o, CallArgs& a) {
                              int v = a.Value().AsInteger();
                              o.Set([&](Border& b) { b.lineStyle = v; });
                          }))
                .Property("Weight",
                          H<BorderObj>([](BorderObj& o, CallArgs& a) { a.SetResult(o.Get().weight); }),
                          H<BorderObj>([](BorderObj& o, CallArgs& a) {
                              int v = a.Value().AsInteger();
                              o.Set([&](Border& b) {
                                  b.weight = v;
                                  // A weight on an edge without a line would show nothing, so the
                                  // line becomes continuous. An existing line style is kept.
                                  if (b.lineStyle == xlLineStyleNone) b.lineStyle = xlContinuous;
                              });
                          }))
                .Property("Color", H<BorderObj>([](BorderObj& o, CallArgs& a) {
                              a.SetResult(static_cast<std::int32_t>(RgbToBgr(o.Get().rgb.value_or(0))));
                          }),
                          H<BorderObj>([](BorderObj& o, CallArgs& a) {
                              auto rgb = BgrToRgb(a.Value().AsInt64());
                              o.Set([&](Border& b) { b.rgb = rgb; });
                          }))
                .Property("ColorIndex", H<BorderObj>([](BorderObj& o, CallArgs& a) {
                              const auto& b = o.Get();
                              // No stored colour means automatic, the same convention as for
                              // fonts.
                              a.SetResult(b.rgb ? PaletteIndex(*b.rgb) : xlColorIndexAutomatic);
                          }),
                          H<BorderObj>([](BorderObj& o, CallArgs& a) {
                              int i = a.Value().AsInteger();
                              std::optional<std::uint32_t> rgb;
                              if (i != xlColorIndexAutomatic && i != xlColorIndexNone) rgb = PaletteColor(i);
                              o.Set([&](Border& b) { b.rgb = rgb; });
                          }))
                .Build();
        return t;
    }
};

// The collection is itself a border with edge 0, so Borders.LineStyle = x sets the six kinds at
// once, while Borders(i) gives a single one.
class BordersObj : public BorderObj {
public:
    using BorderObj::BorderObj;
    const MethodTable& Methods() const override {
        // The table of BorderObj is passed as the parent, which supplies LineStyle, Weight, Color
        // and ColorIndex. The 0 makes Item the default member, as its id is 0 as well.
        static const MethodTable t =
            MethodTable::Builder("Borders", 0, &BorderObj::Methods())
                .Property(0, "Item", H<BordersObj>([](BordersObj& o, CallArgs& a) {
                              // The index is stored unchecked here; ApplyBorder refuses an unknown
                              // one when something is set.
                              auto obj =
                                  std::make_shared<BorderObj>(o.ctx_, *o.sheet_, o.r_, a[0].AsInteger());
                              obj->SetErrorSource("Microsoft Excel");
                              a.SetResult(Variant(std::static_pointer_cast<rtl::IUnknownObject>(obj)));
                          }),
                          nullptr, {In("Index")})
                .Property(100, "Count", H<BordersObj>([](BordersObj&, CallArgs& a) { a.SetResult(6); }),
                          nullptr)
                .Build();
        return t;
    }
};

// ---- Range ----

class RangeObj : public Dispatch {
public:
    // A range is a rectangle on a sheet and holds no cell data: reads and writes go to the sheet
    // at the time of the call.
    RangeObj(Ctx ctx, Worksheet& sheet, RangeRef r, View view)
        : ctx_(std::move(ctx)), sheet_(&sheet), r_(r), view_(view) {}

    Ctx ctx_;
    Worksheet* sheet_;
    // One-based and inclusive on both ends; B2:D4 has rows 2 to 4 and columns 2 to 4.
    RangeRef r_;
    View view_;

    // A new range on the same sheet and workbook. The view falls back to Cells unless it is given,
    // so a cell taken from a Columns range no longer counts in columns.
    Variant Sub(RangeRef r, View view = View::Cells) const { return MakeRange(ctx_, *sheet_, r, view); }

    // Row and column count from 1 at the top left cell. For a range starting at C5, (2, 1) is C6
    // and (0, 1) is C4: positions outside the range are allowed, positions outside the sheet are
    // not.
    RangeRef Relative(int row, int col) const {
        int r = r_.row1 + row - 1, c = r_.col1 + col - 1;
        if (r < 1 || r > MaxRows || c < 1 || c > MaxColumns) throw EOfficeError("Cell outside the sheet");
        return {r, c, r, c};
    }

    Variant ValueOf(bool dates) const {
        // Value gives dates as dates, Value2 as plain numbers; other types pass unchanged.
        auto conv = [&](Variant v) {
            if (!dates && v.VarType() == rtl::varDate) return Variant(v.AsDouble());
            return v;
        };
        // One cell gives a single value, a larger range an array of row arrays. Callers have to
        // expect both shapes.
        if (r_.Rows() == 1 && r_.Columns() == 1) return conv(sheet_->Value(r_.row1, r_.col1));
        auto arr = sheet_->ReadArray(r_);
        // The conversion changes the fresh array in place, value by value; the sheet keeps its
        // dates.
        if (!dates)
            for (auto& row : arr.ArrayRef())
                for (auto& v : row.ArrayRef())
                    v = conv(v);
        return arr;
    }

    void SetFormulas(const std::string& f, int kind) { // 0 A1, 1 R1C1, 2 local
        ForEachCell(*sheet_, r_, [&](int row, int col) {
            std::string a1;
            // R1C1 text describes positions relative to the cell, so one text is translated anew
            // for each cell and needs no shifting afterwards.
            if (kind == 1)
                a1 = FormulaFromR1C1(f, row, col);
            else if (kind == 2)
                a1 = FormulaFromLocal(f);
            else
                a1 = f;
            // A1 text is meant for the first cell and moves along for the others by a detour
            // through R1C1. "=A1*2" set on B1:B3 is "=RC[-1]*2" seen from B1 and becomes "=A2*2"
            // in B2 and "=A3*2" in B3.
            if (kind != 1 && (row != r_.row1 || col != r_.col1) && !a1.empty() && a1[0] == '=')
                a1 = FormulaFromR1C1(FormulaToR1C1(a1, r_.row1, r_.col1), row, col);
            // Text without "=" in front is stored as a value, which also covers the empty text.
            if (!a1.empty() && a1[0] == '=')
                sheet_->SetFormula(row, col, a1);
            else
                sheet_->SetValue(row, col, Variant(a1));
        });
    }

    // Answers for the top left cell. A missing cell gives an empty text, a cell without a formula
    // its formatted text, and a formula is translated to the notation asked for, relative to its
    // own position.
    std::string FormulaOf(int kind) const {
        const Cell* c = sheet_->Find(r_.row1, r_.col1);
        if (!c) return {};
        if (c->formula.empty()) return c->value.IsEmpty() ? std::string() : sheet_->Text(r_.row1, r_.col1);
        if (kind == 1) return FormulaToR1C1(c->formula, r_.row1, r_.col1);
        if (kind == 2) return FormulaToLocal(c->formula);
        return c->formula;
    }

    void AutoFit() {
        if (view_ == View::Rows) {
            // A negative height means "not set". Rows without an entry have no height to reset, so
            // find is used and no entries are made; the walk covers at most 100,001 rows.
            for (int r = r_.row1; r <= std::min(r_.row2, r_.row1 + 100000); ++r)
                if (auto it = sheet_->Rows().find(r); it != sheet_->Rows().end()) it->second.height = -1;
            return;
        }
        // Ranges with the Cells view take this way too, so AutoFit on a plain range fits its
        // columns.
        for (int c = r_.col1; c <= r_.col2; ++c)
            sheet_->AutoFitColumn(c);
    }

    void Group(int delta) {
        // A range of full height counts as columns even when it was asked for as plain cells. The
        // Rows view is excepted, or grouping the rows of a whole sheet would group its columns.
        bool columns = view_ == View::Columns || (r_.Rows() == MaxRows && view_ != View::Rows);
        if (columns) {
            for (int c = r_.col1; c <= r_.col2; ++c) {
                auto& info = sheet_->Columns()[c];
                // The outline level stays within 0 to 7: grouping at level 7 and ungrouping at
                // level 0 change nothing.
                info.outline = std::clamp(info.outline + delta, 0, 7);
            }
        } else {
            // Rows()[r] makes an entry for each row, so very tall ranges are refused before the
            // first one is made.
            if (r_.Rows() > 100000) throw EOfficeError("Too many rows to group");
            for (int r = r_.row1; r <= r_.row2; ++r) {
                auto& info = sheet_->Rows()[r];
                info.outline = std::clamp(info.outline + delta, 0, 7);
            }
        }
    }

    // Gives the absolute A1 form: "$B$2", "$B$2:$D$4", "$A:$C" for full columns and "$2:$5" for
    // full rows. Full height is tested first, so the whole sheet appears as columns.
    std::string Address() const {
        auto cell = [](int r, int c) { return "$" + ColumnLetter(c) + "$" + std::to_string(r); };
        if (r_.Rows() == MaxRows) return "$" + ColumnLetter(r_.col1) + ":$" + ColumnLetter(r_.col2);
        if (r_.Columns() == MaxColumns) return "$" + std::to_string(r_.row1) + ":$" + std::to_string(r_.row2);
        if (r_.Rows() == 1 && r_.Columns() == 1) return cell(r_.row1, r_.col1);
        return cell(r_.row1, r_.col1) + ":" + cell(r_.row2, r_.col2);
    }

    // kind 0 is the font, 1 the interior, 2 the set of borders, and other values a single border
    // given by edge. The object works on the range itself, so setting its properties changes the
    // sheet.
    Variant Part(int kind, int edge = 0) const {
        std::shared_ptr<Dispatch> obj;
        if (kind == 0)
            obj = std::make_shared<FontObj>(ctx_, *sheet_, r_);
        else if (kind == 1)
            obj = std::make_shared<InteriorObj>(ctx_, *sheet_, r_);
        else if (kind == 2)
            obj = std::make_shared<BordersObj>(ctx_, *sheet_, r_, 0);
        else
            obj = std::make_shared<BorderObj>(ctx_, *sheet_, r_, edge);
        obj->SetErrorSource("Microsoft Excel");
        return Variant(std::static_pointer_cast<rtl::IUnknownObject>(obj));
    }

    // The shared index rule of Cells, Item and the default property: no index gives the range
    // itself, one index the n-th cell, two a row and a column, counted from the range's top left
    // cell.
    Variant Indexed(const Variant& a, const Variant& b) const {
        if (!Given(a)) return Sub(r_);
        if (!Given(b)) { // n-th cell, row by row
            long n = a.AsInteger();
            if (n < 1) throw EOfficeError("Invalid cell index");
            long cols = r_.Columns();
            // In a range three columns wide, n = 5 gives row 4 / 3 + 1 = 2 and column 4 % 3 + 1 =
            // 2. An n beyond the last cell goes on below the range.
            return Sub(Relative(static_cast<int>((n - 1) / cols + 1), static_cast<int>((n - 1) % cols + 1)));
        }
        // A column may be given in letters: "C" becomes "C1", whose column is 3. It still counts
        // from the range's first column.
        int col = b.IsString() ? ParseCell(b.AsString() + "1").col : b.AsInteger();
        return Sub(Relative(a.AsInteger(), col));
    }

    const MethodTable& Methods() const override;
};

// Reads one corner argument, a range object or an address text. A range object already has sheet
// coordinates, so base does not apply to it, and it must come from the same sheet because its
// coordinates alone do not tell the sheet.
RangeRef RangeArg(const Worksheet& sheet, const Variant& v, const RangeRef* base = nullptr) {
    if (auto r = As<RangeObj>(v)) {
        if (r->sheet_ != &sheet) throw EOfficeError("The range belongs to another sheet");
        return r->r_;
    }
    if (v.IsString()) {
        RangeRef r = ParseRange(v.AsString());
        if (base) { // relative to the range it is asked of
            // For a base starting at C5 the text "B2" means row 2 + 5 - 1 = 6 and column 2 + 3 - 1
            // = 4, that is D6.
            r.row1 += base->row1 - 1;
            r.row2 += base->row1 - 1;
            r.col1 += base->col1 - 1;
            r.col2 += base->col1 - 1;
            // The shift goes down and right, since base starts at 1 or later, so the far ends are
            // the ones to check.
            if (r.row2 > MaxRows || r.col2 > MaxColumns) throw EOfficeError("Range outside the sheet");
        }
        return r;
    }
    throw EOfficeError("Invalid range argument");
}

// Two arguments give the smallest rectangle that holds both, in whatever order they come: "C5" and
// "A2" give A2:C5. One argument gives that range alone.
RangeRef RangeOf(const Worksheet& sheet, const Variant& a, const Variant& b, const RangeRef* base = nullptr) {
    RangeRef r = RangeArg(sheet, a, base);
    if (Given(b)) {
        RangeRef s = RangeArg(sheet, b, base);
        r = {std::min(r.row1, s.row1), std::min(r.col1, s.col1), std::max(r.row2, s.row2),
             std::max(r.col2, s.col2)};
    }
    return r;
}

RangeRef ColumnsOf(const RangeRef& base, const Variant& idx) {
    if (idx.IsString()) {
        // A single letter is doubled to "B:B" so that it parses as a column range. Just the
        // columns of the result are used, counted from the base: "B" of a base starting at C is D.
        auto r =
            ParseRange(idx.AsString().find(':') == std::string::npos ? idx.AsString() + ":" + idx.AsString()
                                                                     : idx.AsString());
        return {base.row1, base.col1 + r.col1 - 1, base.row2, base.col1 + r.col2 - 1};
    }
    // The number counts from the base's first column and may lie beyond its last one; the limit is
    // the sheet.
    int c = base.col1 + idx.AsInteger() - 1;
    if (c < 1 || c > MaxColumns) throw EOfficeError("Invalid column index");
    return {base.row1, c, base.row2, c};
}

// The counterpart of ColumnsOf: "3" is read as "3:3", the rows count from the base's first row,
// and the columns come from the base.
RangeRef RowsOf(const RangeRef& base, const Variant& idx) {
    if (idx.IsString()) {
        auto s = idx.AsString();
        auto r = ParseRange(s.find(':') == std::string::npos ? s + ":" + s : s);
        return {base.row1 + r.row1 - 1, base.col1, base.row1 + r.row2 - 1, base.col2};
    }
    int r = base.row1 + idx.AsInteger() - 1;
    if (r < 1 || r > MaxRows) throw EOfficeError("Invalid row index");
    return {r, base.col1, r, base.col2};
}

// Defined after the argument helpers, because those need the complete RangeObj and the handlers
// here need them.
const MethodTable& RangeObj::Methods() const {
    using R = RangeObj;
    static const MethodTable t =
        MethodTable::Builder("Range", 0)
            .Property(0, "_Default", H<R>([](R& o, CallArgs& a) {
                          // Id 0 is the default member: range(2, 3) picks a cell, and the bare
                          // range stands for its values.
                          if (Given(a[0]))
                              a.SetResult(o.Indexed(a[0], a[1]));
                          else
                              a.SetResult(o.ValueOf(true));
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          RangeRef r = o.r_;
                          // Indexed returns an object made by MakeRange, so the cast cannot give
                          // nullptr here; a bad index has thrown before.
                          if (Given(a[0])) r = As<R>(o.Indexed(a[0], a[1]))->r_;
                          o.sheet_->WriteArray(r, a.Value());
                      }),
                      {Optional(In("RowIndex")), Optional(In("ColumnIndex"))})
            .Property(1, "Value", H<R>([](R& o, CallArgs& a) { a.SetResult(o.ValueOf(true)); }),
                      H<R>([](R& o, CallArgs& a) { o.sheet_->WriteArray(o.r_, a.Value()); }),
                      {Optional(In("RangeValueDataType"))})
            .Property("Value2", H<R>([](R& o, CallArgs& a) { a.SetResult(o.ValueOf(false)); }),
                      H<R>([](R& o, CallArgs& a) { o.sheet_->WriteArray(o.r_, a.Value()); }))
            .Property("Text",
                      H<R>([](R& o, CallArgs& a) { a.SetResult(o.sheet_->Text(o.r_.row1, o.r_.col1)); }),
                      nullptr)
            .Property("Formula", H<R>([](R& o, CallArgs& a) { a.SetResult(o.FormulaOf(0)); }),
                      H<R>([](R& o, CallArgs& a) { o.SetFormulas(a.Value().AsString(), 0); }))
            .Property("FormulaR1C1", H<R>([](R& o, CallArgs& a) { a.SetResult(o.FormulaOf(1)); }),
                      H<R>([](R& o, CallArgs& a) { o.SetFormulas(a.Value().AsString(), 1); }))
            .Property("FormulaLocal", H<R>([](R& o, CallArgs& a) { a.SetResult(o.FormulaOf(2)); }),
                      H<R>([](R& o, CallArgs& a) { o.SetFormulas(a.Value().AsString(), 2); }))
            .Property("NumberFormat", H<R>([](R& o, CallArgs& a) {
                          // Answers for the top left cell; the alignment, wrap and shrink getters
                          // below follow the same rule.
                          a.SetResult(o.sheet_->StyleAt(o.r_.row1, o.r_.col1).numberFormat);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          auto f = a.Value().AsString();
                          // An empty format is stored as "General", so the style keeps a named
                          // format.
                          ModifyStyle(*o.sheet_, o.r_, [&](Style& s, int, int) {
                              s.numberFormat = f.empty() ? "General" : f;
                          });
                      }))
            .Property("NumberFormatLocal", H<R>([](R& o, CallArgs& a) {
                          a.SetResult(o.sheet_->StyleAt(o.r_.row1, o.r_.col1).numberFormat);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          // The text is stored just as for NumberFormat, with no translation
                          // between local and invariant format codes.
                          auto f = a.Value().AsString();
                          ModifyStyle(*o.sheet_, o.r_, [&](Style& s, int, int) {
                              s.numberFormat = f.empty() ? "General" : f;
                          });
                      }))
            .Property("Font", H<R>([](R& o, CallArgs& a) { a.SetResult(o.Part(0)); }), nullptr)
            .Property("Interior", H<R>([](R& o, CallArgs& a) { a.SetResult(o.Part(1)); }), nullptr)
            .Property("Borders", H<R>([](R& o, CallArgs& a) {
                          // With an index this gives one edge, without one the collection, whose
                          // setters reach the six kinds.
                          a.SetResult(Given(a[0]) ? o.Part(3, a[0].AsInteger()) : o.Part(2));
                      }),
                      nullptr, {Optional(In("Index"))})
            .Property("HorizontalAlignment", H<R>([](R& o, CallArgs& a) {
                          a.SetResult(o.sheet_->StyleAt(o.r_.row1, o.r_.col1).horizontal);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          int v = a.Value().AsInteger();
                          ModifyStyle(*o.sheet_, o.r_, [&](Style& s, int, int) { s.horizontal = v; });
                      }))
            .Property("VerticalAlignment", H<R>([](R& o, CallArgs& a) {
                          a.SetResult(o.sheet_->StyleAt(o.r_.row1, o.r_.col1).vertical);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          int v = a.Value().AsInteger();
                          ModifyStyle(*o.sheet_, o.r_, [&](Style& s, int, int) { s.vertical = v; });
                      }))
            .Property("WrapText", H<R>([](R& o, CallArgs& a) {
                          a.SetResult(o.sheet_->StyleAt(o.r_.row1, o.r_.col1).wrap);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          bool v = a.Value().AsBoolean();
                          ModifyStyle(*o.sheet_, o.r_, [&](Style& s, int, int) { s.wrap = v; });
                      }))
            .Property("ShrinkToFit", H<R>([](R& o, CallArgs& a) {
                          a.SetResult(o.sheet_->StyleAt(o.r_.row1, o.r_.col1).shrink);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          bool v = a.Value().AsBoolean();
                          ModifyStyle(*o.sheet_, o.r_, [&](Style& s, int, int) { s.shrink = v; });
                      }))
            .Property("MergeCells", H<R>([](R& o, CallArgs& a) {
                          auto m = o.sheet_->MergeAt(o.r_.row1, o.r_.col1);
                          // True when the merged area at the first cell also covers the last one.
                          // With B2:C3 merged, B2:C3 and B2:B3 give true and B2:D3 gives false.
                          a.SetResult(m && m->Contains(o.r_.row2, o.r_.col2));
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          if (a.Value().AsBoolean())
                              o.sheet_->Merge(o.r_);
                          else
                              o.sheet_->Unmerge(o.r_);
                      }))
            .Method("Merge", {Optional(In("Across"))}, H<R>([](R& o, CallArgs& a) {
                        // Across merges each row of the range by itself: A1:C2 becomes A1:C1 and
                        // A2:C2 instead of one block.
                        if (Given(a[0]) && a[0].AsBoolean()) {
                            for (int r = o.r_.row1; r <= o.r_.row2; ++r)
                                o.sheet_->Merge({r, o.r_.col1, r, o.r_.col2});
                        } else {
                            o.sheet_->Merge(o.r_);
                        }
                    }))
            .Method("UnMerge", {}, H<R>([](R& o, CallArgs&) { o.sheet_->Unmerge(o.r_); }))
            .Method("AutoFit", {}, H<R>([](R& o, CallArgs&) { o.AutoFit(); }))
            .Method("Group",
                    {Optional(In("Start")), Optional(In("End")), Optional(In("By")), Optional(In("Periods"))},
                    H<R>([](R& o, CallArgs&) { o.Group(1); }))
            .Method("Ungroup", {}, H<R>([](R& o, CallArgs&) { o.Group(-1); }))
            .Property("Columns", H<R>([](R& o, CallArgs& a) {
                          // The result carries the Columns view even without an index, which makes
                          // Columns.Count the number of columns and Columns.AutoFit act on them.
                          a.SetResult(Given(a[0]) ? o.Sub(ColumnsOf(o.r_, a[0]), View::Columns)
                                                  : o.Sub(o.r_, View::Columns));
                      }),
                      nullptr, {Optional(In("Index"))})
            .Property("Rows", H<R>([](R& o, CallArgs& a) {
                          a.SetResult(Given(a[0]) ? o.Sub(RowsOf(o.r_, a[0]), View::Rows)
                                                  : o.Sub(o.r_, View::Rows));
                      }),
                      nullptr, {Optional(In("Index"))})
            .Property("EntireColumn", H<R>([](R& o, CallArgs& a) {
                          // Keeps the columns and stretches the rows over the sheet. The view is
                          // set too, so Hidden on the result hides columns.
                          a.SetResult(o.Sub({1, o.r_.col1, MaxRows, o.r_.col2}, View::Columns));
                      }),
                      nullptr)
            .Property("EntireRow", H<R>([](R& o, CallArgs& a) {
                          a.SetResult(o.Sub({o.r_.row1, 1, o.r_.row2, MaxColumns}, View::Rows));
                      }),
                      nullptr)
            .Property("Cells", H<R>([](R& o, CallArgs& a) { a.SetResult(o.Indexed(a[0], a[1])); }),
                      H<R>([](R& o, CallArgs& a) {
                          // Reading Cells without an index gives the range, but writing needs one,
                          // so a value is not spread over the range by mistake of a left-out
                          // index.
                          if (!Given(a[0])) throw EOfficeError("A cell index is needed");
                          o.sheet_->WriteArray(As<R>(o.Indexed(a[0], a[1]))->r_, a.Value());
                      }),
                      {Optional(In("RowIndex")), Optional(In("ColumnIndex"))})
            .Property("Item", H<R>([](R& o, CallArgs& a) { a.SetResult(o.Indexed(a[0], a[1])); }),
                      H<R>([](R& o, CallArgs& a) {
                          o.sheet_->WriteArray(As<R>(o.Indexed(a[0], a[1]))->r_, a.Value());
                      }),
                      {In("RowIndex"), Optional(In("ColumnIndex"))})
            .Property("Range", H<R>([](R& o, CallArgs& a) {
                          // Addresses count from this range: Range("A1") of a range starting at C5
                          // is C5.
                          a.SetResult(o.Sub(RangeOf(*o.sheet_, a[0], a[1], &o.r_)));
                      }),
                      nullptr, {In("Cell1"), Optional(In("Cell2"))})
            .Property("Offset", H<R>([](R& o, CallArgs& a) {
                          int dr = Given(a[0]) ? a[0].AsInteger() : 0,
                              dc = Given(a[1]) ? a[1].AsInteger() : 0;
                          // Both corners move by the same amount, so the size stays: B2:C3 with
                          // offsets 1 and 0 becomes B3:C4. An argument left out means 0.
                          RangeRef r{o.r_.row1 + dr, o.r_.col1 + dc, o.r_.row2 + dr, o.r_.col2 + dc};
                          if (r.row1 < 1 || r.col1 < 1 || r.row2 > MaxRows || r.col2 > MaxColumns)
                              throw EOfficeError("Range outside the sheet");
                          a.SetResult(o.Sub(r));
                      }),
                      nullptr, {Optional(In("RowOffset")), Optional(In("ColumnOffset"))})
            .Property("Resize", H<R>([](R& o, CallArgs& a) {
                          // The top left cell stays and a size left out keeps its present value:
                          // B2:C3 resized to 3 rows becomes B2:C4.
                          int rows = Given(a[0]) ? a[0].AsInteger() : o.r_.Rows(),
                              cols = Given(a[1]) ? a[1].AsInteger() : o.r_.Columns();
                          if (rows < 1 || cols < 1) throw EOfficeError("Invalid size");
                          RangeRef r{o.r_.row1, o.r_.col1, o.r_.row1 + rows - 1, o.r_.col1 + cols - 1};
                          if (r.row2 > MaxRows || r.col2 > MaxColumns)
                              throw EOfficeError("Range outside the sheet");
                          a.SetResult(o.Sub(r));
                      }),
                      nullptr, {Optional(In("RowSize")), Optional(In("ColumnSize"))})
            .Property("Count", H<R>([](R& o, CallArgs& a) {
                          // For a range of 3 rows and 4 columns this is 4 in the Columns view, 3
                          // in the Rows view and 12 otherwise. The cell product is taken in 64
                          // bits, as it may exceed 32.
                          std::int64_t n = o.view_ == View::Columns ? o.r_.Columns()
                                           : o.view_ == View::Rows
                                               ? o.r_.Rows()
                                               : static_cast<std::int64_t>(o.r_.Rows()) * o.r_.Columns();
                          // Counts that fit are returned as 32-bit integers, and just larger ones
                          // become 64-bit.
                          if (n <= 0x7FFFFFFF)
                              a.SetResult(static_cast<std::int32_t>(n));
                          else
                              a.SetResult(n);
                      }),
                      nullptr)
            .Property("Row", H<R>([](R& o, CallArgs& a) { a.SetResult(o.r_.row1); }), nullptr)
            .Property("Column", H<R>([](R& o, CallArgs& a) { a.SetResult(o.r_.col1); }), nullptr)
            .Property("Address", H<R>([](R& o, CallArgs& a) { a.SetResult(o.Address()); }), nullptr,
                      {Optional(In("RowAbsolute")), Optional(In("ColumnAbsolute"))})
            .Property("ColumnWidth", H<R>([](R& o, CallArgs& a) {
                          // Looks up with find, so that reading a width makes no column entry. A
                          // missing entry or a negative width means the default of 8.43.
                          auto it = o.sheet_->Columns().find(o.r_.col1);
                          a.SetResult(it == o.sheet_->Columns().end() || it->second.width < 0
                                          ? 8.43
                                          : it->second.width);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          double w = a.Value().AsDouble();
                          if (w < 0 || w > 255) throw EOfficeError("Invalid column width");
                          for (int c = o.r_.col1; c <= o.r_.col2; ++c)
                              o.sheet_->Columns()[c].width = w;
                      }))
            .Property("RowHeight", H<R>([](R& o, CallArgs& a) {
                          // The same rule as for ColumnWidth: no entry or a negative height gives
                          // the default, here 15.
                          auto it = o.sheet_->Rows().find(o.r_.row1);
                          a.SetResult(it == o.sheet_->Rows().end() || it->second.height < 0
                                          ? 15.0
                                          : it->second.height);
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          double h = a.Value().AsDouble();
                          if (h < 0 || h > 409) throw EOfficeError("Invalid row height");
                          // Each row gets an entry of its own, so the row count is limited before
                          // the loop starts.
                          if (o.r_.Rows() > 100000) throw EOfficeError("Too many rows");
                          for (int r = o.r_.row1; r <= o.r_.row2; ++r)
                              o.sheet_->Rows()[r].height = h;
                      }))
            .Property("Hidden", H<R>([](R& o, CallArgs& a) {
                          // The view decides: a Columns range asks about its first column, any
                          // other range about its first row. A plain cell range therefore hides
                          // rows.
                          bool cols = o.view_ == View::Columns;
                          if (cols) {
                              auto it = o.sheet_->Columns().find(o.r_.col1);
                              a.SetResult(it != o.sheet_->Columns().end() && it->second.hidden);
                          } else {
                              auto it = o.sheet_->Rows().find(o.r_.row1);
                              a.SetResult(it != o.sheet_->Rows().end() && it->second.hidden);
                          }
                      }),
                      H<R>([](R& o, CallArgs& a) {
                          bool v = a.Value().AsBoolean();
                          if (o.view_ == View::Columns) {
                              for (int c = o.r_.col1; c <= o.r_.col2; ++c)
                                  o.sheet_->Columns()[c].hidden = v;
                          } else {
                              if (o.r_.Rows() > 100000) throw EOfficeError("Too many rows");
                              for (int r = o.r_.row1; r <= o.r_.row2; ++r)
                                  o.sheet_->Rows()[r].hidden = v;
                          }
                      }))
            .Method("Select", {}, H<R>([](R& o, CallArgs& a) {
                        // The three parts belong together and are set together: Selection and a
                        // Paste without a destination rely on sheet and range belonging to the
                        // same workbook.
                        o.ctx_.app->selectionBook = o.ctx_.book;
                        o.ctx_.app->selectionSheet = o.sheet_;
                        o.ctx_.app->selection = o.r_;
                        a.SetResult(true);
                    }))
            .Method("Insert", {Optional(In("Shift")), Optional(In("CopyOrigin"))},
                    H<R>([](R& o, CallArgs& a) {
                        // A range over the full width can just move down and one over the full
                        // height just to the right, so for those the Shift argument is overruled.
                        // The whole sheet is both and moves down.
                        bool wholeRows = o.r_.col1 == 1 && o.r_.col2 == MaxColumns;
                        bool wholeCols = o.r_.row1 == 1 && o.r_.row2 == MaxRows;
                        // For other ranges the argument decides, and without one the cells move
                        // down.
                        bool down = Given(a[0]) ? a[0].AsInteger() != -4161 /* xlShiftToRight */
                                                : !wholeCols || wholeRows;
                        if (wholeRows)
                            down = true;
                        else if (wholeCols)
                            down = false;
                        o.sheet_->InsertCells(o.r_, down);
                        a.SetResult(true);
                    }))
            .Method("Copy", {Optional(In("Destination"))}, H<R>([](R& o, CallArgs& a) {
                        // Without a destination the range goes to the clipboard, which is not kept here.
                        if (Given(a[0])) {
                            auto dest = As<R>(a[0]);
                            // Tested before use, as the caller may pass an address or another
                            // object, for which As gives nullptr.
                            if (!dest) throw EOfficeError("The destination must be a range");
                            if (dest->sheet_ != o.sheet_) {
                                // Another sheet: values, formulas and styles cell by cell.
                                int dr = dest->r_.row1 - o.r_.row1, dc = dest->r_.col1 - o.r_.col1;
                                // Style indexes have a meaning within one workbook. The target may
                                // be in another, so the style itself is fetched from the source
                                // and given an index in the destination.
                                auto& srcBook = o.sheet_->Book();
                                auto& dstBook = dest->sheet_->Book();
                                // Walks the existing cells, so an empty source position leaves its
                                // target as it was. The target lies on another sheet, so writing
                                // does not disturb this walk.
                                for (const auto& [key, cell] : o.sheet_->Cells()) {
                                    if (!o.r_.Contains(key.first, key.second)) continue;
                                    Cell& target = dest->sheet_->At(key.first + dr, key.second + dc);
                                    target.value = cell.value;
                                    // References move with the cell. Copying from A2 to C5 (dr 3,
                                    // dc 2) turns "=A1" into "=C4", because both say "one row up,
                                    // same column".
                                    target.formula =
                                        cell.formula.empty()
                                            ? std::string()
                                            : FormulaFromR1C1(
                                                  FormulaToR1C1(cell.formula, key.first, key.second),
                                                  key.first + dr, key.second + dc);
                                    target.style = dstBook.StyleIndex(srcBook.StyleOf(cell.style));
                                }
                            } else {
                                // On the same sheet source and target may overlap, and writing
                                // while walking would change the map being read, so the sheet does
                                // the copy itself.
                                o.sheet_->CopyRange(o.r_, dest->r_.row1, dest->r_.col1);
                            }
                        }
                        a.SetResult(true);
                    }))
            .Method("Activate", {}, H<R>([](R&, CallArgs& a) { a.SetResult(true); }))
            .Method("ClearContents", {}, H<R>([](R& o, CallArgs&) {
                        ForEachCell(*o.sheet_, o.r_, [&](int r, int c) {
                            // Asks Find first and calls At just for cells that exist, so clearing
                            // leaves empty positions alone. Style and merged areas stay.
                            if (o.sheet_->Find(r, c)) {
                                auto& cell = o.sheet_->At(r, c);
                                cell.value = Variant();
                                cell.formula.clear();
                            }
                        });
                    }))
            .Method("Clear", {}, H<R>([](R& o, CallArgs&) {
                        // Unlike ClearContents this goes through the sheet's Clear and also undoes
                        // merges. ForEachCell has collected the positions of a huge range
                        // beforehand, so removing cells during the walk is allowed.
                        ForEachCell(*o.sheet_, o.r_, [&](int r, int c) { o.sheet_->Clear(r, c); });
                        o.sheet_->Unmerge(o.r_);
                    }))
            .Property("Worksheet", H<R>([](R& o, CallArgs& a) { a.SetResult(MakeSheet(o.ctx_, *o.sheet_)); }),
                      nullptr)
            .Build();
    return t;
}

// ---- Worksheet(s) ----

class SheetObj : public Dispatch {
public:
    // Keeps a plain pointer to the sheet; the workbook it belongs to is held through ctx, so the
    // object stays usable after the workbook is closed.
    SheetObj(Ctx ctx, Worksheet& sheet) : ctx_(std::move(ctx)), sheet_(&sheet) {}
    Ctx ctx_;
    Worksheet* sheet_;
    // The base for Cells, Columns and Rows of the sheet. It starts at row 1 and column 1, so
    // relative and absolute indexes agree.
    RangeRef All() const { return {1, 1, MaxRows, MaxColumns}; }

    // The clipboard into the sheet at the destination, or at the selection when it is on this sheet,
    // or at A1 (office/HtmlPaste.h).
    void Paste(const Variant& destination) {
        CellRef at{1, 1};
        if (auto range = As<RangeObj>(destination)) {
            // Just the top left cell of the destination counts; the size of the pasted content
            // does not depend on the range.
            at = {range->r_.row1, range->r_.col1};
        } else if (ctx_.app->selectionSheet == sheet_) {
            at = {ctx_.app->selection.row1, ctx_.app->selection.col1};
        }
        PasteClipboard(*sheet_, at.row, at.col);
    }

    const MethodTable& Methods() const override {
        using S = SheetObj;
        static const MethodTable t =
            MethodTable::Builder("Worksheet")
                .Property("Name", H<S>([](S& o, CallArgs& a) { a.SetResult(o.sheet_->Name()); }),
                          H<S>([](S& o, CallArgs& a) { o.sheet_->SetName(a.Value().AsString()); }))
                .Property("Index", H<S>([](S& o, CallArgs& a) {
                              // IndexOf counts from 0, the automation side from 1.
                              a.SetResult(o.ctx_.book->book->IndexOf(*o.sheet_) + 1);
                          }),
                          nullptr)
                .Property("Cells", H<S>([](S& o, CallArgs& a) {
                              auto all = MakeRange(o.ctx_, *o.sheet_, o.All());
                              // Without an index the result is the whole sheet as one range. With
                              // one, the index rule of ranges applies, so a single number runs
                              // along row 1 first.
                              a.SetResult(Given(a[0]) ? As<RangeObj>(all)->Indexed(a[0], a[1]) : all);
                          }),
                          H<S>([](S& o, CallArgs& a) {
                              // Writing needs both row and column, while reading accepts a single
                              // running index.
                              if (!Given(a[0]) || !Given(a[1])) throw EOfficeError("A cell index is needed");
                              int col =
                                  a[1].IsString() ? ParseCell(a[1].AsString() + "1").col : a[1].AsInteger();
                              // Makes a one-cell range out of row and column, with column letters
                              // resolved as in RangeObj::Indexed.
                              o.sheet_->WriteArray({a[0].AsInteger(), col, a[0].AsInteger(), col}, a.Value());
                          }),
                          {Optional(In("RowIndex")), Optional(In("ColumnIndex"))})
                .Property("Range", H<S>([](S& o, CallArgs& a) {
                              // No base is passed, so addresses count from A1 of the sheet.
                              a.SetResult(MakeRange(o.ctx_, *o.sheet_, RangeOf(*o.sheet_, a[0], a[1])));
                          }),
                          H<S>([](S& o, CallArgs& a) {
                              o.sheet_->WriteArray(RangeOf(*o.sheet_, a[0], a[1]), a.Value());
                          }),
                          {In("Cell1"), Optional(In("Cell2"))})
                .Property("Columns", H<S>([](S& o, CallArgs& a) {
                              a.SetResult(MakeRange(o.ctx_, *o.sheet_,
                                                    Given(a[0]) ? ColumnsOf(o.All(), a[0]) : o.All(),
                                                    View::Columns));
                          }),
                          nullptr, {Optional(In("Index"))})
                .Property("Rows", H<S>([](S& o, CallArgs& a) {
                              a.SetResult(MakeRange(o.ctx_, *o.sheet_,
                                                    Given(a[0]) ? RowsOf(o.All(), a[0]) : o.All(),
                                                    View::Rows));
                          }),
                          nullptr, {Optional(In("Index"))})
                .Property("UsedRange", H<S>([](S& o, CallArgs& a) {
                              a.SetResult(MakeRange(o.ctx_, *o.sheet_, o.sheet_->UsedRange()));
                          }),
                          nullptr)
                .Method("Activate", {}, H<S>([](S& o, CallArgs&) {
                            // Changes the active sheet within its workbook; which workbook is
                            // active in the application stays as it is.
                            o.ctx_.book->active = o.ctx_.book->book->IndexOf(*o.sheet_);
                        }))
                .Method("Select", {Optional(In("Replace"))}, H<S>([](S& o, CallArgs&) {
                            o.ctx_.book->active = o.ctx_.book->book->IndexOf(*o.sheet_);
                        }))
                .Method("Paste", {Optional(In("Destination")), Optional(In("Link"))},
                        H<S>([](S& o, CallArgs& a) { o.Paste(a[0]); }))
                .Build();
        return t;
    }
};

class SheetsObj : public Dispatch {
public:
    explicit SheetsObj(Ctx ctx) : ctx_(std::move(ctx)) {}
    Ctx ctx_;

    // Finds a sheet by name or by a number from 1, and throws when there is none, so callers get a
    // valid reference into the workbook.
    Worksheet& Find(const Variant& idx) {
        auto& book = *ctx_.book->book;
        if (idx.IsString()) {
            auto* s = book.FindSheet(idx.AsString());
            if (!s) throw EOfficeError("There is no sheet named " + idx.AsString());
            return *s;
        }
        int i = idx.AsInteger();
        // i < 1 is tested before the cast; a negative number would otherwise turn into a huge
        // unsigned one.
        if (i < 1 || static_cast<std::size_t>(i) > book.SheetCount())
            throw EOfficeError("Sheet index out of range");
        return book.Sheet(static_cast<std::size_t>(i - 1));
    }

    const MethodTable& Methods() const override {
        using S = SheetsObj;
        static const MethodTable t =
            MethodTable::Builder("Sheets", 0)
                .Property(0, "Item",
                          H<S>([](S& o, CallArgs& a) { a.SetResult(MakeSheet(o.ctx_, o.Find(a[0]))); }),
                          nullptr, {In("Index")})
                .Property("Count", H<S>([](S& o, CallArgs& a) {
                              a.SetResult(static_cast<int>(o.ctx_.book->book->SheetCount()));
                          }),
                          nullptr)
                .Method("Add",
                        {Optional(In("Before")), Optional(In("After")), Optional(In("Count")),
                         Optional(In("Type"))},
                        H<S>([](S& o, CallArgs& a) {
                            auto& book = *o.ctx_.book->book;
                            std::size_t pos = 0; // before the active sheet, as the spreadsheet does
                            // Before goes ahead of After, and with neither the place is that of
                            // the active sheet. With After naming the sheet at index 1, the
                            // position is 2.
                            pos = static_cast<std::size_t>(std::max(0, o.ctx_.book->active));
                            if (auto s = As<SheetObj>(a[0]))
                                pos = static_cast<std::size_t>(book.IndexOf(*s->sheet_));
                            else if (auto s2 = As<SheetObj>(a[1]))
                                pos = static_cast<std::size_t>(book.IndexOf(*s2->sheet_) + 1);
                            int count = Given(a[2]) ? a[2].AsInteger() : 1;
                            if (count < 1 || count > 255) throw EOfficeError("Invalid sheet count");
                            Worksheet* added = nullptr;
                            // The position stays the same for each addition. The sheet added last
                            // is the one made active and returned.
                            for (int i = 0; i < count; ++i)
                                added = &book.AddSheet({}, pos);
                            // The index is asked for after the insertions, since they shift the
                            // positions of the sheets.
                            o.ctx_.book->active = book.IndexOf(*added);
                            a.SetResult(MakeSheet(o.ctx_, *added));
                        }))
                .Build();
        return t;
    }
};

// ---- Workbook(s) ----

void SaveBook(BookState& b, const std::filesystem::path& file) {
    // Missing folders are reported by name instead of being created.
    if (!std::filesystem::is_directory(file.parent_path()))
        throw EOfficeError("Cannot save " + file.filename().string() + ": the folder does not exist");
    b.book->Save(file);
    b.path = file;
    b.name = file.filename().string();
}

class BookObj : public Dispatch {
public:
    explicit BookObj(Ctx ctx) : ctx_(std::move(ctx)) {}
    Ctx ctx_;

    // Serves both Worksheets and Sheets. An index goes through SheetsObj::Find, so names and
    // numbers follow the same rules as Item of the collection.
    Variant Sheets(const Variant& idx) {
        auto sheets = std::make_shared<SheetsObj>(ctx_);
        sheets->SetErrorSource("Microsoft Excel");
        if (Given(idx)) return MakeSheet(ctx_, sheets->Find(idx));
        return Variant(std::static_pointer_cast<rtl::IUnknownObject>(sheets));
    }

    // Takes the workbook off the application's list but does not destroy it while other objects
    // hold it. If it was the active one, the last of the remaining list takes over, or none.
    // Closed workbooks are also no longer shown when the application ends.
    void Close() {
        auto& books = ctx_.app->books;
        std::erase(books, ctx_.book);
        if (ctx_.app->active == ctx_.book) ctx_.app->active = books.empty() ? nullptr : books.back();
    }

    const MethodTable& Methods() const override {
        using B = BookObj;
        static const MethodTable t =
            MethodTable::Builder("Workbook")
                .Property("Name", H<B>([](B& o, CallArgs& a) { a.SetResult(o.ctx_.book->name); }), nullptr)
                .Property("FullName", H<B>([](B& o, CallArgs& a) {
                              // A workbook without a file answers with its name alone, such as
                              // "Книга1"; Path is an empty text then.
                              a.SetResult(o.ctx_.book->path.empty() ? o.ctx_.book->name
                                                                    : o.ctx_.book->path.string());
                          }),
                          nullptr)
                .Property("Path", H<B>([](B& o, CallArgs& a) {
                              a.SetResult(o.ctx_.book->path.parent_path().string());
                          }),
                          nullptr)
                .Property("Worksheets", H<B>([](B& o, CallArgs& a) { a.SetResult(o.Sheets(a[0])); }), nullptr,
                          {Optional(In("Index"))})
                .Property("Sheets", H<B>([](B& o, CallArgs& a) { a.SetResult(o.Sheets(a[0])); }), nullptr,
                          {Optional(In("Index"))})
                .Property("ActiveSheet", H<B>([](B& o, CallArgs& a) {
                              auto& book = *o.ctx_.book->book;
                              // The stored index is limited to existing sheets before use.
                              // std::clamp needs its upper bound not to be below 0, so the
                              // workbook must have at least one sheet; Add gives a new one its
                              // first.
                              auto i = static_cast<std::size_t>(std::clamp(
                                  o.ctx_.book->active, 0, static_cast<int>(book.SheetCount()) - 1));
                              a.SetResult(MakeSheet(o.ctx_, book.Sheet(i)));
                          }),
                          nullptr)
                .Method("SaveAs",
                        {In("Filename"), Optional(In("FileFormat")), Optional(In("Password")),
                         Optional(In("WriteResPassword")), Optional(In("ReadOnlyRecommended")),
                         Optional(In("CreateBackup")), Optional(In("AccessMode")),
                         Optional(In("ConflictResolution")), Optional(In("AddToMru")),
                         Optional(In("TextCodepage")), Optional(In("TextVisualLayout")),
                         Optional(In("Local"))},
                        H<B>([](B& o, CallArgs& a) {
                            // Just the file name is read; the other arguments are listed so that
                            // calls naming them are accepted.
                            SaveBook(*o.ctx_.book, ResolveDocumentPath(a[0].AsString()));
                        }))
                .Method("Save", {}, H<B>([](B& o, CallArgs&) {
                            // A new workbook, or one made from a template, has no path until
                            // SaveAs, so Save cannot overwrite the template.
                            if (o.ctx_.book->path.empty())
                                throw EOfficeError("The workbook " + o.ctx_.book->name + " has no file yet");
                            SaveBook(*o.ctx_.book, o.ctx_.book->path);
                        }))
                .Method(
                    "Close",
                    {Optional(In("SaveChanges")), Optional(In("Filename")), Optional(In("RouteWorkbook"))},
                    H<B>([](B& o, CallArgs& a) {
                        // Saving comes before closing. If it fails, or if there is neither a name
                        // nor a path, the exception leaves the workbook open. Without SaveChanges,
                        // or with false, changes are dropped without a question.
                        if (Given(a[0]) && a[0].AsBoolean()) {
                            if (Given(a[1]))
                                SaveBook(*o.ctx_.book, ResolveDocumentPath(a[1].AsString()));
                            else if (!o.ctx_.book->path.empty())
                                SaveBook(*o.ctx_.book, o.ctx_.book->path);
                            else
                                throw EOfficeError("The workbook " + o.ctx_.book->name + " has no file yet");
                        }
                        o.Close();
                    }))
                .Method("Activate", {}, H<B>([](B& o, CallArgs&) { o.ctx_.app->active = o.ctx_.book; }))
                .Property("Saved", H<B>([](B&, CallArgs& a) { a.SetResult(false); }),
                          H<B>([](B&, CallArgs&) {}))
                .Build();
        return t;
    }
};

// Makes a new wrapper at each call. Two wrappers of one workbook are different objects but share
// the same BookState, so a change through one is seen through the other.
Variant MakeBook(const std::shared_ptr<AppState>& app, const std::shared_ptr<BookState>& b) {
    return Make<BookObj>(Ctx{app, b});
}

class BooksObj : public Dispatch {
public:
    explicit BooksObj(std::shared_ptr<AppState> app) : app_(std::move(app)) {}
    std::shared_ptr<AppState> app_;

    // A text is compared with the name and with the full path, both without regard to case; a
    // number counts from 1 in the order of opening. Throws when nothing matches, so the result is
    // not null.
    std::shared_ptr<BookState> Find(const Variant& idx) {
        if (idx.IsString()) {
            auto wanted = UpperText(idx.AsString());
            for (const auto& b : app_->books)
                if (UpperText(b->name) == wanted || UpperText(b->path.string()) == wanted) return b;
            throw EOfficeError("There is no open workbook named " + idx.AsString());
        }
        int i = idx.AsInteger();
        if (i < 1 || static_cast<std::size_t>(i) > app_->books.size())
            throw EOfficeError("Workbook index out of range");
        return app_->books[static_cast<std::size_t>(i - 1)];
    }

    std::shared_ptr<BookState> Add(const Variant& templ) {
        auto b = std::make_shared<BookState>();
        // A text names a template file. Other values, a number for instance, are treated like no
        // template and give an empty workbook.
        if (Given(templ) && templ.IsString()) {
            auto path = ResolveDocumentPath(templ.AsString());
            // Loading comes before the counter and the list are touched, so a failure leaves the
            // application as it was.
            b->book = Workbook::Load(path);
            auto stem = path.stem().string();
            // "invoice.xlsx" used as a template twice gives "invoice1" and "invoice2". The path is
            // left empty on purpose: the new workbook is not tied to the template file.
            b->name = stem + std::to_string(++app_->templateCounts[UpperText(stem)]);
        } else {
            b->book = std::make_unique<Workbook>();
            // A workbook needs a sheet before ActiveSheet can be asked for.
            b->book->AddSheet();
            b->name = "Книга" + std::to_string(++app_->newBooks);
        }
        app_->books.push_back(b);
        app_->active = b;
        return b;
    }

    std::shared_ptr<BookState> Open(const std::string& name) {
        auto path = ResolveDocumentPath(name);
        // A file that is already open is made active and returned again, with its unsaved changes.
        // Two copies of one file would overwrite each other on saving. The comparison uses the
        // resolved path.
        for (const auto& b : app_->books)
            if (b->path == path) return app_->active = b;
        auto b = std::make_shared<BookState>();
        // Tested here so that the message carries the name as the caller wrote it, not the mapped
        // path.
        if (!std::filesystem::is_regular_file(path)) throw EOfficeError("Cannot find " + name);
        b->book = Workbook::Load(path);
        b->path = path;
        b->name = path.filename().string();
        app_->books.push_back(b);
        app_->active = b;
        return b;
    }

    const MethodTable& Methods() const override {
        using W = BooksObj;
        static const MethodTable t =
            MethodTable::Builder("Workbooks", 0)
                .Property(0, "Item",
                          H<W>([](W& o, CallArgs& a) { a.SetResult(MakeBook(o.app_, o.Find(a[0]))); }),
                          nullptr, {In("Index")})
                .Property("Count", H<W>([](W& o, CallArgs& a) {
                              a.SetResult(static_cast<int>(o.app_->books.size()));
                          }),
                          nullptr)
                .Method("Add", {Optional(In("Template"))},
                        H<W>([](W& o, CallArgs& a) { a.SetResult(MakeBook(o.app_, o.Add(a[0]))); }))
                .Method(
                    "Open",
                    {In("Filename"), Optional(In("UpdateLinks")), Optional(In("ReadOnly")),
                     Optional(In("Format")), Optional(In("Password")), Optional(In("WriteResPassword")),
                     Optional(In("IgnoreReadOnlyRecommended")), Optional(In("Origin")),
                     Optional(In("Delimiter")), Optional(In("Editable")), Optional(In("Notify")),
                     Optional(In("Converter")), Optional(In("AddToMru")), Optional(In("Local")),
                     Optional(In("CorruptLoad"))},
                    H<W>([](W& o, CallArgs& a) { a.SetResult(MakeBook(o.app_, o.Open(a[0].AsString()))); }))
                .Method("Close", {}, H<W>([](W& o, CallArgs&) {
                            // Drops the open workbooks without saving. Objects that still hold one
                            // keep it in memory, but it is no longer listed.
                            o.app_->books.clear();
                            o.app_->active.reset();
                        }))
                .Build();
        return t;
    }
};

// ---- Application ----

class ExcelApp : public Dispatch {
public:
    // Each application object starts with a state of its own, so workbooks of two applications do
    // not mix.
    ExcelApp() : app_(std::make_shared<AppState>()) {}
    std::shared_ptr<AppState> app_;

    // The common entry for members that need an open workbook: it throws when there is none. The
    // result holds the workbook even if it is closed later.
    Ctx ActiveCtx() {
        if (!app_->active) throw EOfficeError("There is no active workbook");
        return {app_, app_->active};
    }
    Worksheet& ActiveSheet() {
        // The Ctx is a temporary, but the reference stays valid because app_->active goes on
        // holding the workbook.
        auto& b = *ActiveCtx().book;
        auto i =
            static_cast<std::size_t>(std::clamp(b.active, 0, static_cast<int>(b.book->SheetCount()) - 1));
        return b.book->Sheet(i);
    }
    Variant Books() {
        auto w = std::make_shared<BooksObj>(app_);
        w->SetErrorSource("Microsoft Excel");
        return Variant(std::static_pointer_cast<rtl::IUnknownObject>(w));
    }

    const MethodTable& Methods() const override {
        using A = ExcelApp;
        // Makes the getter and setter for one Boolean of AppState. The handlers capture a pointer
        // to the member, not to an application, so they fit the shared table.
        auto flag = [](bool AppState::*field) {
            return std::make_pair(
                H<A>([field](A& o, CallArgs& a) { a.SetResult(o.app_.get()->*field); }),
                H<A>([field](A& o, CallArgs& a) { o.app_.get()->*field = a.Value().AsBoolean(); }));
        };
        // The lambda runs once, when the table is first needed; later calls return the finished
        // table.
        static const MethodTable t = [&] {
            auto visible = flag(&AppState::visible);
            auto events = flag(&AppState::events);
            auto alerts = flag(&AppState::alerts);
            auto screen = flag(&AppState::screen);
            auto interactive = flag(&AppState::interactive);
            return MethodTable::Builder("Application")
                .Property("Workbooks", H<A>([](A& o, CallArgs& a) {
                              auto books = o.Books();
                              if (Given(a[0]))
                                  a.SetResult(MakeBook(o.app_, As<BooksObj>(books)->Find(a[0])));
                              else
                                  a.SetResult(books);
                          }),
                          nullptr, {Optional(In("Index"))})
                .Property("ActiveWorkbook", H<A>([](A& o, CallArgs& a) {
                              // With no active workbook the result stays unset and no error is
                              // raised, so callers can test for it. Cells, Range and the sheet
                              // collections throw in the same situation.
                              if (o.app_->active) a.SetResult(MakeBook(o.app_, o.app_->active));
                          }),
                          nullptr)
                .Property("ActiveSheet", H<A>([](A& o, CallArgs& a) {
                              if (o.app_->active) a.SetResult(MakeSheet(o.ActiveCtx(), o.ActiveSheet()));
                          }),
                          nullptr)
                .Property("Worksheets",
                          H<A>([](A& o, CallArgs& a) { a.SetResult(BookObj(o.ActiveCtx()).Sheets(a[0])); }),
                          nullptr, {Optional(In("Index"))})
                .Property("Sheets",
                          H<A>([](A& o, CallArgs& a) { a.SetResult(BookObj(o.ActiveCtx()).Sheets(a[0])); }),
                          nullptr, {Optional(In("Index"))})
                .Property("Cells", H<A>([](A& o, CallArgs& a) {
                              auto sheet = MakeSheet(o.ActiveCtx(), o.ActiveSheet());
                              // Forwards to the property of the active sheet, so the index rules
                              // live in one place, in SheetObj.
                              a.SetResult(As<SheetObj>(sheet)->Get("Cells", {a[0], a[1]}));
                          }),
                          H<A>([](A& o, CallArgs& a) {
                              auto sheet = MakeSheet(o.ActiveCtx(), o.ActiveSheet());
                              As<SheetObj>(sheet)->Put("Cells", {a[0], a[1]}, a.Value());
                          }),
                          {Optional(In("RowIndex")), Optional(In("ColumnIndex"))})
                .Property("Range", H<A>([](A& o, CallArgs& a) {
                              // ActiveSheet throws without an open workbook, before the address is
                              // looked at.
                              auto& s = o.ActiveSheet();
                              a.SetResult(MakeRange(o.ActiveCtx(), s, RangeOf(s, a[0], a[1])));
                          }),
                          nullptr, {In("Cell1"), Optional(In("Cell2"))})
                .Property("Columns", H<A>([](A& o, CallArgs& a) {
                              auto sheet = MakeSheet(o.ActiveCtx(), o.ActiveSheet());
                              a.SetResult(As<SheetObj>(sheet)->Get("Columns", {a[0]}));
                          }),
                          nullptr, {Optional(In("Index"))})
                .Property("Rows", H<A>([](A& o, CallArgs& a) {
                              auto sheet = MakeSheet(o.ActiveCtx(), o.ActiveSheet());
                              a.SetResult(As<SheetObj>(sheet)->Get("Rows", {a[0]}));
                          }),
                          nullptr, {Optional(In("Index"))})
                .Property(
                    "Selection", H<A>([](A& o, CallArgs& a) {
                        // The lock tells whether the selected workbook still exists and keeps it
                        // alive for the new range. If it is gone the result stays unset, and the
                        // stale sheet pointer is not followed.
                        auto book = o.app_->selectionBook.lock();
                        if (!book || !o.app_->selectionSheet) return;
                        a.SetResult(MakeRange(Ctx{o.app_, book}, *o.app_->selectionSheet, o.app_->selection));
                    }),
                    nullptr)
                .Property("Visible", visible.first, visible.second)
                .Property("EnableEvents", events.first, events.second)
                .Property("DisplayAlerts", alerts.first, alerts.second)
                .Property("ScreenUpdating", screen.first, screen.second)
                .Property("Interactive", interactive.first, interactive.second)
                .Property("Name", H<A>([](A&, CallArgs& a) { a.SetResult("Microsoft Excel"); }), nullptr)
                .Property("Version", H<A>([](A&, CallArgs& a) { a.SetResult("16.0"); }), nullptr)
                .Method("Quit", {}, H<A>([](A& o, CallArgs&) {
                            // Empties the application without saving. Clearing visible as well
                            // keeps the AppState destructor from showing workbooks that are added
                            // after Quit.
                            o.app_->books.clear();
                            o.app_->active.reset();
                            o.app_->visible = false;
                        }))
                .Build();
        }();
        return t;
    }
};

Variant MakeSheet(const Ctx& ctx, Worksheet& sheet) {
    return Make<SheetObj>(ctx, sheet);
}

Variant MakeRange(const Ctx& ctx, Worksheet& sheet, RangeRef r, View view) {
    return Make<RangeObj>(ctx, sheet, r, view);
}

} // namespace

// An empty text restores the default. Nothing is checked here; the folder is created when a
// visible application ends.
void SetShownFolder(const std::string& windowsFolder) {
    std::lock_guard lock(g_shownMutex);
    g_shownFolder = windowsFolder;
}

std::string ShownFolder() {
    std::lock_guard lock(g_shownMutex);
    return g_shownFolder.empty() ? std::string("C:\\corvalt\\shown") : g_shownFolder;
}

// Turns a file below the data root into the Windows path that the desktop's handler expects:
// "c/docs/a.xlsx" relative to the root becomes "C:\docs\a.xlsx".
bool ShowFile(const std::filesystem::path& file) {
    // Both paths are made canonical, so that links and ".." are resolved before they are compared;
    // the weak form also accepts parts that do not exist yet.
    auto root = std::filesystem::weakly_canonical(os::DataRoot());
    auto rel = std::filesystem::weakly_canonical(file).lexically_relative(root);
    auto it = rel.begin();
    // The first component has to be a single letter, the drive. A file outside the root starts
    // with "..", and the root itself gives ".", so both are refused here.
    if (rel.empty() || it == rel.end() || it->string().size() != 1 ||
        !std::isalpha(static_cast<unsigned char>(it->string()[0])))
        return false;
    std::string windows = rtl::AnsiUpperCase(it->string()) + ":";
    for (++it; it != rel.end(); ++it) {
        if (*it == "..") return false;
        windows += "\\" + it->string();
    }
    return os::ShellOpen(windows);
}

std::filesystem::path ResolveDocumentPath(const std::string& name) {
    if (name.empty()) throw EOfficeError("A file name is needed");
    std::filesystem::path native(name);
    // One leading slash marks a native path; two are left to the Windows mapping. The folder has
    // to exist, but the file need not, since the path may be meant for saving.
    if (name[0] == '/' && (name.size() < 2 || name[1] != '/') && native.has_parent_path() &&
        std::filesystem::is_directory(native.parent_path()))
        return native.lexically_normal();
    try {
        return os::MapPath(name);
    } catch (const rtl::Exception& e) {
        // Mapping errors are passed on as EOfficeError with the name the caller gave, so callers
        // have one exception type to expect.
        throw EOfficeError("Invalid file name " + name + ": " + e.Message());
    }
}

// Gives nullptr for anything but a workbook object. The pointer does not own the model: it is
// valid as long as some automation object or the application's list holds the workbook.
Workbook* WorkbookOf(const Variant& v) {
    auto b = As<BookObj>(v);
    return b ? b->ctx_.book->book.get() : nullptr;
}

void RegisterExcel() {
    com::ClassInfo info;
    info.progId = "Excel.Application";
    info.clsid = "{00024500-0000-0000-C000-000000000046}";
    info.description = "Spreadsheet automation over workbook files";
    // Runs for each object created by this ProgID and returns a new application with its own
    // state. The error source is set here because Make, which does it for the other objects,
    // returns a variant and not the interface the registry needs.
    info.factory = [] {
        auto app = std::make_shared<ExcelApp>();
        app->SetErrorSource("Microsoft Excel");
        return std::static_pointer_cast<com::IDispatchObject>(app);
    };
    com::ClassRegistry::Default().Register(std::move(info));
}

} // namespace office
