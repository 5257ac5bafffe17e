// The translator's table of options as data for the tests: every option,
// how the command line reads it, and the option sets that the random
// command-line tests draw from it.
#ifndef SEPNF_TESTS_OPTIONS_H
#define SEPNF_TESTS_OPTIONS_H

#include <string>
#include <vector>

#include "sepnf.h"

struct table_option {
  std::string name;
  bool takes_value;
  bool answers;  // -h, --help, --version: answer and end the run
  option_trial trial;
};

// Every option, in the table's order.
std::vector<table_option> table_options();

// The flags that the random tests draw (DRAWN_IN_ANY_SUBSET and
// DRAWN_ONE_OF), in the table's order.
std::vector<std::string> drawn_flags();

// The random tests' option sets: every subset of the flags drawn in any
// subset, each with no renaming mode or one of them. Set `number` (0 to
// drawn_option_set_count() - 1) has the flag of each bit of its low part
// (the first flag of the table at the lowest bit), and the renaming mode
// that its high part numbers, none being 0.
int drawn_option_set_count();
std::vector<std::string> drawn_option_set(int number);

#endif
