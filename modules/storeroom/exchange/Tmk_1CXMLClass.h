#pragma once
// The supplier e-invoice reader: a delivery document in the tax service's XML layouts (the delivery note
// "СвДокПТПрКроме", version 1; the invoice table "ТаблСчФакт" with "ДатаСчФ", version 2, or "ДатаДок",
// version 3), alone or inside a ZIP container whose description "meta.xml" names the main file. It gives
// the header (supplier, tax numbers, number and date) and the table of positions, and keeps a log of every
// step, newest line first.
//
// Outside input is read defensively: a file or a container entry larger than the limits, a document with
// a DOCTYPE (and so any entity or external reference), malformed XML or a value the table cannot hold stop
// the read with the reader's error and leave Loaded false. Container entry names are only compared with
// the names asked for; nothing is extracted to disk.

#include "vcl/Classes.h"

#include "rtl/DateTime.h"
#include "rtl/Exception.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
}
namespace vcl {
class TOpenDialog;
class TCustomMemo;
} // namespace vcl
namespace xml {
class Document;
class Node;
} // namespace xml

namespace storeroom {

// The reader's own error: what stops a read.
class EInvoiceReadError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Size limits of what is read from outside.
struct InvoiceReadLimits {
    std::int64_t maxFileSize = 32LL << 20;      // one XML file or one container file
    std::int64_t maxEntrySize = 32LL << 20;     // one entry of a container
    std::int64_t maxContainerTotal = 64LL << 20; // every entry read from one container
    std::size_t maxContainerEntries = 1000;
    int maxPositions = 100000;
};

enum class TmkXMLDataType { String, Integer, Float, Currency };

// One attribute of a position element and the column of Positions that keeps it.
class TmkXMLParametr {
public:
    std::string AttrName;
    std::string FieldName; // "" or "___": stores nothing
    bool Active = false;
    TmkXMLDataType DataType = TmkXMLDataType::String;
};

// The attribute-to-column map of a layout, in order; changes are reported through OnChange.
class TmkXMLParametrs {
public:
    std::function<void()> OnChange;
    TmkXMLParametr& Add(std::string attr, std::string field, bool active, TmkXMLDataType type);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const TmkXMLParametr& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The map of the delivery note layout (version 1) and of the invoice table layouts (versions 2, 3).
    void SetVersion1();
    void SetVersion2();

private:
    std::vector<TmkXMLParametr> items_;
};

class Tmk_1CXMLClass : public vcl::TComponent {
public:
    explicit Tmk_1CXMLClass(vcl::TComponent* owner);
    ~Tmk_1CXMLClass() override;

    TmkXMLParametrs Parametrs;
    vcl::TOpenDialog* OpenDialog;
    std::string LogFileName; // Windows path; empty: the log stays in memory
    rtl::TDateTime DocDate;
    std::string SupplierName;
    std::string SupplierINN;
    std::string DocNumber;
    std::string SupplierKPP;
    bool Loaded = false;
    std::string MainFileName;
    int FormatVersion = 0;
    std::deque<std::string> LogLines; // newest first
    std::unique_ptr<xml::Document> MainDocument;
    std::unique_ptr<xml::Document> ContainerDocument;
    std::unique_ptr<data::TClientDataSet> Positions;
    vcl::TCustomMemo* LogView = nullptr; // not owned
    InvoiceReadLimits Limits;

    void SetLogFileName(const std::string& name) { LogFileName = name; }
    // Stores the path with every "/" turned into "\".
    void SetMainFileName(const std::string& path);
    void CreatePositionsDataSet();

    // The dialogs' reads: a ZIP container, or one XML file; the result in Loaded.
    void OpenZipContainer();
    void OpenXMLFile();

    // The same reads from bytes (no dialog, no box): true when a document was parsed. A failure leaves
    // Loaded false and its text in LastError.
    bool ReadContainer(const std::vector<std::uint8_t>& bytes);
    bool ReadXML(std::string_view bytes);
    // The stock's own exchange file (a document exported by the documents grid, root "stockdocument"):
    // the header from its attributes (nb, dt "dd.mm.yyyy", supplier, inn, kpp) and a position a "line"
    // (n, name, unit, count to the nearest whole number with halves to the even one, price, sum, tax,
    // gtin, product_code); the same limits, the same refusal of a DOCTYPE, a bad number, date or
    // duplicate line failing the read.
    bool ReadOwnFormat(std::string_view bytes);
    std::string LastError;

    // Loads MainDocument from the bytes of a document (limits and DOCTYPE checked); EInvoiceReadError.
    void LoadMainDocument(std::string_view bytes);
    // Reads the container description and the main file it names into MainDocument; EInvoiceReadError.
    void LoadContainer(const std::vector<std::uint8_t>& bytes);
    // Parses MainDocument into the header and Positions; raises on a fatal error.
    void ParseDocument();

    // A line at the top of the log; LogView shows the log again (during a parse: once, at its end).
    void AddLog(const std::string& text);
    // Writes LogLines to LogFileName, replacing the file; a failure shows its text in an error box.
    void SaveLog();
    std::string LogText() const;

    // "Имя.ZIP" and "имя.zip" alike.
    static bool HasZipExtension(const std::string& fileName);
    // Latin capitals A to Z made small, every other character kept.
    static std::string LatinLower(std::string_view s);

private:
    void StoreValue(const TmkXMLParametr& p, const xml::Node& position, bool logAbsent);
    void ReadSupplier();
    void ParseBody();
    void ShowLogView();
    bool quiet_ = false; // reads from bytes show no box
    bool parsing_ = false;
};

} // namespace storeroom
