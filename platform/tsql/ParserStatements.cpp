// The T-SQL parser: statements, declarations and DDL.

#include "tsql/ParserImpl.h"
#include "tsql/Text.h"

#include <cstring>
#include <set>

namespace tsql::parsing {

// ---- statements ----
StmtPtr Parser::MakeStmt(StmtKind k, int line) {
    // Statement nodes are made here so that Counted adds them to bytes_, from which ParseBatch
    // works out the size of the tree. A Stmt made in another way would be left out of that figure.
    auto s = std::make_unique<Stmt>();
    Counted(sizeof(Stmt));
    s->kind = k;
    s->line = line;
    return s;
}

// The common frame around one statement: it guards the recursion, since IF, WHILE, BEGIN and
// routine bodies come back here, and reads what may trail the statement. UPDATE and DELETE read
// their OPTION themselves, so just SELECT and INSERT are handled here.
StmtPtr Parser::ParseStatement() {
    Nest nest(*this);
    StmtPtr s = ParseStatementInner();
    if (IsKw("OPTION") && (s->kind == StmtKind::Select || s->kind == StmtKind::Insert)) ParseOption(*s);
    // The last token consumed gives the end line. This is taken before the semicolon is accepted,
    // so a ";" on a line of its own does not move it.
    if (p_ > 0) s->endLine = toks_[p_ - 1].line;
    AcceptOp(";");
    return s;
}

StmtPtr Parser::ParseStatementInner() {
    const Token& t = Cur();
    int line = t.line;
    // The "(" is left unread, as ParseQueryTerm expects to find it.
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
        // A statement that opens with WITH must be a list of CTEs; "WITH (" is the form of hints,
        // which need a table before them.
        if (PeekOpIs(1, "(")) Fail();
        std::vector<Cte> ctes = ParseCtes();
        StmtPtr s;
        if (IsKw("SELECT") || IsOp("(")) {
            s = MakeStmt(StmtKind::Select, line);
            s->query = ParseQueryExpr();
            // This has to follow ParseQueryExpr, which assigns its own, here empty, list to the
            // query it returns. Set earlier, the CTEs would be lost.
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
        // For INSERT, UPDATE and DELETE the CTEs are kept on the statement, whereas a SELECT has
        // them on its query.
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
        // body[0] is the THEN branch and body[1], if there is one, the ELSE branch. ParseStatement
        // has already taken a ";" after the first branch, so "IF @a = 1 PRINT 'x'; ELSE PRINT 'y'"
        // still finds its ELSE. With nested IFs the innermost one sees ELSE first and takes it.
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
        // An inline table function may write RETURN SELECT without parentheses. inlineFunction_,
        // set by ParseCreate before it reads the body, allows that here; elsewhere the SELECT
        // after RETURN starts the next statement. ParseSubquery applies the ORDER BY rule to the
        // query.
        if (inlineFunction_ && (IsKw("SELECT") || IsKw("WITH"))) {
            auto q = MakeExpr(ExprKind::Subquery, line);
            q->query = ParseSubquery();
            s->expr = std::move(q);
            return s;
        }
        // The value is optional and semicolons are too, so the next token has to tell. In "IF @a =
        // 1 RETURN ELSE PRINT 'x'" the ELSE belongs to the IF and RETURN stays without a value.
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
        // A THROW without arguments leaves args empty. What follows on the next line must not be
        // taken for an argument, hence the test for the start of a statement.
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
        // TRANSACTION, TRAN and WORK are optional and mean the same here, so nothing is stored for
        // them.
        if (!AcceptKw("TRANSACTION") && !AcceptKw("TRAN")) AcceptKw("WORK");
        // A following word is taken as the transaction's name unless it can start a statement:
        // "COMMIT THROW" is two statements, "COMMIT t1" is one.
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
    // A GO that gets this far was not used to split the script, so it is reported as a call of an
    // unknown procedure, with error 2812 and its line.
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
                // The value is parsed to get past it and then dropped; s->with keeps just the
                // option names, in upper case.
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

// Statements need no semicolon between them, so parts with an optional tail (RETURN, THROW,
// transaction names, EXEC arguments, SET TRANSACTION) ask this to see where they end. END is in
// the list because it closes the surrounding block. A keyword added to ParseStatementInner may
// have to be added here too, or such a tail can swallow it.
bool Parser::IsStatementStart() const {
    static const std::unordered_set<std::string> starts = {
        "SELECT",    "INSERT", "UPDATE", "DELETE",   "DECLARE", "SET",      "IF",     "WHILE", "BEGIN",
        "RETURN",    "PRINT",  "EXEC",   "EXECUTE",  "COMMIT",  "ROLLBACK", "CREATE", "ALTER", "DROP",
        "RAISERROR", "THROW",  "WITH",   "TRUNCATE", "BREAK",   "CONTINUE", "END",    "MERGE", "SAVE"};
    return Cur().kind == Tok::Ident && starts.count(Cur().upper);
}

StmtPtr Parser::ParseBegin() {
    int line = Cur().line;
    ++p_;
    if (IsKw("TRAN") || IsKw("TRANSACTION")) {
        ++p_;
        auto s = MakeStmt(StmtKind::BeginTran, line);
        // As after COMMIT, a word that can start a statement is not taken as the name: "BEGIN TRAN
        // UPDATE t ..." opens an unnamed transaction.
        if (Cur().kind == Tok::Var || (IsName() && !IsStatementStart())) s->tranName = toks_[p_++].text;
        if (IsKw("WITH") && PeekKw(1, "MARK")) NotSupported("BEGIN TRANSACTION WITH MARK");
        return s;
    }
    if (IsKw("DISTRIBUTED")) NotSupported("distributed transactions");
    if (IsKw("TRY")) {
        ++p_;
        auto s = MakeStmt(StmtKind::TryCatch, line);
        auto tryBlock = MakeStmt(StmtKind::Block, line);
        // Nested blocks consume their own END, so an END seen by this loop is at its own level and
        // must be followed by TRY. An END without TRY goes to ParseStatement, which has no
        // statement for it.
        while (!(IsKw("END") && PeekKw(1, "TRY"))) {
            if (AtEnd()) Fail();
            if (AcceptOp(";")) continue;
            tryBlock->body.push_back(ParseStatement());
        }
        p_ += 2;
        // A semicolon is tolerated after END TRY, but the next words must be BEGIN CATCH: a TRY
        // block without its CATCH is a syntax error.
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
        // The order is fixed: body[0] is the TRY block and body[1] the CATCH block. Both are
        // present even when they hold no statements.
        s->body.push_back(std::move(tryBlock));
        s->body.push_back(std::move(catchBlock));
        return s;
    }
    auto s = MakeStmt(StmtKind::Block, line);
    // Stray semicolons are skipped without making a statement, so a block may end up with an empty
    // body.
    while (!IsKw("END")) {
        if (AtEnd()) Fail();
        if (AcceptOp(";")) continue;
        s->body.push_back(ParseStatement());
    }
    ++p_;
    return s;
}

// Does nothing when the clause is absent, so INSERT, UPDATE and DELETE call it unconditionally.
// The items are read as those of a SELECT, which allows inserted.* and aliases. The target after
// INTO is either a table variable (outputIntoVar) or a table (outputInto), with an optional column
// list.
void Parser::ParseOutputClause(Stmt& s) {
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

// Fills targetVar for a table variable or target for a named table, not both; hints after either
// are skipped.
void Parser::ParseTarget(Stmt& s) {
    if (Cur().kind == Tok::Var)
        s.targetVar = toks_[p_++].text;
    else
        s.target = ParseObjectName();
    SkipWithList();
}

StmtPtr Parser::ParseInsert() {
    auto s = MakeStmt(StmtKind::Insert, Cur().line);
    ++p_;
    if (AcceptKw("TOP")) NotSupported("INSERT TOP");
    AcceptKw("INTO");
    ParseTarget(*s);
    // A "(" directly after the target is read as the column list. Without one, columns stays
    // empty.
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
                    // DEFAULT is a keyword and not an expression, so a call of the made-up
                    // function $DEFAULT takes its place in the row. ParseUpdate marks it in the
                    // same way, and the two names must stay equal for a reader of the tree to
                    // treat both alike.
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
        // Checked once all rows are read: 1000 rows pass, 1001 raise error 10738 with the line of
        // the INSERT.
        if (s->values.size() > 1000)
            RaiseAborting(10738, 15, 1,
                          "The number of row value expressions in the INSERT statement exceeds the maximum "
                          "allowed number of 1000 row values.",
                          s->line);
        return s;
    }
    if (IsKw("EXEC") || IsKw("EXECUTE")) {
        // ParseExec is called directly and not through ParseStatement, so a semicolon after it is
        // left for the INSERT that contains it.
        s->execSource = ParseExec();
        return s;
    }
    if (IsKw("SELECT") || IsKw("WITH") || IsOp("(")) {
        s->query = ParseQueryExpr();
        return s;
    }
    Fail();
}

StmtPtr Parser::ParseUpdate() {
    auto s = MakeStmt(StmtKind::Update, Cur().line);
    ++p_;
    if (AcceptKw("TOP")) {
        // TOP needs its parentheses here and in DELETE, unlike in a SELECT.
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
            // Collects a qualified column: "t.Price += 1" gives the parts {t, Price}. The operator
            // is kept as "+=" in a.op; it is not rewritten through Compound as ParseSet does for
            // variables.
            while (AcceptOp("."))
                col->parts.push_back(Name());
            a.target = std::move(col);
            if (Cur().kind != Tok::Op) Fail();
            a.op = toks_[p_++].text;
            // Tok::Op also covers comparison and punctuation tokens, so "SET Price < 1" has to be
            // refused here.
            if (a.op != "=" && a.op != "+=" && a.op != "-=" && a.op != "*=" && a.op != "/=" && a.op != "%=" &&
                a.op != "&=" && a.op != "|=" && a.op != "^=")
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
    // The clauses are accepted in this order only: OUTPUT, FROM, WHERE, OPTION.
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
void Parser::ParseOption(Stmt& s) {
    ++p_;
    ExpectOp("(");
    do {
        if (AcceptKw("MAXRECURSION")) {
            if (Cur().kind != Tok::Int) Fail();
            // More than nine digits are replaced by 99999, which keeps std::stoll from throwing on
            // a huge number and still ends in error 310 below. The message quotes the text as
            // written. 32767 itself is accepted.
            int64_t n = Cur().text.size() > 9 ? 99999 : std::stoll(Cur().text);
            if (n > 32767)
                RaiseAborting(310, 15, 1,
                              "The value " + Cur().text +
                                  " specified for the MAXRECURSION option exceeds the allowed maximum of "
                                  "32767.",
                              Cur().line);
            s.maxRecursion = (int)n;
            ++p_;
            // In a do-while loop, continue goes on to the condition, so the comma before the next
            // hint is still consumed.
            continue;
        }
        int depth = 0;
        // Skips one hint up to the comma or parenthesis that ends it at depth 0. In "OPTIMIZE FOR
        // (@a = 1, @b = 2), RECOMPILE" the first comma is at depth 1 and is passed over, and the
        // second ends the hint.
        while (!AtEnd() && !(depth == 0 && (IsOp(",") || IsOp(")")))) {
            if (IsOp("(")) ++depth;
            if (IsOp(")")) --depth;
            ++p_;
        }
    } while (AcceptOp(","));
    ExpectOp(")");
}

StmtPtr Parser::ParseDelete() {
    auto s = MakeStmt(StmtKind::Delete, Cur().line);
    ++p_;
    if (AcceptKw("TOP")) {
        ExpectOp("(");
        s->top = ParseExpr();
        ExpectOp(")");
    }
    // The first FROM is optional and introduces the target; a second one, read further down, lists
    // the sources. "DELETE o FROM Orders o" has no first FROM: o is the target and Orders the
    // source.
    AcceptKw("FROM");
    ParseTarget(*s);
    ParseOutputClause(*s);
    if (AcceptKw("FROM")) s->from = ParseFromList();
    if (AcceptKw("WHERE")) s->where = ParseExpr();
    if (IsKw("OPTION")) ParseOption(*s);
    return s;
}

// Reads the parenthesised body shared by CREATE TABLE, table variables, table types and the table
// a function returns. Constraints written on a column land in cons too, put there by
// ParseColumnDef, so cons holds them in source order along with those of the table.
void Parser::ParseTableColumns(std::vector<ColumnDef>& cols, std::vector<TableConstraint>& cons) {
    ExpectOp("(");
    do {
        if (IsOp(")")) break; // trailing comma
        // IsKw matches unquoted words only, so a column named [CHECK] or [INDEX] is still read as
        // a column.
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

// Reads both parentheses itself, unlike ParseNameList, whose caller has already consumed the
// opening one. ASC and DESC are accepted after a name but not kept.
std::vector<std::string> Parser::ParseColumnNameList() {
    std::vector<std::string> cols;
    ExpectOp("(");
    do {
        cols.push_back(Name());
        AcceptKw("ASC") || AcceptKw("DESC");
    } while (AcceptOp(","));
    ExpectOp(")");
    return cols;
}

void Parser::ParseRefActions(std::string& onDelete, std::string& onUpdate) {
    // ON DELETE and ON UPDATE may come in either order or be absent, in which case their string is
    // left as the caller had it. The look at the second word leaves other uses of ON unread.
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
    // FOR is checked because a NOT NULL may follow here as well; that one is left to the loop of
    // ParseColumnDef.
    if (IsKw("NOT") && PeekKw(1, "FOR")) p_ += 3; // NOT FOR REPLICATION
}

void Parser::SkipWithOptionsAndOn() {
    SkipWithList();
    // Takes "ON name", the place where the data is stored, and drops it. ON DELETE and ON UPDATE
    // are excluded because they are referential actions, which ParseRefActions reads.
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

// Serves CREATE TABLE and ALTER TABLE ... ADD. kind tells which other fields are filled: columns
// for keys, references and refColumns for a foreign key, check and checkText for a CHECK. The name
// stays empty when there is no CONSTRAINT word.
TableConstraint Parser::ParseTableConstraint() {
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
        // Without a list after the referenced table, refColumns stays empty.
        if (IsOp("(")) c.refColumns = ParseColumnNameList();
        ParseRefActions(c.onDelete, c.onUpdate);
    } else if (AcceptKw("CHECK")) {
        c.kind = "CHECK";
        if (IsKw("NOT") && PeekKw(1, "FOR")) p_ += 3; // NOT FOR REPLICATION
        ExpectOp("(");
        // Taken after "(" and closed at the position of ")", so the range holds the condition
        // without its outer parentheses: "CHECK (Qty > 0)" yields "Qty > 0".
        size_t b = Cur().pos;
        c.check = ParseExpr();
        c.checkText = SourceText(src_, b, Cur().pos);
        ExpectOp(")");
    } else if (AcceptKw("DEFAULT")) {
        // The form "DEFAULT e FOR column". The expression and its text are stored in check and
        // checkText, and defaultColumn names the column they are meant for.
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

// Constraints written on the column are turned into table constraints over that single column and
// appended to cons, so they look the same as those written at table level. DEFAULT is the
// exception: its expression, text and name stay in the ColumnDef.
ColumnDef Parser::ParseColumnDef(std::vector<TableConstraint>& cons) {
    ColumnDef c;
    c.name = Name();
    if (AcceptKw("AS")) {
        size_t b = Cur().pos;
        c.computed = ParseExpr();
        c.computedText = SourceText(src_, b, Cur().pos);
        AcceptKw("PERSISTED");
        // A computed column states no type in the source, so it is given SqlVariant. PERSISTED is
        // accepted without being recorded.
        c.type = SqlType::Of(TypeId::SqlVariant);
        return c;
    }
    c.type = ParseType(&c.userType);
    // The options may come in any order. The loop ends at the first token that is not one of them,
    // normally the "," or ")" of the list around it.
    for (;;) {
        if (AcceptKw("NULL")) {
            c.nullable = true;
            // Separates a column declared NULL from one that says nothing about it, which nullable
            // alone cannot show.
            c.nullSpecified = true;
        } else if (IsKw("NOT") && PeekKw(1, "NULL")) {
            p_ += 2;
            c.nullable = false;
            c.nullSpecified = true;
        } else if (AcceptKw("IDENTITY")) {
            c.identity = true;
            // IDENTITY without parentheses leaves seed and increment at the initial values of
            // ColumnDef. Both numbers may be negative, as in IDENTITY(-1, -1).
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
            // The name goes to the one constraint that follows; if none does, the chain below ends
            // in Fail.
            if (AcceptKw("CONSTRAINT")) cname = Name();
            if (AcceptKw("DEFAULT")) {
                size_t b = Cur().pos;
                c.defaultExpr = ParseExpr();
                // No delimiter closes a column default, so the text stops at the end of the last
                // token read. That keeps out blanks and comments standing before the next option.
                // p_ - 1 is valid, as DEFAULT at least has been consumed.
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

// The lexer gives the sign as a token of its own, so "-5" arrives as "-" and "5" and is joined
// again here. The result is text; the caller converts it.
std::string Parser::ParseSignedInt() {
    std::string sign;
    if (AcceptOp("-")) sign = "-";
    if (Cur().kind != Tok::Int) Fail();
    return sign + toks_[p_++].text;
}

StmtPtr Parser::ParseDeclare() {
    auto s = MakeStmt(StmtKind::Declare, Cur().line);
    ++p_;
    do {
        Declaration d;
        if (Cur().kind != Tok::Var) Fail();
        d.name = toks_[p_++].text;
        // The folded name goes beside the one written, for lookups that ignore case, while name
        // keeps the spelling of the source.
        d.key = FoldName(d.name);
        AcceptKw("AS");
        if (IsKw("CURSOR")) NotSupported("cursors");
        if (AcceptKw("TABLE")) {
            d.isTable = true;
            ParseTableColumns(d.columns, d.constraints);
        } else {
            d.type = ParseType(&d.typeName);
            // When ParseType reports a user type, the variable is taken as a table of that type.
            // columns stays empty then, and typeName tells it apart from an inline TABLE (...).
            if (!d.typeName.empty()) d.isTable = true;
            if (AcceptOp("=")) d.init = ParseExpr();
        }
        s->decls.push_back(std::move(d));
    } while (AcceptOp(","));
    return s;
}

StmtPtr Parser::ParseSet() {
    int line = Cur().line;
    ++p_;
    if (Cur().kind == Tok::Var) {
        auto s = MakeStmt(StmtKind::Set, line);
        s->var = toks_[p_++].text;
        s->varKey = FoldName(s->var);
        if (Cur().kind != Tok::Op) Fail();
        s->assignOp = toks_[p_++].text;
        if (s->assignOp != "=" && s->assignOp != "+=" && s->assignOp != "-=" && s->assignOp != "*=" &&
            s->assignOp != "/=" && s->assignOp != "%=" && s->assignOp != "&=" && s->assignOp != "|=" &&
            s->assignOp != "^=")
            Fail();
        if (IsKw("CURSOR")) NotSupported("cursors");
        // "SET @n += 2" leaves as "=" with the expression @n + 2. Compound must see the operator
        // before assignOp is overwritten on the next line.
        s->expr = Compound(s->var, s->assignOp, ParseExpr(), line);
        s->assignOp = "=";
        return s;
    }
    auto s = MakeStmt(StmtKind::SetOption, line);
    std::string opt = AsciiUpper(Name());
    // Skips the words of the level up to a semicolon or the next statement, whichever comes first;
    // the option's name is what remains.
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
    // These options take a value instead of ON or OFF. ParsePrimary reads a single operand, so a
    // statement following without a semicolon is not drawn into it.
    if (opt == "DATEFORMAT" || opt == "LANGUAGE" || opt == "DATEFIRST" || opt == "LOCK_TIMEOUT" ||
        opt == "DEADLOCK_PRIORITY" || opt == "ROWCOUNT" || opt == "TEXTSIZE" || opt == "CONTEXT_INFO") {
        s->option = opt;
        s->expr = ParsePrimary();
        return s;
    }
    // One ON or OFF may apply to several options. "SET ANSI_NULLS, QUOTED_IDENTIFIER ON" gives the
    // option "ANSI_NULLS,QUOTED_IDENTIFIER", joined without a blank, and the value ON.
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

// Shared by EXEC and by the bare procedure name that starts a batch, so it begins at the first
// token after any EXEC keyword. The procedure is either a name (proc) or a variable that holds it
// (procVar).
void Parser::ParseExecBody(Stmt& s) {
    if (Cur().kind == Tok::Var && PeekOpIs(1, "=")) {
        s.returnVar = Cur().text;
        p_ += 2;
    }
    if (Cur().kind == Tok::Var)
        s.procVar = toks_[p_++].text;
    else
        s.proc = ParseObjectName();
    // A call without arguments. ELSE is tested separately since it is not among the words of
    // IsStatementStart: "IF @a = 1 EXEC p ELSE EXEC q".
    if (IsOp(";") || AtEnd() || IsStatementStart() || IsKw("ELSE")) return;
    bool first = true;
    do {
        if (!first && IsOp(",")) Fail();
        first = false;
        ExecArg a;
        // "@name = value" passes an argument by name. A variable without "=" after it is a
        // positional argument and is read as an expression below.
        if (Cur().kind == Tok::Var && PeekOpIs(1, "=")) {
            a.name = Cur().text;
            a.key = FoldName(a.name);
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

StmtPtr Parser::ParseExec() {
    int line = Cur().line;
    ++p_;
    // "EXEC (...)" runs the text of an expression, so it becomes an ExecString and not a procedure
    // call.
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

std::vector<Param> Parser::ParseParams(bool parens) {
    std::vector<Param> ps;
    bool paren = AcceptOp("(");
    if (paren && AcceptOp(")")) return ps;
    // A procedure may leave out the parentheses, and then a token other than a variable means that
    // it has no parameters. For a function (parens is true) this return is not taken, so "CREATE
    // FUNCTION f RETURNS int" fails in the loop.
    if (!paren && (!parens && Cur().kind != Tok::Var)) return ps;
    do {
        Param p;
        if (Cur().kind != Tok::Var) Fail();
        p.name = toks_[p_++].text;
        p.key = FoldName(p.name);
        AcceptKw("AS");
        p.type = ParseType(&p.typeName);
        // The modifiers may come in any order after the type. VARYING, NULL and NOT NULL are
        // accepted without being stored.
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

void Parser::SkipRoutineOptions() {
    if (IsKw("WITH")) {
        ++p_;
        do {
            Name();
            // Belongs to "EXECUTE AS CALLER". CALLER is checked so that in "WITH SCHEMABINDING AS
            // SELECT ..." the AS stays unread for the caller, as it introduces the body.
            if (IsKw("AS") && PeekKw(1, "CALLER")) p_ += 2;
        } while (AcceptOp(","));
    }
}

StmtPtr Parser::ParseCreate() {
    int line = Cur().line;
    // Remembered before the keyword is consumed, so that the stored definition begins with CREATE
    // or ALTER itself.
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
        // The included columns are read for their syntax and not stored.
        if (AcceptKw("INCLUDE")) ParseColumnNameList();
        if (AcceptKw("WHERE")) s->where = ParseExpr();
        SkipWithOptionsAndOn();
        return s;
    }
    if (IsKw("SYNONYM")) {
        // CREATE SYNONYM name FOR [schema.]table
        if (alter || orAlter) Fail();
        ++p_;
        auto s = MakeStmt(StmtKind::CreateRoutine, line);
        s->objectType = "SYNONYM";
        s->target = ParseObjectName();
        ExpectKw("FOR");
        // names[0] is the object the synonym stands for; target is the synonym itself.
        s->names.push_back(ParseObjectName());
        s->definition = SourceText(src_, start, Cur().pos);
        return s;
    }
    auto s = MakeStmt(StmtKind::CreateRoutine, line);
    s->alter = alter;
    s->orAlter = orAlter;
    std::string kind = Cur().upper;
    // Both spellings end up as PROCEDURE, in objectType too, so the tests below compare with one
    // word.
    if (kind == "PROC") kind = "PROCEDURE";
    if (kind != "PROCEDURE" && kind != "FUNCTION" && kind != "VIEW" && kind != "TYPE" && kind != "TRIGGER")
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
        // ExpectKw returns nothing, so the comma operator supplies a bool for the right side of
        // &&. REPLICATION is demanded only once FOR has been read.
        AcceptKw("FOR") && (ExpectKw("REPLICATION"), true);
        ExpectKw("AS");
    } else if (kind == "FUNCTION") {
        s->params = ParseParams(true);
        ExpectKw("RETURNS");
        // Three kinds of function: "RETURNS @t TABLE (...)" sets returnTable and returnColumns,
        // "RETURNS TABLE" is an inline function, and anything else is a scalar type. returnsTable
        // is true for the first two, and an empty returnTable marks the inline one.
        if (Cur().kind == Tok::Var) {
            s->returnTable = toks_[p_++].text;
            ExpectKw("TABLE");
            std::vector<TableConstraint> cons;
            ParseTableColumns(s->returnColumns, cons);
            s->returnsTable = true;
        } else if (AcceptKw("TABLE")) {
            s->returnsTable = true;
            // Lets ParseStatementInner read "RETURN SELECT ..." as a query. It stays set for the
            // rest of the batch, which is the function's body anyway.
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
    // The body takes in everything to the end of the batch; no END or semicolon closes it. This is
    // why the definition below runs to src_.size().
    while (!AtEnd()) {
        if (AcceptOp(";")) continue;
        s->body.push_back(ParseStatement());
    }
    (void)bodyStart;
    // The view's SELECT was read as an ordinary statement, where any ORDER BY is allowed, so the
    // rule for nested queries has to be applied afterwards.
    if (kind == "VIEW" && !s->body.empty() && s->body[0]->query) CheckOrderBy(*s->body[0]->query);
    s->definition = SourceText(src_, start, src_.size());
    return s;
}

StmtPtr Parser::ParseAlterTable(int line) {
    auto s = MakeStmt(StmtKind::AlterTable, line);
    s->target = ParseObjectName();
    // WITH CHECK or WITH NOCHECK before the action is accepted and not recorded.
    if (AcceptKw("WITH")) {
        if (!AcceptKw("CHECK")) ExpectKw("NOCHECK");
    }
    if (AcceptKw("ADD")) {
        s->alterAction = "ADD";
        do {
            // DEFAULT is in this list, unlike in ParseTableColumns, because ALTER TABLE can add a
            // default to an existing column with "ADD DEFAULT 0 FOR Qty".
            if (IsKw("CONSTRAINT") || IsKw("PRIMARY") || IsKw("UNIQUE") || IsKw("FOREIGN") || IsKw("CHECK") ||
                IsKw("DEFAULT")) {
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
        // Reuses the column syntax of CREATE TABLE, so the changed column is the single entry of
        // columnDefs.
        s->columnDefs.push_back(ParseColumnDef(s->constraints));
        return s;
    }
    if (IsKw("CHECK") || IsKw("NOCHECK")) {
        ++p_;
        ExpectKw("CONSTRAINT");
        Name();
        // Switching a constraint on or off is checked for its syntax and passed on as an action
        // that changes nothing; the constraint's name is not kept.
        s->alterAction = "NOOP";
        return s;
    }
    NotSupported("this ALTER TABLE form");
}

StmtPtr Parser::ParseDrop() {
    auto s = MakeStmt(StmtKind::DropObject, Cur().line);
    ++p_;
    std::string kind = Cur().upper;
    if (kind == "PROC") kind = "PROCEDURE";
    if (kind != "TABLE" && kind != "VIEW" && kind != "PROCEDURE" && kind != "FUNCTION" && kind != "INDEX" &&
        kind != "TYPE" && kind != "TRIGGER" && kind != "SYNONYM")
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
            // For an index the schema field carries the table's name: "DROP INDEX ix ON
            // dbo.Orders" gives the name ix with the schema Orders. Code that handles names must
            // look at objectType before it reads schema.
            n.schema = t.name;
        }
        s->names.push_back(n);
    } while (AcceptOp(","));
    return s;
}

} // namespace tsql::parsing
