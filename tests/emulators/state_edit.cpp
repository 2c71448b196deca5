// SPDX-License-Identifier: GPL-3.0-or-later
// Edits a save state from the command line with the editor's own load and save code: Process
// loads the file into a headless stand-in for the window, the given fields are set on that
// view as the user would set them, Process saves, and a fresh Process loads the file again.
// What the view showed after the first load and after the second is printed; a load or save
// that Process refuses, or a replace it asks about, ends the program with its message.
// Usage: state_edit FILE [FIELD=VALUE...]   FIELD: Lives Hearts Weapon Health Throw Whip Stage
// Enemy (or the window's captions); a text field takes the number shown (Lives is the stored
// byte + 1), a list the index of its entry.
#include "tests/emulators/shownvalues.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace {

using duskvale::Field;
using duskvale::FieldKind;
using duskvale::Spec;
using testing::kShortNames;
using testing::Shown;

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}
QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

std::optional<Field> FieldNamed(const QString& name) {
    for (const auto& [shortName, field] : kShortNames) {
        if (name.compare(QLatin1StringView(shortName), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1StringView(Spec(field).name.data(), Spec(field).name.size()),
                         Qt::CaseInsensitive) == 0)
            return field;
    }
    return std::nullopt;
}

// A question Save asks before replacing a file is answered no: it is printed with the rest.
int Report(const testing::FakeView& view, const QString& what) {
    Err() << what << " failed:\n"
          << (view.problems + view.details + view.confirmations).join(u'\n') << Qt::endl;
    return 1;
}

int Run(const QString& fileName, const QStringList& assignments) {
    testing::FakeView view;
    duskvale::Process process(view, duskvale::NativeFiles(), duskvale::Backups::None());
    view.process = &process;
    if (!process.LoadState(fileName)) return Report(view, QStringLiteral("Load"));
    for (const QString& note : view.problems) Err() << "Note: " << note << Qt::endl;
    view.problems.clear();
    Out() << "loaded: " << Shown(view) << Qt::endl;
    if (assignments.isEmpty()) return 0;

    for (const QString& assignment : assignments) {
        const qsizetype equals = assignment.indexOf(u'=');
        const std::optional<Field> field =
            equals > 0 ? FieldNamed(assignment.left(equals)) : std::nullopt;
        if (!field) {
            Err() << "Not FIELD=VALUE with a known field: " << assignment << Qt::endl;
            return 2;
        }
        const QString value = assignment.mid(equals + 1);
        if (Spec(*field).kind == FieldKind::Text) {
            view.setText(*field, value);
            if (view.text(*field) != value)
                Err() << "Note: " << assignment << " shows as " << view.text(*field) << Qt::endl;
            continue;
        }
        bool number = false;
        const int index = value.toInt(&number);
        if (!number || index < 0 || !view.setSelectedIndex(*field, index)) {
            Err() << assignment << ": no such entry (0 to " << Spec(*field).entries.size() - 1
                  << ")\n";
            return 2;
        }
    }
    if (!process.SaveState(fileName)) return Report(view, QStringLiteral("Save"));

    testing::FakeView again;
    duskvale::Process reloaded(again);
    again.process = &reloaded;
    if (!reloaded.LoadState(fileName)) return Report(again, QStringLiteral("Load after save"));
    Out() << "saved:  " << Shown(again) << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Err() << "Usage: state_edit FILE [FIELD=VALUE...]\n";
        return 2;
    }
    QStringList assignments;
    for (int i = 2; i < argc; ++i) assignments << QString::fromLocal8Bit(argv[i]);
    return Run(QString::fromLocal8Bit(argv[1]), assignments);
}
