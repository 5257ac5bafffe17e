// Process-wide flags, counters and tables, with their initial values.
#include "sepnf.h"

#define SEPNF_DEFINE_SETTING(global, initial) int32_t global = initial;
SEPNF_OPTIONS(SEPNF_DEFINE_SETTING, SEPNF_NO_ROW, SEPNF_NO_ROW, SEPNF_NO_ROW)
#undef SEPNF_DEFINE_SETTING
uint32_t numerrors = 0;
uint32_t numlines = 1;
uint32_t numcolumns = 1;
uint32_t numprops = FIRST_INPUT_INDEX;
uint32_t numpropsple = 0;
uint32_t numtemp = 0;
uint32_t numdefinitions = 0;
uint32_t numsimp = 0;
uint32_t numple = 0;
uint32_t numprenex = 0;
tree *root = nullptr;
tree *translated_formula = nullptr;
const char *input_name = "standard input";
const char *fresh_prefix = "nnv";

// Never destroyed: the records they hold stay reachable until exit.
large_vector<ren_entry> &renaming_table = *new large_vector<ren_entry>;
large_vector<p_node *> &st_index = *new large_vector<p_node *>;
formulalist *clauses = nullptr;
int32_t compact_clauses = 0;

int32_t indentation = 1;
int32_t indent_step = 4;

void (*run_ending)(int status) = nullptr;

void end_run(int status) {
  if (run_ending) run_ending(status);
  exit(status);
}

// The counters and the run's pointers back at their initial values; the
// tables they counted are released by the list's driver first.
void reset_globals() {
  clauses = nullptr;
  root = nullptr;
  translated_formula = nullptr;
  compact_clauses = 0;
  numerrors = numpropsple = numtemp = numsimp = numple = numprenex = numdefinitions = 0;
  numlines = numcolumns = 1;
  numprops = FIRST_INPUT_INDEX;
  fresh_prefix = "nnv";
  indentation = 1;
}
