// SPDX-License-Identifier: GPL-3.0-or-later
// Requests go one at a time, each waiting for its whole reply before the next is sent, so that a
// reply is always the last request's; a reply that does not come whole in time, or is neither
// text nor binary, closes the connection, and the next look opens a new one. A read must give
// exactly the bytes asked for; an error reply to it, or a status that is not a running game,
// reads nothing. Every request is built by NwaRead or NwaWrite, which keep each offset inside
// work RAM since the emulators check none.
#include "nwaprotocol.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QtEndian>

#include <algorithm>

namespace duskvale {

namespace {

// How long a single wait on the socket lasts, so that the waiting loops look at cancelled_ and the
// deadline again about every 20 ms.
constexpr int kSliceMs = 20;
// The cap on a reply of either form. It bounds reads too: ranges that total more than 65536 bytes
// could not come back in one CORE_READ.
constexpr qint64 kLongestReply = 1 << 16;
constexpr qsizetype kLongestName = 120;

// One range in the protocol's spelling, the offset in hexadecimal and the count in decimal: offset
// 0x7c with 1 byte gives "WRAM;$7c;1".
QByteArray Range(std::uint32_t offset, qint64 count) {
    return "WRAM;$" + QByteArray::number(offset, 16) + ';' + QByteArray::number(count);
}

}  // namespace

QByteArray NwaRead(std::span<const WramRange> ranges) {
    if (ranges.empty()) return {};
    QByteArray request = "CORE_READ WRAM";
    for (const WramRange& range : ranges) {
        // One range outside work RAM empties the whole request; leaving out just that range would
        // shift the bytes of those after it.
        if (!InWram(range.offset, range.count)) return {};
        // The memory's name stands once at the head of the request, so mid(4) cuts "WRAM" from
        // each range: "WRAM;$7c;1" adds ";$7c;1".
        request += Range(range.offset, range.count).mid(4);
    }
    return request + '\n';
}

QByteArray NwaWrite(const WramPatch& patch) {
    if (!InWram(patch.offset, patch.bytes.size())) return {};
    // Five bytes go ahead of the data: a zero that marks it as binary, then its size in big-endian
    // order. For one byte of data the frame is 00 00 00 00 01.
    QByteArray frame(5, '\0');
    qToBigEndian(quint32(patch.bytes.size()), frame.data() + 1);
    return "bCORE_WRITE " + Range(patch.offset, patch.bytes.size()) + '\n' + frame + patch.bytes;
}

// The first entry with the key wins. A missing key and an empty value give the same empty string,
// which is why callers can test "error" with isEmpty alone.
QString NwaProtocol::Reply::value(const QString& key) const {
    for (const auto& [name, value] : text)
        if (name == key) return value;
    return {};
}

NwaProtocol::NwaProtocol(quint16 port, Timing timing) : RequestProtocol(port), timing_(timing) {}

LiveWay NwaProtocol::way() const {
    return {tr("The emulator"),
            tr("Start an emulator that offers emulator network access, such as Snes9x or "
               "bsnes-plus with NWA, with the game, and turn its network access on.")};
}

QString NwaProtocol::describe() const {
    // Both texts go in by one arg call, so a "%2" inside the name the emulator sent is not taken
    // for the port's place.
    return tr("%1 at port %2, by emulator network access")
        .arg(emulator_.isEmpty() ? tr("The emulator") : emulator_, QString::number(port_));
}

QString NwaProtocol::via() const {
    return emulator_.isEmpty() ? tr("emulator network access") : emulator_;
}

QString NwaProtocol::address() const { return QStringLiteral("Port %1 on 127.0.0.1").arg(port_); }

// Opens the connection unless one stands already. Since lost() closes it after each failed
// exchange, a socket still connected here has no reply outstanding.
Result<Done> NwaProtocol::connected() {
    if (cancelled_) return unreachable(QStringLiteral("The exchange was called off."));
    if (socket_.state() == QAbstractSocket::ConnectedState) return Done{};
    socket_.abort();
    buffer_.clear();
    socket_.setProxy(QNetworkProxy::NoProxy);
    socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
    const QDeadlineTimer deadline(timing_.replyMs);
    while (socket_.state() != QAbstractSocket::ConnectedState) {
        // A refused connection returns the socket to UnconnectedState, which ends the wait at once
        // with the socket's own error instead of using up the time limit.
        if (cancelled_ || deadline.hasExpired() ||
            socket_.state() == QAbstractSocket::UnconnectedState) {
            // The reason is taken before abort(), which would itself leave the socket unconnected
            // and so change which text is chosen.
            const QString reason = socket_.state() == QAbstractSocket::UnconnectedState
                                       ? socket_.errorString()
                                       : QStringLiteral("No connection in %1 ms.").arg(timing_.replyMs);
            socket_.abort();
            return unreachable(reason);
        }
        socket_.waitForConnected(kSliceMs);
    }
    // The emulator's name, for the title, asked once for each connection.
    const Result<Reply> info = ask("EMULATOR_INFO\n");
    if (!info) return info.problem();
    // An emulator that gives no name is still used; emulator_ then keeps what it held before.
    if (!info->binary) {
        const QString name = info->value(QStringLiteral("name")).left(40);
        const QString version = info->value(QStringLiteral("version")).left(20);
        if (!name.isEmpty()) emulator_ = version.isEmpty() ? name : name + u' ' + version;
    }
    return Done{};
}

// Waits until the buffer holds at least that many bytes in total, not that many more. More may be
// there on return, and nothing is taken out.
Result<Done> NwaProtocol::waitFor(qint64 bytes, const QDeadlineTimer& deadline) {
    while (buffer_.size() < bytes) {
        // What has arrived is taken in before the state is looked at, so a reply followed at once
        // by a closed connection still counts.
        if (socket_.bytesAvailable() > 0) {
            buffer_ += socket_.readAll();
            continue;
        }
        if (cancelled_ || deadline.hasExpired() ||
            socket_.state() != QAbstractSocket::ConnectedState) {
            return unreachable(
                socket_.state() != QAbstractSocket::ConnectedState
                    ? QStringLiteral("The emulator closed the connection.")
                    : QStringLiteral("No whole reply came in %1 ms.").arg(timing_.replyMs));
        }
        socket_.waitForReadyRead(int(std::min<qint64>(kSliceMs, deadline.remainingTime())));
    }
    return Done{};
}

Result<NwaProtocol::Reply> NwaProtocol::takeBinary(const QDeadlineTimer& deadline) {
    if (Result<Done> header = waitFor(5, deadline); !header) return header.problem();
    // The size is checked against the cap before its bytes are awaited. For 00 00 00 00 02 AA BB
    // the size is 2, seven bytes are awaited, and AA BB is the reply.
    const quint32 size = qFromBigEndian<quint32>(buffer_.constData() + 1);
    if (size > kLongestReply)
        return unreachable(QStringLiteral("A binary reply of %1 bytes.").arg(size));
    if (Result<Done> whole = waitFor(5 + qint64(size), deadline); !whole) return whole.problem();
    Reply reply;
    reply.binary = true;
    reply.bytes = buffer_.mid(5, size);
    buffer_.remove(0, 5 + qsizetype(size));
    return reply;
}

Result<NwaProtocol::Reply> NwaProtocol::takeText(const QDeadlineTimer& deadline) {
    qsizetype end = -1;
    // A text reply ends at an empty line. The empty reply is "\n\n" alone: it is found at 0 and
    // gives no lines, which put() takes as success.
    while ((end = buffer_.indexOf("\n\n")) < 0) {
        if (buffer_.size() > kLongestReply)
            return unreachable(
                QStringLiteral("A text reply longer than %1 bytes.").arg(kLongestReply));
        if (Result<Done> more = waitFor(buffer_.size() + 1, deadline); !more) return more.problem();
    }
    // The leading newline is skipped. In "\nname:x\n\n" the end is found at 7, so mid(1, 7) gives
    // "name:x\n" and nine bytes leave the buffer.
    const QByteArray text = buffer_.mid(1, end);
    buffer_.remove(0, end + 2);
    Reply reply;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        // Only the first colon divides, so a value may hold more of them: "file:C:/a" has the key
        // "file" and the value "C:/a".
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return unreachable(QStringLiteral("A text reply line without a key: %1")
                                   .arg(QString::fromUtf8(line.left(80))));
        reply.text.push_back({QString::fromUtf8(line.left(colon)).trimmed(),
                              QString::fromUtf8(line.mid(colon + 1)).trimmed()});
    }
    return reply;
}

