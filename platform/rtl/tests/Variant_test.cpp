/*
 * Checks how a Variant reports its kind, converts to other types, compares, copies and calculates.
 * Tables pair a variant with the expected type code, text, number or error message, and the loops
 * apply the same calls to each row. Empty and Null are kept apart throughout: an empty variant
 * acts as zero or an empty text, while Null refuses conversion and spreads through arithmetic.
 * VarToStr without settings uses the global Russian ones, hence the decimal commas in the expected
 * texts.
 */
#include "rtl/Variant.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// A minimal object to put into a variant; the id shows later that the object taken out is the one
// put in.
struct Thing : IUnknownObject {
    int id = 7;
};

} // namespace

TEST(Variant, KindsAndTypeCodes) {
    struct Case {
        Variant v;
        // The two array codes share the part 0x2000, and the low digits tell the kind of element.
        TVarType type;
        const char* name;
    } cases[] = {
        {Variant(), varEmpty, "Empty"},
        {Null(), varNull, "Null"},
        {Variant(true), varBoolean, "Boolean"},
        {Variant(5), varInteger, "Integer"},
        {Variant(5LL), varInt64, "Int64"},
        {Variant(1.5), varDouble, "Double"},
        {Variant(Currency(2)), varCurrency, "Currency"},
        {Variant(EncodeDate(2026, 1, 1)), varDate, "Date"},
        {Variant("text"), varString, "String"},
        {Variant(std::string("text")), varString, "String"},
        {Variant(Bytes{1, 2}), 0x2011, "Array Byte"},
        {VarArrayOf({1, "a"}), 0x200C, "Array Variant"},
        {Variant(std::shared_ptr<IUnknownObject>(std::make_shared<Thing>())), varDispatch, "Dispatch"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.VarType(), c.type) << c.name;
        EXPECT_EQ(c.v.TypeName(), c.name);
    }
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_TRUE(VarIsEmpty(Variant()));
    EXPECT_TRUE(VarIsClear(Unassigned()));
    EXPECT_FALSE(VarIsNull(Variant(0)));
    // Bounds start at 0, so three elements end at 2.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({1, 2, 3})), 2);
}

