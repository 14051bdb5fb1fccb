#include "files/NumberEntry.h"

#include "files/NumberParser.h"

namespace numentry {

namespace {
unsigned Flags(TComma comma) {
    return comma == TComma::Accepted ? numparse::kCommaIsPoint : numparse::kPointOnly;
}
} // namespace

std::optional<Extended> Read(const QString& text, TComma comma) {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* const end = bytes.constData() + bytes.size();
    const char* stop = nullptr;
    Extended value = 0;
    if (bytes.isEmpty() || !numparse::ParseExtended(bytes.constData(), end, value, &stop, Flags(comma)) ||
        stop != end)
        return std::nullopt;
    return value;
}

bool ReadNumber(const QString& text, Extended& value, TComma comma) {
    const std::optional<Extended> read = Read(text, comma);
    if (read) value = *read;
    return read.has_value();
}

QValidator::State Check(const QString& text, TComma comma) {
    if (Read(text, comma)) return QValidator::Acceptable;
    // A text that a digit (after an exponent sign, or after a mantissa's sign or point) would
    // complete is on its way to a number.
    for (const QString& digit : {QStringLiteral("0"), QStringLiteral("e0"), QStringLiteral("0e0")})
        if (Read(text + digit, comma)) return QValidator::Intermediate;
    return text.trimmed().isEmpty() ? QValidator::Intermediate : QValidator::Invalid;
}

} // namespace numentry
