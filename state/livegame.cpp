// SPDX-License-Identifier: GPL-3.0-or-later
// A read sends GET_STATUS and the eight reads in one datagram; once a core has refused its
// memory map, the reads go by the system RAM from then on, and a core that refuses both shows no
// memory at all. A write asks GET_STATUS alone first and writes only when the same Super
// Nintendo game plays, the same name with the same checksum, then sends the edited bytes in one
// datagram behind another GET_STATUS: RetroArch handles a datagram's lines in one turn of its
// loop, so that answer names the game the writes went into. Writes by the system RAM get no
// reply, so the read that follows is what tells whether they stuck.
#include "livegame.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace duskvale {

namespace {

constexpr qint64 kLongestConfig = 1 << 20;
// The longest name of a game the window's title shows.
constexpr qsizetype kLongestName = 120;

// The value of the key's first line, read as RetroArch 1.14 reads its configuration: the first
// line of a key counts; a quoted value runs to the next quote, a bare one to the first blank,
// and a # outside quotes starts a comment. Null when no line sets the key.
std::optional<QByteArray> ConfigValue(const QByteArray& config, QByteArrayView key) {
    for (const QByteArray& text : config.split('\n')) {
        QByteArrayView line = QByteArrayView(text).trimmed();
        if (!line.startsWith(key)) continue;
        line = line.sliced(key.size()).trimmed();
        if (!line.startsWith('=')) continue;
        line = line.sliced(1).trimmed();
        if (line.startsWith('"')) {
            line = line.sliced(1);
            const qsizetype quote = line.indexOf('"');
            return line.first(quote < 0 ? line.size() : quote).toByteArray();
        }
        qsizetype end = 0;
        while (end < line.size() && line[end] != '#' && line[end] != ' ' && line[end] != '\t')
            ++end;
        return line.first(end).toByteArray();
    }
    return std::nullopt;
}

// A port as RetroArch reads the number: C's strtoul in any base it names (0x… hexadecimal, a
// leading 0 octal), after blanks and up to the first character that is no digit. Zero when the
// value gives no port RetroArch could listen at.
quint16 PortNumber(const QByteArray& value) {
    errno = 0;
    char* end = nullptr;
    const unsigned long number = std::strtoul(value.constData(), &end, 0);
    if (errno != 0 || end == value.constData() || value.trimmed().startsWith('-') || number > 65535)
        return 0;
    return quint16(number);
}

bool ReadSmallFile(FileAccess& files, const QString& path, QByteArray& bytes) {
    FileStatus status;
    QString error;
    if (!files.statusOf(path, status, error) || !status.regular || status.size > kLongestConfig)
        return false;
    const std::unique_ptr<OpenFile> file = files.open(path, FileAccess::Mode::Read, error);
    if (!file) return false;
    bytes.resize(status.size);
    const qint64 got = file->readAt(0, bytes.data(), bytes.size());
    file->close();
    if (got < 0) return false;
    bytes.truncate(got);
    return true;
}

}  // namespace

QStringList RetroArchConfigs() {
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = home + QStringLiteral("/.config");
    return {
        config + QStringLiteral("/retroarch/retroarch.cfg"),
        home + QStringLiteral("/.config/retroarch/retroarch.cfg"),
        home + QStringLiteral("/.retroarch.cfg"),
        home + QStringLiteral("/.var/app/org.libretro.RetroArch/config/retroarch/retroarch.cfg")};
}

CommandPort FindCommandPort(FileAccess& files, const QStringList& configs) {
    CommandPort found;
    for (const QString& path : configs) {
        QByteArray bytes;
        if (!ReadSmallFile(files, path, bytes)) continue;
        found.config = path;
        if (const std::optional<QByteArray> value = ConfigValue(bytes, "network_cmd_port")) {
            if (const quint16 port = PortNumber(*value)) {
                found.port = port;
            } else {
                found.unusable = QString::fromUtf8(value->left(40));
                if (found.unusable.isEmpty()) found.unusable = QStringLiteral("\"\"");
            }
        }
        const std::optional<QByteArray> enabled = ConfigValue(bytes, "network_cmd_enable");
        found.disabled = !enabled || (*enabled != "true" && *enabled != "1");
        break;
    }
    return found;
}

LiveGame::LiveGame(const CommandPort& port, RetroArchClient::Timing timing)
    : port_(port), client_(port.port, timing) {}

