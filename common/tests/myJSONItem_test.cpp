/*
 * Checks the JSON tree node by exact text and by state: a test parses literal or generated text,
 * then compares what GetJSON writes or what the accessors return. The accepted grammar is looser
 * than standard JSON, so the expected strings record how odd input is read. Nodes are local to
 * each test; the boolean test also changes the process-wide format settings and puts them back.
 */
#include "common/foundation/myJSONItem.h"

#include "rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using common::EJSONParseError;
using common::myJSONItem;

// Parses and writes back.
std::string RoundTrip(const std::string& text) {
    myJSONItem node;
    node.Parse(text);
    return node.GetJSON();
}

TEST(myJSONItemTest, ParsesAndWritesAsWritten) {
    // Names are lower-cased and a repeated name reuses its field. In the last row "A" finds the
    // array a, whose items become fields "0" and "1"; then "0":5 overwrites the first, leaving
    // {"0":5,"1":2}. Without a comma the next array value lands in the same element, so [1 2]
    // gives [2]. An empty place between commas becomes an empty string, a trailing comma adds
    // nothing. Text after the top value is ignored, hence 1e5 gives 1.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"Name":"Rex","Age":5})", R"({"name":"Rex","age":5})"},
        {"[1,,2]", R"([1,"",2])"},
        {"[1,2,]", "[1,2]"},
        {"[]", "[]"},
        {" \t\r\n{ }", "{}"},
        {R"("say \"hi\"")", R"("say \"hi\"")"},
        {R"("a\\")", R"("a\\")"},
        {R"("\u0416")", R"("\u0416")"},
        {"1e5", "1"},
        {"-.", "-."},
        {"+12.50x", "+12.50"},
        {"TRUE", "true"},
        {"False", "false"},
        {"NuLL", "null"},
        {R"({"a" :1})", R"({"a"":1})"},
        {R"({"k":1,"K":2})", R"({"k":2})"},
        {R"({"a":[{"B":null}],"c":{}})", R"({"a":[{"b":null}],"c":{}})"},
        {R"({"Имя":"Шарик"})", R"({"имя":"Шарик"})"},
        {"[1 2]", "[2]"},
        {R"({"a":1 "b":2})", R"({"a":1,"b":2})"},
        {R"({"a":[1,2],"A":{"0":5}})", R"({"a":{"0":5,"1":2}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundTrip(c.in), c.out) << c.in;
}

TEST(myJSONItemTest, ValueTypesAndNames) {
    myJSONItem node;
    node.Parse(R"({"Name":"Rex","Age":5,"ok":true,"x":null})");
    EXPECT_EQ(node.Kind, myJSONItem::kindObject);
    ASSERT_EQ(node.Count(), 4);
    EXPECT_EQ(node.Items(0)->Name, "name");
    EXPECT_EQ(node.Items(0)->ValueType, myJSONItem::typeString);
    EXPECT_EQ(node.Items(1)->ValueType, myJSONItem::typeNumber);
    EXPECT_EQ(node.Items(2)->ValueType, myJSONItem::typeBoolean);
    EXPECT_EQ(node.Items(3)->ValueType, myJSONItem::typeNull);
    // Lookup ignores case but needs the whole name. HasField adds nothing, while GetField adds a
    // field it does not find, so the count is checked again last.
    EXPECT_TRUE(node.HasField("NAME"));
    EXPECT_FALSE(node.HasField("nam"));
    EXPECT_EQ(node.GetField("AGE")->GetStr("?"), "5");
    EXPECT_EQ(node.Count(), 4) << "an existing field is not added again";
}

