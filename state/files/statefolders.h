// SPDX-License-Identifier: GPL-3.0-or-later
// Where players keep their emulators' states on Windows, where the folders are not hidden ones
// of the home: RetroArch's beside retroarch.exe or in the roaming application data, Mednafen's
// mcs in MEDNAFEN_HOME. The Load dialog opens in the first that exists until a state was loaded;
// the running game reads retroarch.cfg from the same RetroArch folders.
#pragma once

#include <QDir>
#include <QStringList>

namespace duskvale {

// RetroArch for Windows keeps retroarch.cfg and its states folder beside retroarch.exe (in the
// folders its installer and Steam use; a portable copy is wherever it was unpacked) or in
// %APPDATA%\RetroArch.
inline QStringList WindowsRetroArchFolders() {
    QStringList folders;
    const auto add = [&](const QString& base, QLatin1String below) {
        if (!base.isEmpty()) folders << QDir::fromNativeSeparators(base) + below;
    };
    const QString drive = qEnvironmentVariable("SystemDrive", QStringLiteral("C:"));
    add(drive, QLatin1String("/RetroArch-Win64"));
    add(drive, QLatin1String("/RetroArch"));
    add(qEnvironmentVariable("ProgramFiles"), QLatin1String("/RetroArch"));
    add(qEnvironmentVariable("ProgramFiles(x86)"), QLatin1String("/Steam/steamapps/common/RetroArch"));
    add(qEnvironmentVariable("APPDATA"), QLatin1String("/RetroArch"));
    return folders;
}

// The folders where the Load dialog first opens, the first that exists counting: on Windows
// RetroArch's states folders and Mednafen's; elsewhere none, the dialog opening where Qt's
// does.
inline QStringList UsualStateFolders() {
    QStringList folders;
#ifdef Q_OS_WIN
    for (const QString& folder : WindowsRetroArchFolders()) folders << folder + QStringLiteral("/states");
    const QString mednafen = qEnvironmentVariable("MEDNAFEN_HOME");
    if (!mednafen.isEmpty()) folders << QDir::fromNativeSeparators(mednafen) + QStringLiteral("/mcs");
#endif
    return folders;
}

}  // namespace duskvale
