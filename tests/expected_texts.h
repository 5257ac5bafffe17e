// Texts the translator writes that several tests expect: its messages, the
// clause set of the smallest formula, and its reports.
#ifndef SEPNF_TESTS_EXPECTED_TEXTS_H
#define SEPNF_TESTS_EXPECTED_TEXTS_H

#include <cstdint>
#include <string>

// An error of the reader on standard error, at the line and column where
// the scanner stands; a syntax error, and the one an unexpected character
// makes, shown as the message shows it.
std::string reader_error(const std::string &message, int line, int column);
std::string syntax_error(const std::string &message, int line, int column);
std::string unexpected_character(const std::string &shown, int line, int column);
// The syntax error of a name where the formula has ended at column 4, as in
// "a b". Inline, so that a test file's own constants may be built from it.
inline const std::string NAME_ERROR = syntax_error("unexpected NAME, expecting $end", 1, 4);

// Weak next read without -finite, the token ending at that column.
std::string weak_next_error(int line, int column);

// The clause set of the formula p.
inline const std::string CLAUSES_OF_P = "and([always(or([p,not(nnv0)])),or([nnv0])]).";

// The closing line of a stage report.
std::string finished(const std::string &stage);
// The statistics block of a report at verbosity 3 or more; the line on
// renaming only where `renamed` is not negative.
struct statistics_counts {
  uint32_t original;
  uint32_t after = 0;
  int renamed = -1;
  uint32_t steps = 0;
  uint32_t pure = 0;
};
std::string statistics(const statistics_counts &counts);

// `piece` written `times` times in a row.
std::string repeated(const std::string &piece, int times);

#endif
