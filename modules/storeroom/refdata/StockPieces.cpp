// The grid columns from funclib and the write-off quantity dialog (StockPieces.h).

#include "modules/storeroom/refdata/StockPieces.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"

#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "rtl/Streams.h"
#include "vcl/ComponentStream.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

namespace {

using TGetGridColumns = void (*)(common::Text table, common::Server server, rtl::TStream* stream);

// Fills a grid's columns from a component stream written by a function of funclib, and builds the
// write-off quantity dialog. LoadGridColumns finds the function, lets it write into memory, parses
// the bytes into a node and checks that node before it touches the grid. The dialog only reads its
// form file and keeps pointers to the controls.
void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

} // namespace

void LoadGridColumns(const std::string& table, remote::TCustomRemoteServer* server, vcl::TDBGridEh& grid) {
    auto lib = common::TModuleLibrary::Open("funclib", false);
    if (!lib) {
        ErrorBox("Библиотека funclib.dll не найдена!.");
        return;
    }
    TGetGridColumns get = nullptr;
    try {
        get = lib->Function<TGetGridColumns>("GetGridColumns", false);
    } catch (const std::exception&) {
        // A lookup that throws ends here without a message and with the grid unchanged; a null
        // result gets the message below.
        return;
    }
    if (!get) {
        ErrorBox("Функция GetGridColumns отсутствует!.");
        return;
    }
    try {
        rtl::TMemoryStream stream;
        const std::string name = common::ToEntryText(table);
        get(name.c_str(), server, &stream);
        // Copied by its size and not as a C string, because a binary component stream can hold
        // zero bytes.
        const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
        const vcl::TStreamNode node = vcl::ReadBinaryStream(bytes);
        if (!rtl::SameText(node.ClassName, "TDBGridEh"))
            throw vcl::EReadError("Class " + node.ClassName + " may not be created here");
        // nothing but the grid's own properties and columns: refused before the grid changes
        if (!node.Children.empty())
            throw vcl::EReadError("Class " + node.Children.front().ClassName + " may not be created here");
        static const std::vector<std::string> nothingBelow;
        vcl::TReadOptions options;
        options.AllowedClasses = &nothingBelow;
        options.SkipUnknownProperties = true;
        // No column can stay frozen while the columns are cleared and read anew, so the count is
        // set to 0 here and put back once the new ones exist.
        const int frozen = grid.FrozenCols();
        grid.SetFrozenCols(0);
        // The stream can carry a name of its own for the grid; the old one is restored after
        // reading, so that lookups by name still find it.
        const std::string gridName = grid.Name();
        grid.ClearColumns();
        vcl::ReadComponent(node, &grid, options);
        grid.SetName(gridName);
        grid.SetColor(vcl::clBtnFace);
        for (int i = 0; i < grid.ColumnsCollection().Count(); ++i) {
            vcl::TColumnEh& column = grid.Columns(i);
            column.SetColor(vcl::clWindow);
            column.SetWordWrap(true);
        }
        grid.SetFrozenCols(frozen);
    } catch (const std::exception&) {
        ErrorBox("Ошибка.");
    }
}

Tfrm_spis::Tfrm_spis(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfrm_spis.vfm");
    using vcl::FindAs;
    lbAvailable = FindAs<vcl::TLabel>(*this, "lbAvailable");
    edCount = FindAs<vcl::TDBEdit>(*this, "edCount");
    edUnit = FindAs<vcl::TDBEdit>(*this, "edUnit");
    btnOk = FindAs<vcl::TButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TButton>(*this, "btnCancel");
    // Comes last, when the control pointers above are already set.
    DoCreate();
}

Tfrm_spis::~Tfrm_spis() = default;

} // namespace storeroom
