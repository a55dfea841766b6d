#pragma once
// The rounding of sums of money for receipts, bills and prices: whole kopecks (0.01), halves away from zero
// (1.005 gives 1.01, -0.025 gives -0.03), on the exact decimal of a Currency.

#include "rtl/Currency.h"

namespace rtl {

Currency RoundToKopecks(Currency value);

} // namespace rtl
