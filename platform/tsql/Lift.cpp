// Parts of a statement run as statements of their own. SQLite 3.40's parser has a fixed stack of 100
// entries: a sub-query takes about ten of them, a function call three to five, so a statement that SQL Server
// runs (sub-queries 32 levels deep, calls inside calls) can be more than SQLite parses. A statement that SQLite
// refuses so is translated again (PrepareFor), and each time its parts whose depth passes an estimate are
// lifted out: an expression, a condition or a sub-query becomes `SELECT <part>`, prepared beside the statement
// and called as tsql_lift(id, values...) with the columns and variables of the statement around it that it
// reads as ?1, ?2...; a derived table becomes an expression of the statement's WITH list. Each part is parsed
// alone, so the depth SQLite parses at once stays small whatever the nesting.

#include "tsql/FunctionsImpl.h"
#include "tsql/Stack.h"

#include <sqlite3.h>

#include <algorithm>

namespace tsql {

namespace {

// The estimated depth of the parser stack past which a part is lifted, by attempt (0: none lifted).
constexpr int kLiftAt[] = {0, 60, 32, 12};

// About what a node's SQL adds to SQLite's parser stack around what it holds.
int ExprCost(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Func:
    case ExprKind::Case:
        return 8;
    case ExprKind::Cast:
        return 6;
    case ExprKind::Subquery:
        return 14;
    case ExprKind::Unary:
    case ExprKind::Collate:
        return 2;
    case ExprKind::Binary: {
        // a chain a + b + c is one pair of parentheses (Translator::Arith)
        const Expr& l = *e.args[0];
        return l.kind == ExprKind::Binary ? 0 : 3;
    }
    default:
        return 0;
    }
}

int CondCost(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Exists:
    case ExprKind::InQuery:
    case ExprKind::Quantified:
        return 14;
    case ExprKind::Like:
    case ExprKind::Between:
        return 6;
    case ExprKind::Compare:
    case ExprKind::InList:
        return 4;
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Not:
    case ExprKind::IsNull:
        return 2;
    default:
        return 0;
    }
}

bool IsAggregateName(const Expr& e) {
    if (e.kind != ExprKind::Func || !e.schema.empty()) return false;
    std::string n = AsciiUpper(e.name);
    return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" || n == "COUNT_BIG" ||
           n == "STRING_AGG" || n == "STDEV" || n == "VAR" || n == "GROUPING";
}

