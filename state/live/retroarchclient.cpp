// SPDX-License-Identifier: GPL-3.0-or-later
// An exchange drops what waits in the socket, sends every command's line in one datagram and
// reads datagrams until each command that RetroArch answers has its reply or the try's time is
// up; then the commands still unanswered go out again, up to the tries allowed. A datagram that
// writes goes once and has every try's time: sent again, its writes could land in whatever game
// RetroArch has started meanwhile. A datagram is taken apart into lines, and a line counts only
// when it is exactly a reply of the form its command gets: anything else is dropped unread.
#include "retroarchclient.h"

#include "livefailure.h"
#include "livelog.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QRegularExpression>

#include <algorithm>

namespace duskvale {

namespace {

constexpr std::uint32_t kWramFirst = 0x7E0000;
constexpr std::uint32_t kWramLast = 0x7FFFFF;
// RetroArch 1.14 takes the first 2047 bytes of a datagram and drops the rest unseen: a longer
// one would end in a cut line, such as a write that ends in a blank.
constexpr qsizetype kLongestDatagram = 2047;
constexpr int kLongestLine = 1024;
constexpr int kLongestRead = RetroArchClient::kLongestRead;
// How long a wait lasts before it looks whether the exchange was called off.
constexpr int kSliceMs = 20;

using Verb = RetroArchCommand::Verb;

const char* Word(Verb verb) {
    switch (verb) {
        case Verb::Status:
            return "GET_STATUS";
        case Verb::Version:
            return "VERSION";
        case Verb::ReadMemory:
            return "READ_CORE_MEMORY";
        case Verb::WriteMemory:
            return "WRITE_CORE_MEMORY";
        case Verb::ReadRam:
            return "READ_CORE_RAM";
        case Verb::WriteRam:
            return "WRITE_CORE_RAM";
    }
    return "";
}

bool ByRam(Verb verb) { return verb == Verb::ReadRam || verb == Verb::WriteRam; }
bool IsRead(Verb verb) { return verb == Verb::ReadMemory || verb == Verb::ReadRam; }
bool IsWrite(Verb verb) { return verb == Verb::WriteMemory || verb == Verb::WriteRam; }
// RetroArch sends nothing back for a write to the system RAM.
bool Answers(Verb verb) { return verb != Verb::WriteRam; }

bool IsHex(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// A byte as RetroArch writes it: two upper-case hexadecimal digits.
std::optional<std::uint8_t> Byte(QByteArrayView text) {
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    if (text.size() != 2 || digit(text[0]) < 0 || digit(text[1]) < 0) return std::nullopt;
    return std::uint8_t(digit(text[0]) * 16 + digit(text[1]));
}

// A number as RetroArch writes it: plain digits (hexadecimal ones in lower case), no sign, no
// blank, no leading zero.
std::optional<std::uint32_t> Unsigned(QByteArrayView text, int base) {
    if (text.isEmpty() || text.size() > 8 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value * std::uint32_t(base) + std::uint32_t(digit);
    }
    return value;
}

// VERSION's reply, "1.14.0": digits and dots, no command word.
bool MatchVersion(const QByteArray& line, RetroArchReply& reply) {
    const QList<QByteArray> parts = line.split('.');
    if (parts.size() < 2 || parts.size() > 4) return false;
    for (const QByteArray& part : parts)
        if (!Unsigned(part, 10)) return false;
    reply.text = QString::fromLatin1(line);
    return true;
}

// GET_STATUS's reply after its word: "PLAYING super_nes,NAME,crc32=HEX", "PAUSED …" or
// "CONTENTLESS": a word in capitals, then what plays, whose checksum, when given, ends the line.
bool MatchStatus(const QByteArray& rest, RetroArchReply& reply) {
    const qsizetype blank = rest.indexOf(' ');
    const QByteArrayView state = QByteArrayView(rest).first(blank < 0 ? rest.size() : blank);
    if (state.isEmpty() || (blank >= 0 && (blank == rest.size() - 1 || rest[blank + 1] == ' ')) ||
        std::any_of(state.begin(), state.end(),
                    [](char c) { return !(c >= 'A' && c <= 'Z') && c != '_'; }))
        return false;
    const qsizetype crc = rest.lastIndexOf(",crc32=");
    if (crc >= 0 && !IsHex(QByteArrayView(rest).sliced(crc + 7))) return false;
    reply.text = QString::fromUtf8(rest);
    return true;
}

// A read's bytes, exactly as many as the command asked for, after the address.
bool MatchRead(const RetroArchCommand& command, const QList<QByteArray>& parts,
               RetroArchReply& reply) {
    if (parts.size() - 1 != command.count) return false;
    QByteArray bytes;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const std::optional<std::uint8_t> byte = Byte(parts[i]);
        if (!byte) return false;
        bytes += char(*byte);
    }
    reply.bytes = bytes;
    return true;
}

// A write to the memory map answers with the number of bytes written.
bool MatchWrite(const RetroArchCommand& command, const QList<QByteArray>& parts,
                RetroArchReply& reply) {
    const std::optional<std::uint32_t> written = Unsigned(parts[1], 10);
    if (parts.size() != 2 || !written) return false;
    if (*written != std::uint32_t(command.bytes.size())) {
        reply.refused = true;
        reply.reason =
            QStringLiteral("%1 of %2 bytes written").arg(*written).arg(command.bytes.size());
    }
    return true;
}

// A read's or a write's reply after its word: the address first, which tells most lines apart
// without taking them to pieces, then RetroArch's -1 with its reason, or what the command gets.
bool MatchMemory(const RetroArchCommand& command, const QByteArray& rest, RetroArchReply& reply) {
    const qsizetype blank = rest.indexOf(' ');
    const std::optional<std::uint32_t> address =
        blank < 0 ? std::nullopt : Unsigned(QByteArrayView(rest).first(blank), 16);
    const std::uint32_t expected =
        ByRam(command.verb) ? command.address - kWramFirst : command.address;
    if (!address || *address != expected) return false;
    const QList<QByteArray> parts = rest.split(' ');
    if (parts.size() < 2) return false;
    if (parts[1] == "-1") {
        reply.refused = true;
        reply.reason = QString::fromLatin1(rest.mid(parts[0].size() + 4));
        return true;
    }
    return IsRead(command.verb) ? MatchRead(command, parts, reply)
                                : MatchWrite(command, parts, reply);
}

// Fills the reply of `command` from `line` when the line is exactly that reply.
bool Match(const RetroArchCommand& command, const QByteArray& line, RetroArchReply& reply) {
    if (std::any_of(line.begin(), line.end(), [](char c) { return c >= 0 && c < ' '; }))
        return false;
    if (command.verb == Verb::Version) return MatchVersion(line, reply);
    const QByteArrayView word(Word(command.verb));
    if (!QByteArrayView(line).startsWith(word) || line.size() <= word.size() ||
        line[word.size()] != ' ')
        return false;
    const QByteArray rest = line.mid(word.size() + 1);
    if (command.verb == Verb::Status) return MatchStatus(rest, reply);
    return MatchMemory(command, rest, reply);
}

// Whether a line is of a form RetroArch answers in, for whichever command: a reply that comes
// late for another exchange is RetroArch's all the same.
bool OfRetroArch(const QByteArray& line) {
    static const QRegularExpression version(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
    return line.startsWith("GET_STATUS ") || line.startsWith("READ_CORE_") ||
           line.startsWith("WRITE_CORE_") || version.match(QString::fromLatin1(line)).hasMatch();
}

// Whether a command that RetroArch answers still waits for its reply.
bool Waiting(std::span<const RetroArchCommand> commands, const std::vector<RetroArchReply>& replies) {
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (Answers(commands[i].verb) && !replies[i].answered) return true;
    return false;
}

// Takes the line as the reply of the first waiting command it is exactly the reply of; a
// GET_STATUS right behind a read waits until that read has its reply.
bool Take(const QByteArray& line, std::span<const RetroArchCommand> commands,
          std::vector<RetroArchReply>& replies) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (replies[i].answered || !Answers(commands[i].verb)) continue;
        if (commands[i].verb == Verb::Status && i > 0 && IsRead(commands[i - 1].verb) &&
            !replies[i - 1].answered)
            continue;
        RetroArchReply reply;
        if (!Match(commands[i], line, reply)) continue;
        reply.answered = true;
        replies[i] = reply;
        return true;
    }
    return false;
}

// Takes each line of a datagram that is a reply; whether any other was of no form RetroArch
// answers in.
bool TakeAll(const QByteArray& datagram, std::span<const RetroArchCommand> commands,
             std::vector<RetroArchReply>& replies) {
    bool odd = false;
    for (const QByteArray& line : datagram.split('\n')) {
        if (line.isEmpty() || Take(line, commands, replies)) continue;
        qCDebug(lcLive) << "Set aside, the reply of no command sent:" << line;
        odd = odd || !OfRetroArch(line);
    }
    return odd;
}

}  // namespace

