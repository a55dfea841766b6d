#pragma once
// The syntax tree of T-SQL batches (internal to the engine).

#include "tsql/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tsql {

struct Expr;
struct QueryExpr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<QueryExpr>;
using StmtPtr = std::unique_ptr<Stmt>;

// A possibly qualified name: [server.][db.][schema.]name, parts as written (brackets removed).
struct ObjectName {
    std::string db, schema, name;
    bool empty() const { return name.empty(); }
    std::string Text() const; // "db.schema.name" as written
};

enum class ExprKind {
    Literal,
    Variable, // @x
    Global,   // @@ROWCOUNT
    Column,   // parts: [qualifier...].column
    Unary,    // op: "-", "+", "~"
    Binary,   // op: + - * / % & | ^
    Compare,  // op: = <> < > <= >= (!= -> <>, !< -> >=, !> -> <=)
    And,
    Or,
    Not,
    IsNull,  // args[0] IS [NOT] NULL (negated)
    Like,    // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]
    Between, // args[0] [NOT] BETWEEN args[1] AND args[2]
    InList,  // args[0] [NOT] IN (args[1..])
    InQuery, // args[0] [NOT] IN (query)
    Exists,  // EXISTS (query)
    Subquery,
    Case,       // hasOperand: args[0] operand; then when/then pairs; hasElse: last
    Func,       // name, schema (for user functions), args, distinct, star (COUNT(*)), over
    Cast,       // CAST/CONVERT/TRY_CAST/TRY_CONVERT: args[0] value, args[1] style
    Collate,    // args[0] COLLATE name
    Quantified, // args[0] op ALL/ANY (query)
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
};

struct OverClause {
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    std::string frame; // ROWS/RANGE clause as written (passed through)
};

struct Expr {
    ExprKind kind;
    int line = 0;
    Value value;        // Literal
    int token = -1;     // Literal: the index of the token it was read from (-1: none, or folded)
    SqlType type;       // Literal type; Cast target
    std::string name;   // Variable/Global/Func name; Collate collation; Quantified ALL/ANY
    std::string key;    // Variable: its name folded when parsed (a frame's variables are found by it)
    std::string schema; // Func: schema (user function when set), db
    std::string db;
    std::vector<std::string> parts; // Column
    std::string op;
    std::vector<ExprPtr> args;
    QueryPtr query;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasOperand = false, hasElse = false;
    bool tryCast = false;
    bool isConvert = false;
    std::unique_ptr<OverClause> over;
    std::vector<OrderItem> withinGroup;

    explicit Expr(ExprKind k) : kind(k) {}
};

struct TableRef;
using TableRefPtr = std::unique_ptr<TableRef>;

struct TableRef {
    enum Kind { Named, Derived, Function, Join, Values, VariableTable } kind = Named;
    ObjectName name;      // Named / Function
    std::string variable; // VariableTable: @t
    std::string alias;
    std::vector<std::string> columnAliases;
    QueryPtr query;                         // Derived
    std::vector<ExprPtr> args;              // Function args
    std::vector<std::vector<ExprPtr>> rows; // Values
    std::string joinType;                   // INNER LEFT RIGHT FULL CROSS, "CROSS APPLY", "OUTER APPLY"
    TableRefPtr left, right;
    ExprPtr on;
    int line = 0;
};

struct SelectItem {
    ExprPtr expr;
    std::string alias;
    bool star = false;
    std::vector<std::string> starQualifier;
    std::string assignVar; // SELECT @v = expr
    std::string assignOp;  // "=", "+=", ...
};

