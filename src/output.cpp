#include "sepnf.h"

// Placeholders until the reports and the writer land.
void print_out(const char *) {}
void print_short() {}
void print_really_short() {}
int print_to_file(FILE *, tree *) { return 1; }
const char *op_name(uint32_t) { return ""; }
