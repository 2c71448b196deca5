// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' stand-in live servers as a program of their own, so that a script can ask them
// what it asks the real servers and compare: it loads work RAM from a file (128 KiB in hex, as
// the emulator held it), prints the port it listens on, and serves until its input ends.
// Usage: fake_liveserver usb2snes (qusb2snes|sni) (retroarch-map|retroarch-ram|nwa|fxpak) WRAM
// [GAME]
//        fake_liveserver nwa WRAM [TITLE [FILE]]
#include "tests/fakenwa.h"
#include "tests/fakeusb2snes.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "Usage: fake_liveserver usb2snes (qusb2snes|sni) "
                 "(retroarch-map|retroarch-ram|nwa|fxpak) WRAM [GAME]\n"
                 "       fake_liveserver nwa WRAM [TITLE [FILE]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool usb2snes = arguments.value(0) == u"usb2snes";
    const qsizetype at = usb2snes ? 3 : 1;
    if (arguments.size() <= at || (!usb2snes && arguments[0] != u"nwa")) return Usage();
    QFile file(arguments[at]);
    if (!file.open(QIODevice::ReadOnly)) return Usage();
    const QByteArray wram = QByteArray::fromHex(file.readAll());
    if (wram.size() != 0x20000) {
        std::fprintf(stderr, "fake_liveserver: the work RAM file holds %lld bytes, not 131072\n",
                     static_cast<long long>(wram.size()));
        return 2;
    }
    std::unique_ptr<testing::FakeUsb2Snes> server;
    std::unique_ptr<testing::FakeNwa> emulator;
    quint16 port = 0;
    if (usb2snes) {
        using Fake = testing::FakeUsb2Snes;
        const QString& kind = arguments[2];
        const Fake::Device device = kind == u"retroarch-ram" ? Fake::Device::RetroArchRam
                                    : kind == u"nwa"         ? Fake::Device::Nwa
                                    : kind == u"fxpak"       ? Fake::Device::FxPak
                                                             : Fake::Device::RetroArchMap;
        server = std::make_unique<Fake>(
            arguments[1] == u"sni" ? Fake::Server::Sni : Fake::Server::QUsb2Snes, device);
        for (std::uint32_t i = 0; i < 0x20000; ++i)
            server->set(0x7E0000 + i, std::uint8_t(wram[i]));
        if (arguments.size() > at + 1) server->setGame(arguments[at + 1]);
        port = server->port();
    } else {
        emulator = std::make_unique<testing::FakeNwa>();
        for (std::uint32_t i = 0; i < 0x20000; ++i)
            emulator->set(0x7E0000 + i, std::uint8_t(wram[i]));
        if (arguments.size() > at + 1) emulator->setGame(arguments[at + 1].toUtf8());
        if (arguments.size() > at + 2) emulator->setFile(arguments[at + 2].toUtf8());
        port = emulator->port();
    }
    std::printf("%u\n", unsigned(port));
    std::fflush(stdout);
    // The servers run on threads of their own: this one waits for the end of the input.
    while (std::cin.get() != std::char_traits<char>::eof()) {
    }
    return 0;
}
