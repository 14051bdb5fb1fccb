#include "files/DateForms.h"

// Month names are read in English whatever the program's locale.
#define ONLY_C_LOCALE 1
#include <date/date.h>

#include <cmath>
#include <istream>
#include <streambuf>

namespace dateforms {

namespace {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// 1 .. maxDigits digits (exactly maxDigits when exact).
bool ReadDigits(const char*& p, const char* end, int maxDigits, bool exact, int& out) {
    int count = 0;
    out = 0;
    while (p != end && IsDigit(*p) && count < maxDigits) {
        out = out * 10 + (*p - '0');
        ++p;
        ++count;
    }
    return exact ? count == maxDigits : count > 0;
}

// A stream over a range of characters in place, which tells how far the parser read.
class TRangeBuffer : public std::streambuf {
public:
    TRangeBuffer(const char* begin, const char* end) {
        char* b = const_cast<char*>(begin); // only read
        setg(b, b, const_cast<char*>(end));
    }
    const char* Position() const { return gptr(); }
};

// The date in [begin, end) by a format, with an optional time after a blank or "T".
bool ParseWith(const char* format, const char* begin, const char* end, date::year_month_day& date,
               Extended& dayFraction) {
    TRangeBuffer buffer(begin, end);
    std::istream stream(&buffer);
    stream >> date::parse(format, date);
    // Years of fewer digits would read fractions such as 1/2/3 as dates.
    if (stream.fail() || !date.ok() || int(date.year()) < 1000) return false;
    const char* p = buffer.Position();
    dayFraction = 0;
    if (p != end && (*p == ' ' || *p == 'T')) {
        ++p;
        if (!ReadTimeOfDay(p, end, dayFraction)) return false;
    }
    return p == end;
}

} // namespace

bool ReadTimeOfDay(const char*& p, const char* end, Extended& dayFraction) {
    int hour = 0, minute = 0, second = 0;
    if (!ReadDigits(p, end, 2, false, hour) || p == end || *p != ':') return false;
    ++p;
    if (!ReadDigits(p, end, 2, true, minute)) return false;
    Extended seconds = 0;
    if (p != end && *p == ':') {
        ++p;
        if (!ReadDigits(p, end, 2, true, second)) return false;
        seconds = second;
        if (p != end && (*p == '.' || *p == ',')) {
            ++p;
            Extended scale = 0.1L;
            if (p == end || !IsDigit(*p)) return false;
            for (; p != end && IsDigit(*p); ++p, scale /= 10)
                seconds += (*p - '0') * scale;
        }
    }
    if (hour > 23 || minute > 59 || second > 60) return false;
    dayFraction = (hour * 3600 + minute * 60 + seconds) / 86400;
    return true;
}

Extended Days(int year, unsigned month, unsigned day, Extended dayFraction) {
    const date::sys_days since1970{date::year{year} / date::month{month} / date::day{day}};
    const int64_t whole = int64_t(since1970.time_since_epoch().count()) + 25569;
    return whole >= 0 ? Extended(whole) + dayFraction : Extended(whole) - dayFraction;
}

bool Parse(const char* begin, const char* end, Extended& days, unsigned* slashFit) {
    if (slashFit) *slashFit = kNotSlashed;
    if (begin == end) return false;
    // Two-digit years before four: "%y" leaves the last digits of 2003 unread and fails.
    static constexpr const char* kForms[] = {"%d-%b-%y", "%d-%b-%Y", "%b %d %Y", "%b %d, %Y", "%Y/%m/%d"};
    date::year_month_day date;
    Extended fraction = 0;
    for (const char* form : kForms)
        if (ParseWith(form, begin, end, date, fraction)) {
            days = Days(int(date.year()), unsigned(date.month()), unsigned(date.day()), fraction);
            return true;
        }
    date::year_month_day dayFirst;
    Extended dayFirstFraction = 0;
    const bool monthFirstFits = ParseWith("%m/%d/%Y", begin, end, date, fraction);
    const bool dayFirstFits = ParseWith("%d/%m/%Y", begin, end, dayFirst, dayFirstFraction);
    if (!monthFirstFits && !dayFirstFits) return false;
    if (slashFit)
        *slashFit =
            (monthFirstFits ? unsigned(kMonthFirstFits) : 0u) | (dayFirstFits ? unsigned(kDayFirstFits) : 0u);
    if (!monthFirstFits) {
        date = dayFirst;
        fraction = dayFirstFraction;
    }
    days = Days(int(date.year()), unsigned(date.month()), unsigned(date.day()), fraction);
    return true;
}

Extended AsDayFirst(Extended days) {
    const Extended whole = days >= 0 ? std::floor(days) : std::ceil(days);
    const Extended fraction = std::fabs(days - whole);
    const date::year_month_day date{date::sys_days{date::days{int64_t(whole) - 25569}}};
    if (unsigned(date.day()) > 12) return days;
    return Days(int(date.year()), unsigned(date.day()), unsigned(date.month()), fraction);
}

} // namespace dateforms
