// SPDX-License-Identifier: GPL-3.0-or-later
// Who else holds a port on this computer. The system's tables of sockets (on Linux
// /proc/net/udp and udp6, /proc/net/tcp and tcp6) give each socket's local address and the
// account that owns it; a socket of another account bound at the port to the loopback address or
// to every address could take what the editor sends there and answer in the server's place.
// For UDP every socket at the port counts, for TCP the listeners, which Linux's socket
// diagnostics give quicker than the table (the table where they do not answer). Where the system
// gives no such table, nothing is known and the look finds no one.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace duskvale {

enum class Transport { Udp, Tcp };

struct ForeignSocket {
    QString address;  // where it is bound, as "127.0.0.1", "0.0.0.0", "::" or "::ffff:127.0.0.1"
    quint32 uid = 0;  // the account that owns it
};

struct PortHolders {
    bool known = false;  // the system gave at least one of its tables
    std::vector<ForeignSocket> foreign;
};

// The sockets of accounts other than this process's own at the port on this computer.
PortHolders ForeignHolders(Transport transport, quint16 port);

// The same found in one table's text, as the system gives it; self is this process's account.
std::vector<ForeignSocket> ForeignInTable(QByteArrayView table, bool ipv6, Transport transport,
                                          quint16 port, quint32 self);

// The technical account of the sockets found, for a message's details: the transport, the port,
// and each address with its account's number and name.
QString DescribeHolders(Transport transport, quint16 port,
                        const std::vector<ForeignSocket>& foreign);

}  // namespace duskvale