// Hands the problem back so that a caller can close and return in one step. The buffer is emptied
// with the socket, or the leftovers would fail the next request.
Problem NwaProtocol::lost(Problem why) {
    socket_.abort();
    buffer_.clear();
    return why;
}

Result<NwaProtocol::Reply> NwaProtocol::ask(const QByteArray& request) {
    // Whatever came unasked is no reply to this request.
    if (socket_.bytesAvailable() > 0 || !buffer_.isEmpty())
        return lost(unreachable(QStringLiteral("The emulator sent what was not asked for.")));
    // Only the command line is kept; the frame and data of a write follow its newline and are left
    // out.
    sent_ << request.left(request.indexOf('\n'));
    if (socket_.write(request) != request.size() || !socket_.flush())
        return lost(unreachable(socket_.errorString()));
    // One time limit for the whole reply, however it comes in pieces.
    const QDeadlineTimer deadline(timing_.replyMs);
    if (Result<Done> first = waitFor(1, deadline); !first) return lost(first.problem());
    // The first byte is looked at but left in place, as both takers count their offsets from it.
    if (buffer_[0] != '\0' && buffer_[0] != '\n')
        return lost(unreachable(QStringLiteral("A reply that is neither text nor binary.")));
    Result<Reply> reply = buffer_[0] == '\0' ? takeBinary(deadline) : takeText(deadline);
    if (!reply) return lost(reply.problem());
    if (!buffer_.isEmpty()) return lost(unreachable(QStringLiteral("More came than one reply.")));
    return reply;
}

