#pragma once
// Test fixtures: temporary folders, a recording desktop handler and small hand-made workbook files.

#include "office/Workbook.h"

#include "com/Dispatch.h"
#include "os/Paths.h"
#include "os/Process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace office::test {

struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
};

// A data root in a temporary folder and a desktop handler that records what it is asked to open.
struct Desk {
    TempDir dir;
    os::ScopedDataRoot root{dir.path};
    std::vector<std::string> opened;
    os::DesktopHandler previous;
    Desk();
    ~Desk();
    // The native path of the last file handed to the desktop.
    std::filesystem::path LastOpenedFile() const;
};

com::DispatchPtr Obj(const rtl::Variant& v);

// A BIFF8 workbook in a compound file: one sheet with shared strings and numbers, made here because no
// spreadsheet program is installed to save one. cells: row/col from 0; a text or a number.
struct XlsCell {
    int row, col;
    rtl::Variant value;
};
void WriteXls(const std::filesystem::path& file, const std::string& sheetName,
              const std::vector<XlsCell>& cells);

// A hand-written .xlsx with shared strings, a date format and a merge (parts as other programs write them).
void WriteForeignXlsx(const std::filesystem::path& file);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

} // namespace office::test
