// SPDX-License-Identifier: GPL-3.0-or-later
// A look sends GET_STATUS and the reads in one datagram; once a core has refused its memory map,
// the reads go by the system RAM from then on, and a core that refuses both shows no memory at
// all. A write sends the patches in one datagram behind a GET_STATUS of their own and with the
// reads behind them: RetroArch handles a datagram's lines in one turn of its loop and in their
// order, so that answer names the game the writes went into, and the reads give what the writes
// left. Writes by the system RAM get no reply, so the reads are what tell whether they stuck.
// Each GET_STATUS rides behind a read of work RAM's first bytes whose count no recent exchange
// asked: the client takes only the first status after that read's reply, so a late copy of an
// earlier exchange's status never stands for this one's.
#include "retroarchprotocol.h"

#include "livefailure.h"
#include "livelog.h"
#include "state/files/statefolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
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
    const FileResult<FileStatus> status = files.statusOf(path);
    if (!status) {
        qCDebug(lcLive) << "Not read:" << path << status.problem();
        return false;
    }
    if (!status->regular || status->size > kLongestConfig) {
        qCDebug(lcLive) << "Not read, being no file or larger than a setting's:" << path;
        return false;
    }
    const OpenedFile file = files.open(path, FileAccess::Mode::Read);
    if (!file) {
        qCDebug(lcLive) << "Not opened:" << path << file.problem();
        return false;
    }
    bytes.resize(status->size);
    const FileResult<qint64> got = (*file)->readAt(0, bytes.data(), bytes.size());
    if (!got) qCDebug(lcLive) << "Not read:" << path << got.problem();
    if (const FileDone closed = (*file)->close(); !closed)
        qCDebug(lcLive) << "Not closed:" << path << closed.problem();
    if (!got) return false;
    bytes.truncate(*got);
    return true;
}

// Where the commands go and where that port came from, for the account of a failure.
QString CommandStep(const CommandPort& port) {
    return QStringLiteral("Port %1 on 127.0.0.1 (%2)")
        .arg(QString::number(port.port),
             port.asked ? QStringLiteral("the port asked for")
             : port.config.isEmpty()
                 ? QStringLiteral("RetroArch's usual port; no retroarch.cfg was found")
             : port.unusable.isEmpty()
                 ? QStringLiteral("from %1").arg(QDir::toNativeSeparators(port.config))
                 : QStringLiteral("RetroArch's usual port: %1 gives network_cmd_port as "
                                  "\u201C%2\u201D, which is no port")
                       .arg(QDir::toNativeSeparators(port.config), port.unusable));
}

}  // namespace

