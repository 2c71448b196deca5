// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for RetroArch's network commands: a thread with a UDP socket on 127.0.0.1 at a free
// port answers GET_STATUS, VERSION and the reads and writes of work RAM as RetroArch 1.14 does,
// from 128 KiB of memory of its own. It keeps every datagram it receives, byte for byte, and can
// be told to mishandle the next ones: drop them, answer late, twice, first from another port or
// address, first with malformed lines, or refuse the memory map or the system RAM.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace testing {

class FakeRetroArch {
public:
    enum class Fault { None, Drop, Late, Twice, OtherPort, OtherAddress, Malformed };

    std::string status = "PLAYING super_nes,Duskvale (USA),crc32=2d0b95af";
    bool memoryMap = true;
    bool systemRam = true;
    int lateMs = 0;
    // Addresses whose writes the game undoes at once.
    std::set<std::uint32_t> readOnly;

    FakeRetroArch() : memory_(0x20000, 0) {
        socket_ = Bound(htonl(INADDR_LOOPBACK), 0);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeRetroArch() { stop(); }
    FakeRetroArch(const FakeRetroArch&) = delete;
    FakeRetroArch& operator=(const FakeRetroArch&) = delete;

    quint16 port() const { return port_; }
    // Stops answering and closes the port, as RetroArch does when it quits.
    void stop() {
        if (!thread_.joinable()) return;
        stopping_ = true;
        thread_.join();
        close(socket_);
    }
    // The next datagrams, one fault each.
    void faults(std::initializer_list<Fault> next) {
        const std::lock_guard lock(mutex_);
        faults_.insert(faults_.end(), next);
    }
    QList<QByteArray> received() {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    void clearReceived() {
        const std::lock_guard lock(mutex_);
        received_.clear();
    }
    std::uint8_t at(std::uint32_t address) {
        const std::lock_guard lock(mutex_);
        return memory_[address - 0x7E0000];
    }
    void set(std::uint32_t address, std::uint8_t value) {
        const std::lock_guard lock(mutex_);
        memory_[address - 0x7E0000] = value;
    }

private:
    static int Bound(std::uint32_t address, quint16 port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = address;
        at.sin_port = htons(port);
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        return fd;
    }

    void run() {
        while (!stopping_) {
            pollfd waiting{socket_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            char buffer[4096];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(socket_, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0) continue;
            Fault fault = Fault::None;
            std::vector<QByteArray> replies;
            {
                const std::lock_guard lock(mutex_);
                received_ << QByteArray(buffer, got);
                if (!faults_.empty()) {
                    fault = faults_.front();
                    faults_.pop_front();
                }
                // Handled before the fault, as RetroArch handles every line it gets.
                for (const QByteArray& line : QByteArray(buffer, got).split('\n')) {
                    if (line.isEmpty()) continue;
                    const QByteArray reply = handle(line);
                    if (!reply.isEmpty()) replies.push_back(reply + '\n');
                }
            }
            if (fault == Fault::Drop) continue;
            if (fault == Fault::Late)
                std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
            if (fault == Fault::OtherPort || fault == Fault::OtherAddress) {
                const int other = Bound(
                    fault == Fault::OtherPort ? htonl(INADDR_LOOPBACK) : htonl(0x7F000002), 0);
                for (const QByteArray& reply : replies) {
                    const QByteArray wrong = Wrong(reply);
                    sendto(other, wrong.data(), wrong.size(), 0,
                           reinterpret_cast<const sockaddr*>(&from), length);
                }
                close(other);
            }
            if (fault == Fault::Malformed) {
                for (const QByteArray& reply : replies) {
                    for (const QByteArray& bad : Malformed(reply))
                        sendto(socket_, bad.data(), bad.size(), 0,
                               reinterpret_cast<const sockaddr*>(&from), length);
                }
            }
            for (int copy = 0; copy < (fault == Fault::Twice ? 2 : 1); ++copy) {
                for (const QByteArray& reply : replies)
                    sendto(socket_, reply.data(), reply.size(), 0,
                           reinterpret_cast<const sockaddr*>(&from), length);
            }
        }
    }

    // The reply with other bytes: what a sender that is not RetroArch might claim.
    static QByteArray Wrong(QByteArray reply) {
        if (reply.startsWith("READ_")) reply.replace(reply.size() - 3, 2, "EE");
        return reply;
    }
    // Near-misses of the reply, each of which must be dropped.
    static std::vector<QByteArray> Malformed(const QByteArray& reply) {
        const QByteArray line = reply.chopped(1);
        std::vector<QByteArray> bad = {"",
                                       "\n\n",
                                       "garbage\n",
                                       line + " 00\n",
                                       line + "\r\n",
                                       line.left(line.size() - 1) + "G\n"};
        if (line.startsWith("READ_")) bad.push_back(line.left(line.lastIndexOf(' ')) + '\n');
        return bad;
    }

    static bool Hex(const QByteArray& text, std::uint32_t& value) {
        bool ok = false;
        value = text.toUInt(&ok, 16);
        return ok && !text.isEmpty() && text.size() <= 6;
    }

    // One command line, as RetroArch 1.14 answers it. A line the editor should never send is
    // answered with nothing; the test sees it among the datagrams received.
    QByteArray handle(const QByteArray& line) {
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray& word = parts[0];
        if (line == "GET_STATUS") return "GET_STATUS " + QByteArray::fromStdString(status);
        if (line == "VERSION") return "1.14.0";
        const bool ram = word.endsWith("_RAM");
        const bool read = word.startsWith("READ_");
        if (word != "READ_CORE_MEMORY" && word != "WRITE_CORE_MEMORY" && word != "READ_CORE_RAM" &&
            word != "WRITE_CORE_RAM")
            return {};
        std::uint32_t address = 0;
        if (parts.size() < 3 || !Hex(parts[1], address)) return {};
        const QByteArray head = word + ' ' + parts[1] + ' ';
        if (!ram && !memoryMap) return head + "-1 no memory map defined";
        if (ram && !systemRam) return read ? head + "-1" : QByteArray();
        const std::uint32_t offset = ram ? address : address - 0x7E0000;
        if (!ram && (address < 0x7E0000 || address > 0x7FFFFF))
            return head + "-1 no descriptor for address";
        if (read) {
            const int count = parts[2].toInt();
            QByteArray reply = head.chopped(1);
            for (int i = 0; i < count; ++i) {
                if (offset + i >= memory_.size()) return head + "-1";
                reply +=
                    ' ' +
                    QByteArray::number(memory_[offset + i], 16).rightJustified(2, '0').toUpper();
            }
            return reply;
        }
        int written = 0;
        for (qsizetype i = 2; i < parts.size(); ++i) {
            if (offset + written >= memory_.size()) break;
            if (!readOnly.count(0x7E0000 + offset + written))
                memory_[offset + written] = std::uint8_t(parts[i].toUInt(nullptr, 16));
            ++written;
        }
        return ram ? QByteArray() : head + QByteArray::number(written);
    }

    int socket_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::deque<Fault> faults_;
    QList<QByteArray> received_;
    std::vector<std::uint8_t> memory_;
};

}  // namespace testing
