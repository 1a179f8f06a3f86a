#pragma once
// Text formatting for the listing and progress lines that does not depend on
// the process locale: a host program that set a Danish locale must still get
// decimal points and English day names.
#include <cstdio>
#include <ctime>
#include <string>

namespace lattix::fmt {

// Fixed-point, right-aligned in at least `width` characters ("%W.Pf").
std::string fixed(double x, int width, int precision);
// Decimal integer right-aligned in `width` ("%Wd"); width 0 for none.
std::string integer(long long x, int width = 0);
// Left-aligned in `width` ("%-Ws").
std::string left(const std::string& s, int width);
std::string right(const std::string& s, int width);
// "Www Mmm dd hh:mm:ss yyyy" of the local time.
std::string dateLine(std::time_t t);

} // namespace lattix::fmt
