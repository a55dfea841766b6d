#pragma once
// The parser of T-SQL batches (internal to Parser.cpp, ParserQueries.cpp, ParserStatements.cpp): a
// recursive descent over the tokens of Lex() into the tree of Ast.h.

#include "tsql/Parser.h"
#include "tsql/SqlError.h"
#include "tsql/Stack.h"

#include <string>
#include <unordered_set>

namespace tsql::parsing {

extern const std::unordered_set<std::string> kReserved;

class Parser {
public:
    explicit Parser(std::string_view src) : src_(src), toks_(Lex(src)) {}
    Parser(std::string_view src, std::vector<Token> tokens) : src_(src), toks_(std::move(tokens)) {}

    Batch ParseBatch() {
        Batch b;
        while (!AtEnd()) {
            if (IsOp(";")) {
                ++p_;
                continue;
            }
            b.statements.push_back(ParseStatement());
        }
        // the nodes, and the names and values they copy from the text (each token's at most once or
        // twice: its text and an upper-case form)
        b.bytes = bytes_ + 2 * src_.size();
        return b;
    }

private:
    std::string_view src_;
    std::vector<Token> toks_;
    size_t p_ = 0;
    bool inlineFunction_ = false;
    // The heap the tree takes, counted as its nodes are made: each node with the allocator's word
    // before it and its place in the vector of its parent.
    size_t bytes_ = 0;
    void Counted(size_t node) { bytes_ += node + 32; }
    // How deep the parse is: `nesting_` counts the open recursive constructs (parentheses, sub-queries,
    // blocks, unary operators), `depth_` also each operator of a chain, as the tree's depth grows with
    // them. Past the limits the batch is refused with error 191 before the stack or the tree can
    // outgrow what the process and SQLite take.
    int nesting_ = 0, depth_ = 0;
    int caseNesting_ = 0; // CASE expressions open (ParseCase)
    // sub-queries of expressions (scalar, EXISTS, IN, ANY/ALL) open inside one another: SQL Server nests
    // them 32 levels deep, one more is error 191
    int subqueryNesting_ = 0;
    static constexpr int kMaxSubqueryNesting = 32;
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
            CheckStackRoom(p.Cur().line);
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
    bool AcceptKw(const char* kw);
    bool AcceptOp(const char* op);
    [[noreturn]] void Fail() const;
    void ExpectKw(const char* kw);
    void ExpectOp(const char* op);
    bool IsName() const;
    bool IsAnyName() const { return Cur().kind == Tok::QIdent || Cur().kind == Tok::Ident; }
    std::string Name();
    std::string NonReservedName();
    ObjectName ParseObjectName();
    // conversion: the target of CAST or CONVERT, where char, varchar, nchar, nvarchar, binary and varbinary
    // without a length are 30 long (elsewhere 1)
    SqlType ParseType(std::string* userType = nullptr, bool conversion = false);

    // name, name, ... ): the rest of a parenthesised list of names whose "(" has been read
    void ParseNameList(std::vector<std::string>& names);
    ExprPtr MakeExpr(ExprKind k, int line);
    ExprPtr ParseExpr();

    // a left-associative chain of one keyword operator: a OR b OR c is (a OR b) OR c
    ExprPtr ParseChain(const char* kw, ExprKind kind, ExprPtr (Parser::*operand)());
    ExprPtr ParseOr() { return ParseChain("OR", ExprKind::Or, &Parser::ParseAnd); }
    ExprPtr ParseAnd() { return ParseChain("AND", ExprKind::And, &Parser::ParseNot); }
    ExprPtr ParseNot();
    ExprPtr ParsePredicate();
    ExprPtr ParseAdditive();
    ExprPtr ParseMultiplicative();
    ExprPtr ParseUnary();
    ExprPtr Literal(Value v, SqlType t, int line);
    ExprPtr TokenLiteralAt(size_t index); // the literal of token `index`, which remembers it
    ExprPtr ParseCase(int line);
    std::unique_ptr<OverClause> ParseOver();
    ExprPtr ParsePrimary();

    // "@x += e" becomes "@x = @x + e"
    ExprPtr Compound(const std::string& var, const std::string& op, ExprPtr value, int line);
    bool PeekOpIs(size_t k, const char* op) const { return Peek(k).kind == Tok::Op && Peek(k).text == op; }
    std::vector<OrderItem> ParseOrderList();
    std::vector<Cte> ParseCtes();

    // A query inside another (sub-query, derived table, CTE, view, inline function): ORDER BY only
    // with TOP or OFFSET, as SQL Server (error 1033)
    QueryPtr ParseSubquery();
    QueryPtr ParseExpressionSubquery(); // a sub-query of an expression, counted
    void CheckOrderBy(const QueryExpr& q) const;
    QueryPtr ParseQueryExpr();
    QueryPtr ParseQueryTerm();
    std::unique_ptr<QuerySpec> ParseQuerySpec();
    SelectItem ParseSelectItem();
    std::vector<TableRefPtr> ParseFromList();
    TableRefPtr ParseJoinedTable();
    void ParseAlias(TableRef& t);

    // WITH ( ... ) up to its closing parenthesis: table hints, index options
    void SkipWithList();
    TableRefPtr ParseTableSource();
    StmtPtr MakeStmt(StmtKind k, int line);
    StmtPtr ParseStatement();
    StmtPtr ParseStatementInner();
    bool IsStatementStart() const;
    StmtPtr ParseBegin();
    void ParseOutputClause(Stmt& s);
    void ParseTarget(Stmt& s);
    StmtPtr ParseInsert();
    StmtPtr ParseUpdate();

    // OPTION ( hint, ... ): MAXRECURSION n is kept, the other query hints have no meaning here
    void ParseOption(Stmt& s);
    StmtPtr ParseDelete();
    void ParseTableColumns(std::vector<ColumnDef>& cols, std::vector<TableConstraint>& cons);
    std::vector<std::string> ParseColumnNameList();
    void ParseRefActions(std::string& onDelete, std::string& onUpdate);
    void SkipIndexOptions() { AcceptKw("CLUSTERED") || AcceptKw("NONCLUSTERED"); }
    void SkipWithOptionsAndOn();
    TableConstraint ParseTableConstraint();
    ColumnDef ParseColumnDef(std::vector<TableConstraint>& cons);
    std::string ParseSignedInt();
    StmtPtr ParseDeclare();
    StmtPtr ParseSet();
    void ParseExecBody(Stmt& s);
    StmtPtr ParseExec();
    std::vector<Param> ParseParams(bool parens);
    void SkipRoutineOptions();
    StmtPtr ParseCreate();
    StmtPtr ParseAlterTable(int line);
    StmtPtr ParseDrop();
};

} // namespace tsql::parsing
