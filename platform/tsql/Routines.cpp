// Procedures, dynamic batches and user-defined functions: binding arguments, running their bodies.

#include "tsql/Engine.h"
#include "tsql/Parser.h"

#include <sqlite3.h>

namespace tsql {

namespace {

// a routine's frame kept for the next call lets go of a value longer than this (a long text passed once)
constexpr size_t kHeldValueBytes = 256;
// the spare frames an engine keeps of each kind
constexpr size_t kSpareFrames = 8;

// The spare frame that `fits`, moved out of `spares` (the last spare takes its place); none: a new frame.
template <class Fits>
Engine::SpareFunctionFrame TakeSpareFrame(std::vector<Engine::SpareFunctionFrame>& spares, Fits fits) {
    for (size_t i = spares.size(); i-- > 0;) {
        Engine::SpareFunctionFrame& s = spares[i];
        if (!fits(s)) continue;
        Engine::SpareFunctionFrame held = std::move(s);
        if (i + 1 != spares.size()) s = std::move(spares.back());
        spares.pop_back();
        return held;
    }
    Engine::SpareFunctionFrame made;
    made.frame = std::make_unique<Frame>();
    return made;
}

// Whether a frame after its call holds only its `entries` small values (a body that declared variables or
// made tables leaves a frame of other entries), so that it may be kept for the next call.
bool HoldsOnlySmallValues(const Frame& f, size_t entries) {
    if (f.vars.size() != entries || !f.declaredBy.empty() || !f.tempTables.empty() || !f.tableVars.empty())
        return false;
    for (const auto& [name, v] : f.vars)
        if (v.table || v.value.Str().size() > kHeldValueBytes) return false;
    return true;
}

// The parsed form of a dynamic batch text, parsed once per connection.
std::shared_ptr<Batch> CachedBatch(Engine& e, const std::string& text) {
    return e.CachedText(text, text);
}

// A dynamic batch too large to keep goes with its statements as soon as it has run, so a loop that runs
// it does not hold a parse of every round until the outer batch ends.
struct LetGoAfterRun {
    Engine& e;
    const Batch* batch;
    ~LetGoAfterRun() { e.LetGo(batch); }
};

} // namespace

// ---- procedures ----

int Engine::ExecProcedure(const Stmt& s, Frame& f, ResultSink* redirect) {
    (void)redirect;
    const ObjectName* name = &s.proc;
    ObjectName named; // the procedure a variable names
    if (!s.procVar.empty()) {
        Variable* v = f.Find(Fold(s.procVar));
        if (!v) {
            RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + s.procVar + "\".", s.line);
        }
        Batch b = Parse("EXEC " + v->value.ToText());
        named = b.statements.at(0)->proc;
        name = &named;
    }
    auto systemExecuteSql = [&](const std::string& folded) {
        return folded == "sp_executesql" &&
               (name->schema.empty() || Fold(name->schema) == "sys" || Fold(name->schema) == "dbo");
    };
    int rc = 0;
    std::shared_ptr<RoutineInfo> found;
    if (s.procVar.empty()) {
        // the procedure the text names, found once while the catalogs stay as they were (every change
        // of a routine, here or read from the file, moves version or tempVersion on)
        Prepared& p = PrepareFor(&s, f, [&](Prepared& p) {
            p.usesTemp = true;
            if (systemExecuteSql(Fold(name->name))) return;
            if (auto r = FindRoutine(*name); r && r->type == "P") p.routine = std::move(r);
        });
        found = p.routine; // held: the call may replace the entry (a procedure that calls itself)
    }
    std::string n;
    if (found) {
        rc = CallProcedure(*found, s.execArgs, f, s);
    } else if (n = Fold(name->name); systemExecuteSql(n)) {
        rc = RunSpExecuteSql(s, f);
    } else {
        auto r = FindRoutine(*name);
        if (!r || r->type != "P") {
            if (n.rfind("sp_", 0) == 0 &&
                (n == "sp_rename" || n == "sp_help" || n == "sp_who" || n == "sp_lock" ||
                 n == "sp_addextendedproperty" || n == "sp_set_session_context" || n == "sp_getapplock" ||
                 n == "sp_releaseapplock" || n == "sp_msforeachtable"))
                NotSupported("the system procedure " + name->name);
            SqlError e(2812, 16, 62, "Could not find stored procedure '" + name->Text() + "'.", s.line);
            throw e;
        }
        rc = CallProcedure(*r, s.execArgs, f, s);
    }
    f.returnStatus = rc;
    if (!s.returnVar.empty()) {
        Variable* v = f.Find(Fold(s.returnVar));
        if (!v) {
            RaiseAborting(137, 15, 2, "Must declare the scalar variable \"" + s.returnVar + "\".", s.line);
        }
        v->value = Convert(Value::Int(rc), SqlType::Of(TypeId::Int), v->type);
    }
    return rc;
}

