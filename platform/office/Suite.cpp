// "Word.Application", the Calc service manager, TOpenCalc and the registration of the office classes.
#include "office/Automation.h"
#include "office/AutomationSupport.h"
#include "office/TextDocuments.h"
#include "office/Workbook.h"

#include "com/ClassRegistry.h"
#include "os/Paths.h"
#include "os/Process.h"
#include "rtl/Strings.h"

#include <cstdio>

namespace office {

void RegisterExcel();

namespace {

using com::CallArgs;
using com::Dispatch;
using com::In;
using com::MethodTable;
using com::Optional;
using rtl::Variant;

using detail::As;
using detail::H;
using detail::Make;

// Builds a free file name in the shown folder. Separators, colons and NUL in the stem become '_',
// and an empty stem, "." or ".." becomes document. With report.ods present the result is
// report_2.ods, then report_3.ods.
std::filesystem::path UniqueShownFile(const std::string& stemIn, const std::string& ext) {
    auto folder = os::MapPath(ShownFolder());
    std::filesystem::create_directories(folder);
    std::string stem = stemIn;
    for (auto& c : stem)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '_';
    if (stem.empty() || stem == "." || stem == "..") stem = "document";
    auto file = folder / (stem + ext);
    for (int i = 2; std::filesystem::exists(file); ++i)
        file = folder / (stem + "_" + std::to_string(i) + ext);
    return file;
}

// ---- Word ----

struct WordState {
    // Paths of the open documents in the order they were added or opened. Documents.Item counts
    // from 1 through this list, and ActiveDocument is its last entry.
    std::vector<std::filesystem::path> documents;
    // Documents made by Documents.Add that the user has not been shown yet (shown once Word is visible).
    std::vector<std::filesystem::path> unshown;
    bool visible = false;
};

// Stands for one document by its path; the content is a file on disk. Objects made from one
// WordApp share its WordState, so Close here also lowers Documents.Count. Close removes each entry
// equal to the path and leaves the file where it is.
class WordDocObj : public Dispatch {
public:
    WordDocObj(std::shared_ptr<WordState> s, std::filesystem::path p)
        : state_(std::move(s)), path_(std::move(p)) {}
    std::shared_ptr<WordState> state_;
    std::filesystem::path path_;
    const MethodTable& Methods() const override {
        using D = WordDocObj;
        // The table is a function-local static, built on the first call and shared by all
        // instances. That is why the handlers capture nothing and get their object as o. The
        // classes below follow the same pattern.
        static const MethodTable t =
            MethodTable::Builder("Document")
                .Property("Name", H<D>([](D& o, CallArgs& a) { a.SetResult(o.path_.filename().string()); }),
                          nullptr)
                .Property("FullName", H<D>([](D& o, CallArgs& a) { a.SetResult(o.path_.string()); }), nullptr)
                .Method("Activate", {}, H<D>([](D&, CallArgs&) {}))
                .Property("Range", H<D>([](D& o, CallArgs& a) { a.SetResult(detail::MakeWordRange(o.path_)); }),
                          nullptr, {Optional(In("Start")), Optional(In("End"))})
                .Property("Content", H<D>([](D& o, CallArgs& a) { a.SetResult(detail::MakeWordRange(o.path_)); }),
                          nullptr)
                .Method("SaveAs", {In("FileName"), Optional(In("FileFormat"))}, H<D>([](D& o, CallArgs& a) {
                            // Copies the file and overwrites an existing target. path_ and the
                            // shared list keep the old path, so later calls on this object still
                            // work on the source, not on the copy.
                            auto target = ResolveDocumentPath(a[0].AsString());
                            std::filesystem::copy_file(o.path_, target,
                                                       std::filesystem::copy_options::overwrite_existing);
                        }))
                .Method("Close",
                        {Optional(In("SaveChanges")), Optional(In("OriginalFormat")),
                         Optional(In("RouteDocument"))},
                        H<D>([](D& o, CallArgs&) { std::erase(o.state_->documents, o.path_); }))
                .Build();
        return t;
    }
};

// Add and Open both append a path to the shared list and return a WordDocObj for it. They differ
// in when the file is shown: Open shows it at once, Add may leave that to the Visible setter of
// WordApp.
class WordDocsObj : public Dispatch {
public:
    explicit WordDocsObj(std::shared_ptr<WordState> s) : state_(std::move(s)) {}
    std::shared_ptr<WordState> state_;
    const MethodTable& Methods() const override {
        using D = WordDocsObj;
        static const MethodTable t =
            MethodTable::Builder("Documents", 0)
                .Property(
                    0, "Item", H<D>([](D& o, CallArgs& a) {
                        int i = a[0].AsInteger();
                        // Item(1) is documents[0]. i < 1 is tested before the cast, as a negative
                        // int would turn into a huge size_t.
                        if (i < 1 || static_cast<std::size_t>(i) > o.state_->documents.size())
                            throw EOfficeError("The requested member of the collection does not exist.");
                        a.SetResult(Make<WordDocObj>("Microsoft Word", o.state_,
                                                     o.state_->documents[static_cast<std::size_t>(i - 1)]));
                    }),
                    nullptr, {In("Index")})
                .Property("Count", H<D>([](D& o, CallArgs& a) {
                              a.SetResult(static_cast<int>(o.state_->documents.size()));
                          }),
                          nullptr)
                .Method("Add",
                        {Optional(In("Template")), Optional(In("NewTemplate")), Optional(In("DocumentType")),
                         Optional(In("Visible"))},
                        H<D>([](D& o, CallArgs& a) {
                            // A new document: an HTML file in the shown folder, shown once Word is visible.
                            auto path = detail::NewHtmlDocument();
                            o.state_->documents.push_back(path);
                            // While Word is hidden the path waits in unshown, and the setter of
                            // Visible shows it later. It goes to one place or the other, so a new
                            // file is not shown twice.
                            if (o.state_->visible) ShowFile(path);
                            else o.state_->unshown.push_back(path);
                            a.SetResult(Make<WordDocObj>("Microsoft Word", o.state_, path));
                        }))
                .Method("Open",
                        {In("FileName"), Optional(In("ConfirmConversions")), Optional(In("ReadOnly")),
                         Optional(In("AddToRecentFiles")), Optional(In("PasswordDocument")),
                         Optional(In("PasswordTemplate")), Optional(In("Revert")),
                         Optional(In("WritePasswordDocument")), Optional(In("WritePasswordTemplate")),
                         Optional(In("Format")), Optional(In("Encoding")), Optional(In("Visible"))},
                        H<D>([](D& o, CallArgs& a) {
                            auto path = ResolveDocumentPath(a[0].AsString());
                            if (!std::filesystem::is_regular_file(path))
                                throw EOfficeError("Cannot find the document " + a[0].AsString());
                            // The document is what the desktop's word processor shows.
                            if (!ShowFile(path))
                                throw EOfficeError("No program could open " + a[0].AsString());
                            // Appended only after ShowFile succeeded, so a failed Open leaves the
                            // list and ActiveDocument as they were. The visible flag plays no part
                            // here.
                            o.state_->documents.push_back(path);
                            a.SetResult(Make<WordDocObj>("Microsoft Word", o.state_, path));
                        }))
                .Build();
        return t;
    }
};

// Creates the WordState that the collection and document objects then hold by shared_ptr, so they
// stay usable after the application object is released. Each new WordApp starts hidden and with an
// empty list.
class WordApp : public Dispatch {
public:
    std::shared_ptr<WordState> state_ = std::make_shared<WordState>();
    const MethodTable& Methods() const override {
        using W = WordApp;
        static const MethodTable t =
            MethodTable::Builder("Word.Application")
                .Property("Documents", H<W>([](W& o, CallArgs& a) {
                              a.SetResult(Make<WordDocsObj>("Microsoft Word", o.state_));
                          }),
                          nullptr)
                .Property(
                    "ActiveDocument", H<W>([](W& o, CallArgs& a) {
                        if (o.state_->documents.empty())
                            throw EOfficeError("This command is not available because no document is open.");
                        a.SetResult(Make<WordDocObj>("Microsoft Word", o.state_, o.state_->documents.back()));
                    }),
                    nullptr)
                .Property("Visible", H<W>([](W& o, CallArgs& a) { a.SetResult(o.state_->visible); }),
                          H<W>([](W& o, CallArgs& a) {
                              // Turning visible shows the waiting files, and clear() keeps a
                              // second Visible = True from opening them again. Setting it to False
                              // only stores the flag.
                              o.state_->visible = a.Value().AsBoolean();
                              if (!o.state_->visible) return;
                              for (const auto& path : o.state_->unshown) ShowFile(path);
                              o.state_->unshown.clear();
                          }))
                .Property("Name", H<W>([](W&, CallArgs& a) { a.SetResult("Microsoft Word"); }), nullptr)
                .Method("Quit",
                        {Optional(In("SaveChanges")), Optional(In("OriginalFormat")),
                         Optional(In("RouteDocument"))},
                        H<W>([](W& o, CallArgs&) { o.state_->documents.clear(); }))
                .Build();
        return t;
    }
};

// ---- Calc ----

struct CalcDoc {
    // Null until a workbook has been created or loaded; the destructor relies on this when loading
    // fails.
    std::unique_ptr<Workbook> book;
    std::string title;
    bool closed = false;
    // Runs when the last object holding the CalcDoc lets go, be it a document, sheet, range or
    // cell. Only then is the workbook written to a new file and opened, so any such object that is
    // still held delays the output. After close or dispose nothing is written here.
    ~CalcDoc() {
        // The user sees the document that was loaded: it is written as .ods and opened by the desktop.
        if (closed || !book) return;
        // A destructor is noexcept by default, so an exception that left it would end the program.
        try {
            auto file = UniqueShownFile(title, ".ods");
            book->SaveOds(file);
            ShowFile(file);
        } catch (...) {
            // Nothing to report to at this point.
        }
    }
};

// r_ counts from 1 and is ordered top, left, bottom, right. sheet_ is a plain pointer into the
// workbook owned by doc_, so doc_ must be held along with it; the same holds for CalcCell and
// CalcSheet.
class CalcCellRange : public Dispatch {
public:
    CalcCellRange(std::shared_ptr<CalcDoc> d, Worksheet& s, RangeRef r)
        : doc_(std::move(d)), sheet_(&s), r_(r) {}
    std::shared_ptr<CalcDoc> doc_;
    Worksheet* sheet_;
    RangeRef r_;
    const MethodTable& Methods() const override {
        using C = CalcCellRange;
        static const MethodTable t =
            MethodTable::Builder("XCellRange")
                .Method("setDataArray", {In("aArray")}, H<C>([](C& o, CallArgs& a) {
                            // Rows along the outer sequence, as the suite expects; the shape must match the
                            // range.
                            const auto& v = a[0];
                            // The kind is tested before AsArray is used. The outer size and each
                            // row are checked before WriteArray runs, so a mismatch writes
                            // nothing. A range of 2 rows and 3 columns needs 2 inner arrays of 3
                            // values.
                            if (v.Kind() != rtl::VariantKind::Array ||
                                v.AsArray().size() != static_cast<std::size_t>(o.r_.Rows()))
                                throw EOfficeError("The data array does not match the size of the range");
                            for (const auto& row : v.AsArray())
                                if (row.Kind() != rtl::VariantKind::Array ||
                                    row.AsArray().size() != static_cast<std::size_t>(o.r_.Columns()))
                                    throw EOfficeError("The data array does not match the size of the range");
                            o.sheet_->WriteArray(o.r_, v);
                        }))
                .Method("getDataArray", {},
                        H<C>([](C& o, CallArgs& a) { a.SetResult(o.sheet_->ReadArray(o.r_)); }))
                .Build();
        return t;
    }
};

class CalcCell : public Dispatch {
public:
    CalcCell(std::shared_ptr<CalcDoc> d, Worksheet& s, int row, int col)
        : doc_(std::move(d)), sheet_(&s), row_(row), col_(col) {}
    std::shared_ptr<CalcDoc> doc_;
    Worksheet* sheet_;
    // Both count from 1; getCellByPosition adds 1 to the caller's positions.
    int row_, col_;
    const MethodTable& Methods() const override {
        using C = CalcCell;
        static const MethodTable t =
            MethodTable::Builder("XCell")
                .Method("setString", {In("aString")}, H<C>([](C& o, CallArgs& a) {
                            Cell& c = o.sheet_->At(o.row_, o.col_);
                            // The formula has to go, because getFormula prefers it to the value
                            // and would keep returning the old one.
                            c.formula.clear();
                            c.value = a[0].IsEmpty() ? std::string() : a[0].AsString();
                        }))
                .Method("getString", {},
                        H<C>([](C& o, CallArgs& a) { a.SetResult(o.sheet_->Text(o.row_, o.col_)); }))
                .Method("setValue", {In("nValue")}, H<C>([](C& o, CallArgs& a) {
                            Cell& c = o.sheet_->At(o.row_, o.col_);
                            c.formula.clear();
                            c.value = a[0].AsDouble();
                        }))
                .Method("getValue", {}, H<C>([](C& o, CallArgs& a) {
                            // A cell that holds neither a number nor a date gives 0.0 instead of
                            // an error.
                            auto v = o.sheet_->Value(o.row_, o.col_);
                            a.SetResult(v.IsNumeric() || v.VarType() == rtl::varDate ? v.AsDouble() : 0.0);
                        }))
                .Method("setFormula", {In("aFormula")},
                        H<C>([](C& o, CallArgs& a) { o.sheet_->SetValue(o.row_, o.col_, a[0].AsString()); }))
                .Method("getFormula", {}, H<C>([](C& o, CallArgs& a) {
                            // A null from Find and an empty formula are treated alike: the cell's
                            // text is returned, so a constant cell gives its content.
                            const Cell* c = o.sheet_->Find(o.row_, o.col_);
                            a.SetResult(c && !c->formula.empty() ? c->formula
                                                                 : o.sheet_->Text(o.row_, o.col_));
                        }))
                .Build();
        return t;
    }
};

// Accepts 0 to limit - 1 and throws for the rest, so that after the + 1 in CalcSheet the position
// lies between 1 and limit.
int Position(const Variant& v, int limit) {
    int i = v.AsInteger();
    if (i < 0 || i >= limit) throw EOfficeError("Invalid cell position " + std::to_string(i));
    return i;
}

// Translates between the caller's positions, which count from 0 with the column first, and the
// worksheet's, which count from 1 with the row first. Column 2, row 0 becomes row 1, column 3,
// that is C1.
class CalcSheet : public Dispatch {
public:
    CalcSheet(std::shared_ptr<CalcDoc> d, Worksheet& s) : doc_(std::move(d)), sheet_(&s) {}
    std::shared_ptr<CalcDoc> doc_;
    Worksheet* sheet_;
    const MethodTable& Methods() const override {
        using S = CalcSheet;
        static const MethodTable t =
            MethodTable::Builder("XSpreadsheet")
                .Method("getCellByPosition", {In("nColumn"), In("nRow")}, H<S>([](S& o, CallArgs& a) {
                            int col = Position(a[0], MaxColumns), row = Position(a[1], MaxRows);
                            a.SetResult(Make<CalcCell>("com.sun.star", o.doc_, *o.sheet_, row + 1, col + 1));
                        }))
                .Method("getCellRangeByPosition", {In("nLeft"), In("nTop"), In("nRight"), In("nBottom")},
                        H<S>([](S& o, CallArgs& a) {
                            int l = Position(a[0], MaxColumns), t = Position(a[1], MaxRows),
                                r = Position(a[2], MaxColumns), b = Position(a[3], MaxRows);
                            // Equal edges are allowed and give a single row or column. Positions
                            // (0, 0, 2, 1) become RangeRef{1, 1, 2, 3}, that is A1:C2.
                            if (r < l || b < t) throw EOfficeError("Invalid cell range");
                            a.SetResult(Make<CalcCellRange>("com.sun.star", o.doc_, *o.sheet_,
                                                            RangeRef{t + 1, l + 1, b + 1, r + 1}));
                        }))
                .Method("getCellRangeByName", {In("aRange")}, H<S>([](S& o, CallArgs& a) {
                            a.SetResult(Make<CalcCellRange>("com.sun.star", o.doc_, *o.sheet_,
                                                            ParseRange(a[0].AsString())));
                        }))
                .Property("Name", H<S>([](S& o, CallArgs& a) { a.SetResult(o.sheet_->Name()); }),
                          H<S>([](S& o, CallArgs& a) { o.sheet_->SetName(a.Value().AsString()); }))
                .Build();
        return t;
    }
};

// Looks sheets up in the shared workbook. The CalcSheet objects it returns only point at a
// worksheet, so two of them for the same sheet see each other's changes.
class CalcSheets : public Dispatch {
public:
    explicit CalcSheets(std::shared_ptr<CalcDoc> d) : doc_(std::move(d)) {}
    std::shared_ptr<CalcDoc> doc_;
    const MethodTable& Methods() const override {
        using S = CalcSheets;
        static const MethodTable t =
            MethodTable::Builder("XSpreadsheets")
                .Method("getByIndex", {In("nIndex")}, H<S>([](S& o, CallArgs& a) {
                            int i = a[0].AsInteger();
                            // Counts from 0, unlike Item of the Word collection. The negative test
                            // comes before the cast to size_t.
                            if (i < 0 || static_cast<std::size_t>(i) >= o.doc_->book->SheetCount())
                                throw EOfficeError("Sheet index out of range");
                            a.SetResult(Make<CalcSheet>("com.sun.star", o.doc_,
                                                        o.doc_->book->Sheet(static_cast<std::size_t>(i))));
                        }))
                .Method("getByName", {In("aName")}, H<S>([](S& o, CallArgs& a) {
                            auto* s = o.doc_->book->FindSheet(a[0].AsString());
                            if (!s) throw EOfficeError("There is no sheet named " + a[0].AsString());
                            a.SetResult(Make<CalcSheet>("com.sun.star", o.doc_, *s));
                        }))
                .Method("getCount", {}, H<S>([](S& o, CallArgs& a) {
                            a.SetResult(static_cast<int>(o.doc_->book->SheetCount()));
                        }))
                .Build();
        return t;
    }
};

// No selection is tracked: the active sheet is the first one of the workbook each time.
class CalcController : public Dispatch {
public:
    explicit CalcController(std::shared_ptr<CalcDoc> d) : doc_(std::move(d)) {}
    std::shared_ptr<CalcDoc> doc_;
    const MethodTable& Methods() const override {
        using C = CalcController;
        static const MethodTable t =
            MethodTable::Builder("XSpreadsheetView")
                .Method("getActiveSheet", {}, H<C>([](C& o, CallArgs& a) {
                            a.SetResult(Make<CalcSheet>("com.sun.star", o.doc_, o.doc_->book->Sheet(0)));
                        }))
                .Build();
        return t;
    }
};

// "file://localhost/C:/a%20b.ods", "file:///home/x.ods" -> a path.
std::filesystem::path PathOfUrl(const std::string& url) {
    // 17 and 8 are the lengths of the two prefixes with their last slash, so rest starts without
    // one. A URL with another beginning is refused.
    std::string rest;
    if (url.rfind("file://localhost/", 0) == 0)
        rest = url.substr(17);
    else if (url.rfind("file:///", 0) == 0)
        rest = url.substr(8);
    else
        throw EOfficeError("URL seems to be an unsupported one.");
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Decodes byte by byte, so %D0%9F yields the two UTF-8 bytes of П. A '%' without two hex
        // digits after it is kept as it is; the isxdigit tests also keep stoi from throwing.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            decoded += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += rest[i];
        }
    }
    // %00 decodes to a NUL byte, at which a C-style file call would cut the path short, so such a
    // URL is refused.
    if (decoded.find('\0') != std::string::npos) throw EOfficeError("URL seems to be an unsupported one.");
    // Tested on the decoded text. C:/a b.ods has a drive and is passed on as it is; home/x.ods
    // gets back the '/' that was cut off with the prefix.
    bool drive =
        decoded.size() >= 2 && std::isalpha(static_cast<unsigned char>(decoded[0])) && decoded[1] == ':';
    return ResolveDocumentPath(drive ? decoded : "/" + decoded);
}

