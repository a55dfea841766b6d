// Compilation of a batch before it runs: SQL Server compiles every statement of a batch first, so an
// unknown column of an existing table (207) or an undeclared variable (137) runs no statement at all,
// while an object that does not exist yet is resolved when its statement runs.

#include "tsql/Engine.h"

#include <algorithm>

namespace tsql {

namespace {

// The errors SQL Server reports while it compiles a statement. Any other error of a statement built
// ahead (a conversion of a constant, a missing object, a table variable) is left to the statement's own
// compilation when it runs.
bool IsCompileError(int number) {
    static const int kNumbers[] = {
        102,  103,  109,  110,  116,  120,  121,  130,  137,  141,  145,  147, 156,
        174,  189,  191,  195,  205,  206,  207,  209,  213,  271,  306,  402, 1013,
        1033, 4104, 4108, 4145, 8102, 8116, 8117, 8120, 8127, 8155, 8156,
    };
    return std::find(std::begin(kNumbers), std::end(kNumbers), number) != std::end(kNumbers);
}

struct Compiler {
    Engine& e;
    Frame frame;                   // the batch's variables as declared so far (types only)
    std::set<std::string> touched; // tables the batch creates, alters or drops
    bool stopped = false;

    // Builds one statement ahead; an error of compilation ends the batch before it runs.
    template <class Build> void Ahead(const Stmt& s, Build build) {
        if (stopped) return;
        e.fixedNow = -1;
        e.maxRecursion = s.maxRecursion;
        try {
            build();
        } catch (SqlError& err) {
            if (!IsCompileError(err.Number())) return;
            if (err.Line() == 0) err.SetLine(s.line);
            err.SetBatchAborting(true);
            throw;
        }
    }

    void Expr(const Stmt& s, const tsql::Expr* x) {
        if (!x || x->kind == ExprKind::Literal) return;
        if (x->kind == ExprKind::Variable && !x->query) {
            // a plain variable is read without a statement; it must be declared all the same
            std::string scratch;
            Variable* v = frame.Find(Folded(x->key, x->name, scratch));
            if (!v && x->name.rfind("@@", 0) != 0 && !stopped)
                throw SqlError(137, 15, 2, "Must declare the scalar variable \"" + x->name + "\".", s.line);
            return;
        }
        Ahead(s, [&] { e.PrepareExpr(*x, frame); });
    }

    void Touch(const ObjectName& n) {
        if (!n.name.empty()) touched.insert(Fold(n.name));
    }

    void List(const std::vector<StmtPtr>& list) {
        for (const auto& s : list)
            if (s) One(*s);
    }

    void One(const Stmt& s) {
        switch (s.kind) {
        case StmtKind::Select:
            if (s.query && s.query->spec && !s.query->spec->into.empty()) {
                Touch(s.query->spec->into);
                return;
            }
            Ahead(s, [&] { e.ExecSelect(s, frame); });
            return;
        case StmtKind::Insert:
            if (!s.execSource) Ahead(s, [&] { e.ExecInsert(s, frame); });
            return;
        case StmtKind::Update:
            Ahead(s, [&] { e.ExecUpdate(s, frame); });
            return;
        case StmtKind::Delete:
            Ahead(s, [&] { e.ExecDelete(s, frame); });
            return;
        case StmtKind::Declare:
            for (const auto& d : s.decls) {
                if (d.isTable) continue; // a table variable is created when its DECLARE runs
                Expr(s, d.init.get());
                std::string scratch;
                Variable& v = frame.vars[Folded(d.key, d.name, scratch)];
                v.type = d.type;
                v.value = Value();
            }
            return;
        case StmtKind::Set:
            if (std::string scratch; !stopped && !frame.Find(Folded(s.varKey, s.var, scratch)))
                throw SqlError(137, 15, 1, "Must declare the scalar variable \"" + s.var + "\".", s.line);
            Expr(s, s.expr.get());
            return;
        case StmtKind::If:
        case StmtKind::While:
            if (s.expr) Ahead(s, [&] { e.PrepareCond(*s.expr, frame); });
            List(s.body);
            return;
        case StmtKind::Block:
        case StmtKind::TryCatch:
            List(s.body);
            return;
        case StmtKind::Print:
            Expr(s, s.expr.get());
            return;
        case StmtKind::SetOption:
            if (s.option == "IDENTITY_INSERT") Touch(s.target);
            // the literals after SET DATEFORMAT or SET LANGUAGE read differently: compiled when they run
            if (s.option == "DATEFORMAT" || s.option == "LANGUAGE") stopped = true;
            return;
        case StmtKind::CreateTable:
        case StmtKind::AlterTable:
        case StmtKind::CreateRoutine:
        case StmtKind::TruncateTable:
            Touch(s.target);
            return;
        case StmtKind::DropObject:
            Touch(s.target);
            for (const auto& n : s.names)
                Touch(n);
            return;
        default:
            return;
        }
    }
};

} // namespace

void Engine::CompileScope(const std::vector<StmtPtr>& body, Frame& f, const void* key) {
    auto at = compiledAt.find(key);
    if (at != compiledAt.end() && at->second == version) return;
    Compiler c{*this, {}, {}, false};
    c.frame.batch = f.batch;
    c.frame.depth = f.depth;
    c.frame.isFunction = f.isFunction;
    c.frame.vars = f.vars;
    struct Restore {
        Engine& e;
        ~Restore() {
            e.compiling = false;
            e.deferred = nullptr;
        }
    } restore{*this};
    compiling = true;
    deferred = &c.touched;
    c.List(body);
    compiledAt[key] = version;
}

} // namespace tsql
