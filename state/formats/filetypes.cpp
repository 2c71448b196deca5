// SPDX-License-Identifier: GPL-3.0-or-later
// A name's range of digits, "[0-9]", read into its first and last spelling and every one between.
#include "filetypes.h"

#include <optional>

namespace duskvale {

namespace {

// Where the range stands: the index of its '[' and its two digits; nullopt without one.
struct Range {
    qsizetype at;
    QChar from;
    QChar to;
};

std::optional<Range> RangeIn(const QString& name) {
    const qsizetype at = name.indexOf(u'[');
    if (at < 0 || name.size() < at + 5 || name[at + 2] != u'-' || name[at + 4] != u']')
        return std::nullopt;
    return Range{at, name[at + 1], name[at + 3]};
}

QString Spelled(const QString& name, const Range& range, QChar digit) {
    return name.left(range.at) + digit + name.mid(range.at + 5);
}

}  // namespace

QStringList OfferedPatterns(const FileType& type) {
    return type.offered.isEmpty() ? type.names : type.offered;
}

NameEnds EndsOf(const QString& name) {
    const std::optional<Range> range = RangeIn(name);
    if (!range) return {name, name};
    return {Spelled(name, *range, range->from), Spelled(name, *range, range->to)};
}

QStringList SpellingsOf(const QString& name) {
    const std::optional<Range> range = RangeIn(name);
    if (!range) return {name};
    QStringList spellings;
    for (char16_t digit = range->from.unicode(); digit <= range->to.unicode(); ++digit)
        spellings << Spelled(name, *range, QChar(digit));
    return spellings;
}

}  // namespace duskvale
