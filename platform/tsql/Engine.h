#pragma once
// Internals of the engine shared by its source files: the catalog, frames, the translator.

#include "tsql/Ast.h"
#include "tsql/Connection.h"
#include "tsql/Parser.h"
#include "tsql/Text.h"

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct sqlite3_context;
struct sqlite3_file;

namespace tsql {

// A callable handed down for the length of a call, neither copied nor allocated (a std::function of a
// lambda that captures more than two references allocates).
template <class Signature>
class FunctionRef;
template <class R, class... A>
class FunctionRef<R(A...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
    FunctionRef(F&& f) // NOLINT: converts as a std::function parameter does
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...); }) {}
    R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

private:
    void* object_;
    R (*call_)(void*, A...);
};

// ---- storage forms ----
// How values of each type live in SQLite: integers (bit, ints, decimals scaled by 10^scale, date/time
// ticks), reals (float), text (strings, guids in canonical upper case), blobs (binary).
int64_t TypeCode(const SqlType& t);
SqlType TypeFromCode(int64_t code);
void BindValue(sqlite3_stmt* st, int index, const Value& v, const SqlType& t);
Value ReadColumn(sqlite3_stmt* st, int col, const SqlType& t);
// The same into a value of the row read before: a text goes into the room of the value's string.
void ReadColumnInto(sqlite3_stmt* st, int col, const SqlType& t, Value& into);
Value ReadSqliteValue(sqlite3_value* v, const SqlType& t);
void ResultValue(sqlite3_context* ctx, const Value& v, const SqlType& t);
std::string LiteralSql(const Value& v, const SqlType& t); // the storage form as an SQLite literal
std::string QuoteIdent(std::string_view name);            // "name" with quotes doubled
std::string QuoteString(std::string_view s);              // 'text' with quotes doubled
const char* CollationSqlName(Collation c);                // TSQL_CI / TSQL_CS / TSQL_BIN
void RegisterFunctions(sqlite3* db, struct Engine* engine);
// A function the translated SQL may call whose value depends on its arguments alone (a user's
// function, the clock, NEWID, RAND, the catalog's look-ups are not).
bool IsPureFunction(std::string_view sqliteName);
// Watches the statements the engine prepares for what their results depend on (Prepared::keepsResults).
void InstallAuthorizer(struct Engine& e);

// A language of SET LANGUAGE: its date format, first day of the week and the names DATENAME gives.
struct Language {
    const char* name;  // @@LANGUAGE, the message of SET LANGUAGE
    const char* alias; // the other name SET LANGUAGE accepts
    int langid;        // @@LANGID
    DateOrder order;
    int dateFirst;
    const char* months[12];
    const char* days[7]; // Monday first
};
const Language& DefaultLanguage();                          // русский, as a session starts
const Language* FindLanguage(std::string_view nameOrAlias); // case-insensitive; nullptr when unknown

struct ColumnInfo {
    std::string name;
    SqlType type;
    bool nullable = true;
    bool identity = false;
    int64_t seed = 1, increment = 1;
    std::string defaultText, defaultName, computedText, collationName;
    Collation coll = Collation::CI;
};

struct ConstraintInfo {
    std::string name, kind; // PRIMARY KEY, UNIQUE, FOREIGN KEY, CHECK
    std::vector<std::string> columns;
    std::string refTable; // schema.name
    std::vector<std::string> refColumns;
    std::string onDelete, onUpdate, checkText;
};

struct TableInfo {
    int64_t id = 0;
    std::string db = "main"; // SQLite schema: main, temp, or an attached name
    std::string schema = "dbo", name;
    char type = 'U';        // U table, V view, T table type, L table variable
    std::string sqliteName; // quoted SQLite table name without the schema
    std::vector<ColumnInfo> columns;
    std::vector<ConstraintInfo> constraints;
    std::string definition; // views: CREATE VIEW text (parsed per connection: Engine::ViewBatch)
    std::string created;

    int FindColumn(std::string_view name) const;
    std::vector<std::string> PrimaryKey() const;
    int IdentityColumn() const;
    std::string SqlRef() const { return QuoteIdent(db) + "." + sqliteName; }
    std::string DisplayName() const { return schema + "." + name; }
};

struct RoutineInfo {
    int64_t id = 0;
    std::string db = "main";
    std::string schema = "dbo", name;
    std::string type;       // P, FN, IF, TF
    std::string definition; // parsed once per connection: Engine::RoutineBatch
    std::string created;
};

// Another name of a table or view (CREATE SYNONYM name FOR schema.base).
struct SynonymInfo {
    int64_t id = 0;
    std::string schema = "dbo", name;
    std::string baseSchema = "dbo", baseName;
};

// The objects of one database's catalog. As read from the file they are shared, read-only, by every
// connection of the process that reads the same catalog (Catalog.cpp); a connection that changes its
// catalog works on a copy of its own from then on (Engine::OwnCatalogs).
struct CatalogObjects {
    std::map<std::string, std::shared_ptr<TableInfo>> tables; // key: schema.name folded
    std::map<std::string, SynonymInfo> synonyms;              // key: schema.name folded
    std::map<std::string, std::shared_ptr<RoutineInfo>> routines;
    std::map<std::string, std::shared_ptr<TableInfo>> types;
};

struct DbCatalog {
    std::string sqliteName; // main or attached
    std::string dbName;     // T-SQL database name
    std::shared_ptr<CatalogObjects> objects = std::make_shared<CatalogObjects>();
    bool shared = false; // `objects` are shared with other connections: never changed in place
    int64_t loadedVersion = -1;
};

struct Variable {
    SqlType type;
    Value value;
    std::shared_ptr<TableInfo> table; // table variables
};

using VariableMap = std::unordered_map<std::string, Variable>;

// Names the entries of a frame's variables while they stay where they are: a frame made or copied gets
// a new one, and so does a frame that lets any of its entries go, so that the variables a statement
// found in a frame (Prepared::bound) are known to be there still while the frame has the same one.
// Unique in the process (engines move between threads): each thread takes its serials from a block of
// its own, so that frames made at once on many threads (a function called for every row) do not
// contend for one counter.
struct VarsSerial {
    std::uint64_t value = Next();
    VarsSerial() = default;
    VarsSerial(const VarsSerial&) : value(Next()) {}
    VarsSerial& operator=(const VarsSerial&) {
        value = Next();
        return *this;
    }
    void Renew() { value = Next(); }
    static std::uint64_t Next() {
        static std::atomic<std::uint64_t> blocks{1}; // 0 is no serial
        constexpr std::uint64_t kBlock = std::uint64_t{1} << 16;
        thread_local std::uint64_t next = 0, end = 0;
        if (next == end) {
            next = blocks.fetch_add(kBlock, std::memory_order_relaxed);
            end = next + kBlock;
        }
        return next++;
    }
};

// The declaration that declared each variable of a frame, by folded name: a DECLARE met again (in a
// loop) is the same one, another of the same name is an error. The first few are searched in turn, so
// that the few declarations of most batches make no entry of a map each time they run.
struct Declarations {
    std::vector<std::pair<std::string, const void*>> few;
    std::unordered_map<std::string, const void*> many; // past the first few: all of them here
    // The declaration recorded under `key`, recorded as `d` when there was none (`second` true then).
    std::pair<const void*, bool> Record(const std::string& key, const void* d) {
        constexpr size_t kFew = 16;
        if (many.empty()) {
            for (const auto& [k, by] : few)
                if (k == key) return {by, false};
            if (few.size() < kFew) {
                if (few.empty()) few.reserve(8);
                few.emplace_back(key, d);
                return {d, true};
            }
            for (auto& [k, by] : few)
                many.emplace(std::move(k), by);
            few.clear();
        }
        auto [it, first] = many.try_emplace(key, d);
        return {it->second, first};
    }
    bool empty() const { return few.empty() && many.empty(); }
};

