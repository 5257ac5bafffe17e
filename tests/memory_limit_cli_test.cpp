// Under a limit on address space, as prover test harnesses set one, a run
// needs little more than the memory it actually uses: the stack reserved for
// the stages follows the depth of the formula read.
#include <gtest/gtest.h>

#include <string>

#include "cli.h"
#include "expected_texts.h"

namespace {

class MemoryLimitCliTest : public CliCaseTest {};

// The run is made once without a limit to learn its peak resident memory,
// then again with its address space limited to that plus 1 GiB.
TEST_P(MemoryLimitCliTest, RunsWithinPeakResidentMemoryPlusOneGiB) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs far more address space";
  CliRun run = GetParam().run;
  CliResult free_run = run_cli(run);
  ASSERT_EQ(free_run.status, 0);
  run.address_space_limit = free_run.max_rss_kb * 1024 + (long(1) << 30);
  CliResult limited = run_cli(run);
  EXPECT_EQ(limited.out, "");
  EXPECT_EQ(limited.err, "");
  EXPECT_EQ(limited.status, 0);
  EXPECT_EQ(limited.file, free_run.file);
}

constexpr int MILLION = 1000000;

INSTANTIATE_TEST_SUITE_P(
    Formulas, MemoryLimitCliTest,
    ::testing::Values(
        CliCase{"Small", {{"-i", "@in", "-o", "@out"}, "", "[](p -> <> q) & (r U s)"}},
        CliCase{"MillionNexts", {{"-i", "@in", "-o", "@out"}, "", repeated("O ", MILLION) + "p"}},
        CliCase{"MillionImplications",
                {{"-i", "@in", "-o", "@out"}, "", repeated("p -> ", MILLION) + "p"}},
        CliCase{
            "WideConjunction",
            {{"-i", "@in", "-o", "@out"}, "", repeated("[](p -> O q) & ", MILLION / 10) + "r"}}),
    case_name);

}  // namespace

// A parser whose stack cannot grow any further stops like every other lack
// of memory: its message, status 1.
TEST(MemoryLimitCli, ExhaustedParserStackEndsWithStatusOne) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory needs far more address space";
  CliRun run{{"-i", "@in", "-o", "@out"}, "", std::string(30 * MILLION, '(')};
  run.address_space_limit = long(256) << 20;
  CliResult result = run_cli(run);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("\n Error: memory exhausted, line 1, column ", 0), 0u) << result.err;
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(result.file_exists);
}
