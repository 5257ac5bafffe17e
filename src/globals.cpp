// Process-wide flags, counters and tables, with their initial values.
#include "sepnf.h"

int32_t verbose = 0;
int32_t time_stamp = 0;
int32_t ple = 0;
int32_t simp = 0;
int32_t prenex = 0;
int32_t antiprenex = 0;
int32_t ppi_only = 0;
int32_t improved_snf = 0;
int32_t normal_renaming = 1;
int32_t reuse_renaming = 0;
int32_t strong_renaming = 0;
uint32_t numerrors = 0;
uint32_t numlines = 1;
uint32_t numcolumns = 1;
uint32_t numprops = 3;
uint32_t numpropsple = 0;
uint32_t numtemp = 0;
uint32_t numsimp = 0;
uint32_t numple = 0;
uint32_t numprenex = 0;
tree *root = nullptr;
const char *input_name = "standard input";
const char *fresh_prefix = "nnv";

p_node *st_index = nullptr;
p_node *st_name = nullptr;
ren_entry *renaming_table = nullptr;
formulalist *clauses = nullptr;

int32_t indentation = 1;
int32_t tab = 4;
