// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a file of the build from its template with the formats' own list of file types filled
// in: the line "@state files@" becomes the manual page's entries, one for each file type, and a
// line "@globs TYPE@" the glob patterns of the file type that the desktop's TYPE claims, each
// spelling of its names on a line of the same indent. Every other line is copied as it stands.
// Usage: filetypes TEMPLATE OUTPUT
#include "state/formats/filetypes.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <optional>

using duskvale::FileType;

namespace {

// The manual page's entry: the names in italics, ", " and " to " between them in roman.
QString ManualEntry(const FileType& type) {
    QStringList parts;
    for (const QString& name : type.names) {
        if (!parts.isEmpty()) parts << QStringLiteral("\", \"");
        const auto [first, last] = duskvale::EndsOf(name);
        parts << first;
        if (first != last) parts << QStringLiteral("\" to \"") << last;
    }
    const QString macro = parts.size() == 1 ? QStringLiteral(".I ") : QStringLiteral(".IR ");
    return QStringLiteral(".TP\n") + macro + parts.join(u' ') + u'\n' +
           QLatin1String(type.described) + u'\n';
}

// The glob lines of the file type that the desktop's type claims; nullopt for a type that
// claims none.
std::optional<QString> Globs(const QString& mimeType, const QString& indent) {
    for (const FileType* type : duskvale::FileTypes()) {
        if (!type->mimeType || mimeType != QLatin1String(type->mimeType)) continue;
        QString lines;
        for (const QString& name : type->names) {
            for (const QString& spelling : duskvale::SpellingsOf(name))
                lines += indent + QStringLiteral("<glob pattern=\"%1\"/>\n").arg(spelling);
        }
        return lines;
    }
    return std::nullopt;
}

// The line as the output has it, or nullopt for a token that names no file type.
std::optional<QString> Filled(const QString& line) {
    const QString token = line.trimmed();
    if (token == QLatin1String("@state files@")) {
        QString entries;
        for (const FileType* type : duskvale::FileTypes()) entries += ManualEntry(*type);
        return entries;
    }
    if (token.startsWith(QLatin1String("@globs ")) && token.endsWith(u'@'))
        return Globs(token.mid(7).chopped(1), line.left(line.indexOf(u'@')));
    return line + u'\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: filetypes TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    QFile in(QFile::decodeName(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "filetypes: %s: %s\n", qPrintable(in.fileName()),
                     qPrintable(in.errorString()));
        return 1;
    }
    QString text;
    QTextStream lines(&in);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        const std::optional<QString> filled = Filled(line);
        if (!filled) {
            std::fprintf(stderr, "filetypes: no file type for %s\n", qPrintable(line.trimmed()));
            return 1;
        }
        text += *filled;
    }
    QSaveFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "filetypes: %s: %s\n", qPrintable(out.fileName()),
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
