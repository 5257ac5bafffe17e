// The reader of the common LTL syntax ("-syntax common"): every token, the
// words that begin with F, G or X, every precedence pair, comments and the
// final stop read into the tree that the native syntax gives for the same
// meaning, so every output is byte-identical; and its syntax errors,
// unexpected characters and command-line errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"

namespace {

// A formula in the common syntax and the same formula in the native one.
struct SamePair {
  std::string common;
  std::string native;
};

void PrintTo(const SamePair &c, std::ostream *os) { *os << c.common << "  vs  " << c.native; }

// Both readings run with the clause set written and with the fullest trace
// (pointers aside); streams, status and file must agree byte for byte.
void expect_same_output(const SamePair &c) {
  const std::vector<std::vector<std::string>> option_sets = {{"-o", "@out"},
                                                             {"-v", "6", "-simp", "-o", "@out"}};
  for (const std::vector<std::string> &options : option_sets) {
    std::vector<std::string> common_args = {"-syntax", "common", "-f", c.common};
    std::vector<std::string> native_args = {"-f", c.native};
    common_args.insert(common_args.end(), options.begin(), options.end());
    native_args.insert(native_args.end(), options.begin(), options.end());
    CliResult common = run_cli(CliRun{common_args, "", ""});
    CliResult native = run_cli(CliRun{native_args, "", ""});
    SCOPED_TRACE(options.size() > 2 ? "traced" : "plain");
    EXPECT_EQ(native.status, 0);
    EXPECT_EQ(native.err, "");
    EXPECT_EQ(common.status, native.status);
    EXPECT_EQ(common.err, native.err);
    EXPECT_EQ(normalise_pointers(common.out), normalise_pointers(native.out));
    EXPECT_EQ(common.file, native.file);
  }
}

class SameAsNative : public ::testing::TestWithParam<SamePair> {};

TEST_P(SameAsNative, ByteIdenticalOutput) { expect_same_output(GetParam()); }

// Release and strong release write their right operand twice, first on its
// own; a leading disjunction names the propositions in the same order in
// both texts.
INSTANTIATE_TEST_SUITE_P(
    Tokens, SameAsNative,
    ::testing::Values(
        SamePair{"p & true", "p & true"}, SamePair{"p & True", "p & true"},
        SamePair{"p & TRUE", "p & true"}, SamePair{"p & 1", "p & true"},
        SamePair{"p | false", "p | false"}, SamePair{"p | False", "p | false"},
        SamePair{"p | FALSE", "p | false"}, SamePair{"p | 0", "p | false"}, SamePair{"!p", "~p"},
        SamePair{"~p", "~p"}, SamePair{"p & q", "p & q"}, SamePair{"p && q", "p & q"},
        SamePair{"p /\\ q", "p & q"}, SamePair{"p | q", "p | q"}, SamePair{"p || q", "p | q"},
        SamePair{"p \\/ q", "p | q"}, SamePair{"p -> q", "p -> q"}, SamePair{"p => q", "p -> q"},
        SamePair{"p --> q", "p -> q"}, SamePair{"p <-> q", "p <-> q"},
        SamePair{"p <=> q", "p <-> q"}, SamePair{"p <--> q", "p <-> q"},
        SamePair{"p ^ q", "~(p <-> q)"}, SamePair{"p xor q", "~(p <-> q)"}, SamePair{"X p", "O p"},
        SamePair{"F p", "<> p"}, SamePair{"<> p", "<> p"}, SamePair{"G p", "[] p"},
        SamePair{"[] p", "[] p"}, SamePair{"p U q", "p U q"}, SamePair{"p W q", "p W q"},
        SamePair{"(p | q) & (p R q)", "(p | q) & (q W (p & q))"},
        SamePair{"(p | q) & (p V q)", "(p | q) & (q W (p & q))"},
        SamePair{"(p | q) & (p M q)", "(p | q) & (q U (p & q))"}, SamePair{"((p)) & (q)", "p & q"},
        SamePair{"G(a -> F b)", "[](a -> <> b)"}, SamePair{"Y p", "yesterday p"},
        SamePair{"Z p", "wyesterday p"}, SamePair{"p S q", "p since q"},
        SamePair{"p T q", "p triggered q"}, SamePair{"O p", "once p"},
        SamePair{"H p", "historically p"},
        SamePair{"G(r -> Y O q) & H(q S !r)",
                 "[](r -> yesterday once q) & historically(q since ~r)"}),
    case_name);

// Names keep to first appearance, chains of one operator are one node with
// its operands sorted, whatever the brackets, and a copied operand counts
// its names and constants again.
INSTANTIATE_TEST_SUITE_P(
    NamesAndChains, SameAsNative,
    ::testing::Values(
        SamePair{"q & (p | r) & true", "q & (p | r) & true"},
        SamePair{"(b | c) | (a | b)", "(b | c) | (a | b)"},
        SamePair{"a && (b && (c && a))", "a & b & c & a"},
        SamePair{"(a | b | c) & ((a & b) R (c & true))",
                 "(a | b | c) & ((c & true) W (a & b & c & true))"},
        SamePair{"(a | b) & (a M (b | F a))", "(a | b) & ((b | <> a) U (a & (b | <> a)))"},
        SamePair{"(a | b) & (a R X (b ^ a))", "(a | b) & (O ~(b <-> a) W (a & O ~(b <-> a)))"},
        SamePair{"\"xor\" & \"p_1\" & \"q\"", "xor & p_1 & q"},
        SamePair{"\"true\" U (\"false\" | q)", "true U (false | q)"}),
    case_name);

// A word that begins with capitals F, G, X is those operators in front of
// the rest of the word; a name in quotes is always a name.
INSTANTIATE_TEST_SUITE_P(
    OperatorWords, SameAsNative,
    ::testing::Values(SamePair{"GFa", "[]<>a"}, SamePair{"XXp", "O O p"},
                      SamePair{"GF(a)", "[]<>(a)"}, SamePair{"Foo", "<> oo"},
                      SamePair{"FGXp_1", "<>[]O p_1"},
                      SamePair{"GFa & FGb -> GFc", "[]<>a & <>[]b -> []<>c"},
                      SamePair{"Xtrue | XFALSE | FFalse", "O true | O false | <> false"},
                      SamePair{"\"oo\" & Foo", "oo & <> oo"},
                      // The rest of the word is a word of its own, a past operator too.
                      SamePair{"XH p", "O historically p"}),
    case_name);

// Comments, line ends, blanks and a final stop.
INSTANTIATE_TEST_SUITE_P(Layout, SameAsNative,
                         ::testing::Values(SamePair{"p.", "p"}, SamePair{"p U q;", "p U q"},
                                           SamePair{"p ; # done", "p"},
                                           SamePair{"# a comment\np & # another\r\nq", "p & q"},
                                           SamePair{"p\r&\tq\v|\fr\r\n", "(p & q) | r"}),
                         case_name);

// ---------------------------------------------------------------------------
// Precedence: every pair of binary operators in both orders, and every prefix
// operator before every binary one, against the fully bracketed native text.

struct Binary {
  std::string common;
  int level;  // higher binds tighter
  bool right; // groups from the right
};

const std::vector<Binary> kBinary = {
    {"->", 0, true}, {"<->", 0, true}, {"|", 1, false}, {"^", 2, false}, {"&", 3, false},
    {"U", 4, true},  {"W", 4, true},   {"R", 4, true},  {"M", 4, true},
    {"S", 4, true},  {"T", 4, true}};
const std::vector<std::pair<std::string, std::string>> kPrefix = {
    {"!", "~"}, {"X", "O"}, {"F", "<>"}, {"G", "[]"}, {"Y", "yesterday"}, {"Z", "wyesterday"},
    {"O", "once"}, {"H", "historically"}};

std::string native_of(const std::string &op, const std::string &left, const std::string &right) {
  if (op == "^") return "(~(" + left + " <-> " + right + "))";
  if (op == "R") return "(" + right + " W (" + left + " & " + right + "))";
  if (op == "M") return "(" + right + " U (" + left + " & " + right + "))";
  if (op == "S") return "(" + left + " since " + right + ")";
  if (op == "T") return "(" + left + " triggered " + right + ")";
  return "(" + left + " " + op + " " + right + ")";
}

std::vector<SamePair> precedence_pairs() {
  // The leading disjunction names a, b, c in this order in both texts.
  const std::string names = "(a | b | c) & ";
  std::vector<SamePair> pairs;
  for (const Binary &first : kBinary)
    for (const Binary &second : kBinary) {
      const bool first_groups =
          first.level > second.level || (first.level == second.level && !first.right);
      std::string native = first_groups
                               ? native_of(second.common, native_of(first.common, "a", "b"), "c")
                               : native_of(first.common, "a", native_of(second.common, "b", "c"));
      pairs.push_back(SamePair{names + "(a " + first.common + " b " + second.common + " c)",
                               names + native});
    }
  for (const auto &[common, native] : kPrefix)
    for (const Binary &binary : kBinary)
      pairs.push_back(SamePair{names + "(" + common + " a " + binary.common + " b)",
                               names + native_of(binary.common, "(" + native + " a)", "b")});
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(Precedence, SameAsNative, ::testing::ValuesIn(precedence_pairs()),
                         case_name);

// ---------------------------------------------------------------------------
// Case is kept: a and A are two propositions, written as they were read. A
// capital F, G or X before a digit, and a name that starts with `_`, stay
// names.

TEST(CommonSyntax, KeepsTheCaseOfNames) {
  CliResult result =
      run_cli(CliRun{{"-syntax", "common", "-f", "a & !A & \"Foo\" & X1 & XF0 & _x", "-o", "@out"}, "", ""});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.file,
            "and([always(or([a,not(nnv0)])),always(or([Foo,not(nnv0)])),"
            "always(or([X1,not(nnv0)])),always(or([_x,not(nnv0)])),"
            "always(or([not(A),not(nnv0)])),always(or([not(nnv0),next(F0)])),or([nnv0])]).");
}

// Weak next, read over finite traces only, in both syntaxes; without
// -finite it is an error in the common syntax too (see the errors below).
TEST(CommonSyntax, WeakNextOverFiniteTraces) {
  const CliResult common =
      run_cli(CliRun{{"-syntax", "common", "-finite", "-f", "wX p & X q", "-o", "@out"}, "", ""});
  const CliResult native = run_cli(CliRun{{"-finite", "-f", "wnext p & O q", "-o", "@out"}, "", ""});
  EXPECT_EQ(common.status, 0);
  EXPECT_EQ(common.file, native.file);
}

// Only the one-letter words Y, Z, S, T, O and H are the past operators: in
// a longer word, and quoted, they stay names.
TEST(CommonSyntax, PastOperatorsAreWholeWordsOnly) {
  CliResult result =
      run_cli(CliRun{{"-syntax", "common", "-f", "Yes & \"S\" & XO1 & Hi", "-o", "@out"}, "", ""});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.file,
            "and([always(or([Yes,not(nnv0)])),always(or([S,not(nnv0)])),always(or([Hi,not(nnv0)])),"
            "always(or([not(nnv0),next(O1)])),or([nnv0])]).");
}

