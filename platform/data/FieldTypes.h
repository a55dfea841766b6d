#pragma once
// The enumerations of the data-access layer: field types with their names, dataset states, update
// status and kinds, locate options.

#include <cstdint>
#include <string>
#include <string_view>

namespace data {

// The 38 field types in their fixed order (0 .. 37); the order is part of stored data.
enum class TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
};
inline constexpr int FieldTypeCount = 38;

// "ftUnknown" .. "ftFMTBcd"; "---" for a value outside the enumeration.
std::string_view FieldTypeName(TFieldType type);
// The type of a name as FieldTypeName spells it (case-insensitive); ftUnknown when it names none.
TFieldType FieldTypeFromName(std::string_view name);

// How a field keeps its value, by type: the storage classes of a record cell.
enum class TStorage : std::uint8_t { None, Boolean, Integer, Float, Currency, DateTime, Text, Bytes };
TStorage StorageOf(TFieldType type);
bool IsBlobType(TFieldType type);    // blob, memo, graphic and the other long binary or text kinds
bool IsTextType(TFieldType type);    // string, wide string, fixed char, GUID, memo, wide memo
bool IsNumericType(TFieldType type); // integers, float, currency, BCD, auto-increment (shown right-aligned)

enum class TDataSetState : std::uint8_t {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

enum class TFieldKind : std::uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum class TUpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };
enum class TUpdateKind : std::uint8_t { ukModify, ukInsert, ukDelete };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

enum TIndexOption : unsigned {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixExpression = 16,
    ixNonMaintained = 32,
};
using TIndexOptions = unsigned;

// Provider flags of a field: which fields the resolver uses, and how.
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = unsigned;

enum class TUpdateMode : std::uint8_t { upWhereAll, upWhereChanged, upWhereKeyOnly };

// What a reconcile handler tells the client dataset to do with a failed update.
enum class TReconcileAction : std::uint8_t { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };
// What an update-error handler of the provider answers.
enum class TResolverResponse : std::uint8_t { rrSkip, rrAbort, rrMerge, rrApply, rrIgnore };

} // namespace data
