// Word's documents made by Documents.Add and the suite's text documents loaded from HTML files.
#include "office/TextDocuments.h"

#include "office/Automation.h"
#include "office/AutomationSupport.h"
#include "office/HtmlPaste.h"
#include "office/Workbook.h"

#include "com/Dispatch.h"
#include "os/Paths.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"

#include <fstream>
#include <sstream>

namespace office::detail {
namespace {

using com::CallArgs;
using com::Dispatch;
using com::In;
using com::MethodTable;
using com::Optional;
using rtl::Variant;


// ReplaceBody falls back to this text and then searches it again, so it must keep both the opening
// and the closing body tag. Without the opening tag that retry would never end.
const char* const kEmptyDocument =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n</body></html>\n";

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode here and in WriteFile keeps line ends and encoded letters byte for byte, so a
    // document survives being read, edited and written back.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EOfficeError("Cannot read the document " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // Truncation matters when the new text is shorter than the old: otherwise the tail of the
    // previous document would remain after it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw EOfficeError("Cannot write the document " + file.string());
}

// A plain text as the body of a paragraph: lines end in <br>.
std::string EscapeText(const std::string& text) {
    // Markup characters are replaced so that text cannot turn into tags. A CR is dropped and the
    // LF alone makes the break, so a Windows line end gives one <br>: "a<b\r\nc" becomes
    // "a&lt;b<br>\nc".
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '\n') out += "<br>\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// The body of a pasted HTML document or fragment (what lies between <body> and </body>, or all).
std::string BodyOf(const std::string& html) {
    std::string lower = rtl::AnsiLowerCase(html);
    // The search stops at "<body" without the bracket because the tag may carry attributes; the
    // text then starts after the next ">". For "<body>Hi</body>" the bracket is at 5, start is 6,
    // end is 8, and "Hi" is returned. With no complete opening tag the text starts at 0, and with
    // no closing tag after the start it runs to the end.
    std::size_t open = lower.find("<body");
    std::size_t start = open == std::string::npos ? 0 : lower.find('>', open);
    start = start == std::string::npos ? 0 : (open == std::string::npos ? 0 : start + 1);
    std::size_t end = lower.rfind("</body>");
    if (end == std::string::npos || end < start) end = html.size();
    return html.substr(start, end - start);
}

// Where the body of a document file ends: new content goes there.
std::size_t BodyEnd(const std::string& doc) {
    // The last closing tag is taken, and a file without one is extended at its very end.
    std::size_t end = rtl::AnsiLowerCase(doc).rfind("</body>");
    return end == std::string::npos ? doc.size() : end;
}

// The fragment goes just before the closing tag, so repeated calls leave their fragments in call
// order. The whole file is read and rewritten each time.
void AppendToBody(const std::filesystem::path& file, const std::string& fragment) {
    std::string doc = ReadFile(file);
    doc.insert(BodyEnd(doc), fragment + "\n");
    WriteFile(file, doc);
}

void ReplaceBody(const std::filesystem::path& file, const std::string& fragment) {
    std::string doc = ReadFile(file);
    std::string lower = rtl::AnsiLowerCase(doc);
    std::size_t open = lower.find("<body");
    std::size_t start = open == std::string::npos ? std::string::npos : lower.find('>', open);
    // A file with no complete opening body tag is first overwritten with the empty document, head
    // included. The second call then finds the tag, so the recursion is one level deep.
    if (start == std::string::npos) {
        WriteFile(file, kEmptyDocument);
        return ReplaceBody(file, fragment);
    }
    // Steps past the ">" so that the opening tag and its attributes are kept.
    ++start;
    doc.replace(start, BodyEnd(doc) - start, "\n" + fragment + "\n");
    WriteFile(file, doc);
}

// Holds just the path. Each call reads or rewrites the file itself, so several ranges over one
// file see each other's changes at once.
class WordRange : public Dispatch {
public:
    explicit WordRange(std::filesystem::path file) : file_(std::move(file)) {}
    std::filesystem::path file_;
    const MethodTable& Methods() const override {
        using R = WordRange;
        // One table is built on first use and shared by all instances; the handlers therefore get
        // the object as a parameter and capture nothing of it.
        static const MethodTable t =
            MethodTable::Builder("Range")
                .Method("Paste", {}, H<R>([](R& o, CallArgs&) {
                            const vcl::TClipboard& clip = vcl::Clipboard();
                            // HTML wins when the clipboard offers both forms, as it keeps the
                            // formatting; plain text has to be escaped and wrapped in a paragraph
                            // first.
                            if (clip.HasHtml()) AppendToBody(o.file_, BodyOf(clip.AsHtml()));
                            else if (clip.HasText()) AppendToBody(o.file_, "<p>" + EscapeText(clip.AsText()) + "</p>");
                            else throw EOfficeError("This method or property is not available because the Clipboard is empty or not valid.");
                        }))
                .Property("Text", H<R>([](R& o, CallArgs& a) { a.SetResult(HtmlToText(BodyOf(ReadFile(o.file_)))); }),
                          H<R>([](R& o, CallArgs& a) {
                              ReplaceBody(o.file_, "<p>" + EscapeText(a.Value().AsString()) + "</p>");
                          }))
                .Method("InsertAfter", {In("Text")}, H<R>([](R& o, CallArgs& a) {
                            AppendToBody(o.file_, "<p>" + EscapeText(a[0].AsString()) + "</p>");
                        }))
                .Build();
        return t;
    }
};

// The state of a suite document: handed to the desktop when nobody closed it.
struct TextDoc {
    // storeAsURL points this at the new file, and every later read, write or handover follows it.
    std::filesystem::path file;
    bool closed = false;
    ~TextDoc() {
        // close and dispose set the flag, which does nothing but suppress the handover; it does
        // not delete the file.
        if (closed) return;
        // An exception leaving a destructor ends the program, so a failure to show the file is
        // swallowed.
        try {
            ShowFile(file);
        } catch (...) {
            // Nothing to report to at this point.
        }
    }
};

class SuiteText : public Dispatch {
public:
    explicit SuiteText(std::shared_ptr<TextDoc> d) : doc_(std::move(d)) {}
    std::shared_ptr<TextDoc> doc_;
    const MethodTable& Methods() const override {
        using T = SuiteText;
        static const MethodTable t =
            MethodTable::Builder("XText")
                .Method("getString", {}, H<T>([](T& o, CallArgs& a) {
                            // Reads the file anew at each call, so it returns what the last
                            // setString wrote, even through another text object.
                            std::string text = HtmlToText(BodyOf(ReadFile(o.doc_->file)));
                            a.SetResult(text);
                        }))
                .Method("setString", {In("aString")}, H<T>([](T& o, CallArgs& a) {
                            ReplaceBody(o.doc_->file, "<p>" + EscapeText(a[0].AsString()) + "</p>");
                        }))
                .Build();
        return t;
    }
};

class SuiteTextDocument : public Dispatch {
public:
    explicit SuiteTextDocument(std::shared_ptr<TextDoc> d) : doc_(std::move(d)) {}
    std::shared_ptr<TextDoc> doc_;
    const MethodTable& Methods() const override {
        using D = SuiteTextDocument;
        // Copies the current file over the target and returns the target's path. storeToURL
        // ignores that path and goes on with the old file, while storeAsURL adopts it. As
        // setString writes straight to disk, the copy already holds all edits, and plain store has
        // nothing left to do.
        auto store = [](D& o, CallArgs& a) {
            auto target = FileOfUrl(a[0].AsString());
            std::filesystem::copy_file(o.doc_->file, target, std::filesystem::copy_options::overwrite_existing);
            return target;
        };
        // The table outlives this call, so the handlers capture the store lambda by copy; a
        // reference would dangle after the first return.
        static const MethodTable t =
            MethodTable::Builder("XTextDocument")
                .Method("getText", {}, H<D>([](D& o, CallArgs& a) { a.SetResult(Make<SuiteText>("com.sun.star", o.doc_)); }))
                .Method("getURL", {}, H<D>([](D& o, CallArgs& a) {
                            a.SetResult("file://" + o.doc_->file.string());
                        }))
                .Method("storeToURL", {In("sURL"), Optional(In("lArguments"))},
                        H<D>([store](D& o, CallArgs& a) { store(o, a); }))
                .Method("storeAsURL", {In("sURL"), Optional(In("lArguments"))},
                        H<D>([store](D& o, CallArgs& a) { o.doc_->file = store(o, a); }))
                .Method("store", {}, H<D>([](D&, CallArgs&) {}))
                .Method("close", {Optional(In("DeliverOwnership"))},
                        H<D>([](D& o, CallArgs&) { o.doc_->closed = true; }))
                .Method("dispose", {}, H<D>([](D& o, CallArgs&) { o.doc_->closed = true; }))
                .Build();
        return t;
    }
};

class PropertyValue : public Dispatch {
public:
    std::string name_;
    Variant value_;
    const MethodTable& Methods() const override {
        using P = PropertyValue;
        static const MethodTable t =
            MethodTable::Builder("PropertyValue")
                .Property("Name", H<P>([](P& o, CallArgs& a) { a.SetResult(o.name_); }),
                          H<P>([](P& o, CallArgs& a) { o.name_ = a.Value().AsString(); }))
                .Property("Value", H<P>([](P& o, CallArgs& a) { a.SetResult(o.value_); }),
                          H<P>([](P& o, CallArgs& a) { o.value_ = a.Value(); }))
                .Build();
        return t;
    }
};

} // namespace