struct Frame {
    VariableMap vars; // folded name with @
    VarsSerial varsSerial;
    const RoutineInfo* routine = nullptr;
    std::string procName;
    std::vector<std::string> tempTables; // #t created in this frame (dropped at its end)
    std::vector<std::shared_ptr<TableInfo>> tableVars;
    int returnStatus = 0;
    bool isFunction = false;
    int depth = 0;
    const Batch* batch = nullptr;
    Declarations declaredBy;
    Variable* Find(const std::string& folded) {
        auto it = vars.find(folded);
        return it == vars.end() ? nullptr : &it->second;
    }
};

// A translated expression: SQLite text, T-SQL type, collation, where it came from.
struct TExpr {
    std::string sql;
    SqlType type;
    Collation coll = Collation::CI;
    bool explicitColl = false;
    bool isColumn = false;
    bool isConst = false;
    bool isAggregate = false;
    Value constValue;
    bool nullable = true;
    std::string baseTable, baseColumn;
    bool identity = false;
    // `sql` is "(a op b op c)" of one group of operators of equal precedence ('+' for + and -, '*',
    // '|' for ||): a further operator of the group extends it inside the same parentheses, so that a
    // long chain does not nest parentheses past SQLite's parser stack
    char chain = 0;
    size_t chainLength = 0; // the length of `sql` when it was made so (a later rewrite of it ends the chain)
};

struct ScopeColumn {
    std::string name;
    std::string sql;
    SqlType type;
    Collation coll = Collation::CI;
    bool nullable = true;
    bool identity = false;
    std::string baseTable, baseColumn;
};

struct ScopeSource {
    std::string alias;     // folded
    std::string tableName; // folded table name (for dbo.T.col references)
    std::vector<ScopeColumn> columns;
    const TableInfo* table = nullptr;
    std::string cte, sqlAlias; // a reference to a CTE: its folded name, the quoted alias in the SQL
};

struct Scope {
    std::vector<ScopeSource> sources;
    Scope* outer = nullptr;
    // select-list aliases visible to ORDER BY
    const std::vector<std::pair<std::string, TExpr>>* selectAliases = nullptr;
};

struct TQuery {
    std::string sql;
    std::vector<ColumnMeta> columns;
    std::vector<Collation> colls;
    std::vector<std::string> sqlNames; // the columns' names inside SQLite (unique, never empty)
    bool singleRowAggregate = false;
    // a plain select of one column (Translator::Query): the column, what follows the select list (FROM,
    // WHERE), a column of its first source; the anchor empty when the select is not one
    std::string plainItem, plainRest, plainAnchor;
    bool level = false; // the SQL ends with the hidden recursion level column of a recursive CTE
};

// A part of a statement run as a statement of its own (Lift.cpp): SQLite 3.40's parser has a stack of 100
// entries, so a statement that nests sub-queries, calls or CASE deeper than it holds has its deepest parts
// translated as `SELECT <part>` statements, called from the statement through tsql_lift(id, values...) with
// what the part reads of the statement around it (columns, variables) as ?1, ?2...
struct LiftedPart {
    explicit LiftedPart(struct Engine& e);
    ~LiftedPart();
    LiftedPart(const LiftedPart&) = delete;
    LiftedPart& operator=(const LiftedPart&) = delete;
    struct Engine& engine;
    int64_t id = 0;
    std::string sql;
    sqlite3_stmt* stmt = nullptr;
};

// Thrown inside a translation when a part lifted out of the statement would read what it cannot (a
// column around a derived table lifted into the WITH list, a common table expression of the statement):
// `lift` is the index of that part among Translator::lifts_, which is then translated where it stands.
struct LiftRefused {
    size_t lift;
};
// How many times PrepareFor may translate a statement, each attempt lifting more of it out (Lift.cpp).
int LiftAttempts();

// A statement prepared for execution: SQLite text, the variables it binds, result metadata.
// A step of an expression over variables and literals worked out without SQLite (Direct.cpp), in
// postfix order: a variable or literal pushes its value, an operator takes two.
struct DirectStep {
    enum class Kind : std::uint8_t { Variable, Literal, Integer, Exact, Concat } kind = Kind::Literal;
    char op = '+';           // Integer, Exact: + - *; Concat: +
    bool nullAsEmpty = false; // Concat under SET CONCAT_NULL_YIELDS_NULL OFF
    std::string name;        // Variable: folded
    SqlType type;            // Variable: its type when planned; an operator: its result's
    Value value;             // Literal: as the statement's text carries it for its operator
    // Exact: the factors the left and right operands are scaled up by to the result's scale
    std::int64_t scaleLeft = 1, scaleRight = 1;
    // Variable: where it was found, in the frame of that serial (VarsSerial)
    Variable* found = nullptr;
    std::uint64_t serial = 0;
};

struct Prepared {
    std::string sql;
    std::vector<std::string> params; // folded variable names bound as ?1, ?2...
    // The variables of params as found in the frame of serial boundSerial (nullptr for the session's
    // values, $rowcount...): bound by position while the statement runs in that frame again.
    std::uint64_t boundSerial = 0;
    std::vector<Variable*> bound;
    std::vector<ColumnMeta> columns;
    sqlite3_stmt* stmt = nullptr;
    int64_t version = -1;
    int64_t tempVersion = -1;
    bool usesTemp = false; // refers to #temporary tables
    // SELECT with variable assignment: target variable per column ("" = none)
    std::vector<std::string> assignVars;
    std::vector<std::string> assignOps;
    bool identityInsert = false;
    const TableInfo* target = nullptr;
    std::vector<const TableInfo*> extra;
    std::vector<std::pair<std::string, std::string>>
        tableVars;                                     // variable -> SQLite table it was translated with
    std::vector<std::function<void(Frame&)>> preSteps; // fill multi-statement function results
    // the views the statement reads, each one as a common table expression ("name" AS (select)) put in
    // front of the statement: nested views stay flat for SQLite's parser
    std::vector<std::string> views;
    // its results depend on the database's tables and its bound values alone (Results.cpp): it reads
    // tables of the main database only and calls no function whose value changes from run to run
    bool keepsResults = false;
    bool readsTables = false; // of any database (the authorizer marks it)
    // The engine that knows what its SQLite statements read and write (Engine::statementTables), told
    // when they go.
    struct Engine* tablesOf = nullptr;
    // its parts run as statements of their own (LiftedPart), prepared with it
    std::vector<std::unique_ptr<LiftedPart>> parts;
    // Each column worked out without SQLite (Direct.cpp), when every one can be: planned once
    // (directState -1 not yet, 0 not so, 1 so)
    std::vector<std::vector<DirectStep>> direct;
    std::int8_t directState = -1;
    // EXEC of a procedure named in its text: the procedure found when it was prepared (none: looked up
    // at every run, as a system procedure or a name not found is)
    std::shared_ptr<RoutineInfo> routine;
    ~Prepared();
};

