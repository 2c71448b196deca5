// SPDX-License-Identifier: GPL-3.0-or-later
// A bare client of emulator network access for the tests: connects to 127.0.0.1:PORT over TCP,
// sends each command line in turn and prints its reply: a text reply as its key:value lines
// (an empty reply as "ok"), a binary one as "binary: " and the bytes in hex. A command
// "bNAME ARGS=HEX" is sent as "bNAME ARGS" followed by the bytes as a binary block. Each reply
// must come within two seconds; status 1 otherwise, or when the connection could not be made.
// Usage: nwa_command PORT COMMAND...
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int socket_ = -1;
std::string buffered;

// Reads until the buffer holds n bytes, or two seconds have passed.
bool Fill(std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (buffered.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd waiting{socket_, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, int(left)) <= 0) return false;
        char chunk[65536];
        const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
        if (got <= 0) return false;
        buffered.append(chunk, std::size_t(got));
    }
    return true;
}

bool Reply() {
    if (!Fill(1)) return false;
    if (buffered[0] == '\0') {
        if (!Fill(5)) return false;
        const auto* size = reinterpret_cast<const unsigned char*>(buffered.data() + 1);
        const std::size_t n = std::size_t(size[0]) << 24 | size[1] << 16 | size[2] << 8 | size[3];
        if (!Fill(5 + n)) return false;
        std::printf("binary: ");
        for (std::size_t i = 0; i < n; ++i)
            std::printf("%02x", unsigned(std::uint8_t(buffered[5 + i])));
        std::printf("\n");
        buffered.erase(0, 5 + n);
        return true;
    }
    std::size_t end;
    while ((end = buffered.find("\n\n", 0)) == std::string::npos)
        if (!Fill(buffered.size() + 1)) return false;
    const std::string text = buffered.substr(1, end);
    buffered.erase(0, end + 2);
    std::printf("%s", text.empty() ? "ok\n" : text.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: %s PORT COMMAND...\n", argv[0]);
        return 2;
    }
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(std::uint16_t(std::strtoul(argv[1], nullptr, 10)));
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        std::perror("connect");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        std::string command = argv[i];
        std::string block;
        const std::size_t equals = command.find('=');
        if (command[0] == 'b' && equals != std::string::npos) {
            const std::string hex = command.substr(equals + 1);
            command.resize(equals);
            block.push_back('\0');
            const std::size_t n = hex.size() / 2;
            for (int shift = 24; shift >= 0; shift -= 8) block.push_back(char(n >> shift & 0xFF));
            for (std::size_t j = 0; j < n; ++j)
                block.push_back(char(std::strtoul(hex.substr(2 * j, 2).c_str(), nullptr, 16)));
        }
        const std::string message = command + '\n' + block;
        if (send(socket_, message.data(), message.size(), MSG_NOSIGNAL) !=
                ssize_t(message.size()) ||
            !Reply()) {
            std::fprintf(stderr, "no reply to %s\n", command.c_str());
            return 1;
        }
    }
    close(socket_);
    return 0;
}