QStringList RetroArchConfigs() {
#ifdef Q_OS_WIN
    // Beside retroarch.exe first, as RetroArch looks, then the roaming application data (and
    // its top, where versions before 1.9 kept it).
    QStringList configs;
    for (const QString& folder : WindowsRetroArchFolders())
        configs << folder + QStringLiteral("/retroarch.cfg");
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        configs << QDir::fromNativeSeparators(appData) + QStringLiteral("/retroarch.cfg");
    return configs;
#else
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = home + QStringLiteral("/.config");
    return {
        config + QStringLiteral("/retroarch/retroarch.cfg"),
        home + QStringLiteral("/.config/retroarch/retroarch.cfg"),
        home + QStringLiteral("/.retroarch.cfg"),
        home + QStringLiteral("/.var/app/org.libretro.RetroArch/config/retroarch/retroarch.cfg")};
#endif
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

CommandPort AskedCommandPort(quint16 port) {
    CommandPort asked;
    asked.port = port;
    asked.asked = true;
    return asked;
}

bool IsSnesSystem(const QString& system) {
    // The library names the Super Nintendo cores give of themselves.
    static const QStringList kLibraries = {
        QStringLiteral("Snes9x"),         QStringLiteral("Snes9x 2002"),
        QStringLiteral("Snes9x 2005"),    QStringLiteral("Snes9x 2005 Plus"),
        QStringLiteral("Snes9x 2010"),    QStringLiteral("bsnes"),
        QStringLiteral("bsnes-mercury"),  QStringLiteral("bsnes-hd beta"),
        QStringLiteral("bsnes C++98 (v085)"), QStringLiteral("Mesen-S"),
        QStringLiteral("Beetle Supafaust"), QStringLiteral("Mednafen bSNES"),
        QStringLiteral("higan"),          QStringLiteral("nSide")};
    return system == u"super_nes" || kLibraries.contains(system);
}

RetroArchProtocol::RetroArchProtocol(const CommandPort& port, RetroArchClient::Timing timing)
    : port_(port), client_(port.port, timing, CommandStep(port)) {}

// The messages' own words for RetroArch.
LiveWay RetroArchProtocol::way() const { return {}; }

QString RetroArchProtocol::describe() const {
    return tr("RetroArch %1 at port %2, by the core's %3")
        .arg(version_, QString::number(port_.port), access());
}

QString RetroArchProtocol::access() const {
    switch (access_) {
        case Access::MemoryMap:
            return QStringLiteral("memory map");
        case Access::SystemRam:
            return QStringLiteral("system RAM");
        default:
            return {};
    }
}

Problem RetroArchProtocol::unreachable(Problem why) const {
    // Commands turned off in the file the port came from: the messages name it.
    if (why.kind == Kind::GameNotAnswering && port_.disabled) why.subject = port_.config;
    return why;
}

Result<Running> RetroArchProtocol::status(const RetroArchReply& reply) const {
    // "PLAYING super_nes,NAME,crc32=HEX", "PAUSED …", or "CONTENTLESS".
    const QString text = reply.text;
    const QString account = QStringLiteral("GET_STATUS: %1").arg(text.left(2 * kLongestName));
    if (text.startsWith(u"CONTENTLESS")) return Problem(Kind::NoGameRunning, account);
    const qsizetype blank = text.indexOf(u' ');
    const QString state = text.left(blank);
    QString rest = blank < 0 ? QString() : text.mid(blank + 1);
    const QString system = rest.section(u',', 0, 0);
    if ((state != u"PLAYING" && state != u"PAUSED") || system.isEmpty())
        return Problem(Kind::UnknownStatus, account);
    if (!IsSnesSystem(system)) return Problem(Kind::OtherSystem, account, system.left(40));
    Running running;
    running.identity = rest;
    running.status = account;
    rest = rest.mid(system.size() + 1);
    const qsizetype crc = rest.lastIndexOf(QStringLiteral(",crc32="));
    running.game = crc < 0 ? rest : rest.left(crc);
    running.mark = crc < 0 ? QString() : rest.mid(crc + 1).left(40);
    if (running.game.size() > kLongestName)
        running.game = running.game.left(kLongestName - 1) + u'\u2026';
    return running;
}

std::size_t RetroArchProtocol::askStatus(std::vector<RetroArchCommand>& commands, Access access) {
    // The mark's counts run from 3, past the fields' one and two bytes, to the longest read.
    constexpr int kFirstMark = 3;
    constexpr int kMarks = RetroArchClient::kLongestRead - kFirstMark + 1;
    commands.push_back({access == Access::SystemRam ? RetroArchCommand::Verb::ReadRam
                                                    : RetroArchCommand::Verb::ReadMemory,
                        kWramBus,
                        kFirstMark + int(marks_++ % kMarks),
                        {}});
    commands.push_back(RetroArchCommand::Status());
    return commands.size() - 1;
}

void RetroArchProtocol::addReads(std::vector<RetroArchCommand>& commands, Access access,
                                 std::span<const WramRange> ranges, bool longer) const {
    for (const WramRange& range : ranges) {
        const int count = range.count + (longer && InWram(range.offset, range.count + 1) ? 1 : 0);
        commands.push_back({access == Access::MemoryMap ? RetroArchCommand::Verb::ReadMemory
                                                        : RetroArchCommand::Verb::ReadRam,
                            kWramBus + range.offset,
                            count,
                            {}});
    }
}

std::vector<QByteArray> RetroArchProtocol::bytesOf(const std::vector<RetroArchReply>& replies,
                                                   std::size_t first,
                                                   std::span<const WramRange> ranges) {
    std::vector<QByteArray> bytes;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        bytes.push_back(replies[first + i].bytes.left(ranges[i].count));
    return bytes;
}

Result<Look> RetroArchProtocol::lookBy(Access access, std::span<const WramRange> ranges,
                                       bool asksVersion, bool longer, QString& refusal) {
    std::vector<RetroArchCommand> commands;
    if (asksVersion) commands.push_back(RetroArchCommand::Version());
    const std::size_t asked = askStatus(commands, access);
    const std::size_t first = commands.size();
    addReads(commands, access, ranges, longer);
    Result<std::vector<RetroArchReply>> exchanged = client_.exchange(commands);
    if (!exchanged) return unreachable(exchanged.problem());
    const std::vector<RetroArchReply>& replies = *exchanged;
    if (asksVersion) version_ = replies[0].text;
    Result<Running> running = status(replies[asked]);
    if (!running) return running.problem();
    Look look;
    look.running = *running;
    if (ranges.empty()) return look;
    // The last read refused gives the reason.
    std::optional<QString> reason;
    for (std::size_t i = first; i < replies.size(); ++i)
        if (replies[i].refused) reason = replies[i].reason;
    if (reason) {
        refusal = QStringLiteral("%1 answered -1 %2")
                      .arg(access == Access::MemoryMap ? QStringLiteral("READ_CORE_MEMORY")
                                                       : QStringLiteral("READ_CORE_RAM"),
                           *reason)
                      .trimmed();
        return look;
    }
    access_ = access;
    look.bytes = bytesOf(replies, first, ranges);
    return look;
}

Result<Look> RetroArchProtocol::look(std::span<const WramRange> ranges) {
    for (const WramRange& range : ranges)
        if (!InWram(range.offset, range.count)) return Problem(Kind::UnknownStatus);
    const bool asksVersion = version_.isEmpty();
    const bool longer = !ranges.empty() && reads_++ % 2 == 1;
    QStringList refusals;
    for (Access access : {Access::MemoryMap, Access::SystemRam}) {
        if (access_ == Access::SystemRam && access == Access::MemoryMap) continue;
        QString refusal;
        Result<Look> looked = lookBy(access, ranges, asksVersion, longer, refusal);
        if (refusal.isEmpty()) {
            if (looked && !refusals.isEmpty())
                Dropped(Failed(Kind::NoMemoryShown, {}, refusals.join(QStringLiteral("; "))),
                        "the memory is read by the system RAM");
            return looked;
        }
        refusals << refusal;
        if (access == Access::MemoryMap) continue;
        access_ = Access::None;
        return Problem(Kind::NoMemoryShown, refusals.join(QStringLiteral("; ")),
                       looked->running.game);
    }
    return Problem(Kind::UnknownStatus);
}

Result<Look> RetroArchProtocol::write(std::span<const WramPatch> patches,
                                      std::span<const WramRange> readBack) {
    if (access_ != Access::MemoryMap && access_ != Access::SystemRam)
        return Problem(Kind::UnknownStatus);
    // The writes' own GET_STATUS first, answered in the same turn as they are.
    std::vector<RetroArchCommand> writes;
    const std::size_t took = askStatus(writes, access_);
    const std::size_t firstWrite = writes.size();
    for (const WramPatch& patch : patches) {
        if (!InWram(patch.offset, patch.bytes.size())) return Problem(Kind::UnknownStatus);
        writes.push_back({access_ == Access::MemoryMap ? RetroArchCommand::Verb::WriteMemory
                                                       : RetroArchCommand::Verb::WriteRam,
                          kWramBus + patch.offset, 0, patch.bytes});
    }
    const std::size_t first = writes.size();
    addReads(writes, access_, readBack, reads_++ % 2 == 1);
    Result<std::vector<RetroArchReply>> exchanged = client_.exchange(writes);
    if (!exchanged) return PartlyWritten(unreachable(exchanged.problem()));
    const std::vector<RetroArchReply>& replies = *exchanged;
    Look look;
    const Result<Running> went = status(replies[took]);
    if (went) look.running = *went;
    look.running.status = went ? went->status : went.problem().account;
    for (std::size_t i = firstWrite; i < first; ++i) {
        if (replies[i].refused) {
            look.refused = true;
            look.refusal = replies[i].reason;
            return look;
        }
    }
    const auto refused = std::find_if(replies.begin() + qsizetype(first), replies.end(),
                                      [](const RetroArchReply& reply) { return reply.refused; });
    if (refused == replies.end())
        look.bytes = bytesOf(replies, first, readBack);
    else
        Dropped(Failed(Kind::UnknownStatus, QStringLiteral("The read behind the writes"),
                       refused->reason),
                "the values written are read anew");
    return look;
}

}  // namespace duskvale
