// Small text helpers shared by the command interpreter and the readers.
#ifndef TREVLIN_UTIL_H
#define TREVLIN_UTIL_H

#include <cstdio>
#include <string>

#include "common.h"

// Splits a line into words: blanks and semicolons separate, double quotes
// group (and are dropped), an unterminated quote runs to the end.
string_vector tokenize(const std::string& text);

// Reads one line of any length without its line end; false at end of input.
bool read_line(FILE* stream, std::string& line);

std::string to_upper(std::string s);

// Whether every character is a decimal digit (true for the empty text).
bool all_digits(const std::string& s);

#endif
