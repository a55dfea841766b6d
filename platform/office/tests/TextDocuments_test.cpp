// "в Word" and "в OpenOffice" of the document view: the files they leave are opened by LibreOffice.
#include "Fixtures.h"
#include "office/Automation.h"

#include "com/ClassRegistry.h"
#include "os/Paths.h"
#include "rtl/Variant.h"
#include "vcl/Clipbrd.h"

#include "readers/Readers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace office;
using office::test::Obj;
using rtl::Variant;

namespace {

// Reads in binary mode, so the bytes come back unchanged. A file that cannot be opened gives an
// empty string, which then fails the searches made in it.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* const kTable = "<table><tr><td>Барсик</td><td>1250,50</td></tr><tr><td>Мурка</td><td>300</td></tr></table>";

} // namespace

TEST(TextDocuments, WordPastesTheCopiedHtmlAndTheSuiteOpensAnHtmlFileAsAWordProcessorDocument) {
    office::test::Desk desk;
    // The two forms differ on purpose: only the HTML has the heading tag and the second table row,
    // so finding "<h3>" in the saved file shows that the HTML was pasted and not the plain text.
    vcl::Clipboard().SetAsHtml(std::string("<html><body><h3>Рекомендации</h3>") + kTable + "</body></html>",
                               "Рекомендации\nБарсик\t1250,50");

    // Word: Documents.Add, Range.Paste, Visible.
    std::filesystem::path wordFile;
    {
        auto word = com::CreateOleObject("Word.Application");
        auto docs = Obj(word->Get("Documents"));
        docs->Call("Add");
        EXPECT_EQ(docs->Get("Count").AsInteger(), 1);
        // Item counts from 1, so this is the document just added.
        auto range = Obj(Obj(docs->Get("Item", {1}))->Get("Range"));
        range->Call("Paste");
        EXPECT_NE(range->Get("Text").AsString().find("Барсик\t1250,50"), std::string::npos)
            << range->Get("Text").AsString();
        EXPECT_TRUE(desk.opened.empty()) << "shown only once Word is visible";
        word->Put("Visible", true);
        ASSERT_EQ(desk.opened.size(), 1u);
        // Copied out of the block because the conversion at the end needs the path after this Word
        // object is gone.
        wordFile = desk.opened[0];
    }
    const std::string wordHtml = ReadText(wordFile);
    EXPECT_NE(wordHtml.find("<h3>Рекомендации</h3>"), std::string::npos) << wordHtml;
    EXPECT_NE(wordHtml.find("<td>Барсик</td>"), std::string::npos);
    // The clipboard is shared by the whole process; without clearing it the second Word would
    // paste the same page again and not throw.
    vcl::Clipboard().Clear();
    {
        auto word = com::CreateOleObject("Word.Application");
        auto range = Obj(Obj(Obj(word->Get("Documents"))->Call("Add"))->Get("Range"));
        EXPECT_THROW(range->Call("Paste"), rtl::Exception) << "an empty clipboard fails the paste";
    }

    // The suite: the page written to "C:\corvalt\1.htm" and loaded with the filter "MS Word 97".
    const auto page = os::MapPath("C:\\corvalt\\1.htm");
    std::filesystem::create_directories(page.parent_path());
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before the suite loads it.
    std::ofstream(page, std::ios::binary) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                          << kTable << "</body></html>";
    // Counted afresh here, so the check below measures this block alone, whatever the Word steps
    // above have shown.
    std::size_t shownBefore = desk.opened.size();
    {
        auto manager = com::CreateOleObject("com.sun.star.ServiceManager");
        auto desktop = Obj(manager->Call("createInstance", {"com.sun.star.frame.Desktop"}));
        auto filter = Obj(manager->Call("Bridge_GetStruct", {"com.sun.star.beans.PropertyValue"}));
        filter->Put("Name", "FilterName");
        filter->Put("Value", "MS Word 97");
        // Load arguments are an array of property structs, so even a single filter is wrapped in
        // an array of one.
        Variant args = rtl::VarArrayOf({Variant(std::static_pointer_cast<rtl::IUnknownObject>(filter))});
        Variant doc = desktop->Call("loadComponentFromURL", {"file:///C:\\corvalt\\1.htm", "_blank", 0, args});
        ASSERT_FALSE(doc.IsEmpty());
        auto text = Obj(Obj(doc)->Call("getText"));
        // In the plain text of the document the cells of a table row are separated by a tab.
        EXPECT_NE(text->Call("getString").AsString().find("Мурка\t300"), std::string::npos);
    }
    ASSERT_EQ(desk.opened.size(), shownBefore + 1) << "the document not closed is shown";
    EXPECT_EQ(desk.LastOpenedFile(), page);

    // LibreOffice opens both files as text documents.
    CORVALT_REQUIRE_PROGRAM("soffice");
    const auto out = desk.dir.path / "converted";
    for (const auto& source : {wordFile, page}) {
        const auto r = ::test::Soffice(source, "odt:writerweb8_writer", out);
        // The converted file takes the stem of its source: 1.htm becomes 1.odt.
        const auto odt = out / (source.stem().string() + ".odt");
        ASSERT_TRUE(std::filesystem::exists(odt)) << r.out << r.err;
        // An .odt is a zip archive, and unzip -p prints the entry to standard output. Finding
        // "table:table" in it shows that LibreOffice understood the markup as a table and did not
        // keep just its words.
        const std::string content = ::test::Run({"unzip", "-p", odt.string(), "content.xml"}).out;
        EXPECT_NE(content.find("Барсик"), std::string::npos) << source;
        EXPECT_NE(content.find("table:table"), std::string::npos) << source;
    }
}
