// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for RetroArch's network commands: a thread with a UDP socket on 127.0.0.1 at a free
// port answers GET_STATUS, VERSION and the reads and writes of work RAM as RetroArch 1.14 does,
// from 128 KiB of memory of its own, reading no more of a datagram than RetroArch does. It keeps
// every datagram it receives, byte for byte, and notes among the misuses that every test must
// end without any datagram from elsewhere than 127.0.0.1 or with a line of a form the editor
// must never send. It can be told to mishandle the next datagrams: drop their replies, answer
// late, twice, first from another port or address, first with malformed lines, or hold the
// replies back until the next datagram without a fault comes, or send a late copy of the last
// GET_STATUS answer first and then start the next game; to refuse the memory map or the system
// RAM; and to answer GET_STATUS otherwise after a number of answers. Its socket is bound as
// RetroArch binds its own, with SO_REUSEADDR.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace testing {

class FakeRetroArch {
public:
    // Stale: a copy of the last GET_STATUS answer comes first, late, and the status is then
    // nextStatus, as if another game started just as the datagram came.
    enum class Fault { None, Drop, Late, Twice, OtherPort, OtherAddress, Malformed, Held, Stale };
    // RetroArch 1.14 reads this much of a datagram and drops the rest.
    static constexpr std::size_t kRead = 2047;

