/*
 * Builds the exact texts that tests compare with the translator's output. The error helpers nest:
 * unexpected_character wraps syntax_error, which wraps reader_error, so the position suffix and
 * the surrounding newlines are set in one place.
 */
#include "expected_texts.h"

std::string reader_error(const std::string &message, int line, int column) {
  return "\n Error: " + message + ", line " + std::to_string(line) + ", column " +
         std::to_string(column) + "\n";
}

std::string syntax_error(const std::string &message, int line, int column) {
  return reader_error("syntax error, " + message, line, column);
}

std::string unexpected_character(const std::string &shown, int line, int column) {
  return syntax_error("unexpected character '" + shown + "'", line, column);
}

std::string weak_next_error(int line, int column) {
  return reader_error("weak next needs -finite", line, column);
}

std::string finished(const std::string &stage) { return "\n Finished " + stage; }

std::string statistics(const statistics_counts &counts) {
  std::string text = "\n\n Statistics:\n";
  text += "\n Number of propositional symbols (original): " + std::to_string(counts.original);
  text += "\n Number of propositional symbols (after simplification): " + std::to_string(counts.after);
  // Zero still prints the line; the default of -1 leaves it out.
  if (counts.renamed >= 0)
    text += "\n Number of propositional symbols (introduced by renaming) " + std::to_string(counts.renamed);
  text += "\n Number of simplification steps: " + std::to_string(counts.steps);
  text += "\n Occurrences of pure literals removed by early PLE: " + std::to_string(counts.pure) + "\n";
  return text;
}

std::string repeated(const std::string &piece, int times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}
