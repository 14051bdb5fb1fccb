// The date forms of delimited text beyond ISO and the dotted day-first form: month names
// (19-Sep-03, 19-Sep-2003, Sep 19 2003), year first with slashes (2003/09/19) and the slashed
// forms whose order of day and month only the whole column tells (09/19/2003, 19/09/2003), each
// with an optional time of day.
#pragma once

#include "model/ost2_Types.h"

namespace dateforms {

// Which orders a slashed day and month allow: 01/02/2003 both, 13/02/2003 only day first.
enum TSlashFit : unsigned { kNotSlashed = 0, kMonthFirstFits = 1, kDayFirstFits = 2 };

// H:MM[:SS[.fraction]] at p as a fraction of a day; p moves past it.
bool ReadTimeOfDay(const char*& p, const char* end, Extended& dayFraction);

// Days since 30 December 1899 (the fraction the time of day). A slashed date is read month first
// when that fits, else day first; slashFit (when given) receives the orders it allows.
bool Parse(const char* begin, const char* end, Extended& days, unsigned* slashFit = nullptr);

// A date read month first written day first: day and month swap when the day could be a month.
Extended AsDayFirst(Extended days);

// Whole days and the day's fraction from a year, month and day and a time (the fraction counts
// forward from midnight also before 30 December 1899).
Extended Days(int year, unsigned month, unsigned day, Extended dayFraction);

} // namespace dateforms
