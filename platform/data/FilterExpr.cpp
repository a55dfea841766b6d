/*
 * Compiles a filter text into a tree of FilterNode and evaluates that tree against a row of cells.
 * The Parser reads one token ahead and builds the tree by recursive descent, one method per
 * precedence level. Bind then writes a column index and storage kind into each Field node, and
 * Matches walks the tree with Eval and reduces the result to a bool with Truth. Bind has to run
 * before Matches when the filter names a field, because an unbound node still holds index -1 and
 * Eval uses it unchecked to index the row. Evaluation leaves the tree unchanged, so one bound
 * expression serves many rows and differing options.
 */
#include "data/FilterExpr.h"

#include "data/TDataSet.h"
#include "rtl/Exception.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace data {

namespace {

enum class Op {
    Field,
    Literal,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Like,
    IsNull,
    IsNotNull,
    In,
    NotIn,
    And,
    Or,
    Not,
    Add,
    Sub,
    Mul,
    Div,
    Neg,
    Upper,
    Lower,
    Trim,
    Substring,
};

// A value during evaluation, with the storage kind of its source field (Text for literals).
struct Val {
    Cell v;
    TStorage kind = TStorage::Text;
    // Set for values written in the filter text. Eval needs it to tell the NULL keyword from a
    // field that happens to be null, and to recognise wildcard patterns; ToNumber needs it before
    // reading text as a date.
    bool literal = false;
};

} // namespace

// One operation of the tree, with its operands in kids in source order. It is outside the unnamed
// namespace because FilterExpr.h forward-declares it for FilterExpression's root_.
struct FilterNode {
    Op op = Op::Literal;
    std::string name; // field name
    // Position of the cell in the row, set by BindNode; -1 until then.
    int field = -1;
    TStorage kind = TStorage::Text;
    Val value;
    // For In and NotIn, kids[0] is the tested value and the list starts at kids[1]; for functions
    // these are the arguments.
    std::vector<std::unique_ptr<FilterNode>> kids;
};

namespace {

struct Token {
    enum Kind { End, Name, Field, String, Number, Symbol } kind = End;
    std::string text;
    std::size_t pos = 0;
};

// tok_ is the token not yet consumed: each Parse method starts on its first token and leaves tok_
// on the one after its construct. The constructor reads the first token to establish this.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) { Advance(); }

    std::unique_ptr<FilterNode> ParseAll() {
        auto n = ParseOr();
        // Catches leftovers that no level accepts. In "a = b = c" ParseCompare takes one operator,
        // so the second "=" is still here and is reported.
        if (tok_.kind != Token::End) Fail("unexpected '" + tok_.text + "'");
        return n;
    }

private:
    // The position is the 1-based byte offset where the current token starts. Advance sets
    // tok_.pos before scanning, so an unterminated text is reported at its opening quote.
    [[noreturn]] void Fail(const std::string& what) const {
        throw rtl::EDatabaseError("Filter expression incorrectly formatted: " + what + " at position " +
                                  std::to_string(tok_.pos + 1) + " in \"" + std::string(s_) + "\"");
    }

