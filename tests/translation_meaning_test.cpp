// The clause set means what the formula means. The whole translation runs
// in-process, as the driver runs it, and its output text, read back, is
// evaluated on ultimately periodic words:
//  - every word on which the formula holds at position 0 extends, by values
//    of the fresh propositions, to a model of the clause set;
//  - every model of the clause set, over words up to a small length, is a
//    model of the formula (under pure-literal elimination, once each
//    eliminated proposition has a constant value);
//  - on a table of formulas known by hand, the clause set has a model
//    exactly when the formula is satisfiable.
//
// Whether a word of the input propositions extends to a model is decided
// exactly by the model checker of clause sets (clause_sets.h), whose search
// for the greatest extension needs clauses of one shape; the test checks
// the shape. The start proposition occurs positively only in the initial
// clause (checked too), so it may as well be true at the first position
// alone, and there it is fixed. The fresh propositions are read on the lasso
// of the word itself, unrolled so that past subformulas repeat with its
// loop, which loses nothing: on such a lasso every subformula has periodic
// values, and so has the extension that gives each fresh proposition the
// values of what it stands for.
//
// With a renaming table the table records what each name stands for; there
// the first check also tries the extension that gives each name whose
// recorded formula is one of input names the values of that formula, so a
// record with a wrong meaning fails the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "clause_sets.h"
#include "evaluate.h"
#include "formulas.h"
#include "options.h"
#include "random_formulas.h"
#include "sepnf.h"

#if SEPNF_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// ---------------------------------------------------------------- option sets

// The options of a translation: flags of the options table, the syntax of
// the input, and whether the clauses are kept compact (as below verbosity 5).
struct option_set {
  std::vector<std::string> flags;
  const syntax_reader *syntax = default_syntax;
  bool compact = true;
  int32_t relabel_style = RELABEL_NONE;  // the style of "-relabel", if on

  bool has(const std::string &flag) const {
    for (const std::string &f : flags)
      if (f == flag) return true;
    return false;
  }
  std::string text() const {
    std::string out;
    for (const std::string &f : flags) out += f + " ";
    if (syntax != default_syntax) out += "-syntax " + std::string(syntax->name) + " ";
    if (relabel_style) out += relabel_style == RELABEL_PNN ? "-relabel pnn " : "-relabel abc ";
    return out + (compact ? "(compact clauses)" : "(clause trees)");
  }
};

// Sets what the flag sets, as the options table says.
void apply_flag(const std::string &flag) {
#define APPLY_FLAG(option, trial, usage, ...) \
  if (flag == option) {                       \
    __VA_ARGS__;                              \
    return;                                   \
  }
  SEPNF_OPTIONS(SEPNF_NO_ROW, APPLY_FLAG, SEPNF_NO_ROW, SEPNF_NO_ROW)
#undef APPLY_FLAG
  throw std::invalid_argument("no flag " + flag);
}

// Every option set that the random command-line tests draw from the table
// of options, in every syntax of the table and with both ways of keeping
// clauses.
std::vector<option_set> all_option_sets() {
  std::vector<option_set> sets;
  for (int number = 0; number < drawn_option_set_count(); number++)
    for (const syntax_reader &syntax : all_syntaxes())
      for (bool compact : {false, true})
        sets.push_back({drawn_option_set(number), &syntax, compact, RELABEL_NONE});
  return sets;
}

// ---------------------------------------------------------------- syntaxes

// A run of the translator keeps its trees, clauses and tables until the
// process exits, as the driver ends every run by exiting. Run after run in
// one process, what a run kept is left behind when the next one resets the
// tables; the leak check does not count what is made while this lives.
struct kept_until_exit {
#if SEPNF_ADDRESS_SANITIZER
  kept_until_exit() { __lsan_disable(); }
  ~kept_until_exit() { __lsan_enable(); }
  kept_until_exit(const kept_until_exit &) = delete;
  kept_until_exit &operator=(const kept_until_exit &) = delete;
#endif
};

