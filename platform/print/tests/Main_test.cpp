#include <gtest/gtest.h>

#include "print/Render.h"

namespace {
// cairo and fontconfig keep font caches for the life of the process; free them before leak checking.
struct ReleaseCaches : ::testing::Environment {
    void TearDown() override { print::ReleaseRenderCaches(); }
};
const auto* const kReleaseCaches = ::testing::AddGlobalTestEnvironment(new ReleaseCaches);
} // namespace
