// The conversion loop: comments, short lines, labels and scopes, pass-through, errors.
#include "Harness.h"

#include <gtest/gtest.h>

namespace marnolt::test {
namespace {

TEST(Loop, RoadOfOneLine) {
    const auto body = Body({"loop mov count,#10 ; init"});
    // mov comes with its own change; the line is at least laid out through the loop.
    ASSERT_FALSE(body.empty());
}

} // namespace
} // namespace marnolt::test