// A formula of the native syntax written in the syntax of the options.
std::string in_syntax(const std::string &native, const option_set &options) {
  if (options.syntax == default_syntax) return native;
  [[maybe_unused]] kept_until_exit parse_only;
  reset_run_state();
  finite_traces = options.has("-finite");  // weak next is read only so
  static formula_generator writer(1);
  const std::string text =
      writer.write(drawn_of(parse_formula(native)), syntax_named(options.syntax->name), {});
  reset_run_state();
  return text;
}

// ---------------------------------------------------------------- clause sets

// The symbol of a name in the writer's text: a name of the symbol table (or
// its label under -relabel), or a fresh name, which stands for a symbol from
// `numprops` on.
uint32_t symbol_of(const std::string &name) {
  for (uint32_t s = FIRST_INPUT_INDEX; s < numprops; s++)
    if ((relabel ? label_of(s) : find_prop(s)->name) == name) return s;
  const std::string prefix = fresh_prefix;
  if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size())
    return numprops + static_cast<uint32_t>(std::stoul(name.substr(prefix.size())));
  throw std::runtime_error("unknown name " + name);
}

// ---------------------------------------------------------------- one translation

// What a translation leaves for the checks.
struct translation {
  std::string input;             // the formula as given
  tree *formula = nullptr;       // a copy of it as parsed, for evaluation
  uint32_t inputs = 0;           // symbols below this are input names; the
                                 // start proposition has this one
  int trace = -1;                 // under -finite, the proposition of the trace
  std::string output;            // the writer's text
  std::vector<clause> clauses;
  // Fresh symbols whose meaning the renaming table records as formulas of
  // the input names, with that meaning: the formula, negated when the record
  // is for the negation.
  std::map<uint32_t, std::vector<std::pair<const tree *, bool>>> recorded;
  // Polarities in which each input name occurs in the formula (bit 1
  // positive, bit 2 negative).
  std::vector<int> polarities;
  size_t symbols = 0;             // symbols up to the highest fresh one used
  std::vector<antecedent_of> antecedents;  // of each clause, see antecedent()
  std::vector<uint32_t> absent;   // input names the clause set lost
  // Under -define: each defined proposition with what it stands for, in the
  // order made (the formulas live until the next translation), and the
  // symbols of those that take those values in every check (see
  // fixed_definitions).
  std::vector<definition_note> definitions;
  std::vector<bool> fixed;        // the start proposition and the defined
                                  // propositions fixed, see fixed_symbols
};

void note_polarities(const tree *t, int polarity, std::vector<int> &seen) {
  if (t->op == PROPOSITION) seen[t->index] |= polarity > 0 ? 1 : 2;
  if (t->op == CONSTANT || t->op == PROPOSITION) return;
  for (const formulalist *cell = t->operands; cell; cell = cell->next)
    note_polarities(cell->formula, polarity, seen);
  if (t->op == TIFF) {
    for (int p : {1, -1}) note_polarities(t->first, p, seen), note_polarities(t->second, p, seen);
    return;
  }
  if (t->first) note_polarities(t->first, t->op == TNOT || t->op == TIMPLY ? -polarity : polarity, seen);
  if (t->second) note_polarities(t->second, polarity, seen);
}

// The symbols whose values the checks fix: the start proposition, true at
// the first position alone, and the defined propositions that must take the
// values of what they stand for: those that occur negated beside another
// negated fresh proposition or inside a literal (a definition d <-> φ gives d
// both polarities). Every other one is searched for, so that a definition
// that allows too much shows as a model of the clause set that the formula
// does not have.
std::vector<bool> fixed_symbols(const std::vector<clause> &clauses, uint32_t inputs, int trace,
                                const std::vector<bool> &defined) {
  std::vector<bool> fixed(defined.size(), false);
  if (inputs < fixed.size()) fixed[inputs] = true;
  if (trace >= 0 && size_t(trace) < fixed.size()) fixed[trace] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (const clause &c : clauses) {
      const std::vector<negated_fresh> found = negated_in(c, inputs, fixed);
      bool shaped = found.size() <= 1;
      for (const negated_fresh &n : found) shaped = shaped && n.shift >= 0;
      if (shaped) continue;
      for (const negated_fresh &n : found)
        if (defined[n.symbol]) fixed[n.symbol] = changed = true;
    }
  }
  return fixed;
}

