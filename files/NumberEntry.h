// A number typed into a field of a dialog or given on the command line.
#pragma once

#include "model/ost2_Types.h"

#include <QString>
#include <QValidator>
#include <optional>

namespace numentry {

// Whether "," counts as the decimal point beside "." (the fields whose values also come from
// pasted or imported tables take it).
enum class TComma { Refused, Accepted };

// The whole text, blanks around it ignored, as one finite decimal number read to the full 80 bits
// ("inf", "nan", hex forms and values beyond the extended range are not numbers); nothing for
// anything else, so that each field can fall back to its own default.
std::optional<Extended> Read(const QString& text, TComma comma = TComma::Refused);
bool ReadNumber(const QString& text, Extended& value, TComma comma = TComma::Refused);

// What a field validator makes of a text: a number, the start of one ("", "-", "1e", "2."), or
// neither.
QValidator::State Check(const QString& text, TComma comma = TComma::Refused);

// The validator of the numeric fields: it takes exactly what Read takes, independent of the
// user's locale, and lets the user type through the incomplete forms on the way.
class TValidator : public QValidator {
public:
    explicit TValidator(QObject* parent, TComma comma = TComma::Refused)
        : QValidator(parent), comma_(comma) {}
    State validate(QString& text, int&) const override { return Check(text, comma_); }

private:
    TComma comma_;
};

} // namespace numentry
