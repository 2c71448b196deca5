// SPDX-License-Identifier: GPL-3.0-or-later
// The number reader walks the text once, character by character (a character outside the Basic
// Multilingual Plane counts as one), skipping blanks, tabs and line feeds, and gathers the
// significant digits, each decimal digit of any script as its value in ASCII, and a decimal
// exponent; only that normalised form goes to Qt's C-locale conversion, so the user's locale and
// C's words for infinities never reach it.
#include "number.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace duskvale {
namespace {

bool IsSkipped(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n'; }
bool IsDigit(char32_t c) { return QChar::isDigit(c) && QChar::digitValue(c) >= 0; }
int DigitValue(char32_t c) { return QChar::digitValue(c); }

// Enough significant digits to round any decimal correctly to a double; the rest only count
// as "something non-zero follows".
constexpr qsizetype kKeptDigits = 780;
constexpr qint64 kExponentCap = 1'000'000;

class Cursor {
public:
    explicit Cursor(QStringView text) : text_(text) { skip(); }
    bool atEnd() const { return at_ >= text_.size(); }
    char32_t peek() const {
        if (atEnd()) return 0;
        const QChar c = text_[at_];
        if (c.isHighSurrogate() && at_ + 1 < text_.size() && text_[at_ + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(c, text_[at_ + 1]);
        return c.unicode();
    }
    void next() {
        at_ += QChar::requiresSurrogates(peek()) ? 2 : 1;
        skip();
    }
    qsizetype mark() const { return at_; }
    void reset(qsizetype mark) { at_ = mark; }

private:
    void skip() {
        while (!atEnd() && IsSkipped(text_[at_].unicode())) ++at_;
    }
    QStringView text_;
    qsizetype at_ = 0;
};

struct Reading {
    double value = 0.0;
    bool whole = false;  // the number is the whole text
};

// Whether a sign stands at the cursor and is a minus; the cursor passes it.
bool ReadSign(Cursor& in) {
    if (in.peek() != U'+' && in.peek() != U'-') return false;
    const bool negative = in.peek() == U'-';
    in.next();
    return negative;
}

// The digits of a number, before its exponent.
struct Mantissa {
    QByteArray digits;  // significant digits, leading zeros dropped
    bool droppedNonZero = false;  // a non-zero digit beyond the kept ones
    bool sawDigit = false;
    qint64 pointAt = 0;  // decimal exponent of the digits' leading position

    // A leading zero only moves the point; a digit beyond the kept ones only counts as
    // something non-zero that follows.
    void add(int value, bool afterPoint) {
        sawDigit = true;
        if (digits.isEmpty() && value == 0) {
            if (afterPoint) --pointAt;
            return;
        }
        if (digits.size() < kKeptDigits) {
            digits.append(char('0' + value));
        } else {
            droppedNonZero = droppedNonZero || value != 0;
        }
        if (!afterPoint) ++pointAt;
    }
};

// Digits with at most one period among them.
Mantissa ReadMantissa(Cursor& in) {
    Mantissa mantissa;
    bool sawPoint = false;
    while (true) {
        const char32_t c = in.peek();
        if (IsDigit(c)) {
            mantissa.add(DigitValue(c), sawPoint);
        } else if (c == U'.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
        in.next();
    }
    return mantissa;
}

// The exponent at the cursor, or 0 where none stands there; an "e" without digits after it is
// no part of the number, and the cursor stays before it.
qint64 ReadExponent(Cursor& in) {
    if (in.peek() != U'e' && in.peek() != U'E') return 0;
    const qsizetype beforeExponent = in.mark();
    in.next();
    const bool negative = ReadSign(in);
    if (!IsDigit(in.peek())) {
        in.reset(beforeExponent);
        return 0;
    }
    qint64 exponent = 0;
    while (IsDigit(in.peek())) {
        exponent = std::min(exponent * 10 + DigitValue(in.peek()), kExponentCap);
        in.next();
    }
    return negative ? -exponent : exponent;
}

// The double nearest to the digits read, an infinity of its sign beyond the largest.
double ValueOf(Mantissa mantissa, bool negative) {
    const double zero = negative ? -0.0 : 0.0;
    if (mantissa.digits.isEmpty()) return zero;
    const double infinity = negative ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    const qint64 pointAt = mantissa.pointAt;
    if (pointAt > 400) return infinity;
    if (pointAt < -400) return zero;

    if (mantissa.droppedNonZero) mantissa.digits.append('1');
    const QByteArray normalised =
        (negative ? "-0." : "0.") + mantissa.digits + 'e' + QByteArray::number(pointAt);
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (ok && std::isfinite(value)) return value;
    return pointAt > 0 ? infinity : zero;
}

Reading Read(QStringView text) {
    Cursor in(text);
    const bool negative = ReadSign(in);
    Mantissa mantissa = ReadMantissa(in);
    if (!mantissa.sawDigit) return {};
    mantissa.pointAt += ReadExponent(in);
    const bool whole = in.atEnd();
    return {ValueOf(std::move(mantissa), negative), whole};
}

}  // namespace

double ReadNumber(QStringView text) { return Read(text).value; }

bool IsNumber(QStringView text) { return Read(text).whole; }

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5) return below + 1.0;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

std::optional<std::uint8_t> NumberToByte(double value) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= 0.0 && rounded <= 255.0)) return std::nullopt;
    return static_cast<std::uint8_t>(rounded);
}

QString ByteToText(Field field, std::uint8_t byte) {
    // Every text a byte can show, made once and shared.
    static const std::array<QString, 257> kTexts = [] {
        std::array<QString, 257> texts;
        for (int i = 0; i < 257; ++i) texts[std::size_t(i)] = QString::number(i);
        return texts;
    }();
    return kTexts[std::size_t(ShownNumber(field, byte))];
}

int ShownNumber(Field field, std::uint8_t byte) { return byte + Spec(field).shownAbove; }

std::optional<std::uint8_t> TextToByte(Field field, QStringView text) {
    const Reading reading = Read(text);
    if (!reading.whole) return std::nullopt;
    double value = RoundHalfEven(reading.value);
    value -= Spec(field).shownAbove;
    return NumberToByte(value);
}

int SmallestStored(Field field) { return ShownNumber(field, 0); }

int LargestStored(Field field) { return Spec(field).limit; }

}  // namespace duskvale