TEST(Variant, ToText) {
    // A date at midnight prints without a time, and the hour has no leading zero. Empty and Null
    // both give an empty text here.
    struct Case {
        Variant v;
        const char* text;
    } cases[] = {
        {Variant(), ""},
        {Null(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(-12), "-12"},
        {Variant(1.5), "1,5"},
        {Variant(Currency::FromString("3.25")), "3,25"},
        {Variant(EncodeDateTime(2026, 12, 15, 9, 5, 0, 0)), "15.12.2026 9:05:00"},
        {Variant(EncodeDate(2026, 12, 15)), "15.12.2026"},
        {Variant("Жук"), "Жук"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarToStr(c.v), c.text);
    EXPECT_EQ(VarToStr(Variant(1.5), TFormatSettings::Invariant()), "1.5");
    EXPECT_EQ(VarToStrDef(Null(), "-"), "-");
    // VarToStr accepts Null but the member AsString does not, so the two are not interchangeable
    // for values that may be Null.
    EXPECT_THROW(Null().AsString(), EVariantTypeCastError);
}

TEST(Variant, ToNumbers) {
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. This differs
    // from FormatFloat, which rounds halves away from zero. True counts as -1, text is read with
    // either decimal separator, and a date becomes its day number.
    struct Case {
        Variant v;
        std::int64_t integer;
        double real;
    } cases[] = {
        {Variant(), 0, 0},
        {Variant(true), -1, -1},
        {Variant(2.5), 2, 2.5},
        {Variant(3.5), 4, 3.5},
        {Variant(-2.5), -2, -2.5},
        {Variant("12"), 12, 12},
        {Variant(" 12 "), 12, 12},
        {Variant("1.5"), 2, 1.5},
        {Variant("1,5"), 2, 1.5},
        {Variant("True"), -1, -1},
        {Variant("false"), 0, 0},
        {Variant(Currency::FromString("2.5")), 2, 2.5},
        {Variant(EncodeDate(2000, 1, 1)), 36526, 36526},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.AsInt64(), c.integer) << VarToStr(c.v);
        // The 32-bit conversion must agree with the 64-bit one in these rows; values too large for
        // it raise, as checked below.
        EXPECT_EQ(c.v.AsInteger(), c.integer) << VarToStr(c.v);
        EXPECT_DOUBLE_EQ(c.v.AsDouble(), c.real) << VarToStr(c.v);
    }
    EXPECT_EQ(Variant("0.1").AsCurrency(), Currency::FromString("0.1"));
    // Currency keeps four decimals, so 1.23456 is rounded to 1.2346. Its own ToString writes a
    // point whatever the global settings are.
    EXPECT_EQ(Variant(1.23456).AsCurrency().ToString(), "1.2346");
    EXPECT_THROW(Variant(1e12).AsInteger(), EVariantOverflowError);
    EXPECT_THROW(Variant(1e300).AsCurrency(), EVariantOverflowError);
}

TEST(Variant, ImpossibleConversionsRaise) {
    struct Case {
        Variant v;
        int target; // 0 integer, 1 double, 2 bool, 3 date, 4 currency
        // The message names the kind held and the kind asked for, so the text is compared in full.
        const char* message;
    } cases[] = {
        {Variant("abc"), 0, "Could not convert variant of type (String) into type (Integer)"},
        {Variant("abc"), 1, "Could not convert variant of type (String) into type (Double)"},
        {Variant("abc"), 2, "Could not convert variant of type (String) into type (Boolean)"},
        {Variant("abc"), 3, "Could not convert variant of type (String) into type (Date)"},
        {Variant("abc"), 4, "Could not convert variant of type (String) into type (Currency)"},
        {Null(), 0, "Could not convert variant of type (Null) into type (Integer)"},
        {Null(), 1, "Could not convert variant of type (Null) into type (Double)"},
        {Null(), 2, "Could not convert variant of type (Null) into type (Boolean)"},
        {Null(), 3, "Could not convert variant of type (Null) into type (Date)"},
        {VarArrayOf({1}), 0, "Could not convert variant of type (Array Variant) into type (Integer)"},
        {Variant(Bytes{1}), 1, "Could not convert variant of type (Array Byte) into type (Double)"},
    };
    for (const auto& c : cases) {
        try {
            switch (c.target) {
            case 0:
                (void)c.v.AsInteger();
                break;
            case 1:
                (void)c.v.AsDouble();
                break;
            case 2:
                (void)c.v.AsBoolean();
                break;
            case 3:
                (void)c.v.AsDateTime();
                break;
            default:
                (void)c.v.AsCurrency();
                break;
            }
            // Reached only when a conversion returned without raising. ADD_FAILURE lets the loop
            // go on to the next row, where FAIL would leave the test.
            ADD_FAILURE() << c.message;
        } catch (const EVariantTypeCastError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Variant, ToDatesAndBooleans) {
    EXPECT_EQ(Variant("15.12.2026").AsDateTime(), EncodeDate(2026, 12, 15));
    EXPECT_EQ(Variant("15.12.2026 10:30").AsDateTime(), EncodeDateTime(2026, 12, 15, 10, 30, 0, 0));
    EXPECT_EQ(Variant("15.12.2026 10:30:15").AsDateTime(), EncodeDateTime(2026, 12, 15, 10, 30, 15, 0));
    // A number is taken as a count of days, the reverse of the date row in ToNumbers.
    EXPECT_EQ(Variant(36526).AsDateTime(), EncodeDate(2000, 1, 1));
    EXPECT_EQ(Variant().AsDateTime(), ZeroDate());
    EXPECT_TRUE(Variant(" TRUE ").AsBoolean());
    // Text may be a word or a number; as with plain numbers, anything but zero is true.
    EXPECT_TRUE(Variant("1").AsBoolean());
    EXPECT_FALSE(Variant(0.0).AsBoolean());
    EXPECT_TRUE(Variant(-1).AsBoolean());
    EXPECT_FALSE(Variant().AsBoolean());
}

TEST(Variant, Comparisons) {
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(5LL), Variant(Currency(5)));
    // Text against a number is compared by its numeric value, but text against text is compared
    // exactly, including case.
    EXPECT_EQ(Variant(1), Variant("1"));
    EXPECT_EQ(Variant("abc"), Variant("abc"));
    EXPECT_FALSE(Variant("abc") == Variant("ABC"));
    EXPECT_EQ(Null(), Null());
    EXPECT_FALSE(Null() == Variant(0));
    // Null equals only another Null, not even an empty variant.
    EXPECT_FALSE(Null() == Variant());
    // An empty variant adapts to the other side: 0 against a number, an empty text against a
    // string.
    EXPECT_EQ(Variant(), Variant(0));
    EXPECT_EQ(Variant(), Variant(""));
    EXPECT_FALSE(Variant(5) == Variant("abc")); // cannot be compared: not equal
    // Equality can answer "no" for values that do not convert, but an order between them has no
    // answer, so < raises.
    EXPECT_THROW((void)(Variant(5) < Variant("abc")), EVariantTypeCastError);
    EXPECT_LT(Variant(1), Variant(2.5));
    EXPECT_LT(Variant("ель"), Variant("ёлка"));
    // Null sorts before numbers, negative ones included, and needs no conversion for that.
    EXPECT_LT(Null(), Variant(-100));
    EXPECT_LT(Variant(Currency::FromString("0.0001")), Variant(Currency::FromString("0.0002")));
    EXPECT_GT(Variant(EncodeDate(2026, 1, 2)), Variant(EncodeDate(2026, 1, 1)));
    // Arrays are compared element by element with the same rules, so 1 matches 1.0.
    EXPECT_EQ(VarArrayOf({1, "a"}), VarArrayOf({1.0, "a"}));
    EXPECT_EQ(Variant(Bytes{1, 2}), Variant(Bytes{1, 2}));
    auto thing = std::make_shared<Thing>();
    EXPECT_EQ(Variant(std::shared_ptr<IUnknownObject>(thing)),
              Variant(std::shared_ptr<IUnknownObject>(thing)));
}

TEST(Variant, ValuesAndCopies) {
    Variant a = VarArrayOf({1, 2});
    Variant b = a;
    // Writing through the reference must change b alone; a keeps 1 because copying a variant
    // copies its array.
    b.ArrayRef()[0] = "x";
    EXPECT_EQ(VarToStr(a.AsArray()[0]), "1");
    EXPECT_EQ(VarToStr(b.AsArray()[0]), "x");
    auto thing = std::make_shared<Thing>();
    // Braces are needed: with parentheses this line would declare a function taking a parameter
    // named thing.
    Variant d{std::shared_ptr<IUnknownObject>(thing)};
    EXPECT_EQ(std::dynamic_pointer_cast<Thing>(d.AsDispatch())->id, 7);
    EXPECT_EQ(Variant(Bytes{0x41, 0x42}).AsString(), "AB");
    EXPECT_EQ(Variant("AB").AsBytes(), (Bytes{0x41, 0x42}));
    // BytesRef gives the held bytes themselves; a text or an empty variant holds none.
    Variant held(Bytes{1, 2, 3});
    EXPECT_EQ(held.BytesRef(), (Bytes{1, 2, 3}));
    EXPECT_EQ(VarArrayHighBound(held, 1), 2);
    EXPECT_THROW(Variant("AB").BytesRef(), EVariantTypeCastError);
    EXPECT_THROW(Variant().BytesRef(), EVariantTypeCastError);
    EXPECT_EQ(Variant(7).AsType(varString).VarType(), varString);
    EXPECT_EQ(Variant("7").AsType(varInteger).AsInteger(), 7);
    // An unsigned size becomes a 64-bit integer even when the value is small; the type decides,
    // not the value.
    EXPECT_EQ(Variant(std::size_t{3}).VarType(), varInt64);
    // A char is text while int8_t, checked next, is a number. They are distinct C++ types, so each
    // needs its own treatment.
    EXPECT_EQ(Variant('x').AsString(), "x");
    EXPECT_EQ(Variant(static_cast<std::int8_t>(5)).VarType(), varInteger);
    EXPECT_THROW(Variant(1).AsArray(), EVariantTypeCastError);
}

TEST(Variant, Arithmetic) {
    // A sum that outgrows its type moves to the next wider one: 32 bits, then 64 bits, then
    // double. Division gives a double even for integers. Two texts are joined, but a text with a
    // number is added as a number. An empty operand leaves the other unchanged. A date plus a
    // number stays a date, while the difference of two dates is a count of days. True is -1, so
    // true + 1 is 0.
    struct Case {
        Variant result;
        TVarType type;
        const char* text;
    } cases[] = {
        {Variant(2) + Variant(3), varInteger, "5"},
        {Variant(2147483647) + Variant(1), varInt64, "2147483648"},
        {Variant(9223372036854775807LL) + Variant(1), varDouble, "9,22337203685478E18"},
        {Variant(2) * Variant(1.5), varDouble, "3"},
        {Variant(7) / Variant(2), varDouble, "3,5"},
        {Variant("ab") + Variant("cd"), varString, "abcd"},
        {Variant("1,5") + Variant(1), varDouble, "2,5"},
        {Variant() + Variant("x"), varString, "x"},
        {Variant() + Variant(4), varInteger, "4"},
        {Variant(Currency::FromString("0.1")) * Variant(3), varCurrency, "0,3"},
        {Variant(Currency::FromString("0.1")) + Variant(Currency::FromString("0.2")), varCurrency, "0,3"},
        {Variant(EncodeDate(2026, 12, 15)) + Variant(1), varDate, "16.12.2026"},
        {Variant(EncodeDate(2026, 12, 15)) - Variant(EncodeDate(2026, 12, 1)), varDouble, "14"},
        {Variant(true) + Variant(1), varInteger, "0"},
        {-Variant(5), varInteger, "-5"},
        {-Variant(Currency(2)), varCurrency, "-2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.VarType(), c.type) << c.text;
        // Currency results are exact: 0.1 times 3 prints as 0,3 because no binary fraction is
        // involved.
        EXPECT_EQ(VarToStr(c.result), c.text);
    }
    EXPECT_TRUE((Null() + Variant(1)).IsNull());
    // Null wins before the operands are converted; otherwise "a" would raise here, as "abc" does
    // two lines below.
    EXPECT_TRUE((Variant("a") * Null()).IsNull());
    EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
    EXPECT_THROW(Variant("abc") + Variant(1), EVariantTypeCastError);
    // An array is no operand at all, which is a different error from a text that fails to convert.
    EXPECT_THROW(VarArrayOf({1}) + Variant(1), EVariantInvalidOpError);
}
