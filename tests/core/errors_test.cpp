/*
 * Pins success to 1, so 0 is no success, and checks that numbers between the codes are rejected.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

TEST(ErrorCodes, SuccessIsOneAndTheGapsAreNeverCodes) {
  EXPECT_EQ(ERR_OK, 1);
  EXPECT_TRUE(error_code_is_known(ERR_TRUNCATED));
  for (int gap : {-18, -19, -20, -22, -26, -28, -35, -37, -39, -61}) EXPECT_FALSE(error_code_is_known(gap)) << gap;
  for (int outside : {0, 2, -63}) EXPECT_FALSE(error_code_is_known(outside)) << outside;
}