namespace {

// Binds EXEC arguments to declared parameters; returns the output bindings (param index -> caller var).
void BindArguments(Engine& e, const std::vector<Param>& params, const std::vector<ExecArg>& args,
                   Frame& caller, Frame& callee, const std::string& procName, const Stmt& s,
                   std::vector<std::pair<std::string, std::string>>& outputs) {
    // the argument of each parameter: in place for the few parameters most routines have
    constexpr size_t kInline = 16;
    const ExecArg* inlineBound[kInline] = {};
    std::vector<const ExecArg*> manyBound;
    const ExecArg** bound = inlineBound;
    if (params.size() > kInline) {
        manyBound.assign(params.size(), nullptr);
        bound = manyBound.data();
    }
    bool named = false;
    size_t pos = 0;
    for (const auto& a : args) {
        if (!a.name.empty()) {
            named = true;
            size_t k = 0;
            std::string p1, p2;
            for (; k < params.size(); ++k)
                if (Folded(params[k].key, params[k].name, p1) == Folded(a.key, a.name, p2)) break;
            if (k == params.size())
                throw SqlError(8145, 16, 2, a.name + " is not a parameter for procedure " + procName + ".",
                               s.line);
            bound[k] = &a;
        } else {
            if (named)
                throw SqlError(
                    119, 15, 1,
                    "Must pass parameter number " + std::to_string(pos + 1) +
                        " and subsequent parameters as '@name = value'. After the form '@name = value' has "
                        "been used, all subsequent parameters must be passed in the form '@name = value'.",
                    s.line);
            if (pos >= params.size())
                throw SqlError(8144, 16, 2,
                               "Procedure or function " + procName + " has too many arguments specified.",
                               s.line);
            bound[pos++] = &a;
        }
    }
    for (size_t k = 0; k < params.size(); ++k) {
        const Param& p = params[k];
        Variable v;
        v.type = p.type;
        const ExecArg* a = bound[k];
        if (!p.typeName.empty()) {
            // a table-valued parameter: the caller's table variable
            if (!a || !a->value || a->value->kind != ExprKind::Variable) {
                auto tt = e.FindType(p.typeName);
                if (!tt) NotSupported("parameter type " + p.typeName);
                v.table = e.CreateTableVariable(p.name, {}, {}, callee, tt.get(), &p);
            } else {
                std::string scratch;
                Variable* tv = caller.Find(Folded(a->value->key, a->value->name, scratch));
                if (!tv || !tv->table)
                    throw SqlError(206, 16, 2,
                                   "Operand type clash: a scalar value is incompatible with " + p.typeName,
                                   s.line);
                // the routine reads its own copy under a name of its own (READONLY)
                v.table = e.CreateTableVariable(p.name, {}, {}, callee, tv->table.get(), &p);
                std::string cols;
                for (const auto& c : tv->table->columns)
                    if (c.computedText.empty()) cols += (cols.empty() ? "" : ",") + QuoteIdent(c.name);
                e.Exec("INSERT INTO " + v.table->SqlRef() + "(" + cols + ") SELECT " + cols + " FROM " +
                       tv->table->SqlRef());
            }
            std::string scratch;
            callee.vars[Folded(p.key, p.name, scratch)] = v;
            continue;
        }
        if (!a || a->isDefault) {
            if (!p.defaultExpr) {
                SqlError err(201, 16, 4,
                             "Procedure or function '" + procName + "' expects parameter '" + p.name +
                                 "', which was not supplied.",
                             s.line);
                throw err;
            }
            SqlType t;
            Value val = e.Eval(*p.defaultExpr, callee, &t);
            v.value = Convert(val, t, p.type);
        } else {
            SqlType t;
            Value val = e.Eval(*a->value, caller, &t);
            try {
                v.value = Convert(std::move(val), t, p.type);
            } catch (SqlError& ce) {
                if (ce.Number() == 245 || ce.Number() == 8114 || ce.Number() == 241 || ce.Number() == 8169)
                    throw SqlError(8114, 16, 5,
                                   std::string("Error converting data type ") +
                                       (t.IsText() ? t.BaseName() : "varchar") + " to " + p.type.BaseName() +
                                       ".",
                                   s.line);
                throw;
            }
            if (a->output) {
                if (!p.output)
                    throw SqlError(8162, 16, 2,
                                   "The formal parameter \"" + p.name +
                                       "\" was not declared as an OUTPUT parameter, but the actual parameter "
                                       "passed in requested output.",
                                   s.line);
                if (std::string p1, p2; a->value->kind == ExprKind::Variable)
                    outputs.emplace_back(Folded(p.key, p.name, p1),
                                         Folded(a->value->key, a->value->name, p2));
            }
        }
        std::string scratch;
        callee.vars.insert_or_assign(Folded(p.key, p.name, scratch), std::move(v));
    }
}

} // namespace