std::string StoreTarget(const Variant& url) {
    return PathOfUrl(url.AsString()).string();
}

// One handle on a shared CalcDoc. storeToURL writes a copy and remembers nothing, while storeAsURL
// also sets location_, which store needs. close and dispose only set a flag; the workbook stays in
// memory until its last holder is gone.
class CalcDocument : public Dispatch {
public:
    explicit CalcDocument(std::shared_ptr<CalcDoc> d) : doc_(std::move(d)) {}
    std::shared_ptr<CalcDoc> doc_;
    // Empty until storeAsURL sets it. It belongs to this object and not to the shared CalcDoc.
    std::filesystem::path location_;
    const MethodTable& Methods() const override {
        using D = CalcDocument;
        static const MethodTable t =
            MethodTable::Builder("XSpreadsheetDocument")
                .Method("getCurrentController", {}, H<D>([](D& o, CallArgs& a) {
                            a.SetResult(Make<CalcController>("com.sun.star", o.doc_));
                        }))
                .Method("getSheets", {}, H<D>([](D& o, CallArgs& a) {
                            a.SetResult(Make<CalcSheets>("com.sun.star", o.doc_));
                        }))
                .Method("storeToURL", {In("sURL"), Optional(In("lArguments"))},
                        H<D>([](D& o, CallArgs& a) { o.doc_->book->Save(StoreTarget(a[0])); }))
                .Method("storeAsURL", {In("sURL"), Optional(In("lArguments"))}, H<D>([](D& o, CallArgs& a) {
                            o.location_ = StoreTarget(a[0]);
                            o.doc_->book->Save(o.location_);
                        }))
                .Method("store", {}, H<D>([](D& o, CallArgs&) {
                            if (o.location_.empty()) throw EOfficeError("The document has no location yet");
                            o.doc_->book->Save(o.location_);
                        }))
                .Method("close", {Optional(In("DeliverOwnership"))},
                        H<D>([](D& o, CallArgs&) { o.doc_->closed = true; }))
                .Method("dispose", {}, H<D>([](D& o, CallArgs&) { o.doc_->closed = true; }))
                .Build();
        return t;
    }
};

