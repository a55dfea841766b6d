#pragma once
// TmkClientDataSet: the client dataset class of the stock editors, with no behaviour of its own.

#include "data/TClientDataSet.h"

namespace common {

class TmkClientDataSet : public data::TClientDataSet {
public:
    using data::TClientDataSet::TClientDataSet;
};

} // namespace common
