// The T-SQL parser: queries, their clauses and their sources.

#include "tsql/ParserImpl.h"
#include "tsql/Text.h"

#include <cstring>
#include <set>

namespace tsql::parsing {

// ---- queries ----
std::vector<Cte> Parser::ParseCtes() {
    // Each round of the loop reads one "name [(columns)] AS (query)". The body goes through
    // ParseSubquery, so the ORDER BY rule of nested queries holds for it. ParseQueryExpr calls
    // this for its own WITH, and ParseStatementInner calls it when WITH opens a statement.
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
QueryPtr Parser::ParseSubquery() {
    QueryPtr q = ParseQueryExpr();
    CheckOrderBy(*q);
    return q;
}

// The limit counts what is open at the same moment, not the total: 32 sub-queries inside one
// another pass and the 33rd raises error 191, while siblings reuse the same level because the
// counter drops again on return. Derived tables and CTEs call ParseSubquery directly and so do not
// add to it.
QueryPtr Parser::ParseExpressionSubquery() {
    if (++subqueryNesting_ > kMaxSubqueryNesting) TooDeep();
    QueryPtr q = ParseSubquery();
    --subqueryNesting_;
    return q;
}

// A set operation has no spec of its own, so q.spec is tested before top is read. It follows that
// TOP inside one branch of a UNION does not permit an ORDER BY on the whole; OFFSET does.
void Parser::CheckOrderBy(const QueryExpr& q) const {
    if (!q.orderBy.empty() && !q.offset && !(q.spec && q.spec->top))
        RaiseAborting(
            1033, 15, 1,
            "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
            "and common table expressions, unless TOP, OFFSET or FOR XML is also specified.",
            q.line);
}

QueryPtr Parser::ParseQueryExpr() {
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
        Counted(sizeof(QueryExpr));
        q->line = line;
        q->setOp = op;
        // The loop takes no more stack for a long chain of set operators, but each one puts the
        // tree so far under a new node. Counting it here keeps the depth of the tree within
        // kMaxDepth; the Nest above restores depth_ on return.
        ChainOperator();
        q->left = std::move(left);
        q->right = ParseQueryTerm();
        left = std::move(q);
    }
    // After the loop, left is the outermost node, so ORDER BY, OFFSET and FETCH belong to the
    // combined result and not to the last SELECT. FETCH is looked for only after OFFSET.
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

// Parentheses add no node: the inner query is returned as it is. Going back to ParseQueryExpr lets
// it have set operators and an ORDER BY of its own.
QueryPtr Parser::ParseQueryTerm() {
    if (IsOp("(")) {
        ++p_;
        QueryPtr q = ParseQueryExpr();
        ExpectOp(")");
        return q;
    }
    auto q = std::make_unique<QueryExpr>();
    Counted(sizeof(QueryExpr));
    q->line = Cur().line;
    q->spec = ParseQuerySpec();
    return q;
}

std::unique_ptr<QuerySpec> Parser::ParseQuerySpec() {
    auto s = std::make_unique<QuerySpec>();
    Counted(sizeof(QuerySpec));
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
            // Without parentheses TOP takes a single operand. In "TOP 5 * FROM t" a full ParseExpr
            // would take the star for a multiplication sign and fail at FROM.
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

SelectItem Parser::ParseSelectItem() {
    SelectItem it;
    if (IsOp("*")) {
        ++p_;
        it.star = true;
        return it;
    }
    // qualifier.*
    {
        // Tries the qualified star first and goes back if it isn't one. "dbo.t.*" collects {dbo,
        // t} and returns; "t.col" consumes "t.", finds that no dot follows col, leaves the loop
        // and is read again from save as an expression.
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
        // Compound gets the operator as written, and assignOp is set to "=" only afterwards. "@n
        // += 1" therefore leaves as the assignment "=" with the expression @n + 1, and a reader of
        // the tree does not need to know the compound forms.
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
        // This test has to come before the general ParseExpr, which would start on the alias as if
        // it were an operand. Unquoted reserved words are kept out; a quoted name or a string is
        // accepted whatever it spells.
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

std::vector<TableRefPtr> Parser::ParseFromList() {
    std::vector<TableRefPtr> list;
    do {
        list.push_back(ParseJoinedTable());
    } while (AcceptOp(","));
    return list;
}

// Joins group to the left: "a JOIN b ON x LEFT JOIN c ON y" becomes (a JOIN b) LEFT JOIN c. The
// right side is one table source, so a join there has to be in parentheses, which ParseTableSource
// hands back to this method.
TableRefPtr Parser::ParseJoinedTable() {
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
        Counted(sizeof(TableRef));
        j->kind = TableRef::Join;
        j->line = line;
        j->joinType = jt;
        j->left = std::move(left);
        j->right = ParseTableSource();
        // CROSS JOIN and both forms of APPLY have no condition, so j->on stays null for them; the
        // other joins fail without ON.
        if (jt != "CROSS" && jt != "CROSS APPLY" && jt != "OUTER APPLY") {
            ExpectKw("ON");
            j->on = ParseExpr();
        }
        left = std::move(j);
    }
    return left;
}

void Parser::ParseAlias(TableRef& t) {
    if (AcceptKw("AS")) {
        t.alias = Name();
    } else if (IsName() && !IsKw("WITH") && !IsKw("OPTION")) {
        // a name that starts a new clause is not an alias
        static const std::unordered_set<std::string> stops = {
            "WHERE", "GROUP", "ORDER", "HAVING", "INNER",  "LEFT",      "RIGHT",  "FULL", "CROSS",
            "OUTER", "JOIN",  "ON",    "UNION",  "EXCEPT", "INTERSECT", "OUTPUT", "SET",  "FOR"};
        // The stop list is applied to unquoted words only: "FROM t SET" ends the source, while
        // "FROM t [SET]" gives it the alias SET.
        if (Cur().kind == Tok::Ident && stops.count(Cur().upper)) return;
        t.alias = Name();
    }
    if (IsOp("(") && (t.kind == TableRef::Derived || t.kind == TableRef::Values)) {
        ++p_;
        ParseNameList(t.columnAliases);
    }
}

// WITH ( ... ) up to its closing parenthesis: table hints, index options
void Parser::SkipWithList() {
    if (IsKw("WITH") && PeekOpIs(1, "(")) {
        p_ += 2;
        int depth = 1;
        // Counts parentheses so that a nested pair, as in "WITH (INDEX(ix))", does not end the
        // list early. The content is dropped.
        while (!AtEnd() && depth > 0) {
            if (IsOp("(")) ++depth;
            if (IsOp(")")) --depth;
            ++p_;
        }
    }
}

TableRefPtr Parser::ParseTableSource() {
    auto t = std::make_unique<TableRef>();
    Counted(sizeof(TableRef));
    t->line = Cur().line;
    if (IsOp("(")) {
        ++p_;
        // The token after "(" decides between a derived table, a VALUES list and a parenthesised
        // join. For the join, the inner tree is returned and t is discarded.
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
    // Hints may stand before or after the alias, as in "t WITH (NOLOCK) x" and "t x WITH
    // (NOLOCK)", so both places are checked.
    SkipWithList();
    ParseAlias(*t);
    SkipWithList();
    return t;
}

} // namespace tsql::parsing
