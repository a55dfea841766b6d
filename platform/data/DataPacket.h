#pragma once
// Data packets: the records of a dataset with their field descriptors and change log, as bytes.
//
// Two forms: the binary form of this system (docs/data-packet.md), used on the wire and in files,
// and the class library's XML datapacket (DATAPACKET / METADATA / FIELDS / FIELD / ROWDATA / ROW
// with RowState), read and written for files named ".xml". DecodePacket takes either (by its first
// bytes). A damaged, truncated or foreign packet raises EDatabaseError and never reads out of bounds.

#include "data/Cell.h"
#include "data/Fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

// Row states as stored (the class library's RowState numbers).
enum TRowState : std::uint8_t {
    rsUnmodified = 0,
    rsOriginal = 1, // original values of a modified row; its changed values follow as rsModified
    rsDeleted = 2,
    rsInserted = 4,
    rsModified = 8,
};

struct PacketRow {
    std::uint8_t state = rsUnmodified;
    CellRow cells;                      // one per field, in field order
    std::vector<std::uint8_t> assigned; // rsModified rows of a delta: 1 where a value is carried; empty = all
    std::uint64_t recordId = 0;         // deltas and error packets: the client's record
    int errorCode = 0;                  // error packets
    std::string errorMessage;
};

struct DataPacket {
    std::vector<TFieldDef> fields;
    std::vector<PacketRow> rows;
    std::vector<std::pair<std::string, std::string>> properties; // free name/value pairs
    // Rows a packet decoded into this one again fills before it makes new ones (a decode of fewer rows
    // puts the rest here); no part of the packet's content.
    std::vector<PacketRow> spareRows;
    // The bytes the field definitions were last decoded from, and the storages of the fields: a packet
    // decoded into again whose definitions come as the same bytes (the same query opened again) keeps
    // its fields as they are. Whoever changes the fields of a packet decoded into again clears
    // fieldsFrom. No part of the packet's content.
    std::string fieldsFrom;
    std::vector<TStorage> fieldStorages;
    const std::string* Property(std::string_view name) const;
    void SetProperty(std::string name, std::string value);
};

// Binary form.
std::string EncodePacket(const DataPacket& packet);
// The binary form of a packet of the fields and properties of header (its rows are not used) and of
// unchanged rows taken straight from records: row i is the cells of rows[i] at the positions columns
// gives, one per field. Saves copying every value into PacketRows first; the bytes are sized before they
// are written and come in the form a packet travels in (a byte-array variant's vector).
std::vector<std::uint8_t> EncodePacketOf(const DataPacket& header, const std::vector<const CellRow*>& rows,
                                         const std::vector<int>& columns);
// The binary form of a packet of unchanged rows written as the rows come, one at a time (a provider
// writing a statement's rows as they are stepped, without keeping them as records): the bytes are those
// EncodePacketOf makes of the same rows under the same header.
struct WrittenRows; // data/IProviderSupport.h

class PacketRowWriter {
public:
    // The rows of a result set of columns of these field types begin; rows written before are dropped.
    void Start(const std::vector<TFieldType>& types);
    // The next row: one cell per column, as the records of a dataset hold them.
    void Row(const CellRow& cells);
    std::size_t Rows() const { return rows_; }
    // The rows written since Start, as written.
    void CopyRows(WrittenRows& out) const;
    // Rows written before (CopyRows) after those written since Start; false, and nothing added, when
    // they were written for columns stored otherwise.
    bool AddRows(const WrittenRows& rows);
    // The packet: the fields and properties of header (its rows are not used) before the rows written.
    // False, and nothing written, when the header's fields are not stored as the columns were.
    bool Finish(const DataPacket& header, std::vector<std::uint8_t>& out);

private:
    std::vector<TStorage> storages_;
    std::vector<std::uint8_t> bytes_; // room for the header, then the rows
    std::size_t head_ = 0;
    std::size_t rows_ = 0;
};
DataPacket DecodeBinaryPacket(std::string_view bytes);
// The same into a packet that held another one: its field definitions keep the room of their texts.
void DecodeBinaryPacketInto(std::string_view bytes, DataPacket& packet);
// XML form (UTF-8).
std::string EncodeXmlPacket(const DataPacket& packet);
DataPacket DecodeXmlPacket(std::string_view text);
// Either form, told by the first bytes.
DataPacket DecodePacket(std::string_view bytes);
void DecodePacketInto(std::string_view bytes, DataPacket& packet);
bool IsBinaryPacket(std::string_view bytes);

} // namespace data
