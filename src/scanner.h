// Shared by the scanners: included in the prologue of each, where flex's
// own names (yyin, yyleng) stand for those of the scanner's prefix.
#ifndef SEPNF_SCANNER_H
#define SEPNF_SCANNER_H

#include <cstdio>

// A scanner that cannot read its input or get buffer memory cannot go on:
// the generated fatal-error handler writes its message as one line on
// standard error and exits with this status.
#define YY_EXIT_FAILURE 2

// After each refill the scanner matches the token in progress again from its
// start. Reading as much as the buffer has room for, rather than a fixed
// block, lets the buffer double under a long name, so that the rescans add
// up to a multiple of the name's length instead of its square.
#define YY_READ_BUF_SIZE (1 << 30)

// A failed read names the input and the reason and ends the run.
#define YY_INPUT(buffer, result, size) (result) = read_input_block(yyin, buffer, size)

// Counts a token's columns and hands the token back.
#define COUNTED_TOKEN(token) \
  do {                       \
    numcolumns += yyleng;    \
    return token;            \
  } while (0)

// Reads a block of input; a failed read names the input and the reason and
// ends the run with status 2.
size_t read_input_block(FILE *stream, char *buffer, size_t size);
// Counts a line end: the next line, column 1.
void count_line_end();
// A character that no token, blank or comment accounts for ends the parse:
// reports it after counting its bytes as columns. Printable ASCII shows as
// itself, every other byte as a \xNN escape.
void report_unexpected_character(const char *text, size_t length);

#endif
