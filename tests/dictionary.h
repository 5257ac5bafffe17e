// The fuzzing dictionary (afl-fuzz -x), made from the tables: every spelling
// of every operator and constant in every syntax, its brackets, comments,
// stops and blanks, and a few other tokens. fuzz/build.sh writes it to
// build-afl/tokens.dict.
#ifndef SEPNF_TESTS_DICTIONARY_H
#define SEPNF_TESTS_DICTIONARY_H

#include <string>

std::string fuzzing_dictionary();

#endif