// A prepared statement entered again while it runs (a scalar function calling itself through the same
// statement): the nested use runs on a fresh copy of the SQLite statement for as long as it lasts.
struct Reentry {
    Prepared& p;
    sqlite3_stmt* outer = nullptr;
    Reentry(struct Engine& e, Prepared& prepared);
    ~Reentry();
    Reentry(const Reentry&) = delete;
    Reentry& operator=(const Reentry&) = delete;
};

struct ErrorInfo {
    int number = 0, severity = 0, state = 0, line = 0;
    std::string message, procedure;
};

enum class Flow { Normal, Break, Continue, Return };

struct Engine;

// A parsed batch kept for the texts that share its shape (Shapes.cpp): the text with its literals
// taken out. The literals of its queries' conditions (`col = 5`, `col BETWEEN 'a' AND 'b'`) read
// hidden variables, so one translation and one SQLite statement serve every value; each other literal
// must read as it did (`fixed`).
struct BatchShape {
    struct Slot {
        size_t token = 0; // index of the literal's token
        std::string var;  // the hidden variable (folded name)
        SqlType type;
    };
    std::shared_ptr<Batch> batch;
    std::vector<Slot> slots;
    std::vector<std::pair<size_t, std::string>> fixed; // token index, text
    size_t bytes = 0;  // its tree, key and entry (the statements it prepared are counted by the engine)
    uint64_t used = 0; // when it was last found or put (BatchLru's clock)
};

// The most recently used batches up to a count; the least recently used one goes first.
class BatchLru {
public:
    explicit BatchLru(size_t capacity) : capacity_(capacity) {}
    BatchShape* Find(const std::string& key);
    // Keeps `shape` under `key`; returns what went out to make room (to be forgotten).
    std::vector<std::shared_ptr<Batch>> Put(const std::string& key, BatchShape shape);
    void Clear();
    size_t Size() const { return items_.size(); }
    size_t Bytes() const { return bytes_; } // of the entries' trees, keys and entries
    // When the least recently used entry was last used (UINT64_MAX when there is none).
    uint64_t OldestUse() const { return items_.empty() ? UINT64_MAX : items_.back().second.used; }
    std::shared_ptr<Batch> PopOldest();
    std::shared_ptr<Batch> Take(const Batch* batch); // the entry of `batch` out, if it is kept here
    // The entry Find found or Put put last, found again without its key (as Find does) while it is the
    // one of `mark` (LastMark() right after it was found or put) and still kept; else nullptr.
    BatchShape* Again(uint64_t mark);
    uint64_t LastMark() const { return hasLast_ ? lastMark_ : 0; }
    // The clock both caches of a connection share, so the older of their oldest entries can be told.
    void ShareClock(uint64_t* clock) { clock_ = clock; }

private:
    uint64_t Tick() { return ++*clock_; }
    uint64_t ownClock_ = 0;
    uint64_t* clock_ = &ownClock_;
    size_t bytes_ = 0;
    size_t capacity_;
    std::list<std::pair<std::string, BatchShape>> items_; // most recent first
    std::unordered_map<std::string, std::list<std::pair<std::string, BatchShape>>::iterator> index_;
    std::list<std::pair<std::string, BatchShape>>::iterator last_{}; // found or put last (Again)
    bool hasLast_ = false;                                           // and kept since
    uint64_t lastMark_ = 0;                                          // a new one at each find or put
};

// The WAL index header of the database file as SQLite publishes it in the file's shared memory: a
// commit by any connection of any process writes a new one (its change counter, frames, checksums).
using WalStamp = std::array<uint32_t, 12>;

// The results of a batch of queries as its sink received them (Results.cpp).
struct KeptResultSet {
    std::shared_ptr<const std::vector<ColumnMeta>> columns;
    std::vector<std::vector<Value>> rows;
};

struct KeptBatch {
    std::vector<KeptResultSet> sets;
    std::uint32_t bytes = 0; // about what it holds
    // The tables of the main database its statements read, as one of the cache's sets of them: 0 every
    // table (it read one whose writes are not all known, SQLite's own tables, or ran a statement the
    // engine did not prepare)
    std::uint32_t readSet = 0;
    mutable KeptAside aside; // a sink's form of the rows (ResultSink::OnKeptAside), counted in the cache
};

// What the SQLite statements an engine prepared read and write, as SQLite's authorizer reported them
// while each was prepared (its triggers' and foreign keys' actions included): tables of the main
// database, folded. `writesKnown` false: it does what no table names (DDL, a PRAGMA, another database);
// `readsKnown` false: it reads another database or SQLite's own tables.
struct StatementTables {
    std::vector<std::string> reads, writes;
    bool readsKnown = true, writesKnown = true;
    void Read(std::string_view table, const char* db);
    void Wrote(std::string_view table, const char* db);
};

// The commits the engines of this process made to one database file (Results.cpp): each from the WAL
// index header it was made on to the one it wrote, with the tables it wrote. Kept while an engine of
// the process has the file open (the file's shared memory, and so its headers, stay while one does).
struct CommitLinks;
struct CommitSyncs;

// The results of batches of queries kept to answer the same batch again while the database file has
// the stamp they were read under; the least recently used go first beyond a number of bytes.
class ResultCache {
public:
    explicit ResultCache(size_t budget = 0) : budget_(budget) {}
    void SetBudget(size_t bytes);
    bool On() const { return budget_ > 0; }
    bool Empty() const { return items_.empty(); }
    // The batch kept under `key`, if the file still has the stamp it was read under; another stamp
    // makes every kept batch stale (the header never comes back), and they go.
    const KeptBatch* Find(const std::string& key, const WalStamp& stamp);
    // Brings the kept batches to the file's `stamp`: when every commit from their stamp to it is
    // known (`links`), only those that read a table one of them wrote go; else all of them go.
    void MoveTo(const WalStamp& stamp);
    void SetLinks(std::shared_ptr<CommitLinks> links) { links_ = std::move(links); }
    // The batch as kept, or nullptr when it is too large to keep: `bytes` about what it holds, `reads`
    // the tables its statements read (folded, sorted), or every table (`readsAll`).
    const KeptBatch* Put(std::string key, const WalStamp& stamp, KeptBatch batch, size_t bytes,
                         const std::vector<std::string>& reads, bool readsAll);
    // What a sink put beside the batch just found or put (counted; the oldest go on the next Put).
    void Aside(const KeptBatch& batch, KeptAside aside);
    void Clear();
    size_t Budget() const { return budget_; }
    size_t Bytes() const { return bytes_; }
    // The columns of a result set, shared with the kept sets that have the same columns.
    std::shared_ptr<const std::vector<ColumnMeta>> Columns(const std::vector<ColumnMeta>& columns);
    // Whether a batch of queries of this key (its hash) ran before, lately; it is marked as run. Only a
    // batch run again is kept: one whose parameters are new at every run costs no copies of its rows.
    // The marks outlive the kept results (a write drops those) for the last 8192 batches or so (fewer
    // when many fall on one line of the table).
    bool RanBefore(std::uint64_t keyHash);

private:
    using Item = std::pair<std::string, KeptBatch>;
    void Erase(std::list<Item>::iterator it);
    // The sets of tables the kept batches read (1 on; 0 stands for every table), shared by the batches
    // that read the same tables; they go when everything kept goes.
    std::vector<std::vector<std::string>> readSets_;
    std::map<std::vector<std::string>, std::uint32_t> readSetIndex_;
    std::uint32_t ReadSet(const std::vector<std::string>& reads);
    std::shared_ptr<CommitLinks> links_;
    struct alignas(64) RanLine {
        std::uint32_t marks[16] = {}; // 0 free
    };
    static constexpr size_t kRanLines = 512;
    std::vector<RanLine> ran_;
    size_t budget_;
    size_t bytes_ = 0;
    WalStamp stamp_{};
    std::list<Item> items_; // most recent first
    std::unordered_map<std::string_view, std::list<Item>::iterator> index_;
    std::vector<std::shared_ptr<const std::vector<ColumnMeta>>> columns_; // the last few column lists
};

