#pragma once
// TTableInfoSee: a document kind's definition file (".kds"): the kind row, its page tree with the
// stored layouts, its field descriptions and its layout elements, one after the other, each an Int32
// little-endian byte count followed by a data packet in this system's binary form (docs/data-packet.md)
// with the columns of KindFileColumns in that order. Keys travel as they are.
//
// ExportKind reads the four parts of KindCode (one statement for the kind row, the recursive page
// tree, one statement per page, the descriptions, the elements) and fills FileBuffer; a text longer than
// its column's width is refused (nothing is cut), and a code without a kind row gives one all-NULL row.
//
// ImportKind checks the whole file before it writes anything (ReadKindFile: four sections within the
// file and nothing after them, packets with exactly the expected columns, one kind row with a code,
// descriptions and elements of that code only, the pages one tree under the file's root; a root that is
// another kind's page root is refused). Then, as the kind's catalogue always did: the page tree under the
// root is removed, each page is inserted by itself (a refused page is listed and the import goes on), the
// kind row is updated or added (its five monitoring switches are not written), and the descriptions and
// elements of the kind are replaced (each row by itself; refused rows are listed). Refused() names what
// the server refused; the caller shows it.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

struct TKindColumn {
    const char* Name;
    enum Kind { Text, Integer, Boolean, Blob } Type;
    int Size; // characters of a text; a blob's declared size
};
// The columns of section 0 (kind row), 1 (pages), 2 (descriptions) and 3 (elements), in file order.
const std::vector<TKindColumn>& KindFileColumns(int section);

// The four parts of a kind file, read and checked (the checks above that need no database).
struct TKindFile {
    std::array<std::shared_ptr<data::TClientDataSet>, 4> Sections;
    std::string KindCode, RootPageId;
};
// Raises rtl::Exception with the reason for a file that fails a check.
TKindFile ReadKindFile(std::string_view bytes);

class TTableInfoSee {
public:
    explicit TTableInfoSee(remote::TCustomRemoteServer* server);
    ~TTableInfoSee();

    std::string KindCode;
    std::string RootPageId;
    std::string FileBuffer;

    void ExportKind();
    void ImportKind();
    const std::vector<std::string>& Refused() const { return refused_; }

private:
    std::vector<std::string> PageIds(const std::string& root, bool descending);

    std::unique_ptr<common::TmySQL_Work> work_;
    std::vector<std::string> refused_;
};

} // namespace formsmith
