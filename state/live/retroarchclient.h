// SPDX-License-Identifier: GPL-3.0-or-later
// RetroArchClient speaks RetroArch's network commands over UDP on this computer alone: a socket
// bound to 127.0.0.1 and connected to 127.0.0.1 at RetroArch's port sends the commands of one
// exchange in one datagram, each line built by CommandLine, and takes back only replies from
// that address and port whose command and address match one it is waiting for. Replies left
// over from earlier exchanges are dropped before each new one; unanswered commands are sent
// again a bounded number of times, except writes, which go once. A GET_STATUS right behind a
// read takes the first status that comes after that read's reply, never one before it: with a
// read of a count unique to the exchange in front, no late status of an earlier exchange can
// stand for its own.
#pragma once

#include "livefailure.h"

#include <QByteArray>
#include <QString>
#include <QUdpSocket>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace duskvale {

// The commands the editor sends, and nothing else: two questions, and reads and writes of the
// game's work RAM ($7E0000 to $7FFFFF) by its bus address (the core's memory map) or by its
// offset in the system RAM.
struct RetroArchCommand {
    enum class Verb { Status, Version, ReadMemory, WriteMemory, ReadRam, WriteRam };
    Verb verb = Verb::Status;
    std::uint32_t address = 0;  // a bus address in work RAM, for both families
    int count = 0;              // bytes to read
    QByteArray bytes;           // bytes to write

    static RetroArchCommand Status() { return {Verb::Status, 0, 0, {}}; }
    static RetroArchCommand Version() { return {Verb::Version, 0, 0, {}}; }
};

// The one line a command is sent as, with its line feed: "GET_STATUS", "VERSION",
// "READ_CORE_MEMORY 7e007c 1", "WRITE_CORE_MEMORY 7e007c 0B", "READ_CORE_RAM 7c 1",
// "WRITE_CORE_RAM 7c 0B". Empty for any command that would reach outside work RAM, read or
// write no byte, or write more than a datagram holds: such a command is never sent, and
// neither are commands whose lines together are longer than RetroArch reads of a datagram.
QByteArray CommandLine(const RetroArchCommand& command);

// What came back for one command.
struct RetroArchReply {
    bool answered = false;
    // RetroArch's "-1" with its reason, e.g. "no memory map defined"; empty when it worked.
    bool refused = false;
    QString reason;
    QByteArray bytes;  // what a read gave
    QString text;      // GET_STATUS's and VERSION's answers after the command word
};

// How long a try waits for its replies, and how many tries an exchange makes.
struct RetroArchTiming {
    int replyMs = 150;
    int tries = 3;
};

class RetroArchClient {
public:
    using Timing = RetroArchTiming;
    static constexpr quint16 kDefaultPort = 55355;
    // The most bytes one read asks for.
    static constexpr int kLongestRead = 64;

    // step: where the commands go, for the account of a failure; "Port N on 127.0.0.1" unless
    // given.
    explicit RetroArchClient(quint16 port = kDefaultPort, Timing timing = {}, QString step = {});

    // Sends the commands in one datagram and gathers their replies, in the commands' order, once
    // every command that has a reply got one. A datagram with a write in it is sent once, and
    // waits as long as every try would. A failure is GameNotAnswering where nothing takes
    // commands at the port or not every reply came in time, GameAnswersOddly where what came
    // back is nothing RetroArch answers (another program holds the port), and GameNotReached
    // where the socket could not be made or a command was not of a form the editor sends, or
    // the commands were longer than RetroArch reads at once: then nothing was sent.
    Result<std::vector<RetroArchReply>> exchange(std::span<const RetroArchCommand> commands);
    quint16 port() const { return port_; }
    // The datagrams sent so far.
    int sent() const { return sent_; }
    // From another thread: the exchange under way, and every later one, ends unanswered within
    // a few milliseconds.
    void cancel() { cancelled_ = true; }

private:
    Problem failed(Kind kind, const QString& reason) const;
    Result<Done> ready();
    void drain();
    // Each command's line, unless any would be unsafe to send.
    Result<std::vector<QByteArray>> lay(std::span<const RetroArchCommand> commands) const;
    // Sends one datagram.
    Result<Done> send(const QByteArray& datagram);
    // Takes the replies that come within the try's time. odd: a line came that RetroArch never
    // sends.
    Result<Done> await(std::span<const RetroArchCommand> commands,
                       std::vector<RetroArchReply>& replies, int replyMs, bool& odd);

    quint16 port_;
    Timing timing_;
    QString step_;
    QUdpSocket socket_;
    int sent_ = 0;
    std::atomic<bool> cancelled_{false};
};

}  // namespace duskvale
