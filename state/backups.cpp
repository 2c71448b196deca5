// SPDX-License-Identifier: GPL-3.0-or-later
// A copy is written with QSaveFile, so that it is whole or not there, into the state's folder,
// which is made first with the note of the state's full name; then the copies beyond the newest
// twenty are removed, oldest first, by the order of their names, which begin with the time.
#include "backups.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace duskvale {

Backups::Backups(QString root) : root_(std::move(root)) {}

QString Backups::DefaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/duskvale-editor/backups");
}

Backups Backups::None() { return Backups(QString()); }

QString Backups::folderFor(const QString& path) const {
    const QByteArray full = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(full, QCryptographicHash::Sha256).toHex().left(16));
    return root_ + u'/' + QFileInfo(path).fileName().left(100) + u'-' + digest;
}

bool Backups::keep(const QString& path, const QByteArray& bytes, QString& where,
                   QString& error) const {
    if (root_.isEmpty()) return true;
    const QString folder = folderFor(path);
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder %1 could not be made.").arg(folder);
        return false;
    }
    QSaveFile source(folder + QStringLiteral("/source"));
    if (!QFileInfo::exists(source.fileName())) {
        if (!source.open(QIODevice::WriteOnly) ||
            source.write(QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n') < 0 ||
            !source.commit()) {
            error = source.errorString();
            return false;
        }
    }

    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz 'UTC'"));
    QString name = stamp + u' ' + QFileInfo(path).fileName().left(100);
    for (int n = 2; QFileInfo::exists(folder + u'/' + name); ++n)
        name = QStringLiteral("%1 (%2) %3")
                   .arg(stamp)
                   .arg(n)
                   .arg(QFileInfo(path).fileName().left(100));
    QSaveFile copy(folder + u'/' + name);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
        error = copy.errorString();
        return false;
    }
    where = copy.fileName();

    QStringList copies = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    copies.removeAll(QStringLiteral("source"));
    for (qsizetype i = 0; i + kKept < copies.size(); ++i) QFile::remove(folder + u'/' + copies[i]);
    return true;
}

}  // namespace duskvale
