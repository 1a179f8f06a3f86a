/*
 * Formats numbers, padding and the date with to_chars, to_string and fixed English name tables,
 * padding with spaces and never truncating.
 */
#include "Format.h"

#include <charconv>
#include <cmath>

namespace lattix::fmt {

std::string fixed(double x, int width, int precision)
{
    // Large enough for the largest double in fixed notation, which has 309 integer digits, with
    // room left for a modest precision.
    char buf[400];
    std::string s;
    // NaN and infinities are spelled out directly, with inf signed.
    if (std::isnan(x)) {
        s = "nan";
    } else if (std::isinf(x)) {
        s = x < 0 ? "-inf" : "inf";
    } else {
        auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, precision);
        s.assign(buf, res.ptr);
    }
    return right(s, width);
}

std::string integer(long long x, int width)
{
    return right(std::to_string(x), width);
}

std::string left(const std::string& s, int width)
{
    // Widths of zero or less pad nothing.
    if (static_cast<int>(s.size()) >= width) return s;
    return s + std::string(static_cast<size_t>(width) - s.size(), ' ');
}

std::string right(const std::string& s, int width)
{
    if (static_cast<int>(s.size()) >= width) return s;
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string dateLine(std::time_t t)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    // The modulo keeps the table lookups in range; the day is space-padded to two places.
    std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d", days[tm.tm_wday % 7], months[tm.tm_mon % 12],
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return buf;
}

} // namespace lattix::fmt
