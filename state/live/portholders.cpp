// SPDX-License-Identifier: GPL-3.0-or-later
// A table's line gives "sl: LOCAL REMOTE STATE QUEUES TIMER RETRANSMITS UID ...", LOCAL as the
// address's bytes in hexadecimal, each 32-bit word in the machine's own byte order, then ':' and
// the port. Addresses that take what is sent to 127.0.0.1 (or, for a later protocol, to ::1 by
// "localhost") count: those two, every address of IPv4 or IPv6, and the IPv4-mapped forms.
#include "portholders.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QStringList>

#include <array>
#include <cstring>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace duskvale {

namespace {

// RFC 793's LISTEN, as the tables number the states of TCP.
constexpr int kTcpListen = 0x0A;
// The longest table read: far more sockets than a desktop holds.
constexpr qint64 kLongestTable = 16 << 20;

bool Hex(QByteArrayView text, quint32& value) {
    if (text.isEmpty() || text.size() > 8) return false;
    bool ok = false;
    value = text.toByteArray().toUInt(&ok, 16);
    return ok;
}

// The address's bytes as the table gives them, or an empty address.
QHostAddress AddressOf(QByteArrayView hex, bool ipv6) {
    const qsizetype words = ipv6 ? 4 : 1;
    if (hex.size() != words * 8) return {};
    std::array<quint8, 16> bytes{};
    for (qsizetype i = 0; i < words; ++i) {
        quint32 word = 0;
        if (!Hex(hex.sliced(i * 8, 8), word)) return {};
        std::memcpy(bytes.data() + i * 4, &word, 4);
    }
    if (!ipv6) {
        return QHostAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 |
                            quint32(bytes[2]) << 8 | bytes[3]);
    }
    return QHostAddress(bytes.data());
}

// Compared as written: QHostAddress would take an IPv4-mapped address for its IPv4 one.
bool TakesLoopback(const QHostAddress& address) {
    static const QStringList kTaking = {QStringLiteral("127.0.0.1"),
                                        QStringLiteral("0.0.0.0"),
                                        QStringLiteral("::"),
                                        QStringLiteral("::1"),
                                        QStringLiteral("::ffff:127.0.0.1"),
                                        QStringLiteral("::ffff:0.0.0.0")};
    return !address.isNull() && kTaking.contains(address.toString());
}

QString AccountName(quint32 uid) {
#ifdef Q_OS_UNIX
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
#else
    Q_UNUSED(uid);
#endif
    return {};
}

#ifdef Q_OS_LINUX
// What one reply of the socket diagnostics held: more to come, the end of the dump, or an error.
enum class Dump { More, Done, Failed };

// Takes the listeners at the port of other accounts than self from one reply's messages.
Dump TakeListeners(char* buffer, int left, quint16 port, quint32 self,
                   std::vector<ForeignSocket>& found) {
    for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, left);
         message = NLMSG_NEXT(message, left)) {
        if (message->nlmsg_type == NLMSG_DONE) return Dump::Done;
        if (message->nlmsg_type == NLMSG_ERROR ||
            message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            return Dump::Failed;
        const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
        if (ntohs(socket->id.idiag_sport) != port || socket->idiag_uid == self) continue;
        const QHostAddress address =
            socket->idiag_family == AF_INET
                ? QHostAddress(ntohl(socket->id.idiag_src[0]))
                : QHostAddress(reinterpret_cast<const quint8*>(socket->id.idiag_src));
        if (TakesLoopback(address)) found.push_back({address.toString(), socket->idiag_uid});
    }
    return Dump::More;
}

// The listeners of one family, asked of the kernel's socket diagnostics: it walks only the
// table of listening sockets, where /proc/net/tcp walks every connection's too (milliseconds on
// a machine with a large table). False where the kernel does not answer so.
bool ListenersByDiagnostics(int family, quint16 port, quint32 self,
                            std::vector<ForeignSocket>& found) {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return false;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = quint8(family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = 1u << kTcpListen;
    Dump dump = ::send(fd, &ask, sizeof ask, 0) == ssize_t(sizeof ask) ? Dump::More : Dump::Failed;
    alignas(nlmsghdr) char buffer[32768];
    while (dump == Dump::More) {
        iovec part{buffer, sizeof buffer};
        msghdr into{};
        into.msg_iov = &part;
        into.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(fd, &into, 0);
        dump = got <= 0 ? Dump::Failed : TakeListeners(buffer, int(got), port, self, found);
    }
    ::close(fd);
    return dump == Dump::Done;
}
#endif

}  // namespace

std::vector<ForeignSocket> ForeignInTable(QByteArrayView table, bool ipv6, Transport transport,
                                          quint16 port, quint32 self) {
    std::vector<ForeignSocket> found;
    for (const QByteArray& line : table.toByteArray().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || !fields[0].endsWith(':')) continue;  // the heading, or none
        const QList<QByteArray> local = fields[1].split(':');
        quint32 at = 0, state = 0;
        bool uidOk = false;
        const quint32 uid = fields[7].toUInt(&uidOk);
        if (local.size() != 2 || !Hex(local[1], at) || at != port || !Hex(fields[3], state) ||
            !uidOk)
            continue;
        if (transport == Transport::Tcp && state != kTcpListen) continue;
        const QHostAddress address = AddressOf(local[0], ipv6);
        if (uid == self || !TakesLoopback(address)) continue;
        found.push_back({address.toString(), uid});
    }
    return found;
}

PortHolders ForeignHolders(Transport transport, quint16 port) {
    PortHolders holders;
#ifdef Q_OS_LINUX
    if (transport == Transport::Tcp) {
        std::vector<ForeignSocket> found;
        if (ListenersByDiagnostics(AF_INET, port, geteuid(), found) &&
            ListenersByDiagnostics(AF_INET6, port, geteuid(), found)) {
            holders.known = true;
            holders.foreign = std::move(found);
            return holders;
        }
    }
    const QString base = transport == Transport::Udp ? QStringLiteral("/proc/net/udp")
                                                     : QStringLiteral("/proc/net/tcp");
    for (const bool ipv6 : {false, true}) {
        QFile file(ipv6 ? base + u'6' : base);
        if (!file.open(QIODevice::ReadOnly)) continue;
        holders.known = true;
        // The system's tables tell no size: read to their end.
        QByteArray table;
        char chunk[16384];
        qint64 got = 0;
        while (table.size() < kLongestTable && (got = file.read(chunk, sizeof chunk)) > 0)
            table.append(chunk, got);
        for (ForeignSocket& socket : ForeignInTable(table, ipv6, transport, port, geteuid()))
            holders.foreign.push_back(std::move(socket));
    }
#else
    Q_UNUSED(transport);
    Q_UNUSED(port);
#endif
    return holders;
}

QString DescribeHolders(Transport transport, quint16 port,
                        const std::vector<ForeignSocket>& foreign) {
    QStringList sockets;
    for (const ForeignSocket& socket : foreign) {
        const QString name = AccountName(socket.uid);
        sockets << QStringLiteral("%1 by uid %2%3")
                       .arg(socket.address, QString::number(socket.uid),
                            name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name));
    }
    return QStringLiteral("%1 port %2 is also bound on this computer at %3")
        .arg(transport == Transport::Udp ? QStringLiteral("UDP") : QStringLiteral("TCP"),
             QString::number(port), sockets.join(QStringLiteral(", ")));
}

}  // namespace duskvale
