#include "files/DateForms.h"

// Month names are read in English whatever the program's locale.
#define ONLY_C_LOCALE 1
#include <date/date.h>

#include <algorithm>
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
    TRangeBuffer(const char* begin, const char* end)
        : begin_(const_cast<char*>(begin)), end_(const_cast<char*>(end)) {
        Rewind();
    }
    void Rewind() { setg(begin_, begin_, end_); } // only read
    const char* Position() const { return gptr(); }

private:
    char* begin_;
    char* end_;
};

// Which forms the text's start allows: a day and a month's name (19-Sep-03), a month's name first
// (Sep 19 2003), the year and slashes (2003/09/19), slashes after a day or month, or none. Text
// columns pass through here field by field, and the parser's streams cost.
enum class TShape { None, DayMonthName, MonthNameFirst, YearSlashed, Slashed };

TShape ShapeOf(const char* begin, const char* end) {
    if (end - begin < 8 || end - begin > 48) return TShape::None;
    if (IsDigit(*begin)) {
        const char* p = begin;
        while (p != end && IsDigit(*p) && p - begin < 4)
            ++p;
        if (p == end) return TShape::None;
        if (*p == '-' && p - begin <= 2) return TShape::DayMonthName;
        if (*p == '/') return p - begin == 4 ? TShape::YearSlashed : TShape::Slashed;
        return TShape::None;
    }
    static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    char prefix[3];
    for (int i = 0; i < 3; ++i)
        prefix[i] = char(begin[i] | 0x20); // ASCII letters in lower case
    for (const char* month : kMonths)
        if (std::equal(prefix, prefix + 3, month)) return TShape::MonthNameFirst;
    return TShape::None;
}

// The date in the buffer by a format, with an optional time after a blank or "T".
bool ParseWith(const char* format, TRangeBuffer& buffer, std::istream& stream, const char* end,
               date::year_month_day& date, Extended& dayFraction) {
    buffer.Rewind();
    stream.clear();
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
    const TShape shape = ShapeOf(begin, end);
    if (shape == TShape::None) return false;
    TRangeBuffer buffer(begin, end);
    std::istream stream(&buffer);
    date::year_month_day date;
    Extended fraction = 0;
    const auto take = [&] {
        days = Days(int(date.year()), unsigned(date.month()), unsigned(date.day()), fraction);
        return true;
    };
    switch (shape) {
    case TShape::DayMonthName: // two-digit years first: "%y" leaves the last digits of 2003 unread and fails
        for (const char* form : {"%d-%b-%y", "%d-%b-%Y"})
            if (ParseWith(form, buffer, stream, end, date, fraction)) return take();
        return false;
    case TShape::MonthNameFirst:
        for (const char* form : {"%b %d %Y", "%b %d, %Y"})
            if (ParseWith(form, buffer, stream, end, date, fraction)) return take();
        return false;
    case TShape::YearSlashed:
        return ParseWith("%Y/%m/%d", buffer, stream, end, date, fraction) && take();
    case TShape::Slashed:
    case TShape::None:
        break;
    }
    date::year_month_day dayFirst;
    Extended dayFirstFraction = 0;
    const bool monthFirstFits = ParseWith("%m/%d/%Y", buffer, stream, end, date, fraction);
    const bool dayFirstFits = ParseWith("%d/%m/%Y", buffer, stream, end, dayFirst, dayFirstFraction);
    if (!monthFirstFits && !dayFirstFits) return false;
    if (slashFit)
        *slashFit =
            (monthFirstFits ? unsigned(kMonthFirstFits) : 0u) | (dayFirstFits ? unsigned(kDayFirstFits) : 0u);
    if (!monthFirstFits) {
        date = dayFirst;
        fraction = dayFirstFraction;
    }
    return take();
}

Extended AsDayFirst(Extended days) {
    const Extended whole = days >= 0 ? std::floor(days) : std::ceil(days);
    const Extended fraction = std::fabs(days - whole);
    const date::year_month_day date{date::sys_days{date::days{int64_t(whole) - 25569}}};
    if (unsigned(date.day()) > 12) return days;
    return Days(int(date.year()), unsigned(date.day()), unsigned(date.month()), fraction);
}

} // namespace dateforms