// What a batch that may be kept gave its sink so far.
struct ResultRecording {
    KeptBatch batch;
    size_t bytes = 0;               // about what the batch holds
    std::vector<std::string> reads; // the tables its statements read (the engine's trace adds them)
    bool readsAll = false;          // it ran a statement whose reads are not known
    bool ok = true; // every statement keeps its results, and no error, message or count came
};

// Ends a frame (drops its temporary tables and table variables) when the scope closes.
struct FrameGuard {
    Engine& e;
    Frame& f;
    ~FrameGuard();
};

struct Engine {
    sqlite3* db = nullptr;
    // ---- what the statements read and write, what a commit wrote (Results.cpp) ----
    // The statements prepared through the engine's roads (PrepareFor, Prepare, Own), each with what the
    // authorizer reported and SQLite's count of its preparations then (a statement prepared again
    // after a change of the schema may do more). Declared before the statements that leave it.
    struct KnownStatement {
        std::shared_ptr<const StatementTables> tables;
        int prepared = 0; // SQLITE_STMTSTATUS_REPREPARE when it was registered
    };
    std::unordered_map<sqlite3_stmt*, KnownStatement> statementTables;
    StatementTables* collecting = nullptr; // the statement being prepared: the authorizer fills it
    void RegisterStatement(sqlite3_stmt* st, std::shared_ptr<const StatementTables> tables);
    void ForgetStatement(sqlite3_stmt* st) noexcept;
    // Prepares `sql` as a statement whose tables are known (prepare_v3 with `flags`).
    int PrepareKnown(const char* sql, int bytes, unsigned flags, sqlite3_stmt** st);
    // The tables written since the transaction began (statements of unknown writes make it unknown).
    struct Writes {
        std::vector<std::string> tables;
        bool unknown = false;
        void Clear() {
            tables.clear();
            unknown = false;
        }
    } transactionWrites;
    bool committing = false; // a commit hook ran since the last statement began
    // The commit of the main database under way: its header read in the commit hook (the write lock
    // held); confirmed by the WAL hook of the same step, which registers transactionWrites with it.
    struct PendingCommit {
        bool open = false;
        WalStamp from{};
        int pagesWritten = 0; // SQLITE_DBSTATUS_CACHE_WRITE when the hook ran
    } pendingCommit;
    // A commit wrote frames without its WAL hook being called (committed by a reset statement): the
    // next WAL hook may report its frames, and registers nothing.
    bool walCountStale = false;
    std::shared_ptr<CommitLinks> commitLinks; // of the main file, while it is open
    void WatchCommits();                      // at open: the hooks, the file's links
    void StopWatchingCommits() noexcept;      // at close
    void OnStatementStart(sqlite3_stmt* st);
    void OnCommitHook();
    void OnRollbackHook();
    void OnMainCommitted(int frames); // the WAL hook of the main database
    std::string path, dbName;
    // The file db was opened on (device and inode), for ReuseClosedHandles; both 0 when unknown.
    std::uint64_t fileDevice = 0, fileInode = 0;
    CommitSyncs* mainSyncs = nullptr; // the commits and syncs of that file, once asked (Engine.cpp)
    std::string poolKey;      // the options it is taken for from the pool of idle engines (empty: never)
    std::uint64_t serial = 0; // unique in the process
    ConnectionOptions options;
    std::map<std::string, DbCatalog> catalogs; // key: folded T-SQL db name ("" = main, "tempdb" for temp)
    DbCatalog tempCatalog;
    int64_t version = 0;     // bumps with every change of a database's catalog seen by this connection
    int64_t tempVersion = 0; // bumps when temporary tables come and go
    int64_t dataVersion = -1;

    // caches
    BatchLru batchCache{512}; // by batch text: dynamic batches, and texts whose fixed literals differ
    BatchLru shapeCache{512}; // by shape (Shapes.cpp)
    uint64_t batchClock = 0;  // of both (BatchLru::ShareClock)
    // Batches parsed for one run only, too large to keep (ConnectionOptions::batchCacheBytes): their
    // statements are forgotten when the batch that runs them ends.
    std::vector<std::shared_ptr<Batch>> passing;
    // What the kept batches' statements take: their SQLite texts and metadata, SQLite's statements.
    size_t keptSqlBytes = 0, keptStmtBytes = 0;
    size_t KeptBatchBytes() const {
        return batchCache.Bytes() + shapeCache.Bytes() + keptSqlBytes + keptStmtBytes;
    }
    // At the end of a batch (no frame left): forgets the batches that ran once, lets go of `ran` when
    // it takes more than a quarter of the room with its statements, then of the least recently used
    // batches until the kept ones fit the room.
    void KeepBatchesInRoom(const Batch* ran);
    void LetGo(const Batch* batch); // forgets `batch` if it was parsed for one run (`passing`)
    // The parsed batch of `text` (its hidden variables put into `top`), from a cache or parsed now;
    // throws what Parse throws.
    std::shared_ptr<Batch> BatchFor(std::string_view text, const std::string& paramsKey, Frame& top);
    std::vector<Token> lexed; // BatchFor's tokens, their room kept from batch to batch
    // The texts run lately (with the parameters' names and types), each with the key of its shape and
    // the values of its hidden variables, so that a text run again finds its batch without lexing it:
    // texts of up to 16 KiB, at most 4096 of them or 4 MiB, all forgotten when either is reached.
    struct TextShape {
        std::string shapeKey;      // empty: the text is kept by its whole text (CachedText)
        std::vector<Value> values; // of the shape's slots, in their order
    };
    std::unordered_map<std::string, TextShape> textShapes;
    size_t textShapeBytes = 0;
    void RememberText(std::string fullText, TextShape shape);
    // The text whose shape was found last, with its parameters' key: the same text sent again finds its
    // entries without making its key and hashing it (while textShapes and shapeCache keep them).
    struct LastText {
        std::string text, paramsKey;
        const TextShape* known = nullptr; // its entry in textShapes
        uint64_t shapeMark = 0;           // its shape in shapeCache (BatchLru::Again)
    } lastText;
    void ForgetTextShapes(); // textShapes emptied
    std::shared_ptr<Batch> CachedText(const std::string& key, std::string_view text);
    void Remember(BatchLru& cache, const std::string& key, BatchShape shape);
    // The parts of statements run as statements of their own, by the id tsql_lift names them with (declared
    // before the statements that own them, which leave it as they go).
    std::unordered_map<int64_t, LiftedPart*> liftedParts;
    int64_t liftedPartsMade = 0;
    // PrepareFor's attempt at translating a statement that SQLite's parser could not take: 0 translates as
    // written; each further attempt lifts parts out of it at a smaller estimated depth (Translator::liftAt_)
    int liftAttempt = 0;
    std::unordered_map<const void*, std::unique_ptr<Prepared>> prepared;
    // The entries of `prepared` found lately, by their key's address (PrepareFor): valid while no entry
    // has gone since (preparedGen moves on at every erase).
    struct PreparedHint {
        const void* key = nullptr;
        std::unique_ptr<Prepared>* slot = nullptr;
        std::uint64_t gen = 0;
    };
    std::array<PreparedHint, 64> preparedHints{};
    std::uint64_t preparedGen = 1;
    // results of batches of queries (Results.cpp)
    ResultCache results;
    std::chrono::steady_clock::time_point lockWaitStart{}; // WaitForLock: when this wait for a lock began
    std::uint64_t commitsSeen = 0; // WaitForLock: the file's commits counted when it last looked
    bool syncsCommits = false; // SyncCommit makes each commit durable (ConnectionOptions::durableCommits)
    bool walStamps = false;                 // the file is in WAL mode: its stamp can be read (ReadWalStamp)
    bool ReadWalStamp(WalStamp& out) const; // false when no whole header could be read
    // the main database's file as SQLite opened it for `db`, asked once (it lives as long as the handle)
    mutable sqlite3* walFileOf = nullptr;
    mutable sqlite3_file* walFile = nullptr;
    ResultRecording* recording = nullptr;   // the batch being recorded, while it runs
    int64_t keptAnswers = 0;                // batches answered from kept results
    Prepared* authorizing = nullptr;        // the statement being prepared: the authorizer marks it
    std::string ResultKey(std::string_view text, const std::vector<Parameter>* params) const;
    // A hash of what the key holds, made without the key (whether the batch ran before is asked of every
    // batch of queries; the key itself is made only when kept results may answer it or it is recorded).
    // `paramsKey`: RunBatch's key of the parameters' names and types.
    std::uint64_t ResultKeyHash(std::string_view text, const std::vector<Parameter>* params,
                                const std::string& paramsKey) const;
    // the last text hashed for a result key and its hash (a text sent again is compared, not hashed)
    mutable std::string hashedText;
    mutable std::uint64_t hashedTextHash = 0;
    mutable std::string hashedParamsKey; // the same of the parameters' names and types
    mutable std::uint64_t hashedParamsKeyHash = 0;
    // Answers the batch from the results kept for it; false when none are (or they are stale).
    bool ReplayResults(const std::string& key, ResultSink& sink);
    std::unordered_map<std::string, sqlite3_stmt*> stmtCache; // the engine's own SQL, by its text
    std::vector<std::unique_ptr<Prepared>> retired; // replaced while running; freed when the batch ends

