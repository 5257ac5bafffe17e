/*
 * Expands the translator's option macro into a list of records, then filters that list by trial to
 * count and number the option sets, so a new row changes the numbering without edits here.
 */
#include "options.h"

namespace {

std::vector<std::string> flags_tried(option_trial trial) {
  std::vector<std::string> flags;
  for (const table_option &option : table_options())
    if (!option.takes_value && !option.answers && option.trial == trial)
      flags.push_back(option.name);
  return flags;
}

}  // namespace

std::vector<table_option> table_options() {
  std::vector<table_option> options;
// The trailing ... swallows the row's remaining columns; the two booleans fill takes_value and
// answers.
#define TABLE_FLAG(name, trial, ...) options.push_back({name, false, false, trial});
#define TABLE_VALUE(name, trial, ...) options.push_back({name, true, false, trial});
#define TABLE_QUESTION(name, trial, ...) options.push_back({name, false, true, trial});
  SEPNF_OPTIONS(SEPNF_NO_ROW, TABLE_FLAG, TABLE_VALUE, TABLE_QUESTION)
#undef TABLE_FLAG
#undef TABLE_VALUE
#undef TABLE_QUESTION
  return options;
}

std::vector<std::string> drawn_flags() {
  std::vector<std::string> flags;
  for (const table_option &option : table_options())
    if (option.trial == DRAWN_IN_ANY_SUBSET || option.trial == DRAWN_ONE_OF)
      flags.push_back(option.name);
  return flags;
}

int drawn_option_set_count() {
  // The added 1 is the choice of no mode: 3 subset flags and 2 modes give 8 * 3 = 24 sets.
  return (1 << flags_tried(DRAWN_IN_ANY_SUBSET).size()) *
         static_cast<int>(1 + flags_tried(DRAWN_ONE_OF).size());
}

std::vector<std::string> drawn_option_set(int number) {
  const std::vector<std::string> any = flags_tried(DRAWN_IN_ANY_SUBSET);
  std::vector<std::string> set;
  for (size_t bit = 0; bit < any.size(); bit++)
    if (number & (1 << bit)) set.push_back(any[bit]);
  // With those counts, 13 is binary 1101: 101 picks the first and third flags, and 13 >> 3 = 1
  // picks mode at(0). From 24 up, at() throws.
  if (const int mode = number >> any.size()) set.push_back(flags_tried(DRAWN_ONE_OF).at(mode - 1));
  return set;
}
