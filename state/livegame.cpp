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

// Reads and writes the values of a game that RetroArch runs, through RetroArch's network commands.
// FindCommandPort takes the port from the first retroarch.cfg it can read, and LiveGame sends its
// commands there through client_. read() finds out which of two memory commands the core answers
// and keeps it in access_, with the game's name in game_; write() needs both, so a read must have
// succeeded before it. Replies are matched to commands by their place in the list.
constexpr qint64 kLongestConfig = 1 << 20;

// After the key an equals sign must follow, so a longer key that begins the same way does not
// match: network_cmd_port_x leaves "_x" in front of the sign. The result is a null string when no
// line sets the key.
QString ConfigValue(const QByteArray& config, const QByteArray& key) {
    QString value;
    for (QByteArray line : config.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith(key)) continue;
        QByteArray rest = line.mid(key.size()).trimmed();
        if (!rest.startsWith('=')) continue;
        rest = rest.mid(1).trimmed();
        // The size check keeps a lone quotation mark, which both starts and ends the text, from
        // counting as a pair.
        if (rest.size() >= 2 && rest.startsWith('"') && rest.endsWith('"'))
            rest = rest.mid(1, rest.size() - 2);
        value = QString::fromUtf8(rest);  // the last line of a key counts, as in RetroArch
    }
    return value;
}

bool ReadSmallFile(FileAccess& files, const QString& path, QByteArray& bytes) {
    FileStatus status;
    QString error;
    // The status is asked before the open, so that a pipe, whose opening could block, is refused
    // unopened. A file of exactly 1048576 bytes still passes.
    if (!files.statusOf(path, status, error) || !status.regular || status.size > kLongestConfig)
        return false;
    const std::unique_ptr<OpenFile> file = files.open(path, FileAccess::Mode::Read, error);
    if (!file) return false;
    bytes.resize(status.size);
    const qint64 got = file->readAt(0, bytes.data(), bytes.size());
    file->close();
    if (got < 0) return false;
    // A file that shrank after its size was taken gives fewer bytes; the rest of the buffer was
    // never filled.
    bytes.truncate(got);
    return true;
}

}  // namespace

// The order is the preference, since FindCommandPort stops at the first file it can read. With
// XDG_CONFIG_HOME unset, the first two paths are the same.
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

