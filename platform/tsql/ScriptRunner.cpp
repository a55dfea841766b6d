/*
 * Runs each batch of a script as often as its repeat count says, giving every run a fresh
 * PrintSink that turns the connection's callbacks into text. Results and messages go to one stream
 * and errors to the other, and the sink's error count tells RunScript whether the run failed.
 */
#include "tsql/ScriptRunner.h"

#include "tsql/Parser.h"

namespace tsql {

namespace {

// The backslash is doubled as well, so a real TAB (written \t) stays distinct from a backslash
// followed by t (written \\t).
std::string Escape(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\t':
            r += "\\t";
            break;
        case '\r':
            r += "\\r";
            break;
        case '\n':
            r += "\\n";
            break;
        case '\\':
            r += "\\\\";
            break;
        default:
            r += c;
        }
    }
    return r;
}

class PrintSink : public ResultSink {
public:
    PrintSink(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    int errors = 0;

    void OnResultSet(const std::vector<ColumnMeta>& c) override {
        // OnRow gets values without their types, so the columns must be set before the first row.
        columns_ = c;
        std::string line;
        for (size_t i = 0; i < c.size(); ++i)
            line += (i ? "\t" : "") + Escape(c[i].name);
        out_ << line << "\n";
    }
    void OnRow(const std::vector<Value>& row) override {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i)
            line += (i ? "\t" : "") + ShellText(row[i], columns_[i].type);
        out_ << line << "\n";
    }
    void OnResultEnd(int64_t) override { out_ << "\n"; }
    void OnMessage(const std::string& text) override { out_ << text << "\n"; }
    void OnError(const SqlError& e) override {
        ++errors;
        // Earlier rows leave the buffer before the error text is written, which keeps the order
        // when both streams share a terminal.
        out_.flush();
        err_ << e.Header() << "\n" << e.Message() << "\n";
        err_.flush();
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    std::vector<ColumnMeta> columns_;
};

} // namespace

std::string ShellText(const Value& v, const SqlType& type) {
    if (v.IsNull()) return "NULL";
    return Escape(FormatValue(v, type));
}

int RunScript(Connection& con, std::string_view script, std::ostream& out, std::ostream& err,
              bool stopOnError) {
    int failed = 0;
    for (const auto& batch : SplitScript(script)) {
        for (int r = 0; r < batch.repeat; ++r) {
            PrintSink sink(out, err);
            con.Execute(batch.text, sink);
            out.flush();
            if (sink.errors > 0) {
                // Counts failed runs: two errors in one run add one, a batch with repeat 3 failing
                // each time adds three.
                ++failed;
                if (stopOnError) return failed;
            }
        }
    }
    return failed;
}

} // namespace tsql
