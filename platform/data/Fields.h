#pragma once
// Fields and field definitions of a dataset.
//
// A TField belongs to one dataset and reads and writes the dataset's active record: the current
// row when browsing, the edit buffer while editing or inserting. Values are kept per type (Cell.h);
// the As... accessors convert between the stored kind and the asked one, raising EDatabaseError
// or EConvertError when a value does not convert.

#include "data/Cell.h"
#include "data/FieldTypes.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class Variant;
class TStream;
} // namespace rtl

namespace data {

class TDataSet;

// Exact decimal of the currency type: an integer count of ten-thousandths.
struct CurrencyValue {
    std::int64_t scaled = 0; // value * 10000
};

class TField {
public:
    TField(std::string fieldName, TFieldType dataType, int size = 0, TFieldKind kind = TFieldKind::fkData);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string name) { fieldName_ = std::move(name); }
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return kind_; }
    bool Calculated() const { return kind_ != TFieldKind::fkData; }
    bool Lookup() const { return kind_ == TFieldKind::fkLookup; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    int Precision() const { return precision_; }
    void SetPrecision(int p) { precision_ = p; }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(std::string v) { displayLabel_ = std::move(v); }
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(std::string v) { displayFormat_ = std::move(v); }
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : (size_ > 0 ? size_ : 10); }
    void SetDisplayWidth(int v) { displayWidth_ = v; }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    TProviderFlags ProviderFlags() const { return providerFlags_; }
    void SetProviderFlags(TProviderFlags f) { providerFlags_ = f; }
    // "table.column" of the column this field comes from, when the source knows it.
    const std::string& Origin() const { return origin_; }
    void SetOrigin(std::string v) { origin_ = std::move(v); }
    bool AutoGenerateValue() const { return dataType_ == TFieldType::ftAutoInc || autoGenerate_; }
    void SetAutoGenerateValue(bool v) { autoGenerate_ = v; }
    bool IsBlob() const { return IsBlobType(dataType_); }

    // Look-up fields: KeyFields of this dataset matched with LookupKeyFields of LookupDataSet,
    // giving LookupResultField.
    std::string KeyFields, LookupKeyFields, LookupResultField;
    // The look-up dataset; it forgets this field when destroyed (and the field then looks up nothing).
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* dataSet);

    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; } // position in the dataset's Fields
    int FieldNo() const { return index_ + 1; }

    // Values of the active record.
    bool IsNull() const;
    void Clear();
    std::string AsString() const;
    void SetAsString(std::string_view value);
    std::int32_t AsInteger() const;
    void SetAsInteger(std::int32_t value);
    std::int64_t AsLargeInt() const;
    void SetAsLargeInt(std::int64_t value);
    double AsFloat() const;
    void SetAsFloat(double value);
    CurrencyValue AsCurrencyValue() const;
    void SetAsCurrencyValue(CurrencyValue value);
    double AsDateTimeValue() const; // days since 30.12.1899
    void SetAsDateTimeValue(double days);
    rtl::Currency AsCurrency() const;
    void SetAsCurrency(rtl::Currency value);
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    std::string AsBytes() const; // the raw bytes of a blob (or the text of any other field)
    void SetAsBytes(std::string bytes);
    // Display text: OnGetText when set, else DisplayFormat applied to numbers, else AsString.
    std::string DisplayText() const;
    std::string Text() const { return AsString(); }

    // Variant access (rtl::Variant): Value/AsVariant, OldValue (before this edit, or as fetched),
    // NewValue (delta: unassigned for an unchanged field of a modified row).
    rtl::Variant AsVariant() const;
    void SetAsVariant(const rtl::Variant& value);
    rtl::Variant Value() const;
    void SetValue(const rtl::Variant& value);
    rtl::Variant OldValue() const;
    rtl::Variant NewValue() const;
    // A delta record: false when the field of a modified row carries no new value.
    bool IsAssigned() const;

    // Blob contents: the whole stream (from its start) becomes the value; SaveToStream writes the
    // bytes at the stream's position.
    void LoadFromStream(rtl::TStream& stream);
    void SaveToStream(rtl::TStream& stream) const;
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    // The raw cell of the active record.
    const Cell& GetCell() const;
    void SetCell(Cell value);

    std::function<void(TField& sender)> OnChange;
    std::function<void(TField& sender)> OnValidate;
    std::function<void(TField& sender, std::string& text, bool displayText)> OnGetText;
    std::function<void(TField& sender, const std::string& text)> OnSetText;

    // A value converted to this field's storage kind (EConvertError when it does not convert).
    Cell Convert(const Cell& value) const;

