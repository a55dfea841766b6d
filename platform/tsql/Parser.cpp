/*
 * Turns T-SQL text into syntax trees. SplitScript cuts a script into batches at its GO lines, Lex
 * makes a batch into tokens that carry their line and byte range, and the parser walks those
 * tokens with the cursor p_. Operator precedence lies in the call chain: predicates call
 * ParseAdditive, which calls ParseMultiplicative, then ParseUnary and ParsePrimary, and each level
 * takes its operands from the tighter one. The Accept methods move the cursor only on a match, the
 * Expect methods raise an error otherwise, and errors carry SQL Server's own numbers.
 */
#include "tsql/Parser.h"
#include "tsql/ParserImpl.h"

#include "tsql/SqlError.h"
#include "tsql/Text.h"

#include <cstring>
#include <set>
#include <unordered_set>

namespace tsql {

// An empty schema still gets its dot when a database is given: db "d" and name "t" give "d..t".
// Without both, the name stands alone.
std::string ObjectName::Text() const {
    std::string r;
    if (!db.empty()) r = db + ".";
    if (!schema.empty() || !db.empty()) r += schema + ".";
    return r + name;
}

// ---- lexer ----------------------------------------------------------------------------------------------

namespace {

// The bytes that start a name (1) and those that go on with one (2): ASCII letters, digits, _ # @ $ and
// every byte of a multi-byte character, by a table (the C library's tests are a call per byte).
struct NameBytes {
    // The two marks are bits, so a letter holds 3, a digit, @ or $ holds 2, and a byte that
    // belongs to no name holds 0.
    unsigned char of[256] = {};
    constexpr NameBytes() {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // @ and $ cannot start a name here; Lex reads them before names, as variables and
            // money literals.
            const bool start = letter || c == '_' || c == '#' || c >= 0x80;
            const bool goesOn = start || (c >= '0' && c <= '9') || c == '@' || c == '$';
            of[c] = static_cast<unsigned char>((start ? 1 : 0) | (goesOn ? 2 : 0));
        }
    }
};
constexpr NameBytes kNameBytes;

// The parameter is unsigned because a plain char may be signed, and a byte of 0x80 or above would
// then index before the table.
bool IsIdentStart(unsigned char c) {
    return (kNameBytes.of[c] & 1) != 0;
}
bool IsIdentChar(unsigned char c) {
    return (kNameBytes.of[c] & 2) != 0;
}

[[noreturn]] void UnclosedQuote(const std::string& text, int line) {
    RaiseAborting(105, 15, 1, "Unclosed quotation mark after the character string '" + text + "'.", line);
}

// A reserved word gets error 156 and its own wording, other text gets 102.
[[noreturn]] void SyntaxError(const std::string& near, int line, bool keyword = false) {
    RaiseAborting(keyword ? 156 : 102, 15, 1,
                  keyword ? "Incorrect syntax near the keyword '" + near + "'."
                          : "Incorrect syntax near '" + near + "'.",
                  line);
}

} // namespace

std::vector<Token> Lex(std::string_view s) {
    std::vector<Token> out;
    Lex(s, out);
    return out;
}

