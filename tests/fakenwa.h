// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for an emulator's network access (NWA) as snes9x-nwa serves it: a thread with a
// TCP server on 127.0.0.1 at a free port, any number of clients at once, requests one line
// each and answered in order. Text replies are "\n", key:value lines and an empty line, errors
// with error: and reason:; binary ones "\0", a big-endian 32-bit size and the bytes. It answers
// EMULATOR_INFO, EMULATION_STATUS, GAME_INFO, the core's commands, MY_NAME_IS, CORE_READ of
// ranges of WRAM (and its other memories) and bCORE_WRITE with its binary block, and reads past
// the end of a memory without an error, as snes9x-nwa does. It keeps every request, and notes
// among the misuses that every test must end without each range outside WRAM's 128 KiB, each
// write sent a second time with the same bytes, and each request a client must not send (a
// command that changes the emulation, a line with a carriage return, a number in another form).
// It can be told to mishandle the next reads: answer short, not at all, with zeros, byte by
// byte, late, with an error, or close instead.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fakeserverlog.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testing {

// One request as it came: its line without the line feed, and a write's binary block.
struct NwaRequest {
    QByteArray line;
    QByteArray block;
};
struct NwaWrite {
    std::uint32_t offset;
    QByteArray bytes;
};

class FakeNwa : public FakeServerLog<class FakeNwaTag, NwaRequest, NwaWrite> {
public:
    // How the next CORE_READ is answered: one byte short, not at all, with zeros, one byte a
    // send, after lateMs, with an error reply, by closing the connection, with one byte more.
    enum class Fault { None, Short, Missing, Zeros, Pieces, Late, Error, Close, Long };
    static constexpr std::uint32_t kWram = 0x20000;

    FakeNwa() : wram_(kWram, 0) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeNwa() { stop(); }
    FakeNwa(const FakeNwa&) = delete;
    FakeNwa& operator=(const FakeNwa&) = delete;

    quint16 port() const { return port_; }
    // Closes every connection and the port, as the emulator does when it quits.
    void stop() {
        if (!thread_.joinable()) return;
        stopping_ = true;
        thread_.join();
        for (const auto& client : clients_) close(client.first);
        clients_.clear();
        close(listener_);
    }

    // EMULATION_STATUS's state (running, paused, stopped, no_game) and game (the ROM header's
    // title); GAME_INFO's name and file.
    void setState(const QByteArray& state) {
        locked([&] { state_ = state; });
    }
    void setGame(const QByteArray& title) {
        locked([&] { game_ = title; });
    }
    void setFile(const QByteArray& file) {
        locked([&] { file_ = file; });
    }
    void setLateMs(int ms) {
        locked([&] { lateMs_ = ms; });
    }
    void faults(std::initializer_list<Fault> next) {
        locked([&] { faults_.insert(faults_.end(), next); });
    }

    // The game's work RAM, by bus address ($7E0000-$7FFFFF).
    void set(std::uint32_t bus, std::uint8_t value) {
        locked([&] { wram_[(bus - 0x7E0000) & 0x1FFFF] = value; });
    }
    std::uint8_t at(std::uint32_t bus) {
        const std::lock_guard lock(mutex_);
        return wram_[(bus - 0x7E0000) & 0x1FFFF];
    }

private:
    struct Client {
        QByteArray in;
        // A bCORE_WRITE's line, waiting for its block.
        QByteArray writeLine;
        bool closing = false;
    };
    struct Range {
        std::uint32_t offset;
        std::uint32_t size;
    };

