// Expressions over variables and literals worked out without SQLite: SET @v = @v + 1, a SELECT
// without FROM of such expressions. Each gives what the statement SQLite would run gives, value and
// type; what that is not proven for (a type pair not listed here, a value beyond its type or beyond
// 64 bits, a function, a column) is left to SQLite, planned once per prepared statement.

#include "Engine.h"

#include <sqlite3.h>

namespace tsql {

namespace {

bool VarLength(const SqlType& t) { return t.id == TypeId::VarChar || t.id == TypeId::NVarChar; }

bool IsMoney(const SqlType& t) { return t.id == TypeId::Money || t.id == TypeId::SmallMoney; }

bool IsDecimal(const SqlType& t) { return t.id == TypeId::Decimal || t.id == TypeId::Numeric; }

// 10^n within 64 bits (n <= 18)
int64_t Power10(int n) {
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// The value a variable or literal of type t binds as it is, and reads back from SQLite the same: an
// integer of an integer type, a bit of bit, a decimal at its type's scale, a text of a text type.
bool Plain(const Value& v, const SqlType& t) {
    if (v.IsNull()) return true;
    switch (t.id) {
    case TypeId::Bit:
        return v.Kind() == ValueKind::Bit;
    case TypeId::TinyInt:
    case TypeId::SmallInt:
    case TypeId::Int:
    case TypeId::BigInt:
        return v.Kind() == ValueKind::Int;
    case TypeId::Decimal:
    case TypeId::Numeric:
    case TypeId::Money:
    case TypeId::SmallMoney:
        return v.Kind() == ValueKind::Decimal && v.Scale() == t.scale;
    case TypeId::VarChar:
    case TypeId::NVarChar:
        return v.Kind() == ValueKind::Text;
    default:
        return false;
    }
}

} // namespace

bool Engine::PlanDirect(const Expr& e, Frame& f, std::vector<DirectStep>& steps, SqlType& type) {
    if (e.kind == ExprKind::Variable) {
        std::string scratch;
        const std::string& key = Folded(e.key, e.name, scratch);
        Variable* v = f.Find(key);
        if (!v || v->table || !(v->type.IsInteger() || v->type.IsExact() || VarLength(v->type))) return false;
        DirectStep s;
        s.kind = DirectStep::Kind::Variable;
        s.name = key;
        s.type = v->type;
        type = v->type;
        steps.push_back(std::move(s));
        return true;
    }
    if (e.kind == ExprKind::Literal) {
        if (!Plain(e.value, e.type) || e.type.id == TypeId::Null) return false;
        DirectStep s;
        s.kind = DirectStep::Kind::Literal;
        s.type = e.type;
        s.value = e.value;
        type = e.type;
        steps.push_back(std::move(s));
        return true;
    }
    if (e.kind != ExprKind::Binary || e.args.size() != 2 || e.op.size() != 1) return false;
    const char op = e.op[0];
    if (op != '+' && op != '-' && op != '*') return false;
    SqlType a, b;
    const size_t left = steps.size();
    if (!PlanDirect(*e.args[0], f, steps, a)) return false;
    const size_t right = steps.size();
    if (!PlanDirect(*e.args[1], f, steps, b)) return false;
    // the result's type as the translator gives it
    Prepared scratch;
    Translator tr(*this, f, scratch);
    const SqlType t = tr.Expr(e, nullptr).type;
    DirectStep s;
    s.op = op;
    s.type = t;
    // a literal operand is converted where the statement is made (Translator::Convert): so here
    auto literalAs = [&](size_t at, size_t end, const SqlType& to) {
        if (end - at != 1 || steps[at].kind != DirectStep::Kind::Literal) return true;
        try {
            Value v = tsql::Convert(steps[at].value, steps[at].type, to);
            if (!Plain(v, to)) return false;
            steps[at].value = std::move(v);
            steps[at].type = to;
        } catch (const SqlError&) {
            return false; // fails where its value is produced: SQLite's road says how
        }
        return true;
    };
    // an operand of an exact result: converted to money, or to decimal(38) at the result's scale
    auto scaleOf = [&](size_t at, size_t end, const SqlType& from, const SqlType& as, int64_t& factor) {
        const int to = as.scale;
        if (end - at == 1 && steps[at].kind == DirectStep::Kind::Literal) {
            factor = 1;
            return literalAs(at, end, as);
        }
        const int scale = from.IsInteger() ? 0 : from.scale;
        if (scale > to || to > 18) return false; // scaled down by a call of SQLite's
        factor = Power10(to - scale);
        return true;
    };
    if (a.IsInteger() && b.IsInteger()) {
        if (t.id != TypeId::Int && t.id != TypeId::BigInt) return false;
        s.kind = DirectStep::Kind::Integer;
        if (!literalAs(left, right, a) || !literalAs(right, steps.size(), b)) return false;
    } else if (op != '*' && (IsMoney(a) || IsMoney(b)) && (IsMoney(a) || a.IsInteger()) &&
               (IsMoney(b) || b.IsInteger())) {
        if (t.id != TypeId::Money || t.scale != 4) return false;
        s.kind = DirectStep::Kind::Exact;
        const SqlType money = SqlType::Of(TypeId::Money);
        if (!scaleOf(left, right, a, money, s.scaleLeft) || !scaleOf(right, steps.size(), b, money, s.scaleRight))
            return false;
    } else if (op != '*' && (IsDecimal(a) || IsDecimal(b)) && (IsDecimal(a) || a.IsInteger()) &&
               (IsDecimal(b) || b.IsInteger())) {
        if (!IsDecimal(t)) return false;
        s.kind = DirectStep::Kind::Exact;
        const SqlType wide = SqlType::Decimal(38, t.scale);
        if (!scaleOf(left, right, a, wide, s.scaleLeft) || !scaleOf(right, steps.size(), b, wide, s.scaleRight))
            return false;
    } else if (op == '+' && VarLength(a) && VarLength(b) && VarLength(t)) {
        // the result is cut to 8000 bytes where both lengths together pass it: SQLite's road then
        const int len = a.length < 0 || b.length < 0 ? -1 : a.length + b.length;
        if (t.length >= 0 && t.length != len) return false;
        s.kind = DirectStep::Kind::Concat;
        s.nullAsEmpty = !concatNullYieldsNull;
    } else {
        return false;
    }
    type = t;
    steps.push_back(std::move(s));
    return true;
}

void Engine::PlanDirect(Prepared& p, Frame& f, const std::vector<const Expr*>& columns) {
    p.directState = 0;
    if (directOff || !p.preSteps.empty() || !p.parts.empty() || !p.views.empty() || !p.assignVars.empty() ||
        columns.size() != p.columns.size())
        return;
    std::vector<std::vector<DirectStep>> plans(columns.size());
    try {
        for (size_t i = 0; i < columns.size(); ++i) {
            SqlType t;
            if (!columns[i] || !PlanDirect(*columns[i], f, plans[i], t) || !(t == p.columns[i].type)) return;
        }
    } catch (const SqlError&) {
        return; // the translator refused a part: SQLite's road raises it as it does
    }
    p.direct = std::move(plans);
    p.directState = 1;
}

bool Engine::RunDirect(std::vector<DirectStep>& steps, Frame& f, Value& out) {
    // operands are read where they are (a variable's value, a literal) or from the results of the
    // steps before, each kept in a value of its own whose room stays for the next run
    std::vector<Value>& results = directResults;
    std::vector<const Value*>& stack = directOperands;
    if (results.size() < steps.size()) results.resize(steps.size());
    stack.clear();
    for (size_t k = 0; k < steps.size(); ++k) {
        DirectStep& s = steps[k];
        switch (s.kind) {
        case DirectStep::Kind::Variable: {
            // the variable found before in this frame, while its entries stay (VarsSerial)
            Variable* v = s.serial == f.varsSerial.value ? s.found : nullptr;
            if (!v) {
                v = f.Find(s.name);
                if (!v) return false;
                s.found = v;
                s.serial = f.varsSerial.value;
            }
            if (v->table || !(v->type == s.type) || !Plain(v->value, v->type)) return false;
            stack.push_back(&v->value);
            continue;
        }
        case DirectStep::Kind::Literal:
            stack.push_back(&s.value);
            continue;
        default:
            break;
        }
        const Value& x = *stack[stack.size() - 2];
        const Value& y = *stack.back();
        Value& r = results[k];
        stack.pop_back();
        stack.back() = &r;
        if (s.kind == DirectStep::Kind::Concat) {
            if ((x.IsNull() || y.IsNull()) && !s.nullAsEmpty) {
                r = Value();
                continue;
            }
            // a text as long as SQLite's bound of a value is its error (1101): its road raises it
            if (x.Str().size() + y.Str().size() >= static_cast<size_t>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1)))
                return false;
            std::string text = r.TakeStr(); // its room
            text.assign(x.Str()); // a NULL's string is empty
            text.append(y.Str());
            r = Value::Text(std::move(text));
            continue;
        }
        if (x.IsNull() || y.IsNull()) {
            r = Value();
            continue;
        }
        int64_t a = x.AsInt(), b = y.AsInt(), v = 0;
        // beyond 64 bits SQLite's arithmetic turns to reals: its road tells what follows
        if (s.kind == DirectStep::Kind::Exact &&
            (__builtin_mul_overflow(a, s.scaleLeft, &a) || __builtin_mul_overflow(b, s.scaleRight, &b)))
            return false;
        const bool over = s.op == '+'   ? __builtin_add_overflow(a, b, &v)
                          : s.op == '-' ? __builtin_sub_overflow(a, b, &v)
                                        : __builtin_mul_overflow(a, b, &v);
        if (over) return false;
        if (s.kind == DirectStep::Kind::Integer) {
            // an int beyond its range is the overflow error SQLite's road raises
            if (s.type.id == TypeId::Int && (v > INT32_MAX || v < INT32_MIN)) return false;
            r.AssignNumber(ValueKind::Int, v, 0);
        } else {
            r.AssignNumber(ValueKind::Decimal, v, s.type.scale);
        }
    }
    if (stack.size() != 1) return false;
    out = *stack.back();
    return true;
}

bool Engine::SelectDirect(Prepared& p, Frame& f) {
    // a row of the queries' spare ones (RunQuery's), given back after
    std::vector<Value> row;
    if (!spareRows.empty()) {
        row = std::move(spareRows.back());
        spareRows.pop_back();
    }
    struct GiveBack {
        Engine& e;
        std::vector<Value>& row;
        ~GiveBack() {
            if (e.spareRows.size() < 8 && row.capacity() > 0) e.spareRows.push_back(std::move(row));
        }
    } giveBack{*this, row};
    row.resize(p.columns.size());
    for (size_t i = 0; i < row.size(); ++i)
        if (!RunDirect(p.direct[i], f, row[i])) return false;
    if (recording && !p.keepsResults) recording->ok = false;
    sink->OnResultSet(p.columns);
    try {
        sink->OnRowToKeep(row);
    } catch (...) {
        sink->OnResultEnd(0);
        throw;
    }
    sink->OnResultEnd(1);
    rowCount = 1;
    return true;
}

} // namespace tsql