// Loading takes one of three ways: the factory URL makes a new workbook with one sheet, a file
// that IsTextLoad accepts becomes a text document, and another existing file goes to
// Workbook::Load.
class CalcDesktop : public Dispatch {
public:
    const MethodTable& Methods() const override {
        using D = CalcDesktop;
        static const MethodTable t =
            MethodTable::Builder("XDesktop")
                .Method("loadComponentFromURL",
                        {In("URL"), In("TargetFrameName"), In("SearchFlags"), Optional(In("Arguments"))},
                        H<D>([](D&, CallArgs& a) {
                            auto url = a[0].AsString();
                            if (url != "private:factory/scalc") {
                                // An HTML file or a word-processor filter opens a text document.
                                auto path = PathOfUrl(url);
                                if (std::filesystem::is_regular_file(path) &&
                                    detail::IsTextLoad(path, detail::FilterNameOf(a[3]))) {
                                    a.SetResult(detail::MakeSuiteTextDocument(path));
                                    return;
                                }
                            }
                            // If a check below or Workbook::Load throws, doc is released with a
                            // null book and its destructor does nothing.
                            auto doc = std::make_shared<CalcDoc>();
                            if (url == "private:factory/scalc") {
                                doc->book = std::make_unique<Workbook>();
                                doc->book->AddSheet();
                                // The title becomes the name of the file that the CalcDoc
                                // destructor writes; UniqueShownFile adds _2 if that name is
                                // taken.
                                doc->title = "Безымянный";
                            } else {
                                auto path = PathOfUrl(url);
                                if (!std::filesystem::is_regular_file(path))
                                    throw EOfficeError("URL seems to be an unsupported one.");
                                doc->book = Workbook::Load(path);
                                doc->title = path.stem().string();
                            }
                            auto obj = std::make_shared<CalcDocument>(doc);
                            obj->SetErrorSource("com.sun.star");
                            a.SetResult(Variant(std::static_pointer_cast<rtl::IUnknownObject>(obj)));
                        }))
                .Build();
        return t;
    }
};