std::filesystem::path NewHtmlDocument() {
    // The shown folder is mapped to a local path and created when absent, because opening a file
    // for writing does not create its directories.
    auto folder = os::MapPath(ShownFolder());
    std::filesystem::create_directories(folder);
    std::filesystem::path file;
    // Takes the lowest free number: with documents 1 and 3 present the new one is 2. The file is
    // written before returning, so the next call finds that name taken.
    for (int i = 1;; ++i) {
        file = folder / ("Документ" + std::to_string(i) + ".htm");
        if (!std::filesystem::exists(file)) break;
    }
    WriteFile(file, kEmptyDocument);
    return file;
}

Variant MakeWordRange(const std::filesystem::path& file) {
    return Make<WordRange>("Microsoft Word", file);
}

Variant MakeSuiteTextDocument(const std::filesystem::path& file) {
    auto doc = std::make_shared<TextDoc>();
    doc->file = file;
    return Make<SuiteTextDocument>("com.sun.star", doc);
}

Variant MakePropertyValue() {
    return Make<PropertyValue>("com.sun.star");
}

std::string FilterNameOf(const Variant& arguments) {
    // A call without an argument list is normal and counts as having no filter.
    if (!arguments.IsArray() || arguments.Kind() != rtl::VariantKind::Array) return std::string();
    for (const Variant& item : arguments.AsArray()) {
        if (item.Kind() != rtl::VariantKind::Dispatch) continue;
        // Names and values are read through the automation interface, not by casting to
        // PropertyValue, so another object with these two properties works too. The first match
        // wins.
        auto object = std::dynamic_pointer_cast<com::IDispatchObject>(item.AsDispatch());
        if (!object) continue;
        if (rtl::SameText(object->Get("Name").AsString(), "FilterName")) return object->Get("Value").AsString();
    }
    return std::string();
}

bool IsTextLoad(const std::filesystem::path& file, const std::string& filterName) {
    static const char* const writerFilters[] = {"MS Word 97", "MS Word 2007 XML", "writer8", "HTML (StarWriter)",
                                                "writerweb8_writer", "HTML", "Rich Text Format", "Text"};
    for (const char* f : writerFilters)
        if (rtl::SameText(filterName, f)) return true;
    // A filter that is given but not listed settles the matter, even for an HTML file. Only an
    // empty filter lets the extension decide: "A.HTM" without a filter is a text document.
    if (!filterName.empty()) return false;
    std::string ext = rtl::AnsiLowerCase(file.extension().string());
    return ext == ".htm" || ext == ".html";
}

} // namespace office::detail
