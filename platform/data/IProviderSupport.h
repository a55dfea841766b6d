#pragma once
// IProviderSupport: what a provider needs of its dataset beyond records, so that it can run command
// text from the client and resolve deltas. TADOQuery implements it on a database connection.

#include "data/Cell.h"
#include "data/FieldTypes.h"
#include "data/TParams.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace data {

// Rows as a packet's bytes hold them, written for columns stored as storages say: a stream that wrote
// them takes them again in place of their cells.
struct WrittenRows {
    std::vector<TStorage> storages;
    std::vector<std::uint8_t> bytes;
    std::size_t count = 0;
};

// The rows of a dataset's statement as the statement runs, for a provider that writes them straight into
// a packet instead of keeping them as records.
class IRowStream {
public:
    virtual ~IRowStream();
    // A result set begins, of columns of these field types; the rows of a set before it no longer count
    // (a dataset keeps its statement's last set).
    virtual void OnResultSet(const std::vector<TFieldType>& types) = 0;
    // Its next row, a cell per column.
    virtual void OnRow(const CellRow& cells) = 0;
    // Whether the stream writes its rows in a form it can take again (Written, OnWrittenRows).
    virtual bool TakesWrittenRows() const;
    // The rows of the result set begun last, as written so far (nullptr when the stream keeps no form).
    virtual std::shared_ptr<const WrittenRows> Written() const;
    // Rows it wrote before (Written) in place of their cells, after OnResultSet; false, and nothing
    // taken, when its columns are stored otherwise.
    virtual bool OnWrittenRows(const WrittenRows& rows);
};

class IProviderSupport {
public:
    virtual ~IProviderSupport();
    // The statement the dataset opens; replaced by the client's command text when allowed.
    virtual void PSSetCommandText(const std::string& commandText) = 0;
    // (the text lives until the command text is set again)
    virtual const std::string& PSGetCommandText() const = 0;
    virtual TParams PSGetParams() const = 0;
    virtual void PSSetParams(const TParams& params) = 0;
    // Runs the statement as a batch without a result set; output parameters land in PSGetParams.
    virtual void PSExecute() = 0;
    // Runs a statement with :name parameters; returns the rows affected.
    virtual int PSExecuteStatement(const std::string& sql, const TParams& params) = 0;
    // The base table of the statement (the first table of its FROM), empty when there is none.
    virtual std::string PSGetTableName() const = 0;
    // The primary-key columns of a table from the catalog; empty when it has none.
    // The answer lives until the next call of PSGetKeyFields on this dataset.
    virtual const std::vector<std::string>& PSGetKeyFields(const std::string& tableName) = 0;
    // Opens the dataset with its fields and no records, the rows of its statement going to rows as the
    // statement runs. False when the dataset cannot, and then nothing ran.
    virtual bool PSOpenStreaming(IRowStream& rows) {
        (void)rows;
        return false;
    }
    virtual void PSStartTransaction() = 0;
    virtual void PSEndTransaction(bool commit) = 0;
    virtual bool PSInTransaction() const = 0;
};

} // namespace data
