// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the number reader against a plain reference of the same grammar (blanks, tabs
// and line feeds dropped first, every decimal digit of any script made its ASCII digit and
// every other character outside ASCII a stop, then the longest number at the start, converted
// by the C library), and the rounding against the C library's round-to-nearest-even. Any
// difference stops the run as a finding.
#include "state/number.h"

#include <QList>
#include <QString>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double Reference(const QString& text) {
    std::string kept;
    for (char32_t c : text.toUcs4()) {
        if (c == U' ' || c == U'\t' || c == U'\n') continue;
        if (QChar::isDigit(c) && QChar::digitValue(c) >= 0) {
            kept += char('0' + QChar::digitValue(c));
        } else {
            kept += c < 0x80 && c != 0 ? char(c) : '\x01';
        }
    }
    const auto at = [&](std::size_t i) {
        return i < kept.size() ? char16_t(kept[i]) : char16_t(0);
    };
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    std::size_t i = 0;
    if (at(i) == u'+' || at(i) == u'-') ++i;
    std::size_t digits = 0;
    while (digit(at(i))) ++i, ++digits;
    if (at(i) == u'.') {
        ++i;
        while (digit(at(i))) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    if (at(i) == u'e' || at(i) == u'E') {
        std::size_t j = i + 1;
        if (at(j) == u'+' || at(j) == u'-') ++j;
        if (digit(at(j))) {
            while (digit(at(j))) ++j;
            i = j;
        }
    }
    const std::string number = kept.substr(0, i);
    return std::strtod(number.c_str(), nullptr);
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double got = duskvale::ReadNumber(text);
    const double want = Reference(text);
    if (!Same(got, want)) {
        std::fprintf(stderr, "ReadNumber(\"%s\") = %.17g, reference %.17g\n", qPrintable(text), got,
                     want);
        std::abort();
    }
    if (std::isfinite(got)) {
        std::fesetround(FE_TONEAREST);
        const double rounded = duskvale::RoundHalfEven(got);
        if (rounded != std::nearbyint(got)) {
            std::fprintf(stderr, "RoundHalfEven(%.17g) = %.17g\n", got, rounded);
            std::abort();
        }
    }
    return 0;
}