    void Advance() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
        tok_ = Token{};
        tok_.pos = i_;
        if (i_ >= s_.size()) return;
        char c = s_[i_];
        if (c == '[') {
            auto end = s_.find(']', i_ + 1);
            if (end == std::string_view::npos) Fail("missing ]");
            // A bracketed name gets its own kind, so it never matches a keyword: [null] is a
            // field, while a bare null is the literal. The name runs to the first ] and keeps
            // inner spaces.
            tok_.kind = Token::Field;
            tok_.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
            i_ = end + 1;
        } else if (c == '\'' || c == '"') {
            tok_.kind = Token::String;
            ++i_;
            for (;;) {
                if (i_ >= s_.size()) Fail("unterminated text");
                if (s_[i_] == c) {
                    // A doubled quote stands for one quote character: 'it''s' yields it's. The
                    // other quote character needs no doubling.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
                        tok_.text.push_back(c);
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                tok_.text.push_back(s_[i_++]);
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
            // A sign is never part of the number; "-5" is a symbol and a number, which lets "a-5"
            // parse as a subtraction.
            tok_.kind = Token::Number;
            while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.'))
                tok_.text.push_back(s_[i_++]);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
                   static_cast<unsigned char>(c) >= 0x80) {
            // Bytes from 0x80 up count as letters, so multi-byte UTF-8 names stay in one token.
            tok_.kind = Token::Name;
            while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' ||
                                      static_cast<unsigned char>(s_[i_]) >= 0x80))
                tok_.text.push_back(s_[i_++]);
        } else {
            tok_.kind = Token::Symbol;
            // Two-character operators are tried first; otherwise "<=" would split into "<" and
            // "=".
            if ((c == '<' || c == '>') && i_ + 1 < s_.size() &&
                (s_[i_ + 1] == '=' || (c == '<' && s_[i_ + 1] == '>'))) {
                tok_.text = std::string(s_.substr(i_, 2));
                i_ += 2;
            } else if (std::string_view("=<>()+-*/,").find(c) != std::string_view::npos) {
                tok_.text = std::string(1, c);
                ++i_;
            } else {
                Fail(std::string("unexpected character '") + c + "'");
            }
        }
    }

    bool IsWord(const char* w) const { return tok_.kind == Token::Name && SameText(tok_.text, w); }
    bool IsSym(const char* s) const { return tok_.kind == Token::Symbol && tok_.text == s; }
    void Expect(const char* s) {
        if (!IsSym(s)) Fail(std::string("'") + s + "' expected");
        Advance();
    }

    // Null operands are left out of kids, so the same helper builds unary and binary nodes.
    static std::unique_ptr<FilterNode> Make(Op op, std::unique_ptr<FilterNode> a = nullptr,
                                            std::unique_ptr<FilterNode> b = nullptr) {
        auto n = std::make_unique<FilterNode>();
        n->op = op;
        if (a) n->kids.push_back(std::move(a));
        if (b) n->kids.push_back(std::move(b));
        return n;
    }

    // Lowest precedence level. Each level calls the next tighter one for its operands, so "a or b
    // and c" becomes Or(a, And(b, c)).
    std::unique_ptr<FilterNode> ParseOr() {
        auto l = ParseAnd();
        while (IsWord("or")) {
            Advance();
            l = Make(Op::Or, std::move(l), ParseAnd());
        }
        return l;
    }
    std::unique_ptr<FilterNode> ParseAnd() {
        auto l = ParseNot();
        while (IsWord("and")) {
            Advance();
            l = Make(Op::And, std::move(l), ParseNot());
        }
        return l;
    }
    // NOT binds looser than comparison: "not a = 1" is Not(Eq(a, 1)). It calls itself, so repeated
    // NOTs nest.
    std::unique_ptr<FilterNode> ParseNot() {
        if (IsWord("not")) {
            Advance();
            return Make(Op::Not, ParseNot());
        }
        return ParseCompare();
    }
    std::unique_ptr<FilterNode> ParseCompare() {
        auto l = ParseAdd();
        static const std::pair<const char*, Op> ops[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"<", Op::Lt},
                                                         {">", Op::Gt}, {"<=", Op::Le}, {">=", Op::Ge}};
        // Symbols are compared as whole tokens, so "<" standing before "<=" in the table does not
        // take its place.
        for (auto& [sym, op] : ops)
            if (IsSym(sym)) {
                Advance();
                return Make(op, std::move(l), ParseAdd());
            }
        if (IsWord("like")) {
            Advance();
            return Make(Op::Like, std::move(l), ParseAdd());
        }
        if (IsWord("is")) {
            Advance();
            bool neg = false;
            if (IsWord("not")) {
                neg = true;
                Advance();
            }
            if (!IsWord("null")) Fail("NULL expected");
            Advance();
            return Make(neg ? Op::IsNotNull : Op::IsNull, std::move(l));
        }
        bool notIn = false;
        // A NOT after an operand is accepted only as the start of NOT IN; a leading NOT was
        // already consumed by ParseNot.
        if (IsWord("not")) {
            Advance();
            if (!IsWord("in")) Fail("IN expected");
            notIn = true;
        }
        if (IsWord("in")) {
            Advance();
            Expect("(");
            auto n = Make(notIn ? Op::NotIn : Op::In, std::move(l));
            for (;;) {
                // At least one element is required: "in ()" fails in ParsePrimary on the closing
                // parenthesis.
                n->kids.push_back(ParseAdd());
                if (IsSym(",")) {
                    Advance();
                    continue;
                }
                break;
            }
            Expect(")");
            return n;
        }
        return l;
    }
    // The loop makes the operators left-associative: 10 - 4 - 3 becomes Sub(Sub(10, 4), 3), which
    // is 3 and not 9. ParseMul works the same way.
    std::unique_ptr<FilterNode> ParseAdd() {
        auto l = ParseMul();
        while (IsSym("+") || IsSym("-")) {
            Op op = IsSym("+") ? Op::Add : Op::Sub;
            Advance();
            l = Make(op, std::move(l), ParseMul());
        }
        return l;
    }
    std::unique_ptr<FilterNode> ParseMul() {
        auto l = ParseUnary();
        while (IsSym("*") || IsSym("/")) {
            Op op = IsSym("*") ? Op::Mul : Op::Div;
            Advance();
            l = Make(op, std::move(l), ParseUnary());
        }
        return l;
    }
    // Minus binds tighter than * and /. There is no unary plus, so "+5" is a syntax error.
    std::unique_ptr<FilterNode> ParseUnary() {
        if (IsSym("-")) {
            Advance();
            return Make(Op::Neg, ParseUnary());
        }
        return ParsePrimary();
    }
    std::unique_ptr<FilterNode> ParsePrimary() {
        if (IsSym("(")) {
            Advance();
            // Parentheses restart at the lowest level, so they can hold a whole condition as well
            // as arithmetic.
            auto n = ParseOr();
            Expect(")");
            return n;
        }
        // A new node's op is Op::Literal, so the literal cases below set just the value.
        auto n = std::make_unique<FilterNode>();
        switch (tok_.kind) {
        case Token::Field:
            n->op = Op::Field;
            n->name = tok_.text;
            Advance();
            return n;
        case Token::String:
            n->value = Val{Cell{tok_.text}, TStorage::Text, true};
            Advance();
            return n;
        case Token::Number: {
            const std::string& t = tok_.text;
            if (t.find('.') == std::string::npos) {
                n->value = Val{Cell{std::int64_t(std::stoll(t.size() > 18 ? t.substr(0, 18) : t))},
                               TStorage::Integer, true};
            } else {
                n->value = Val{Cell{std::stod(t)}, TStorage::Float, true};
            }
            Advance();
            return n;
        }
        case Token::Name: {
            if (IsWord("null")) {
                n->value = Val{Cell{}, TStorage::None, true};
                Advance();
                return n;
            }
            if (IsWord("true") || IsWord("false")) {
                n->value = Val{Cell{IsWord("true")}, TStorage::Boolean, true};
                Advance();
                return n;
            }
            std::string name = tok_.text;
            Advance();
            // A name is a function only when "(" follows, so a field called upper can still be
            // used bare.
            if (IsSym("(")) {
                static const std::pair<const char*, Op> fns[] = {{"upper", Op::Upper},
                                                                 {"lower", Op::Lower},
                                                                 {"trim", Op::Trim},
                                                                 {"substring", Op::Substring}};
                // Op::Literal serves as the "not found" mark, since no entry of the table maps to
                // it.
                Op op = Op::Literal;
                for (auto& [fn, o] : fns)
                    if (SameText(name, fn)) op = o;
                if (op == Op::Literal) Fail("unknown function " + name);
                Advance();
                n->op = op;
                if (!IsSym(")"))
                    for (;;) {
                        n->kids.push_back(ParseAdd());
                        if (!IsSym(",")) break;
                        Advance();
                    }
                Expect(")");
                // SUBSTRING takes two or three arguments, the length being optional; the other
                // functions take exactly one. Eval relies on this check when it indexes kids.
                std::size_t want = op == Op::Substring ? 2 : 1;
                if (n->kids.size() < want || n->kids.size() > (op == Op::Substring ? 3u : 1u))
                    Fail("wrong argument count of " + name);
                return n;
            }
            n->op = Op::Field;
            n->name = name;
            return n;
        }
        default:
            Fail(tok_.kind == Token::End ? "unexpected end" : "unexpected '" + tok_.text + "'");
        }
    }

    // A view of the caller's text, which must outlive the parser; the nodes hold their own copies
    // of names and texts.
    std::string_view s_;
    std::size_t i_ = 0;
    Token tok_;
};