namespace {

// @@NESTLEVEL raised for a dynamic batch while it runs
struct NestLevels {
    int& level;
    int by;
    NestLevels(int& l, int n) : level(l), by(n) { level += by; }
    ~NestLevels() { level -= by; }
    NestLevels(const NestLevels&) = delete;
    NestLevels& operator=(const NestLevels&) = delete;
};

[[noreturn]] void NestedTooDeep() {
    throw SqlError(217, 16, 1,
                   "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32).");
}

} // namespace

Engine::SpareFunctionFrame Engine::TakeProcedureFrame(const Stmt& cs) {
    const size_t n = cs.params.size();
    SpareFunctionFrame held = TakeSpareFrame(spareProcedureFrames, [&](const SpareFunctionFrame& s) {
        if (s.names.size() != n) return false;
        for (size_t k = 0; k < n; ++k)
            if (s.names[k] != cs.params[k].name) return false;
        return true;
    });
    if (held.names.empty() && n) {
        held.names.reserve(n);
        for (const Param& p : cs.params)
            held.names.push_back(p.name);
    }
    return held;
}

void Engine::GiveBackProcedureFrame(SpareFunctionFrame&& held, const Stmt& cs) {
    if (spareProcedureFrames.size() < kSpareFrames && HoldsOnlySmallValues(*held.frame, cs.params.size()))
        spareProcedureFrames.push_back(std::move(held));
}

int Engine::CallProcedure(RoutineInfo& r, const std::vector<ExecArg>& args, Frame& caller, const Stmt& s) {
    const Stmt* cs = RoutineCreate(r);
    if (caller.depth >= 32)
        throw SqlError(
            217, 16, 1,
            "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32).");
    SpareFunctionFrame held = TakeProcedureFrame(*cs);
    Frame& nf = *held.frame;
    nf.depth = caller.depth + 1;
    nf.isFunction = false;
    nf.returnStatus = 0;
    nf.routine = &r;
    nf.procName = r.name;
    std::shared_ptr<Batch> keep = RoutineBatch(r);
    nf.batch = keep.get();
    {
        std::vector<std::pair<std::string, std::string>> outputs;
        FrameGuard guard{*this, nf};
        BindArguments(*this, cs->params, args, caller, nf, r.name, s, outputs);
        int tranBefore = tranCount;
        ++nestLevel;
        Value savedScope = scopeIdentity;
        try {
            RunScope(cs->body, nf);
        } catch (...) {
            --nestLevel;
            scopeIdentity = savedScope;
            throw;
        }
        --nestLevel;
        scopeIdentity = savedScope;
        for (const auto& [pn, cv] : outputs) {
            Variable* src = nf.Find(pn);
            Variable* dst = caller.Find(cv);
            if (src && dst) dst->value = Convert(src->value, src->type, dst->type);
        }
        if (tranCount != tranBefore && tryDepth == 0) {
            SqlError e(266, 16, 2,
                       "Transaction count after EXECUTE indicates a mismatching number of BEGIN and COMMIT "
                       "statements. Previous count = " +
                           std::to_string(tranBefore) + ", current count = " + std::to_string(tranCount) + ".",
                       s.line, r.name);
            sink->OnError(e);
        }
    }
    const int status = nf.returnStatus;
    GiveBackProcedureFrame(std::move(held), *cs);
    return status;
}