// ---------------------------------------------------------------------------
// Syntax errors and unexpected characters, in the native reader's forms.

class CommonErrors : public CliCaseTest {};

TEST_P(CommonErrors, ExactStreams) { expect_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Grammar, CommonErrors,
    ::testing::Values(
        reads_formula("common", "", syntax_error("unexpected $end", 1, 1)),
        reads_formula("common", "# only a comment", syntax_error("unexpected $end", 1, 17)),
        reads_formula("common", "a b", NAME_ERROR),
        reads_formula("common", "a &", syntax_error("unexpected $end", 1, 4)),
        reads_formula("common", "(a", syntax_error("unexpected $end", 1, 3)),
        reads_formula("common", "a)",
                      syntax_error("unexpected RIGHT_BRACKET, expecting $end", 1, 3)),
        reads_formula("common", "a && || b", syntax_error("unexpected TOR", 1, 8)),
        reads_formula("common", "p. q", syntax_error("unexpected NAME, expecting $end", 1, 5)),
        reads_formula("common", "p;;", syntax_error("unexpected TSTOP, expecting $end", 1, 4)),
        reads_formula("common", ".", syntax_error("unexpected TSTOP", 1, 2)),
        reads_formula("common", "p U", syntax_error("unexpected $end", 1, 4)),
        reads_formula("common", "XU p", syntax_error("unexpected TUNTIL", 1, 3)),
        reads_formula("common", "GFxor", syntax_error("unexpected TXOR", 1, 6)),
        reads_formula("common", "p R M q", syntax_error("unexpected TSTRONG_RELEASE", 1, 6)),
        reads_formula("common", "p V W q", syntax_error("unexpected TUNLESS", 1, 6)),
        reads_formula("common", "! -> p", syntax_error("unexpected TIMPLY", 1, 5)),
        reads_formula("common", "p <=> <--> q", syntax_error("unexpected TIFF", 1, 11)),
        reads_formula("common", "F ^ p", syntax_error("unexpected TXOR", 1, 4)),
        reads_formula("common", "G [] & p", syntax_error("unexpected TAND", 1, 7)),
        reads_formula("common", "10", syntax_error("unexpected FALSE, expecting $end", 1, 3)),
        reads_formula("common", "true 1", syntax_error("unexpected TRUE, expecting $end", 1, 7)),
        reads_formula("common", "p &\r\n\tq q",
                      syntax_error("unexpected NAME, expecting $end", 2, 5)),
        reads_formula("common", "p &\r\r\n\n\tq q",
                      syntax_error("unexpected NAME, expecting $end", 4, 5)),
        reads_formula("common", "p & # c\r\n# d\n", syntax_error("unexpected $end", 3, 1)),
        reads_formula("common", "G wX p", weak_next_error(1, 7))),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    UnexpectedCharacters, CommonErrors,
    ::testing::Values(
        reads_formula("common", "[ p ]", unexpected_character("[", 1, 2)),
        reads_formula("common", "p - q", unexpected_character("-", 1, 4)),
        reads_formula("common", "p // c", unexpected_character("/", 1, 4)),
        reads_formula("common", "p % c", unexpected_character("%", 1, 4)),
        reads_formula("common", "p & $q", unexpected_character("$", 1, 6)),
        reads_formula("common", "p < q", unexpected_character("<", 1, 4)),
        reads_formula("common", "\"a b\"", unexpected_character("\"", 1, 2)),
        reads_formula("common", "\"1a\"", unexpected_character("\"", 1, 2)),
        reads_formula("common", "p & 2", unexpected_character("2", 1, 6)),
        reads_formula("common", "p,q", unexpected_character(",", 1, 3)),
        reads_formula("common", std::string("p \0 q", 5), unexpected_character("\\x00", 1, 4)),
        reads_formula("common", "p\x01", unexpected_character("\\x01", 1, 3)),
        reads_formula("common", "p \x7F", unexpected_character("\\x7F", 1, 4)),
        reads_formula("common", "a \xE2\x88\xA7 b", unexpected_character("\\xE2\\x88\\xA7", 1, 6)),
        reads_formula("common", "\xF0\x9D\x94\xBD",
                      unexpected_character("\\xF0\\x9D\\x94\\xBD", 1, 5)),
        reads_formula("common", "p \x80\xFF", unexpected_character("\\x80", 1, 4)),
        reads_formula("common", "p &\r\nq \xFF", unexpected_character("\\xFF", 2, 4))),
    case_name);