// Gives a value as a double, or returns false for a null or for text that is no number. Currency
// cells are counts of ten-thousandths and are scaled back here: 125000 becomes 12.5.
bool ToNumber(const Val& v, double& out) {
    if (auto i = std::get_if<std::int64_t>(&v.v)) {
        out = v.kind == TStorage::Currency ? static_cast<double>(*i) / 10000.0 : static_cast<double>(*i);
        return true;
    }
    if (auto d = std::get_if<double>(&v.v)) {
        out = *d;
        return true;
    }
    if (auto b = std::get_if<bool>(&v.v)) {
        out = *b ? 1 : 0;
        return true;
    }
    if (auto s = std::get_if<std::string>(&v.v)) {
        std::string t = *s;
        // A decimal comma is accepted too, so "12,5" reads as 12.5.
        for (char& c : t)
            if (c == ',') c = '.';
        char* end = nullptr;
        out = std::strtod(t.c_str(), &end);
        // The whole text must be consumed, so "12abc" is not a number.
        if (!t.empty() && end == t.c_str() + t.size()) return true;
        // Only text written in the filter is tried as a date, giving a day count that can be
        // compared with a numeric cell. It uses the original text, before commas were replaced.
        if (v.literal && ParseDateTimeText(*s, out)) return true;
    }
    return false;
}

