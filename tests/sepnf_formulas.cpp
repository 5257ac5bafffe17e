// Random cases for fuzz/differential.py, from the generator of the tests
// (random_formulas.h), and the fuzzing dictionary (build-afl/tokens.dict).
//   sepnf_formulas [--seed S] [--count N] [--every-syntax] [--lists K]
//                  [--no-past] [--without OPTION]...
//     N cases, one JSON object a line:
//       {"options": [...], "formulas": ["..."], "past": P}
//     Each formula is in the default syntax, or with --every-syntax in any
//     syntax of the table. The options are drawn from the table of options:
//     every flag that the tests combine in any subset, at most one of those
//     that exclude each other, now and then another flag, a verbosity, and
//     -syntax where the formula is not in the default syntax. Under -finite
//     weak next is among the operators. Half the cases draw past-time
//     operators too; P counts the formulas that hold one. A few formulas
//     have a syntax error. A case holds one formula, or with --lists K the K
//     lines of a formula list, each a formula on a line of its own, under
//     one option set and syntax.
//     For a build from before an operator or option: --no-past draws no
//     past-time operator, --without OPTION never draws the option.
//   sepnf_formulas --dictionary
//     The dictionary of every token spelling, for afl-fuzz -x.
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

// What a case may draw.
struct case_limits {
  bool every_syntax = false;
  bool past = true;
  std::vector<std::string> without;  // options never drawn
  int list = 0;                      // formulas of a list; 0 for a formula alone
};

bool drawable(const std::string &option, const case_limits &limits) {
  return std::find(limits.without.begin(), limits.without.end(), option) == limits.without.end();
}

std::vector<std::string> drawn_options(formula_generator &gen, const case_limits &limits) {
  std::vector<std::string> flags, exclusive;
  for (const table_option &option : table_options()) {
    if (option.takes_value || option.answers || !drawable(option.name, limits)) continue;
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

bool holds_past(const drawn_formula &f) {
  if (time_of(f.op) == PAST) return true;
  return std::any_of(f.operands.begin(), f.operands.end(), holds_past);
}

// Names that no syntax reads as anything else, in either case.
drawing settings_for(const syntax_facts &syntax, bool past, bool finite) {
  drawing settings;
  settings.syntax = syntax.name;
  settings.names = syntax.any_case
                       ? std::vector<std::string>{"p", "q", "r", "s", "a", "b", "P", "x1", "long_name_2"}
                       : std::vector<std::string>{"p", "q", "r", "a", "b", "c"};
  settings.deepest = 6;
  settings.atoms = 15;
  settings.constants = 10;
  settings.repeats = 12;
  settings.past = past ? 25 : 0;
  settings.finite = finite;
  settings.long_shapes = true;
  return settings;
}

std::string json_list(const std::vector<std::string> &texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); i++) out += (i ? ", " : "") + json_string(texts[i]);
  return out + "]";
}

int print_cases(uint32_t seed, int count, const case_limits &limits) {
  formula_generator chooser(seed);
  const auto syntaxes_drawn = limits.every_syntax ? all_syntaxes() : all_syntaxes().first(1);
  const writing how{.blanks = true, .layout = true, .one_line = limits.list > 0};
  for (int n = 0; n < count; n++) {
    const syntax_reader &reader = syntaxes_drawn[chooser.below(static_cast<int>(syntaxes_drawn.size()))];
    const syntax_facts &syntax = syntax_named(reader.name);
    std::vector<std::string> options = drawn_options(chooser, limits);
    const bool finite = std::find(options.begin(), options.end(), "-finite") != options.end();
    const bool past = limits.past && chooser.chance(50);
    formula_generator gen(static_cast<uint32_t>(chooser.below(1 << 30)),
                          settings_for(syntax, past, finite));
    std::vector<std::string> formulas;
    int with_past = 0;
    for (int k = 0; k < std::max(1, limits.list); k++) {
      const drawn_formula drawn = gen.draw();
      std::string formula = gen.write(drawn, syntax, how);
      if (gen.chance(4)) formula = gen.with_syntax_error(formula, syntax);
      formulas.push_back(formula);
      with_past += holds_past(drawn);
    }
    if (&reader != default_syntax) options.insert(options.end(), {"-syntax", reader.name});
    const std::string line = "{\"options\": " + json_list(options) + ", \"formulas\": " +
                             json_list(formulas) + ", \"past\": " + std::to_string(with_past) + "}\n";
    fputs(line.c_str(), stdout);
  }
  return 0;
}

int usage() {
  fputs("usage: sepnf_formulas [--seed S] [--count N] [--every-syntax] [--lists K]\n"
        "                      [--no-past] [--without OPTION]...\n"
        "       sepnf_formulas --dictionary\n",
        stderr);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  uint32_t seed = 1;
  int count = 1000;
  case_limits limits;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    const bool valued = i + 1 < argc;
    if (arg == "--dictionary") {
      fputs(fuzzing_dictionary().c_str(), stdout);
      return 0;
    }
    if (arg == "--every-syntax") limits.every_syntax = true;
    else if (arg == "--no-past") limits.past = false;
    else if (arg == "--without" && valued) limits.without.push_back(argv[++i]);
    else if (arg == "--lists" && valued) limits.list = atoi(argv[++i]);
    else if (arg == "--seed" && valued) seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
    else if (arg == "--count" && valued) count = atoi(argv[++i]);
    else return usage();
  }
  return print_cases(seed, count, limits);
}