int Engine::RunSpExecuteSql(const Stmt& s, Frame& f) {
    // @statement and @params come first, by position or by name
    const ExecArg* stmtArg = nullptr;
    const ExecArg* paramsArg = nullptr;
    std::vector<const ExecArg*> values;
    size_t positional = 0;
    for (const auto& a : s.execArgs) {
        std::string an = Fold(a.name);
        if (an == "@statement" || (an.empty() && positional == 0 && !stmtArg)) {
            stmtArg = &a;
            if (an.empty()) ++positional;
        } else if (an == "@params" || (an.empty() && positional == 1 && !paramsArg)) {
            paramsArg = &a;
            if (an.empty()) ++positional;
        } else {
            values.push_back(&a);
        }
    }
    if (!stmtArg || !stmtArg->value)
        throw SqlError(
            201, 16, 4,
            "Procedure or function 'sp_executesql' expects parameter '@statement', which was not supplied.",
            s.line);
    SqlType t;
    Value sqlText = Eval(*stmtArg->value, f, &t);
    std::string text = sqlText.IsNull() ? "" : sqlText.ToText();
    std::vector<Param> params;
    std::shared_ptr<Batch> decl;
    if (paramsArg && paramsArg->value) {
        Value pv = Eval(*paramsArg->value, f, &t);
        std::string pdecl = pv.IsNull() ? "" : pv.ToText();
        if (!pdecl.empty()) {
            decl = std::make_shared<Batch>(Parse("CREATE PROCEDURE __sp_executesql " + pdecl + " AS RETURN"));
            for (auto& p : decl->statements.at(0)->params)
                params.push_back(std::move(p));
        }
    }
    std::vector<ExecArg> rest;
    for (const ExecArg* ap : values) {
        const ExecArg& a = *ap;
        ExecArg c;
        c.name = a.name;
        c.output = a.output;
        c.isDefault = a.isDefault;
        // arguments are evaluated in the caller's frame; share the expression by reference
        c.value.reset(const_cast<Expr*>(a.value.get()));
        rest.push_back(std::move(c));
    }
    struct Release {
        std::vector<ExecArg>& v;
        ~Release() {
            for (auto& a : v)
                a.value.release();
        }
    } release{rest};
    std::shared_ptr<Batch> batch = CachedBatch(*this, text);
    LetGoAfterRun letGo{*this, batch.get()};
    Frame nf;
    // two levels, as SQL Server counts them: the procedure sp_executesql and the batch it runs
    nf.depth = f.depth + 2;
    if (nf.depth > 32) NestedTooDeep();
    nf.batch = batch.get();
    FrameGuard guard{*this, nf};
    std::vector<std::pair<std::string, std::string>> outputs;
    BindArguments(*this, params, rest, f, nf, "sp_executesql", s, outputs);
    NestLevels levels{nestLevel, 2};
    RunScope(batch->statements, nf);
    for (const auto& [pn, cv] : outputs) {
        Variable* src = nf.Find(pn);
        Variable* dst = f.Find(cv);
        if (src && dst) dst->value = Convert(src->value, src->type, dst->type);
    }
    return 0;
}

void Engine::ExecString(const Stmt& s, Frame& f) {
    SqlType t;
    Value v = Eval(*s.expr, f, &t);
    std::string text = v.IsNull() ? "" : v.ToText();
    std::shared_ptr<Batch> batch = CachedBatch(*this, text);
    LetGoAfterRun letGo{*this, batch.get()};
    Frame nf;
    nf.depth = f.depth + 1;
    if (nf.depth > 32) NestedTooDeep();
    nf.batch = batch.get();
    FrameGuard guard{*this, nf};
    NestLevels levels{nestLevel, 1};
    RunScope(batch->statements, nf);
}