QString LiveGame::access() const {
    switch (access_) {
        case Access::MemoryMap:
            return QStringLiteral("memory map");
        case Access::SystemRam:
            return QStringLiteral("system RAM");
        default:
            return {};
    }
}

ValueSource::Problem LiveGame::unreachable(RetroArchClient::Outcome outcome) const {
    Problem problem;
    const QString port = QString::number(port_.port);
    if (outcome == RetroArchClient::Outcome::NotListening ||
        outcome == RetroArchClient::Outcome::NoAnswer) {
        problem.text =
            tr("RetroArch does not answer on this computer at port %1. Start RetroArch with "
               "the game, and turn on its network commands: Settings > Network > Network "
               "Commands, or network_cmd_enable = \"true\" in retroarch.cfg.")
                .arg(port);
        if (port_.disabled) {
            problem.text +=
                u' ' + tr("%1 has them turned off.").arg(QDir::toNativeSeparators(port_.config));
        }
        if (!port_.unusable.isEmpty()) {
            problem.text += u' ' + tr("%1 gives network_cmd_port as \u201C%2\u201D, which is no "
                                      "port: set it to a number from 1 to 65535.")
                                       .arg(QDir::toNativeSeparators(port_.config), port_.unusable);
        }
    } else {
        problem.text = tr("The editor could not talk to RetroArch at port %1.").arg(port);
    }
    problem.details =
        tr("Port %1 on 127.0.0.1 (%2): %3")
            .arg(port,
                 port_.config.isEmpty() ? tr("RetroArch's usual port; no retroarch.cfg was found")
                                        : tr("from %1").arg(QDir::toNativeSeparators(port_.config)),
                 client_.errorString());
    return problem;
}

bool LiveGame::status(const RetroArchReply& reply, Problem& problem, QString& game,
                      QString& identity) const {
    // "PLAYING super_nes,NAME,crc32=HEX", "PAUSED …", or "CONTENTLESS".
    const QString text = reply.text;
    problem.details = QStringLiteral("GET_STATUS: %1").arg(text.left(2 * kLongestName));
    if (text.startsWith(u"CONTENTLESS")) {
        problem.text =
            tr("RetroArch runs no game. Load Duskvale in RetroArch, then open the "
               "running game again.");
        return false;
    }
    const qsizetype blank = text.indexOf(u' ');
    const QString state = text.left(blank);
    QString rest = blank < 0 ? QString() : text.mid(blank + 1);
    const QString system = rest.section(u',', 0, 0);
    if ((state != u"PLAYING" && state != u"PAUSED") || system.isEmpty()) {
        problem.text = tr("RetroArch gave an answer the editor does not know.");
        return false;
    }
    if (system != u"super_nes") {
        problem.text = tr("RetroArch runs a game of another system (%1), not a Super Nintendo "
                          "game. Load Duskvale with a Super Nintendo core.")
                           .arg(system.left(40));
        return false;
    }
    identity = rest;
    rest = rest.mid(system.size() + 1);
    const qsizetype crc = rest.lastIndexOf(QStringLiteral(",crc32="));
    game = crc < 0 ? rest : rest.left(crc);
    if (game.size() > kLongestName) game = game.left(kLongestName - 1) + u'\u2026';
    if (game.isEmpty()) game = tr("the running game");
    return true;
}

