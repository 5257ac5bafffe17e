// Random cases for fuzz/differential.py, from the generator of the tests
// (random_formulas.h), and the fuzzing dictionary fuzz/tokens.dict.
//   sepnf_formulas [--seed S] [--count N] [--every-syntax] [--past]
//     N cases, one JSON object a line: {"options": [...], "formula": "..."}.
//     Each formula is in the default syntax, or with --every-syntax in any
//     syntax of the table; past-time operators only with --past, as older
//     builds do not read them. The options are drawn from the table of
//     options: every flag that the tests combine in any subset, at most one
//     of those that exclude each other, now and then another flag, a
//     verbosity, and -syntax where the formula is not in the default syntax.
//     A few formulas have a syntax error.
//   sepnf_formulas --dictionary
//     The dictionary of every token spelling, as fuzz/tokens.dict holds it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary.h"
#include "options.h"
#include "random_formulas.h"

namespace {

std::string json_string(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::vector<std::string> drawn_options(formula_generator &gen) {
  std::vector<std::string> flags, exclusive;
  for (const table_option &option : table_options()) {
    if (option.takes_value || option.answers) continue;
    if (option.trial == DRAWN_IN_ANY_SUBSET) {
      if (gen.chance(30)) flags.push_back(option.name);
    } else if (option.trial == DRAWN_ONE_OF) {
      if (gen.chance(30)) exclusive.push_back(option.name);
    } else if (gen.chance(5)) {
      flags.push_back(option.name);
    }
  }
  if (!exclusive.empty()) flags.push_back(exclusive[gen.below(static_cast<int>(exclusive.size()))]);
  std::shuffle(flags.begin(), flags.end(), std::mt19937(gen.below(1 << 30)));
  const int verbosities[] = {0, 0, 1, 1, 2, 3, 4, 5, 6};
  flags.insert(flags.end(), {"-v", std::to_string(verbosities[gen.below(9)])});
  return flags;
}

// Names that no syntax reads as anything else, in either case.
drawing settings_for(const syntax_facts &syntax, bool past) {
  drawing settings;
  settings.syntax = syntax.name;
  settings.names = syntax.any_case
                       ? std::vector<std::string>{"p", "q", "r", "s", "a", "b", "P", "x1", "long_name_2"}
                       : std::vector<std::string>{"p", "q", "r", "a", "b", "c"};
  settings.deepest = 6;
  settings.atoms = 15;
  settings.constants = 10;
  settings.repeats = 12;
  settings.past = past ? 30 : 0;
  settings.long_shapes = true;
  return settings;
}

int print_cases(uint32_t seed, int count, bool every_syntax, bool past) {
  formula_generator chooser(seed);
  const auto syntaxes_drawn = every_syntax ? all_syntaxes() : all_syntaxes().first(1);
  const writing how{.blanks = true, .layout = true};
  for (int n = 0; n < count; n++) {
    const syntax_reader &reader = syntaxes_drawn[chooser.below(static_cast<int>(syntaxes_drawn.size()))];
    const syntax_facts &syntax = syntax_named(reader.name);
    formula_generator gen(static_cast<uint32_t>(chooser.below(1 << 30)), settings_for(syntax, past));
    std::string formula = gen.next(how);
    if (gen.chance(4)) formula = gen.with_syntax_error(formula, syntax);
    std::vector<std::string> options = drawn_options(gen);
    if (&reader != default_syntax) options.insert(options.end(), {"-syntax", reader.name});
    std::string line = "{\"options\": [";
    for (size_t i = 0; i < options.size(); i++) line += (i ? ", " : "") + json_string(options[i]);
    line += "], \"formula\": " + json_string(formula) + "}\n";
    fputs(line.c_str(), stdout);
  }
  return 0;
}

int usage() {
  fputs("usage: sepnf_formulas [--seed S] [--count N] [--every-syntax] [--past]\n"
        "       sepnf_formulas --dictionary\n",
        stderr);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  uint32_t seed = 1;
  int count = 1000;
  bool every_syntax = false, past = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--dictionary") {
      fputs(fuzzing_dictionary().c_str(), stdout);
      return 0;
    }
    if (arg == "--every-syntax") every_syntax = true;
    else if (arg == "--past") past = true;
    else if (arg == "--seed" && i + 1 < argc) seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
    else if (arg == "--count" && i + 1 < argc) count = atoi(argv[++i]);
    else return usage();
  }
  return print_cases(seed, count, every_syntax, past);
}