void Engine::RunScope(const std::vector<StmtPtr>& body, Frame& f) {
    try {
        // compiled first: an error of compilation runs none of it and is the caller's EXEC's error
        CompileScope(body, f, &body);
    } catch (SqlError& e) {
        e.PlaceIn(f.procName);
        e.SetBatchAborting(false);
        throw;
    }
    // SET DATEFORMAT, DATEFIRST, LANGUAGE, ANSI_NULLS and CONCAT_NULL_YIELDS_NULL inside a procedure or a
    // dynamic batch last until it ends
    struct RestoreSettings {
        Engine& e;
        DateOrder order;
        int dateFirst;
        const Language* language;
        bool ansiNulls, concatNull;
        ~RestoreSettings() {
            e.SetDateOrder(order);
            e.dateFirst = dateFirst;
            if (e.language != language || e.ansiNulls != ansiNulls || e.concatNullYieldsNull != concatNull)
                ++e.version;
            e.language = language;
            e.ansiNulls = ansiNulls;
            e.concatNullYieldsNull = concatNull;
        }
    } restoreSettings{*this, dateOrder, dateFirst, language, ansiNulls, concatNullYieldsNull};
    try {
        ExecList(body, f);
    } catch (SqlError& e) {
        if (!IsNameResolutionError(e.Number()) || nameError != std::current_exception() || xactAbort) throw;
        // for the caller it is the error of its EXEC statement: its TRY catches it, or it goes on with
        // @@ERROR set
        nameErrorFrame = nullptr;
        e.PlaceIn(f.procName);
        e.SetBatchAborting(false);
        throw;
    }
}

namespace {

// The expression of a function's body that is one RETURN (within BEGIN ... END), or null.
const Expr* SingleReturn(const Stmt& cs) {
    const std::vector<StmtPtr>* body = &cs.body;
    while (body->size() == 1 && (*body)[0] && (*body)[0]->kind == StmtKind::Block)
        body = &(*body)[0]->body;
    if (body->size() != 1 || !(*body)[0] || (*body)[0]->kind != StmtKind::Return) return nullptr;
    return (*body)[0]->expr.get();
}

// A key of a function's call: the function, the catalog's version and each argument's kind and value.
void CallKey(std::string& key, const RoutineInfo& r, int64_t version, const std::vector<Value>& args) {
    key.clear();
    size_t size = sizeof(const RoutineInfo*) + sizeof version;
    for (const Value& v : args)
        size += 2 + 8 + 8 + 8 + v.Str().size();
    key.reserve(size);
    auto bytes = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), n); };
    const RoutineInfo* rp = &r;
    bytes(&rp, sizeof rp);
    bytes(&version, sizeof version);
    for (const Value& v : args) {
        key += static_cast<char>(v.Kind());
        key += static_cast<char>(v.Scale());
        const int64_t i = v.AsInt();
        const double d = v.AsFloat();
        bytes(&i, sizeof i);
        bytes(&d, sizeof d);
        const uint64_t n = v.Str().size();
        bytes(&n, sizeof n);
        key += v.Str();
    }
}

} // namespace

bool Engine::ValueOfArgumentsAlone(const Stmt& cs, bool& known) {
    const Expr* e = SingleReturn(cs);
    known = true;
    if (!e) return false;
    auto it = prepared.find(e);
    known = it != prepared.end() && it->second && it->second->version == version;
    if (!known) return false;
    const Prepared& p = *it->second;
    // one that reads no table costs less to run again than to keep
    if (!p.keepsResults || !p.readsTables || p.version != version || p.usesTemp || !p.preSteps.empty() || !p.tableVars.empty())
        return false;
    for (const std::string& n : p.params)
        if (n.empty() || n[0] == '$') return false; // the session's counters
    return true;
}

Value Engine::CallScalarFunction(RoutineInfo& r, std::vector<Value>& args) {
    const Stmt* cs = RoutineCreate(r);
    if (!functionValues) return RunScalarFunction(r, cs, args);
    std::string key;
    bool prepared = false;
    const bool alone = ValueOfArgumentsAlone(*cs, prepared);
    if (alone) {
        CallKey(key, r, version, args);
        auto known = functionValues->find(key);
        if (known != functionValues->end()) return known->second;
    }
    Value value = RunScalarFunction(r, cs, args);
    // its first call within the engine's catalog version prepares it: asked again
    // a query over many rows of different arguments keeps the values of the first ones only
    constexpr size_t kKept = 16384;
    if (functionValues->size() < kKept &&
        (alone || (!prepared && functionValues && ValueOfArgumentsAlone(*cs, prepared)))) {
        if (key.empty()) CallKey(key, r, version, args);
        functionValues->emplace(std::move(key), value);
    }
    return value;
}

