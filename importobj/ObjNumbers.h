// The numbers of OBJ statements: coordinates, correctly rounded to float (as strtof rounds),
// and the corner indices of faces. Words are read as OBJ files have long been read: a word
// gives the number at its start ("1.5abc" is 1.5, "+2" is 2, ".5" and "5." are numbers), a
// word that starts with no number gives the statement's default.
#pragma once

namespace trivert {

// The number at the start of the word at `p` (up to a space or tab, or `end`), moving `p` to
// the word's end; `fallback` when the word starts with no number ("nan" and "inf" included;
// an 'e' needs digits after it) or its exponent runs past nine digits.
float ParseObjReal(const char*& p, const char* end, float fallback);

// The integer at `p` as atoi reads it (white space, a sign, digits; 0 when there are none, a
// value past the range of a 64-bit long cut to int), moving `p` past its sign and digits when
// no white space came first.
int ParseObjIndex(const char*& p, const char* end);

}  // namespace trivert
