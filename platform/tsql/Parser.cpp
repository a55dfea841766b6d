#include "tsql/Parser.h"

#include "tsql/SqlError.h"
#include "tsql/Text.h"

#include <cstring>
#include <set>
#include <unordered_set>

namespace tsql {

std::string ObjectName::Text() const {
    std::string r;
    if (!db.empty()) r = db + ".";
    if (!schema.empty() || !db.empty()) r += schema + ".";
    return r + name;
}

// ---- lexer ----------------------------------------------------------------------------------------------

namespace {

bool IsIdentStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c == '#' || c >= 0x80;
}
bool IsIdentChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '#' || c == '@' || c == '$' || c >= 0x80;
}

[[noreturn]] void UnclosedQuote(const std::string& text, int line) {
    RaiseAborting(105, 15, 1, "Unclosed quotation mark after the character string '" + text + "'.", line);
}

[[noreturn]] void SyntaxError(const std::string& near, int line, bool keyword = false) {
    RaiseAborting(keyword ? 156 : 102, 15, 1,
                  keyword ? "Incorrect syntax near the keyword '" + near + "'."
                          : "Incorrect syntax near '" + near + "'.",
                  line);
}

} // namespace

std::vector<Token> Lex(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    int line = 1;
    auto push = [&](Tok k, std::string text, size_t b, int tokenLine = 0) {
        Token t;
        t.kind = k;
        t.text = std::move(text);
        t.line = tokenLine ? tokenLine : line;
        t.pos = b;
        t.end = i;
        if (k == Tok::Ident || k == Tok::QIdent) {
            if (Utf8Length(t.text) > 128)
                RaiseAborting(103, 15, 4,
                              "The identifier that starts with '" + Utf8Prefix(t.text, 128) +
                                  "' is too long. Maximum length is 128.",
                              t.line);
            t.upper = AsciiUpper(t.text);
        }
        out.push_back(std::move(t));
    };
    // Text up to `closer`, where a doubled closer stands for itself; `i` ends after the closer.
    // Returns false when the text ends first. Line breaks inside are counted when `countLines` is set.
    auto readQuoted = [&](char closer, bool countLines, std::string& v) {
        while (i < s.size()) {
            if (s[i] == closer) {
                if (i + 1 < s.size() && s[i + 1] == closer) {
                    v += closer;
                    i += 2;
                    continue;
                }
                ++i;
                return true;
            }
            if (countLines && s[i] == '\n') ++line;
            v += s[i++];
        }
        return false;
    };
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
        size_t b = i;
        int startLine = line;
        if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'')) {
            bool n = c != '\'';
            if (n) ++i;
            ++i;
            std::string v;
            if (!readQuoted('\'', true, v)) UnclosedQuote(v, line);
            push(n ? Tok::NStr : Tok::Str, std::move(v), b, startLine);
            continue;
        }
        if (c == '[') {
            ++i;
            std::string v;
            if (!readQuoted(']', true, v)) UnclosedQuote(v, line);
            push(Tok::QIdent, std::move(v), b, startLine);
            continue;
        }
        if (c == '"') {
            ++i;
            std::string v;
            if (!readQuoted('"', false, v)) SyntaxError(v, line);
            push(Tok::QIdent, std::move(v), b, startLine);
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
                    exp = true;
                    i += 2;
                } else {
                    break;
                }
            }
            push(exp ? Tok::Float : dot ? Tok::Dec : Tok::Int, std::string(s.substr(b, i - b)), b);
            continue;
        }
        if (c == '@') {
            bool global = i + 1 < s.size() && s[i + 1] == '@';
            i += global ? 2 : 1;
            while (i < s.size() && IsIdentChar((unsigned char)s[i]))
                ++i;
            std::string name(s.substr(b, i - b));
            Token t;
            t.kind = global ? Tok::Global : Tok::Var;
            t.text = name;
            t.upper = AsciiUpper(name);
            t.line = startLine;
            t.pos = b;
            t.end = i;
            out.push_back(std::move(t));
            continue;
        }
        if (IsIdentStart(c)) {
            while (i < s.size() && IsIdentChar((unsigned char)s[i])) {
                // U+00A0 is a blank, not part of a name
                if ((unsigned char)s[i] == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA0) break;
                ++i;
            }
            push(Tok::Ident, std::string(s.substr(b, i - b)), b);
            continue;
        }
        if (c == '$' && i + 1 < s.size() && (std::isdigit((unsigned char)s[i + 1]) || s[i + 1] == '.')) {
            ++i;
            while (i < s.size() && (std::isdigit((unsigned char)s[i]) || s[i] == '.'))
                ++i;
            push(Tok::Dec, std::string(s.substr(b + 1, i - b - 1)), b);
            out.back().upper = "$";
            continue;
        }
        static const char* ops2[] = {
            "<=", ">=", "<>", "!=", "!<", "!>", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::"};
        std::string op;
        for (const char* o : ops2) {
            if (s.substr(i, 2) == o) {
                op = o;
                break;
            }
        }
        if (op.empty()) {
            if (std::strchr("(),.;=<>+-*/%&|^~!:{}", (char)c) == nullptr) {
                SyntaxError(std::string(1, (char)c), line);
            }
            op = std::string(1, (char)c);
        }
        i += op.size();
        push(Tok::Op, op, b);
    }
    Token e;
    e.kind = Tok::End;
    e.line = line;
    e.pos = e.end = s.size();
    out.push_back(e);
    return out;
}

