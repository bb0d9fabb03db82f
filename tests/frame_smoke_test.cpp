/*
 * Starts a backend and checks the exact greet reply text.
 */
#include "harness.h"

TEST(Smoke, Greets) {
  korva::testing::Backend b;
  EXPECT_EQ(b.ok("greet", {{"name", "Ada"}}), "Hello, Ada! Welcome to Korva.");
}