// The first readable file decides alone, even when it sets neither key. With none readable, config
// stays empty and the port is CommandPort's default.
CommandPort FindCommandPort(FileAccess& files, const QStringList& configs) {
    CommandPort found;
    for (const QString& path : configs) {
        QByteArray bytes;
        if (!ReadSmallFile(files, path, bytes)) continue;
        found.config = path;
        bool ok = false;
        // A missing or unusable port, such as 0 or 70000, keeps the default too.
        const uint port = ConfigValue(bytes, "network_cmd_port").toUInt(&ok);
        if (ok && port > 0 && port <= 65535) found.port = quint16(port);
        // Only the exact text true turns the commands on; a file without the key counts as having
        // them off.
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

Problem LiveGame::problem(Kind kind, const QString& account, const QString& subject) const {
    Problem found(kind, account, subject);
    found.number = port_.port;
    return found;
}

Problem LiveGame::unreachable(RetroArchClient::Outcome outcome) const {
    const bool silent = outcome == RetroArchClient::Outcome::NotListening ||
                        outcome == RetroArchClient::Outcome::NoAnswer;
    // One arg call fills all three places, so a percent sign in the path is not taken for a place
    // marker.
    const QString account =
        QStringLiteral("Port %1 on 127.0.0.1 (%2): %3")
            .arg(QString::number(port_.port),
                 port_.config.isEmpty()
                     ? QStringLiteral("RetroArch's usual port; no retroarch.cfg was found")
                     : QStringLiteral("from %1").arg(QDir::toNativeSeparators(port_.config)),
                 client_.errorString());
    // The subject is set only when the port is silent and the file has the commands off; gameText
    // then names that file in its advice.
    return problem(silent ? Kind::GameNotAnswering : Kind::GameNotReached, account,
                   silent && port_.disabled ? port_.config : QString());
}

// Gives the game's name, or the problem that bars reading and writing. From "PLAYING
// super_nes,Foo, Bar,crc32=1a2b" it takes the state PLAYING, the system super_nes and the name
// "Foo, Bar".
Result<QString> LiveGame::status(const RetroArchReply& reply) const {
    // "PLAYING super_nes,NAME,crc32=HEX", "PAUSED …", or "CONTENTLESS".
    const QString text = reply.text;
    const QString account = QStringLiteral("GET_STATUS: %1").arg(text);
    if (text.startsWith(u"CONTENTLESS")) return problem(Kind::NoGameRunning, account);
    // Without a blank, left(-1) keeps the whole text as the state and the system stays empty,
    // which ends in UnknownStatus.
    const qsizetype blank = text.indexOf(u' ');
    const QString state = text.left(blank);
    QString rest = blank < 0 ? QString() : text.mid(blank + 1);
    const QString system = rest.section(u',', 0, 0);
    if ((state != u"PLAYING" && state != u"PAUSED") || system.isEmpty())
        return problem(Kind::UnknownStatus, account);
    if (system != u"super_nes") return problem(Kind::OtherSystem, account, system);
    rest = rest.mid(system.size() + 1);
    // Searched from the end, because the name may hold commas of its own.
    const qsizetype crc = rest.lastIndexOf(QStringLiteral(",crc32="));
    QString game = crc < 0 ? rest : rest.left(crc);
    if (game.isEmpty()) game = tr("the running game");
    return game;
}

Result<ValueSource::Values> LiveGame::read() {
    std::vector<RetroArchCommand> commands;
    if (version_.isEmpty()) commands.push_back(RetroArchCommand::Version());
    commands.push_back(RetroArchCommand::Status());
    // The status is the last command before the memory reads, so its reply stands at first - 1; a
    // first of 2 means the version was asked as well.
    const std::size_t first = commands.size();
    // The length alternates between one and two bytes from one call to the next; only the first
    // byte of each reply is used.
    const int count = 1 + int(reads_++ % 2);
    QStringList refusals;
    for (Access access : {Access::MemoryMap, Access::SystemRam}) {
        if (access_ == Access::SystemRam && access == Access::MemoryMap) continue;
        // Drops the refused reads of the round before and keeps the version and status in front.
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
        if (outcome != RetroArchClient::Outcome::Answered) return unreachable(outcome);
        if (first == 2) version_ = replies[0].text;
        const Result<QString> game = status(replies[first - 1]);
        if (!game) return game.problem();
        bool refused = false;
        QString reason;
        for (std::size_t i = first; i < replies.size(); ++i) {
            if (replies[i].refused) {
                refused = true;
                reason = replies[i].reason;
            }
        }
        // One refusal discards the whole round, so the values never mix the two ways of access.
        if (refused) {
            refusals << QStringLiteral("%1 answered -1 %2")
                            .arg(access == Access::MemoryMap ? QStringLiteral("READ_CORE_MEMORY")
                                                             : QStringLiteral("READ_CORE_RAM"),
                                 reason)
                            .trimmed();
            if (access == Access::MemoryMap) continue;
            // With None kept, write() sends no bytes and the next read() tries both ways again.
            access_ = Access::None;
            return problem(Kind::NoMemoryShown, refusals.join(QStringLiteral("; ")), *game);
        }
        // Set before the format text is made, which reads access_ through access(). There the
        // loop's variable hides the method of that name, hence the this->.
        access_ = access;
        game_ = *game;
        Values values;
        for (std::size_t i = 0; i < kFields.size(); ++i)
            values.stored[i] = std::uint8_t(replies[first + i].bytes.at(0));
        values.format = tr("RetroArch %1 at port %2, by the core's %3")
                            .arg(version_, QString::number(port_.port), this->access());
        return values;
    }
    // Not reached: the system RAM round returns on each of its paths.
    return problem(Kind::UnknownStatus);
}

ValueSource::Outcome LiveGame::write(const Bytes& bytes, const Fields& edited, const Answers&) {
    Outcome outcome;
    const auto failed = [&](Problem why) {
        outcome.problem = std::move(why);
        return outcome;
    };
    // Nothing is written unless the game read last still plays.
    const auto nothingWritten = [&](const Problem& why) {
        // The cause moves into parts, where gameText finds it to finish its sentence.
        Problem found = why;
        found.parts = {why.kind};
        found.kind = Kind::NothingWritten;
        return failed(found);
    };
    std::vector<RetroArchReply> replies;
    const std::array<RetroArchCommand, 1> ask = {RetroArchCommand::Status()};
    RetroArchClient::Outcome exchanged = client_.exchange(ask, replies);
    if (exchanged != RetroArchClient::Outcome::Answered) return nothingWritten(unreachable(exchanged));
    const Result<QString> game = status(replies[0]);
    if (!game) return nothingWritten(game.problem());
    // Not wrapped in NothingWritten, because the sentence for GameSwitched already says so. A game
    // whose memory no read has reached ends here too.
    if (*game != game_ || (access_ != Access::MemoryMap && access_ != Access::SystemRam))
        return failed(problem(Kind::GameSwitched, QStringLiteral("GET_STATUS: %1").arg(replies[0].text), *game));

    std::vector<RetroArchCommand> writes;
    Bytes wrote{};
    for (const FieldSpec& spec : kFields) {
        const std::size_t i = Index(spec.field);
        if (!edited[i] || !bytes[i]) continue;
        writes.push_back({access_ == Access::MemoryMap ? RetroArchCommand::Verb::WriteMemory
                                                       : RetroArchCommand::Verb::WriteRam,
                          spec.address, 0, QByteArray(1, char(*bytes[i]))});
        wrote[i] = bytes[i];
    }
    // Without an edited value nothing is sent, and the outcome is Written with an empty wrote.
    if (!writes.empty()) {
        exchanged = client_.exchange(writes, replies);
        if (exchanged != RetroArchClient::Outcome::Answered) {
            // The datagram may have arrived although no answer came, so this cannot be told as
            // NothingWritten.
            Problem why = unreachable(exchanged);
            why.parts = {why.kind};
            why.kind = Kind::PartlyWritten;
            return failed(why);
        }
        for (const RetroArchReply& reply : replies)
            if (reply.refused) return failed(problem(Kind::WriteRefused, reply.reason));
    }
    outcome.is = Outcome::Is::Written;
    outcome.wrote = wrote;
    return outcome;
}

}  // namespace duskvale
