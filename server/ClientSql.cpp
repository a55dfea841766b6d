/*
 * Turns text for a count or a delete into SQL that is rebuilt from parsed pieces, so the input is
 * not copied through as it stands. Lex cuts the text into tokens, Parser walks them by recursive
 * descent, and Resolve fetches the table and its columns from the catalog. The table has to be
 * resolved before a condition or a counted column can be written out, because ColumnOf checks
 * names against it. Values met on the way collect in Parser::values, in step with the placeholders
 * in the text, and the caller moves them into the CheckedStatement at the end. A form that does
 * not fit ends in Refuse, which throws.
 */
#include "server/ClientSql.h"

#include "ado/TADOConnection.h"
#include "ado/TADOQuery.h"
#include "data/Fields.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pelmora {

namespace {

// End closes the list that Lex returns. The parser never steps past it, so Peek needs no bounds
// check.
enum class Tok { Word, Quoted, String, Number, Op, LParen, RParen, Comma, Dot, Star, Minus, Semicolon, End };

struct Token {
    Tok kind;
    std::string text; // a word or name as written, a string's value, a number's digits, an operator
};

// Being noreturn matters to the callers: the default branch in Lex and the end of Predicate rely
// on it instead of giving kind or a result a dummy value.
[[noreturn]] void Refuse(const std::string& why) {
    throw EClientSqlRefused("Текст запроса отклонен: " + why);
}

// Bytes from 0x80 up count as word characters, so Cyrillic names in UTF-8 stay in one token. The
// casts are needed because isalnum is undefined for negative char values.
bool WordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Works in one pass, choosing the token by its first character. The order of the branches matters:
// the N prefix must be tested before the word branch, which would otherwise take N as a name, and
// digits before WordChar, which accepts them too.
std::vector<Token> Lex(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'') {
            ++i; // N'text': the prefix only
        } else if (c == '\'' || c == '[' || c == '"') {
            // A doubled closing sign stands for one sign inside the text: 'it''s' gives the value
            // it's, and [a]]b] gives the name a]b. For brackets just the closing one is doubled.
            char close = c == '[' ? ']' : c;
            std::string value;
            ++i;
            for (;;) {
                if (i >= s.size()) Refuse("незакрытая кавычка");
                if (s[i] == close) {
                    if (i + 1 < s.size() && s[i + 1] == close) {
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            // Single quotes give a value, brackets and double quotes give a name. Quoted names
            // skip the keyword test later, so a column called [COUNT] can still be used.
            out.push_back({c == '\'' ? Tok::String : Tok::Quoted, value});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t b = i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            if (i < s.size() && s[i] == '.') {
                ++i;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                    ++i;
            }
            // Refuses 12abc, 0x1F and 1e5, which would otherwise fall apart into a number and a
            // word. Both 12.5 and 12. are accepted as one number.
            if (i < s.size() && WordChar(s[i])) Refuse("неверное число");
            out.push_back({Tok::Number, s.substr(b, i - b)});
        } else if (WordChar(c)) {
            std::size_t b = i;
            while (i < s.size() && WordChar(s[i]))
                ++i;
            out.push_back({Tok::Word, s.substr(b, i - b)});
        } else if (c == '<' || c == '>' || c == '=' || c == '!') {
            std::string op(1, c);
            // Takes two-character operators whole: for "<>" op becomes "<>" and i moves by 2. A
            // "!" with no "=" after it is left alone and refused on the next line.
            if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) op += s[i + 1];
            if (op == "!") Refuse("неизвестный знак '!'");
            i += op.size();
            out.push_back({Tok::Op, op});
        } else {
            Tok kind;
            switch (c) {
            case '(':
                kind = Tok::LParen;
                break;
            case ')':
                kind = Tok::RParen;
                break;
            case ',':
                kind = Tok::Comma;
                break;
            case '.':
                kind = Tok::Dot;
                break;
            case '*':
                kind = Tok::Star;
                break;
            case ';':
                kind = Tok::Semicolon;
                break;
            case '-':
                // Two minus signs in a row would start a T-SQL comment, so they are refused here;
                // a block comment already fails on its "/" in the default branch. A single minus
                // is left for Value, which reads it as a sign.
                if (i + 1 < s.size() && s[i + 1] == '-') Refuse("комментарий");
                kind = Tok::Minus;
                break;
            default:
                Refuse(std::string("недопустимый знак '") + c + "'");
            }
            ++i;
            out.push_back({kind, std::string(1, c)});
        }
    }
    out.push_back({Tok::End, {}});
    return out;
}

// These words cannot serve as bare names. That is how TableWithAlias tells "T WHERE ..." from "T
// x": WHERE is a keyword and so is not taken for an alias.
bool IsKeyword(const std::string& w) {
    for (const char* k : {"AND", "OR", "NOT", "IS", "NULL", "IN", "LIKE", "BETWEEN", "WHERE", "SELECT",
                          "FROM", "AS", "DISTINCT", "COUNT", "ESCAPE"})
        if (data::SameText(w, k)) return true;
    return false;
}

// Doubles a closing bracket inside the name, the reverse of what Lex does: a]b becomes [a]]b].
std::string Bracket(const std::string& name) {
    std::string out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

// The schema, name and columns hold the catalog's spelling; the alias is kept as the client wrote
// it and serves just to check qualifiers, since Sql() leaves it out.
struct Table {
    std::string schema, name, alias;
    std::vector<std::string> columns;
    std::string Sql() const { return Bracket(schema) + "." + Bracket(name); }
    // The comparison goes through SameText, but the pointer returned leads to the catalog's
    // spelling. It points into columns and is valid while the table lives unchanged; null means
    // there is no such column.
    const std::string* Column(const std::string& n) const {
        for (const auto& c : columns)
            if (data::SameText(c, n)) return &c;
        return nullptr;
    }
};

// The table and its columns as the catalog spells them. (Two plain look-ups: a join of the two catalog
// views costs the embedded engine far more.)
Table Resolve(ado::TADOConnection& con, const std::string& schema, const std::string& name) {
    Table t;
    ado::TADOQuery q;
    q.SetConnection(&con);
    q.SQL().SetText("select TABLE_SCHEMA, TABLE_NAME from INFORMATION_SCHEMA.TABLES "
                    "where TABLE_SCHEMA = :s and TABLE_NAME = :t");
    q.Parameters().ParamByName("s").SetAsString(schema);
    q.Parameters().ParamByName("t").SetAsString(name);
    q.Open();
    // No row means that the table is unknown, and the text is refused before its columns are
    // looked up.
    if (q.Eof()) Refuse("нет таблицы " + schema + "." + name);
    t.schema = q.Fields()[0].AsString();
    t.name = q.Fields()[1].AsString();
    q.Close();
    q.SQL().SetText("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS "
                    "where TABLE_SCHEMA = :s and TABLE_NAME = :t order by ORDINAL_POSITION");
    // Uses the names just read from the catalog, not the client's spelling, so both look-ups
    // concern the same table.
    q.Parameters().ParamByName("s").SetAsString(t.schema);
    q.Parameters().ParamByName("t").SetAsString(t.name);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        t.columns.push_back(q.Fields()[0].AsString());
    return t;
}

// A cursor over the tokens of one text. The Take methods step forward only on a match, the Expect
// methods refuse without one, and the grammar methods are built from these. An object is good for
// one reading, since pos_ never goes back.
class Parser {
public:
    Parser(ado::TADOConnection& con, const std::string& text) : con_(con), toks_(Lex(text)) {}

    const Token& Peek() const { return toks_[pos_]; }
    bool AtEnd() const { return Peek().kind == Tok::End; }
    bool PeekWord(const char* w) const { return Peek().kind == Tok::Word && data::SameText(Peek().text, w); }
    bool TakeWord(const char* w) {
        if (!PeekWord(w)) return false;
        ++pos_;
        return true;
    }
    void ExpectWord(const char* w) {
        if (!TakeWord(w)) Refuse(std::string("ожидается ") + w);
    }
    bool Take(Tok k) {
        if (Peek().kind != k) return false;
        ++pos_;
        return true;
    }
    void Expect(Tok k, const char* what) {
        if (!Take(k)) Refuse(std::string("ожидается ") + what);
    }
    // Allows one closing semicolon and nothing after it, so a second statement cannot follow the
    // first.
    void ExpectEnd() {
        Take(Tok::Semicolon);
        if (!AtEnd()) Refuse("лишний текст после \"" + Peek().text + "\"");
    }

    // A name: a word that is not a keyword, or a quoted name.
    bool PeekName() const {
        return Peek().kind == Tok::Quoted || (Peek().kind == Tok::Word && !IsKeyword(Peek().text));
    }
    std::string Name() {
        if (!PeekName()) Refuse("ожидается имя");
        return toks_[pos_++].text;
    }

    // table: name or schema.name, checked against the catalog.
    Table TableRef() {
        std::string first = Name();
        // One name alone belongs to schema dbo; after a dot the first name is the schema and the
        // second the table.
        if (Take(Tok::Dot)) return Resolve(con_, first, Name());
        return Resolve(con_, "dbo", first);
    }
    // table [[AS] alias]
    Table TableWithAlias() {
        Table t = TableRef();
        // After AS a name is required, and Name refuses anything else. Without AS the alias is
        // taken if a name happens to follow.
        if (TakeWord("AS") || PeekName()) t.alias = Name();
        return t;
    }

    // A column as written: name, table.name or schema.table.name.
    std::vector<std::string> ColumnParts() {
        std::vector<std::string> parts{Name()};
        while (Take(Tok::Dot))
            parts.push_back(Name());
        // Three parts are the limit: schema.table.name.
        if (parts.size() > 3) Refuse("неверное имя поля");
        return parts;
    }
    // The column checked against the table: a qualifier must name that table.
    std::string ColumnOf(const Table& t, const std::vector<std::string>& parts) {
        const std::string& n = parts.back();
        // The checks run from left to right, and the first one guards the index: parts.size() - 2
        // is reached only with two or more parts. For dbo.Orders.Id that index is 1, the table,
        // and parts[0] is compared with the schema.
        bool sameTable = parts.size() == 1 ||
                         (parts.size() == 2 && !t.alias.empty() && data::SameText(parts[0], t.alias)) ||
                         (data::SameText(parts[parts.size() - 2], t.name) &&
                          (parts.size() == 2 || data::SameText(parts[0], t.schema)));
        const std::string* c = sameTable ? t.Column(n) : nullptr;
        if (!c) Refuse("нет поля " + n + " в таблице " + t.name);
        // The qualifier is dropped, because the statement has just one table and its alias is not
        // written into the SQL.
        return Bracket(*c);
    }

    // COUNT's argument as written; checked once the table is known.
    struct Field {
        bool star = false, distinct = false;
        std::vector<std::string> column;
    };
    // Runs before the table is known, so it notes the column parts and leaves the check to
    // FieldSql. A whole number such as 1 is turned into a star, since COUNT(1) counts rows as
    // COUNT(*) does; 1.5 is not accepted.
    Field CountField() {
        Field f;
        if (Take(Tok::Star)) {
            f.star = true;
        } else if (Peek().kind == Tok::Number && Peek().text.find('.') == std::string::npos) {
            ++pos_;
            f.star = true;
        } else {
            f.distinct = TakeWord("DISTINCT");
            f.column = ColumnParts();
        }
        return f;
    }
    std::string FieldSql(const Table& t, const Field& f) {
        if (f.star) return "*";
        return (f.distinct ? "DISTINCT " : "") + ColumnOf(t, f.column);
    }

    // [WHERE] condition up to the end of the text; "" when there is none.
    std::string OptionalWhere(const Table& t, bool whereRequired) {
        if (AtEnd() || Peek().kind == Tok::Semicolon) {
            ExpectEnd();
            return {};
        }
        if (!TakeWord("WHERE") && whereRequired) Refuse("ожидается WHERE");
        std::string cond = Or(t);
        ExpectEnd();
        return " WHERE " + cond;
    }

    // Element i belongs to the placeholder :ci, so the list must be moved out together with the
    // finished text.
    std::vector<rtl::Variant> values;

private:
    // Or, And and Not call one another in order of binding strength, OR being the weakest. For "a
    // = 1 OR b = 2 AND c = 3" the AND pair is read inside one call of And, and the output keeps
    // the client's order and parentheses.
    std::string Or(const Table& t) {
        std::string s = And(t);
        while (TakeWord("OR"))
            s += " OR " + And(t);
        return s;
    }
    std::string And(const Table& t) {
        std::string s = Not(t);
        while (TakeWord("AND"))
            s += " AND " + Not(t);
        return s;
    }
    std::string Not(const Table& t) {
        if (TakeWord("NOT")) return "NOT " + Not(t);
        // Parentheses group whole conditions, not operands: "(a = 1)" passes, while "(a) = 1" is
        // refused because "a" alone is no predicate.
        if (Take(Tok::LParen)) {
            std::string s = Or(t);
            Expect(Tok::RParen, ")");
            return "(" + s + ")";
        }
        return Predicate(t);
    }
    std::string Predicate(const Table& t) {
        std::string left = Operand(t);
        if (Peek().kind == Tok::Op) {
            std::string op = toks_[pos_++].text;
            return left + " " + op + " " + Operand(t);
        }
        if (TakeWord("IS")) {
            bool neg = TakeWord("NOT");
            ExpectWord("NULL");
            return left + (neg ? " IS NOT NULL" : " IS NULL");
        }
        // This NOT belongs to LIKE, BETWEEN or IN that follows; a NOT before the whole term was
        // already taken in Not.
        bool neg = TakeWord("NOT");
        std::string n = neg ? " NOT" : "";
        if (TakeWord("LIKE")) return left + n + " LIKE " + Operand(t);
        if (TakeWord("BETWEEN")) {
            // The lower bound is read in a step of its own, so that it gets the smaller
            // placeholder number, and the AND after it is taken here rather than by And, which
            // would end the term.
            std::string lo = Operand(t);
            ExpectWord("AND");
            return left + n + " BETWEEN " + lo + " AND " + Operand(t);
        }
        if (TakeWord("IN")) {
            Expect(Tok::LParen, "(");
            // The list holds at least one value and no columns; "IN ()" is refused by Value.
            std::string list = Value();
            while (Take(Tok::Comma))
                list += ", " + Value();
            Expect(Tok::RParen, ")");
            return left + n + " IN (" + list + ")";
        }
        Refuse("ожидается условие");
    }
    std::string Operand(const Table& t) {
        if (PeekName()) return ColumnOf(t, ColumnParts());
        return Value();
    }
    // The number in the placeholder is the index of the value just added: the first call returns
    // :c0 with size 1. So "WHERE qty > 5 AND name LIKE 'a%'" gives :c0 for 5 and :c1 for a%.
    std::string Bind(rtl::Variant v) {
        values.push_back(std::move(v));
        return ":c" + std::to_string(values.size() - 1);
    }
    std::string Value() {
        // NULL is written as a word and takes no placeholder number.
        if (TakeWord("NULL")) return "NULL";
        if (Peek().kind == Tok::String) return Bind(rtl::Variant(toks_[pos_++].text));
        bool negative = Take(Tok::Minus);
        if (Peek().kind != Tok::Number) Refuse("ожидается значение");
        // The sign is joined to the digits before conversion, so that -9223372036854775808 fits,
        // although its digits alone would overflow.
        std::string digits = (negative ? "-" : "") + toks_[pos_++].text;
        if (digits.find('.') != std::string::npos)
            return Bind(rtl::Variant(std::strtod(digits.c_str(), nullptr)));
        // strtoll reports overflow through errno and does not clear it on success, so an old
        // ERANGE would refuse a good number.
        errno = 0;
        long long v = std::strtoll(digits.c_str(), nullptr, 10);
        if (errno == ERANGE) Refuse("слишком большое число " + digits);
        return Bind(rtl::Variant(v));
    }

    ado::TADOConnection& con_;
    std::vector<Token> toks_;
    std::size_t pos_ = 0;
};

} // namespace

// The field and the table arrive as separate texts and get a parser each. The field is parsed to
// its end first, so a malformed one is refused before the catalog is asked; its column is checked
// once t is known. Only p can have gathered values.
CheckedStatement CountStatement(ado::TADOConnection& con, const std::string& field,
                                const std::string& table) {
    Parser f(con, field);
    Parser::Field fieldRef = f.CountField();
    f.ExpectEnd();
    Parser p(con, table);
    Table t = p.TableWithAlias();
    CheckedStatement st;
    st.sql = " SELECT COUNT(" + f.FieldSql(t, fieldRef) + ") AS RCOUNT FROM " + t.Sql();
    st.sql += p.OptionalWhere(t, true);
    st.values = std::move(p.values);
    return st;
}

CheckedStatement CountStatementOf(ado::TADOConnection& con, const std::string& statement) {
    Parser p(con, statement);
    p.ExpectWord("SELECT");
    p.ExpectWord("COUNT");
    p.Expect(Tok::LParen, "(");
    Parser::Field fieldRef = p.CountField();
    p.Expect(Tok::RParen, ")");
    p.TakeWord("AS");
    // The result column must be called RCOUNT, as a bare or a quoted word. Name then steps over
    // it, which works because RCOUNT is not among the keywords.
    if (!(p.Peek().kind == Tok::Word || p.Peek().kind == Tok::Quoted) ||
        !data::SameText(p.Peek().text, "RCOUNT"))
        Refuse("ожидается RCOUNT");
    p.Name();
    p.ExpectWord("FROM");
    Table t = p.TableWithAlias();
    CheckedStatement st;
    st.sql = "SELECT COUNT(" + p.FieldSql(t, fieldRef) + ") AS RCOUNT FROM " + t.Sql();
    st.sql += p.OptionalWhere(t, true);
    st.values = std::move(p.values);
    return st;
}

// The table text may hold a name and nothing more, not even an alias, so columns in the condition
// can be qualified by the table's own name only.
CheckedStatement DeleteStatement(ado::TADOConnection& con, const std::string& table,
                                 const std::string& condition) {
    Parser tp(con, table);
    Table t = tp.TableRef();
    tp.ExpectEnd();
    Parser p(con, condition);
    CheckedStatement st;
    st.sql = "DELETE FROM " + t.Sql() + p.OptionalWhere(t, true);
    st.values = std::move(p.values);
    return st;
}

} // namespace pelmora