    // session state
    int tranCount = 0;
    bool xactAbort = false;
    // An error inside TRY under XACT_ABORT ON dooms the open transaction: XACT_STATE() -1, nothing but a
    // rollback (error 3930 otherwise), rolled back at the end of the batch with error 3998.
    bool doomed = false;
    void CheckCommittable(int line);
    void RollbackAll();    // ROLLBACK of the whole transaction, whatever its count
    void KeepIdentities(); // after a rollback: the identity values it handed out stay used
    std::map<std::string, int64_t> identitiesUsed; // "db\x1ftable" -> highest value inside the transaction
    // The unknown-object error on its way up and the frame where it arose: TRY of that same frame
    // does not catch it (as SQL Server's deferred name resolution), a caller's TRY does. The error is
    // held, not only its address: a later error could be made at the address of one already freed and
    // be taken for it (the procedure's own TRY then caught it).
    std::exception_ptr nameError;
    const Frame* nameErrorFrame = nullptr;
    bool nocount = false;
    // The variables a SELECT that assigns them is assigning, row by row: its select list reads their
    // values as they stand after the rows before (tsql_live), as @s = @s + col needs.
    const std::vector<Variable*>* liveTargets = nullptr;
    // The row buffers of queries that ended, for the next ones (a query inside a function a query calls
    // takes another): a statement's rows are read into one without allocating it.
    std::vector<std::vector<Value>> spareRows;
    // What the outer batches' frames give back for the next one's variables (RunBatch): an empty map
    // that keeps its buckets, and entries emptied of their names and values.
    VariableMap spareVars;
    std::vector<VariableMap::node_type> spareVarEntries;
    // The variable `name` of frame `f`, made of a spare entry when it is new.
    Variable& TakeVariable(Frame& f, const std::string& name);
    // Frame `f` at its end gives its variables' entries and its map's buckets back.
    void GiveBackVariables(Frame& f) noexcept;
    void GiveBackEntries(VariableMap& vars) noexcept; // the entries alone
    // The outer batch's variables of its parameters, kept whole from one batch to the next while the
    // parameters' names and types stay the same (key: RunBatch's key of them): the next batch sets their
    // values in place, and its statements bind the same entries by position (Prepared::bound). Besides
    // them the map keeps the hidden variables of shapes (Shapes.cpp), which every batch of a shape sets
    // before it runs; what a batch declares goes at its end.
    struct KeptParameters {
        VariableMap vars;
        std::string key;
        std::vector<Variable*> slots; // the variable of each parameter, in order
        bool distinct = false;        // each parameter has a variable of its own (no name twice)
        std::uint64_t serial = 0;     // of the frame they were kept from
    } keptParameters;
    std::vector<Variable*> parameterSlots; // the slots being made for a batch (their room kept)
    bool parameterSlotsDistinct = false;
    // At the end of an outer batch of parameters: keeps its frame's variables for the next batch when
    // the batch may be followed so (`keep`), else gives them back.
    void KeepParameters(Frame& top, size_t count, std::string& key, bool keep) noexcept;
    int64_t rowCount = 0;
    int lastError = 0;
    Value lastIdentity;
    Value scopeIdentity;
    std::vector<ErrorInfo> errorStack; // CATCH blocks
    int tryDepth = 0;
    int nestLevel = 0;
    int64_t tableVarCounter = 0;
    // Table variables a frame could not drop because a statement was still running (a function called
    // row by row from a query): emptied and kept by SQLite name with their CREATE statement, for the next
    // declaration of the same name to take again while they still cannot be dropped.
    std::unordered_map<std::string, std::string> keptTableVars;
    std::map<std::string, bool> identityInsert; // folded table key
    ResultSink* sink = nullptr;
    std::vector<Frame*> frames;
    const Language* language = &DefaultLanguage(); // SET LANGUAGE: DATENAME's names, @@LANGUAGE
    int dateFirst = 1;
    // SET ANSI_NULLS OFF: = and <> with a NULL variable or literal compare as IS [NOT] NULL;
    // SET CONCAT_NULL_YIELDS_NULL OFF: + of texts reads NULL as ''. Translations made under the other
    // setting go stale (version).
    bool ansiNulls = true, concatNullYieldsNull = true;
    DateOrder dateOrder = DateOrder::Dmy; // SET DATEFORMAT; the thread reads texts so while a batch runs
    void SetDateOrder(DateOrder o);       // translations of constants made under another order go stale
    // The statements prepared for each batch (the keys of `prepared`) and what they take.
    struct BatchStatements {
        std::vector<const void*> keys;
        size_t sqlBytes = 0, stmtBytes = 0;
        bool kept = false; // the batch is in batchCache or shapeCache: counted in KeptBatchBytes
    };
    std::unordered_map<const Batch*, BatchStatements> batchKeys;
    void ForgetBatch(const Batch* b);
    int64_t fixedNow = -1; // GETDATE() of the current statement, -1 until it is asked for
    int64_t StatementNow();
    int maxRecursion = 100; // of the statement being translated

