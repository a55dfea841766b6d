// The SQL Server driver on FreeTDS's DB-Library: login, batches through sp_executesql with typed
// parameters, result sets, output parameters, messages, errors with number and severity, time-outs.
#include "ado/Driver.h"

#include "data/Fields.h"

#include <sybdb.h>
#include <sybfront.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace ado {

namespace {

using data::Cell;
using data::TFieldType;
using data::TStorage;

constexpr int kSybUnique = 36; // uniqueidentifier in TDS

// What the handlers collect for one connection (or for the login in progress).
struct Diagnostics {
    bool hasError = false;
    std::string message;
    int number = 0;
    int severity = 0;
    std::vector<std::string> messages;
    bool timedOut = false;
    // The first error wins. DB-Library follows a server error with a general one of its own, which
    // would otherwise hide the server's text and number.
    void Error(std::string text, int num, int sev) {
        if (hasError) return;
        hasError = true;
        message = std::move(text);
        number = num;
        severity = sev;
    }
};

// During dbopen there is no connection object yet to hang diagnostics on, so the handlers find
// those of the login through this pointer. It is per thread, so logins on different threads do not
// mix.
thread_local Diagnostics* tLogin = nullptr;

// Prefers the diagnostics attached to the connection and falls back to those of the login in
// progress. The result is null when neither exists, so both handlers test it.
Diagnostics* DiagOf(DBPROCESS* dbproc) {
    if (dbproc)
        if (auto* d = reinterpret_cast<Diagnostics*>(dbgetuserdata(dbproc))) return d;
    return tLogin;
}

// Called by DB-Library for its own errors. It records the error and returns INT_CANCEL, which
// makes the failing library call return FAIL; the driver throws later from its own code, since an
// exception must not pass through the C library.
int ErrHandler(DBPROCESS* dbproc, int severity, int dberr, int, char* dberrstr, char*) {
    Diagnostics* d = DiagOf(dbproc);
    if (dberr == SYBETIME) {
        if (d) {
            d->timedOut = true;
            d->Error("Query timeout expired", dberr, severity);
        }
        return INT_CANCEL;
    }
    if (d) d->Error(dberrstr ? dberrstr : "SQL Server driver error", dberr, severity);
    return INT_CANCEL;
}

// Called for messages from the server. Severity 11 and above counts as an error and ends in an
// exception; 10 and below is information, such as PRINT output, and is collected for BatchResults.
int MsgHandler(DBPROCESS* dbproc, DBINT msgno, int, int severity, char* msgtext, char*, char*, int) {
    Diagnostics* d = DiagOf(dbproc);
    if (!d) return 0;
    std::string text = msgtext ? msgtext : "";
    if (severity > 10)
        d->Error(text, msgno, severity);
    else if (msgno != 5701 && msgno != 5703) // "Changed database context", "Changed language setting"
        d->messages.push_back(text);
    return 0;
}

// The handlers are set for the whole process, so this runs once for all connections. If dbinit
// fails, the exception leaves call_once undone and the next connection tries again.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (dbinit() == FAIL) throw EADOError("The SQL Server driver (FreeTDS) cannot start");
        dberrhandle(ErrHandler);
        dbmsghandle(MsgHandler);
    });
}

// "host,port" -> "host:port"; "(local)" and "." -> "localhost".
std::string ServerName(std::string ds) {
    if (ds == "." || data::SameText(ds, "(local)")) return "localhost";
    auto comma = ds.find(',');
    // FreeTDS expects a colon before the port, so "db1,1444" becomes "db1:1444".
    if (comma != std::string::npos) ds[comma] = ':';
    return ds;
}