// The propositions (input names and fresh ones) that the clause set mentions.
std::set<uint32_t> mentioned(const std::vector<clause> &clauses) {
  std::set<uint32_t> symbols;
  for (const clause &c : clauses)
    for (const literal &l : c.literals)
      if (!atom_of(l).constant) symbols.insert(atom_of(l).symbol);
  return symbols;
}

// The symbols up to the highest fresh one in the clause set.
size_t symbol_count(const std::set<uint32_t> &symbols, uint32_t inputs) {
  return std::max(inputs, symbols.empty() ? 0 : *symbols.rbegin()) + size_t(1);
}

// The input names that the clause set no longer mentions.
std::vector<uint32_t> absent_inputs(const std::set<uint32_t> &symbols, uint32_t inputs) {
  std::vector<uint32_t> absent;
  for (uint32_t s = FIRST_INPUT_INDEX; s < inputs; s++)
    if (!symbols.count(s)) absent.push_back(s);
  return absent;
}

// The start proposition may be fixed true at the first position alone only
// if no always clause needs it true anywhere.
void check_start_is_negative(const std::vector<clause> &clauses, uint32_t start) {
  for (const clause &c : clauses) {
    if (!c.always) continue;
    for (const literal &l : c.literals)
      if (!atom_of(l).constant && atom_of(l).symbol == start && !is_negative(l))
        throw std::runtime_error("the start proposition occurs positively: " + c.text);
  }
}

bool mentions_only_inputs(const tree *t, uint32_t inputs) {
  if (t->op == PROPOSITION) return t->index < inputs;
  for (const formulalist *cell = t->operands; cell; cell = cell->next)
    if (!mentions_only_inputs(cell->formula, inputs)) return false;
  return (!t->first || mentions_only_inputs(t->first, inputs)) &&
         (!t->second || mentions_only_inputs(t->second, inputs));
}