// ---------------------------------------------------------------------------
// The option: its values, the last one counting, and every input source.

class SyntaxOption : public CliCaseTest {};

TEST_P(SyntaxOption, ExactStreamsStatusAndFile) { expect_case(GetParam()); }

const std::string NEXT_P = "and([always(or([not(nnv0),next(p)])),or([nnv0])]).";

INSTANTIATE_TEST_SUITE_P(
    Cases, SyntaxOption,
    ::testing::Values(
        CliCase{"UnknownName",
                {{"-syntax", "Common", "-f", "X p"}},
                {.out = "\n Unknown syntax: Common\n", .status = 1, .file = ""}},
        CliCase{"MissingName",
                {{"-f", "X p", "-syntax"}},
                {.out = "\n Option requires a value: -syntax\n", .status = 1, .file = ""}},
        CliCase{"FromText", {{"-syntax", "common", "-f", "X p", "-o", "@out"}}, {.file = NEXT_P}},
        CliCase{"FromFile",
                {{"-syntax", "common", "-i", "@in", "-o", "@out"}, "", "X p;\n"},
                {.file = NEXT_P}},
        CliCase{"FromStandardInput",
                {{"-syntax", "common", "-o", "@out"}, "# next\nX p"},
                {.file = NEXT_P}},
        CliCase{"LastCommonWins",
                {{"-syntax", "native", "-syntax", "common", "-f", "X p", "-o", "@out"}},
                {.file = NEXT_P}},
        CliCase{"LastNativeWins",
                {{"-syntax", "common", "-syntax", "native", "-f", "O p", "-o", "@out"}},
                {.file = NEXT_P}},
        CliCase{"NativeIsTheDefault",
                {{"-f", "X p", "-o", "@out"}},
                {.err = NAME_ERROR, .status = 3, .file = ""}},
        CliCase{"ErrorInFile",
                {{"-syntax", "common", "-i", "@in"}, "", "p &\n& q"},
                {.err = syntax_error("unexpected TAND", 2, 2), .status = 3, .file = ""}}),
    case_name);