QByteArray CommandLine(const RetroArchCommand& command) {
    const Verb verb = command.verb;
    if (verb == Verb::Status || verb == Verb::Version) {
        if (command.address != 0 || command.count != 0 || !command.bytes.isEmpty()) return {};
        return QByteArray(Word(verb)) + '\n';
    }
    const qsizetype length = IsRead(verb) ? command.count : command.bytes.size();
    if (IsRead(verb) && (!command.bytes.isEmpty() || length > kLongestRead)) return {};
    if (IsWrite(verb) && (command.count != 0 || length * 3 > kLongestLine)) return {};
    if (length < 1 || command.address < kWramFirst || command.address > kWramLast ||
        command.address + std::uint32_t(length) - 1 > kWramLast)
        return {};
    const std::uint32_t address = ByRam(verb) ? command.address - kWramFirst : command.address;
    QByteArray line = QByteArray(Word(verb)) + ' ' + QByteArray::number(address, 16);
    if (IsRead(verb)) return line + ' ' + QByteArray::number(command.count) + '\n';
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (char byte : command.bytes) {
        const auto value = static_cast<unsigned char>(byte);
        line += ' ';
        line += kDigits[value >> 4];
        line += kDigits[value & 0xF];
    }
    return line + '\n';
}

RetroArchClient::RetroArchClient(quint16 port, Timing timing, QString step)
    : port_(port),
      timing_(timing),
      step_(step.isEmpty() ? QStringLiteral("Port %1 on 127.0.0.1").arg(port) : std::move(step)) {}