Result<Running> NwaProtocol::running() {
    if (Result<Done> open = connected(); !open) return open.problem();
    const Result<Reply> status = ask("EMULATION_STATUS\n");
    if (!status) return status.problem();
    QStringList said;
    for (const auto& [key, value] : status->text) said << key + u':' + value.left(kLongestName);
    const QString account = QStringLiteral("EMULATION_STATUS: %1").arg(said.join(u' '));
    if (status->binary || !status->value(QStringLiteral("error")).isEmpty())
        return Problem(Kind::UnknownStatus, account);
    const QString state = status->value(QStringLiteral("state"));
    // A paused game passes as a running one, since its memory can still be asked for.
    if (state == u"no_game" || state == u"stopped") return Problem(Kind::NoGameRunning, account);
    if (state != u"running" && state != u"paused") return Problem(Kind::UnknownStatus, account);
    Running running;
    running.game = status->value(QStringLiteral("game")).left(kLongestName);
    running.status = account;
    running.identity = running.game;
    // The game's file, where the emulator tells it, sets apart games of the same title.
    const Result<Reply> info = ask("GAME_INFO\n");
    // A lost exchange ends the look, while a refusal of GAME_INFO below leaves the title as the
    // whole identity.
    if (!info) return info.problem();
    if (info->binary || !info->value(QStringLiteral("error")).isEmpty()) {
        Dropped(Failed(Kind::UnknownStatus, QStringLiteral("GAME_INFO"),
                       info->value(QStringLiteral("error"))),
                "the game is told by its title alone");
        return running;
    }
    for (const auto& [key, value] : info->text) {
        // Each line joins the identity in the order it came. The title "A" with "file:/roms/a.sfc"
        // gives "A\nfile:/roms/a.sfc", and the mark is "a.sfc".
        running.identity += u'\n' + key + u':' + value;
        if (key == u"file") running.mark = value.section(u'/', -1).left(kLongestName);
    }
    return running;
}

Result<std::vector<QByteArray>> NwaProtocol::reads(std::span<const WramRange> ranges) {
    if (ranges.empty()) return std::vector<QByteArray>();
    const QByteArray request = NwaRead(ranges);
    if (request.isEmpty()) return Problem(Kind::UnknownStatus);
    const qint64 total = Total(ranges);
    const Result<Reply> reply = ask(request);
    if (!reply) return reply.problem();
    const QString asked = QString::fromLatin1(request.trimmed().left(200));
    if (!reply->binary)
        return Failed(Kind::UnknownStatus, asked,
                      QStringLiteral("%1 (%2)").arg(reply->value(QStringLiteral("error")),
                                                    reply->value(QStringLiteral("reason"))));
    // The ranges come back joined, with nothing between them, so they can be told apart by their
    // counts alone: ranges of 1 and 2 bytes need exactly 3.
    if (reply->bytes.size() != total)
        return Failed(Kind::UnknownStatus, asked,
                      QStringLiteral("%1 bytes instead of %2").arg(reply->bytes.size()).arg(total));
    // What an emulator may give for memory it could not read.
    if (OnlyZeros(reply->bytes)) return Failed(Kind::UnknownStatus, asked, QStringLiteral("only zeros"));
    return Split(reply->bytes, ranges);
}

// Three outcomes: a problem when no proper reply came, an empty string when the write was taken,
// else the refusal. Even a reply without "error" or "reason" gives " ()", which is not empty and
// so counts as a refusal.
Result<QString> NwaProtocol::put(const WramPatch& patch) {
    const Result<Reply> reply = ask(NwaWrite(patch));
    if (!reply) return reply.problem();
    if (!reply->binary && reply->text.isEmpty()) return QString();
    return QStringLiteral("%1 (%2)").arg(reply->value(QStringLiteral("error")),
                                         reply->value(QStringLiteral("reason")));
}

}  // namespace duskvale
