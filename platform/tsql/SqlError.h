#pragma once
// An error of the engine as SQL Server reports it: number, severity, state, line, procedure, text.

#include "rtl/Exception.h"

#include <string>

namespace tsql {

class SqlError : public rtl::EDatabaseError {
public:
    SqlError(int number, int severity, int state, std::string message, int line = 0,
             std::string procedure = {});

    int Number() const noexcept { return number_; }
    int Severity() const noexcept { return severity_; }
    int State() const noexcept { return state_; }
    int Line() const noexcept { return line_; }
    const std::string& Procedure() const noexcept { return procedure_; }
    // True when the error ends the whole batch (conversion errors, unknown objects, syntax errors...).
    bool BatchAborting() const noexcept { return batchAborting_; }

    void SetLine(int line) { line_ = line; }
    void SetProcedure(std::string p) { procedure_ = std::move(p); }
    // The error happened in `routine` ("" for a batch or a dynamic batch): the first frame an error passes
    // through names it, the callers it goes on through do not.
    void PlaceIn(const std::string& routine) {
        if (placed_) return;
        if (procedure_.empty()) procedure_ = routine;
        placed_ = true;
    }
    void SetBatchAborting(bool b) { batchAborting_ = b; }

    // "Msg 208, Level 16, State 1, Line 3" (with ", Procedure p" when raised in a routine).
    std::string Header() const;

private:
    int number_;
    int severity_;
    int state_;
    int line_;
    std::string procedure_;
    bool batchAborting_ = false;
    bool placed_ = false;
};

// Raises error `number` with severity 16, state 1 and the given text.
[[noreturn]] void Raise(int number, std::string message, bool batchAborting = false);
// Raises an error that ends the whole batch.
[[noreturn]] void RaiseAborting(int number, int severity, int state, std::string message, int line = 0,
                                std::string procedure = {});
// Raises error 40000-range "not supported" naming the construct.
[[noreturn]] void NotSupported(const std::string& construct);

} // namespace tsql