    std::string status = "PLAYING super_nes,Duskvale (USA),crc32=2d0b95af";
    // Once statusTurns more GET_STATUS lines are answered, the status is nextStatus: RetroArch
    // starting another game meanwhile. Negative: never.
    int statusTurns = -1;
    std::string nextStatus;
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
    // What no test may leave behind, in every FakeRetroArch of the run: each datagram from
    // elsewhere, each line the editor must never send, each datagram longer than RetroArch reads.
    static QList<QByteArray>& Misuses() {
        static QList<QByteArray> misuses;
        return misuses;
    }
    static std::mutex& MisusesMutex() {
        static std::mutex mutex;
        return mutex;
    }
    static QList<QByteArray> TakeMisuses() {
        const std::lock_guard lock(MisusesMutex());
        return std::exchange(Misuses(), {});
    }
    // The exact forms of the editor's commands, and nothing else: GET_STATUS, VERSION, and reads
    // and writes inside work RAM ($7E0000 to $7FFFFF by bus address, 0 to 1FFFF by offset), the
    // address in lower case without padding, two upper-case digits a byte, no blank or carriage
    // return at the end.
    static bool Allowed(const QByteArray& line) {
        if (line == "GET_STATUS" || line == "VERSION") return true;
        static const QRegularExpression read(
            QStringLiteral("^READ_CORE_(MEMORY|RAM) (0|[1-9a-f][0-9a-f]{0,5}) ([1-9][0-9]?)$"));
        static const QRegularExpression write(QStringLiteral(
            "^WRITE_CORE_(MEMORY|RAM) (0|[1-9a-f][0-9a-f]{0,5})((?: [0-9A-F]{2})+)$"));
        const QString text = QString::fromLatin1(line);
        QRegularExpressionMatch match = read.match(text);
        std::uint32_t length = 0;
        if (match.hasMatch()) {
            length = match.captured(3).toUInt();
            if (length > 64) return false;
        } else {
            match = write.match(text);
            if (!match.hasMatch()) return false;
            length = std::uint32_t(match.captured(3).size() / 3);
        }
        const std::uint32_t address = match.captured(2).toUInt(nullptr, 16);
        const std::uint32_t first = match.captured(1) == u"RAM" ? 0 : 0x7E0000;
        return address >= first && address + length - 1 <= first + 0x1FFFF;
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
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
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
            const QByteArray datagram(buffer, got);
            note(from, datagram);
            Fault fault = Fault::None;
            std::vector<QByteArray> replies;
            {
                const std::lock_guard lock(mutex_);
                received_ << datagram;
                if (!faults_.empty()) {
                    fault = faults_.front();
                    faults_.pop_front();
                }
                if (fault == Fault::Stale) {
                    if (!lastStatus_.isEmpty()) replies.push_back(lastStatus_ + '\n');
                    status = nextStatus;
                }
                // Handled before the fault, as RetroArch handles every line it gets.
                for (const QByteArray& line : datagram.left(kRead).split('\n')) {
                    if (line.isEmpty()) continue;
                    const QByteArray reply = handle(line);
                    if (!reply.isEmpty()) replies.push_back(reply + '\n');
                }
            }
            if (fault == Fault::Held) {
                held_.insert(held_.end(), replies.begin(), replies.end());
                continue;
            }
            if (fault == Fault::None) {
                for (const QByteArray& reply : std::exchange(held_, {}))
                    sendto(socket_, reply.data(), reply.size(), 0,
                           reinterpret_cast<const sockaddr*>(&from), length);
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
                // Each near-miss alone, then all of them in one datagram, line after line.
                for (const QByteArray& reply : replies) {
                    QByteArray together;
                    for (const QByteArray& bad : Malformed(reply)) {
                        if (bad.size() < 1000) together += bad;
                        if (&reply == &replies.front())
                            sendto(socket_, bad.data(), bad.size(), 0,
                                   reinterpret_cast<const sockaddr*>(&from), length);
                    }
                    sendto(socket_, together.data(), together.size(), 0,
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

    static void note(const sockaddr_in& from, const QByteArray& datagram) {
        QList<QByteArray> found;
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) found << "from another address";
        if (std::size_t(datagram.size()) > kRead)
            found << "longer than RetroArch reads: " + QByteArray::number(datagram.size());
        if (!datagram.endsWith('\n')) found << "no line feed at the end: " + datagram.right(40);
        QList<QByteArray> lines = datagram.split('\n');
        lines.removeLast();
        for (const QByteArray& line : lines)
            if (!Allowed(line)) found << "a line of another form: \"" + line.left(80) + '"';
        if (found.isEmpty()) return;
        const std::lock_guard lock(MisusesMutex());
        Misuses() << found;
    }

    // The reply with other bytes: what a sender that is not RetroArch might claim.
    static QByteArray Wrong(QByteArray reply) {
        if (reply.startsWith("READ_")) reply.replace(reply.size() - 3, 2, "EE");
        return reply;
    }
    // Near-misses of the reply, each of which must be dropped: lines that are not of its exact
    // form, or are of the form of another address or length, each with other values (EE, another
    // game, another version) that would show if one were taken.
    static std::vector<QByteArray> Malformed(const QByteArray& reply) {
        const QByteArray line = reply.chopped(1);
        std::vector<QByteArray> bad = {"", "\n\n", "garbage\n", QByteArray("\0\0\n", 3)};
        const auto add = [&](const QByteArray& text) { bad.push_back(text + '\n'); };
        if (line.startsWith("READ_")) {
            const QList<QByteArray> parts = line.split(' ');
            const QByteArray head = parts[0] + ' ' + parts[1];
            QByteArray others;
            for (qsizetype i = 2; i < parts.size(); ++i) others += " EE";
            const QByteArray next =
                parts[0] + ' ' + QByteArray::number(parts[1].toUInt(nullptr, 16) + 1, 16);
            for (const QByteArray& near :
                 {head + others + '\r', head + others + ' ', ' ' + head + others,
                  head + ' ' + others, head + '\t' + others.mid(1), head + others + " EE",
                  head + others.chopped(3), head + others.chopped(1), head + others + 'E',
                  head + others.chopped(3) + " -E", head + others.chopped(3) + " +E",
                  head + others.chopped(3) + " ee", head + others.chopped(3) + " 0xE",
                  parts[0] + " 0" + parts[1] + others, parts[0] + ' ' + parts[1].toUpper() + others,
                  parts[0] + " +" + parts[1] + others, next + others,
                  (parts[0].endsWith("RAM") ? QByteArray("READ_CORE_MEMORY")
                                            : QByteArray("READ_CORE_RAM")) +
                      ' ' + parts[1] + others,
                  line.left(line.lastIndexOf(' '))})
                add(near);
            add(line + "\r");
        } else if (line.startsWith("GET_STATUS")) {
            const QByteArray other = "GET_STATUS PLAYING super_nes,Other Game,crc32=12345678";
            for (const QByteArray& near :
                 {other + '\r', other + ' ', ' ' + other,
                  QByteArray("GET_STATUS  PLAYING super_nes,Other"),
                  QByteArray("GET_STATUS playing super_nes,Other"), other + " 00",
                  QByteArray("GET_STATUS PLAYING super_nes,Other,crc32=xyz"),
                  QByteArray("GET_STATUS PLAYING super_nes,Other,crc32="),
                  QByteArray("GET_STATUS PLAYING "), QByteArray("GET_STATUS "),
                  QByteArray("GET_STATUS"), QByteArray("GET_STATUSX PLAYING super_nes,Other")})
                add(near);
        } else {
            bad.push_back(QByteArray(60000, '9'));
            for (const QByteArray& near :
                 {QByteArray("9.9.9\r"), QByteArray("9.9.9 "), QByteArray(" 9.9.9"),
                  QByteArray("v9.9.9"), QByteArray("9..9"), QByteArray("9"), QByteArray("-9.9.9"),
                  QByteArray("9.9.9.9.9")})
                add(near);
        }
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
        if (line == "GET_STATUS") {
            const QByteArray reply = "GET_STATUS " + QByteArray::fromStdString(status);
            if (statusTurns > 0 && --statusTurns == 0) status = nextStatus;
            lastStatus_ = reply;
            return reply;
        }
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
    std::vector<QByteArray> held_;
    QByteArray lastStatus_;
    QList<QByteArray> received_;
    std::vector<std::uint8_t> memory_;
};

}  // namespace testing
