// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the files that the system's FileAccess makes beside a state, the same on every
// platform: ".NAME.duskvale-XXXXXXXX.part", NAME shortened in its middle where it must be; and
// the steps around each platform's own calls that are the same on both.
#include "state/files/fileaccess.h"
#include "state/files/filelog.h"
#include "state/files/nativefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace duskvale {
namespace {

// A name's length as the file system's limit counts it.
qsizetype NameLength(const QString& name) {
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

}  // namespace

QString LeftoverPattern() {
    using Shape = NewFileName;
    return QStringLiteral("^%1.*%2[0-9a-f]{%3}%4$")
        .arg(QRegularExpression::escape(Shape::kBefore), QRegularExpression::escape(Shape::kMark))
        .arg(Shape::kDigits)
        .arg(QRegularExpression::escape(Shape::kEnding));
}

QString BesideName(const QString& path) {
    const QFileInfo info(path);
    QString name = info.fileName();
    constexpr qsizetype kNameMax = 255;
    constexpr qsizetype kAdded = NewFileName::kAdded;
    if (NameLength(name) > kNameMax - kAdded) {
        const qsizetype half = name.size() / 2;
        QString head = name.left(half);
        QString tail = name.mid(half);
        while (NameLength(head + u'~' + tail) > kNameMax - kAdded) {
            if (head.size() > tail.size())
                head.chop(head.size() > 1 && head.back().isLowSurrogate() ? 2 : 1);
            else
                tail.remove(0, tail.size() > 1 && tail.front().isHighSurrogate() ? 2 : 1);
        }
        name = head + u'~' + tail;
    }
    return info.dir().filePath(
        NewFileName::kBefore + name + NewFileName::kMark +
        QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), NewFileName::kDigits, 16,
                                 QLatin1Char('0')) +
        NewFileName::kEnding);
}

FileResult<FileAccess::NewFile> MakeBeside(const QString& path,
                                           const std::function<OpenedFile(const QString&)>& make) {
    FileError taken = Failure("create", {}, FileError::Is::Exists);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = BesideName(path);
        OpenedFile made = make(candidate);
        if (made) return FileAccess::NewFile{std::move(*made), candidate};
        if (made.problem().is != FileError::Is::Exists) return made.problem();
        taken = made.problem();
    }
    return taken;
}

OpenedFile RegularForWriting(std::unique_ptr<OpenFile> file, FileAccess::Mode mode) {
    if (mode == FileAccess::Mode::ReadWrite) {
        const FileResult<FileStatus> status = file->status();
        if (!status) qCDebug(lcFiles) << "Opened for writing, without status:" << status.problem();
        if (!status || !status->regular)
            return Failure("status", QStringLiteral("It is not a regular file."));
    }
    return OpenedFile(std::move(file));
}

}  // namespace duskvale