std::vector<ScriptBatch> SplitScript(std::string_view script) {
    std::vector<ScriptBatch> out;
    std::string cur;
    int line = 1, first = 1;
    size_t i = 0;
    bool inBlockComment = false;
    while (i <= script.size()) {
        size_t nl = script.find('\n', i);
        std::string_view ln =
            script.substr(i, nl == std::string_view::npos ? std::string_view::npos : nl - i);
        std::string t(ln);
        while (!t.empty() && (t.back() == '\r' || t.back() == ' ' || t.back() == '\t'))
            t.pop_back();
        size_t st = t.find_first_not_of(" \t");
        std::string u = st == std::string::npos ? "" : AsciiUpper(t.substr(st));
        bool isGo = false;
        int repeat = 1;
        if (!inBlockComment && (u == "GO" || (u.rfind("GO ", 0) == 0 || u.rfind("GO\t", 0) == 0))) {
            std::string rest = u.size() > 2 ? u.substr(3) : "";
            size_t a = rest.find_first_not_of(" \t");
            rest = a == std::string::npos ? "" : rest.substr(a);
            if (rest.rfind("--", 0) == 0) rest.clear();
            if (rest.empty()) {
                isGo = true;
            } else if (rest.find_first_not_of("0123456789") == std::string::npos) {
                isGo = true;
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
            out.push_back({cur, first, repeat});
            cur.clear();
            first = line + 1;
        } else {
            cur += std::string(ln);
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

std::string SourceText(std::string_view source, size_t from, size_t to) {
    return std::string(source.substr(from, to - from));
}

// ---- parser ---------------------------------------------------------------------------------------------

namespace {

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

class Parser {
public:
    explicit Parser(std::string_view src) : src_(src), toks_(Lex(src)) {}

    Batch ParseBatch() {
        Batch b;
        while (!AtEnd()) {
            if (IsOp(";")) {
                ++p_;
                continue;
            }
            b.statements.push_back(ParseStatement());
        }
        return b;
    }

private:
    std::string_view src_;
    std::vector<Token> toks_;
    size_t p_ = 0;
    bool inlineFunction_ = false;
    // How deep the parse is: `nesting_` counts the open recursive constructs (parentheses, sub-queries,
    // blocks, unary operators), `depth_` also each operator of a chain, as the tree's depth grows with
    // them. Past the limits the batch is refused with error 191 before the stack or the tree can
    // outgrow what the process and SQLite take.
    int nesting_ = 0, depth_ = 0;
    static constexpr int kMaxNesting = 200, kMaxDepth = 900;

    [[noreturn]] void TooDeep() const {
        RaiseAborting(191, 15, 1,
                      "Some part of your SQL statement is nested too deeply. Rewrite the query or break it "
                      "up into smaller queries.",
                      Cur().line);
    }
    struct Nest {
        Parser& p;
        int depth;
        explicit Nest(Parser& parser) : p(parser), depth(parser.depth_) {
            if (++p.nesting_ > kMaxNesting || ++p.depth_ > kMaxDepth) p.TooDeep();
        }
        ~Nest() {
            --p.nesting_;
            p.depth_ = depth;
        }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };
    // one more operator of a chain: the tree below it is one level deeper
    void ChainOperator() {
        if (++depth_ > kMaxDepth) TooDeep();
    }

    const Token& Cur() const { return toks_[p_]; }
    const Token& Peek(size_t k = 1) const { return toks_[std::min(p_ + k, toks_.size() - 1)]; }
    bool AtEnd() const { return Cur().kind == Tok::End; }
    bool IsKw(const char* kw) const { return Cur().kind == Tok::Ident && Cur().upper == kw; }
    bool PeekKw(size_t k, const char* kw) const { return Peek(k).kind == Tok::Ident && Peek(k).upper == kw; }
    bool IsOp(const char* op) const { return Cur().kind == Tok::Op && Cur().text == op; }
    bool AcceptKw(const char* kw) {
        if (IsKw(kw)) {
            ++p_;
            return true;
        }
        return false;
    }
    bool AcceptOp(const char* op) {
        if (IsOp(op)) {
            ++p_;
            return true;
        }
        return false;
    }
    [[noreturn]] void Fail() const {
        const Token& t = Cur();
        if (t.kind == Tok::End) SyntaxError(toks_.size() > 1 ? toks_[toks_.size() - 2].text : "", t.line);
        if (t.kind == Tok::Ident && kReserved.count(t.upper)) SyntaxError(t.text, t.line, true);
        std::string near = t.text;
        if (t.kind == Tok::Str || t.kind == Tok::NStr) near = t.text;
        SyntaxError(near, t.line);
    }
    void ExpectKw(const char* kw) {
        if (!AcceptKw(kw)) Fail();
    }
    void ExpectOp(const char* op) {
        if (!AcceptOp(op)) Fail();
    }
    bool IsName() const {
        return Cur().kind == Tok::QIdent || (Cur().kind == Tok::Ident && !kReserved.count(Cur().upper));
    }
    bool IsAnyName() const { return Cur().kind == Tok::QIdent || Cur().kind == Tok::Ident; }
    std::string Name() {
        if (!IsAnyName()) Fail();
        return toks_[p_++].text;
    }
    std::string NonReservedName() {
        if (!IsName()) Fail();
        return toks_[p_++].text;
    }

    ObjectName ParseObjectName() {
        std::vector<std::string> parts;
        parts.push_back(Name());
        while (IsOp(".")) {
            ++p_;
            if (IsOp(".")) {
                parts.push_back("");
                continue;
            }
            parts.push_back(Name());
        }
        ObjectName n;
        n.name = parts.back();
        if (parts.size() >= 2) n.schema = parts[parts.size() - 2];
        if (parts.size() >= 3) n.db = parts[parts.size() - 3];
        if (parts.size() > 4) Fail();
        return n;
    }

    // ---- types ----
    SqlType ParseType(std::string* userType = nullptr) {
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
        if (AsciiLower(base) == "sysname") t.length = 128;
        if (AsciiLower(base) == "timestamp" || AsciiLower(base) == "rowversion") t.length = 8;
        if (IsOp("(")) {
            ++p_;
            if (IsKw("MAX")) {
                ++p_;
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
                    t.precision = a;
                    t.scale = b < 0 ? 0 : b;
                    if (a < 1 || a > 38 || t.scale > a) {
                        RaiseAborting(2750, 16, 1,
                                      "Column or parameter #1: Specified column precision " +
                                          std::to_string(a) + " is greater than the maximum precision of 38.",
                                      Cur().line);
                    }
                } else if (id == TypeId::Float) {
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
        }
        return t;
    }

    // name, name, ... ): the rest of a parenthesised list of names whose "(" has been read
    void ParseNameList(std::vector<std::string>& names) {
        do {
            names.push_back(Name());
        } while (AcceptOp(","));
        ExpectOp(")");
    }

    // ---- expressions ----
    ExprPtr MakeExpr(ExprKind k, int line) {
        auto e = std::make_unique<Expr>(k);
        e->line = line;
        return e;
    }

    ExprPtr ParseExpr() {
        Nest nest(*this);
        return ParseOr();
    }

    // a left-associative chain of one keyword operator: a OR b OR c is (a OR b) OR c
    ExprPtr ParseChain(const char* kw, ExprKind kind, ExprPtr (Parser::*operand)()) {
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

    ExprPtr ParseOr() { return ParseChain("OR", ExprKind::Or, &Parser::ParseAnd); }

    ExprPtr ParseAnd() { return ParseChain("AND", ExprKind::And, &Parser::ParseNot); }

    ExprPtr ParseNot() {
        if (IsKw("NOT")) {
            int line = Cur().line;
            ++p_;
            Nest nest(*this);
            auto e = MakeExpr(ExprKind::Not, line);
            e->args.push_back(ParseNot());
            return e;
        }
        return ParsePredicate();
    }

    ExprPtr ParsePredicate() {
        int line = Cur().line;
        if (IsKw("EXISTS")) {
            ++p_;
            ExpectOp("(");
            auto e = MakeExpr(ExprKind::Exists, line);
            e->query = ParseSubquery();
            ExpectOp(")");
            return e;
        }
        int depth = depth_;
        ExprPtr l = ParseAdditive();
        for (;;) {
            ChainOperator();
            line = Cur().line;
            if (Cur().kind == Tok::Op) {
                std::string op = Cur().text;
                if (op == "=" || op == "<>" || op == "!=" || op == "<" || op == ">" || op == "<=" ||
                    op == ">=" || op == "!<" || op == "!>") {
                    ++p_;
                    if (op == "!=") op = "<>";
                    if (op == "!<") op = ">=";
                    if (op == "!>") op = "<=";
                    if (IsKw("ALL") || IsKw("ANY") || IsKw("SOME")) {
                        auto q = MakeExpr(ExprKind::Quantified, line);
                        q->name = Cur().upper == "SOME" ? "ANY" : Cur().upper;
                        ++p_;
                        q->op = op;
                        ExpectOp("(");
                        q->query = ParseSubquery();
                        ExpectOp(")");
                        q->args.push_back(std::move(l));
                        l = std::move(q);
                        continue;
                    }
                    auto e = MakeExpr(ExprKind::Compare, line);
                    e->op = op;
                    e->args.push_back(std::move(l));
                    e->args.push_back(ParseAdditive());
                    l = std::move(e);
                    continue;
                }
                break;
            }
            bool neg = false;
            size_t save = p_;
            if (IsKw("NOT")) {
                neg = true;
                ++p_;
            }
            if (IsKw("IS") && !neg) {
                ++p_;
                auto e = MakeExpr(ExprKind::IsNull, line);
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
                if (AcceptKw("ESCAPE")) e->args.push_back(ParseAdditive());
                l = std::move(e);
                continue;
            }
            if (IsKw("BETWEEN")) {
                ++p_;
                auto e = MakeExpr(ExprKind::Between, line);
                e->negated = neg;
                e->args.push_back(std::move(l));
                e->args.push_back(ParseAdditive());
                ExpectKw("AND");
                e->args.push_back(ParseAdditive());
                l = std::move(e);
                continue;
            }
            if (IsKw("IN")) {
                ++p_;
                ExpectOp("(");
                if (IsKw("SELECT") || IsKw("WITH") || (IsOp("(") && PeekKw(1, "SELECT"))) {
                    auto e = MakeExpr(ExprKind::InQuery, line);
                    e->negated = neg;
                    e->args.push_back(std::move(l));
                    e->query = ParseSubquery();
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

    ExprPtr ParseAdditive() {
        int depth = depth_;
        ExprPtr l = ParseMultiplicative();
        for (;;) {
            if (Cur().kind == Tok::Op && (Cur().text == "+" || Cur().text == "-" || Cur().text == "&" ||
                                          Cur().text == "|" || Cur().text == "^")) {
                auto e = MakeExpr(ExprKind::Binary, Cur().line);
                e->op = Cur().text;
                ++p_;
                ChainOperator();
                e->args.push_back(std::move(l));
                e->args.push_back(ParseMultiplicative());
                l = std::move(e);
                continue;
            }
            break;
        }
        depth_ = depth;
        return l;
    }

    ExprPtr ParseMultiplicative() {
        int depth = depth_;
        ExprPtr l = ParseUnary();
        for (;;) {
            if (Cur().kind == Tok::Op && (Cur().text == "*" || Cur().text == "/" || Cur().text == "%")) {
                auto e = MakeExpr(ExprKind::Binary, Cur().line);
                e->op = Cur().text;
                ++p_;
                ChainOperator();
                e->args.push_back(std::move(l));
                e->args.push_back(ParseUnary());
                l = std::move(e);
                continue;
            }
            break;
        }
        depth_ = depth;
        return l;
    }

    ExprPtr ParseUnary() {
        if (Cur().kind == Tok::Op && (Cur().text == "-" || Cur().text == "+" || Cur().text == "~")) {
            int line = Cur().line;
            std::string op = Cur().text;
            ++p_;
            Nest nest(*this);
            ExprPtr operand = ParseUnary();
            // fold a negative number literal
            if (op == "-" && operand->kind == ExprKind::Literal) {
                Value& v = operand->value;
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
            if (op == "+") return operand;
            auto e = MakeExpr(ExprKind::Unary, line);
            e->op = op;
            e->args.push_back(std::move(operand));
            return e;
        }
        ExprPtr e = ParsePrimary();
        while (IsKw("COLLATE")) {
            ++p_;
            auto c = MakeExpr(ExprKind::Collate, Cur().line);
            c->name = Name();
            c->args.push_back(std::move(e));
            e = std::move(c);
        }
        return e;
    }

    ExprPtr Literal(Value v, SqlType t, int line) {
        auto e = MakeExpr(ExprKind::Literal, line);
        e->value = std::move(v);
        e->type = t;
        return e;
    }

    ExprPtr NumberLiteral(const Token& t) {
        if (t.kind == Tok::Int) {
            // integers beyond bigint become numeric
            if (t.text.size() <= 18) {
                int64_t v = std::stoll(t.text);
                return Literal(Value::Int(v), SqlType::Of(v <= INT32_MAX ? TypeId::Int : TypeId::BigInt),
                               t.line);
            }
            Value d = Convert(Value::Text(t.text), SqlType::Of(TypeId::VarChar),
                              SqlType::Decimal((int)t.text.size(), 0));
            return Literal(d, SqlType::Decimal(std::max<int>(1, (int)t.text.size()), 0), t.line);
        }
        if (t.kind == Tok::Dec) {
            std::string s = t.text;
            size_t dot = s.find('.');
            int scale = dot == std::string::npos ? 0 : (int)(s.size() - dot - 1);
            std::string digits = s;
            if (dot != std::string::npos) digits.erase(dot, 1);
            size_t nz = digits.find_first_not_of('0');
            int prec = nz == std::string::npos ? 1 : (int)(digits.size() - nz);
            if (prec < scale) prec = scale;
            if (prec < 1) prec = 1;
            if (t.upper == "$") {
                Value v = Convert(Value::Text(s), SqlType::Of(TypeId::VarChar), SqlType::Of(TypeId::Money));
                return Literal(v, SqlType::Of(TypeId::Money), t.line);
            }
            Value v = Convert(Value::Text(s), SqlType::Of(TypeId::VarChar), SqlType::Decimal(38, scale));
            return Literal(v, SqlType::Decimal(prec, scale), t.line);
        }
        return Literal(Value::Float(std::stod(t.text)), SqlType::Of(TypeId::Float), t.line);
    }

    ExprPtr ParseCase(int line) {
        auto e = MakeExpr(ExprKind::Case, line);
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

    std::unique_ptr<OverClause> ParseOver() {
        auto o = std::make_unique<OverClause>();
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

    ExprPtr ParsePrimary() {
        const Token& t = Cur();
        int line = t.line;
        switch (t.kind) {
        case Tok::Int:
        case Tok::Dec:
        case Tok::Float: {
            ++p_;
            return NumberLiteral(t);
        }
        case Tok::Str: {
            ++p_;
            return Literal(Value::Text(t.text),
                           SqlType::String(TypeId::VarChar, std::max<int>(1, (int)Utf8Length(t.text))), line);
        }
        case Tok::NStr: {
            ++p_;
            return Literal(Value::Text(t.text),
                           SqlType::String(TypeId::NVarChar, std::max<int>(1, (int)Utf8Length(t.text))),
                           line);
        }
        case Tok::Bin: {
            ++p_;
            return Literal(Value::Binary(t.text),
                           SqlType::String(TypeId::VarBinary, std::max<int>(1, (int)t.text.size())), line);
        }
        case Tok::Var: {
            ++p_;
            auto e = MakeExpr(ExprKind::Variable, line);
            e->name = t.text;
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
                if (IsKw("SELECT") || IsKw("WITH")) {
                    auto e = MakeExpr(ExprKind::Subquery, line);
                    e->query = ParseSubquery();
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
            if ((u == "CAST" || u == "TRY_CAST") && PeekOpIs(1, "(")) {
                p_ += 2;
                auto e = MakeExpr(ExprKind::Cast, line);
                e->tryCast = u == "TRY_CAST";
                e->args.push_back(ParseExpr());
                ExpectKw("AS");
                e->type = ParseType();
                ExpectOp(")");
                return e;
            }
            if ((u == "CONVERT" || u == "TRY_CONVERT") && PeekOpIs(1, "(")) {
                p_ += 2;
                auto e = MakeExpr(ExprKind::Cast, line);
                e->tryCast = u == "TRY_CONVERT";
                e->isConvert = true;
                e->type = ParseType();
                ExpectOp(",");
                e->args.push_back(ParseExpr());
                if (AcceptOp(",")) e->args.push_back(ParseExpr());
                ExpectOp(")");
                return e;
            }
            if (u == "EXISTS") Fail();
            if ((u == "CURRENT_TIMESTAMP" || u == "CURRENT_USER" || u == "SESSION_USER" ||
                 u == "SYSTEM_USER" || u == "USER") &&
                !PeekOpIs(1, "(")) {
                ++p_;
                auto e = MakeExpr(ExprKind::Func, line);
                e->name = u == "CURRENT_TIMESTAMP" ? "GETDATE" : "USER_NAME";
                return e;
            }
        }
        if (t.kind == Tok::Ident && kReserved.count(t.upper) && !PeekOpIs(1, "(")) Fail();
        if (t.kind == Tok::Ident && kReserved.count(t.upper) && t.upper != "LEFT" && t.upper != "RIGHT")
            Fail();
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
            if (parts.size() >= 2) e->schema = parts[parts.size() - 2];
            if (parts.size() >= 3) e->db = parts[parts.size() - 3];
            std::string un = AsciiUpper(e->name);
            if (e->schema.empty() && IsOp("*")) {
                ++p_;
                e->star = true;
            } else if (!IsOp(")")) {
                if (AcceptKw("DISTINCT"))
                    e->distinct = true;
                else
                    AcceptKw("ALL");
                if (e->schema.empty() &&
                    (un == "DATEADD" || un == "DATEDIFF" || un == "DATEPART" || un == "DATENAME" ||
                     un == "DATEDIFF_BIG" || un == "DATETRUNC") &&
                    (Cur().kind == Tok::Ident || Cur().kind == Tok::QIdent)) {
                    // the date part is a keyword, not a column
                    auto dp = Literal(Value::Text(AsciiLower(Cur().text)),
                                      SqlType::String(TypeId::VarChar, 10), line);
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
        e->parts = std::move(parts);
        return e;
    }

    // "@x += e" becomes "@x = @x + e"
    ExprPtr Compound(const std::string& var, const std::string& op, ExprPtr value, int line) {
        if (op == "=") return value;
        auto v = MakeExpr(ExprKind::Variable, line);
        v->name = var;
        auto b = MakeExpr(ExprKind::Binary, line);
        b->op = op.substr(0, 1);
        b->args.push_back(std::move(v));
        b->args.push_back(std::move(value));
        return b;
    }

    bool PeekOpIs(size_t k, const char* op) const { return Peek(k).kind == Tok::Op && Peek(k).text == op; }

    std::vector<OrderItem> ParseOrderList() {
        std::vector<OrderItem> items;
        do {
            OrderItem it;
            it.expr = ParseExpr();
            if (AcceptKw("DESC"))
                it.desc = true;
            else
                AcceptKw("ASC");
            items.push_back(std::move(it));
        } while (AcceptOp(","));
        return items;
    }

    // ---- queries ----
    std::vector<Cte> ParseCtes() {
        std::vector<Cte> ctes;
        ExpectKw("WITH");
        do {
            Cte c;
            c.name = Name();
            if (AcceptOp("(")) {
                ParseNameList(c.columns);
            }
            ExpectKw("AS");
            ExpectOp("(");
            c.query = ParseSubquery();
            ExpectOp(")");
            ctes.push_back(std::move(c));
        } while (AcceptOp(","));
        return ctes;
    }

    // A query inside another (sub-query, derived table, CTE, view, inline function): ORDER BY only
    // with TOP or OFFSET, as SQL Server (error 1033)
    QueryPtr ParseSubquery() {
        QueryPtr q = ParseQueryExpr();
        CheckOrderBy(*q);
        return q;
    }
    void CheckOrderBy(const QueryExpr& q) const {
        if (!q.orderBy.empty() && !q.offset && !(q.spec && q.spec->top))
            RaiseAborting(1033, 15, 1,
                          "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
                          "and common table expressions, unless TOP, OFFSET or FOR XML is also specified.",
                          q.line);
    }

    QueryPtr ParseQueryExpr() {
        Nest nest(*this);
        std::vector<Cte> ctes;
        int line = Cur().line;
        if (IsKw("WITH")) ctes = ParseCtes();
        QueryPtr left = ParseQueryTerm();
        while (IsKw("UNION") || IsKw("EXCEPT") || IsKw("INTERSECT")) {
            std::string op = Cur().upper;
            ++p_;
            if (op == "UNION" && AcceptKw("ALL")) op = "UNION ALL";
            auto q = std::make_unique<QueryExpr>();
            q->line = line;
            q->setOp = op;
            ChainOperator();
            q->left = std::move(left);
            q->right = ParseQueryTerm();
            left = std::move(q);
        }
        if (IsKw("ORDER")) {
            ++p_;
            ExpectKw("BY");
            left->orderBy = ParseOrderList();
            if (AcceptKw("OFFSET")) {
                left->offset = ParseExpr();
                if (!AcceptKw("ROWS")) ExpectKw("ROW");
                if (AcceptKw("FETCH")) {
                    if (!AcceptKw("NEXT")) ExpectKw("FIRST");
                    left->fetch = ParseExpr();
                    if (!AcceptKw("ROWS")) ExpectKw("ROW");
                    ExpectKw("ONLY");
                }
            }
        }
        if (IsKw("FOR")) NotSupported("FOR XML / FOR JSON");
        left->ctes = std::move(ctes);
        if (!left->line) left->line = line;
        return left;
    }

    QueryPtr ParseQueryTerm() {
        if (IsOp("(")) {
            ++p_;
            QueryPtr q = ParseQueryExpr();
            ExpectOp(")");
            return q;
        }
        auto q = std::make_unique<QueryExpr>();
        q->line = Cur().line;
        q->spec = ParseQuerySpec();
        return q;
    }

    std::unique_ptr<QuerySpec> ParseQuerySpec() {
        auto s = std::make_unique<QuerySpec>();
        ExpectKw("SELECT");
        if (AcceptKw("DISTINCT"))
            s->distinct = true;
        else
            AcceptKw("ALL");
        if (AcceptKw("TOP")) {
            if (AcceptOp("(")) {
                s->top = ParseExpr();
                ExpectOp(")");
            } else {
                s->top = ParsePrimary();
            }
            if (AcceptKw("PERCENT")) s->topPercent = true;
            if (AcceptKw("WITH")) {
                ExpectKw("TIES");
                s->withTies = true;
            }
        }
        do {
            s->items.push_back(ParseSelectItem());
        } while (AcceptOp(","));
        if (AcceptKw("INTO")) s->into = ParseObjectName();
        if (AcceptKw("FROM")) s->from = ParseFromList();
        if (AcceptKw("WHERE")) s->where = ParseExpr();
        if (AcceptKw("GROUP")) {
            ExpectKw("BY");
            do {
                s->groupBy.push_back(ParseExpr());
            } while (AcceptOp(","));
        }
        if (AcceptKw("HAVING")) s->having = ParseExpr();
        return s;
    }

    SelectItem ParseSelectItem() {
        SelectItem it;
        if (IsOp("*")) {
            ++p_;
            it.star = true;
            return it;
        }
        // qualifier.*
        {
            size_t save = p_;
            std::vector<std::string> q;
            while (IsAnyName() && PeekOpIs(1, ".")) {
                q.push_back(Cur().text);
                p_ += 2;
                if (IsOp("*")) {
                    ++p_;
                    it.star = true;
                    it.starQualifier = q;
                    return it;
                }
            }
            p_ = save;
        }
        // @v = expr
        if (Cur().kind == Tok::Var && Peek().kind == Tok::Op &&
            (Peek().text == "=" || Peek().text == "+=" || Peek().text == "-=" || Peek().text == "*=" ||
             Peek().text == "/=" || Peek().text == "%=" || Peek().text == "&=" || Peek().text == "|=" ||
             Peek().text == "^=")) {
            it.assignVar = Cur().text;
            it.assignOp = Peek().text;
            int line = Cur().line;
            p_ += 2;
            it.expr = Compound(it.assignVar, it.assignOp, ParseExpr(), line);
            it.assignOp = "=";
            return it;
        }
        // alias = expr
        if ((Cur().kind == Tok::QIdent || (Cur().kind == Tok::Ident && !kReserved.count(Cur().upper)) ||
             Cur().kind == Tok::Str) &&
            PeekOpIs(1, "=")) {
            it.alias = Cur().text;
            p_ += 2;
            it.expr = ParseExpr();
            return it;
        }
        it.expr = ParseExpr();
        if (AcceptKw("AS")) {
            if (Cur().kind == Tok::Str || Cur().kind == Tok::NStr) {
                it.alias = Cur().text;
                ++p_;
            } else {
                it.alias = Name();
            }
        } else if (IsName() || Cur().kind == Tok::Str) {
            it.alias = Cur().text;
            ++p_;
        }
        return it;
    }

    std::vector<TableRefPtr> ParseFromList() {
        std::vector<TableRefPtr> list;
        do {
            list.push_back(ParseJoinedTable());
        } while (AcceptOp(","));
        return list;
    }

    TableRefPtr ParseJoinedTable() {
        Nest nest(*this);
        TableRefPtr left = ParseTableSource();
        for (;;) {
            std::string jt;
            int line = Cur().line;
            if (IsKw("JOIN")) {
                ++p_;
                jt = "INNER";
            } else if (IsKw("INNER")) {
                ++p_;
                ExpectKw("JOIN");
                jt = "INNER";
            } else if (IsKw("LEFT") || IsKw("RIGHT") || IsKw("FULL")) {
                jt = Cur().upper;
                ++p_;
                AcceptKw("OUTER");
                ExpectKw("JOIN");
            } else if (IsKw("CROSS")) {
                ++p_;
                if (AcceptKw("APPLY"))
                    jt = "CROSS APPLY";
                else {
                    ExpectKw("JOIN");
                    jt = "CROSS";
                }
            } else if (IsKw("OUTER") && PeekKw(1, "APPLY")) {
                p_ += 2;
                jt = "OUTER APPLY";
            } else {
                break;
            }
            ChainOperator();
            auto j = std::make_unique<TableRef>();
            j->kind = TableRef::Join;
            j->line = line;
            j->joinType = jt;
            j->left = std::move(left);
            j->right = ParseTableSource();
            if (jt != "CROSS" && jt != "CROSS APPLY" && jt != "OUTER APPLY") {
                ExpectKw("ON");
                j->on = ParseExpr();
            }
            left = std::move(j);
        }
        return left;
    }

    void ParseAlias(TableRef& t) {
        if (AcceptKw("AS")) {
            t.alias = Name();
        } else if (IsName() && !IsKw("WITH") && !IsKw("OPTION")) {
            // a name that starts a new clause is not an alias
            static const std::unordered_set<std::string> stops = {
                "WHERE", "GROUP", "ORDER", "HAVING", "INNER",  "LEFT",      "RIGHT",  "FULL", "CROSS",
                "OUTER", "JOIN",  "ON",    "UNION",  "EXCEPT", "INTERSECT", "OUTPUT", "SET",  "FOR"};
            if (Cur().kind == Tok::Ident && stops.count(Cur().upper)) return;
            t.alias = Name();
        }
        if (IsOp("(") && (t.kind == TableRef::Derived || t.kind == TableRef::Values)) {
            ++p_;
            ParseNameList(t.columnAliases);
        }
    }

    // WITH ( ... ) up to its closing parenthesis: table hints, index options
    void SkipWithList() {
        if (IsKw("WITH") && PeekOpIs(1, "(")) {
            p_ += 2;
            int depth = 1;
            while (!AtEnd() && depth > 0) {
                if (IsOp("(")) ++depth;
                if (IsOp(")")) --depth;
                ++p_;
            }
        }
    }

    TableRefPtr ParseTableSource() {
        auto t = std::make_unique<TableRef>();
        t->line = Cur().line;
        if (IsOp("(")) {
            ++p_;
            if (IsKw("SELECT") || IsKw("WITH") || IsOp("(")) {
                t->kind = TableRef::Derived;
                t->query = ParseSubquery();
                ExpectOp(")");
                ParseAlias(*t);
                return t;
            }
            if (IsKw("VALUES")) {
                ++p_;
                t->kind = TableRef::Values;
                do {
                    ExpectOp("(");
                    std::vector<ExprPtr> row;
                    do {
                        row.push_back(ParseExpr());
                    } while (AcceptOp(","));
                    ExpectOp(")");
                    t->rows.push_back(std::move(row));
                } while (AcceptOp(","));
                ExpectOp(")");
                ParseAlias(*t);
                return t;
            }
            TableRefPtr inner = ParseJoinedTable();
            ExpectOp(")");
            return inner;
        }
        if (Cur().kind == Tok::Var) {
            t->kind = TableRef::VariableTable;
            t->variable = Cur().text;
            ++p_;
            ParseAlias(*t);
            return t;
        }
        t->name = ParseObjectName();
        if (IsOp("(")) {
            ++p_;
            t->kind = TableRef::Function;
            if (!IsOp(")")) {
                do {
                    t->args.push_back(ParseExpr());
                } while (AcceptOp(","));
            }
            ExpectOp(")");
            if (AsciiUpper(t->name.name) == "OPENJSON" && IsKw("WITH")) NotSupported("OPENJSON ... WITH");
        }
        SkipWithList();
        ParseAlias(*t);
        SkipWithList();
        return t;
    }

    // ---- statements ----
    StmtPtr MakeStmt(StmtKind k, int line) {
        auto s = std::make_unique<Stmt>();
        s->kind = k;
        s->line = line;
        return s;
    }

    StmtPtr ParseStatement() {
        Nest nest(*this);
        StmtPtr s = ParseStatementInner();
        if (IsKw("OPTION") && (s->kind == StmtKind::Select || s->kind == StmtKind::Insert)) ParseOption(*s);
        if (p_ > 0) s->endLine = toks_[p_ - 1].line;
        AcceptOp(";");
        return s;
    }

    StmtPtr ParseStatementInner() {
        const Token& t = Cur();
        int line = t.line;
        if (t.kind == Tok::Op && t.text == "(") {
            // a parenthesised query
            auto s = MakeStmt(StmtKind::Select, line);
            s->query = ParseQueryExpr();
            return s;
        }
        if (t.kind != Tok::Ident) Fail();
        const std::string u = t.upper;
        // label:
        if (PeekOpIs(1, ":") && !kReserved.count(u)) {
            auto s = MakeStmt(StmtKind::Label, line);
            s->var = u;
            p_ += 2;
            return s;
        }
        if (u == "SELECT") {
            auto s = MakeStmt(StmtKind::Select, line);
            s->query = ParseQueryExpr();
            return s;
        }
        if (u == "WITH") {
            if (PeekOpIs(1, "(")) Fail();
            std::vector<Cte> ctes = ParseCtes();
            StmtPtr s;
            if (IsKw("SELECT") || IsOp("(")) {
                s = MakeStmt(StmtKind::Select, line);
                s->query = ParseQueryExpr();
                s->query->ctes = std::move(ctes);
                return s;
            }
            if (IsKw("INSERT"))
                s = ParseInsert();
            else if (IsKw("UPDATE"))
                s = ParseUpdate();
            else if (IsKw("DELETE"))
                s = ParseDelete();
            else
                Fail();
            s->ctes = std::move(ctes);
            return s;
        }
        if (u == "INSERT") return ParseInsert();
        if (u == "UPDATE") return ParseUpdate();
        if (u == "DELETE") return ParseDelete();
        if (u == "MERGE") NotSupported("MERGE");
        if (u == "DECLARE") return ParseDeclare();
        if (u == "SET") return ParseSet();
        if (u == "IF") {
            ++p_;
            auto s = MakeStmt(StmtKind::If, line);
            s->expr = ParseExpr();
            s->body.push_back(ParseStatement());
            if (AcceptKw("ELSE")) s->body.push_back(ParseStatement());
            return s;
        }
        if (u == "WHILE") {
            ++p_;
            auto s = MakeStmt(StmtKind::While, line);
            s->expr = ParseExpr();
            s->body.push_back(ParseStatement());
            return s;
        }
        if (u == "BREAK") {
            ++p_;
            return MakeStmt(StmtKind::Break, line);
        }
        if (u == "CONTINUE") {
            ++p_;
            return MakeStmt(StmtKind::Continue, line);
        }
        if (u == "GOTO") NotSupported("GOTO");
        if (u == "BEGIN") return ParseBegin();
        if (u == "RETURN") {
            ++p_;
            auto s = MakeStmt(StmtKind::Return, line);
            if (inlineFunction_ && (IsKw("SELECT") || IsKw("WITH"))) {
                auto q = MakeExpr(ExprKind::Subquery, line);
                q->query = ParseSubquery();
                s->expr = std::move(q);
                return s;
            }
            if (!AtEnd() && !IsOp(";") && !IsStatementStart() && !IsKw("END") && !IsKw("ELSE"))
                s->expr = ParseExpr();
            return s;
        }
        if (u == "PRINT") {
            ++p_;
            auto s = MakeStmt(StmtKind::Print, line);
            s->expr = ParseExpr();
            return s;
        }
        if (u == "RAISERROR") {
            ++p_;
            auto s = MakeStmt(StmtKind::Raiserror, line);
            bool paren = AcceptOp("(");
            do {
                s->args.push_back(ParseExpr());
            } while (AcceptOp(","));
            if (paren) ExpectOp(")");
            if (AcceptKw("WITH")) {
                do {
                    s->with.push_back(AsciiUpper(Name()));
                } while (AcceptOp(","));
            }
            return s;
        }
        if (u == "THROW") {
            ++p_;
            auto s = MakeStmt(StmtKind::Throw, line);
            if (!AtEnd() && !IsOp(";") && !IsStatementStart() && !IsKw("END")) {
                do {
                    s->args.push_back(ParseExpr());
                } while (AcceptOp(","));
            }
            return s;
        }
        if (u == "EXEC" || u == "EXECUTE") return ParseExec();
        if (u == "COMMIT" || u == "ROLLBACK" || u == "SAVE") {
            ++p_;
            auto s = MakeStmt(u == "COMMIT" ? StmtKind::CommitTran
                              : u == "SAVE" ? StmtKind::SaveTran
                                            : StmtKind::RollbackTran,
                              line);
            if (!AcceptKw("TRANSACTION") && !AcceptKw("TRAN")) AcceptKw("WORK");
            if (Cur().kind == Tok::Var || (IsName() && !IsStatementStart())) s->tranName = toks_[p_++].text;
            return s;
        }
        if (u == "CREATE" || u == "ALTER") return ParseCreate();
        if (u == "DROP") return ParseDrop();
        if (u == "TRUNCATE") {
            ++p_;
            ExpectKw("TABLE");
            auto s = MakeStmt(StmtKind::TruncateTable, line);
            s->target = ParseObjectName();
            return s;
        }
        if (u == "USE") {
            ++p_;
            auto s = MakeStmt(StmtKind::Use, line);
            s->var = Name();
            return s;
        }
        if (u == "WAITFOR") NotSupported("WAITFOR");
        if (u == "OPEN" || u == "FETCH" || u == "CLOSE" || u == "DEALLOCATE") NotSupported("cursors");
        if (u == "GO") {
            SqlError e(2812, 16, 62, "Could not find stored procedure 'GO'.", line);
            throw e;
        }
        if (u == "BACKUP" && PeekKw(1, "DATABASE")) {
            p_ += 2;
            auto s = MakeStmt(StmtKind::Backup, line);
            s->var = Name();
            ExpectKw("TO");
            ExpectKw("DISK");
            ExpectOp("=");
            s->expr = ParseExpr();
            if (AcceptKw("WITH")) {
                do {
                    std::string opt = AsciiUpper(Name());
                    if (AcceptOp("=")) ParsePrimary(); // PASSWORD = '...', NAME = '...'
                    s->with.push_back(opt);
                } while (AcceptOp(","));
            }
            return s;
        }
        if (u == "BACKUP" || u == "RESTORE") NotSupported(u + " DATABASE");
        if (u == "DBCC") NotSupported("DBCC");
        // a bare procedure name as the first statement of a batch
        if (p_ == 0 && IsName()) {
            auto s = MakeStmt(StmtKind::Exec, line);
            ParseExecBody(*s);
            return s;
        }
        Fail();
    }

    bool IsStatementStart() const {
        static const std::unordered_set<std::string> starts = {
            "SELECT",    "INSERT", "UPDATE", "DELETE",   "DECLARE", "SET",      "IF",     "WHILE", "BEGIN",
            "RETURN",    "PRINT",  "EXEC",   "EXECUTE",  "COMMIT",  "ROLLBACK", "CREATE", "ALTER", "DROP",
            "RAISERROR", "THROW",  "WITH",   "TRUNCATE", "BREAK",   "CONTINUE", "END",    "MERGE", "SAVE"};
        return Cur().kind == Tok::Ident && starts.count(Cur().upper);
    }

    StmtPtr ParseBegin() {
        int line = Cur().line;
        ++p_;
        if (IsKw("TRAN") || IsKw("TRANSACTION")) {
            ++p_;
            auto s = MakeStmt(StmtKind::BeginTran, line);
            if (Cur().kind == Tok::Var || (IsName() && !IsStatementStart())) s->tranName = toks_[p_++].text;
            if (IsKw("WITH") && PeekKw(1, "MARK")) NotSupported("BEGIN TRANSACTION WITH MARK");
            return s;
        }
        if (IsKw("DISTRIBUTED")) NotSupported("distributed transactions");
        if (IsKw("TRY")) {
            ++p_;
            auto s = MakeStmt(StmtKind::TryCatch, line);
            auto tryBlock = MakeStmt(StmtKind::Block, line);
            while (!(IsKw("END") && PeekKw(1, "TRY"))) {
                if (AtEnd()) Fail();
                if (AcceptOp(";")) continue;
                tryBlock->body.push_back(ParseStatement());
            }
            p_ += 2;
            AcceptOp(";");
            ExpectKw("BEGIN");
            ExpectKw("CATCH");
            auto catchBlock = MakeStmt(StmtKind::Block, Cur().line);
            while (!(IsKw("END") && PeekKw(1, "CATCH"))) {
                if (AtEnd()) Fail();
                if (AcceptOp(";")) continue;
                catchBlock->body.push_back(ParseStatement());
            }
            p_ += 2;
            s->body.push_back(std::move(tryBlock));
            s->body.push_back(std::move(catchBlock));
            return s;
        }
        auto s = MakeStmt(StmtKind::Block, line);
        while (!IsKw("END")) {
            if (AtEnd()) Fail();
            if (AcceptOp(";")) continue;
            s->body.push_back(ParseStatement());
        }
        ++p_;
        return s;
    }

    void ParseOutputClause(Stmt& s) {
        if (!AcceptKw("OUTPUT")) return;
        do {
            s.output.push_back(ParseSelectItem());
        } while (AcceptOp(","));
        if (AcceptKw("INTO")) {
            if (Cur().kind == Tok::Var)
                s.outputIntoVar = toks_[p_++].text;
            else
                s.outputInto = ParseObjectName();
            if (AcceptOp("(")) {
                ParseNameList(s.outputIntoColumns);
            }
        }
    }

    void ParseTarget(Stmt& s) {
        if (Cur().kind == Tok::Var)
            s.targetVar = toks_[p_++].text;
        else
            s.target = ParseObjectName();
        SkipWithList();
    }

    StmtPtr ParseInsert() {
        auto s = MakeStmt(StmtKind::Insert, Cur().line);
        ++p_;
        if (AcceptKw("TOP")) NotSupported("INSERT TOP");
        AcceptKw("INTO");
        ParseTarget(*s);
        if (IsOp("(")) {
            ++p_;
            ParseNameList(s->columns);
        }
        ParseOutputClause(*s);
        if (AcceptKw("DEFAULT")) {
            ExpectKw("VALUES");
            s->defaultValues = true;
            return s;
        }
        if (AcceptKw("VALUES")) {
            do {
                ExpectOp("(");
                std::vector<ExprPtr> row;
                do {
                    if (IsKw("DEFAULT")) {
                        ++p_;
                        auto d = MakeExpr(ExprKind::Func, Cur().line);
                        d->name = "$DEFAULT";
                        row.push_back(std::move(d));
                    } else {
                        row.push_back(ParseExpr());
                    }
                } while (AcceptOp(","));
                ExpectOp(")");
                s->values.push_back(std::move(row));
            } while (AcceptOp(","));
            if (s->values.size() > 1000)
                RaiseAborting(10738, 15, 1,
                              "The number of row value expressions in the INSERT statement exceeds the maximum "
                              "allowed number of 1000 row values.",
                              s->line);
            return s;
        }
        if (IsKw("EXEC") || IsKw("EXECUTE")) {
            s->execSource = ParseExec();
            return s;
        }
        if (IsKw("SELECT") || IsKw("WITH") || IsOp("(")) {
            s->query = ParseQueryExpr();
            return s;
        }
        Fail();
    }

    StmtPtr ParseUpdate() {
        auto s = MakeStmt(StmtKind::Update, Cur().line);
        ++p_;
        if (AcceptKw("TOP")) {
            ExpectOp("(");
            s->top = ParseExpr();
            ExpectOp(")");
        }
        ParseTarget(*s);
        ExpectKw("SET");
        do {
            SetAssign a;
            if (Cur().kind == Tok::Var) {
                a.var = toks_[p_++].text;
                if (Cur().kind != Tok::Op) Fail();
                a.op = toks_[p_++].text;
                // SET @v = col = expr
                if (IsAnyName() && PeekOpIs(1, "=")) {
                    auto col = MakeExpr(ExprKind::Column, Cur().line);
                    col->parts.push_back(Name());
                    ++p_;
                    a.target = std::move(col);
                }
                a.value = ParseExpr();
            } else {
                auto col = MakeExpr(ExprKind::Column, Cur().line);
                col->parts.push_back(Name());
                while (AcceptOp("."))
                    col->parts.push_back(Name());
                a.target = std::move(col);
                if (Cur().kind != Tok::Op) Fail();
                a.op = toks_[p_++].text;
                if (a.op != "=" && a.op != "+=" && a.op != "-=" && a.op != "*=" && a.op != "/=" &&
                    a.op != "%=" && a.op != "&=" && a.op != "|=" && a.op != "^=")
                    Fail();
                if (IsKw("DEFAULT")) {
                    ++p_;
                    auto d = MakeExpr(ExprKind::Func, Cur().line);
                    d->name = "$DEFAULT";
                    a.value = std::move(d);
                } else {
                    a.value = ParseExpr();
                }
            }
            s->sets.push_back(std::move(a));
        } while (AcceptOp(","));
        ParseOutputClause(*s);
        if (AcceptKw("FROM")) s->from = ParseFromList();
        if (AcceptKw("WHERE")) {
            if (IsKw("CURRENT")) NotSupported("WHERE CURRENT OF");
            s->where = ParseExpr();
        }
        if (IsKw("OPTION")) ParseOption(*s);
        return s;
    }

    // OPTION ( hint, ... ): MAXRECURSION n is kept, the other query hints have no meaning here
    void ParseOption(Stmt& s) {
        ++p_;
        ExpectOp("(");
        do {
            if (AcceptKw("MAXRECURSION")) {
                if (Cur().kind != Tok::Int) Fail();
                int64_t n = Cur().text.size() > 9 ? 99999 : std::stoll(Cur().text);
                if (n > 32767)
                    RaiseAborting(310, 15, 1,
                                  "The value " + Cur().text +
                                      " specified for the MAXRECURSION option exceeds the allowed maximum of "
                                      "32767.",
                                  Cur().line);
                s.maxRecursion = (int)n;
                ++p_;
                continue;
            }
            int depth = 0;
            while (!AtEnd() && !(depth == 0 && (IsOp(",") || IsOp(")")))) {
                if (IsOp("(")) ++depth;
                if (IsOp(")")) --depth;
                ++p_;
            }
        } while (AcceptOp(","));
        ExpectOp(")");
    }

    StmtPtr ParseDelete() {
        auto s = MakeStmt(StmtKind::Delete, Cur().line);
        ++p_;
        if (AcceptKw("TOP")) {
            ExpectOp("(");
            s->top = ParseExpr();
            ExpectOp(")");
        }
        AcceptKw("FROM");
        ParseTarget(*s);
        ParseOutputClause(*s);
        if (AcceptKw("FROM")) s->from = ParseFromList();
        if (AcceptKw("WHERE")) s->where = ParseExpr();
        if (IsKw("OPTION")) ParseOption(*s);
        return s;
    }

    void ParseTableColumns(std::vector<ColumnDef>& cols, std::vector<TableConstraint>& cons) {
        ExpectOp("(");
        do {
            if (IsOp(")")) break; // trailing comma
            if (IsKw("CONSTRAINT") || IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK") ||
                IsKw("INDEX")) {
                if (IsKw("INDEX")) {
                    // inline index: INDEX name (cols)
                    ++p_;
                    Name();
                    AcceptKw("CLUSTERED") || AcceptKw("NONCLUSTERED");
                    ExpectOp("(");
                    while (!IsOp(")"))
                        ++p_;
                    ++p_;
                    continue;
                }
                cons.push_back(ParseTableConstraint());
                continue;
            }
            cols.push_back(ParseColumnDef(cons));
        } while (AcceptOp(","));
        ExpectOp(")");
    }

    std::vector<std::string> ParseColumnNameList() {
        std::vector<std::string> cols;
        ExpectOp("(");
        do {
            cols.push_back(Name());
            AcceptKw("ASC") || AcceptKw("DESC");
        } while (AcceptOp(","));
        ExpectOp(")");
        return cols;
    }

    void ParseRefActions(std::string& onDelete, std::string& onUpdate) {
        while (IsKw("ON") && (PeekKw(1, "DELETE") || PeekKw(1, "UPDATE"))) {
            ++p_;
            bool del = Cur().upper == "DELETE";
            ++p_;
            std::string act;
            if (AcceptKw("CASCADE"))
                act = "CASCADE";
            else if (AcceptKw("NO")) {
                ExpectKw("ACTION");
                act = "NO ACTION";
            } else if (AcceptKw("SET")) {
                if (AcceptKw("NULL"))
                    act = "SET NULL";
                else {
                    ExpectKw("DEFAULT");
                    act = "SET DEFAULT";
                }
            } else
                Fail();
            (del ? onDelete : onUpdate) = act;
        }
        if (IsKw("NOT") && PeekKw(1, "FOR")) p_ += 3; // NOT FOR REPLICATION
    }

    void SkipIndexOptions() { AcceptKw("CLUSTERED") || AcceptKw("NONCLUSTERED"); }

    void SkipWithOptionsAndOn() {
        SkipWithList();
        if (IsKw("ON") && (Peek().kind == Tok::QIdent || Peek().kind == Tok::Ident) && !PeekKw(1, "DELETE") &&
            !PeekKw(1, "UPDATE")) {
            p_ += 2;
            if (IsOp("(")) {
                while (!IsOp(")"))
                    ++p_;
                ++p_;
            }
        }
        if (IsKw("TEXTIMAGE_ON")) p_ += 2;
    }

    TableConstraint ParseTableConstraint() {
        TableConstraint c;
        if (AcceptKw("CONSTRAINT")) c.name = Name();
        if (AcceptKw("PRIMARY")) {
            ExpectKw("KEY");
            SkipIndexOptions();
            c.kind = "PRIMARY KEY";
            c.columns = ParseColumnNameList();
            SkipWithOptionsAndOn();
        } else if (AcceptKw("UNIQUE")) {
            SkipIndexOptions();
            c.kind = "UNIQUE";
            c.columns = ParseColumnNameList();
            SkipWithOptionsAndOn();
        } else if (AcceptKw("FOREIGN")) {
            ExpectKw("KEY");
            c.kind = "FOREIGN KEY";
            c.columns = ParseColumnNameList();
            ExpectKw("REFERENCES");
            c.references = ParseObjectName();
            if (IsOp("(")) c.refColumns = ParseColumnNameList();
            ParseRefActions(c.onDelete, c.onUpdate);
        } else if (AcceptKw("CHECK")) {
            c.kind = "CHECK";
            if (IsKw("NOT") && PeekKw(1, "FOR")) p_ += 3; // NOT FOR REPLICATION
            ExpectOp("(");
            size_t b = Cur().pos;
            c.check = ParseExpr();
            c.checkText = SourceText(src_, b, Cur().pos);
            ExpectOp(")");
        } else if (AcceptKw("DEFAULT")) {
            c.kind = "DEFAULT";
            size_t b = Cur().pos;
            c.check = ParseExpr();
            c.checkText = SourceText(src_, b, Cur().pos);
            ExpectKw("FOR");
            c.defaultColumn = Name();
        } else {
            Fail();
        }
        return c;
    }

    ColumnDef ParseColumnDef(std::vector<TableConstraint>& cons) {
        ColumnDef c;
        c.name = Name();
        if (AcceptKw("AS")) {
            size_t b = Cur().pos;
            c.computed = ParseExpr();
            c.computedText = SourceText(src_, b, Cur().pos);
            AcceptKw("PERSISTED");
            c.type = SqlType::Of(TypeId::SqlVariant);
            return c;
        }
        c.type = ParseType(&c.userType);
        for (;;) {
            if (AcceptKw("NULL")) {
                c.nullable = true;
                c.nullSpecified = true;
            } else if (IsKw("NOT") && PeekKw(1, "NULL")) {
                p_ += 2;
                c.nullable = false;
                c.nullSpecified = true;
            } else if (AcceptKw("IDENTITY")) {
                c.identity = true;
                if (AcceptOp("(")) {
                    c.identitySeed = std::stoll(ParseSignedInt());
                    ExpectOp(",");
                    c.identityIncrement = std::stoll(ParseSignedInt());
                    ExpectOp(")");
                }
                if (IsKw("NOT") && PeekKw(1, "FOR")) p_ += 3; // NOT FOR REPLICATION
            } else if (AcceptKw("COLLATE")) {
                c.collation = Name();
            } else if (AcceptKw("ROWGUIDCOL")) {
                c.rowguidcol = true;
            } else if (AcceptKw("SPARSE") || AcceptKw("FILESTREAM")) {
            } else if (IsKw("CONSTRAINT") || IsKw("DEFAULT") || IsKw("PRIMARY") || IsKw("UNIQUE") ||
                       IsKw("REFERENCES") || IsKw("CHECK") || IsKw("FOREIGN")) {
                std::string cname;
                if (AcceptKw("CONSTRAINT")) cname = Name();
                if (AcceptKw("DEFAULT")) {
                    size_t b = Cur().pos;
                    c.defaultExpr = ParseExpr();
                    c.defaultText = SourceText(src_, b, toks_[p_ - 1].end);
                    c.defaultName = cname;
                    if (IsKw("WITH") && PeekKw(1, "VALUES")) {
                        p_ += 2;
                        c.withValues = true;
                    }
                } else if (AcceptKw("PRIMARY")) {
                    ExpectKw("KEY");
                    SkipIndexOptions();
                    TableConstraint tc;
                    tc.name = cname;
                    tc.kind = "PRIMARY KEY";
                    tc.columns.push_back(c.name);
                    cons.push_back(std::move(tc));
                    SkipWithOptionsAndOn();
                } else if (AcceptKw("UNIQUE")) {
                    SkipIndexOptions();
                    TableConstraint tc;
                    tc.name = cname;
                    tc.kind = "UNIQUE";
                    tc.columns.push_back(c.name);
                    cons.push_back(std::move(tc));
                } else if (AcceptKw("FOREIGN") || IsKw("REFERENCES")) {
                    AcceptKw("KEY");
                    ExpectKw("REFERENCES");
                    TableConstraint tc;
                    tc.name = cname;
                    tc.kind = "FOREIGN KEY";
                    tc.columns.push_back(c.name);
                    tc.references = ParseObjectName();
                    if (IsOp("(")) tc.refColumns = ParseColumnNameList();
                    ParseRefActions(tc.onDelete, tc.onUpdate);
                    cons.push_back(std::move(tc));
                } else if (AcceptKw("CHECK")) {
                    TableConstraint tc;
                    tc.name = cname;
                    tc.kind = "CHECK";
                    ExpectOp("(");
                    size_t b = Cur().pos;
                    tc.check = ParseExpr();
                    tc.checkText = SourceText(src_, b, Cur().pos);
                    ExpectOp(")");
                    cons.push_back(std::move(tc));
                } else {
                    Fail();
                }
            } else {
                break;
            }
        }
        return c;
    }

    std::string ParseSignedInt() {
        std::string sign;
        if (AcceptOp("-")) sign = "-";
        if (Cur().kind != Tok::Int) Fail();
        return sign + toks_[p_++].text;
    }

    StmtPtr ParseDeclare() {
        auto s = MakeStmt(StmtKind::Declare, Cur().line);
        ++p_;
        do {
            Declaration d;
            if (Cur().kind != Tok::Var) Fail();
            d.name = toks_[p_++].text;
            AcceptKw("AS");
            if (IsKw("CURSOR")) NotSupported("cursors");
            if (AcceptKw("TABLE")) {
                d.isTable = true;
                ParseTableColumns(d.columns, d.constraints);
            } else {
                d.type = ParseType(&d.typeName);
                if (!d.typeName.empty()) d.isTable = true;
                if (AcceptOp("=")) d.init = ParseExpr();
            }
            s->decls.push_back(std::move(d));
        } while (AcceptOp(","));
        return s;
    }

    StmtPtr ParseSet() {
        int line = Cur().line;
        ++p_;
        if (Cur().kind == Tok::Var) {
            auto s = MakeStmt(StmtKind::Set, line);
            s->var = toks_[p_++].text;
            if (Cur().kind != Tok::Op) Fail();
            s->assignOp = toks_[p_++].text;
            if (s->assignOp != "=" && s->assignOp != "+=" && s->assignOp != "-=" && s->assignOp != "*=" &&
                s->assignOp != "/=" && s->assignOp != "%=" && s->assignOp != "&=" && s->assignOp != "|=" &&
                s->assignOp != "^=")
                Fail();
            if (IsKw("CURSOR")) NotSupported("cursors");
            s->expr = Compound(s->var, s->assignOp, ParseExpr(), line);
            s->assignOp = "=";
            return s;
        }
        auto s = MakeStmt(StmtKind::SetOption, line);
        std::string opt = AsciiUpper(Name());
        if (opt == "TRANSACTION") {
            // SET TRANSACTION ISOLATION LEVEL ...
            while (!AtEnd() && !IsOp(";") && !IsStatementStart())
                ++p_;
            s->option = "TRANSACTION ISOLATION LEVEL";
            return s;
        }
        if (opt == "IDENTITY_INSERT") {
            s->option = opt;
            s->target = ParseObjectName();
            s->optionValue = AsciiUpper(Name());
            return s;
        }
        if (opt == "DATEFORMAT" || opt == "LANGUAGE" || opt == "DATEFIRST" || opt == "LOCK_TIMEOUT" ||
            opt == "DEADLOCK_PRIORITY" || opt == "ROWCOUNT" || opt == "TEXTSIZE" || opt == "CONTEXT_INFO") {
            s->option = opt;
            s->expr = ParsePrimary();
            return s;
        }
        std::vector<std::string> opts{opt};
        while (AcceptOp(","))
            opts.push_back(AsciiUpper(Name()));
        s->option = opts[0];
        for (size_t i = 1; i < opts.size(); ++i)
            s->option += "," + opts[i];
        if (!IsKw("ON") && !IsKw("OFF")) Fail();
        s->optionValue = Cur().upper;
        ++p_;
        return s;
    }

    void ParseExecBody(Stmt& s) {
        if (Cur().kind == Tok::Var && PeekOpIs(1, "=")) {
            s.returnVar = Cur().text;
            p_ += 2;
        }
        if (Cur().kind == Tok::Var)
            s.procVar = toks_[p_++].text;
        else
            s.proc = ParseObjectName();
        if (IsOp(";") || AtEnd() || IsStatementStart() || IsKw("ELSE")) return;
        bool first = true;
        do {
            if (!first && IsOp(",")) Fail();
            first = false;
            ExecArg a;
            if (Cur().kind == Tok::Var && PeekOpIs(1, "=")) {
                a.name = Cur().text;
                p_ += 2;
            }
            if (IsKw("DEFAULT")) {
                ++p_;
                a.isDefault = true;
            } else if (Cur().kind == Tok::Ident && !kReserved.count(Cur().upper) && Peek().kind != Tok::Op) {
                // a bare word is a string argument
                a.value = Literal(Value::Text(Cur().text),
                                  SqlType::String(TypeId::NVarChar, (int)Cur().text.size()), Cur().line);
                ++p_;
            } else {
                a.value = ParseExpr();
            }
            if (AcceptKw("OUTPUT") || AcceptKw("OUT")) a.output = true;
            s.execArgs.push_back(std::move(a));
        } while (AcceptOp(","));
        if (IsKw("WITH") && PeekKw(1, "RECOMPILE")) p_ += 2;
    }

    StmtPtr ParseExec() {
        int line = Cur().line;
        ++p_;
        if (IsOp("(")) {
            ++p_;
            auto s = MakeStmt(StmtKind::ExecString, line);
            s->expr = ParseExpr();
            ExpectOp(")");
            if (IsKw("AT")) NotSupported("EXEC ... AT");
            return s;
        }
        auto s = MakeStmt(StmtKind::Exec, line);
        ParseExecBody(*s);
        return s;
    }

    std::vector<Param> ParseParams(bool parens) {
        std::vector<Param> ps;
        bool paren = AcceptOp("(");
        if (paren && AcceptOp(")")) return ps;
        if (!paren && (!parens && Cur().kind != Tok::Var)) return ps;
        do {
            Param p;
            if (Cur().kind != Tok::Var) Fail();
            p.name = toks_[p_++].text;
            AcceptKw("AS");
            p.type = ParseType(&p.typeName);
            for (;;) {
                if (AcceptKw("VARYING")) continue;
                if (AcceptKw("NULL")) continue;
                if (IsKw("NOT") && PeekKw(1, "NULL")) {
                    p_ += 2;
                    continue;
                }
                if (AcceptOp("=")) {
                    size_t b = Cur().pos;
                    p.defaultExpr = ParseExpr();
                    p.defaultText = SourceText(src_, b, toks_[p_ - 1].end);
                    continue;
                }
                if (AcceptKw("OUTPUT") || AcceptKw("OUT")) {
                    p.output = true;
                    continue;
                }
                if (AcceptKw("READONLY")) {
                    p.readonly = true;
                    continue;
                }
                break;
            }
            ps.push_back(std::move(p));
        } while (AcceptOp(","));
        if (paren) ExpectOp(")");
        return ps;
    }

    void SkipRoutineOptions() {
        if (IsKw("WITH")) {
            ++p_;
            do {
                Name();
                if (IsKw("AS") && PeekKw(1, "CALLER")) p_ += 2;
            } while (AcceptOp(","));
        }
    }

    StmtPtr ParseCreate() {
        int line = Cur().line;
        size_t start = Cur().pos;
        bool alter = Cur().upper == "ALTER";
        ++p_;
        bool orAlter = false;
        if (!alter && IsKw("OR")) {
            ++p_;
            ExpectKw("ALTER");
            orAlter = true;
        }
        if (IsKw("TABLE")) {
            ++p_;
            if (alter) return ParseAlterTable(line);
            auto s = MakeStmt(StmtKind::CreateTable, line);
            s->target = ParseObjectName();
            ParseTableColumns(s->columnDefs, s->constraints);
            SkipWithOptionsAndOn();
            return s;
        }
        if (IsKw("UNIQUE") || IsKw("INDEX") || IsKw("CLUSTERED") || IsKw("NONCLUSTERED")) {
            auto s = MakeStmt(StmtKind::CreateIndex, line);
            if (AcceptKw("UNIQUE")) s->unique = true;
            SkipIndexOptions();
            ExpectKw("INDEX");
            s->indexName = Name();
            ExpectKw("ON");
            s->target = ParseObjectName();
            ExpectOp("(");
            s->indexColumns = ParseOrderList();
            ExpectOp(")");
            if (AcceptKw("INCLUDE")) ParseColumnNameList();
            if (AcceptKw("WHERE")) s->where = ParseExpr();
            SkipWithOptionsAndOn();
            return s;
        }
        auto s = MakeStmt(StmtKind::CreateRoutine, line);
        s->alter = alter;
        s->orAlter = orAlter;
        std::string kind = Cur().upper;
        if (kind == "PROC") kind = "PROCEDURE";
        if (kind != "PROCEDURE" && kind != "FUNCTION" && kind != "VIEW" && kind != "TYPE" &&
            kind != "TRIGGER")
            Fail();
        if (kind == "TRIGGER") NotSupported("triggers");
        ++p_;
        s->objectType = kind;
        s->target = ParseObjectName();
        if (kind == "TYPE") {
            if (AcceptKw("FROM")) NotSupported("alias types (CREATE TYPE ... FROM)");
            ExpectKw("AS");
            ExpectKw("TABLE");
            ParseTableColumns(s->columnDefs, s->constraints);
            s->definition = SourceText(src_, start, Cur().pos);
            return s;
        }
        if (kind == "PROCEDURE") {
            if (AcceptOp(";")) Fail(); // numbered procedures
            s->params = ParseParams(false);
            SkipRoutineOptions();
            AcceptKw("FOR") && (ExpectKw("REPLICATION"), true);
            ExpectKw("AS");
        } else if (kind == "FUNCTION") {
            s->params = ParseParams(true);
            ExpectKw("RETURNS");
            if (Cur().kind == Tok::Var) {
                s->returnTable = toks_[p_++].text;
                ExpectKw("TABLE");
                std::vector<TableConstraint> cons;
                ParseTableColumns(s->returnColumns, cons);
                s->returnsTable = true;
            } else if (AcceptKw("TABLE")) {
                s->returnsTable = true;
                inlineFunction_ = true;
            } else {
                s->returnType = ParseType();
            }
            SkipRoutineOptions();
            AcceptKw("AS");
        } else {
            // VIEW [(cols)] [WITH ...] AS
            if (IsOp("(")) {
                ++p_;
                ParseNameList(s->columns);
            }
            SkipRoutineOptions();
            ExpectKw("AS");
        }
        // the body: parse it now to report syntax errors at creation
        size_t bodyStart = p_;
        while (!AtEnd()) {
            if (AcceptOp(";")) continue;
            s->body.push_back(ParseStatement());
        }
        (void)bodyStart;
        if (kind == "VIEW" && !s->body.empty() && s->body[0]->query) CheckOrderBy(*s->body[0]->query);
        s->definition = SourceText(src_, start, src_.size());
        return s;
    }

    StmtPtr ParseAlterTable(int line) {
        auto s = MakeStmt(StmtKind::AlterTable, line);
        s->target = ParseObjectName();
        if (AcceptKw("WITH")) {
            if (!AcceptKw("CHECK")) ExpectKw("NOCHECK");
        }
        if (AcceptKw("ADD")) {
            s->alterAction = "ADD";
            do {
                if (IsKw("CONSTRAINT") || IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") ||
                    IsKw("CHECK") || IsKw("DEFAULT")) {
                    s->constraints.push_back(ParseTableConstraint());
                } else {
                    s->columnDefs.push_back(ParseColumnDef(s->constraints));
                }
            } while (AcceptOp(","));
            return s;
        }
        if (AcceptKw("DROP")) {
            if (AcceptKw("CONSTRAINT")) {
                s->alterAction = "DROP CONSTRAINT";
            } else {
                AcceptKw("COLUMN");
                s->alterAction = "DROP COLUMN";
            }
            if (IsKw("IF") && PeekKw(1, "EXISTS")) {
                p_ += 2;
                s->ifExists = true;
            }
            do {
                if (AcceptKw("COLUMN"))
                    s->alterAction = "DROP COLUMN";
                else if (AcceptKw("CONSTRAINT"))
                    s->alterAction = "DROP CONSTRAINT";
                s->dropNames.push_back(Name());
            } while (AcceptOp(","));
            return s;
        }
        if (AcceptKw("ALTER")) {
            ExpectKw("COLUMN");
            s->alterAction = "ALTER COLUMN";
            s->columnDefs.push_back(ParseColumnDef(s->constraints));
            return s;
        }
        if (IsKw("CHECK") || IsKw("NOCHECK")) {
            ++p_;
            ExpectKw("CONSTRAINT");
            Name();
            s->alterAction = "NOOP";
            return s;
        }
        NotSupported("this ALTER TABLE form");
    }

    StmtPtr ParseDrop() {
        auto s = MakeStmt(StmtKind::DropObject, Cur().line);
        ++p_;
        std::string kind = Cur().upper;
        if (kind == "PROC") kind = "PROCEDURE";
        if (kind != "TABLE" && kind != "VIEW" && kind != "PROCEDURE" && kind != "FUNCTION" &&
            kind != "INDEX" && kind != "TYPE" && kind != "TRIGGER")
            Fail();
        ++p_;
        s->objectType = kind;
        if (IsKw("IF") && PeekKw(1, "EXISTS")) {
            p_ += 2;
            s->ifExists = true;
        }
        do {
            ObjectName n = ParseObjectName();
            if (kind == "INDEX" && AcceptKw("ON")) {
                // DROP INDEX name ON table
                ObjectName t = ParseObjectName();
                n.schema = t.name;
            }
            s->names.push_back(n);
        } while (AcceptOp(","));
        return s;
    }
};

} // namespace

Batch Parse(std::string_view source) {
    Parser p(source);
    return p.ParseBatch();
}

} // namespace tsql