// Adds to `est` for as long as it lives.
struct Depth {
    int& est;
    int cost;
    Depth(int& e, int c) : est(e), cost(c) { est += cost; }
    ~Depth() { est -= cost; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

} // namespace

Translator::Translator(Engine& e, Frame& f, Prepared& p) : eng_(e), frame_(f), prep_(p) {
    liftAt_ = kLiftAt[std::clamp(e.liftAttempt, 0, (int)std::size(kLiftAt) - 1)];
    sqlLimit_ = (16u << 20) + (f.batch ? 4 * f.batch->bytes : 0);
}

const std::string& Translator::Checked(const std::string& sql) const {
    if (sql.size() > sqlLimit_)
        RaiseAborting(8623, 16, 1,
                      "The query processor ran out of internal resources and could not produce a query plan. "
                      "This is a rare event and only expected for extremely complex queries or queries that "
                      "reference a very large number of tables or partitions. Please simplify the query. If "
                      "you believe you have received this message in error, contact Customer Support Services "
                      "for more information.");
    return sql;
}

int LiftAttempts() {
    return (int)std::size(kLiftAt);
}

TExpr Translator::Expr(const tsql::Expr& e, Scope* s) {
    CheckStackRoom(e.line);
    TExpr t = Counted(e, s);
    Checked(t.sql);
    return t;
}

std::string Translator::Cond(const tsql::Expr& e, Scope* s) {
    CheckStackRoom(e.line);
    std::string c = CountedCond(e, s);
    Checked(c);
    return c;
}

TExpr Translator::Counted(const tsql::Expr& e, Scope* s) {
    if (!liftAt_) return ExprOf(e, s);
    if (!lifts_.empty() && (e.over || IsAggregateName(e)) && !lifts_.back().toWith && lifts_.back().outer == s)
        return OfItsQuery(e, s);
    const int cost = ExprCost(e);
    if (cost && est_ + cost > liftAt_ && Liftable(e)) {
        try {
            return Lifted(e, s, false);
        } catch (const LiftRefused& r) {
            if (r.lift != lifts_.size()) throw;
        }
    }
    Depth d(est_, cost);
    return ExprOf(e, s);
}

std::string Translator::CountedCond(const tsql::Expr& e, Scope* s) {
    if (!liftAt_) return CondOf(e, s);
    const int cost = CondCost(e);
    if (cost && est_ + cost > liftAt_ && Liftable(e)) {
        try {
            return Lifted(e, s, true).sql;
        } catch (const LiftRefused& r) {
            if (r.lift != lifts_.size()) throw;
        }
    }
    Depth d(est_, cost);
    return CondOf(e, s);
}

bool Translator::Liftable(const tsql::Expr& e) const {
    // an aggregate or a window function stays in its query: a part around it reads its value (OfItsQuery)
    return e.kind != ExprKind::Literal && e.kind != ExprKind::Variable && e.kind != ExprKind::Global &&
           e.kind != ExprKind::Column && !e.over && !IsAggregateName(e);
}

TExpr Translator::OfItsQuery(const tsql::Expr& e, Scope* s) {
    // the parts lifted out of the same query (at its scope) around it
    size_t from = lifts_.size();
    while (from > 0 && !lifts_[from - 1].toWith && lifts_[from - 1].outer == s)
        --from;
    std::vector<Lift> parts(std::make_move_iterator(lifts_.begin() + (std::ptrdiff_t)from),
                            std::make_move_iterator(lifts_.end()));
    lifts_.resize(from);
    std::swap(prep_.views, parts.front().views); // the WITH list of its query's statement
    auto back = [&] {
        std::swap(prep_.views, parts.front().views);
        for (Lift& l : parts)
            lifts_.push_back(std::move(l));
    };
    TExpr t;
    try {
        t = ExprOf(e, s);
    } catch (...) {
        back();
        throw;
    }
    back();
    t.sql = Capture(t.sql, from, true);
    t.chain = 0;
    return t;
}

size_t Translator::LiftsOutside(const Scope* sc) const {
    size_t from = lifts_.size();
    auto outside = [&](const Lift& l) {
        for (const Scope* x = l.outer; x; x = x->outer)
            if (x == sc) return true;
        return false;
    };
    while (from > 0 && outside(lifts_[from - 1]))
        --from;
    return from;
}

std::string Translator::Capture(std::string sql, size_t from, bool column) {
    for (size_t i = from; i < lifts_.size(); ++i) {
        Lift& l = lifts_[i];
        if (l.toWith) {
            // an expression of the WITH list is part of the same statement: its variables are the
            // statement's, the columns around it out of its reach
            if (column) throw LiftRefused{i};
            continue;
        }
        size_t k = 0;
        while (k < l.args.size() && l.args[k] != sql)
            ++k;
        if (k == l.args.size()) l.args.push_back(sql);
        sql = "?" + std::to_string(k + 1);
        column = false; // a value bound to the part's statement from here on
    }
    return sql;
}

namespace {

// What a translation changes of the translator while it runs, put back when a lift is refused.
struct TranslatorState {
    size_t lifts, views, parts;
    int est;
};

} // namespace

TExpr Translator::Lifted(const tsql::Expr& e, Scope* s, bool cond) {
    const auto savedCtes = ctes_;
    const auto savedSubstitutions = substitutions;
    const auto savedLevels = levelSpecs_;
    const auto savedCaptured = captured_;
    const size_t savedSubstitutionLifts = substitutionLifts_;
    const int savedViewDepth = viewDepth_;
    const bool savedLiveItems = liveItems_;
    const Scope* savedCaptureScope = captureScope_;
    const TranslatorState at{lifts_.size(), prep_.views.size(), prep_.parts.size(), est_};
    Lift l;
    l.outer = s;
    l.views = std::move(prep_.views);
    prep_.views.clear();
    lifts_.push_back(std::move(l));
    est_ = 0;
    TExpr t;
    try {
        if (cond) {
            std::string c = CondOf(e, s);
            t.sql = std::move(c);
            t.type = SqlType::Of(TypeId::Bit);
        } else {
            t = ExprOf(e, s);
        }
    } catch (const LiftRefused&) {
        ctes_ = savedCtes;
        substitutions = savedSubstitutions;
        levelSpecs_ = savedLevels;
        captured_ = savedCaptured;
        substitutionLifts_ = savedSubstitutionLifts;
        viewDepth_ = savedViewDepth;
        liveItems_ = savedLiveItems;
        captureScope_ = savedCaptureScope;
        prep_.views = std::move(lifts_[at.lifts].views);
        lifts_.resize(at.lifts);
        prep_.parts.resize(at.parts);
        est_ = at.est;
        throw;
    }
    Lift done = std::move(lifts_.back());
    lifts_.pop_back();
    std::vector<std::string> ownViews = std::move(prep_.views);
    prep_.views = std::move(done.views);
    est_ = at.est;
    if (!cond && t.isConst && ownViews.empty()) return t; // folded to its value: nothing to run
    auto part = std::make_unique<LiftedPart>(eng_);
    part->sql = "SELECT " + t.sql;
    if (!ownViews.empty()) part->sql = WithViews(ownViews, part->sql);
    std::string call = "tsql_lift(" + std::to_string(part->id);
    for (const std::string& a : done.args)
        call += "," + a;
    t.sql = call + ")";
    t.chain = 0;
    t.chainLength = 0;
    prep_.parts.push_back(std::move(part));
    return t;
}

std::string Translator::LiftedDerived(const QueryExpr& q, Scope* outer, TQuery& out) {
    const int cost = 14;
    // not lifted: counted while it is translated where it stands
    auto inPlace = [&] {
        Depth counted(est_, cost);
        out = Query(q, outer);
        return "(" + out.sql + ")";
    };
    if (!liftAt_ || est_ + cost <= liftAt_) return inPlace();
    const auto savedCtes = ctes_;
    const auto savedSubstitutions = substitutions;
    const auto savedLevels = levelSpecs_;
    const size_t savedSubstitutionLifts = substitutionLifts_;
    const TranslatorState at{lifts_.size(), prep_.views.size(), prep_.parts.size(), est_};
    Lift l;
    l.outer = outer;
    l.toWith = true;
    lifts_.push_back(std::move(l));
    est_ = 0;
    try {
        out = Query(q, outer);
    } catch (const LiftRefused& r) {
        ctes_ = savedCtes;
        substitutions = savedSubstitutions;
        levelSpecs_ = savedLevels;
        substitutionLifts_ = savedSubstitutionLifts;
        lifts_.resize(at.lifts);
        prep_.views.resize(at.views);
        prep_.parts.resize(at.parts);
        est_ = at.est;
        if (r.lift != at.lifts) throw;
        return inPlace(); // it reads columns of the query around it: it stays where it is
    }
    lifts_.pop_back();
    est_ = at.est;
    std::string name = QuoteIdent("part$" + std::to_string(prep_.views.size() + 1));
    prep_.views.push_back(name + " AS (" + out.sql + ")");
    return name;
}

void Translator::CtesIntoPart(const CteInfo& c) {
    // the statement the reference stands in: the innermost part of its own (an expression of a WITH list
    // belongs to the statement of that list)
    size_t k = lifts_.size();
    while (k > c.lifts && lifts_[k - 1].toWith)
        --k;
    if (k == c.lifts) return; // the statement that defines it
    // a recursive member naming its own expression inside a part, or an expression of the list naming
    // another one inside a part while the list is translated again: the part stays where it is
    if (!c.complete || !c.group ||
        std::find(ctesAgain_.begin(), ctesAgain_.end(), c.group) != ctesAgain_.end())
        throw LiftRefused{k - 1};
    Lift& part = lifts_[k - 1];
    if (!part.ctes.insert(c.group).second) return;
    // translated again in the part, so that the variables it reads are the part's to bind
    ctesAgain_.push_back(c.group);
    std::string with;
    try {
        with = CtePrefix(*c.group, nullptr);
    } catch (...) {
        ctesAgain_.pop_back();
        throw;
    }
    ctesAgain_.pop_back();
    ctes_.pop_back();
    static const std::string kRecursive = "WITH RECURSIVE ";
    std::string list = with.substr(kRecursive.size());
    while (!list.empty() && list.back() == ' ')
        list.pop_back();
    prep_.views.push_back(std::move(list));
}

// ---- the parts at run time ----

LiftedPart::LiftedPart(Engine& e) : engine(e), id(++e.liftedPartsMade) {
    engine.liftedParts[id] = this;
}

LiftedPart::~LiftedPart() {
    engine.ForgetStatement(stmt);
    if (stmt) sqlite3_finalize(stmt);
    engine.liftedParts.erase(id);
}

namespace fn {

// tsql_lift(id, values...): the value of the part `id` for the values it reads of the statement around it
void FnLift(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    GUARD_BEGIN
    Engine* e = EngineOf(ctx);
    auto it = e->liftedParts.find(sqlite3_value_int64(argv[0]));
    if (it == e->liftedParts.end() || !it->second->stmt)
        throw SqlError(40002, 16, 1, "The embedded engine could not run the statement: a part of it is missing.");
    LiftedPart& part = *it->second;
    sqlite3_stmt* st = part.stmt;
    sqlite3_stmt* fresh = nullptr;
    if (sqlite3_stmt_busy(st)) {
        // entered again while it runs (a function that calls itself through the statement)
        int rc = sqlite3_prepare_v2(e->db, part.sql.c_str(), (int)part.sql.size(), &fresh, nullptr);
        if (rc != SQLITE_OK) e->SqliteError(rc, part.sql);
        st = fresh;
    }
    struct Done {
        sqlite3_stmt* st;
        sqlite3_stmt* fresh;
        ~Done() {
            if (fresh)
                sqlite3_finalize(fresh);
            else
                sqlite3_reset(st);
        }
    } done{st, fresh};
    sqlite3_reset(st);
    for (int i = 1; i < argc; ++i)
        sqlite3_bind_value(st, i, argv[i]);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    } else if (rc == SQLITE_DONE) {
        sqlite3_result_null(ctx);
    } else if (g_pendingError) {
        // the part's own function raised it (512 of a sub-query, a conversion): it stays the error
        sqlite3_result_error(ctx, g_pendingError->what(), -1);
    } else {
        e->SqliteError(rc, part.sql);
    }
    GUARD_END
}

} // namespace fn

} // namespace tsql
