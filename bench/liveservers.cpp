// SPDX-License-Identifier: GPL-3.0-or-later
// The running game through a usb2snes server and through emulator network access: opening the
// game in the real window (offscreen) and showing its values, and a Save of one edited field
// with its read-back, each against a bare client of the same protocol that sends the same
// requests in the same run and waits for the same replies. Against the tests' stand-ins, or
// against real servers at the ports given (QUsb2Snes in front of an emulator, snes9x-nwa).
// Rounds take turns at which of the two goes first, each after the window has stopped following
// the game; each of several blocks gives the ratio of its medians, and the line shows the median
// of those ratios with their range.
// Usage: bench_liveservers [USB2SNES_PORT NWA_PORT]   (NWA_PORT 0: the usb2snes server alone)
#include "../tests/fakenwa.h"
#include "../tests/fakeusb2snes.h"
#include "editor/frmeditor.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWebSocket>
#include <QtEndian>

#include <netinet/tcp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using duskvale::kFields;

double Micros(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Fewer rounds against real servers, whose device list alone takes half a second.
int kBlocks = 7, kRounds = 15;

// settle runs untimed before every round of either: the window then follows the game no more,
// and a read it had under way has ended, so that neither side's round meets the other's traffic.
void Compare(const char* what, const std::function<void()>& editor,
             const std::function<void()>& bare, const std::function<void()>& settle) {
    std::vector<double> ratios, editorTimes, bareTimes;
    for (int block = 0; block < kBlocks; ++block) {
        std::vector<double> mine, floor;
        for (int round = 0; round < kRounds; ++round) {
            const bool editorFirst = (block * kRounds + round) % 2 == 0;
            for (int turn = 0; turn < 2; ++turn) {
                settle();
                if ((turn == 0) == editorFirst) {
                    mine.push_back(Micros(editor));
                } else {
                    floor.push_back(Micros(bare));
                }
            }
        }
        ratios.push_back(Median(mine) / Median(floor));
        editorTimes.push_back(Median(mine));
        bareTimes.push_back(Median(floor));
    }
    std::printf("%-46s editor %8.0f us  bare %8.0f us  ratio %.3f (blocks %.3f to %.3f)\n", what,
                Median(editorTimes), Median(bareTimes), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

// The least a usb2snes client does: one WebSocket, each request sent, each reply awaited.
class BareUsb2Snes {
public:
    explicit BareUsb2Snes(quint16 port) : port_(port) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            ++texts_;
            last_ = text;
        });
        QObject::connect(&socket_, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { bytes_ += bytes.size(); });
    }
    void open() {
        socket_.abort();
        socket_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port_)));
        until([&] { return socket_.state() == QAbstractSocket::ConnectedState; });
        ask("DeviceList", {}, true);
        // The server's first device, as the editor takes its only one.
        device_ = QJsonDocument::fromJson(last_.toUtf8())
                      .object()
                      .value(QStringLiteral("Results"))
                      .toArray()
                      .first()
                      .toString();
        ask("Name", {QStringLiteral("bench")}, false);
        ask("Attach", {device_}, false);
        ask("AppVersion", {}, true);
    }
    void info() { ask("Info", {}, true); }
    void reads() {
        QStringList operands;
        for (const duskvale::FieldSpec& spec : kFields)
            operands << QString::number(spec.address - 0x7E0000 + 0xF50000, 16).toUpper()
                     << QStringLiteral("1");
        bytes_ = 0;
        send("GetAddress", operands);
        until([&] { return bytes_ >= int(kFields.size()); });
    }
    void write(std::uint8_t value) {
        send("PutAddress", {QStringLiteral("F513F2"), QStringLiteral("1")});
        socket_.sendBinaryMessage(QByteArray(1, char(value)));
    }

