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
int32_t tab = 4;
