#pragma once
// Text documents of the office automation (private to platform/office): Word documents made by
// Documents.Add and the suite's text documents loaded from HTML. Both are HTML files: a Word document
// lives in the shown-documents folder, a suite document is the file it was loaded from.

#include "rtl/Variant.h"

#include <filesystem>
#include <string>

namespace office::detail {

// "file://localhost/C:/a%20b.htm", "file:///home/x.htm" -> a path (Suite.cpp).
std::filesystem::path FileOfUrl(const std::string& url);
// An empty HTML document at a new name in the shown folder ("Документ1.htm", ...).
std::filesystem::path NewHtmlDocument();
// Word's Range over a document file: Paste (the clipboard's HTML, else its text, appended to the
// body), Text (read and written), InsertAfter.
rtl::Variant MakeWordRange(const std::filesystem::path& file);
// The suite's text document over an HTML file: getText().getString()/setString, storeToURL,
// storeAsURL, close. A document not closed is handed to the desktop when its last reference goes.
rtl::Variant MakeSuiteTextDocument(const std::filesystem::path& file);
// The suite's property value struct (Name, Value).
rtl::Variant MakePropertyValue();
// The "FilterName" among loadComponentFromURL's arguments (empty when none).
std::string FilterNameOf(const rtl::Variant& arguments);
// Whether a load opens a text document: a word-processor filter, or an HTML file without a filter.
bool IsTextLoad(const std::filesystem::path& file, const std::string& filterName);

} // namespace office::detail