// Gives FieldTypeOfSqlType a type name for a wire type. The nullable variants share a name with a
// fixed type whatever their width; TdsCell later goes by the actual length of the value.
const char* SqlTypeName(int type) {
    switch (type) {
    case SYBINT1:
        return "tinyint";
    case SYBINT2:
        return "smallint";
    case SYBINT4:
    case SYBINTN:
        return "int";
    case SYBINT8:
        return "bigint";
    case SYBBIT:
    case SYBBITN:
        return "bit";
    case SYBFLT8:
    case SYBFLTN:
        return "float";
    case SYBREAL:
        return "real";
    case SYBMONEY:
    case SYBMONEY4:
    case SYBMONEYN:
        return "money";
    case SYBDECIMAL:
    case SYBNUMERIC:
        return "decimal";
    case SYBCHAR:
    case SYBVARCHAR:
        return "varchar";
    case SYBNVARCHAR:
        return "nvarchar";
    case SYBTEXT:
        return "text";
    case SYBNTEXT:
        return "ntext";
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBDATETIMN:
    case SYBMSDATETIME2:
        return "datetime";
    case SYBMSDATE:
        return "date";
    case SYBMSTIME:
        return "time";
    case SYBBINARY:
        return "binary";
    case SYBVARBINARY:
        return "varbinary";
    case SYBIMAGE:
        return "image";
    case kSybUnique:
        return "uniqueidentifier";
    default:
        return "varchar";
    }
}

// Days since 30.12.1899 of a cracked date.
double DaysOf(const DBDATEREC2& r) {
    double days = 0;
    char buf[32];
    // datemonth counts from 0, hence the + 1. The date part goes through the same text parser as
    // other dates, so both share one day count.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(r.dateyear),
                  static_cast<int>(r.datemonth) + 1, static_cast<int>(r.datedmonth));
    data::ParseDateTimeText(buf, days);
    double frac = (r.datehour * 3600.0 + r.dateminute * 60.0 + r.datesecond + r.datensecond / 1e9) / 86400.0;
    // The time is an absolute fraction that points away from zero: 06:00 on day 2 is 2.25, and
    // 06:00 on day -2 is -2.25, not -1.75.
    return days + (days < 0 ? -frac : frac);
}