// ---------------------------------------------------------------------------
// Benchmark-style formula files, each beside the same formula written in the
// native syntax.

std::string data_file(const std::string &name) {
  std::string here = __FILE__;
  std::ifstream stream(here.substr(0, here.rfind('/')) + "/data/common_syntax/" + name,
                       std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

class BenchmarkFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(BenchmarkFiles, ReadAsTheirNativeTwins) {
  const std::string common = data_file(GetParam() + ".ltl");
  const std::string native = data_file(GetParam() + ".native");
  ASSERT_FALSE(common.empty());
  ASSERT_FALSE(native.empty());
  for (const std::vector<std::string> &options :
       {std::vector<std::string>{}, std::vector<std::string>{"-simp", "-ple"}}) {
    std::vector<std::string> common_args = {"-syntax", "common", "-i", "@in", "-o", "@out"};
    std::vector<std::string> native_args = {"-i", "@in", "-o", "@out"};
    common_args.insert(common_args.end(), options.begin(), options.end());
    native_args.insert(native_args.end(), options.begin(), options.end());
    CliResult from_common = run_cli(CliRun{common_args, "", common});
    CliResult from_native = run_cli(CliRun{native_args, "", native});
    EXPECT_EQ(from_common.status, 0);
    EXPECT_EQ(from_common.err, "");
    EXPECT_EQ(from_native.status, 0);
    EXPECT_EQ(from_common.out, from_native.out);
    EXPECT_EQ(from_common.file, from_native.file);
    EXPECT_EQ(from_common.file.substr(0, 5), "and([");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BenchmarkFiles,
                         ::testing::Values("bracketed_response", "long_conjunction",
                                           "commented_arbiter"));

// ---------------------------------------------------------------------------
// Depth is limited by memory only, also for the word form of prefix
// operators: a word of a million X's is read in linear time.

TEST(CommonSyntax, MillionLevelsRunToTheEnd) {
  const int million = 1000000;
  for (const std::string &text :
       {std::string(million, 'X') + "p", std::string(million, '(') + "p" + std::string(million, ')')}) {
    CliResult result = run_cli(CliRun{{"-syntax", "common", "-i", "@in", "-o", "@out"}, "", text});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.file.substr(0, 5), "and([");
  }
}

}  // namespace