bool LiveGame::read(Values& values, Problem& problem, Notice notice) {
    const auto fail = [&](Problem found) {
        if (notice == Notice::Changed) {
            found.text = tr("The running game can no longer be read. %1\n\nThe window keeps "
                            "the values it showed.")
                             .arg(found.text);
        }
        problem = found;
        return false;
    };
    std::vector<RetroArchCommand> commands;
    if (version_.isEmpty()) commands.push_back(RetroArchCommand::Version());
    commands.push_back(RetroArchCommand::Status());
    const std::size_t first = commands.size();
    const int count = 1 + int(reads_++ % 2);
    for (Access access : {Access::MemoryMap, Access::SystemRam}) {
        if (access_ == Access::SystemRam && access == Access::MemoryMap) continue;
        commands.resize(first);
        for (const FieldSpec& spec : kFields) {
            commands.push_back({access == Access::MemoryMap ? RetroArchCommand::Verb::ReadMemory
                                                            : RetroArchCommand::Verb::ReadRam,
                                spec.address,
                                count,
                                {}});
        }
        std::vector<RetroArchReply> replies;
        const RetroArchClient::Outcome outcome = client_.exchange(commands, replies);
        if (outcome != RetroArchClient::Outcome::Answered) return fail(unreachable(outcome));
        if (first == 2) version_ = replies[0].text;
        QString game;
        QString identity;
        if (!status(replies[first - 1], problem, game, identity)) return fail(problem);
        bool refused = false;
        QString reason;
        for (std::size_t i = first; i < replies.size(); ++i) {
            if (replies[i].refused) {
                refused = true;
                reason = replies[i].reason;
            }
        }
        if (refused) {
            if (access == Access::MemoryMap) continue;
            access_ = Access::None;
            Problem none;
            none.text = tr("The core that RetroArch runs %1 with shows none of the game's memory, "
                           "so its values cannot be read or changed while it plays. Save a "
                           "state in RetroArch and load that file here instead, or run the "
                           "game with another core, such as bsnes-mercury, Snes9x or Mesen-S.")
                            .arg(game);
            none.details = tr("READ_CORE_MEMORY and READ_CORE_RAM were refused: %1").arg(reason);
            return fail(none);
        }
        access_ = access;
        game_ = game;
        identity_ = identity;
        values = {};
        for (std::size_t i = 0; i < kFields.size(); ++i)
            values.stored[i] = std::uint8_t(replies[first + i].bytes.at(0));
        values.format = tr("RetroArch %1 at port %2, by the core's %3")
                            .arg(version_, QString::number(port_.port), this->access());
        return true;
    }
    return false;
}

ValueSource::Written LiveGame::write(const Bytes& bytes, const Fields& edited, Bytes& wrote,
                                     Problem& problem) {
    wrote = {};
    std::vector<RetroArchReply> replies;
    const std::array<RetroArchCommand, 1> ask = {RetroArchCommand::Status()};
    RetroArchClient::Outcome outcome = client_.exchange(ask, replies);
    if (outcome != RetroArchClient::Outcome::Answered) {
        problem = unreachable(outcome);
        problem.text = tr("Nothing was written: %1").arg(problem.text);
        return Written::Failed;
    }
    QString game;
    QString identity;
    if (!status(replies[0], problem, game, identity)) return Written::Failed;
    if (identity != identity_ || (access_ != Access::MemoryMap && access_ != Access::SystemRam)) {
        problem.text =
            (game == game_ ? tr("RetroArch now runs another copy of %1, with another checksum. "
                                "Nothing was written; open the running game again to see its "
                                "values.")
                                 .arg(game_)
                           : tr("RetroArch now runs %1, not %2. Nothing was written; open the "
                                "running game again to see its values.")
                                 .arg(game, game_));
        problem.details =
            tr("GET_STATUS: %1\nThe values shown are those of: %2")
                .arg(identity.left(2 * kLongestName), identity_.left(2 * kLongestName));
        return Written::Failed;
    }

    std::vector<RetroArchCommand> writes = {RetroArchCommand::Status()};
    for (const FieldSpec& spec : kFields) {
        const std::size_t i = Index(spec.field);
        if (!edited[i] || !bytes[i]) continue;
        writes.push_back({access_ == Access::MemoryMap ? RetroArchCommand::Verb::WriteMemory
                                                       : RetroArchCommand::Verb::WriteRam,
                          spec.address, 0, QByteArray(1, char(*bytes[i]))});
        wrote[i] = bytes[i];
    }
    if (writes.size() == 1) return Written::Written;
    outcome = client_.exchange(writes, replies);
    if (outcome != RetroArchClient::Outcome::Answered) {
        problem = unreachable(outcome);
        problem.text = tr("Your changes may not all have reached the game: %1").arg(problem.text);
        return Written::Failed;
    }
    // Answered in the same turn as the writes: what they went into.
    Problem now;
    if (!status(replies[0], now, game, identity) || identity != identity_) {
        problem.text = tr("RetroArch stopped running %1 just as your changes were sent: they may "
                          "have gone into what it runs now. Open the running game again to see "
                          "its values.")
                           .arg(game_);
        problem.details =
            now.details.isEmpty() ? QStringLiteral("GET_STATUS: %1").arg(identity) : now.details;
        return Written::Failed;
    }
    for (std::size_t i = 1; i < replies.size(); ++i) {
        if (!replies[i].refused) continue;
        problem.text = tr("RetroArch did not write your changes into the game.");
        problem.details = replies[i].reason;
        return Written::Failed;
    }
    return Written::Written;
}

}  // namespace duskvale
