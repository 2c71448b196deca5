// SPDX-License-Identifier: GPL-3.0-or-later
// The running game's benchmark, against RetroArch at the PORT given (bench.sh starts one with
// the test ROM) or, without one, against the tests' stand-in: opening the game in the real
// window (offscreen) and showing its values, and a Save of one edited field with its read-back,
// each against the floor of the same exchanges sent by a bare client in the same run; then what
// following the game costs the window's thread, as a share of one core. Rounds take turns at
// which of the two goes first; each of several blocks gives the ratio of its medians, and the
// line shows the median of those ratios with their range.
// Usage: bench_livegame [PORT]
#include "../tests/fakeretroarch.h"
#include "editor/frmeditor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The least a client does: one connected socket, the datagram sent, the replies counted.
class BareClient {
public:
    explicit BareClient(quint16 port) : socket_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        address.sin_port = htons(port);
        connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~BareClient() { close(socket_); }
    bool exchange(const QByteArray& datagram, int replies) {
        send(socket_, datagram.data(), datagram.size(), 0);
        char buffer[4096];
        for (int got = 0; got < replies; ++got) {
            pollfd waiting{socket_, POLLIN, 0};
            if (poll(&waiting, 1, 500) <= 0 || recv(socket_, buffer, sizeof buffer, 0) <= 0)
                return false;
        }
        return true;
    }

private:
    int socket_;
};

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

// prepare runs untimed before each of the editor's rounds.
void Compare(const char* what, const std::function<void()>& editor,
             const std::function<void()>& bare, const std::function<void()>& prepare = [] {}) {
    constexpr int kBlocks = 7, kRounds = 15;
    std::vector<double> ratios, editorTimes, bareTimes;
    for (int block = 0; block < kBlocks; ++block) {
        std::vector<double> mine, floor;
        for (int round = 0; round < kRounds; ++round) {
            if ((block * kRounds + round) % 2 == 0) {
                prepare();
                mine.push_back(Micros(editor));
                floor.push_back(Micros(bare));
            } else {
                floor.push_back(Micros(bare));
                prepare();
                mine.push_back(Micros(editor));
            }
        }
        ratios.push_back(Median(mine) / Median(floor));
        editorTimes.push_back(Median(mine));
        bareTimes.push_back(Median(floor));
    }
    std::printf("%-40s editor %8.0f us  bare %8.0f us  ratio %.3f (blocks %.3f to %.3f)\n", what,
                Median(editorTimes), Median(bareTimes), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QByteArray Reads() {
    QByteArray datagram;
    for (const duskvale::FieldSpec& spec : duskvale::kFields)
        datagram += "READ_CORE_MEMORY " + QByteArray::number(spec.address, 16) + " 1\n";
    return datagram;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<testing::FakeRetroArch> fake;
    quint16 port = 0;
    if (argc > 1) {
        port = quint16(QByteArray(argv[1]).toUInt());
        std::printf("RetroArch at port %u\n", unsigned(port));
    } else {
        fake = std::make_unique<testing::FakeRetroArch>();
        port = fake->port();
        for (const duskvale::FieldSpec& spec : duskvale::kFields) fake->set(spec.address, 1);
        std::printf("the tests' stand-in for RetroArch (no PORT given)\n");
    }

    frmEditor window;
    window.show();
    if (!window.openGame(duskvale::RunningWay::RetroArch, port)) {
        std::printf("the running game could not be opened\n");
        return 1;
    }
    auto* hearts = window.findChild<QLineEdit*>(QStringLiteral("txtHearts"));
    auto* save = window.findChild<QAction*>(QStringLiteral("mnuFileSave"));
    BareClient bare(port);

    Compare(
        "open the game and show its values",
        [&] { window.openGame(duskvale::RunningWay::RetroArch, port); },
        [&] { bare.exchange("VERSION\nGET_STATUS\n" + Reads(), 10); });
    int value = 40;
    Compare(
        "Save one field and read all eight back", [&] { save->trigger(); },
        [&] {
            bare.exchange("GET_STATUS\n", 1);
            bare.exchange(QByteArray(++value % 2 ? "GET_STATUS\nWRITE_CORE_MEMORY 7e13f2 28\n"
                                                 : "GET_STATUS\nWRITE_CORE_MEMORY 7e13f2 29\n") +
                              Reads(),
                          10);
        },
        // The edit is typed before the Save, outside its time.
        [&] { hearts->setText(QString::number(++value % 2 ? 40 : 41)); });

    // Following: the window's own thread, while its timer reads the game.
    constexpr int kFollowMs = 10000;
    const double cpuBefore = ThreadSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTimer::singleShot(kFollowMs, &app, &QApplication::quit);
    app.exec();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    std::printf("following the game for %.1f s (a read every %d ms): %.3f %% of one core\n", wall,
                frmEditor::kFollowGameMs, 100.0 * (ThreadSeconds() - cpuBefore) / wall);
    return 0;
}