// Translates `input` as the driver does under `options` and reads the
// clause set back. The state of the run stays for the checks, until the next
// translation resets it.
translation translate(const std::string &input, const option_set &options) {
  [[maybe_unused]] kept_until_exit whole_run;
  reset_run_state();
  for (const std::string &flag : options.flags) apply_flag(flag);
  relabel = options.relabel_style;
  translation result;
  result.input = input;
  options.syntax->read_text(input.data(), input.size());
  if (numerrors) throw std::runtime_error("syntax error in " + input);
  result.formula = copy_tree(root, 0);
  result.inputs = numprops;
  result.polarities.assign(numprops, 0);
  note_polarities(result.formula, 1, result.polarities);

  choose_fresh_prefix();
  static std::vector<definition_note> noted;
  for (const definition_note &d : noted) release_tree(d.meaning);
  noted.clear();
  definition_log = &noted;
  if (finite_traces) {
    result.trace = static_cast<int>(numprops + 1 + numdefinitions);
    root = relativise_to_finite(root);
  }
  if (define_copies) root = define_iff_operands(root);
  root = linearise(root, 1);
  root = input_preprocessing(root);
  definition_log = nullptr;
  result.definitions = noted;
  numpropsple = countprops();
  stop_count_changes();
  numtemp = numprops + 1 + numdefinitions;
  compact_clauses = options.compact;
  root = get_snf(root);

  char *buffer = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&buffer, &size);
  print_to_file(stream, root);
  fclose(stream);
  result.output.assign(buffer, size);
  free(buffer);
  result.clauses = read_clauses(result.output, false, symbol_of);

  // A record without a formula describes a negation that is built only for
  // the reports; no definition takes it. A name with a meaning that mentions
  // fresh propositions (a formula that a rule built from renamed parts) is
  // left to the search.
  std::vector<uint32_t> over_fresh;
  for (const ren_entry &entry : renaming_table)
    for (const renamed_formula *r = entry.renamings; r; r = r->next) {
      if (!r->formula) continue;
      const uint32_t symbol = static_cast<uint32_t>(r->symbol < 0 ? -r->symbol : r->symbol);
      result.recorded[symbol].push_back({r->formula, r->symbol < 0});
      if (!mentions_only_inputs(r->formula, result.inputs)) over_fresh.push_back(symbol);
    }
  for (uint32_t symbol : over_fresh) result.recorded.erase(symbol);
  const std::set<uint32_t> symbols = mentioned(result.clauses);
  result.symbols = symbol_count(symbols, result.inputs);
  check_start_is_negative(result.clauses, result.inputs);
  std::vector<bool> defined(result.symbols, false);
  for (const definition_note &d : result.definitions)
    if (d.symbol < result.symbols) defined[d.symbol] = true;
  result.fixed = fixed_symbols(result.clauses, result.inputs, result.trace, defined);
  for (const clause &c : result.clauses)
    result.antecedents.push_back(antecedent(c, result.inputs, result.fixed));
  result.absent = absent_inputs(symbols, result.inputs);
  return result;
}

// ---------------------------------------------------------------- evaluation on a lasso

bool holds_at_start(const tree *formula, const lasso &word) { return evaluate_bits(formula, word) & 1; }