Problem RetroArchClient::failed(Kind kind, const QString& reason) const {
    return Failed(kind, step_, reason);
}

Result<Done> RetroArchClient::ready() {
    if (socket_.state() == QAbstractSocket::ConnectedState) return Done{};
    socket_.abort();
    // Never through a proxy, which the system's settings might name: asking for one would also
    // cost each new socket a look-up many times longer than an exchange.
    socket_.setProxy(QNetworkProxy::NoProxy);
    // Bound to the loopback address, so that nothing from the network can reach the socket, and
    // connected, so that the system passes on only RetroArch's replies and tells at once when
    // nothing listens.
    if (!socket_.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return failed(Kind::GameNotReached, socket_.errorString());
    socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
    if (socket_.state() != QAbstractSocket::ConnectedState && !socket_.waitForConnected(1000)) {
        const Problem why = failed(Kind::GameNotReached, socket_.errorString());
        socket_.abort();
        return why;
    }
    return Done{};
}

void RetroArchClient::drain() {
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram old = socket_.receiveDatagram();
        qCDebug(lcLive) << "Set aside, from before the exchange:" << old.data();
    }
}

Result<std::vector<QByteArray>> RetroArchClient::lay(
    std::span<const RetroArchCommand> commands) const {
    std::vector<QByteArray> lines;
    qsizetype length = 0;
    for (const RetroArchCommand& command : commands) {
        lines.push_back(CommandLine(command));
        if (lines.back().isEmpty())
            return failed(Kind::GameNotReached,
                          QStringLiteral("A command outside the game's work RAM was not sent."));
        length += lines.back().size();
    }
    if (length > kLongestDatagram)
        return failed(Kind::GameNotReached, QStringLiteral("The commands were longer than "
                                                           "RetroArch reads, and were not sent."));
    return lines;
}