struct QuerySpec {
    bool distinct = false;
    ExprPtr top;
    bool topPercent = false, withTies = false;
    std::vector<SelectItem> items;
    ObjectName into; // SELECT ... INTO
    std::vector<TableRefPtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct Cte {
    std::string name;
    std::vector<std::string> columns;
    QueryPtr query;
};

struct QueryExpr {
    std::unique_ptr<QuerySpec> spec; // leaf when set
    std::string setOp;               // UNION, UNION ALL, EXCEPT, INTERSECT
    QueryPtr left, right;
    std::vector<OrderItem> orderBy;
    ExprPtr offset, fetch;
    std::vector<Cte> ctes;
    int line = 0;
};

struct ColumnDef {
    std::string name;
    SqlType type;
    bool nullable = true;
    bool nullSpecified = false;
    bool identity = false;
    int64_t identitySeed = 1, identityIncrement = 1;
    ExprPtr defaultExpr;
    std::string defaultText; // as written, for the catalog
    std::string defaultName;
    bool withValues = false; // ALTER TABLE ADD ... DEFAULT x WITH VALUES: existing rows take the default
    ExprPtr computed;
    std::string computedText;
    std::string collation;
    bool primaryKey = false, unique = false;
    std::string constraintName;
    ObjectName references;
    std::vector<std::string> refColumns;
    std::string onDelete, onUpdate;
    std::string userType; // a user-defined type name
    bool rowguidcol = false;
};

struct TableConstraint {
    std::string name;
    std::string kind; // PRIMARY KEY, UNIQUE, FOREIGN KEY, CHECK, DEFAULT
    std::vector<std::string> columns;
    ObjectName references;
    std::vector<std::string> refColumns;
    std::string onDelete, onUpdate;
    ExprPtr check;
    std::string checkText;
    std::string defaultColumn; // ALTER TABLE ADD CONSTRAINT d DEFAULT x FOR col
};

struct Param {
    std::string name;
    std::string key; // the name folded when parsed
    SqlType type;
    std::string typeName; // user table type
    bool output = false;
    bool readonly = false;
    ExprPtr defaultExpr;
    std::string defaultText;
};

struct SetAssign {
    ExprPtr target;  // column (UPDATE) or variable
    std::string var; // UPDATE SET @v = expr
    std::string op;  // "=", "+=", ...
    ExprPtr value;
};

struct ExecArg {
    std::string name; // @param when named
    std::string key;  // the name folded when parsed
    ExprPtr value;    // null means DEFAULT
    bool output = false;
    bool isDefault = false;
};

enum class StmtKind {
    Select,
    Insert,
    Update,
    Delete,
    Merge,
    Declare,
    Set,       // SET @v = expr
    SetOption, // SET NOCOUNT ON etc.
    If,
    While,
    Break,
    Continue,
    Block,
    Return,
    TryCatch,
    Print,
    Raiserror,
    Throw,
    Exec,
    ExecString, // EXEC (@sql)
    BeginTran,
    CommitTran,
    RollbackTran,
    SaveTran,
    CreateTable,
    AlterTable,
    DropObject,
    CreateIndex,
    CreateRoutine, // PROCEDURE, FUNCTION, VIEW, TRIGGER, TYPE
    TruncateTable,
    Goto,
    Label,
    Use,
    Waitfor,
    Backup, // BACKUP DATABASE name TO DISK = expr [WITH INIT, ...]
    Empty,
};

struct Declaration {
    std::string name;
    std::string key; // the name folded when parsed
    SqlType type;
    std::string typeName; // user table type
    ExprPtr init;
    bool isTable = false;
    std::vector<ColumnDef> columns;
    std::vector<TableConstraint> constraints;
};

struct Stmt {
    StmtKind kind;
    int line = 0;
    int endLine = 0;
    int maxRecursion = 100; // OPTION (MAXRECURSION n) of a query or DML statement; 0 = no limit
    // Select
    QueryPtr query;
    // Insert/Update/Delete
    std::vector<Cte> ctes;
    ObjectName target;
    std::string targetVar; // table variable target
    std::vector<std::string> columns;
    std::vector<std::vector<ExprPtr>> values;
    bool defaultValues = false;
    StmtPtr execSource; // INSERT ... EXEC
    std::vector<SetAssign> sets;
    std::vector<TableRefPtr> from;
    ExprPtr where;
    ExprPtr top;
    std::vector<SelectItem> output; // OUTPUT inserted.* ...
    ObjectName outputInto;
    std::string outputIntoVar;
    std::vector<std::string> outputIntoColumns;
    // Declare
    std::vector<Declaration> decls;
    // Set / Print / Return / If / While
    std::string var;
    std::string varKey; // Set of a variable: its name folded when parsed
    std::string assignOp;
    ExprPtr expr;
    std::vector<StmtPtr> body; // Block; If then [0] else [1]; While [0]; TryCatch try [0], catch [1]
    // SetOption
    std::string option;
    std::string optionValue;
    // Raiserror / Throw
    std::vector<ExprPtr> args;
    std::vector<std::string> with;
    // Exec
    ObjectName proc;
    std::string procVar; // EXEC @procname
    std::string returnVar;
    std::vector<ExecArg> execArgs;
    // Transactions
    std::string tranName;
    // DDL
    std::string objectType; // TABLE, VIEW, PROCEDURE, FUNCTION, INDEX, TYPE, TRIGGER
    bool alter = false;
    bool orAlter = false;
    bool ifExists = false;
    std::vector<ObjectName> names;
    std::vector<ColumnDef> columnDefs;
    std::vector<TableConstraint> constraints;
    std::string alterAction; // ADD, DROP COLUMN, DROP CONSTRAINT, ALTER COLUMN
    std::vector<std::string> dropNames;
    // CreateIndex
    bool unique = false;
    std::string indexName;
    std::vector<OrderItem> indexColumns;
    // CreateRoutine
    std::string definition; // the whole CREATE text
    std::vector<Param> params;
    SqlType returnType;
    std::string returnTable; // @t for multi-statement TVF
    std::vector<ColumnDef> returnColumns;
    bool returnsTable = false;
};

// One parsed batch.
struct Batch {
    std::vector<StmtPtr> statements;
    std::size_t bytes = 0; // the heap its tree takes, as the parser counts it
    // What its statements are, worked out by the engine at its first run (-1 until then): queries and
    // session options alone, SELECTs alone.
    mutable signed char onlyQueries = -1, selectsOnly = -1;
};

} // namespace tsql