    // ---- stopping a batch (Connection::SetCommandTimeout, the thread's rtl::CancelFlag) ----
    enum class Stop { None, TimedOut, Cancelled };
    int commandTimeoutSeconds = 0; // 0: none
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // Set when the batch's stop was raised: the rest of the batch (its clean-up) runs unhindered, and
    // the next statement raises it again.
    Stop stopped = Stop::None;
    Stop StopDue() const; // what ends the batch now, without raising it
    void CheckStop();     // raises the stop that is due (or was raised before in this batch)
    [[noreturn]] void RaiseStop(Stop why);
    // The absolute path of a BACKUP's file when it lies in the backup folder (ConnectionOptions); else
    // error 3201 naming the folder.
    std::filesystem::path ConfinedBackupPath(const std::string& file, int line) const;

    // ---- lifecycle ----
    void OpenFile(const std::string& path, const ConnectionOptions& opts);
    void Close();
    // Nothing of the session that used the engine is left in it but the settings of SessionState: no
    // transaction or statement open, no temporary table, no table variable kept, no IDENTITY_INSERT on,
    // no other database attached. Such an engine may serve another connection (ReuseClosedHandles).
    bool Lendable() const;
    struct SessionState {
        const Language* language = &DefaultLanguage();
        int dateFirst = 1;
        DateOrder dateOrder = DateOrder::Dmy;
        bool ansiNulls = true, concatNullYieldsNull = true, nocount = false, xactAbort = false;
        int64_t rowCount = 0;
        int lastError = 0;
        Value lastIdentity;
        int commandTimeoutSeconds = 0;
    };
    // What a session keeps from one batch to the next (SET options, @@ROWCOUNT, @@ERROR, @@IDENTITY,
    // the command time-out), to be given to the engine that runs its next batch.
    SessionState Session() const;
    void SetSession(const SessionState& s); // translations made under other settings go stale
    void EnsureCatalogTables(const std::string& sqliteDb);
    void LoadCatalog(DbCatalog& cat); // from the process's shared catalogs, or read from the file
    void ReadCatalog(CatalogObjects& objects, const std::string& sqliteDb);
    // Before a statement changes the catalog: the catalogs this connection shares become copies of
    // its own (the shared ones stay alive until the batch ends, for the pointers into them).
    void OwnCatalogs();
    std::vector<std::shared_ptr<CatalogObjects>> retiredCatalogs;
    void CheckCatalogFresh();
    void BumpCatalogVersion(const std::string& sqliteDb);
    void AttachDb(const std::string& name, const std::string& file);

    // ---- sqlite helpers ----
    sqlite3_stmt* Prepare(const std::string& sql); // cached
    // The statements every batch of queries runs (BEGIN, COMMIT, the catalog's check), each prepared
    // once and held by the engine itself, not looked up by their text.
    enum OwnStatement { kBegin, kCommit, kDataVersion, kOwnStatements };
    std::array<sqlite3_stmt*, kOwnStatements> ownStatements{};
    sqlite3_stmt* Own(OwnStatement which);
    void Exec(const std::string& sql);             // one-shot, errors mapped
    [[noreturn]] void SqliteError(int rc, const std::string& sql, const TableInfo* target = nullptr,
                                  const char* verb = "INSERT");
    int64_t Step(sqlite3_stmt* st, const TableInfo* target = nullptr, const char* verb = "INSERT");

    // ---- catalog ----
    DbCatalog* CatalogFor(const std::string& dbPart);
    // A table or view by name; a synonym's name finds its base unless synonyms is false (the statements
    // that define or drop a table never act through a synonym).
    std::shared_ptr<TableInfo> FindTable(const ObjectName& n, bool synonyms = true);
    const SynonymInfo* FindSynonym(const ObjectName& n);
    std::shared_ptr<RoutineInfo> FindRoutine(const ObjectName& n);
    std::shared_ptr<TableInfo> FindType(const std::string& name);
    std::string Key(const std::string& schema, const std::string& name) const;
    void SaveTable(const TableInfo& t);
    void DeleteObject(const std::string& sqliteDb, int64_t id);
    void SaveRoutine(RoutineInfo& r);
    // The parsed definitions of views and routines, made once per connection (the catalog's objects
    // may be shared by connections; a parsed batch carries this connection's prepared statements).
    struct ParsedBody {
        std::shared_ptr<Batch> batch;
        const Stmt* create = nullptr; // a routine's CREATE statement inside batch
        std::string db;               // the SQLite schema of the object
    };
    std::unordered_map<const void*, ParsedBody> parsedBodies; // key: the TableInfo or RoutineInfo
    // The user functions a statement calls (tsql_udf), by SQLite schema and object id, found once and
    // kept while the catalog versions are those they were found at.
    std::map<std::pair<std::string, int64_t>, std::shared_ptr<RoutineInfo>> udfById;
    int64_t udfByIdVersion = -1, udfByIdTempVersion = -1;
    RoutineInfo* FindUdf(const std::string& sqliteDb, int64_t id);
    std::shared_ptr<Batch> ViewBatch(const TableInfo& view);
    std::shared_ptr<Batch> RoutineBatch(const RoutineInfo& r);
    const Stmt* RoutineCreate(const RoutineInfo& r);
    void ForgetParsed(const void* object); // its definition changed or it went
    // Column defaults parsed once per connection, by their text.
    std::unordered_map<std::string, std::shared_ptr<Expr>> defaultExprs;
    const Expr& DefaultExpr(const std::string& text);
    std::string Now() const;

