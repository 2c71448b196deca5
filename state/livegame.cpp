// SPDX-License-Identifier: GPL-3.0-or-later
// A read sends GET_STATUS and the eight reads in one datagram; once a core has refused its
// memory map, the reads go by the system RAM from then on, and a core that refuses both shows no
// memory at all. A write asks GET_STATUS alone first and writes only when the same Super
// Nintendo game plays, then the edited bytes in one datagram; writes by the system RAM get no
// reply, so the read that follows is what tells whether they stuck.
#include "livegame.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <vector>

namespace duskvale {

namespace {

constexpr qint64 kLongestConfig = 1 << 20;

QString ConfigValue(const QByteArray& config, const QByteArray& key) {
    QString value;
    for (QByteArray line : config.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith(key)) continue;
        QByteArray rest = line.mid(key.size()).trimmed();
        if (!rest.startsWith('=')) continue;
        rest = rest.mid(1).trimmed();
        if (rest.size() >= 2 && rest.startsWith('"') && rest.endsWith('"'))
            rest = rest.mid(1, rest.size() - 2);
        value = QString::fromUtf8(rest);  // the last line of a key counts, as in RetroArch
    }
    return value;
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
        bool ok = false;
        const uint port = ConfigValue(bytes, "network_cmd_port").toUInt(&ok);
        if (ok && port > 0 && port <= 65535) found.port = quint16(port);
        found.disabled = ConfigValue(bytes, "network_cmd_enable") != u"true";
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

bool LiveGame::status(const RetroArchReply& reply, Problem& problem, QString& game) const {
    // "PLAYING super_nes,NAME,crc32=HEX", "PAUSED …", or "CONTENTLESS".
    const QString text = reply.text;
    problem.details = QStringLiteral("GET_STATUS: %1").arg(text);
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
                           .arg(system);
        return false;
    }
    rest = rest.mid(system.size() + 1);
    const qsizetype crc = rest.lastIndexOf(QStringLiteral(",crc32="));
    game = crc < 0 ? rest : rest.left(crc);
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
        if (!status(replies[first - 1], problem, game)) return fail(problem);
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
    if (!status(replies[0], problem, game)) return Written::Failed;
    if (game != game_ || (access_ != Access::MemoryMap && access_ != Access::SystemRam)) {
        problem.text = tr("RetroArch now runs %1, not %2. Nothing was written; open the running "
                          "game again to see its values.")
                           .arg(game, game_);
        return Written::Failed;
    }

    std::vector<RetroArchCommand> writes;
    for (const FieldSpec& spec : kFields) {
        const std::size_t i = Index(spec.field);
        if (!edited[i] || !bytes[i]) continue;
        writes.push_back({access_ == Access::MemoryMap ? RetroArchCommand::Verb::WriteMemory
                                                       : RetroArchCommand::Verb::WriteRam,
                          spec.address, 0, QByteArray(1, char(*bytes[i]))});
        wrote[i] = bytes[i];
    }
    if (writes.empty()) return Written::Written;
    outcome = client_.exchange(writes, replies);
    if (outcome != RetroArchClient::Outcome::Answered) {
        problem = unreachable(outcome);
        problem.text = tr("Your changes may not all have reached the game: %1").arg(problem.text);
        return Written::Failed;
    }
    for (const RetroArchReply& reply : replies) {
        if (!reply.refused) continue;
        problem.text = tr("RetroArch did not write your changes into the game.");
        problem.details = reply.reason;
        return Written::Failed;
    }
    return Written::Written;
}

}  // namespace duskvale