Engine::SpareFunctionFrame Engine::TakeFunctionFrame(const Stmt& cs) {
    const size_t n = cs.params.size();
    return TakeSpareFrame(spareFunctionFrames, [&](const SpareFunctionFrame& s) {
        if (s.names.size() != n || s.slots[n]->type != cs.returnType) return false;
        for (size_t k = 0; k < n; ++k)
            if (s.names[k] != cs.params[k].name || s.slots[k]->type != cs.params[k].type) return false;
        return true;
    });
}

void Engine::GiveBackFunctionFrame(SpareFunctionFrame&& held, const Stmt& cs) {
    // the parameters' entries and the return value's, each small
    const size_t entries = cs.params.size() + 1;
    if (spareFunctionFrames.size() < kSpareFrames && held.slots.size() == entries &&
        HoldsOnlySmallValues(*held.frame, entries))
        spareFunctionFrames.push_back(std::move(held));
}

Value Engine::RunScalarFunction(RoutineInfo& r, const Stmt* cs, std::vector<Value>& args) {
    const int depth = (frames.empty() ? 0 : frames.back()->depth) + 1;
    if (depth > 32)
        throw SqlError(
            217, 16, 1,
            "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32).");
    SpareFunctionFrame held = TakeFunctionFrame(*cs);
    Frame& nf = *held.frame;
    nf.depth = depth;
    nf.isFunction = true;
    nf.returnStatus = 0;
    nf.routine = &r;
    nf.procName = r.name;
    std::shared_ptr<Batch> keep = RoutineBatch(r);
    nf.batch = keep.get();
    const size_t n = cs->params.size();
    if (held.slots.empty()) {
        held.names.reserve(n);
        held.slots.reserve(n + 1);
        for (size_t k = 0; k < n; ++k) {
            Variable v;
            v.type = cs->params[k].type;
            v.value = k < args.size() ? args[k] : Value();
            auto placed = nf.vars.insert_or_assign(Fold(cs->params[k].name), std::move(v));
            held.names.push_back(cs->params[k].name);
            held.slots.push_back(&placed.first->second);
        }
        Variable& rv = nf.vars["$return"];
        rv.type = cs->returnType;
        held.slots.push_back(&rv);
    } else {
        for (size_t k = 0; k < n; ++k)
            held.slots[k]->value = k < args.size() ? args[k] : Value();
        held.slots[n]->value = Value();
    }
    {
        FrameGuard guard{*this, nf};
        int64_t savedRows = rowCount;
        frames.push_back(&nf);
        struct Pop {
            std::vector<Frame*>& f;
            ~Pop() { f.pop_back(); }
        } pop{frames};
        ExecList(cs->body, nf);
        rowCount = savedRows;
    }
    Value result = std::move(held.slots.back()->value);
    GiveBackFunctionFrame(std::move(held), *cs);
    return result;
}

std::shared_ptr<TableInfo> Engine::RunTableFunction(RoutineInfo& r, std::vector<Value>& args, Frame& f) {
    const Stmt* cs = RoutineCreate(r);
    Frame nf;
    nf.depth = f.depth + 1;
    nf.isFunction = true;
    nf.routine = &r;
    nf.procName = r.name;
    std::shared_ptr<Batch> keep = RoutineBatch(r);
    nf.batch = keep.get();
    for (size_t k = 0; k < cs->params.size(); ++k) {
        Variable v;
        v.type = cs->params[k].type;
        v.value = k < args.size() ? Convert(args[k], NaturalType(args[k]), v.type) : Value();
        nf.vars[Fold(cs->params[k].name)] = v;
    }
    std::vector<TableConstraint> none;
    Variable tv;
    tv.table = CreateTableVariable(cs->returnTable, cs->returnColumns, none, nf, nullptr);
    nf.vars[Fold(cs->returnTable)] = tv;
    auto result = tv.table;
    // the caller drops the result table; keep it out of the frame's clean-up
    nf.tableVars.clear();
    ++version;
    {
        FrameGuard guard{*this, nf};
        ExecList(cs->body, nf);
    }
    return result;
}

} // namespace tsql