void Lex(std::string_view s, std::vector<Token>& out) {
    // The tokens are written over those of the last text, so that their texts keep their room.
    size_t n = 0;
    // Cuts off the tokens left over from the last text on every way out of Lex, an exception
    // included, so that `out` never ends with old tokens.
    struct Trim {
        std::vector<Token>& out;
        size_t& n;
        ~Trim() { out.resize(n); }
    } trim{out, n};
    size_t i = 0;
    int line = 1;
    // The next token, its texts empty.
    auto next = [&]() -> Token& {
        // The vector grows only past its old size. The returned reference holds until the next
        // call, since emplace_back may move the tokens.
        if (n == out.size()) out.emplace_back();
        Token& t = out[n++];
        t.text.clear();
        t.upper.clear();
        return t;
    };
    // Ends the token t: its kind, line and range (and the upper-case form of a name).
    auto finish = [&](Token& t, Tok k, size_t b, int tokenLine = 0) {
        // The end of the token is taken from `i`, so `i` must already stand behind the token when
        // this is called. A tokenLine of 0 means the current line.
        t.kind = k;
        t.line = tokenLine ? tokenLine : line;
        t.pos = b;
        t.end = i;
        if (k == Tok::Ident || k == Tok::QIdent) {
            // A text has no more characters than bytes, so the characters are counted only when
            // the bytes exceed 128.
            if (t.text.size() > 128 && Utf8Length(t.text) > 128)
                RaiseAborting(103, 15, 4,
                              "The identifier that starts with '" + Utf8Prefix(t.text, 128) +
                                  "' is too long. Maximum length is 128.",
                              t.line);
            // Only ASCII letters are raised; other letters stay as written, and keywords need no
            // more than that.
            t.upper.assign(t.text);
            for (char& ch : t.upper)
                if (ch >= 'a' && ch <= 'z') ch = (char)(ch - 32);
        }
    };
    auto push = [&](Tok k, std::string_view text, size_t b, int tokenLine = 0) -> Token& {
        Token& t = next();
        t.text.assign(text);
        finish(t, k, b, tokenLine);
        return t;
    };
    // Text up to `closer`, where a doubled closer stands for itself; `i` ends after the closer.
    // Returns false when the text ends first. Line breaks inside are counted when `countLines` is set.
    auto readQuoted = [&](char closer, bool countLines, std::string& v) {
        while (i < s.size()) {
            // the text up to the next closer at once
            size_t stop = s.find(closer, i);
            if (stop == std::string_view::npos) stop = s.size();
            if (countLines)
                for (size_t k = i; k < stop; ++k)
                    line += s[k] == '\n' ? 1 : 0;
            v.append(s.data() + i, stop - i);
            i = stop;
            if (i == s.size()) break;
            // A doubled closer adds one and reading goes on: 'it''s' is read as "it", a quote and
            // "s", which makes it's. A single closer ends the text.
            if (i + 1 < s.size() && s[i + 1] == closer) {
                v += closer;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        return false;
    };
    // Each pass skips a blank or a comment, or makes one token. The order of the tests matters:
    // comments come before the operators - and /, N'...' before names, and 0x before numbers.
    while (i < s.size()) {
        unsigned char c = (unsigned char)s[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // U+00A0 no-break space and the BOM
        if (c == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA0) {
            i += 2;
            continue;
        }
        if (c == 0xEF && i + 2 < s.size() && (unsigned char)s[i + 1] == 0xBB &&
            (unsigned char)s[i + 2] == 0xBF) {
            i += 3;
            continue;
        }
        // The line break is left for the next pass, which counts the line.
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            int depth = 0;
            int startLine = line;
            while (i < s.size()) {
                if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/') {
                    --depth;
                    i += 2;
                    if (depth == 0) break;
                } else {
                    if (s[i] == '\n') ++line;
                    ++i;
                }
            }
            if (depth > 0) {
                RaiseAborting(113, 15, 1, "Missing end comment mark '*/'.", startLine);
            }
            continue;
        }
        // A quoted token can span lines, so its line is taken before it is read; `line` has moved
        // on by the time finish runs.
        size_t b = i;
        int startLine = line;
        // Tested ahead of names, or the N of N'text' would become a name followed by a plain
        // string.
        if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'')) {
            const bool national = c != '\'';
            if (national) ++i;
            ++i;
            // The token is taken first and filled directly, so its text reuses the room it has
            // from an earlier call.
            Token& t = next();
            if (!readQuoted('\'', true, t.text)) UnclosedQuote(t.text, line);
            finish(t, national ? Tok::NStr : Tok::Str, b, startLine);
            continue;
        }
        // A name in brackets becomes a QIdent, which the parser does not compare with the reserved
        // words; [a]]b] is the name a]b.
        if (c == '[') {
            ++i;
            Token& t = next();
            if (!readQuoted(']', true, t.text)) UnclosedQuote(t.text, line);
            finish(t, Tok::QIdent, b, startLine);
            continue;
        }
        if (c == '"') {
            ++i;
            Token& t = next();
            // Text in double quotes is a name here, not a string.
            if (!readQuoted('"', false, t.text)) SyntaxError(t.text, line);
            finish(t, Tok::QIdent, b, startLine);
            continue;
        }
        if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            i += 2;
            std::string bytes;
            size_t hs = i;
            while (i < s.size() && HexDigit(s[i]) >= 0)
                ++i;
            std::string_view hex = s.substr(hs, i - hs);
            std::string h(hex);
            // An odd number of digits gets a leading zero: 0xABC becomes the bytes 0A BC. 0x with
            // no digits is an empty binary value.
            if (h.size() % 2) h.insert(0, "0");
            for (size_t k = 0; k < h.size(); k += 2)
                bytes += (char)(HexDigit(h[k]) * 16 + HexDigit(h[k + 1]));
            push(Tok::Bin, bytes, b);
            continue;
        }
        if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit((unsigned char)s[i + 1]))) {
            bool dot = false, exp = false;
            while (i < s.size()) {
                char d = s[i];
                if (std::isdigit((unsigned char)d)) {
                    ++i;
                } else if (d == '.' && !dot && !exp) {
                    dot = true;
                    ++i;
                } else if ((d == 'e' || d == 'E') && !exp && i + 1 < s.size() &&
                           (std::isdigit((unsigned char)s[i + 1]) ||
                            ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < s.size() &&
                             std::isdigit((unsigned char)s[i + 2])))) {
                    // The exponent is taken only when a digit follows, with or without a sign, so
                    // in 1e the number is 1 and e starts a name. The step of 2 covers the e and
                    // the digit or sign after it.
                    exp = true;
                    i += 2;
                } else {
                    break;
                }
            }
            // 12 is an Int, 12.5 and 12. are Dec, and 1.5e3 is a Float, since an exponent decides
            // over a dot.
            push(exp ? Tok::Float : dot ? Tok::Dec : Tok::Int, s.substr(b, i - b), b);
            continue;
        }
        if (c == '@') {
            bool global = i + 1 < s.size() && s[i + 1] == '@';
            i += global ? 2 : 1;
            while (i < s.size() && IsIdentChar((unsigned char)s[i]))
                ++i;
            // finish fills the upper-case form for names only, so variables get theirs here. The @
            // or @@ stays part of the text.
            Token& t = push(global ? Tok::Global : Tok::Var, s.substr(b, i - b), b, startLine);
            t.upper.assign(t.text);
            for (char& ch : t.upper)
                if (ch >= 'a' && ch <= 'z') ch = (char)(ch - 32);
            continue;
        }
        if (IsIdentStart(c)) {
            while (i < s.size() && IsIdentChar((unsigned char)s[i])) {
                // U+00A0 is a blank, not part of a name
                if ((unsigned char)s[i] == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA0) break;
                ++i;
            }
            push(Tok::Ident, s.substr(b, i - b), b);
            continue;
        }
        if (c == '$' && i + 1 < s.size() && (std::isdigit((unsigned char)s[i + 1]) || s[i + 1] == '.')) {
            ++i;
            while (i < s.size() && (std::isdigit((unsigned char)s[i]) || s[i] == '.'))
                ++i;
            // The text leaves the sign out, and the "$" in `upper` is the only mark that tells
            // TokenLiteral to make it money rather than a decimal.
            push(Tok::Dec, s.substr(b + 1, i - b - 1), b).upper = "$";
            continue;
        }
        // two-character operators: <= >= <> != !< !> += -= *= /= %= &= |= ^= ::
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        // The two-character forms are tried first, so that a<=b gives one <= and not < followed by
        // =.
        const bool two = c != 0 && ((next == '=' && std::strchr("<>!+-*/%&|^", (char)c) != nullptr) ||
                                    (c == '<' && next == '>') || (c == '!' && (next == '<' || next == '>')) ||
                                    (c == ':' && next == ':'));
        if (!two && std::strchr("(),.;=<>+-*/%&|^~!:{}", (char)c) == nullptr)
            SyntaxError(std::string(1, (char)c), line);
        i += two ? 2 : 1;
        push(Tok::Op, s.substr(b, i - b), b);
    }
    // An End token closes every list, an empty one too, so the parser has a token to look at and a
    // line to report after the last real one.
    Token& e = next();
    e.kind = Tok::End;
    e.line = line;
    e.pos = e.end = s.size();
}