// Knows one service, the desktop, and one struct, the property value. Another name raises an error
// that repeats it.
class CalcServiceManager : public Dispatch {
public:
    const MethodTable& Methods() const override {
        using S = CalcServiceManager;
        static const MethodTable t =
            MethodTable::Builder("com.sun.star.ServiceManager")
                .Method("createInstance", {In("aServiceSpecifier")}, H<S>([](S&, CallArgs& a) {
                            if (a[0].AsString() != "com.sun.star.frame.Desktop")
                                throw EOfficeError("Unknown service " + a[0].AsString());
                            a.SetResult(Make<CalcDesktop>("com.sun.star"));
                        }))
                .Method("Bridge_GetStruct", {In("Name")}, H<S>([](S&, CallArgs& a) {
                            if (a[0].AsString() != "com.sun.star.beans.PropertyValue")
                                throw EOfficeError("Unknown struct " + a[0].AsString());
                            a.SetResult(detail::MakePropertyValue());
                        }))
                .Build();
        return t;
    }
};

// The constructor runs during static initialisation, so the classes are registered without a call
// from main. The order between globals of different source files is not fixed, so the registration
// must not rely on another file's globals.
struct Registration {
    Registration() { RegisterAutomationClasses(); }
} g_registration;

} // namespace

std::filesystem::path detail::FileOfUrl(const std::string& url) {
    return PathOfUrl(url);
}