private:
    friend class TDataSet;
    void CheckWritable() const;
    // Makes this field as the constructor makes a data field of that name, type and size, with that
    // origin (every property, event and look-up setting back to its default), keeping the room of its
    // texts: a dataset reuses the default fields of its last opening.
    void Renew(std::string_view fieldName, TFieldType dataType, int size, std::string_view origin = {});

    std::string fieldName_;
    TFieldType dataType_;
    int size_;
    int precision_ = 0;
    TFieldKind kind_;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    bool autoGenerate_ = false;
    std::string displayLabel_;
    std::string displayFormat_;
    std::string origin_;
    int displayWidth_ = 0;
    int tag_ = 0;
    TProviderFlags providerFlags_ = pfInUpdate | pfInWhere;
    TDataSet* dataSet_ = nullptr;
    int index_ = -1;
    TDataSet* lookupDataSet_ = nullptr;
    bool default_ = false; // made from the field definitions when the dataset opened
};

// The fields of a dataset, in order; owned by the dataset.
class TFields {
public:
    int Count() const { return static_cast<int>(list_.size()); }
    TField& operator[](int i) const { return *list_.at(static_cast<std::size_t>(i)); }
    TField* FindField(std::string_view name) const;   // case-insensitive
    TField& FieldByName(std::string_view name) const; // raises "Field 'x' not found"
    TField& FieldByNumber(int fieldNo) const { return (*this)[fieldNo - 1]; }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    friend class TDataSet;
    std::vector<std::unique_ptr<TField>> list_;
};

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    bool Required = false;
    bool ReadOnly = false;
    bool Hidden = false;
    bool InKey = false; // part of the base table's primary key (from the source's catalog)
    std::string Origin; // "table.column" when known
};

class TFieldDefs {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TFieldDef& operator[](int i) { return items_.at(static_cast<std::size_t>(i)); }
    const TFieldDef& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
    TFieldDef& Add(std::string name, TFieldType type, int size = 0, bool required = false);
    // The same for a name the caller knows to be new among the definitions.
    TFieldDef& AddUnique(std::string name, TFieldType type, int size = 0, bool required = false);
    void Clear() { items_.clear(); }
    int IndexOf(std::string_view name) const; // case-insensitive, -1 when missing
    const TFieldDef* Find(std::string_view name) const;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::vector<TFieldDef>& Items() { return items_; }

private:
    std::vector<TFieldDef> items_;
};

// Case-insensitive comparison of ASCII and Cyrillic UTF-8 names and texts.
bool SameText(std::string_view a, std::string_view b);
std::string UpperText(std::string_view s);
// "A;B;C" split into trimmed names.
std::vector<std::string> SplitFieldNames(std::string_view names);
// Dates as the system writes them: "dd.mm.yyyy[ hh:nn[:ss[.zzz]]]", "yyyy-mm-dd[Thh:nn:ss[.zzz]]",
// "yyyymmdd[ hh:nn:ss]", "hh:nn[:ss]"; false when the text is none of them.
bool ParseDateTimeText(std::string_view text, double& days);
std::string FormatDateTimeText(double days, TFieldType type); // dd.mm.yyyy hh:nn:ss
std::string FormatFloatText(double value);
std::string FormatCurrencyText(std::int64_t scaled);
bool ParseCurrencyText(std::string_view text, std::int64_t& scaled);

} // namespace data