std::vector<ScriptBatch> SplitScript(std::string_view script) {
    std::vector<ScriptBatch> out;
    std::string cur;
    int line = 1, first = 1;
    size_t i = 0;
    bool inBlockComment = false;
    // The <= lets the empty line behind a final line break, or an empty script, go through the
    // loop once; it leaves by the break at the missing line break.
    while (i <= script.size()) {
        size_t nl = script.find('\n', i);
        std::string_view ln =
            script.substr(i, nl == std::string_view::npos ? std::string_view::npos : nl - i);
        std::string t(ln);
        // Drops the carriage return of Windows line ends along with blanks, or "GO\r" would not be
        // taken for GO.
        while (!t.empty() && (t.back() == '\r' || t.back() == ' ' || t.back() == '\t'))
            t.pop_back();
        size_t st = t.find_first_not_of(" \t");
        std::string u = st == std::string::npos ? "" : AsciiUpper(t.substr(st));
        bool isGo = false;
        int repeat = 1;
        // GO must be followed by a blank or by the end of the line, so GOTO and names that begin
        // with GO do not split. "GO 5" sets a repeat count, a -- comment may follow, and any other
        // text leaves the line in the batch.
        if (!inBlockComment && (u == "GO" || (u.rfind("GO ", 0) == 0 || u.rfind("GO\t", 0) == 0))) {
            std::string rest = u.size() > 2 ? u.substr(3) : "";
            size_t a = rest.find_first_not_of(" \t");
            rest = a == std::string::npos ? "" : rest.substr(a);
            if (rest.rfind("--", 0) == 0) rest.clear();
            if (rest.empty()) {
                isGo = true;
            } else if (rest.find_first_not_of("0123456789") == std::string::npos) {
                isGo = true;
                // The batch is stored once with its count; running it again is left to the caller.
                repeat = std::stoi(rest);
            }
        }
        // track block comments so that a GO inside one does not split
        for (size_t k = 0; k + 1 < ln.size(); ++k) {
            if (!inBlockComment && ln[k] == '-' && ln[k + 1] == '-') break;
            if (!inBlockComment && ln[k] == '/' && ln[k + 1] == '*') {
                inBlockComment = true;
                ++k;
            } else if (inBlockComment && ln[k] == '*' && ln[k + 1] == '/') {
                inBlockComment = false;
                ++k;
            }
        }
        if (isGo) {
            // A batch ended by GO is kept even when blank, unlike the text behind the last GO.
            out.push_back({cur, first, repeat});
            cur.clear();
            first = line + 1;
        } else {
            cur += std::string(ln);
            // Line breaks are put back, so that lines counted inside a batch agree with the script
            // once `first` is added.
            if (nl != std::string_view::npos) cur += '\n';
        }
        if (nl == std::string_view::npos) break;
        i = nl + 1;
        ++line;
    }
    bool blank = cur.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!blank) out.push_back({cur, first, 1});
    return out;
}

// `to` is the offset just past the last byte, which fits the pos and end of tokens.
std::string SourceText(std::string_view source, size_t from, size_t to) {
    return std::string(source.substr(from, to - from));
}

// ---- parser ---------------------------------------------------------------------------------------------

bool TokenLiteral(const Token& t, Value& v, SqlType& type) {
    // For a token that is no literal it returns false and leaves v and type as they were.
    switch (t.kind) {
    case Tok::Int:
        // integers beyond bigint become numeric
        if (t.text.size() <= 18) {
            // Up to 18 digits always fit in 64 bits, so stoll cannot overflow; longer texts take
            // the numeric path. 2147483647 is typed int, 2147483648 bigint.
            int64_t i = std::stoll(t.text);
            v = Value::Int(i);
            type = SqlType::Of(i <= INT32_MAX ? TypeId::Int : TypeId::BigInt);
        } else {
            // The precision is the number of digits written, leading zeros included.
            v = Convert(Value::Text(t.text), SqlType::Of(TypeId::VarChar),
                        SqlType::Decimal((int)t.text.size(), 0));
            type = SqlType::Decimal(std::max<int>(1, (int)t.text.size()), 0);
        }
        return true;
    case Tok::Dec: {
        const std::string& s = t.text;
        size_t dot = s.find('.');
        int scale = dot == std::string::npos ? 0 : (int)(s.size() - dot - 1);
        std::string digits = s;
        if (dot != std::string::npos) digits.erase(dot, 1);
        // Leading zeros do not count towards the precision, which is then raised to the scale at
        // least. 12.50 has digits 1250 and becomes decimal(4,2); 0.05 has one digit that counts
        // and a scale of 2, so it becomes decimal(2,2).
        size_t nz = digits.find_first_not_of('0');
        int prec = nz == std::string::npos ? 1 : (int)(digits.size() - nz);
        if (prec < scale) prec = scale;
        if (prec < 1) prec = 1;
        if (t.upper == "$") {
            v = Convert(Value::Text(s), SqlType::Of(TypeId::VarChar), SqlType::Of(TypeId::Money));
            type = SqlType::Of(TypeId::Money);
        } else {
            // The value is converted at the full width of 38, while the type reports the narrower
            // precision worked out above.
            v = Convert(Value::Text(s), SqlType::Of(TypeId::VarChar), SqlType::Decimal(38, scale));
            type = SqlType::Decimal(prec, scale);
        }
        return true;
    }
    case Tok::Float:
        v = Value::Float(std::stod(t.text));
        type = SqlType::Of(TypeId::Float);
        return true;
    case Tok::Str:
    case Tok::NStr:
        v = Value::Text(t.text);
        // An empty string still gets a length of 1. Text is measured in characters, binary values
        // below in bytes.
        type = SqlType::String(t.kind == Tok::Str ? TypeId::VarChar : TypeId::NVarChar,
                               std::max<int>(1, (int)Utf8Length(t.text)));
        return true;
    case Tok::Bin:
        v = Value::Binary(t.text);
        type = SqlType::String(TypeId::VarBinary, std::max<int>(1, (int)t.text.size()));
        return true;
    default:
        return false;
    }
}