    static QByteArray Text(const QList<QByteArray>& lines) {
        QByteArray reply = "\n";
        for (const QByteArray& line : lines) reply += line + '\n';
        return reply + '\n';
    }
    static QByteArray Error(const QByteArray& error, const QByteArray& reason) {
        return Text({"error:" + error, "reason:" + reason});
    }
    static QByteArray Binary(const QByteArray& bytes) {
        QByteArray reply(1, '\0');
        const auto size = std::uint32_t(bytes.size());
        for (int shift = 24; shift >= 0; shift -= 8) reply += char(size >> shift & 0xFF);
        return reply + bytes;
    }
    // A number as snes9x-nwa reads one: decimal, or hexadecimal after '$'; anything else is 0
    // (and noted: the client must not send it).
    static long long Number(const QByteArray& text) {
        static const QRegularExpression form(QStringLiteral("^(\\$[0-9A-Fa-f]{1,8}|[0-9]{1,10})$"));
        if (!form.match(QString::fromLatin1(text)).hasMatch())
            Misuse(
                QStringLiteral("a number of another form: \"%1\"").arg(QString::fromLatin1(text)));
        bool ok = false;
        const long long value =
            text.startsWith('$') ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
        return ok ? value : 0;
    }

    void run() {
        while (!stopping_) {
            std::vector<pollfd> waiting{{listener_, POLLIN, 0}};
            for (const auto& client : clients_) waiting.push_back({client.first, POLLIN, 0});
            if (poll(waiting.data(), waiting.size(), 20) <= 0) continue;
            if (waiting[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const int fd = accept(listener_, reinterpret_cast<sockaddr*>(&from), &length);
                if (fd >= 0) {
                    clients_[fd];
                    locked([&] { ++accepted_; });
                    if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
                        Misuse(QStringLiteral("a connection from elsewhere than 127.0.0.1"));
                }
            }
            for (std::size_t i = 1; i < waiting.size(); ++i) {
                if (!(waiting[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const int fd = waiting[i].fd;
                char buffer[65536];
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                Client& client = clients_[fd];
                if (got > 0) {
                    client.in.append(buffer, got);
                    handle(fd, client);
                }
                if (got <= 0 || client.closing) {
                    close(fd);
                    clients_.erase(fd);
                }
            }
        }
    }

    void send_(int fd, const QByteArray& bytes) {
        ::send(fd, bytes.data(), std::size_t(bytes.size()), MSG_NOSIGNAL);
    }

    void handle(int fd, Client& client) {
        while (!client.closing) {
            if (!client.writeLine.isEmpty()) {
                // The block: "\0", its size, its bytes.
                if (client.in.isEmpty()) return;
                if (client.in[0] != '\0') {
                    send_(fd, Error("protocol_error", "Expected a binary block"));
                    Misuse(QStringLiteral("a write's block that is not one"));
                    client.closing = true;
                    return;
                }
                if (client.in.size() < 5) return;
                const auto* head = reinterpret_cast<const unsigned char*>(client.in.constData());
                const std::uint32_t size =
                    std::uint32_t(head[1]) << 24 | head[2] << 16 | head[3] << 8 | head[4];
                if (std::uint32_t(client.in.size()) < 5 + size) return;
                const QByteArray block = client.in.mid(5, size);
                client.in.remove(0, 5 + size);
                write(fd, std::exchange(client.writeLine, {}), block);
                continue;
            }
            if (!client.in.isEmpty() && client.in[0] == '\0') {
                send_(fd, Error("protocol_error", "Unexpected binary block"));
                Misuse(QStringLiteral("a binary block without a bCORE_WRITE"));
                client.closing = true;
                return;
            }
            const qsizetype end = client.in.indexOf('\n');
            if (end < 0) return;
            QByteArray line = client.in.left(end);
            client.in.remove(0, end + 1);
            if (line.endsWith('\r')) {
                Misuse(QStringLiteral("a line with a carriage return: ") +
                       QString::fromLatin1(line));
                line.chop(1);
            }
            if (line.startsWith("bCORE_WRITE")) {
                client.writeLine = line;
                continue;
            }
            locked([&] { requests_ << Request{line, {}}; });
            command(fd, client, line);
        }
    }

    // The ranges of a CORE_READ or bCORE_WRITE: "MEMORY;OFFSET;SIZE[;OFFSET;SIZE...]"; a
    // missing size reads to the memory's end.
    bool ranges(const QByteArray& arguments, QByteArray& memory, std::vector<Range>& out,
                QByteArray& error) {
        const QList<QByteArray> parts = arguments.split(';');
        memory = parts[0];
        if (memory != "WRAM")
            Misuse(QStringLiteral("a memory other than WRAM: ") + QString::fromLatin1(arguments));
        const std::uint32_t size = memory == "WRAM" ? kWram : memory == "VRAM" ? 0x10000 : 0;
        if (size == 0 && memory != "SRAM" && memory != "CARTROM") {
            error = Error("command_error", "No matching Memory Domain name");
            return false;
        }
        for (qsizetype i = 1; i < parts.size(); i += 2) {
            const long long offset = Number(parts[i]);
            const long long length = i + 1 < parts.size() ? Number(parts[i + 1]) : size - offset;
            if (offset < 0) return false;  // snes9x-nwa answers nothing
            if (length == 0) {
                error = Error("invalid_argument", "0 size is invalid");
                return false;
            }
            if (memory == "WRAM" && (i + 1 >= parts.size() || offset + length > kWram))
                Misuse(QStringLiteral("outside WRAM, or to its end: ") +
                       QString::fromLatin1(arguments));
            out.push_back({std::uint32_t(offset), std::uint32_t(length)});
        }
        if (out.empty()) {
            error = Error("invalid_argument", "Missing offset");
            return false;
        }
        return true;
    }

    void command(int fd, Client& client, const QByteArray& line) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray word = space < 0 ? line : line.left(space);
        const QByteArray arguments = space < 0 ? QByteArray() : line.mid(space + 1);
        static const QList<QByteArray> reading = {
            "EMULATOR_INFO",     "EMULATION_STATUS", "GAME_INFO",  "CORES_LIST", "CORE_INFO",
            "CORE_CURRENT_INFO", "CORE_MEMORIES",    "MY_NAME_IS", "CORE_READ"};
        if (!reading.contains(word))
            Misuse(QStringLiteral("a command the editor must not send: ") +
                   QString::fromLatin1(line));
        std::unique_lock lock(mutex_);
        if (word == "EMULATOR_INFO") {
            send_(fd, Text({"name:Snes9x", "version:1.63-nwa", "nwa_version:1.0", "id:Happy Duck",
                            "commands:EMULATOR_INFO,EMULATION_STATUS,EMULATION_PAUSE,"
                            "EMULATION_STOP,EMULATION_RESET,EMULATION_RESUME,EMULATION_RELOAD,"
                            "MY_NAME_IS,LOAD_GAME,GAME_INFO,CORES_LIST,CORE_INFO,"
                            "CORE_CURRENT_INFO,LOAD_CORE,CORE_MEMORIES,CORE_READ,bCORE_WRITE,"
                            "LIST_STATES,LOAD_STATE,SAVE_STATE,MESSAGE,bLOAD_STATE_FROM_NETWORK,"
                            "SAVE_STATE_TO_NETWORK"}));
        } else if (word == "EMULATION_STATUS") {
            QList<QByteArray> lines = {"state:" + state_};
            if (state_ != "no_game") lines << "game:" + game_;
            send_(fd, Text(lines));
        } else if (word == "GAME_INFO") {
            send_(fd, Text({"name:" + game_, "file:" + file_, "region:USA and Canada", "type:LoROM",
                            "video-ouput:NTSC 60Hz"}));
        } else if (word == "CORES_LIST") {
            send_(fd, Text({"name:snes9x", "platform:SNES"}));
        } else if (word == "CORE_INFO" || word == "CORE_CURRENT_INFO") {
            send_(fd, Text({"name:snes9x", "version:1.63", "platform:SNES"}));
        } else if (word == "CORE_MEMORIES") {
            send_(fd, Text({"name:WRAM", "access:rw", "size:131072", "name:SRAM", "access:rw",
                            "size:0", "name:CARTROM", "access:rw", "size:5", "name:VRAM",
                            "access:rw", "size:65536"}));
        } else if (word == "MY_NAME_IS") {
            send_(fd, Text({"name:" + arguments}));
        } else if (word == "EMULATION_PAUSE" || word == "EMULATION_RESUME") {
            state_ = word == "EMULATION_PAUSE" ? "paused" : "running";
            send_(fd, Text({}));
        } else if (word == "CORE_READ") {
            Fault fault = Fault::None;
            const QByteArray reply = read(fd, arguments, fault);
            const int late = lateMs_;
            lock.unlock();
            if (fault == Fault::Close) client.closing = true;
            if (fault == Fault::Late) std::this_thread::sleep_for(std::chrono::milliseconds(late));
            if (fault != Fault::Pieces) {
                send_(fd, reply);
                return;
            }
            for (char byte : reply) {
                send_(fd, QByteArray(1, byte));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else {
            send_(fd, Error("invalid_command", "Invalid command"));
        }
    }

    // The reply to a CORE_READ, and the fault it is sent with; called with the lock held.
    QByteArray read(int fd, const QByteArray& arguments, Fault& fault) {
        QByteArray memory;
        std::vector<Range> asked;
        QByteArray error;
        if (!ranges(arguments, memory, asked, error)) {
            if (!error.isEmpty()) send_(fd, error);
            return {};
        }
        QByteArray bytes;
        for (const Range& range : asked)
            for (std::uint32_t i = 0; i < range.size; ++i) {
                const std::uint32_t offset = range.offset + i;
                // Past the end, whatever lies behind the memory: snes9x-nwa checks no bound.
                bytes += memory == "WRAM" && offset < kWram ? char(wram_[offset])
                                                            : char(0xC5 ^ (offset & 0xFF));
            }
        if (!faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        }
        switch (fault) {
            case Fault::Missing:
            case Fault::Close:
                return {};
            case Fault::Error:
                return Error("not_allowed", "Memory is not readable now");
            case Fault::Short:
                bytes.chop(1);
                break;
            case Fault::Long:
                bytes += '\x5A';
                break;
            case Fault::Zeros:
                bytes.fill('\0');
                break;
            default:
                break;
        }
        return Binary(bytes);
    }

    void write(int fd, const QByteArray& line, const QByteArray& block) {
        const std::lock_guard lock(mutex_);
        requests_ << Request{line, block};
        const qsizetype space = line.indexOf(' ');
        QByteArray memory;
        std::vector<Range> asked;
        QByteArray error;
        if (line.left(space) != "bCORE_WRITE" || space < 0 ||
            !ranges(line.mid(space + 1), memory, asked, error)) {
            if (!error.isEmpty())
                send_(fd, error);
            else if (space < 0)
                send_(fd, Error("invalid_argument", "Missing arguments"));
            return;
        }
        std::uint32_t total = 0;
        for (const Range& range : asked) total += range.size;
        if (total != std::uint32_t(block.size())) {
            send_(fd, Error("protocol_error", "Binary block size does not match expected size"));
            return;
        }
        std::uint32_t at = 0;
        for (const Range& range : asked) {
            const QByteArray part = block.mid(at, range.size);
            at += range.size;
            for (const Write& earlier : writes_)
                if (earlier.offset == range.offset && earlier.bytes == part)
                    Misuse(QStringLiteral("a write sent twice: $%1 %2")
                               .arg(range.offset, 0, 16)
                               .arg(QString::fromLatin1(part.toHex())));
            writes_.push_back({range.offset, part});
            if (memory != "WRAM") continue;
            for (std::uint32_t i = 0; i < range.size && range.offset + i < kWram; ++i)
                wram_[range.offset + i] = std::uint8_t(part[i]);
        }
        send_(fd, Text({}));
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::map<int, Client> clients_;  // the server thread's alone

    std::vector<std::uint8_t> wram_;
    QByteArray state_ = "running";
    QByteArray game_ = "DUSKVALE";
    QByteArray file_ = "/games/Duskvale (USA).sfc";
    int lateMs_ = 0;
    std::deque<Fault> faults_;
};

}  // namespace testing
