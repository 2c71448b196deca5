// SPDX-License-Identifier: GPL-3.0-or-later
// The number reader walks the text once, skipping blanks, tabs and line feeds, and gathers the
// significant digits and a decimal exponent; only that normalised form goes to Qt's C-locale
// conversion, so the user's locale and C's words for infinities never reach it.
#include "number.h"

#include <QByteArray>

#include <array>
#include <cmath>
#include <limits>

namespace duskvale {
namespace {

bool IsSkipped(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Enough significant digits to round any decimal correctly to a double; the rest only count
// as "something non-zero follows".
constexpr qsizetype kKeptDigits = 780;
constexpr qint64 kExponentCap = 1'000'000;

class Cursor {
public:
    explicit Cursor(QStringView text) : text_(text) { skip(); }
    bool atEnd() const { return at_ >= text_.size(); }
    QChar peek() const { return atEnd() ? QChar() : text_[at_]; }
    void next() {
        ++at_;
        skip();
    }
    qsizetype mark() const { return at_; }
    void reset(qsizetype mark) { at_ = mark; }

private:
    void skip() {
        while (!atEnd() && IsSkipped(text_[at_])) ++at_;
    }
    QStringView text_;
    qsizetype at_ = 0;
};

}  // namespace

double ReadNumber(QStringView text) {
    Cursor in(text);
    bool negative = false;
    if (in.peek() == u'+' || in.peek() == u'-') {
        negative = in.peek() == u'-';
        in.next();
    }

    QByteArray digits;  // significant digits, leading zeros dropped
    bool droppedNonZero = false;
    bool sawDigit = false;
    qint64 pointAt = 0;  // decimal exponent of the digits' leading position
    bool sawPoint = false;
    while (true) {
        const QChar c = in.peek();
        if (IsDigit(c)) {
            sawDigit = true;
            if (digits.isEmpty() && c == u'0') {
                if (sawPoint) --pointAt;
            } else if (digits.size() < kKeptDigits) {
                digits.append(char(c.unicode()));
                if (!sawPoint) ++pointAt;
            } else {
                droppedNonZero = droppedNonZero || c != u'0';
                if (!sawPoint) ++pointAt;
            }
        } else if (c == u'.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
        in.next();
    }
    if (!sawDigit) return 0.0;

    if (in.peek() == u'e' || in.peek() == u'E') {
        const qsizetype beforeExponent = in.mark();
        in.next();
        bool exponentNegative = false;
        if (in.peek() == u'+' || in.peek() == u'-') {
            exponentNegative = in.peek() == u'-';
            in.next();
        }
        if (IsDigit(in.peek())) {
            qint64 exponent = 0;
            while (IsDigit(in.peek())) {
                exponent = std::min(exponent * 10 + (in.peek().unicode() - u'0'), kExponentCap);
                in.next();
            }
            pointAt += exponentNegative ? -exponent : exponent;
        } else {
            in.reset(beforeExponent);
        }
    }

    const double zero = negative ? -0.0 : 0.0;
    if (digits.isEmpty()) return zero;
    const double infinity = negative ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    if (pointAt > 400) return infinity;
    if (pointAt < -400) return zero;

    if (droppedNonZero) digits.append('1');
    QByteArray normalised = (negative ? "-0." : "0.") + digits + 'e' + QByteArray::number(pointAt);
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (ok && std::isfinite(value)) return value;
    return pointAt > 0 ? infinity : zero;
}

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
    return kTexts[field == Field::Lives ? std::size_t(byte) + 1 : std::size_t(byte)];
}

std::optional<std::uint8_t> TextToByte(Field field, QStringView text) {
    double value = RoundHalfEven(ReadNumber(text));
    if (field == Field::Lives) value -= 1.0;
    return NumberToByte(value);
}

int SmallestStored(Field field) { return field == Field::Lives ? 1 : 0; }

int LargestStored(Field field) { return Spec(field).limit; }

}  // namespace duskvale