namespace parsing {

// Looked up by a token's upper-case form, so the entries must be in capitals. Words that the
// grammar tests but that may also be names, such as PARTITION, ROWS or ESCAPE, are not in it.
const std::unordered_set<std::string> kReserved = {
    "ADD",         "ALL",        "ALTER",     "AND",        "ANY",        "AS",       "ASC",
    "BEGIN",       "BETWEEN",    "BREAK",     "BY",         "CASE",       "CHECK",    "CLOSE",
    "COLLATE",     "COLUMN",     "COMMIT",    "CONSTRAINT", "CONTINUE",   "CREATE",   "CROSS",
    "CURSOR",      "DEALLOCATE", "DECLARE",   "DEFAULT",    "DELETE",     "DESC",     "DISTINCT",
    "DROP",        "ELSE",       "END",       "EXCEPT",     "EXEC",       "EXECUTE",  "EXISTS",
    "FETCH",       "FOR",        "FOREIGN",   "FROM",       "FULL",       "FUNCTION", "GOTO",
    "GROUP",       "HAVING",     "IF",        "IN",         "INDEX",      "INNER",    "INSERT",
    "INTERSECT",   "INTO",       "IS",        "JOIN",       "KEY",        "LEFT",     "LIKE",
    "MERGE",       "NOT",        "NULL",      "OF",         "OFF",        "ON",       "OPEN",
    "OPTION",      "OR",         "ORDER",     "OUTER",      "OVER",       "PERCENT",  "PRIMARY",
    "PRINT",       "PROC",       "PROCEDURE", "RAISERROR",  "REFERENCES", "RETURN",   "RIGHT",
    "ROLLBACK",    "SELECT",     "SET",       "TABLE",      "THEN",       "TOP",      "TRAN",
    "TRANSACTION", "TRUNCATE",   "UNION",     "UNIQUE",     "UPDATE",     "USE",      "VALUES",
    "VIEW",        "WAITFOR",    "WHEN",      "WHERE",      "WHILE",      "WITH",     "THROW",
    "OUTPUT",      "APPLY",      "OFFSET",    "GO",         "SAVE",       "TRIGGER",  "IDENTITY_INSERT",
    "NOCHECK"};

// The cursor stays where it is when the word does not match, so a caller can try one form after
// another.
bool Parser::AcceptKw(const char* kw) {
    if (IsKw(kw)) {
        ++p_;
        return true;
    }
    return false;
}

bool Parser::AcceptOp(const char* op) {
    if (IsOp(op)) {
        ++p_;
        return true;
    }
    return false;
}

void Parser::Fail() const {
    const Token& t = Cur();
    // The End token has no text, so the error names the last real token, the one before it; with
    // nothing but End it names an empty text.
    if (t.kind == Tok::End) SyntaxError(toks_.size() > 1 ? toks_[toks_.size() - 2].text : "", t.line);
    if (t.kind == Tok::Ident && kReserved.count(t.upper)) SyntaxError(t.text, t.line, true);
    std::string near = t.text;
    if (t.kind == Tok::Str || t.kind == Tok::NStr) near = t.text;
    SyntaxError(near, t.line);
}

void Parser::ExpectKw(const char* kw) {
    if (!AcceptKw(kw)) Fail();
}

void Parser::ExpectOp(const char* op) {
    if (!AcceptOp(op)) Fail();
}

// A quoted name passes whatever it says: [ORDER] is a name, ORDER is not.
bool Parser::IsName() const {
    return Cur().kind == Tok::QIdent || (Cur().kind == Tok::Ident && !kReserved.count(Cur().upper));
}

std::string Parser::Name() {
    // Fail does not return, so the cursor moves only over a token that passed the test.
    if (!IsAnyName()) Fail();
    return toks_[p_++].text;
}

std::string Parser::NonReservedName() {
    if (!IsName()) Fail();
    return toks_[p_++].text;
}

ObjectName Parser::ParseObjectName() {
    std::vector<std::string> parts;
    parts.push_back(Name());
    while (IsOp(".")) {
        ++p_;
        // For db..t the first dot is consumed, an empty part is stored, and the loop goes round
        // for the second dot and then reads t. The parts are "db", "" and "t", so the schema stays
        // empty.
        if (IsOp(".")) {
            parts.push_back("");
            continue;
        }
        parts.push_back(Name());
    }
    ObjectName n;
    // Parts are assigned from the right, since the name is always there and the qualifiers are
    // optional.
    n.name = parts.back();
    if (parts.size() >= 2) n.schema = parts[parts.size() - 2];
    if (parts.size() >= 3) n.db = parts[parts.size() - 3];
    // Four parts are accepted, but the leftmost one is not stored in the result.
    if (parts.size() > 4) Fail();
    return n;
}

// ---- types ----
SqlType Parser::ParseType(std::string* userType, bool conversion) {
    // Read as an object name, so that a type may be written with its schema; only the last part is
    // looked up.
    ObjectName tn = ParseObjectName();
    TypeId id;
    std::string base = tn.name;
    if (AsciiUpper(base) == "DOUBLE" && IsKw("PRECISION")) {
        ++p_;
        base = "float";
    }
    if (AsciiUpper(base) == "CHARACTER" || AsciiUpper(base) == "NATIONAL") {
        if (AcceptKw("VARYING")) base = "varchar";
    }
    // A caller that passes userType gets an unknown name back there with SqlVariant in place of
    // the type. Those that pass null, as CAST and CONVERT do, get error 2715.
    if (!LookupTypeName(base, id)) {
        if (userType) {
            *userType = tn.name;
            return SqlType::Of(TypeId::SqlVariant);
        }
        RaiseAborting(2715, 16, 6,
                      "Column, parameter, or variable #1: Cannot find data type " + tn.name + ".",
                      Cur().line);
    }
    SqlType t = SqlType::Of(id);
    // These names have a fixed length of their own, which the type id alone does not tell.
    if (AsciiLower(base) == "sysname") t.length = 128;
    if (AsciiLower(base) == "timestamp" || AsciiLower(base) == "rowversion") t.length = 8;
    if (IsOp("(")) {
        ++p_;
        if (IsKw("MAX")) {
            ++p_;
            // A length of -1 stands for MAX.
            t.length = -1;
        } else {
            if (Cur().kind != Tok::Int) Fail();
            int a = std::stoi(toks_[p_++].text);
            int b = -1;
            if (AcceptOp(",")) {
                if (Cur().kind != Tok::Int) Fail();
                b = std::stoi(toks_[p_++].text);
            }
            if (id == TypeId::Decimal || id == TypeId::Numeric) {
                // The numbers in parentheses mean different things by type: precision and scale
                // for decimals, the choice of float or real for float, digits of the second for
                // datetime2 and time, and a length for the others.
                t.precision = a;
                t.scale = b < 0 ? 0 : b;
                if (a < 1 || a > 38 || t.scale > a) {
                    RaiseAborting(2750, 16, 1,
                                  "Column or parameter #1: Specified column precision " + std::to_string(a) +
                                      " is greater than the maximum precision of 38.",
                                  Cur().line);
                }
            } else if (id == TypeId::Float) {
                // float(24) and below is real, as in SQL Server; the number itself is not kept.
                t.id = a <= 24 ? TypeId::Real : TypeId::Float;
            } else if (id == TypeId::DateTime2 || id == TypeId::Time) {
                t.scale = a;
            } else {
                t.length = a;
            }
        }
        ExpectOp(")");
    } else if (id == TypeId::Decimal || id == TypeId::Numeric) {
        t.precision = 18;
        t.scale = 0;
    } else if (conversion && t.length == 1) {
        // CAST(x AS varchar): a text or binary type without a length is 30 long in CAST and CONVERT
        t.length = 30;
    }
    return t;
}

// name, name, ... ): the rest of a parenthesised list of names whose "(" has been read
void Parser::ParseNameList(std::vector<std::string>& names) {
    do {
        names.push_back(Name());
    } while (AcceptOp(","));
    ExpectOp(")");
}

// ---- expressions ----
ExprPtr Parser::MakeExpr(ExprKind k, int line) {
    // Nodes are created through this function so that each one is reported to Counted; a node made
    // elsewhere would escape the count.
    auto e = std::make_unique<Expr>(k);
    Counted(sizeof(Expr));
    e->line = line;
    return e;
}

ExprPtr Parser::ParseExpr() {
    // Nest holds one level for as long as the call runs. ParseNot and ParseUnary hold one of their
    // own, because they call themselves without coming through here.
    Nest nest(*this);
    return ParseOr();
}

// a left-associative chain of one keyword operator: a OR b OR c is (a OR b) OR c
ExprPtr Parser::ParseChain(const char* kw, ExprKind kind, ExprPtr (Parser::*operand)()) {
    // The chain is read by a loop, but its tree grows one level to the left with each operator, so
    // ChainOperator is called for each. depth_ is put back at the end, so that one chain does not
    // weigh on what follows it.
    int depth = depth_;
    ExprPtr l = (this->*operand)();
    while (IsKw(kw)) {
        int line = Cur().line;
        ++p_;
        ChainOperator();
        auto e = MakeExpr(kind, line);
        e->args.push_back(std::move(l));
        e->args.push_back((this->*operand)());
        l = std::move(e);
    }
    depth_ = depth;
    return l;
}

ExprPtr Parser::ParseNot() {
    if (IsKw("NOT")) {
        int line = Cur().line;
        ++p_;
        // The operand is another ParseNot, so NOT NOT a is accepted, and NOT a = b negates the
        // whole comparison.
        Nest nest(*this);
        auto e = MakeExpr(ExprKind::Not, line);
        e->args.push_back(ParseNot());
        return e;
    }
    return ParsePredicate();
}

ExprPtr Parser::ParsePredicate() {
    int line = Cur().line;
    if (IsKw("EXISTS")) {
        ++p_;
        ExpectOp("(");
        auto e = MakeExpr(ExprKind::Exists, line);
        e->query = ParseExpressionSubquery();
        ExpectOp(")");
        return e;
    }
    int depth = depth_;
    ExprPtr l = ParseAdditive();
    for (;;) {
        // Runs on each turn, also on the last one that finds no operator; restoring depth_ after
        // the loop evens that out.
        ChainOperator();
        line = Cur().line;
        if (Cur().kind == Tok::Op) {
            std::string op = Cur().text;
            if (op == "=" || op == "<>" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=" ||
                op == "!<" || op == "!>") {
                ++p_;
                // The synonyms are reduced here, so the tree holds only =, <>, <, >, <= and >=.
                if (op == "!=") op = "<>";
                if (op == "!<") op = ">=";
                if (op == "!>") op = "<=";
                if (IsKw("ALL") || IsKw("ANY") || IsKw("SOME")) {
                    auto q = MakeExpr(ExprKind::Quantified, line);
                    // SOME means the same as ANY and is stored as ANY.
                    q->name = Cur().upper == "SOME" ? "ANY" : Cur().upper;
                    ++p_;
                    q->op = op;
                    ExpectOp("(");
                    q->query = ParseExpressionSubquery();
                    ExpectOp(")");
                    q->args.push_back(std::move(l));
                    l = std::move(q);
                    continue;
                }
                auto e = MakeExpr(ExprKind::Compare, line);
                e->op = op;
                e->args.push_back(std::move(l));
                // The right side is one additive expression, so AND and OR stay outside, and a
                // further comparison takes this one as its left operand.
                e->args.push_back(ParseAdditive());
                l = std::move(e);
                continue;
            }
            break;
        }
        bool neg = false;
        // NOT belongs here only before LIKE, BETWEEN or IN. When none of them follows, the cursor
        // goes back to this place, so that the NOT is still there for the caller to see.
        size_t save = p_;
        if (IsKw("NOT")) {
            neg = true;
            ++p_;
        }
        if (IsKw("IS") && !neg) {
            ++p_;
            auto e = MakeExpr(ExprKind::IsNull, line);
            // In IS NOT NULL the NOT stands after IS, so it is read here and not from `neg`.
            e->negated = AcceptKw("NOT");
            ExpectKw("NULL");
            e->args.push_back(std::move(l));
            l = std::move(e);
            continue;
        }
        if (IsKw("LIKE")) {
            ++p_;
            auto e = MakeExpr(ExprKind::Like, line);
            e->negated = neg;
            e->args.push_back(std::move(l));
            e->args.push_back(ParseAdditive());
            // The escape character is a third argument, there only when it was written.
            if (AcceptKw("ESCAPE")) e->args.push_back(ParseAdditive());
            l = std::move(e);
            continue;
        }
        if (IsKw("BETWEEN")) {
            ++p_;
            auto e = MakeExpr(ExprKind::Between, line);
            e->negated = neg;
            e->args.push_back(std::move(l));
            // The bounds are read by ParseAdditive, which stops at AND; ParseExpr would take the
            // AND between the bounds as the logical operator.
            e->args.push_back(ParseAdditive());
            ExpectKw("AND");
            e->args.push_back(ParseAdditive());
            l = std::move(e);
            continue;
        }
        if (IsKw("IN")) {
            ++p_;
            ExpectOp("(");
            // Another parenthesis may stand before the SELECT, so one token ahead is looked at
            // too. What is not a query is a list, where args[0] is the tested value and the rest
            // are the items.
            if (IsKw("SELECT") || IsKw("WITH") || (IsOp("(") && PeekKw(1, "SELECT"))) {
                auto e = MakeExpr(ExprKind::InQuery, line);
                e->negated = neg;
                e->args.push_back(std::move(l));
                e->query = ParseExpressionSubquery();
                ExpectOp(")");
                l = std::move(e);
                continue;
            }
            auto e = MakeExpr(ExprKind::InList, line);
            e->negated = neg;
            e->args.push_back(std::move(l));
            do {
                e->args.push_back(ParseExpr());
            } while (AcceptOp(","));
            ExpectOp(")");
            l = std::move(e);
            continue;
        }
        p_ = save;
        break;
    }
    depth_ = depth;
    return l;
}

ExprPtr Parser::ParseAdditive() {
    int depth = depth_;
    ExprPtr l = ParseMultiplicative();
    for (;;) {
        // The bit operators share a level with + and -, so a & b + c is (a & b) + c.
        if (Cur().kind == Tok::Op && (Cur().text == "+" || Cur().text == "-" || Cur().text == "&" ||
                                      Cur().text == "|" || Cur().text == "^")) {
            auto e = MakeExpr(ExprKind::Binary, Cur().line);
            e->op = Cur().text;
            ++p_;
            ChainOperator();
            e->args.push_back(std::move(l));
            // The right operand comes from the tighter level: in a + b * c the product is complete
            // before the sum takes it, and a - b - c is (a - b) - c.
            e->args.push_back(ParseMultiplicative());
            l = std::move(e);
            continue;
        }
        break;
    }
    depth_ = depth;
    return l;
}

ExprPtr Parser::ParseMultiplicative() {
    int depth = depth_;
    ExprPtr l = ParseUnary();
    for (;;) {
        if (Cur().kind == Tok::Op && (Cur().text == "*" || Cur().text == "/" || Cur().text == "%")) {
            auto e = MakeExpr(ExprKind::Binary, Cur().line);
            e->op = Cur().text;
            ++p_;
            ChainOperator();
            e->args.push_back(std::move(l));
            // Taking the right operand from ParseUnary keeps a / b / c as (a / b) / c and lets a
            // sign follow the operator, as in a * -b.
            e->args.push_back(ParseUnary());
            l = std::move(e);
            continue;
        }
        break;
    }
    depth_ = depth;
    return l;
}

ExprPtr Parser::ParseUnary() {
    if (Cur().kind == Tok::Op && (Cur().text == "-" || Cur().text == "+" || Cur().text == "~")) {
        int line = Cur().line;
        std::string op = Cur().text;
        ++p_;
        Nest nest(*this);
        // The sign calls itself for its operand, so signs can stand in a row: for - -5 the inner
        // call returns the literal -5 and the outer one turns it into 5.
        ExprPtr operand = ParseUnary();
        // fold a negative number literal
        if (op == "-" && operand->kind == ExprKind::Literal) {
            Value& v = operand->value;
            operand->token = -1; // no longer the value its token reads
            if (v.Kind() == ValueKind::Int) {
                v = Value::Int(-v.AsInt());
                return operand;
            }
            if (v.Kind() == ValueKind::Decimal) {
                v = Value::Decimal(-v.AsInt(), v.Scale());
                return operand;
            }
            if (v.Kind() == ValueKind::Float) {
                v = Value::Float(-v.AsFloat());
                return operand;
            }
        }
        // A unary plus changes nothing and leaves no node.
        if (op == "+") return operand;
        auto e = MakeExpr(ExprKind::Unary, line);
        e->op = op;
        e->args.push_back(std::move(operand));
        return e;
    }
    ExprPtr e = ParsePrimary();
    // COLLATE binds tighter than a sign or any binary operator, because it is attached here,
    // directly to the primary expression.
    while (IsKw("COLLATE")) {
        ++p_;
        auto c = MakeExpr(ExprKind::Collate, Cur().line);
        c->name = Name();
        c->args.push_back(std::move(e));
        e = std::move(c);
    }
    return e;
}

ExprPtr Parser::Literal(Value v, SqlType t, int line) {
    auto e = MakeExpr(ExprKind::Literal, line);
    e->value = std::move(v);
    e->type = t;
    return e;
}

ExprPtr Parser::TokenLiteralAt(size_t index) {
    const Token& t = toks_[index];
    Value v;
    SqlType type;
    // The result is not looked at, so the index must be that of a literal token, as it is in
    // ParsePrimary.
    TokenLiteral(t, v, type);
    ExprPtr e = Literal(std::move(v), type, t.line);
    // Ties the literal to its token, so the value can be read from there again; ParseUnary clears
    // the link when it folds a minus.
    e->token = (int)index;
    return e;
}

ExprPtr Parser::ParseCase(int line) {
    // SQL Server's own limit: CASE within CASE ten levels deep
    struct Level {
        // Lowers the count on every way out, an error included. `level` exists before the count
        // goes up, so the two stay in step even when the eleventh level raises.
        int& n;
        ~Level() { --n; }
    } level{caseNesting_};
    if (++caseNesting_ > 10)
        RaiseAborting(125, 15, 1, "Case expressions may only be nested to level 10.", line);
    auto e = MakeExpr(ExprKind::Case, line);
    // Both forms share one list of arguments, and the flags tell how to read it: CASE x WHEN 1
    // THEN 2 ELSE 3 END gives x, 1, 2, 3 with hasOperand and hasElse set.
    if (!IsKw("WHEN")) {
        e->hasOperand = true;
        e->args.push_back(ParseExpr());
    }
    while (AcceptKw("WHEN")) {
        e->args.push_back(ParseExpr());
        ExpectKw("THEN");
        e->args.push_back(ParseExpr());
    }
    if (AcceptKw("ELSE")) {
        e->hasElse = true;
        e->args.push_back(ParseExpr());
    }
    ExpectKw("END");
    return e;
}

std::unique_ptr<OverClause> Parser::ParseOver() {
    auto o = std::make_unique<OverClause>();
    Counted(sizeof(OverClause));
    ExpectOp("(");
    if (AcceptKw("PARTITION")) {
        ExpectKw("BY");
        do {
            o->partitionBy.push_back(ParseExpr());
        } while (AcceptOp(","));
    }
    if (AcceptKw("ORDER")) {
        ExpectKw("BY");
        o->orderBy = ParseOrderList();
    }
    if (IsKw("ROWS") || IsKw("RANGE")) {
        // The frame is not parsed but kept as source text, up to the parenthesis that closes OVER;
        // `depth` skips over pairs inside it. If the text ends first, the ExpectOp below reports
        // it.
        size_t b = Cur().pos;
        int depth = 0;
        while (!AtEnd() && !(depth == 0 && IsOp(")"))) {
            if (IsOp("(")) ++depth;
            if (IsOp(")")) --depth;
            ++p_;
        }
        o->frame = SourceText(src_, b, Cur().pos);
    }
    ExpectOp(")");
    return o;
}

ExprPtr Parser::ParsePrimary() {
    // t goes on naming the first token after the cursor has moved, which the cases below rely on.
    const Token& t = Cur();
    int line = t.line;
    switch (t.kind) {
    case Tok::Int:
    case Tok::Dec:
    case Tok::Float:
    case Tok::Str:
    case Tok::NStr:
    case Tok::Bin:
        return TokenLiteralAt(p_++);
    case Tok::Var: {
        ++p_;
        auto e = MakeExpr(ExprKind::Variable, line);
        e->name = t.text;
        // The name stays as written, and the folded key serves for comparing names.
        e->key = FoldName(t.text);
        return e;
    }
    case Tok::Global: {
        ++p_;
        auto e = MakeExpr(ExprKind::Global, line);
        e->name = t.upper;
        return e;
    }
    case Tok::Op:
        if (t.text == "(") {
            ++p_;
            // SELECT or WITH behind the parenthesis makes it a sub-query. Otherwise the
            // parentheses only group: the inner expression is returned without a node of its own.
            if (IsKw("SELECT") || IsKw("WITH")) {
                auto e = MakeExpr(ExprKind::Subquery, line);
                e->query = ParseExpressionSubquery();
                ExpectOp(")");
                return e;
            }
            ExprPtr inner = ParseExpr();
            ExpectOp(")");
            return inner;
        }
        if (t.text == "{") {
            // ODBC escapes: {guid'...'}, {d '...'}, {ts '...'}, {fn f(...)}
            ++p_;
            std::string kind = Name();
            std::string uk = AsciiUpper(kind);
            // {fn f(...)} is the plain function call inside it; the braces leave nothing in the
            // tree.
            if (uk == "FN") {
                Nest nest(*this);
                ExprPtr e = ParsePrimary();
                ExpectOp("}");
                return e;
            }
            if (Cur().kind != Tok::Str) Fail();
            std::string text = Cur().text;
            ++p_;
            ExpectOp("}");
            auto e = MakeExpr(ExprKind::Cast, line);
            // The escape becomes a cast of its text. Any word other than GUID, D and T is taken as
            // a datetime, which covers ts.
            e->type = SqlType::Of(uk == "GUID" ? TypeId::UniqueIdentifier
                                  : uk == "D"  ? TypeId::Date
                                  : uk == "T"  ? TypeId::Time
                                               : TypeId::DateTime);
            e->args.push_back(
                Literal(Value::Text(text), SqlType::String(TypeId::VarChar, (int)text.size()), line));
            return e;
        }
        Fail();
    case Tok::Ident:
    case Tok::QIdent:
        break;
    case Tok::End:
        Fail();
    }
    // identifiers, keywords, functions
    if (t.kind == Tok::Ident) {
        const std::string& u = t.upper;
        if (u == "NULL") {
            ++p_;
            return Literal(Value(), SqlType::Of(TypeId::Null), line);
        }
        if (u == "CASE") {
            ++p_;
            return ParseCase(line);
        }
        // Without the parenthesis the word is not a cast and falls through to the code for names.
        if ((u == "CAST" || u == "TRY_CAST") && PeekOpIs(1, "(")) {
            p_ += 2;
            auto e = MakeExpr(ExprKind::Cast, line);
            e->tryCast = u == "TRY_CAST";
            e->args.push_back(ParseExpr());
            ExpectKw("AS");
            // The `true` asks for the default length that conversions use, not that of a
            // declaration.
            e->type = ParseType(nullptr, true);
            ExpectOp(")");
            return e;
        }
        if ((u == "CONVERT" || u == "TRY_CONVERT") && PeekOpIs(1, "(")) {
            p_ += 2;
            auto e = MakeExpr(ExprKind::Cast, line);
            e->tryCast = u == "TRY_CONVERT";
            e->isConvert = true;
            // CONVERT names its type first and CAST last, but both give a Cast node; an optional
            // style becomes args[1], and isConvert tells the two apart.
            e->type = ParseType(nullptr, true);
            ExpectOp(",");
            e->args.push_back(ParseExpr());
            if (AcceptOp(",")) e->args.push_back(ParseExpr());
            ExpectOp(")");
            return e;
        }
        // ParsePredicate handles EXISTS, so reaching it here means it stands where a value is
        // needed.
        if (u == "EXISTS") Fail();
        if ((u == "CURRENT_TIMESTAMP" || u == "CURRENT_USER" || u == "SESSION_USER" || u == "SYSTEM_USER" ||
             u == "USER") &&
            !PeekOpIs(1, "(")) {
            ++p_;
            auto e = MakeExpr(ExprKind::Func, line);
            // These words are written without parentheses and become calls with no arguments; the
            // four user words all become USER_NAME.
            e->name = u == "CURRENT_TIMESTAMP" ? "GETDATE" : "USER_NAME";
            return e;
        }
    }
    if (t.kind == Tok::Ident && kReserved.count(t.upper) && !PeekOpIs(1, "(")) Fail();
    // Of the reserved words only LEFT and RIGHT can be called as functions, and only when a
    // parenthesis follows; the line above has already refused them without one.
    if (t.kind == Tok::Ident && kReserved.count(t.upper) && t.upper != "LEFT" && t.upper != "RIGHT") Fail();
    // a name chain: a.b.c, or a function call a.b(...)
    std::vector<std::string> parts;
    parts.push_back(t.text);
    ++p_;
    while (IsOp(".")) {
        ++p_;
        if (IsOp("*")) {
            // qualifier.* only in select lists; handled there
            --p_;
            break;
        }
        if (IsOp(".")) {
            parts.push_back("");
            continue;
        }
        parts.push_back(Name());
    }
    if (IsOp("(")) {
        ++p_;
        auto e = MakeExpr(ExprKind::Func, line);
        e->name = parts.back();
        // The qualifiers are taken from the right as in ParseObjectName: dbo.f(...) has schema
        // dbo, and a third part is the database.
        if (parts.size() >= 2) e->schema = parts[parts.size() - 2];
        if (parts.size() >= 3) e->db = parts[parts.size() - 3];
        std::string un = AsciiUpper(e->name);
        // The star is accepted only for a name without a schema, as in COUNT(*).
        if (e->schema.empty() && IsOp("*")) {
            ++p_;
            e->star = true;
        } else if (!IsOp(")")) {
            if (AcceptKw("DISTINCT"))
                e->distinct = true;
            else
                AcceptKw("ALL");
            // DATEADD(day, 1, d) gets the arguments 'day', 1 and d, with the date part as
            // lower-case text. Read as an expression, `day` would become a column.
            if (e->schema.empty() &&
                (un == "DATEADD" || un == "DATEDIFF" || un == "DATEPART" || un == "DATENAME" ||
                 un == "DATEDIFF_BIG" || un == "DATETRUNC") &&
                (Cur().kind == Tok::Ident || Cur().kind == Tok::QIdent)) {
                // the date part is a keyword, not a column
                auto dp =
                    Literal(Value::Text(AsciiLower(Cur().text)), SqlType::String(TypeId::VarChar, 10), line);
                ++p_;
                e->args.push_back(std::move(dp));
                if (AcceptOp(",")) {
                    do {
                        e->args.push_back(ParseExpr());
                    } while (AcceptOp(","));
                }
            } else {
                do {
                    e->args.push_back(ParseExpr());
                } while (AcceptOp(","));
            }
        }
        ExpectOp(")");
        // WITHIN GROUP is looked for before OVER, so a call that has both must write them in that
        // order.
        if (IsKw("WITHIN")) {
            ++p_;
            ExpectKw("GROUP");
            ExpectOp("(");
            ExpectKw("ORDER");
            ExpectKw("BY");
            e->withinGroup = ParseOrderList();
            ExpectOp(")");
        }
        if (IsKw("OVER")) {
            ++p_;
            e->over = ParseOver();
        }
        // xml methods: x.value(...) etc. are not supported
        return e;
    }
    auto e = MakeExpr(ExprKind::Column, line);
    // The parts are kept as written, from left to right; nothing is decided here about which one
    // names a table or a schema.
    e->parts = std::move(parts);
    return e;
}

// "@x += e" becomes "@x = @x + e"
ExprPtr Parser::Compound(const std::string& var, const std::string& op, ExprPtr value, int line) {
    // A plain assignment needs no rewriting and returns the value as it is.
    if (op == "=") return value;
    auto v = MakeExpr(ExprKind::Variable, line);
    v->name = var;
    v->key = FoldName(var);
    auto b = MakeExpr(ExprKind::Binary, line);
    // The first character is the operator: "+=" gives "+". The value is one finished argument, so
    // @x *= a + b means @x * (a + b) without parentheses.
    b->op = op.substr(0, 1);
    b->args.push_back(std::move(v));
    b->args.push_back(std::move(value));
    return b;
}

std::vector<OrderItem> Parser::ParseOrderList() {
    std::vector<OrderItem> items;
    do {
        OrderItem it;
        it.expr = ParseExpr();
        // ASC is the default, so the word is read and dropped.
        if (AcceptKw("DESC"))
            it.desc = true;
        else
            AcceptKw("ASC");
        items.push_back(std::move(it));
    } while (AcceptOp(","));
    return items;
}

} // namespace parsing

Batch Parse(std::string_view source) {
    parsing::Parser p(source);
    return p.ParseBatch();
}

// The tokens must come from this same source, because their positions are used to cut text out of
// it, as for a window frame.
Batch Parse(std::string_view source, std::vector<Token> tokens) {
    parsing::Parser p(source, std::move(tokens));
    return p.ParseBatch();
}

} // namespace tsql