// Each factory call builds a fresh object with its own state, so two Word.Application objects do
// not share documents. The progId strings are what clients ask for; TOpenCalc::Connect uses the
// Calc one and must be changed together with it.
void RegisterAutomationClasses() {
    RegisterExcel();
    com::ClassInfo word;
    word.progId = "Word.Application";
    word.clsid = "{000209FF-0000-0000-C000-000000000046}";
    word.description = "Word documents opened with the desktop's handler";
    word.factory = [] {
        auto app = std::make_shared<WordApp>();
        app->SetErrorSource("Microsoft Word");
        return std::static_pointer_cast<com::IDispatchObject>(app);
    };
    com::ClassRegistry::Default().Register(std::move(word));
    com::ClassInfo calc;
    calc.progId = "com.sun.star.ServiceManager";
    calc.description = "Calc documents written as OpenDocument spreadsheets";
    calc.factory = [] {
        auto sm = std::make_shared<CalcServiceManager>();
        sm->SetErrorSource("com.sun.star");
        return std::static_pointer_cast<com::IDispatchObject>(sm);
    };
    com::ClassRegistry::Default().Register(std::move(calc));
}

// ---- TOpenCalc ----

TOpenCalc::TOpenCalc() = default;
TOpenCalc::~TOpenCalc() {
    Disconnect();
}