    // ---- execution ----
    BatchOutcome RunBatch(std::string_view text, std::vector<Parameter>* params, ResultSink& sink);
    // Compiles the statements of a body (a batch, a procedure) before the first of them runs, as SQL Server
    // compiles a batch: an error of compilation (207, 4104, 137...) throws and no statement runs. A statement
    // naming an object that does not exist yet or that the batch creates, alters or drops before it
    // is left to be compiled when it runs (deferred name resolution); SET DATEFORMAT ends the pass.
    // The same for the body of a procedure or a dynamic batch (key: what identifies the body). Once
    // compiled, a body is compiled again only after the catalog changed.
    void CompileScope(const std::vector<StmtPtr>& body, Frame& f, const void* key);
    std::unordered_map<const void*, int64_t> compiledAt; // the catalog version a body was compiled at
    bool compiling = false;                              // Exec* prepare their statement and return
    const std::set<std::string>* deferred = nullptr; // folded names FindTable does not see while compiling
    Flow ExecList(const std::vector<StmtPtr>& list, Frame& f);
    // The body of a procedure or a dynamic batch: an unknown object ends only it
    void RunScope(const std::vector<StmtPtr>& body, Frame& f);
    Flow ExecGuarded(const Stmt& s, Frame& f);
    Flow ExecStmt(const Stmt& s, Frame& f);
    void ReportError(SqlError& e, Frame& f, const Stmt* s);
    void ExecSelect(const Stmt& s, Frame& f);
    void ExecInsert(const Stmt& s, Frame& f);
    void ExecUpdate(const Stmt& s, Frame& f);
    void ExecDelete(const Stmt& s, Frame& f);
    void ExecDeclare(const Stmt& s, Frame& f);
    void ExecSet(const Stmt& s, Frame& f);
    void ExecSetOption(const Stmt& s, Frame& f);
    int ExecProcedure(const Stmt& s, Frame& f, ResultSink* redirect);
    void ExecString(const Stmt& s, Frame& f);
    int CallProcedure(RoutineInfo& r, const std::vector<ExecArg>& args, Frame& caller, const Stmt& s);
    int RunSpExecuteSql(const Stmt& s, Frame& f);
    void ExecRaiserror(const Stmt& s, Frame& f);
    void ExecThrow(const Stmt& s, Frame& f);
    void ExecCreateTable(const Stmt& s, Frame& f);
    void ExecAlterTable(const Stmt& s, Frame& f);
    void RebuildTable(TableInfo& t, TableInfo& next, const std::map<std::string, std::string>& copyExpr,
                      Frame& f);
    void ExecDrop(const Stmt& s, Frame& f);
    void ExecCreateIndex(const Stmt& s, Frame& f);
    void ExecCreateRoutine(const Stmt& s, Frame& f);
    void ExecTransaction(const Stmt& s, Frame& f);
    void EndFrame(Frame& f);
    std::shared_ptr<TableInfo> CreateTableVariable(const std::string& name,
                                                   const std::vector<ColumnDef>& cols,
                                                   const std::vector<TableConstraint>& cons, Frame& f,
                                                   const TableInfo* type = nullptr,
                                                   const void* declKey = nullptr);
    void CreateSqliteTable(TableInfo& t, const std::vector<ConstraintInfo>& cons, Frame& f);
    std::string ColumnSqlType(const ColumnInfo& c) const;

    // expressions outside queries
    Value Eval(const Expr& e, Frame& f, SqlType* type = nullptr);
    Prepared& PrepareExpr(const Expr& e, Frame& f); // the statement Eval runs
    Prepared& PrepareCond(const Expr& e, Frame& f); // the statement EvalCond runs
    bool EvalCond(const Expr& e, Frame& f);
    // Expressions over variables and literals worked out as the statement SQLite runs would (Direct.cpp):
    // false where that is not proven, and the caller takes SQLite's road
    bool PlanDirect(const Expr& e, Frame& f, std::vector<DirectStep>& steps, SqlType& type);
    void PlanDirect(Prepared& p, Frame& f, const std::vector<const Expr*>& columns);
    bool RunDirect(std::vector<DirectStep>& steps, Frame& f, Value& out);
    bool SelectDirect(Prepared& p, Frame& f); // its one row to the sink, as RunQuery sends it
    bool directOff = false; // every expression through SQLite (tests compare both roads)
    const Stmt* readEndsBefore = nullptr; // the batch's read transaction ends before it (RunBatch)
    bool* leadingRead = nullptr;          // that transaction open
    std::vector<Value> directResults;         // RunDirect's values of its steps
    std::vector<const Value*> directOperands; // and its operands
    void Assign(Variable& v, const Value& val, const SqlType& from, const std::string& op,
                const std::string& name);
    Prepared& PrepareFor(const void* key, Frame& f, FunctionRef<void(Prepared&)> build);
    void BindParams(Prepared& p, Frame& f);
    // runs a prepared query and streams it to the sink (or assigns variables)
    int64_t RunQuery(Prepared& p, Frame& f, bool toClient);

    // scalar user-defined functions, called from SQLite
    Value CallScalarFunction(RoutineInfo& r, std::vector<Value>& args);
    Value RunScalarFunction(RoutineInfo& r, const Stmt* cs, std::vector<Value>& args);
    // The frames of scalar functions that ended, for the next calls (a function called for each row of
    // a query): a frame whose entries are its function's parameters and return value alone is taken
    // again by a function whose parameters have the same names and types and whose return type is the
    // same, its values set in place (its entries stay where they are, so its serial stays too).
    struct SpareFunctionFrame {
        std::unique_ptr<Frame> frame;
        std::vector<std::string> names; // the parameters' names as written
        std::vector<Variable*> slots;   // the parameters' entries in their order, then the return value's
    };
    std::vector<SpareFunctionFrame> spareFunctionFrames;
    SpareFunctionFrame TakeFunctionFrame(const Stmt& cs);
    void GiveBackFunctionFrame(SpareFunctionFrame&& held, const Stmt& cs);
    // The same for procedures: a frame whose entries are its procedure's parameters alone is taken again
    // by a procedure of the same parameters' names (their values and types are bound anew in place).
    std::vector<SpareFunctionFrame> spareProcedureFrames;
    SpareFunctionFrame TakeProcedureFrame(const Stmt& cs);
    void GiveBackProcedureFrame(SpareFunctionFrame&& held, const Stmt& cs);
    // The values scalar functions gave within the SELECT being run (ExecSelect), by function and arguments:
    // a function whose value depends on its arguments and the main database's tables alone gives the same
    // value for the same arguments while a query runs (it reads one snapshot and writes nothing), so it is
    // run once for each set of them. Null outside a SELECT.
    std::unordered_map<std::string, Value>* functionValues = nullptr;
    std::unordered_map<std::string, Value> selectFunctionValues; // what functionValues points to
    // Whether the value of function `cs` (its body a RETURN alone of a query that reads tables) depends on
    // its arguments and the main database's tables alone; its RETURN expression prepared (after its first
    // call; `known` false while it is not).
    bool ValueOfArgumentsAlone(const Stmt& cs, bool& known);
    std::shared_ptr<TableInfo> RunTableFunction(RoutineInfo& r, std::vector<Value>& args, Frame& f);
};

// The pool of idle engines while a ReuseClosedHandles lives (Engine.cpp). TakeIdleEngine: an engine of
// the file at `path` with those options, the one `owner` lent if it is still there (`own` set), else the
// one lent or left last; null when none is idle. TakeOwnIdleEngine: the one `owner` lent, if still there.
// KeepIdleEngine: keeps a lendable engine for the next connection to its file, as lent by `owner` (0:
// its connection closed); false, the engine left with the caller, when it is not kept.
// `key`: IdleEngineKey(path, options), made once by a connection that takes engines often.
std::unique_ptr<Engine> TakeIdleEngine(const std::string& path, const ConnectionOptions& options,
                                       std::uint64_t owner, bool& own, const std::string* key = nullptr);
std::string IdleEngineKey(const std::string& path, const ConnectionOptions& options);
// Whether a ReuseClosedHandles lives now, as last seen without a lock (KeepIdleEngine asks again).
bool IdleEnginesMayBeKept();
std::unique_ptr<Engine> TakeOwnIdleEngine(std::uint64_t owner);
bool KeepIdleEngine(std::unique_ptr<Engine>& engine, std::uint64_t owner);

// Translates queries and expressions of one statement.
class Translator {
public:
    Translator(Engine& e, Frame& f, Prepared& p);