// Text types are copied with their exact length, trailing blanks included. Other types are
// converted by the library into a 256-byte buffer, and a failed conversion gives an empty string.
std::string AsText(DBPROCESS* p, int type, const BYTE* data, DBINT len) {
    if (type == SYBCHAR || type == SYBVARCHAR || type == SYBTEXT || type == SYBNTEXT || type == SYBNVARCHAR)
        return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(len));
    std::string out(256, '\0');
    DBINT n = dbconvert(p, type, data, len, SYBCHAR, reinterpret_cast<BYTE*>(out.data()),
                        static_cast<DBINT>(out.size()));
    if (n < 0) return {};
    out.resize(static_cast<std::size_t>(n));
    // dbconvert fills a buffer of given size with blanks, so the padding is cut off again.
    while (!out.empty() && (out.back() == '\0' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Turns the raw bytes of one value into the cell kind that the storage of ft asks for. RetValue
// reads the cell by the same storage, so a kind changed here must be changed there too.
Cell TdsCell(DBPROCESS* p, int type, const BYTE* data, DBINT len, TFieldType ft) {
    // DB-Library marks a null value by a null pointer, which becomes an empty cell.
    if (!data) return Cell{};
    switch (data::StorageOf(ft)) {
    case TStorage::Boolean:
        return Cell{len > 0 && data[0] != 0};
    case TStorage::Integer: {
        std::int64_t v = 0;
        // The width of the value decides how it is read. A single byte is unsigned, so a tinyint
        // of 255 stays 255; widths other than 1, 2, 4 and 8, such as those of a decimal, are
        // converted through text and rounded.
        if (len == 1)
            v = data[0];
        else if (len == 2)
            v = *reinterpret_cast<const std::int16_t*>(data);
        else if (len == 4)
            v = *reinterpret_cast<const std::int32_t*>(data);
        else if (len == 8)
            std::memcpy(&v, data, 8);
        else
            v = std::llround(std::strtod(AsText(p, type, data, len).c_str(), nullptr));
        return Cell{v};
    }
    case TStorage::Float: {
        if (len == 8) {
            double d;
            std::memcpy(&d, data, 8);
            return Cell{d};
        }
        if (len == 4) {
            float f;
            std::memcpy(&f, data, 4);
            return Cell{static_cast<double>(f)};
        }
        return Cell{std::strtod(AsText(p, type, data, len).c_str(), nullptr)};
    }
    case TStorage::Currency: {
        std::int64_t scaled = 0;
        // Currency cells hold a scaled integer, so the amount goes through text and never through
        // a double, which could not hold each decimal fraction exactly.
        data::ParseCurrencyText(AsText(p, type, data, len), scaled);
        return Cell{scaled};
    }
    case TStorage::DateTime: {
        DBDATEREC2 r{};
        // Cracking keeps the fractions of a second; parsing the text is the fallback for a value
        // the library cannot crack.
        if (dbanydatecrack(p, &r, type, data) == SUCCEED) return Cell{DaysOf(r)};
        double d = 0;
        data::ParseDateTimeText(AsText(p, type, data, len), d);
        return Cell{d};
    }
    case TStorage::Bytes:
        return Cell{std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(len))};
    default:
        // The 36 characters of the identifier plus two braces make the 38 that ReadSet gives as
        // the column size.
        if (type == kSybUnique) return Cell{"{" + data::UpperText(AsText(p, type, data, len)) + "}"};
        return Cell{AsText(p, type, data, len)};
    }
}

// The declaration and the value of one parameter for sp_executesql.
struct Bound {
    std::string decl;
    int type = SYBVARCHAR;
    std::vector<BYTE> bytes;
    bool null = false;
};

// Chooses the declaration and wire form by the kind of the value, not by the declared field type;
// the field type matters just for nulls. The bytes are copied into the result, which therefore
// does not depend on the variant.
Bound Bind(const DriverParam& p) {
    using K = rtl::VariantKind;
    Bound b;
    const rtl::Variant& v = p.value;
    auto put = [&](const void* src, std::size_t n) {
        b.bytes.assign(static_cast<const BYTE*>(src), static_cast<const BYTE*>(src) + n);
    };
    switch (v.Kind()) {
    case K::Empty:
    case K::Null:
        b.null = true;
        b.decl = "nvarchar(4000)";
        // A null has no type of its own, so the field type picks the declaration; an unknown type
        // ends up as nvarchar(4000).
        switch (data::StorageOf(p.type)) {
        case TStorage::Boolean:
            b.decl = "bit";
            break;
        case TStorage::Integer:
            b.decl = p.type == TFieldType::ftLargeint ? "bigint" : "int";
            break;
        case TStorage::Float:
            b.decl = "float";
            break;
        case TStorage::Currency:
            b.decl = "money";
            break;
        case TStorage::DateTime:
            b.decl = "datetime";
            break;
        case TStorage::Bytes:
            b.decl = "varbinary(max)";
            break;
        default:
            break;
        }
        break;
    case K::Boolean: {
        BYTE x = v.AsBoolean() ? 1 : 0;
        b.decl = "bit";
        b.type = SYBBIT;
        put(&x, 1);
        break;
    }
    case K::Int32: {
        std::int32_t x = v.AsInteger();
        b.decl = "int";
        b.type = SYBINT4;
        put(&x, 4);
        break;
    }
    case K::Int64: {
        std::int64_t x = v.AsInt64();
        b.decl = "bigint";
        b.type = SYBINT8;
        put(&x, 8);
        break;
    }
    case K::Double: {
        double x = v.AsDouble();
        b.decl = "float";
        b.type = SYBFLT8;
        put(&x, 8);
        break;
    }
    case K::Currency: {
        std::int64_t raw = v.AsCurrency().Raw();
        DBMONEY m;
        // Money travels as a 64-bit count of 1/10000 split into two halves: 12.34 is raw 123400,
        // high 0 and low 123400. A raw value of -1 gives high -1 and low 4294967295.
        m.mnyhigh = static_cast<DBINT>(raw >> 32);
        m.mnylow = static_cast<DBUINT>(raw & 0xFFFFFFFFu);
        b.decl = "money";
        b.type = SYBMONEY;
        put(&m, sizeof m);
        break;
    }
    case K::Date: {
        // days since 1900-01-01 and 1/300 s since midnight
        // A TDateTime's whole days count from 30.12.1899, its time is the absolute fraction.
        double days = v.AsDateTime().Value();
        double whole = std::trunc(days);
        double frac = std::fabs(days - whole);
        DBDATETIME dt;
        // 1900-01-01 is day 2 when counting from 30.12.1899. For 3.5 this gives dtdays 1 and
        // dttime 12960000, which is noon on 1900-01-02.
        dt.dtdays = static_cast<DBINT>(whole - 2);
        dt.dttime = static_cast<DBINT>(std::llround(frac * 86400.0 * 300.0));
        // Rounding can reach a full day of 25920000 ticks, as with a fraction of 0.99999999. That
        // is no valid time, so it becomes midnight of the next day.
        if (dt.dttime >= 86400 * 300) {
            dt.dttime -= 86400 * 300;
            ++dt.dtdays;
        }
        b.decl = "datetime";
        b.type = SYBDATETIME;
        put(&dt, sizeof dt);
        break;
    }
    case K::String: {
        std::string s = v.AsString();
        b.decl = "nvarchar(max)";
        // The short type carries at most 8000 bytes. The size is in bytes, not characters, so text
        // with many accented letters passes the limit sooner.
        b.type = s.size() > 8000 ? SYBTEXT : SYBVARCHAR;
        put(s.data(), s.size());
        break;
    }
    case K::Bytes: {
        auto x = v.AsBytes();
        b.decl = "varbinary(max)";
        b.type = x.size() > 8000 ? SYBIMAGE : SYBVARBINARY;
        b.bytes = std::move(x);
        break;
    }
    default:
        // Refused by name before anything is sent, since a kind without a wire form has no
        // declaration either.
        throw rtl::EDatabaseError("Parameter '" + p.name + "' has a value of type " + v.TypeName() +
                                  " that cannot be sent to the database");
    }
    return b;
}

// Reads output parameter i, counted from 1, by way of a cell, so it follows the same conversion
// rules as a column. Missing data or a length of 0 gives Null.
rtl::Variant RetValue(DBPROCESS* p, int i) {
    int type = dbrettype(p, i);
    int len = dbretlen(p, i);
    BYTE* data = dbretdata(p, i);
    if (!data || len <= 0) return rtl::Null();
    TFieldType ft = FieldTypeOfSqlType(SqlTypeName(type), len, 0, 0, false);
    Cell c = TdsCell(p, type, data, len, ft);
    // std::get throws when the cell holds another kind, so these cases must agree with those of
    // TdsCell.
    switch (data::StorageOf(ft)) {
    case TStorage::Boolean:
        return rtl::Variant(std::get<bool>(c));
    case TStorage::Integer:
        return rtl::Variant(static_cast<long long>(std::get<std::int64_t>(c)));
    case TStorage::Float:
        return rtl::Variant(std::get<double>(c));
    case TStorage::Currency:
        return rtl::Variant(rtl::Currency::FromRaw(std::get<std::int64_t>(c)));
    case TStorage::DateTime:
        return rtl::Variant(rtl::TDateTime(std::get<double>(c)));
    default:
        return rtl::Variant(std::get<std::string>(c));
    }
}

// One server connection. Execute reads all results of a batch before it returns, so the connection
// is free for the next one; PrimaryKey and TranCount run through it as well and reset the shared
// diagnostics.
class TdsDriver : public Driver {
public:
    TdsDriver(const ConnectionString& cs, int loginTimeout) : server_(ServerName(cs.Get("Data Source"))) {
        InitLibrary();
        LOGINREC* login = dblogin();
        if (!login) throw EADOError("The SQL Server driver cannot make a login record");
        // Frees the login record on each way out of the constructor, the exceptions included.
        struct LoginFree {
            LOGINREC* l;
            ~LoginFree() { dbloginfree(l); }
        } lf{login};
        DBSETLUSER(login, cs.Get("User ID").c_str());
        DBSETLPWD(login, cs.Get("Password").c_str());
        DBSETLAPP(login, "corvalt");
        DBSETLCHARSET(login, "UTF-8");
        DBSETLUTF16(login, 1);
        std::string db = cs.Get("Initial Catalog");
        if (!db.empty()) DBSETLDBNAME(login, db.c_str());
        // Any one of the three settings asks for encryption. If the library refuses it, the
        // constructor throws instead of going on with an unencrypted connection.
        if (data::SameText(cs.Get("Trust Server Certificate"), "True") ||
            data::SameText(cs.Get("Encrypt"), "True") ||
            data::SameText(cs.Get("Use Encryption for Data"), "True")) {
            if (DBSETLENCRYPT(login, 1) == FAIL)
                throw EADOError("The SQL Server driver cannot encrypt the connection to \"" + server_ + "\"");
        }
        dbsetlogintime(loginTimeout > 0 ? loginTimeout : 15);
        Diagnostics diag;
        // Set just around dbopen, because diag is a local variable and the pointer must not
        // outlive it.
        tLogin = &diag;
        dbproc_ = dbopen(login, server_.c_str());
        tLogin = nullptr;
        if (!dbproc_) {
            std::string why = diag.hasError ? diag.message : std::string("the server does not answer");
            throw EADOError("Cannot connect to SQL Server \"" + server_ + "\": " + why, diag.number, 16);
        }
        // From here on the handlers write to diag_. Its address stays valid because the object is
        // created on the heap and a reset assigns to diag_ in place.
        dbsetuserdata(dbproc_, reinterpret_cast<BYTE*>(&diag_));
    }

    ~TdsDriver() override {
        if (dbproc_) dbclose(dbproc_);
    }

    // Sends a plain batch when there are no parameters, else a call of sp_executesql. Results,
    // counts and output values are gathered first and errors raised at the end; output values
    // replace the value of their entry in params.
    BatchResults Execute(const std::string& batch, std::vector<DriverParam>& params,
                         int timeoutSeconds) override {
        diag_ = Diagnostics{};
        // The limit is a setting of the library, not of a connection, so it is set before each
        // batch. Zero means no limit.
        dbsettime(timeoutSeconds > 0 ? timeoutSeconds : 0);
        RETCODE rc;
        if (params.empty()) {
            if (dbcmd(dbproc_, batch.c_str()) == FAIL) Fail();
            rc = dbsqlexec(dbproc_);
        } else {
            if (dbrpcinit(dbproc_, "sp_executesql", 0) == FAIL) Fail();
            // dbrpcparam keeps the pointers it is given until dbrpcsend, so bound, decl and stmt
            // must live, unchanged, until the call is sent. That is why all values are bound
            // before the first parameter is added.
            std::vector<Bound> bound;
            std::string decl;
            for (auto& p : params) {
                bound.push_back(Bind(p));
                // Builds a list such as "@id int, @total money output", which sp_executesql
                // expects as its second argument.
                decl += (decl.empty() ? "@" : ", @") + p.name + " " + bound.back().decl +
                        (p.output ? " output" : "");
            }
            std::string stmt = batch;
            RpcText("@stmt", stmt);
            RpcText("@params", decl);
            for (std::size_t i = 0; i < params.size(); ++i) {
                std::string name = "@" + params[i].name;
                Bound& b = bound[i];
                BYTE status = params[i].output ? DBRPCRETURN : 0;
                if (b.null) {
                    // The null goes as a varchar without data; its real type is the one in the
                    // declaration. An output parameter needs room for the value that comes back,
                    // hence 8000.
                    if (dbrpcparam(dbproc_, name.c_str(), status, SYBVARCHAR, params[i].output ? 8000 : -1, 0,
                                   nullptr) == FAIL)
                        Fail();
                } else {
                    // The maximum length matters for output values of variable length; -1 is
                    // passed for fixed-length types and for input.
                    DBINT maxlen =
                        params[i].output ? (b.type == SYBVARCHAR || b.type == SYBVARBINARY ? 8000 : -1) : -1;
                    if (dbrpcparam(dbproc_, name.c_str(), status, b.type, maxlen,
                                   static_cast<DBINT>(b.bytes.size()), b.bytes.data()) == FAIL)
                        Fail();
                }
            }
            if (dbrpcsend(dbproc_) == FAIL) Fail();
            rc = dbsqlok(dbproc_);
        }
        BatchResults out;
        if (rc != FAIL) {
            // Each statement of the batch gives one round, which must be read to the end before
            // the next can start.
            while ((rc = dbresults(dbproc_)) != NO_MORE_RESULTS) {
                if (rc == FAIL) break;
                int n = dbnumcols(dbproc_);
                if (n > 0) ReadSet(out, n);
                // A negative count means the statement reported none. Later counts replace earlier
                // ones: updates of 3 and then 5 rows give 5.
                if (DBCOUNT(dbproc_) >= 0 && n == 0) out.rowsAffected = DBCOUNT(dbproc_);
            }
            if (!params.empty()) {
                // The server sends output values after the last result, so they can be read only
                // once the loop above has consumed all of them.
                int rets = dbnumrets(dbproc_);
                for (int i = 1; i <= rets; ++i) {
                    std::string rname = dbretname(dbproc_, i) ? dbretname(dbproc_, i) : "";
                    for (auto& p : params)
                        if (p.output && data::SameText("@" + p.name, rname)) p.value = RetValue(dbproc_, i);
                }
            }
        }
        if (diag_.timedOut) dbcancel(dbproc_);
        out.messages = diag_.messages;
        // An error may arrive after some sets were read, so the handlers' record is checked as
        // well as the return code; the partial results are then dropped.
        if (diag_.hasError || rc == FAIL) Fail();
        return out;
    }

    // Asks the catalog for the key columns in key order. A table without a primary key, or a name
    // the server does not know, gives an empty list. The reference is to a member that the next
    // call refills.
    const std::vector<std::string>& PrimaryKey(const std::string& table) override {
        std::vector<DriverParam> p(1);
        p[0].name = "t";
        p[0].value = rtl::Variant(table);
        BatchResults r =
            Execute("select c.name from sys.indexes i join sys.index_columns ic on ic.object_id = "
                    "i.object_id and ic.index_id = i.index_id join sys.columns c on c.object_id = "
                    "ic.object_id and c.column_id = ic.column_id where i.is_primary_key = 1 and "
                    "i.object_id = object_id(@t) order by ic.key_ordinal",
                    p, 30);
        std::vector<std::string>& out = primaryKey_;
        out.clear();
        if (!r.sets.empty())
            for (auto& row : r.sets[0].rows)
                if (auto s = std::get_if<std::string>(&row[0])) out.push_back(*s);
        return out;
    }

    int TranCount() override {
        std::vector<DriverParam> none;
        BatchResults r = Execute("select @@trancount", none, 30);
        // No row, or a value that is not an integer, counts as no open transaction.
        if (r.sets.empty() || r.sets[0].rows.empty()) return 0;
        auto v = std::get_if<std::int64_t>(&r.sets[0].rows[0][0]);
        return v ? static_cast<int>(*v) : 0;
    }

    std::string Description() const override { return "SQL Server " + server_; }

private:
    // Adds an unnamed-status input text for sp_executesql. The bytes are not copied, so text must
    // live until dbrpcsend.
    void RpcText(const char* name, const std::string& text) {
        int type = text.size() > 8000 ? SYBTEXT : SYBVARCHAR;
        if (dbrpcparam(dbproc_, name, 0, type, -1, static_cast<DBINT>(text.size()),
                       reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))) == FAIL)
            Fail();
    }

    // Copies the error before dbcancel and the reset, as both can change diag_. Cancelling drops
    // pending results, so the connection can take another batch after the exception. Severity
    // falls back to 16 when none was recorded.
    [[noreturn]] void Fail() {
        std::string msg =
            diag_.hasError ? diag_.message : "The SQL Server driver failed on \"" + server_ + "\"";
        int num = diag_.number, sev = diag_.severity ? diag_.severity : 16;
        dbcancel(dbproc_);
        diag_ = Diagnostics{};
        throw EADOError(msg, num, sev);
    }

    // Describes the columns first, since their field types decide how each cell is converted, and
    // then reads the rows. Library columns count from 1, the vectors from 0.
    void ReadSet(BatchResults& out, int n) {
        ResultSet rs;
        std::vector<ColumnInfo> columns;
        std::vector<int> types(static_cast<std::size_t>(n));
        for (int c = 1; c <= n; ++c) {
            ColumnInfo ci;
            const char* name = dbcolname(dbproc_, c);
            ci.name = name ? name : "";
            int type = dbcoltype(dbproc_, c);
            types[static_cast<std::size_t>(c - 1)] = type;
            DBCOL info;
            std::memset(&info, 0, sizeof info);
            // The library checks this size to know which layout of the structure it was given, so
            // it is set before the call.
            info.SizeOfStruct = sizeof info;
            int precision = 0, scale = 0;
            bool identity = false;
            if (dbcolinfo(dbproc_, CI_REGULAR, c, 0, &info) == SUCCEED) {
                precision = info.Precision;
                scale = info.Scale;
                identity = info.Identity;
                ci.nullable = info.Null != 0;
            }
            int len = dbcollen(dbproc_, c);
            // Columns without a real limit report no length or a huge one. They pass -1 to the
            // type lookup and get size 0, while a text column of length 20 keeps size 20.
            bool isMax = len <= 0 || len >= 0x3FFFFFFF;
            ci.type = FieldTypeOfSqlType(SqlTypeName(type), isMax ? -1 : len, precision, scale, identity);
            ci.size = (data::IsTextType(ci.type) || ci.type == TFieldType::ftBytes ||
                       ci.type == TFieldType::ftVarBytes)
                          ? (isMax ? 0 : len)
                          : 0;
            if (ci.type == TFieldType::ftGuid) ci.size = 38;
            ci.precision = precision;
            ci.scale = scale;
            ci.identity = identity;
            columns.push_back(std::move(ci));
        }
        rs.columns = std::make_shared<const std::vector<ColumnInfo>>(std::move(columns));
        while (dbnextrow(dbproc_) != NO_MORE_ROWS) {
            data::CellRow row;
            row.reserve(static_cast<std::size_t>(n));
            for (int c = 1; c <= n; ++c)
                row.push_back(TdsCell(dbproc_, types[static_cast<std::size_t>(c - 1)], dbdata(dbproc_, c),
                                     dbdatlen(dbproc_, c),
                                     (*rs.columns)[static_cast<std::size_t>(c - 1)].type));
            rs.rows.push_back(std::move(row));
            // After an error dbnextrow returns FAIL, which is not NO_MORE_ROWS, so without this
            // test the loop would not end. Execute then throws and the set is dropped.
            if (diag_.hasError) break;
        }
        out.sets.push_back(std::move(rs));
    }

    std::string server_;
    std::vector<std::string> primaryKey_; // the last answer of PrimaryKey
    DBPROCESS* dbproc_ = nullptr;
    Diagnostics diag_;
};

} // namespace

std::unique_ptr<Driver> OpenTdsDriver(const ConnectionString& cs, int loginTimeout) {
    return std::make_unique<TdsDriver>(cs, loginTimeout);
}

} // namespace ado
