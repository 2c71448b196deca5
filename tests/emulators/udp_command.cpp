// SPDX-License-Identifier: GPL-3.0-or-later
// Talks to RetroArch's network command interface on 127.0.0.1: sends one command in one UDP
// datagram from a socket of its own and, when asked to wait, prints the one datagram that comes
// back. With --free-port it asks the system for a UDP port that nothing holds and prints it.
// Usage: udp_command PORT COMMAND [WAIT_MS] | udp_command --free-port
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

sockaddr_in Loopback(unsigned port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int FreePort(int socketFd) {
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("bind");
        return 1;
    }
    std::printf("%u\n", unsigned(ntohs(address.sin_port)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int socketFd = socket(AF_INET, SOCK_DGRAM, 0);
    if (socketFd < 0) {
        std::perror("socket");
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--free-port") == 0) return FreePort(socketFd);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "Usage: %s PORT COMMAND [WAIT_MS] | %s --free-port\n", argv[0],
                     argv[0]);
        return 2;
    }
    const sockaddr_in peer = Loopback(unsigned(std::strtoul(argv[1], nullptr, 10)));
    // Connected, so that only the peer's answer is received.
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        std::perror("connect");
        return 1;
    }
    const std::string command = std::string(argv[2]) + "\n";
    if (send(socketFd, command.data(), command.size(), 0) != ssize_t(command.size())) {
        std::perror("send");
        return 1;
    }
    if (argc == 3) return 0;

    pollfd waiting{socketFd, POLLIN, 0};
    if (poll(&waiting, 1, std::atoi(argv[3])) <= 0) return 1;
    char reply[4096];
    // Nothing listening shows up as a refused receive: no answer.
    const ssize_t got = recv(socketFd, reply, sizeof reply, 0);
    if (got <= 0) return 1;
    std::fwrite(reply, 1, std::size_t(got), stdout);
    if (reply[got - 1] != '\n') std::fputc('\n', stdout);
    return 0;
}