// Afterwards both variants are set or both are empty: a failure in either step clears the two and
// returns false instead of throwing.
bool TOpenCalc::Connect() {
    try {
        serviceManager_ = Variant(std::static_pointer_cast<rtl::IUnknownObject>(
            com::CreateOleObject("com.sun.star.ServiceManager")));
        auto sm = As<com::IDispatchObject>(serviceManager_);
        if (!sm) throw EOfficeError("Not an automation object");
        // The method table spells it createInstance, so the lookup by name has to ignore case; the
        // same goes for the calls below.
        desktop_ = sm->Call("CreateInstance", {"com.sun.star.frame.Desktop"});
        return true;
    } catch (const std::exception&) {
        desktop_ = Variant();
        serviceManager_ = Variant();
        return false;
    }
}

std::string TOpenCalc::ConvertToURL(const std::string& path) {
    std::string out = "file://localhost/";
    for (char c : path) {
        if (c == ' ')
            out += "%20";
        else if (c == '\\')
            out += '/';
        else
            out += c;
    }
    return out;
}

// Needs a successful Connect first, otherwise desktop_ is empty and the call throws. An empty file
// name asks for a new spreadsheet.
void TOpenCalc::OpenDocument(const std::string& fileName) {
    auto desktop = As<com::IDispatchObject>(desktop_);
    if (!desktop)
        throw rtl::EOleException("Variant does not reference an automation object",
                                 static_cast<int>(0x80004003));
    std::string address = fileName.empty() ? "private:factory/scalc" : ConvertToURL(fileName);
    // The assignment releases the document opened before; if nothing else holds it, it is written
    // and shown at that moment. If Call throws, document_ keeps the old one.
    document_ = desktop->Call("LoadComponentFromURL", {address, "_blank", 0, rtl::VarArrayOf({})});
}