// Under pure-literal elimination a model of the clause set need only become
// a model of the formula once the eliminated names take constant values: a
// name that occurs in one polarity its pure value, any other either value.
bool holds_with_constants(const translation &t, lasso word, const std::vector<uint32_t> &absent,
                          size_t at = 0) {
  if (at == absent.size()) return holds_at_start(t.formula, word);
  const uint32_t s = absent[at];
  const int polarity = t.polarities[s];
  for (bool value : {false, true}) {
    if ((polarity == 1 && !value) || (polarity == 2 && value)) continue;
    for (auto &row : word.letters) row[s] = value;
    if (holds_with_constants(t, word, absent, at + 1)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- the checks

// Every lasso over the input names with at most `longest` positions, made
// once for each number of names.
const std::vector<lasso> &all_words(uint32_t inputs, size_t longest) {
  static std::map<std::pair<uint32_t, size_t>, std::vector<lasso>> made;
  std::vector<lasso> &words = made[{inputs, longest}];
  if (!words.empty()) return words;
  const size_t names = inputs - FIRST_INPUT_INDEX;
  for (size_t size = 1; size <= longest; size++)
    for (size_t loop_start = 0; loop_start < size; loop_start++)
      for (uint64_t letters = 0; letters < (uint64_t(1) << (names * size)); letters++) {
        lasso word;
        word.loop_start = loop_start;
        for (size_t i = 0; i < size; i++) {
          std::vector<bool> row(inputs, false);
          for (size_t n = 0; n < names; n++) row[FIRST_INPUT_INDEX + n] = letters >> (i * names + n) & 1;
          word.letters.push_back(row);
        }
        words.push_back(word);
      }
  return words;
}

valuation values_of(const word_bits &w, size_t symbols) {
  valuation v{w, std::vector<bits>(symbols, 0)};
  for (size_t i = 0; i < w.word.size(); i++)
    for (size_t s = FIRST_INPUT_INDEX; s < w.word.letters[i].size(); s++)
      if (w.word.letters[i][s]) v.values[s] |= bits(1) << i;
  return v;
}

// The input names from the word, and each defined proposition the values of
// what it stands for. A definition's formula may mention propositions
// defined before or after it, never itself through them, so as many rounds
// as there are definitions settle every value.
valuation start_values(const translation &t, const word_bits &w, bits trace_values) {
  valuation v = values_of(w, t.symbols);
  if (t.inputs < t.symbols) v.values[t.inputs] = 1;
  if (t.trace >= 0 && size_t(t.trace) < t.symbols) v.values[t.trace] = trace_values;
  if (t.definitions.empty()) return v;
  lasso word = w.word;
  size_t width = t.symbols;
  for (const definition_note &d : t.definitions) width = std::max<size_t>(width, d.symbol + 1);
  width = std::max<size_t>(width, t.trace + 1);
  for (auto &row : word.letters) row.resize(width, false);
  // What a definition stands for may speak of the trace.
  if (t.trace >= 0)
    for (size_t i = 0; i < word.size(); i++) word.letters[i][t.trace] = trace_values >> i & 1;
  for (size_t round = 0; round < t.definitions.size(); round++)
    for (const definition_note &d : t.definitions) {
      const bits meaning = evaluate_bits(d.meaning, word);
      for (size_t i = 0; i < word.size(); i++) word.letters[i][d.symbol] = meaning >> i & 1;
      if (d.symbol < t.symbols) v.values[d.symbol] = meaning;
    }
  return v;
}

std::string report(const translation &t, const option_set &options, const lasso &word,
                   const std::string &what) {
  return "formula:  " + t.input + "\noptions:  " + options.text() + "\nword:     " + lasso_text(word) +
         "\nclauses:  " + t.output + "\n" + what;
}

// A word on which the formula holds extends to a model of the clause set,
// also with the recorded names taking the values of what they stand for.
// Returns a report of the first failure, or "".
std::string check_extends(const translation &t, const option_set &options, const lasso &word,
                          bits trace_values = 0) {
  const word_bits w(word);
  const size_t symbols = t.symbols;
  valuation v = start_values(t, w, trace_values);
  std::vector<bool> fixed = t.fixed;
  extension free = extend(t.clauses, t.inputs, v, fixed, t.antecedents);
  if (!free.found) return report(t, options, word, "no extension to a model; fails: " + free.failing);
  if (t.recorded.empty()) return "";
  valuation named = start_values(t, w, trace_values);
  for (const auto &[symbol, meanings] : t.recorded) {
    if (symbol >= symbols) continue;
    fixed[symbol] = true;
    bool first = true;
    for (const auto &[formula, negated] : meanings) {
      const bits meaning = evaluate_bits(formula, word) ^ (negated ? w.all : 0);
      if (!first && meaning != named.values[symbol])
        return report(t, options, word,
                      "the renaming table gives symbol " + std::to_string(symbol) + " two meanings");
      named.values[symbol] = meaning;
      first = false;
    }
  }
  std::vector<antecedent_of> antecedents;
  for (const clause &c : t.clauses) antecedents.push_back(antecedent(c, t.inputs, fixed));
  extension recorded = extend(t.clauses, t.inputs, named, fixed, antecedents);
  if (!recorded.found)
    return report(t, options, word,
                  "no model when the renamed formulas' names take their values; fails: " +
                      recorded.failing);
  return "";
}

// Whether the word extends to a model of the clause set; `model`, when
// given, receives the values of the fresh propositions in the greatest one.
bool extends(const translation &t, const lasso &word, bits trace_values = 0,
             std::string *model = nullptr) {
  const word_bits w(word);
  const size_t symbols = t.symbols;
  valuation v = start_values(t, w, trace_values);
  if (!extend(t.clauses, t.inputs, v, t.fixed, t.antecedents).found) return false;
  for (size_t s = t.inputs; model && s < symbols; s++) {
    *model += " " + std::string(fresh_prefix) + std::to_string(s - t.inputs) + "@{";
    for (size_t i = 0; i < word.size(); i++)
      if (v.values[s] >> i & 1) *model += std::to_string(i) + (v.values[s] >> (i + 1) ? "," : "");
    *model += "}";
  }
  return true;
}

// Both directions on one word.
std::string check_word(const translation &t, const option_set &options, const lasso &word) {
  if (holds_at_start(t.formula, word)) return check_extends(t, options, word);
  std::string model;
  if (!extends(t, word, 0, &model)) return "";
  if (options.has("-ple") && holds_with_constants(t, word, t.absent)) return "";
  return report(t, options, word,
                "a model of the clause set on which the formula is false; fresh propositions true at"
                " positions:" + model);
}

const size_t kLongestSearched = 3;

// ---------------------------------------------------------------- finite traces
//
// Under -finite a trace of n positions is the word of the trace followed by
// positions that repeat, the trace proposition true at the first n alone.
// The checks fix the trace proposition to each prefix of the trace in turn:
// with it true at the first k positions, the word extends to a model exactly
// when the formula holds on the trace of those k positions; true at no
// position, or at every position (so infinitely often), it never extends.
// (Past values repeat with the loop of the unrolled word only where the
// trace proposition is false on all of it.)

// The first `length` positions of the word as a trace.
lasso cut(const lasso &word, size_t length) {
  lasso trace;
  trace.finite = true;
  trace.letters.assign(word.letters.begin(), word.letters.begin() + length);
  return trace;
}

// The trace followed by a position of `tail` values that repeats, unrolled
// for the formula.
lasso continued(const translation &t, const lasso &trace, bool tail) {
  lasso word = trace;
  word.finite = false;
  word.loop_start = trace.size();
  word.letters.push_back(std::vector<bool>(trace.letters.front().size(), tail));
  for (size_t s = 0; s < FIRST_INPUT_INDEX; s++) word.letters.back()[s] = false;
  return unrolled_for(t.formula, word);
}

bits first_positions(size_t k) { return k >= 64 ? ~bits(0) : (bits(1) << k) - 1; }

// The trace proposition as each prefix of the trace of `length` positions
// that `word` continues, as none and as every position, checked as said
// above.
std::string check_trace_prefixes(const translation &t, const option_set &options, const lasso &word,
                                 size_t length) {
  std::vector<size_t> prefixes;
  for (size_t k = 0; k <= length; k++) prefixes.push_back(k);
  prefixes.push_back(word.size());
  for (size_t k : prefixes) {
    const bool inside = k >= 1 && k <= length;
    const lasso trace = cut(word, inside ? k : 1);
    const bool holds = inside && holds_at_start(t.formula, trace);
    if (holds) {
      std::string failure = check_extends(t, options, word, first_positions(k));
      if (!failure.empty()) return failure + "\ntrace:    " + lasso_text(trace);
      continue;
    }
    std::string model;
    if (!extends(t, word, first_positions(k), &model)) continue;
    if (inside && options.has("-ple") && holds_with_constants(t, trace, t.absent)) continue;
    return report(t, options, word,
                  inside ? "a model of the clause set whose trace " + lasso_text(trace) +
                               " is no model of the formula; fresh propositions true at positions:" +
                               model
                         : "a model of the clause set with the trace proposition true at the first " +
                               std::to_string(k) + " positions");
  }
  return "";
}

// Every trace up to `longest` positions over the input names.
std::vector<lasso> all_traces(uint32_t inputs, size_t longest) {
  std::vector<lasso> traces;
  for (const lasso &word : all_words(inputs, longest)) {
    if (word.loop_start != 0) continue;
    lasso trace = word;
    trace.finite = true;
    traces.push_back(trace);
  }
  return traces;
}

std::string check_finite_translation(const translation &t, const option_set &options, std::mt19937 &rng) {
  for (const lasso &trace : all_traces(t.inputs, kLongestSearched)) {
    std::string failure = check_trace_prefixes(t, options, continued(t, trace, false), trace.size());
    if (!failure.empty()) return failure;
  }
  for (int n = 0; n < 10; n++) {
    lasso trace = random_word(rng);
    trace.finite = true;
    std::string failure =
        check_trace_prefixes(t, options, continued(t, trace, rng() & 1), trace.size());
    if (!failure.empty()) return failure;
  }
  return "";
}

// Both directions on every word up to the searched length, and on random
// longer words on which the formula holds.
std::string check_translation(const std::string &formula, const option_set &options,
                              std::mt19937 &rng) {
  translation t = translate(formula, options);
  if (options.has("-finite")) {
    std::string failure = check_finite_translation(t, options, rng);
    release_tree(t.formula);
    return failure;
  }
  for (const lasso &word : all_words(t.inputs, kLongestSearched)) {
    std::string failure = check_word(t, options, unrolled_for(t.formula, word));
    if (!failure.empty()) return failure;
  }
  for (int n = 0; n < 20; n++) {
    lasso word = random_word(rng);
    if (word.size() <= kLongestSearched) continue;
    word = unrolled_for(t.formula, word);
    if (!holds_at_start(t.formula, word)) continue;
    std::string failure = check_extends(t, options, word);
    if (!failure.empty()) return failure;
  }
  release_tree(t.formula);
  return "";
}

// ---------------------------------------------------------------- the tests

class TranslationMeaning : public RunStateTest {};

// Random formulas over three names, under every option set: future-time
// formulas, and formulas with past-time operators too; under -finite over
// finite traces, with weak next among the operators. Each option set
// translates its formulas with -relabel in each style and without it, in
// turns, and the checks read the labels back.
TEST_F(TranslationMeaning, ModelsOfFormulaAndClauseSetAgreeOnEveryWord) {
  const int kFormulasPerSet = 2;
  const std::vector<option_set> sets = all_option_sets();
  size_t checked = 0;
  for (size_t k = 0; k < sets.size(); k++) {
    const std::string syntax = sets[k].syntax->name;
    const bool finite = sets[k].has("-finite");
    formula_generator future(static_cast<uint32_t>(7000 + k), {.syntax = syntax, .finite = finite});
    formula_generator past(static_cast<uint32_t>(9000 + k),
                           {.syntax = syntax, .past = 30, .finite = finite});
    std::mt19937 rng(static_cast<uint32_t>(k));
    for (int n = 0; n < 2 * kFormulasPerSet; n++) {
      const std::string formula = n % 2 ? past.next() : future.next();
      option_set options = sets[k];
      options.relabel_style = static_cast<int32_t>((k + n) % 3);
      const std::string failure = check_translation(formula, options, rng);
      if (!failure.empty()) FAIL() << "option set " << k << ", formula " << n << "\n" << failure;
      checked++;
    }
  }
  EXPECT_EQ(checked, sets.size() * 2 * kFormulasPerSet);
}

// Formulas whose satisfiability is known: the clause set has a model within
// the searched length exactly when the formula is satisfiable, under every
// option set. The satisfiable ones show that the search finds models.
TEST_F(TranslationMeaning, ClauseSetIsSatisfiableExactlyWhenTheFormulaIs) {
  const struct {
    const char *formula;
    bool satisfiable;
  } cases[] = {
      {"p & [] !p", false},
      {"[] <> p & <> [] !p", false},
      {"!(p U q) & q", false},
      {"(p U q) & [] !q", false},
      {"[] (p -> O !p) & [] (!p -> O p) & [] (p <-> O p)", false},
      {"O O p & [] (p -> q) & <> !q & [] !q", false},
      {"!(p W q) & [] p", false},
      {"[] p & <> !p", false},
      {"p U q", true},
      {"[] (p -> O !p) & [] (!p -> O p) & p", true},
      {"[] <> p & [] <> !p", true},
      {"!(p U q) & <> q", true},
      {"(p W q) & [] !q", true},
      {"<> [] p & [] (p -> O !p) -> [] q", true},
      {"O O p & !p & !O p", true},
      {"[] (p <-> O !p)", true},
      // past-time operators
      {"yesterday true", false},
      {"wyesterday false", true},
      {"historically p & <> !p", true},
      {"[] (p -> yesterday q) & p", false},
      {"[] <> (p & yesterday !p) & <> [] p", false},
      {"once p & historically !p", false},
      {"O yesterday p & p", true},
      {"O yesterday p & !p", false},
      {"<> (p since q) & [] !q", false},
      {"(p triggered q) & !q", false},
      {"[] (q -> p triggered r) & <> q & [] !r", false},
      {"[] (p -> once q) & <> p", true},
      {"<> historically p & !p", false},
      {"[] (p <-> wyesterday !p)", true},
      {"[] (p <-> yesterday !p) & p", false},
  };
  for (const option_set &options : all_option_sets()) {
    if (options.has("-finite")) continue;
    for (const auto &c : cases) {
      translation t = translate(in_syntax(c.formula, options), options);
      bool found = false;
      for (const lasso &word : all_words(t.inputs, kLongestSearched))
        if ((found = extends(t, unrolled_for(t.formula, word)))) break;
      EXPECT_EQ(found, c.satisfiable) << c.formula << "\noptions: " << options.text() << "\nclauses: "
                                      << t.output;
      EXPECT_EQ(satisfiable(t.clauses), c.satisfiable)
          << "on every word: " << c.formula << "\noptions: " << options.text()
          << "\nclauses: " << t.output;
      release_tree(t.formula);
    }
  }
}

// Formulas over finite traces whose models are known: the lengths of the
// traces of at most three positions that satisfy them. The clause set must
// have a model with the trace proposition true at exactly the first n
// positions exactly when some trace of n positions satisfies the formula,
// under every option set with -finite.
TEST_F(TranslationMeaning, FiniteTracesOfTheKnownLengthsSatisfyTheClauseSet) {
  const struct {
    const char *formula;
    std::vector<size_t> lengths;
  } cases[] = {
      {"<> p & [] !p", {}},
      {"O true", {2, 3}},
      {"[] O true", {}},
      {"[] wnext false", {1}},
      {"!O true", {1}},
      {"O true & !O O true", {2}},
      {"p & [] (p -> O p)", {}},
      {"p & [] (p -> O !p) & [] (!p -> wnext p)", {2}},
      {"p U q", {1, 2, 3}},
      {"(p W q) & [] !q", {1, 2, 3}},
      {"[] <> p & <> [] !p", {}},
      {"<> [] p & [] <> !p", {}},
      {"<> (p & !O true)", {1, 2, 3}},
      {"O O O true", {}},
      {"[] (p -> yesterday q) & <> p & [] !q", {}},
      {"<> (once p & !p) & [] !p", {}},
      {"<> (once p & !p) & historically !p", {3}},
      {"O (q & yesterday p) & p", {2, 3}},
  };
  for (const option_set &options : all_option_sets()) {
    if (!options.has("-finite")) continue;
    for (const auto &c : cases) {
      translation t = translate(in_syntax(c.formula, options), options);
      for (size_t n = 1; n <= kLongestSearched; n++) {
        bool found = false;
        for (const lasso &trace : all_traces(t.inputs, n)) {
          if (trace.size() != n) continue;
          if ((found = extends(t, continued(t, trace, false), first_positions(n)))) break;
        }
        const bool expected = std::find(c.lengths.begin(), c.lengths.end(), n) != c.lengths.end();
        EXPECT_EQ(found, expected) << c.formula << ", traces of " << n << " positions\noptions: "
                                   << options.text() << "\nclauses: " << t.output;
      }
      release_tree(t.formula);
    }
  }
}

}  // namespace