Result<Done> RetroArchClient::send(const QByteArray& datagram) {
    if (socket_.write(datagram) == datagram.size()) {
        ++sent_;
        return Done{};
    }
    // Nothing takes datagrams at the port.
    if (socket_.error() == QAbstractSocket::ConnectionRefusedError)
        return failed(Kind::GameNotAnswering, socket_.errorString());
    return failed(Kind::GameNotReached, socket_.errorString());
}

Result<Done> RetroArchClient::await(std::span<const RetroArchCommand> commands,
                                    std::vector<RetroArchReply>& replies, int replyMs,
                                    bool& odd) {
    const QDeadlineTimer deadline(replyMs);
    while (Waiting(commands, replies) && !deadline.hasExpired()) {
        // Asked before any look at the datagrams, which would clear the system's word that
        // nothing listens at the port: a connected socket that is readable with no datagram.
        if (cancelled_) break;
        if (!socket_.waitForReadyRead(std::min(kSliceMs, int(deadline.remainingTime())))) {
            if (socket_.error() == QAbstractSocket::SocketTimeoutError || deadline.hasExpired())
                continue;
            const Problem why = failed(Kind::GameNotReached, socket_.errorString());
            socket_.abort();
            return why;
        }
        if (!socket_.hasPendingDatagrams()) {
            socket_.abort();
            return failed(Kind::GameNotAnswering, QStringLiteral("Connection refused"));
        }
        const QNetworkDatagram received = socket_.receiveDatagram();
        // The connected socket receives nothing else; this holds should that ever change.
        if (received.senderAddress() != QHostAddress(QHostAddress::LocalHost) ||
            received.senderPort() != port_)
            continue;
        if (TakeAll(received.data(), commands, replies)) odd = true;
    }
    return Done{};
}

Result<std::vector<RetroArchReply>> RetroArchClient::exchange(
    std::span<const RetroArchCommand> commands) {
    const Result<std::vector<QByteArray>> lines = lay(commands);
    if (!lines) return lines.problem();
    if (cancelled_)
        return failed(Kind::GameNotAnswering, QStringLiteral("The exchange was called off."));
    if (Result<Done> open = ready(); !open) return open.problem();
    drain();

    std::vector<RetroArchReply> replies(commands.size());
    const bool writes =
        std::any_of(commands.begin(), commands.end(),
                    [](const RetroArchCommand& command) { return IsWrite(command.verb); });
    bool odd = false;  // a line came that RetroArch never sends
    const int tries = writes ? 1 : timing_.tries;
    const int replyMs = writes ? timing_.replyMs * timing_.tries : timing_.replyMs;
    for (int attempt = 0; attempt < tries; ++attempt) {
        QByteArray datagram;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            // The first datagram carries every command; later ones those still unanswered.
            if (attempt == 0 || (Answers(commands[i].verb) && !replies[i].answered))
                datagram += (*lines)[i];
        }
        if (Result<Done> sent = send(datagram); !sent) return sent.problem();
        if (Result<Done> came = await(commands, replies, replyMs, odd); !came)
            return came.problem();
        if (!Waiting(commands, replies)) return replies;
        if (cancelled_) break;
    }
    const QString none = QStringLiteral("No reply came in %1 tries of %2 ms.").arg(tries).arg(replyMs);
    // What came back is nothing RetroArch answers: another program holds the port.
    if (odd)
        return failed(Kind::GameAnswersOddly,
                      none + QStringLiteral(" What came was of no form RetroArch answers in."));
    return failed(Kind::GameNotAnswering, none);
}

}  // namespace duskvale