TEST(myJSONItemTest, ParseErrorsNameTheRestOfTheText) {
    // The rest starts where reading failed: a broken literal or a name without its colon is
    // reported from its first character, an unclosed string, array or object gives an empty rest.
    // An empty place is refused right after the opening bracket, though [1,,2] is accepted.
    struct Case {
        const char* in;
        const char* rest;
    } cases[] = {
        {"", ""},          {"x", "x"},       {"\"open", ""},
        {"[1,2", ""},      {"{\"a\":1", ""}, {"{\"a\"}", "\"a\"}"},
        {"tru", "tru"},    {"nul!", "nul!"}, {"[,1]", ",1]"},
        {"{\"a\":}", "}"}, {"fals", "fals"}, {"\"ab\\", ""},
    };
    for (const auto& c : cases) {
        myJSONItem node;
        try {
            node.Parse(c.in);
            ADD_FAILURE() << c.in;
        } catch (const EJSONParseError& e) {
            EXPECT_EQ(e.Message(), std::string("JSON parsing error \"") + c.rest + "\" is not valid JSON")
                << c.in;
        }
    }
    myJSONItem node;
    // The text ends inside the array, yet both open levels are written with their closing
    // brackets, and the comma after 2 adds no item.
    EXPECT_THROW(node.Parse(R"({"a":1,"b":[2,)"), EJSONParseError);
    EXPECT_EQ(node.GetJSON(), R"({"a":1,"b":[2]})") << "the tree keeps what was read";
}

TEST(myJSONItemTest, KindChangesAndAccess) {
    myJSONItem value;
    value.SetStr("v");
    // Asking a plain value for a field turns it into an object: the text "v" is dropped and an
    // empty field is added.
    myJSONItem* f = value.GetField("Key");
    EXPECT_EQ(value.Kind, myJSONItem::kindObject);
    EXPECT_EQ(value.Value, "");
    EXPECT_EQ(value.Count(), 1);
    EXPECT_EQ(f->Name, "key");
    EXPECT_EQ(value.GetJSON(), R"({"key":""})");

    myJSONItem arr;
    arr.Parse("[10,20]");
    arr.SetKind(myJSONItem::kindObject);
    EXPECT_EQ(arr.GetJSON(), R"({"0":10,"1":20})");
    arr.SetKind(myJSONItem::kindArray);
    EXPECT_EQ(arr.GetJSON(), "[10,20]");
    // Index 3 on two items adds items 2 and 3, both empty strings; a negative index gives null and
    // adds nothing.
    EXPECT_EQ(arr.GetItem(3)->GetStr("?"), "");
    EXPECT_EQ(arr.GetJSON(), R"([10,20,"",""])") << "the array grows to the index";
    EXPECT_EQ(arr.GetItem(-1), nullptr);
    arr.SetKind(myJSONItem::kindValue);
    EXPECT_EQ(arr.Count(), 0);
    EXPECT_EQ(arr.ValueType, myJSONItem::typeString);
    EXPECT_EQ(arr.GetItem(0), nullptr);

    myJSONItem obj;
    obj.Parse(R"({"a":1})");
    EXPECT_NE(obj.GetItem(0), nullptr);
    EXPECT_EQ(obj.GetItem(1), nullptr) << "an object does not grow";
    EXPECT_EQ(obj.GetStr("dflt"), "dflt");
    obj.Clear();
    EXPECT_EQ(obj.Kind, myJSONItem::kindObject);
    EXPECT_EQ(obj.GetJSON(), "{}");

    // A search request as the reception desk builds it.
    myJSONItem req;
    req.Parse("{}");
    req.GetField("Phone")->SetStr("+7 900");
    req.GetField("exact")->SetBool(true);
    EXPECT_EQ(req.GetJSON(), R"({"phone":"+7 900","exact":true})");
    EXPECT_EQ(req.GetField("phone")->GetNamedJSON(), R"("phone":"+7 900")");
}

TEST(myJSONItemTest, BooleansFromValues) {
    // A number is true above zero, so -1 gives false. A string may hold the word true or a number;
    // other text, an object or an array gives the default.
    struct Case {
        const char* json;
        bool def;
        bool result;
    } cases[] = {
        {"TRUE", false, true}, {"false", true, false},  {"2", false, true},        {"0", true, false},
        {"-1", true, false},   {"\"yes\"", true, true}, {"\"yes\"", false, false}, {"\"\"", true, true},
        {"{}", true, true},    {"[]", false, false},    {"\"0,5\"", false, true},  {"\"True\"", false, true},
    };
    rtl::TFormatSettings saved = rtl::FormatSettings();
    // With a comma as separator the string "0,5" counts as 0.5, which is true. The settings are
    // global, so they are restored after the loop, which a failed EXPECT_EQ does not leave.
    rtl::FormatSettings().DecimalSeparator = ',';
    for (const auto& c : cases) {
        myJSONItem node;
        node.Parse(c.json);
        EXPECT_EQ(node.GetBool(c.def), c.result) << c.json << " default " << c.def;
    }
    rtl::FormatSettings() = saved;
}

