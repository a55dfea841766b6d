// The stand-in of the outside grid-layout library `funclib` (libfunclib.so). One export:
//
//   GetGridColumns(table, server, stream)
//     writes into the stream the binary component stream ("TPF0") of a TDBGridEh that carries only its
//     column collection: the layout kept for the table in "C:\CORVALT\CLIENT\COLUMNS\<table>.txt" (the
//     text form of such a grid, under the data root), else the one built in for the stock's tables
//     (SVC_MATERIALS, AA_F_REALOST, AA_D_POSTAVLIST, AA_D_PRICHLIST), else an empty collection. A table
//     name is letters, digits and "_" only (at most 128); any other name gets the empty collection, so a
//     name never reaches a path. A kept file whose root is not a grid counts as missing. The server is
//     not used.

#include "common/entry/ModuleEntry.h"

#include "os/Paths.h"
#include "rtl/Streams.h"
#include "vcl/ComponentStream.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr const char* kGridClass = "TDBGridEh";

bool IsTableName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The built-in layouts in the text form.
const std::map<std::string, std::string>& BuiltIn() {
    static const std::map<std::string, std::string> layouts{
        {"SVC_MATERIALS", R"(object Columns: TDBGridEh
  Columns = <
    item
      FieldName = 'SGS'
      Width = 24
      Title.Caption = ' '
    end
    item
      FieldName = 'NameMaterial'
      Width = 360
      Title.Caption = 'Наименование'
      Title.TitleButton = True
    end
    item
      FieldName = 'ShortOpisanie'
      Width = 260
      Title.Caption = 'Краткое описание'
    end>
end
)"},
        {"AA_F_REALOST", R"(object Columns: TDBGridEh
  Columns = <
    item
      FieldName = 'NameMaterial'
      Width = 300
      Title.Caption = 'Материал'
      Title.TitleButton = True
    end
    item
      FieldName = 'N_E'
      Width = 100
      Title.Caption = 'Ед. изм.'
    end
    item
      FieldName = 'OST_MIN'
      Width = 110
      Title.Caption = 'Минимальный остаток'
    end
    item
      FieldName = 'KOF'
      Width = 80
      Title.Caption = 'Коэффициент'
    end>
end
)"},
        {"AA_D_POSTAVLIST", R"(object Columns: TDBGridEh
  Columns = <
    item
      FieldName = 'N_POSTAV'
      Width = 200
      Title.Caption = 'Краткое наименование'
      Title.TitleButton = True
    end
    item
      FieldName = 'N_POSTAV_L'
      Width = 260
      Title.Caption = 'Полное наименование'
    end
    item
      FieldName = 'INN'
      Width = 110
      Title.Caption = 'ИНН'
    end
    item
      FieldName = 'KPP'
      Width = 100
      Title.Caption = 'КПП'
    end
    item
      FieldName = 'AdressUr'
      Width = 240
      Title.Caption = 'Адрес юр.'
    end>
end
)"},
        {"AA_D_PRICHLIST", R"(object Columns: TDBGridEh
  Columns = <
    item
      FieldName = 'N_PRICH'
      Width = 360
      Title.Caption = 'Причина списания'
      Title.TitleButton = True
    end>
end
)"},
    };
    return layouts;
}

constexpr const char* kEmpty = "object Columns: TDBGridEh\nend\n";

std::string KeptLayout(const std::string& table) {
    const auto path = os::MapPath("C:\\CORVALT\\CLIENT\\COLUMNS\\" + table + ".txt");
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The binary form of a layout text whose root is a grid; empty when it is anything else.
std::string GridBinary(const std::string& text) {
    if (text.empty()) return {};
    try {
        const vcl::TStreamNode node = vcl::ReadTextStream(text);
        if (Upper(node.ClassName) != Upper(kGridClass)) return {};
        return vcl::WriteBinaryStream(node);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

CORVALT_MODULE_ENTRY void GetGridColumns(common::Text table, common::Server, rtl::TStream* stream) {
    if (!stream) return;
    const std::string name = common::EntryText(table);
    std::string binary;
    if (IsTableName(name)) {
        binary = GridBinary(KeptLayout(name));
        if (binary.empty()) {
            const auto found = BuiltIn().find(Upper(name));
            if (found != BuiltIn().end()) binary = GridBinary(found->second);
        }
    }
    if (binary.empty()) binary = GridBinary(kEmpty);
    stream->WriteBuffer(binary.data(), static_cast<std::int64_t>(binary.size()));
}
