// The clause-set writer: prefix text, skipped trivially true clauses, no
// constants, names of fresh propositions and the error word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formulas.h"
#include "sepnf.h"

namespace {

class WriterTest : public RunStateTest {
 protected:
  // Symbols p (3), q (4), an input name that looks fresh (5), then fresh
  // propositions from 6 on, as after reading "p q nnv1".
  void SetUp() override {
    RunStateTest::SetUp();
    p = st_InsertEntry("p");
    q = st_InsertEntry("q");
    lookalike = st_InsertEntry("nnv1");
    for (uint32_t index = numprops; index < numprops + 4; ++index) insert_pnew_node(index);
  }

  tree *fresh(uint32_t n) { return prop(numprops + n); }
  static tree *always_or(std::vector<tree *> literals) { return unary(TALWAYS, list_node(TOR, literals)); }

  // The text written for `t`, with the result of the call; `t` is freed
  // afterwards, since every test builds it for the one call.
  static std::string text(tree *t, int *result = nullptr) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    int written = print_to_file(stream, t);
    fclose(stream);
    release_tree(t);
    std::string content(buffer, size);
    free(buffer);
    if (result) *result = written;
    return content;
  }

  uint32_t p = 0, q = 0, lookalike = 0;
};

TEST_F(WriterTest, ClauseSetOfTheWorkedExample) {
  // always(p or not s), s for the input p with start proposition s.
  tree *set = list_node(TAND, {always_or({prop(p), unary(TNOT, fresh(0))}), list_node(TOR, {fresh(0)})});
  EXPECT_EQ(text(set), "and([always(or([p,not(nnv0)])),or([nnv0])])");
}

TEST_F(WriterTest, LiteralsAndOperatorWords) {
  tree *set = list_node(TAND, {
      always_or({unary(TNOT, fresh(1)), unary(TNEXT, prop(q)), unary(TNEXT, fresh(3))}),
      always_or({unary(TNOT, fresh(0)), unary(TSOMETIME, prop(q))}),
      list_node(TOR, {prop(lookalike), fresh(2)}),
  });
  EXPECT_EQ(text(set),
            "and([always(or([not(nnv1),next(q),next(nnv3)])),"
            "always(or([not(nnv0),sometime(q)])),"
            "or([nnv1,nnv2])])");
}

// A clause always(true or ...) writes nothing, and the commas separate
// exactly the clauses that are written.
TEST_F(WriterTest, TriviallyTrueAlwaysClausesAreSkipped) {
  struct Case {
    std::vector<bool> skipped;  // per clause: a trivially true one or always(p)
    std::string expected;
  };
  const std::vector<Case> cases{
      {{true, false, false}, "and([always(or([p])),always(or([p]))])"},
      {{false, true, false}, "and([always(or([p])),always(or([p]))])"},
      {{false, false, true}, "and([always(or([p])),always(or([p]))])"},
      {{true, true, false, true}, "and([always(or([p]))])"},
      {{true, true}, "and([])"},
      {{}, "and([])"},
  };
  for (const Case &c : cases) {
    std::vector<tree *> clauses;
    for (bool skipped : c.skipped)
      clauses.push_back(skipped ? always_or({constant(0), prop(q)}) : always_or({prop(p)}));
    EXPECT_EQ(text(list_node(TAND, clauses)), c.expected) << c.skipped.size();
  }
}

TEST_F(WriterTest, ResultTellsWhetherAnythingWasWritten) {
  int result = -1;
  EXPECT_EQ(text(always_or({constant(0)}), &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text(nullptr, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text(always_or({prop(p), constant(0)}), &result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text(always_or({prop(p), constant(1)}), &result), "always(or([p]))");
  EXPECT_EQ(result, 1);
}

// No constant reaches the text, which a prover may read as a name: a clause
// with a literal true at every moment is left out, a literal false at every
// moment leaves its clause, and a clause of such literals alone is written
// as the negated start proposition, which the initial clause contradicts.
TEST_F(WriterTest, ConstantsNeverReachTheText) {
  auto t = [] { return constant(0); };
  auto f = [] { return constant(1); };
  const struct {
    tree *clause;
    std::string written;
  } cases[] = {
      {always_or({prop(p), unary(TNEXT, t())}), ""},
      {always_or({unary(TNOT, f()), prop(p)}), ""},
      {always_or({prop(p), unary(TSOMETIME, unary(TNOT, f()))}), ""},
      {list_node(TOR, {t()}), ""},
      {always_or({f(), prop(p), unary(TNOT, t()), unary(TNEXT, f())}), "always(or([p]))"},
      {always_or({unary(TNOT, fresh(1)), unary(TSOMETIME, f())}), "always(or([not(nnv1)]))"},
      {always_or({f()}), "always(or([not(nnv0)]))"},
      {always_or({f(), unary(TNEXT, unary(TNOT, t()))}), "always(or([not(nnv0)]))"},
      {list_node(TOR, {f()}), "always(or([not(nnv0)]))"},
      {list_node(TAND, {always_or({f()}), always_or({t()}), list_node(TOR, {fresh(0)})}),
       "and([always(or([not(nnv0)])),or([nnv0])])"},
  };
  for (const auto &c : cases) EXPECT_EQ(text(c.clause), c.written);
}

// Operators that never belong in a clause write the error word into the
// text and a line without line break on standard output; writing goes on.
TEST_F(WriterTest, OperatorWithoutWord) {
  tree *set = list_node(TAND, {create_tree(TUNTIL, prop(p), prop(q), nullptr), list_node(TOR, {prop(p)})});
  testing::internal::CaptureStdout();
  std::string written = text(set);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "********** error ********** OP: 270");
  EXPECT_EQ(written, "and([********** error **********([]),or([p])])");

  testing::internal::CaptureStdout();
  EXPECT_STREQ(op_name(TIMPLY), "********** error **********");
  EXPECT_STREQ(op_name(TIFF), "********** error **********");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "********** error ********** OP: 264********** error ********** OP: 265");
}

TEST_F(WriterTest, OperatorWords) {
  testing::internal::CaptureStdout();
  EXPECT_STREQ(op_name(TNOT), "not");
  EXPECT_STREQ(op_name(TAND), "and");
  EXPECT_STREQ(op_name(TOR), "or");
  EXPECT_STREQ(op_name(TNEXT), "next");
  EXPECT_STREQ(op_name(TALWAYS), "always");
  EXPECT_STREQ(op_name(TSOMETIME), "sometime");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