private:
    void send(const char* opcode, const QStringList& operands) {
        QJsonObject request{{QStringLiteral("Opcode"), QLatin1String(opcode)},
                            {QStringLiteral("Space"), QStringLiteral("SNES")}};
        if (!operands.isEmpty())
            request.insert(QStringLiteral("Operands"), QJsonArray::fromStringList(operands));
        socket_.sendTextMessage(
            QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    }
    void ask(const char* opcode, const QStringList& operands, bool answered) {
        const int before = texts_;
        send(opcode, operands);
        if (answered) until([&] { return texts_ > before; });
    }
    void until(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(5000);
        while (!done()) {
            if (deadline.hasExpired()) {
                std::printf("the bare usb2snes client waited in vain (%s)\n",
                            qPrintable(socket_.closeReason()));
                std::exit(1);
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
    }

    quint16 port_;
    QWebSocket socket_;
    QString device_;
    QString last_;
    int texts_ = 0;
    int bytes_ = 0;
};

// The least an NWA client does: one TCP connection, each request written, each reply read whole.
class BareNwa {
public:
    explicit BareNwa(quint16 port) : port_(port) {}
    ~BareNwa() { closeSocket(); }
    void open() {
        closeSocket();
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ask("EMULATOR_INFO\n");
    }
    void status() {
        ask("EMULATION_STATUS\n");
        ask("GAME_INFO\n");
    }
    void reads() {
        QByteArray request = "CORE_READ WRAM";
        for (const duskvale::FieldSpec& spec : kFields)
            request += ";$" + QByteArray::number(spec.address - 0x7E0000, 16) + ";1";
        ask(request + '\n');
    }
    void write(std::uint8_t value) {
        ask(QByteArray("bCORE_WRITE WRAM;$13f2;1\n") + QByteArray("\0\0\0\0\1", 5) + char(value));
    }

private:
    void closeSocket() {
        if (socket_ >= 0) close(socket_);
        socket_ = -1;
    }
    // Sends the request and reads its reply: text to its empty line, or binary to its size.
    void ask(const QByteArray& request) {
        send(socket_, request.data(), request.size(), 0);
        QByteArray in;
        char buffer[4096];
        while (true) {
            if (!in.isEmpty() && in[0] == '\0' && in.size() >= 5 &&
                in.size() >= 5 + qint64(qFromBigEndian<quint32>(in.constData() + 1)))
                return;
            if (!in.isEmpty() && in[0] == '\n' && in.indexOf("\n\n") >= 0) return;
            const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            in.append(buffer, got);
        }
    }

    quint16 port_;
    int socket_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<testing::FakeUsb2Snes> usb2snes;
    std::unique_ptr<testing::FakeNwa> nwa;
    quint16 usb2snesPort = 0, nwaPort = 0;
    if (argc > 2) {
        usb2snesPort = quint16(QByteArray(argv[1]).toUInt());
        nwaPort = quint16(QByteArray(argv[2]).toUInt());
        kBlocks = 5;
        kRounds = 6;
        std::printf("a usb2snes server at port %u, NWA at port %u\n", unsigned(usb2snesPort),
                    unsigned(nwaPort));
    } else {
        usb2snes = std::make_unique<testing::FakeUsb2Snes>();
        usb2snes->setEmptyDeviceLists(0);
        nwa = std::make_unique<testing::FakeNwa>();
        nwa->setGame("DUSKVALE");
        nwa->setFile("/games/Duskvale (USA).sfc");
        for (const duskvale::FieldSpec& spec : kFields) {
            usb2snes->set(spec.address, 1);
            nwa->set(spec.address, 1);
        }
        usb2snesPort = usb2snes->port();
        nwaPort = nwa->port();
        std::printf("the tests' stand-ins for QUsb2Snes (RetroArch behind it) and NWA\n");
    }

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A message box the editor shows would wait for an answer no one gives: it is printed and
    // the run ends.
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("the editor says: %s\n%s\n", qPrintable(box->text()),
                        qPrintable(box->detailedText()));
            std::exit(1);
        }
    });
    modal.start(200);
    frmEditor window;
    window.show();
    auto* hearts = window.findChild<QLineEdit*>(QStringLiteral("txtHearts"));
    auto* save = window.findChild<QAction*>(QStringLiteral("mnuFileSave"));
    int value = 40;
    // An edit holds the game, and the window reads it no more; a read under way ends meanwhile.
    const auto settle = [&] {
        hearts->setText(QString::number(++value % 2 ? 40 : 41));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    if (!window.openGame(duskvale::RunningWay::Usb2Snes, usb2snesPort)) {
        std::printf("the running game could not be opened through the usb2snes server\n");
        return 1;
    }
    BareUsb2Snes bareUsb2Snes(usb2snesPort);
    Compare(
        "usb2snes: open the game and show its values",
        [&] { window.openGame(duskvale::RunningWay::Usb2Snes, usb2snesPort); },
        [&] {
            bareUsb2Snes.open();
            bareUsb2Snes.info();
            bareUsb2Snes.reads();
        },
        settle);
    Compare(
        "usb2snes: Save one field, read all eight back", [&] { save->trigger(); },
        [&] {
            bareUsb2Snes.info();
            bareUsb2Snes.write(std::uint8_t(++value % 2 ? 40 : 41));
            bareUsb2Snes.info();
            bareUsb2Snes.reads();
        },
        settle);

    if (nwaPort == 0) return 0;
    if (!window.openGame(duskvale::RunningWay::Nwa, nwaPort)) {
        std::printf("the running game could not be opened through NWA\n");
        return 1;
    }
    BareNwa bareNwa(nwaPort);
    Compare(
        "NWA: open the game and show its values",
        [&] { window.openGame(duskvale::RunningWay::Nwa, nwaPort); },
        [&] {
            bareNwa.open();
            bareNwa.status();
            bareNwa.reads();
        },
        settle);
    Compare(
        "NWA: Save one field, read all eight back", [&] { save->trigger(); },
        [&] {
            bareNwa.status();
            bareNwa.write(std::uint8_t(++value % 2 ? 40 : 41));
            bareNwa.status();
            bareNwa.reads();
        },
        settle);
    return 0;
}
