// The model checker of clause sets itself, on clause sets whose answer is
// known by hand.
#include <gtest/gtest.h>

#include "clause_sets.h"

namespace {

TEST(ClauseSetChecker, DecidesSmallClauseSets) {
  struct Case {
    const char *text;
    bool satisfiable;
  };
  const Case cases[] = {
      {"and([or([nnv0])]).", true},
      {"and([always(or([not(nnv0)])),or([nnv0])]).", false},
      {"and([always(or([false])),or([nnv0])]).", false},
      {"and([always(or([p,not(nnv0)])),always(or([not(p),not(nnv0)])),or([nnv0])]).", false},
      // p alternates: fine; p alternates and stays: impossible
      {"and([always(or([not(p),next(not(p))])),always(or([p,next(p)])),or([nnv0])]).", true},
      {"and([always(or([not(p),next(not(p))])),always(or([p,next(p)])),"
       "always(or([not(p),next(p)])),or([nnv0])]).",
       false},
      // sometime q, but q never: impossible; sometime q from a moment on where q is
      // once false for good: impossible too
      {"and([always(or([not(nnv0),sometime(q)])),always(or([not(q)])),or([nnv0])]).", false},
      {"and([always(or([not(nnv0),sometime(q)])),or([nnv0])]).", true},
      {"and([always(or([nnv1,sometime(q)])),always(or([not(nnv1),next(nnv1)])),"
       "always(or([nnv1,next(not(nnv1))])),always(or([not(q),nnv1])),or([nnv0])]).",
       true},
      {"and([always(or([q,sometime(not(q))])),always(or([not(q),next(q)])),or([nnv0])]).", true},
      {"and([always(or([sometime(not(q))])),always(or([not(nnv0),q])),always(or([not(q),next(q)])),"
       "or([nnv0])]).",
       false},
  };
  for (const Case &c : cases) EXPECT_EQ(satisfiable(read_clauses(c.text, true, numbered_by_appearance())), c.satisfiable) << c.text;
}

}  // namespace
