#include <gtest/gtest.h>

#include "Collation.h"
#include "Sjis.h"
#include "TestEnv.h"

TEST(Collation, Placeholder) {
    EXPECT_LT(CompareTextIgnoreCase("a", "b"), 0);
}