TEST(myJSONItemTest, NoNodeAtAll) {
    myJSONItem* none = nullptr;
    // The static forms accept a null node: getters give null, the default or an empty JSON string.
    // The setters have no result to compare; they only have to return.
    EXPECT_EQ(myJSONItem::GetField(none, "a"), nullptr);
    EXPECT_EQ(myJSONItem::GetStr(none, "d"), "d");
    EXPECT_TRUE(myJSONItem::GetBool(none, true));
    EXPECT_EQ(myJSONItem::GetJSON(none), "\"\"");
    EXPECT_EQ(myJSONItem::GetNamedJSON(none), "\"\"");
    myJSONItem::SetKind(none, myJSONItem::kindArray);
    myJSONItem::SetStr(none, "x");
    myJSONItem::SetBool(none, true);
    myJSONItem node;
    node.Parse("[1]");
    EXPECT_EQ(myJSONItem::GetStr(node.GetItem(0), "d"), "1");
}

// Random and mutated texts: every parse either succeeds or raises the parse error, and whatever was read
// writes back without failing; deep nesting is refused instead of exhausting the stack.
TEST(myJSONItemTest, AnyInputParsesOrRaisesTheParseError) {
    // A fixed seed and plain remainders give the same texts on every run, so a failure can be
    // repeated.
    std::mt19937 rng(20261215);
    // Characters are drawn byte by byte, so the two-byte letter near the end also turns up in
    // halves, as broken UTF-8.
    const std::string alphabet = "{}[]\":,\\ \t\r\n0123456789+-.eEtrufalsnTRUFALSN\xD0\x96x";
    const std::vector<std::string> seeds = {R"({"Name":"Rex","Age":5,"tags":["a",1,true,null,{"x":-1.5}]})",
                                            "[1,,2,[3,[4,{}]],\"s\\\"q\"]", "{\"a\" :1}"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        if (i % 2 == 0) {
            const std::size_t len = rng() % 40;
            for (std::size_t k = 0; k < len; ++k)
                text += alphabet[rng() % alphabet.size()];
        } else {
            text = seeds[rng() % seeds.size()];
            // One to four edits; the loop stops once erasing has emptied the text, because the
            // remainder by a zero size is undefined.
            for (int m = 1 + static_cast<int>(rng() % 4); m > 0 && !text.empty(); --m) {
                const std::size_t at = rng() % text.size();
                switch (rng() % 3) {
                case 0:
                    text.erase(at, 1);
                    break;
                case 1:
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                                alphabet[rng() % alphabet.size()]);
                    break;
                default:
                    text[at] = alphabet[rng() % alphabet.size()];
                    break;
                }
            }
        }
        myJSONItem node;
        try {
            node.Parse(text);
        } catch (const EJSONParseError&) {
        }
        const std::string written = node.GetJSON();
        EXPECT_FALSE(written.empty()) << text;
    }
    for (const std::string open : {"[", "{\"a\":"}) {
        std::string deep;
        for (int i = 0; i < 100000; ++i)
            deep += open;
        myJSONItem node;
        EXPECT_THROW(node.Parse(deep), EJSONParseError);
    }
    std::string wide = "{";
    for (int i = 0; i < 20000; ++i)
        wide += std::string(i ? "," : "") + "\"K" + std::to_string(i) + "\":" + std::to_string(i);
    // Lower-cased, K7 and k7 are one name, so the value is replaced and the count stays at 20000.
    wide += ",\"k7\":\"again\"}";
    myJSONItem object;
    object.Parse(wide);
    EXPECT_EQ(object.Count(), 20000);
    EXPECT_EQ(object.GetField("K7")->GetStr("?"), "again");

    std::string nested;
    for (int i = 0; i < myJSONItem::MaxDepth; ++i)
        nested += "[";
    nested += "1";
    for (int i = 0; i < myJSONItem::MaxDepth; ++i)
        nested += "]";
    EXPECT_EQ(RoundTrip(nested), nested) << "nesting up to the limit is read";
}

} // namespace