std::string ToText(const Val& v) {
    if (auto s = std::get_if<std::string>(&v.v)) return *s;
    if (auto b = std::get_if<bool>(&v.v)) return *b ? "True" : "False";
    if (auto i = std::get_if<std::int64_t>(&v.v))
        return v.kind == TStorage::Currency ? FormatCurrencyText(*i) : std::to_string(*i);
    if (auto d = std::get_if<double>(&v.v)) return FormatFloatText(*d);
    return {};
}

// Wildcard match: * and % any run, _ one character (bytes; UTF-8 letters count as their bytes for _).
bool WildMatch(std::string_view s, std::string_view p) {
    // star is the position of the last wildcard met in the pattern and mark the place in the text
    // where its run currently ends.
    std::size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '_' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (pi < p.size() && (p[pi] == '*' || p[pi] == '%')) {
            star = pi++;
            mark = si;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last wildcard swallows one more byte and matching resumes behind
            // it. For "aab" against "*ab", the first "a" matches, the second fails against "b", so
            // mark moves to 1 and "ab" then matches.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Wildcards left at the end of the pattern match an empty run.
    while (pi < p.size() && (p[pi] == '*' || p[pi] == '%'))
        ++pi;
    return pi == p.size();
}

// Returns -1, 0 or 1. Two texts compare as text, a boolean on either side makes both boolean or
// numeric, and the rest compare as numbers where both convert. Callers must check ok as well as
// the result, because a failed boolean conversion also returns 0. Nulls are expected to be handled
// by the caller.
int Compare(const Val& a, const Val& b, TFilterOptions options, bool& ok) {
    ok = true;
    bool aText = std::holds_alternative<std::string>(a.v) && a.kind != TStorage::DateTime;
    bool bText = std::holds_alternative<std::string>(b.v) && b.kind != TStorage::DateTime;
    if (aText && bText) {
        bool ci = (options & foCaseInsensitive) != 0;
        const std::string& x = std::get<std::string>(a.v);
        const std::string& y = std::get<std::string>(b.v);
        if (ci) {
            auto ux = UpperText(x), uy = UpperText(y);
            return ux < uy ? -1 : ux > uy ? 1 : 0;
        }
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (std::holds_alternative<bool>(a.v) || std::holds_alternative<bool>(b.v)) {
        double x = 0, y = 0;
        // a text "True"/"False" compared with a boolean
        auto asBool = [](const Val& v, double& out) {
            if (auto s = std::get_if<std::string>(&v.v)) {
                if (SameText(*s, "true")) return out = 1, true;
                if (SameText(*s, "false")) return out = 0, true;
            }
            return ToNumber(v, out);
        };
        if (!asBool(a, x) || !asBool(b, y)) return ok = false, 0;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = 0, y = 0;
    if (!ToNumber(a, x) || !ToNumber(b, y)) {
        // If either side is not numeric, both compare as text: 12 against 'abc' compares "12" with
        // "abc" and gives -1.
        auto tx = ToText(a), ty = ToText(b);
        return tx < ty ? -1 : tx > ty ? 1 : 0;
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

Val Eval(const FilterNode& n, const CellRow& row, TFilterOptions options);

// Reduces any value to a condition: a null is false and a number is true when it is not zero, so a
// bare boolean field works as a filter.
bool Truth(const Val& v) {
    if (auto b = std::get_if<bool>(&v.v)) return *b;
    double d = 0;
    return !IsNullCell(v.v) && ToNumber(v, d) && d != 0;
}

Val Bool(bool b) {
    return Val{Cell{b}, TStorage::Boolean, false};
}

// Evaluates a node recursively. Conditions are two-valued: a comparison with a null field yields
// false, not unknown, so "not (f > 5)" is true for a null f.
Val Eval(const FilterNode& n, const CellRow& row, TFilterOptions options) {
    switch (n.op) {
    case Op::Field:
        return Val{row[static_cast<std::size_t>(n.field)], n.kind, false};
    case Op::Literal:
        return n.value;
    case Op::And:
        // Evaluation stops at the first false operand; Or likewise stops at the first true one.
        return Bool(Truth(Eval(*n.kids[0], row, options)) && Truth(Eval(*n.kids[1], row, options)));
    case Op::Or:
        return Bool(Truth(Eval(*n.kids[0], row, options)) || Truth(Eval(*n.kids[1], row, options)));
    case Op::Not:
        return Bool(!Truth(Eval(*n.kids[0], row, options)));
    case Op::IsNull:
        return Bool(IsNullCell(Eval(*n.kids[0], row, options).v));
    case Op::IsNotNull:
        return Bool(!IsNullCell(Eval(*n.kids[0], row, options).v));
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
        Val a = Eval(*n.kids[0], row, options), b = Eval(*n.kids[1], row, options);
        bool an = IsNullCell(a.v), bn = IsNullCell(b.v);
        if (an || bn) {
            // Only a null from the NULL keyword makes = and <> test for null. Two null fields
            // compared with each other give false for both operators.
            bool nullLiteral = (an && a.literal) || (bn && b.literal);
            if (nullLiteral && n.op == Op::Eq) return Bool(an && bn);
            if (nullLiteral && n.op == Op::Ne) return Bool(!(an && bn));
            return Bool(false);
        }
        // A * anywhere in a text literal on the right turns = and <> into a pattern match on the
        // left value's text, so a field holding 125 equals '12*'. Without a *, a % or _ in the
        // literal is compared as an ordinary character.
        if ((n.op == Op::Eq || n.op == Op::Ne) && !(options & foNoPartialCompare) && b.literal &&
            std::holds_alternative<std::string>(b.v) &&
            std::get<std::string>(b.v).find('*') != std::string::npos) {
            std::string x = ToText(a), p = std::get<std::string>(b.v);
            if (options & foCaseInsensitive) {
                x = UpperText(x);
                p = UpperText(p);
            }
            bool m = WildMatch(x, p);
            return Bool(n.op == Op::Eq ? m : !m);
        }
        bool ok = true;
        int c = Compare(a, b, options, ok);
        if (!ok) return Bool(false);
        switch (n.op) {
        case Op::Eq:
            return Bool(c == 0);
        case Op::Ne:
            return Bool(c != 0);
        case Op::Lt:
            return Bool(c < 0);
        case Op::Gt:
            return Bool(c > 0);
        case Op::Le:
            return Bool(c <= 0);
        default:
            return Bool(c >= 0);
        }
    }
    case Op::Like: {
        Val a = Eval(*n.kids[0], row, options), b = Eval(*n.kids[1], row, options);
        if (IsNullCell(a.v) || IsNullCell(b.v)) return Bool(false);
        std::string x = ToText(a), p = ToText(b);
        if (options & foCaseInsensitive) {
            x = UpperText(x);
            p = UpperText(p);
        }
        return Bool(WildMatch(x, p));
    }
    case Op::In:
    case Op::NotIn: {
        Val a = Eval(*n.kids[0], row, options);
        // A null tested value gives false for IN and NOT IN alike.
        if (IsNullCell(a.v)) return Bool(false);
        bool found = false;
        for (std::size_t i = 1; i < n.kids.size() && !found; ++i) {
            Val b = Eval(*n.kids[i], row, options);
            bool ok = true;
            // Null elements are skipped, so 2 NOT IN (1, NULL) is true. ok is checked because
            // Compare returns 0 for values it cannot compare. A * in an element has no wildcard
            // meaning here.
            if (!IsNullCell(b.v) && Compare(a, b, options, ok) == 0 && ok) found = true;
        }
        return Bool(n.op == Op::In ? found : !found);
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: {
        Val a = Eval(*n.kids[0], row, options), b = Eval(*n.kids[1], row, options);
        if (IsNullCell(a.v) || IsNullCell(b.v)) return Val{Cell{}, TStorage::None, false};
        // + joins only when both sides are of Text kind: 'a' + 'b' gives "ab", while '2' + 3 goes
        // on to the numeric path and gives 5.
        if (n.op == Op::Add &&
            (std::holds_alternative<std::string>(a.v) || std::holds_alternative<std::string>(b.v)) &&
            a.kind == TStorage::Text && b.kind == TStorage::Text)
            return Val{Cell{ToText(a) + ToText(b)}, TStorage::Text, false};
        double x = 0, y = 0;
        if (!ToNumber(a, x) || !ToNumber(b, y)) return Val{Cell{}, TStorage::None, false};
        double r = n.op == Op::Add   ? x + y
                   : n.op == Op::Sub ? x - y
                   : n.op == Op::Mul ? x * y
                                     : (y == 0 ? NAN : x / y);
        // Division by zero, made NAN above, and overflow become null, so a comparison using the
        // result is false instead of raising an error.
        if (!std::isfinite(r)) return Val{Cell{}, TStorage::None, false};
        return Val{Cell{r}, TStorage::Float, true};
    }
    case Op::Neg: {
        Val a = Eval(*n.kids[0], row, options);
        double x = 0;
        if (!ToNumber(a, x)) return Val{Cell{}, TStorage::None, false};
        return Val{Cell{-x}, TStorage::Float, true};
    }
    case Op::Upper:
    case Op::Lower:
    case Op::Trim: {
        Val a = Eval(*n.kids[0], row, options);
        if (IsNullCell(a.v)) return a;
        std::string s = ToText(a);
        if (n.op == Op::Upper) {
            s = UpperText(s);
        } else if (n.op == Op::Lower) {
            for (char& c : s)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        } else {
            // Only spaces are trimmed, not tabs or line breaks. A text of spaces alone becomes an
            // empty text, not a null.
            auto b = s.find_first_not_of(' ');
            auto e = s.find_last_not_of(' ');
            s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        }
        return Val{Cell{s}, TStorage::Text, false};
    }
    case Op::Substring: {
        Val a = Eval(*n.kids[0], row, options);
        if (IsNullCell(a.v)) return a;
        std::string s = ToText(a);
        // Defaults used when the length is omitted or when an argument is null, since ToNumber
        // leaves its output untouched for a null.
        double start = 1, len = 1e9;
        ToNumber(Eval(*n.kids[1], row, options), start);
        if (n.kids.size() > 2) ToNumber(Eval(*n.kids[2], row, options), len);
        // Positions are 1-based and count bytes: SUBSTRING('abcdef', 2, 3) gives from = 1, count =
        // 3 and "bcd". A start below 1 is taken as 1 without shortening the length.
        auto from = static_cast<std::size_t>(std::max(0.0, start - 1));
        // substr raises std::out_of_range for a start past the end, so that case returns an empty
        // text here.
        if (from >= s.size()) return Val{Cell{std::string()}, TStorage::Text, false};
        // A negative length is raised to 0 before the cast, as a negative double has no defined
        // conversion to an unsigned type.
        auto count = static_cast<std::size_t>(std::max(0.0, std::min(len, 1e9)));
        return Val{Cell{s.substr(from, count)}, TStorage::Text, false};
    }
    }
    return Val{};
}

void BindNode(FilterNode& n, const TDataSet& ds) {
    if (n.op == Op::Field) {
        TField& f = ds.FieldByName(n.name);
        // The index is the field's position in the dataset's Fields, so rows passed to Matches
        // must have their cells in that order, and Bind must run again if the fields change.
        n.field = f.Index();
        n.kind = StorageOf(f.DataType());
    }
    for (auto& k : n.kids)
        BindNode(*k, ds);
}

} // namespace

FilterExpression::FilterExpression(std::string_view text) {
    Parser p(text);
    root_ = p.ParseAll();
}

// Defined here, where FilterNode is complete, because unique_ptr needs the full type to delete
// root_.
FilterExpression::~FilterExpression() = default;

void FilterExpression::Bind(const TDataSet& dataSet) {
    BindNode(*root_, dataSet);
}

bool FilterExpression::Matches(const CellRow& row, TFilterOptions options) const {
    return Truth(Eval(*root_, row, options));
}

} // namespace data
