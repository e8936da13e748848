// Small text helpers shared by the command interpreter and the readers.
#ifndef TREVLIN_UTIL_H
#define TREVLIN_UTIL_H

#include <cstdint>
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

// The number a command argument gives: a whole decimal number with an
// optional sign, from lo to hi.  Anything else throws the reason as text,
// "<what> is not a number" or "<what> is <lo> to <hi>", which the command
// interpreter reports as "Error (<reason>): <line>".
int64_t parse_number(const std::string& text, int64_t lo, int64_t hi, const std::string& what);

#endif