// Walks from document to controller to sheet on each call and caches nothing, so a newly opened
// document is used at once. OpenDocument must have succeeded before.
rtl::Variant TOpenCalc::ActiveSheet() {
    auto doc = As<com::IDispatchObject>(document_);
    if (!doc)
        throw rtl::EOleException("Variant does not reference an automation object",
                                 static_cast<int>(0x80004003));
    auto controller = As<com::IDispatchObject>(doc->Call("GetCurrentController"));
    return controller->Call("GetActiveSheet");
}

// column and row count from 0, and the column comes first, as getCellByPosition expects: (1, 4) is
// cell B5.
void TOpenCalc::SetCellText(int column, int row, const std::string& text) {
    auto sheet = As<com::IDispatchObject>(ActiveSheet());
    As<com::IDispatchObject>(sheet->Call("GetCellByPosition", {column, row}))->Call("SetString", {text});
}

void TOpenCalc::SetCellDateTime(int column, int row, rtl::TDateTime value) {
    auto sheet = As<com::IDispatchObject>(ActiveSheet());
    // setString converts its argument with AsString, so the cell holds the date as text and not as
    // a number.
    As<com::IDispatchObject>(sheet->Call("GetCellByPosition", {column, row}))
        ->Call("SetString", {Variant(value)});
}

