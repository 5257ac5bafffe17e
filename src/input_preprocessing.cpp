// The preprocessing pipeline: rounds of pure-literal elimination, constant
// propagation and simplification while they make progress, and the normal
// forms, each reported as a stage.
#include <cstdint>

#include "sepnf.h"

// Every report prints `root`, so the stage's result is stored there first.
// The pass may have rewritten any list, so their order is known no more,
// nor what the simplification knew.
static void stage(tree *result, const char *name) {
  root = result;
  forget_list_order();
  simp_forget(root);
  print_out(name);
}

// Between two sweeps of the pipeline only stages (which say so), the
// simplification (which forgets the order of every list it rewrites) and
// pure-literal elimination (which reports its rewrites) change the tree, so
// the sweeps go on from what the last one knew.
static void propagation_sweep() {
  sweep_constants();
  print_out("CONSTANT PROPAGATION");
}

// The simplification tells the sweeps which lists it changed, and they tell
// it which subtrees they changed: both go on from what they knew.
static void simplification() {
  root = simplify_round(root);
  print_out("SIMPLIFICATION");
}

static void pure_literals() {
  if (!ple) return;
  do_ple();
  print_out("PLE");
}

// ---------------------------------------------------------------- normal forms

// Negation normal form of the whole formula, with the definitions it makes
// in the same form.
static tree *nnf_stage(tree *formula) {
  formula = get_nnf(formula, 1);
  return conjoin_definitions(formula, [](tree *definition) { return get_nnf(definition, 1); });
}

static tree *antiprenex_stage(tree *formula) {
  return conjoin_definitions(get_antiprenex(formula), nullptr);
}

// The normal forms, in the order they run. A stage with an option runs when
// the option is 1; a stage with a count of steps runs again until a run adds
// no step to it.
struct normal_form_stage {
  const char *name;
  const int32_t *option;
  tree *(*run)(tree *formula);
  const uint32_t *steps;
};

static const normal_form_stage normal_form_stages[] = {
    {"NNF", nullptr, nnf_stage, nullptr},
    {"ANTIPRENEX", &antiprenex, antiprenex_stage, nullptr},
    {"PRENEX", &prenex, prenex_whole_formula, &numprenex},
};

// When simplifying, every run of a stage is followed by a simplification
// and a sweep.
static void normal_forms(bool simplifying) {
  for (const normal_form_stage &form : normal_form_stages) {
    if (form.option && *form.option != 1) continue;
    uint32_t noted = form.steps ? *form.steps : 0;
    for (;;) {
      stage(form.run(root), form.name);
      if (simplifying) {
        simplification();
        propagation_sweep();
      }
      if (!form.steps || *form.steps <= noted) break;
      noted = *form.steps;
    }
  }
}

// Definitions that simplification left without use or cheaper to copy go;
// the constants they leave are propagated.
static void settled_definitions() {
  if (!defining || !settle_definitions()) return;
  print_out("DEFINITIONS");
  propagation_sweep();
}

// ---------------------------------------------------------------- rounds

// Cycles of constant propagation (and simplification) while the count of
// simplification steps grows; the normal forms run once, in the first
// simplifying cycle. Returns true when the formula is finished, false when
// the normal forms are still to be computed (no -simp).
static bool simplification_cycles() {
  uint32_t baseline = numsimp;
  bool first_cycle = true;
  pure_literals();
  for (;;) {
    propagation_sweep();
    if (simp) {
      if (first_cycle) normal_forms(true);
      simplification();
      propagation_sweep();
      settled_definitions();
      first_cycle = false;
    }
    if (numsimp <= baseline) return !first_cycle;
    baseline = numsimp;
    pure_literals();
  }
}

tree *input_preprocessing(tree *t) {
  root = t;
  forget_list_order();
  forget_constant_cells();
  simp_forget(root);
  defining = define_copies;
  if (!(ple || simp) || !simplification_cycles()) normal_forms(false);
  defining = false;
  stop_count_changes();
  return root;
}
