// The reader: tokens, counters, grammar and trees, syntax errors and
// unexpected characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.h"
#include "expected_texts.h"
#include "formulas.h"
#include "parser.hpp"
#include "sepnf.h"

// The native scanner, which the token cases drive directly.
struct yy_buffer_state;
// The flex scanner reads a private copy of the text up to its terminating NUL, so an input that
// holds a NUL byte cannot be tested this way; "p \0 q" is among the command-line cases instead.
yy_buffer_state *yy_scan_string(const char *text);
int yylex();
int yylex_destroy();

namespace {

// One input with everything the scanner must report for it: the token codes, the values of its
// names and the position where it stops.
struct TokenCase {
  std::string text;
  std::vector<int> tokens;
  // Names arrive in lower case and repeats are kept: "Abc abc p_1" gives "abc", "abc", "p_1".
  std::vector<std::string> names;  // values of the NAME tokens, in order
  // Both counters start at 1, and the column stands one past the last byte counted: the 21 bytes
  // of "false true FALSE True" end at column 22. A line end puts the column back to 1, and a tab
  // counts as one column.
  unsigned line, column;           // counters at the end of the input
};

// GoogleTest finds this overload by the argument's type and prints the input text in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const TokenCase &c, std::ostream *os) { *os << c.text; }

class ScannerTest : public RunStateTestWithParam<TokenCase> {};

// Runs the scanner without the parser, as a loop over yylex, so a case may hold token sequences
// that no formula allows, such as three negations in a row or lone brackets.
TEST_P(ScannerTest, TokensNamesAndCounters) {
  const TokenCase &c = GetParam();
  yy_scan_string(c.text.c_str());
  std::vector<int> tokens;
  std::vector<std::string> names;
  // An unexpected character may be reported on standard error as it is scanned. The text is
  // captured and dropped here; the command-line cases below compare the messages themselves.
  testing::internal::CaptureStderr();
  // By the convention between flex and Bison, token 0 is the end of the input, so it ends the loop
  // and is not listed in a case's tokens.
  for (int token = yylex(); token != 0; token = yylex()) {
    tokens.push_back(token);
    if (token == TOK_NAME) {
      // The scanner hands over each name as an allocated C string that its caller owns. It is
      // copied before it is freed, and a name token that skipped this step would leak.
      names.emplace_back(yylval.name);
      free(yylval.name);
    }
  }
  testing::internal::GetCapturedStderr();
  // Drops the scan buffer and puts flex back to its starting state, so that the next case does not
  // continue in this one's input. The line and column counters are read after this call and must
  // survive it.
  yylex_destroy();
  EXPECT_EQ(tokens, c.tokens);
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(numlines, c.line);
  EXPECT_EQ(numcolumns, c.column);
}

// One constant for each kind of token, not for each spelling: LB is both "(" and "[", RB both ")"
// and "]". ERR is the code with which a scanner tells a Bison parser that it has met an error and
// already reported it.
constexpr int N = TOK_NAME, NOT = TOK_TNOT, AND = TOK_TAND, OR = TOK_TOR, IMP = TOK_TIMPLY,
              IFF = TOK_TIFF, ONLYIF = TOK_TONLYIF, NEXT = TOK_TNEXT, ALW = TOK_TALWAYS,
              SOME = TOK_TSOMETIME, UNTIL = TOK_TUNTIL, UNLESS = TOK_TUNLESS,
              LB = TOK_LEFT_BRACKET, RB = TOK_RIGHT_BRACKET, ERR = TOK_YYerror,
              YEST = TOK_TYESTERDAY, WYEST = TOK_TWEAK_YESTERDAY, SINCE = TOK_TSINCE,
              TRIG = TOK_TTRIGGERED, ONCE = TOK_TONCE, HIST = TOK_THISTORICALLY,
              WNEXT = TOK_TWEAK_NEXT;

// Most cases list the spellings of one token, symbols first and then words in mixed case. The
// letter v is an operator in both cases, unlike O, U and W, so v cannot name a proposition, while
// vv can.
INSTANTIATE_TEST_SUITE_P(
    Spellings, ScannerTest,
    ::testing::Values(
        TokenCase{"false true FALSE True", {TOK_FALSE, TOK_TRUE, TOK_FALSE, TOK_TRUE}, {}, 1, 22},
        TokenCase{"! ~ - not NEG", {NOT, NOT, NOT, NOT, NOT}, {}, 1, 14},
        TokenCase{"& ^ and AnD", {AND, AND, AND, AND}, {}, 1, 12},
        TokenCase{"| + v V or OR", {OR, OR, OR, OR, OR, OR}, {}, 1, 14},
        TokenCase{"-> => imp IMPLY Implies", {IMP, IMP, IMP, IMP, IMP}, {}, 1, 24},
        TokenCase{"<-> <=> iFF", {IFF, IFF, IFF}, {}, 1, 12},
        TokenCase{"<- <= onlyIF", {ONLYIF, ONLYIF, ONLYIF}, {}, 1, 13},
        TokenCase{"O next NEXT", {NEXT, NEXT, NEXT}, {}, 1, 12},
        TokenCase{"[] always aLwAyS", {ALW, ALW, ALW}, {}, 1, 17},
        TokenCase{"<> sometime SOMETIME", {SOME, SOME, SOME}, {}, 1, 21},
        TokenCase{"U until W unless UNLESS", {UNTIL, UNTIL, UNLESS, UNLESS, UNLESS}, {}, 1, 24},
        TokenCase{"( [ ) ] ,", {LB, LB, RB, RB, TOK_TCOMMA}, {}, 1, 10},
        TokenCase{"yesterday WYesterday since TRIGGERED once Historically",
                  {YEST, WYEST, SINCE, TRIG, ONCE, HIST},
                  {},
                  1,
                  55},
        TokenCase{"wnext WNext wnexts", {WNEXT, WNEXT, N}, {"wnexts"}, 1, 19},
        // The past operators are words only; their letters stay names.
        TokenCase{
            "Y Z S T H sinces", {N, N, N, N, N, N}, {"y", "z", "s", "t", "h", "sinces"}, 1, 17},
        // One-letter operators only as capitals; keywords inside longer names.
        TokenCase{"o u w", {N, N, N}, {"o", "u", "w"}, 1, 6},
        TokenCase{"andx vv true1 Not_", {N, N, N, N}, {"andx", "vv", "true1", "not_"}, 1, 19},
        TokenCase{"Abc abc p_1", {N, N, N}, {"abc", "abc", "p_1"}, 1, 12}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    LongestMatchAndSkipping, ScannerTest,
    ::testing::Values(
        TokenCase{"p->q", {N, IMP, N}, {"p", "q"}, 1, 5},
        TokenCase{"p => q", {N, IMP, N}, {"p", "q"}, 1, 7},
        TokenCase{"p imp q", {N, IMP, N}, {"p", "q"}, 1, 8},
        TokenCase{"p-->q", {N, NOT, IMP, N}, {"p", "q"}, 1, 6},
        TokenCase{"[]<>p", {ALW, SOME, N}, {"p"}, 1, 6}, TokenCase{"[ ]", {LB, RB}, {}, 1, 4},
        // An unexpected character is an error token and counts its bytes.
        TokenCase{"_p 1p", {ERR, N, ERR, N}, {"p", "p"}, 1, 6},
        TokenCase{"a # b", {N, ERR, N}, {"a", "b"}, 1, 6},
        TokenCase{"a < = > * / b", {N, ERR, ERR, ERR, ERR, ERR, N}, {"a", "b"}, 1, 14},
        TokenCase{"\xE2\x96\xA1p", {ERR, N}, {"p"}, 1, 5},
        TokenCase{"a /* x */ b // c\nd", {N, N, N}, {"a", "b", "d"}, 2, 2},
        TokenCase{"a % c\nd", {N, N}, {"a", "d"}, 2, 2},
        TokenCase{"/* /* x */ p", {N}, {"p"}, 1, 9}, TokenCase{"/* a*b */p", {N}, {"p"}, 1, 7},
        TokenCase{"p.", {N}, {"p"}, 1, 3}, TokenCase{" . /* c */ . // x", {}, {}, 1, 12},
        TokenCase{"$a$\tb\v\f", {N, N}, {"a", "b"}, 1, 8},
        // CR LF is one line end; CR and LF alone are one each.
        TokenCase{"a\r\nb", {N, N}, {"a", "b"}, 2, 2},
        TokenCase{"a\rb\n\r\r\n", {N, N}, {"a", "b"}, 5, 1},
        TokenCase{"/* \r\n */ a % x\r\nb", {N, N}, {"a", "b"}, 3, 2},
        TokenCase{"p /* open\n\ncomment", {N}, {"p"}, 3, 8}),
    case_name);

// A formula and its tree in prefix form, as formula_text writes it, with operands in the order in
// which the tree holds them.
struct GrammarCase {
  std::string text;
  std::string tree;
};

void PrintTo(const GrammarCase &c, std::ostream *os) { *os << c.text; }

class GrammarTest : public RunStateTestWithParam<GrammarCase> {};

// Disjunction binds tighter than conjunction, and both bind tighter than implication and the
// binary temporal operators, which share one level and group to the right. So "p -> q & r | s U t"
// first joins r and s, then q with them, and the rest nests from the right:
// imply(p,until(and(q,or(r,s)),t)).
TEST_P(GrammarTest, BuildsTree) {
  const GrammarCase &c = GetParam();
  EXPECT_EQ(default_syntax->read_text(c.text.data(), c.text.size()), 0);
  // These two checks end the test at once, because the lines after them follow the root pointer.
  ASSERT_EQ(numerrors, 0u);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_EQ(formula_text(root), c.tree);
  // The reader hashes every node but leaves the head cells' owner unset.
  link_checks checks;
  checks.owners = false;
  // The printed text shows only the shape of the tree, so the links between its nodes are checked
  // apart from it.
  EXPECT_TRUE(consistent_tree(root, 0, checks));
  // The reader leaves its tree in the global root, and whoever reads a formula must release it.
  // The assignment keeps root from pointing at the released nodes.
  root = release_tree(root);
}

// Operand lists come out sorted: propositions by order of first appearance,
// before operator nodes.
INSTANTIATE_TEST_SUITE_P(
    Grouping, GrammarTest,
    ::testing::Values(
        GrammarCase{"p & q | r", "and(p,or(q,r))"}, GrammarCase{"p | q & r", "or(p,and(q,r))"},
        GrammarCase{"p -> q -> r", "imply(p,imply(q,r))"},
        GrammarCase{"p <-> q <-> r", "iff(p,iff(q,r))"},
        GrammarCase{"p & q -> r", "imply(and(p,q),r)"},
        GrammarCase{"p -> q & r", "imply(p,and(q,r))"},
        GrammarCase{"p U q -> r", "until(p,imply(q,r))"},
        GrammarCase{"p -> q U r", "imply(p,until(q,r))"},
        GrammarCase{"p -> q & r | s U t", "imply(p,until(and(q,or(r,s)),t))"},
        GrammarCase{"p W q until r unless s", "unless(p,until(q,unless(r,s)))"},
        GrammarCase{"not p & q", "and(q,not(p))"},
        GrammarCase{"always p U q", "until(always(p),q)"},
        GrammarCase{"[] p -> <> q", "imply(always(p),sometime(q))"},
        GrammarCase{"O p & next q", "and(next(p),next(q))"}, GrammarCase{"p <- q", "imply(q,p)"},
        GrammarCase{"p <= q -> r", "imply(imply(q,r),p)"}, GrammarCase{"not not p", "not(not(p))"},
        GrammarCase{"-(p | q)", "not(or(p,q))"},
        GrammarCase{"p since q -> r triggered s", "since(p,imply(q,triggered(r,s)))"},
        GrammarCase{"once p since q", "since(once(p),q)"},
        GrammarCase{"yesterday p & wyesterday q", "and(yesterday(p),wyesterday(q))"},
        GrammarCase{"historically O p", "historically(next(p))"}),
    case_name);

// An operand with the same operator as its parent is merged into the parent's list, and duplicates
// stay: "a & (b & a)" becomes and(a,a,b). Constants sort before names, and names before operator
// nodes, so "~p & true & q & false" gives and(true,false,q,not(p)) although p was read first.
INSTANTIATE_TEST_SUITE_P(
    NodesAndLists, GrammarTest,
    ::testing::Values(GrammarCase{"true", "true"}, GrammarCase{"FALSE.", "false"},
                      GrammarCase{"((( p )))", "p"}, GrammarCase{"[[p]]", "p"},
                      GrammarCase{"p & p", "and(p,p)"}, GrammarCase{"(p & q) & r", "and(p,q,r)"},
                      GrammarCase{"p & (q & r)", "and(p,q,r)"},
                      GrammarCase{"a & (b & a)", "and(a,a,b)"},
                      GrammarCase{"(b | c) | (a | b)", "or(b,b,c,a)"},
                      GrammarCase{"p & (q | r)", "and(p,or(q,r))"},
                      GrammarCase{"~p & true & q & false", "and(true,false,q,not(p))"},
                      GrammarCase{"P | p", "or(p,p)"}),
    case_name);

using Grammar = RunStateTest;

TEST_F(Grammar, NamesAreNumberedInOrderOfFirstAppearance) {
  // Q is read as q, which makes two occurrences of one proposition.
  parse_formula("q & (p | Q) & true");
  // The first name, q, gets number 3 and p gets 4, so numprops ends one above the last number
  // given. The constant true uses its own fixed index and takes no number from the names.
  EXPECT_EQ(numprops, 5u);
  EXPECT_EQ(find_prop(3)->occurrences, 2u);
  EXPECT_STREQ(find_prop(3)->name, "q");
  EXPECT_EQ(find_prop(4)->occurrences, 1u);
  EXPECT_STREQ(find_prop(4)->name, "p");
  EXPECT_EQ(find_prop(TRUE_INDEX)->occurrences, 1u);
  // A constant has an entry only once it has been read, and false does not occur in this formula.
  EXPECT_EQ(find_prop(FALSE_INDEX), nullptr);
  root = release_tree(root);
}

// Command-line runs: the exact streams and status for inputs that exercise
// the reader. "-ppi_only" keeps later stages out of the way.
class ReaderCliTest : public CliCaseTest {};

// Both tables of this suite run through this one body, the syntax errors and the unexpected
// characters alike.
TEST_P(ReaderCliTest, ExactStreams) { expect_case(GetParam()); }

// A syntax error is placed just after the token that caused it: in "a & & b" the second "&" is the
// fifth byte, so the column is 6. The end of input has no width, and "(a" fails at column 3. A
// weak next is reported once its operand is complete, so of two nested ones the inner comes first:
// column 19, just after p. The input with a NUL byte is built with its length, 5, since a plain
// literal would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderCliTest,
    ::testing::Values(
        reads_formula("", "", syntax_error("unexpected $end", 1, 1)),
        reads_formula("", "   ", syntax_error("unexpected $end", 1, 4)),
        reads_formula("", "\n", syntax_error("unexpected $end", 2, 1)),
        reads_formula("", " . /* c */ . % x", syntax_error("unexpected $end", 1, 12)),
        reads_formula("", "a b", NAME_ERROR),
        reads_formula("", "a, b", syntax_error("unexpected TCOMMA, expecting $end", 1, 3)),
        reads_formula("", "a &", syntax_error("unexpected $end", 1, 4)),
        reads_formula("", "(a", syntax_error("unexpected $end", 1, 3)),
        reads_formula("", "a)", syntax_error("unexpected RIGHT_BRACKET, expecting $end", 1, 3)),
        reads_formula("", "(a b)", syntax_error("unexpected NAME", 1, 5)),
        reads_formula("", "(a ,", syntax_error("unexpected TCOMMA", 1, 5)),
        reads_formula("", "a & & b", syntax_error("unexpected TAND", 1, 6)),
        reads_formula("", "p & q r", syntax_error("unexpected NAME, expecting $end", 1, 8)),
        reads_formula("", "p-->q", syntax_error("unexpected TNOT, expecting $end", 1, 3)),
        reads_formula("", "-->q", syntax_error("unexpected TIMPLY", 1, 4)),
        reads_formula("", std::string("p \0 q", 5), unexpected_character("\\x00", 1, 4)),
        reads_formula("", "[ ]", syntax_error("unexpected RIGHT_BRACKET", 1, 4)),
        reads_formula("", "o p", NAME_ERROR),
        reads_formula("", "p u q", NAME_ERROR),
        reads_formula("", "a$b", NAME_ERROR),
        reads_formula("", "a /* x */ & b // c\n&", syntax_error("unexpected $end", 2, 2)),
        reads_formula("", "p &\r\n\tq q", syntax_error("unexpected NAME, expecting $end", 2, 5)),
        reads_formula("", "p &\r\r\n\n\tq q",
                      syntax_error("unexpected NAME, expecting $end", 4, 5)),
        reads_formula("", "p U q. // trailing", ""),
        reads_formula("", "AlWaYs (p V q) v O r W s", ""),
        reads_formula("", "p /* unterminated", ""),
        reads_formula("", "p /* \xC2\xAC \x80 */ // \xFF", ""),
        // Weak next is read only over finite traces.
        reads_formula("", "p & wnext q", weak_next_error(1, 12)),
        reads_formula("", "wnext (q | wnext p) U r", weak_next_error(1, 19))),
    case_name);

// A character outside the syntax stops the reader where it stands: it is
// shown as itself when printable, else byte by byte, and the column is the
// one just after it, counting bytes.
INSTANTIATE_TEST_SUITE_P(
    UnexpectedCharacters, ReaderCliTest,
    ::testing::Values(
        reads_formula("", "a # b", unexpected_character("#", 1, 4)),
        reads_formula("", "_p & 1p", unexpected_character("_", 1, 2)),
        reads_formula("", "p & 1p", unexpected_character("1", 1, 6)),
        reads_formula("", "a /* /* */ & b */", unexpected_character("*", 1, 13)),
        reads_formula("", "p ; q", unexpected_character(";", 1, 4)),
        reads_formula("", "p :", unexpected_character(":", 1, 4)),
        reads_formula("", "'p'", unexpected_character("'", 1, 2)),
        reads_formula("", "p\n\\q", unexpected_character("\\", 2, 2)),
        reads_formula("", "p < q", unexpected_character("<", 1, 4)),
        reads_formula("", "p\x01", unexpected_character("\\x01", 1, 3)),
        reads_formula("", "p \x7F", unexpected_character("\\x7F", 1, 4)),
        reads_formula("",
                      "\xC2\xAC"
                      "p & p",
                      unexpected_character("\\xC2\\xAC", 1, 3)),
        reads_formula("", "[] \xE2\x96\xA1 p", unexpected_character("\\xE2\\x96\\xA1", 1, 7)),
        reads_formula("", "caf\xC3\xA9", unexpected_character("\\xC3\\xA9", 1, 6)),
        reads_formula("", "\xF0\x9D\x94\xBD", unexpected_character("\\xF0\\x9D\\x94\\xBD", 1, 5)),
        reads_formula("", "p \x80\xFF", unexpected_character("\\x80", 1, 4)),
        reads_formula("", "p \xC3(q)", unexpected_character("\\xC3", 1, 4)),
        reads_formula("", "p &\r\nq \xFF", unexpected_character("\\xFF", 2, 4))),
    case_name);

// Nesting depth is limited by memory only: a million levels parse and go
// through every stage into a clause set.
class DeepNestingTest : public CliCaseTest {};

// The clause sets are too large to spell out, so only their opening and closing text is compared;
// the point is that the run ends normally.
TEST_P(DeepNestingTest, MillionLevelsRunToTheEnd) {
  const CliResult result = run_cli(GetParam().run);
  expect_run(result, {});
  EXPECT_EQ(result.file.substr(0, 5), "and([");
  EXPECT_EQ(result.file.substr(result.file.size() - 3), "]).");
}

// Code that recursed once per level would need 16 MB of stack at only 16 bytes a call, more than
// the 8 MB that is usual on Linux. Every pass over a tree therefore has to do without such
// recursion.
constexpr int MILLION = 1000000;

// Brackets leave no nodes, so they load the parser alone, while the other three build trees a
// million levels deep. Implications group to the right, so the parser must hold all of them before
// it can finish the first. The blank in "O " is needed, as "OO" would be read as a name. The
// formulas go through a file because Linux limits a single argument to 128 KB.
INSTANTIATE_TEST_SUITE_P(
    ReaderCli, DeepNestingTest,
    ::testing::Values(
        CliCase{"Brackets",
                {{"-i", "@in", "-o", "@out"},
                 "",
                 repeated("(", MILLION) + "p" + repeated(")", MILLION)}},
        CliCase{"Negations", {{"-i", "@in", "-o", "@out"}, "", repeated("~", MILLION) + "p"}},
        CliCase{"Nexts", {{"-i", "@in", "-o", "@out"}, "", repeated("O ", MILLION) + "p"}},
        CliCase{"Implications",
                {{"-i", "@in", "-o", "@out"}, "", repeated("p -> ", MILLION) + "p"}}),
    case_name);

}  // namespace