// values is indexed by column first, then by row, the reverse of what setDataArray takes. It must
// be a rectangle with at least one column and one row; the checks come before any call to the
// sheet, so bad input changes nothing.
void TOpenCalc::SetDataArray(int column, int row, const rtl::Variant& values) {
    if (values.Kind() != rtl::VariantKind::Array || values.AsArray().empty() ||
        values.AsArray()[0].Kind() != rtl::VariantKind::Array)
        throw EOfficeError("SetDataArray needs a two-dimensional array");
    const auto& cols = values.AsArray();
    std::size_t rows = cols[0].AsArray().size();
    for (const auto& c : cols)
        if (c.Kind() != rtl::VariantKind::Array || c.AsArray().size() != rows)
            throw EOfficeError("SetDataArray needs a two-dimensional array");
    if (rows == 0) throw EOfficeError("SetDataArray needs a two-dimensional array");
    // The edges of a range are inclusive, hence the - 1. Three columns of two values at column 1,
    // row 4 cover columns 1 to 3 and rows 4 to 5, that is B5:D6.
    int spanCols = static_cast<int>(cols.size()) - 1, spanRows = static_cast<int>(rows) - 1;
    auto sheet = As<com::IDispatchObject>(ActiveSheet());
    auto range = As<com::IDispatchObject>(
        sheet->Call("GetCellRangeByPosition", {column, row, column + spanCols, row + spanRows}));
    // The suite takes rows along the outer sequence.
    std::vector<Variant> byRow;
    byRow.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<Variant> line;
        line.reserve(cols.size());
        // Line r collects the r-th value of each column: {1,2}, {3,4}, {5,6} become {1,3,5} and
        // {2,4,6}. The equal lengths checked above keep the index r valid in each column.
        for (const auto& c : cols)
            line.push_back(c.AsArray()[r]);
        byRow.push_back(rtl::VarArrayOf(std::move(line)));
    }
    range->Call("SetDataArray", {rtl::VarArrayOf(std::move(byRow))});
}

// Also called by the destructor. If document_ was the last reference to a spreadsheet that is not
// closed, the CalcDoc destructor writes and opens it here. A second call finds empty variants and
// changes nothing.
void TOpenCalc::Disconnect() {
    document_ = Variant();
    desktop_ = Variant();
    serviceManager_ = Variant();
}

} // namespace office
