// Short names for provers: under "-relabel" the clause set writes every input
// name under a label (p0, p1, ... or a, b, ...) in the order in which the
// names first appear, and the map from labels back to names goes beside it.
// Without it, a name that some provers cannot read earns a warning.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sepnf.h"

namespace {

// The labels of the run, by symbol index; those below FIRST_INPUT_INDEX are
// not used.
std::vector<std::string> labels;

// Words that a prover reads as the clause text's own: a proposition may not
// be called so.
const char *const CLAUSE_WORDS[] = {"and", "or", "not", "next", "always", "sometime", "true", "false"};

bool is_clause_word(std::string_view name) {
  for (const char *word : CLAUSE_WORDS)
    if (name == word) return true;
  return false;
}

// The longest name that LS4 reads: it keeps at most 31 characters.
constexpr size_t LONGEST_READ_NAME = 31;

// The words of small letters in order of length, then alphabetically:
// a, ..., z, aa, ab, ...; number 0 is "a".
std::string letters_word(uint64_t number) {
  std::string word;
  for (uint64_t n = number + 1; n > 0; n = (n - 1) / 26) word += char('a' + (n - 1) % 26);
  std::reverse(word.begin(), word.end());
  return word;
}

}  // namespace

int32_t relabel_style(const char *name) {
  if (!strcmp(name, "pnn")) return RELABEL_PNN;
  if (!strcmp(name, "abc")) return RELABEL_ABC;
  return RELABEL_NONE;
}

void prepare_labels() {
  labels.assign(numprops, std::string());
  uint64_t letters = 0;
  for (uint32_t index = FIRST_INPUT_INDEX; index < numprops; index++) {
    if (relabel == RELABEL_PNN) {
      labels[index] = 'p';
      labels[index] += std::to_string(index - FIRST_INPUT_INDEX);
      continue;
    }
    do labels[index] = letters_word(letters++);
    while (is_clause_word(labels[index]));
  }
}

const char *label_of(uint32_t index) { return index < labels.size() ? labels[index].c_str() : ""; }

void print_relabel_map(FILE *stream) {
  prepare_labels();
  for (uint32_t index = FIRST_INPUT_INDEX; index < numprops; index++) {
    const p_node *entry = find_prop(index);
    if (entry && entry->name) fprintf(stream, "%s %s\n", labels[index].c_str(), entry->name);
  }
}

void warn_unreadable_names() {
  uint32_t count = 0;
  const char *first = nullptr;
  for (uint32_t index = FIRST_INPUT_INDEX; index < numprops; index++) {
    const p_node *entry = find_prop(index);
    if (!entry || !entry->name) continue;
    const std::string_view name = entry->name;
    if (name.size() <= LONGEST_READ_NAME && !is_clause_word(name)) continue;
    if (!count++) first = entry->name;
  }
  if (!count) return;
  fprintf(stderr,
          "\n Warning: %u input name%s that some provers cannot read (longer than %zu characters, "
          "or a word of the clause text), the first: %s; -relabel writes short names\n",
          count, count == 1 ? "" : "s", LONGEST_READ_NAME, first);
}
