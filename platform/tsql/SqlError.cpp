/*
 * Formats the error header and throws SqlError objects for the engine. The constructor takes no
 * batch-aborting flag, so the helpers set it before throwing: Raise as its caller asks, the other
 * two always to true.
 */
#include "tsql/SqlError.h"

namespace tsql {

SqlError::SqlError(int number, int severity, int state, std::string message, int line, std::string procedure)
    : rtl::EDatabaseError(std::move(message)), number_(number), severity_(severity), state_(state),
      line_(line), procedure_(std::move(procedure)) {}

std::string SqlError::Header() const {
    std::string h = "Msg " + std::to_string(number_) + ", Level " + std::to_string(severity_) + ", State " +
                    std::to_string(state_);
    // An empty procedure drops its part, but a line of 0 is still printed.
    if (!procedure_.empty()) h += ", Procedure " + procedure_;
    h += ", Line " + std::to_string(line_);
    return h;
}

void Raise(int number, std::string message, bool batchAborting) {
    // Line stays 0 and the procedure empty until SetLine or PlaceIn fills them.
    SqlError e(number, 16, 1, std::move(message));
    e.SetBatchAborting(batchAborting);
    throw e;
}

void RaiseAborting(int number, int severity, int state, std::string message, int line,
                   std::string procedure) {
    SqlError e(number, severity, state, std::move(message), line, std::move(procedure));
    e.SetBatchAborting(true);
    throw e;
}

void NotSupported(const std::string& construct) {
    SqlError e(40001, 16, 1, "The embedded engine does not support " + construct + ".");
    e.SetBatchAborting(true);
    throw e;
}

} // namespace tsql
