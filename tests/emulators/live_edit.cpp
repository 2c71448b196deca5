// SPDX-License-Identifier: GPL-3.0-or-later
// Edits the game running in RetroArch with the editor's own code: Process opens the running game
// into a headless stand-in for the window and prints the eight values; Hearts and Current Stage
// are set on the view as the user would set them; meanwhile a second client writes the other six
// into the game, as the game itself might; Process saves, and what the view shows after the read
// that follows is printed. A game the editor refuses ends the program with status 3 and the
// message. With --wait and a way (--retroarch=PORT, --usb2snes=PORT, --nwa=PORT) it opens the
// game that way, prints the values, and waits for a line on its input, while the caller's own
// second client writes the other six, before it saves.
// Usage: live_edit PORT | live_edit --wait (--retroarch|--usb2snes|--nwa)=PORT
#include "state/live/livegame.h"
#include "state/live/nwaprotocol.h"
#include "state/live/retroarchprotocol.h"
#include "state/live/usb2snesprotocol.h"
#include "tests/emulators/shownvalues.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace {

using duskvale::Field;
using duskvale::RetroArchCommand;
using duskvale::Spec;
using testing::Shown;

QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

int Told(const testing::FakeView& view, const QString& what, int status) {
    Out() << what << " failed:\n" << (view.problems + view.details).join(u'\n') << Qt::endl;
    return status;
}

}  // namespace

// Opens the game the way given, edits two fields once a line comes in, and saves.
int Waited(const QByteArray& way) {
    const QByteArray option = way.left(way.indexOf('='));
    const auto port = quint16(way.mid(way.indexOf('=') + 1).toUInt());
    std::unique_ptr<duskvale::LiveProtocol> protocol;
    if (option == "--usb2snes") protocol = std::make_unique<duskvale::Usb2SnesProtocol>(port);
    if (option == "--nwa") protocol = std::make_unique<duskvale::NwaProtocol>(port);
    if (option == "--retroarch") {
        duskvale::CommandPort where;
        where.port = port;
        protocol = std::make_unique<duskvale::RetroArchProtocol>(where);
    }
    if (!protocol || port == 0) {
        Out() << "unknown way: " << way << Qt::endl;
        return 2;
    }
    duskvale::LiveGame game(std::move(protocol));
    testing::FakeView view;
    duskvale::Process process(view);
    view.process = &process;
    if (!process.Open(game)) return Told(view, QStringLiteral("Open"), 3);
    Out() << "opened: " << Shown(view) << Qt::endl;
    Out() << "via: " << game.via() << Qt::endl;
    if (!view.problems.isEmpty()) return Told(view, QStringLiteral("Open"), 1);
    QTextStream in(stdin);
    (void)in.readLine();
    view.setText(Field::Hearts, QStringLiteral("42"));
    view.setText(Field::Stage, QStringLiteral("12"));
    if (!process.Save(game) || !view.problems.isEmpty())
        return Told(view, QStringLiteral("Save"), 1);
    Out() << "saved:  " << Shown(view) << Qt::endl;
    return 0;
}

int main(int argc, char** argv) {
    // The usb2snes server's WebSocket turns an event loop while it waits.
    const QCoreApplication application(argc, argv);
    if (argc == 2 && QByteArrayView(argv[1]) == "--help") {
        Out() << "Usage: live_edit PORT | live_edit --wait (--retroarch|--usb2snes|--nwa)=PORT\n";
        return 0;
    }
    if (argc == 3 && QByteArrayView(argv[1]) == "--wait") return Waited(argv[2]);
    if (argc != 2) {
        Out() << "Usage: live_edit PORT | live_edit --wait (--retroarch|--usb2snes|--nwa)=PORT\n";
        return 2;
    }
    duskvale::CommandPort port;
    port.port = quint16(QByteArray(argv[1]).toUInt());
    duskvale::LiveGame game(std::make_unique<duskvale::RetroArchProtocol>(port));
    const auto& protocol = static_cast<const duskvale::RetroArchProtocol&>(game.protocol());
    testing::FakeView view;
    duskvale::Process process(view);
    view.process = &process;
    if (!process.Open(game)) return Told(view, QStringLiteral("Open"), 3);
    Out() << "opened: " << Shown(view) << Qt::endl;
    Out() << "access: " << protocol.access() << Qt::endl;
    if (!view.problems.isEmpty()) return Told(view, QStringLiteral("Open"), 1);

    view.setText(Field::Hearts, QStringLiteral("42"));
    view.setText(Field::Stage, QStringLiteral("12"));

    // The other six change in the game meanwhile. A write by the system RAM has no reply: the
    // read behind it tells that RetroArch has handled it.
    const bool map = protocol.access() == u"memory map";
    const auto verb = map ? RetroArchCommand::Verb::WriteMemory : RetroArchCommand::Verb::WriteRam;
    std::vector<RetroArchCommand> commands;
    for (const auto& [address, byte] : {std::pair{0x7E007C, 0x09}, {0x7E008E, 0x01},
                                        {0x7E13F4, 0x07}, {0x7E0090, 0x02}, {0x7E0092, 0x00},
                                        {0x7E0587, 0x01}})
        commands.push_back({verb, std::uint32_t(address), 0, QByteArray(1, char(byte))});
    commands.push_back({map ? RetroArchCommand::Verb::ReadMemory : RetroArchCommand::Verb::ReadRam,
                        0x7E0587, 1, {}});
    duskvale::RetroArchClient other(port.port);
    const auto replies = other.exchange(commands);
    if (!replies || replies->back().bytes != QByteArray(1, '\x01')) {
        Out() << "the second client's writes did not reach the game: " << replies.account()
              << Qt::endl;
        return 1;
    }

    if (!process.Save(game) || !view.problems.isEmpty())
        return Told(view, QStringLiteral("Save"), 1);
    Out() << "saved:  " << Shown(view) << Qt::endl;
    return 0;
}