    TExpr Expr(const tsql::Expr& e, Scope* s);
    std::string Cond(const tsql::Expr& e, Scope* s);
    TQuery Query(const QueryExpr& q, Scope* outer, bool topLevel = false);
    std::string Convert(const TExpr& e, const SqlType& to, bool forStore = false);
    std::string ConcatOperand(const TExpr& x, bool left) const;
    int Param(const std::string& var);
    // sources of a FROM list into a scope; returns the SQL of the FROM clause
    std::string From(const std::vector<TableRefPtr>& from, Scope& s, Scope* outer);
    ScopeSource TableSource(const TableInfo& t, const std::string& alias);
    std::unordered_map<std::string, TExpr> substitutions; // inline function parameters
    // A SELECT that assigns variables: its query and its targets by name (index among the items). Its
    // select list reads them live, and with an ORDER BY it is run over its ordered rows, so that each
    // row sees the values the rows before it left.
    const QuerySpec* assignSpec = nullptr;
    std::unordered_map<std::string, int> liveVars;
    std::string CtePrefix(const std::vector<Cte>& ctes, Scope* outer);
    static SqlType CommonType(const SqlType& a, const SqlType& b);
    TExpr ConvertExpr(const TExpr& e, const SqlType& to);

private:
    Engine& eng_;
    Frame& frame_;
    Prepared& prep_;
    struct CteInfo {
        std::string sqlName;
        std::vector<ScopeColumn> columns;
        size_t lifts = 0; // the parts lifted out (lifts_) where it was defined
        const std::vector<Cte>* group = nullptr; // the WITH list it is defined in
        bool complete = false;                   // translated whole (a recursive one: its members too)
    };
    std::vector<std::map<std::string, CteInfo>> ctes_;
    // The members of a recursive CTE being translated: each carries a hidden recursion level, 0 in an
    // anchor, the level of the row it joins + 1 in a recursive member, checked against MAXRECURSION.
    std::map<const QuerySpec*, std::string> levelSpecs_; // member -> folded name of its CTE
    int viewDepth_ = 0;                                  // views being translated inside one another
    bool liveItems_ = false;              // translating the select list of assignSpec, reading liveVars live
    const Scope* captureScope_ = nullptr; // its scope while its columns are read from the ordered rows
    std::vector<std::string> captured_;   // the SQL of those columns, "__a"."__kN" in the list

    // ---- parts lifted out of the statement (Lift.cpp) ----
    // A part being translated as a statement of its own: the scopes from `outer` on belong to the statement
    // around it, whose SQL of each value the part reads is in `args` (the part reads it as ?1, ?2...). A
    // derived table is lifted into the WITH list of its own statement instead (`toWith`): it may read
    // variables, never columns around it.
    struct Lift {
        const Scope* outer = nullptr;
        bool toWith = false;
        std::vector<std::string> args;
        std::vector<std::string> views; // the WITH list of the statement around it, while the part has its own
        std::set<const std::vector<Cte>*> ctes; // WITH lists of the statement translated again into the part
    };
    std::vector<Lift> lifts_;
    int liftAt_ = 0;               // the estimated depth of SQLite's parser stack past which a part is lifted; 0: never
    int est_ = 0;                  // the estimate where the translation stands
    size_t substitutionLifts_ = 0; // lifts_ open when `substitutions` were made
    std::vector<const std::vector<Cte>*> ctesAgain_; // WITH lists being translated again into a part
    // The SQL an expression or a query may take: far more than its batch's text could give, unless an
    // expression repeats its operands inside one another (CASE x WHEN ..., ANSI_NULLS OFF comparisons, TOP
    // PERCENT): past it error 8623 instead of a translation that outgrows the process.
    size_t sqlLimit_ = 0;
    const std::string& Checked(const std::string& sql) const;
    // `sql`, valid in the statement around lift `from`, as the lifted parts from `from` on read it
    std::string Capture(std::string sql, size_t from, bool column);
    // lifts_ that a value of scope `sc` comes from outside of: the first of them
    size_t LiftsOutside(const Scope* sc) const;
    bool Liftable(const tsql::Expr& e) const;
    // `e` translated as a part of its own (a condition when `cond`); throws LiftRefused when it reads what
    // a part cannot
    TExpr Lifted(const tsql::Expr& e, Scope* s, bool cond);
    // the derived table `q` as an expression of the WITH list; "" when it reads columns around it
    std::string LiftedDerived(const QueryExpr& q, Scope* outer, TQuery& out);
    // An aggregate or a window function inside parts lifted out of its query: translated in its query's
    // statement, the parts read its value.
    TExpr OfItsQuery(const tsql::Expr& e, Scope* s);
    // A common table expression named inside a part lifted out of the statement that defines it: its WITH
    // list translated again into the part's statement.
    void CtesIntoPart(const CteInfo& c);
    TExpr Counted(const tsql::Expr& e, Scope* s); // lifted when deep, else ExprOf
    std::string CountedCond(const tsql::Expr& e, Scope* s);
    TExpr ExprOf(const tsql::Expr& e, Scope* s);
    std::string CondOf(const tsql::Expr& e, Scope* s);

    TExpr Column(const tsql::Expr& e, Scope* s);
    TExpr Function(const tsql::Expr& e, Scope* s);
    TExpr Builtin(const tsql::Expr& e, Scope* s, const std::string& name);
    struct BuiltinCall;
    std::optional<TExpr> BuiltinAggregates(BuiltinCall& call);
    std::optional<TExpr> BuiltinLogic(BuiltinCall& call);
    std::optional<TExpr> BuiltinDates(BuiltinCall& call);
    std::optional<TExpr> BuiltinStrings(BuiltinCall& call);
    std::optional<TExpr> BuiltinNumbers(BuiltinCall& call);
    std::optional<TExpr> BuiltinJson(BuiltinCall& call);
    std::optional<TExpr> BuiltinSession(BuiltinCall& call);
    TExpr Arith(const tsql::Expr& e, Scope* s);
    TExpr ArithOf(const tsql::Expr& e, TExpr a, TExpr b);
    TExpr CaseExpr(const tsql::Expr& e, Scope* s);
    TExpr CastExpr(const tsql::Expr& e, Scope* s);
    TExpr VariableExpr(const tsql::Expr& e);
    TExpr GlobalExpr(const tsql::Expr& e);
    TExpr Subquery(const QueryExpr& q, Scope* s);
    std::string Compare(const TExpr& a, const TExpr& b, const std::string& op);
    std::string TableRefSql(const TableRef& t, Scope& s, Scope* outer);
    const CteInfo* FindCte(const std::string& name) const;
    std::string Over(const OverClause& o, Scope* s);
    std::string CatalogView(const ObjectName& n);
    std::string CatalogViewSql(const std::string& view, std::vector<std::pair<std::string, SqlType>>& cols);
    std::string OrderBy(const std::vector<OrderItem>& items, Scope* s,
                        const std::vector<std::pair<std::string, TExpr>>* aliases, bool compound);
    friend struct Engine;
};

std::string Fold(std::string_view s);
// A name as the parser folded it (`key`), or `name` folded into `scratch` where no parser set one.
inline const std::string& Folded(const std::string& key, const std::string& name, std::string& scratch) {
    if (!key.empty() || name.empty()) return key;
    scratch = Fold(name);
    return scratch;
}
// The statement with the views it reads in front of it as a WITH list (joined to its own WITH).
std::string WithViews(const std::vector<std::string>& views, const std::string& sql);
std::string Unquote(const std::string& q);
std::unique_ptr<SqlError> TakePendingError();
void ClearPendingError();
ErrorInfo ToInfo(const SqlError& e);
bool IsNameResolutionError(int number); // an unknown object, resolved when the statement runs

} // namespace tsql
