// SPDX-License-Identifier: GPL-3.0-or-later
// Crowded-folder benchmark: the Save of a ZSNES state through Process (no window) in a folder
// that holds only the state, and in one that holds 200 000 other files beside it, which the
// look for leftovers of a crashed save reads. Rounds take turns between the two folders; it
// prints the median time of a Save in each with the range of the rounds, and the peak memory
// (the high-water mark of the resident set, reset before each Save) that a Save adds in each,
// for the first Save of a run, which looks at the folder, and a later one, which does not;
// beside them, the time the system takes to read the folder's names and nothing else.
#include "../tests/fakeview.h"
#include "../tests/statefile.h"
#include "state/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A figure in KiB of the process's status: VmHWM, the peak of the resident set since the
// last ResetPeak(), or VmRSS, the resident set now.
long StatusKiB(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

struct Measured {
    std::vector<double> ms;
    std::vector<long> addedKiB;
};

// The first Save of a run, and a second one in the same run.
void SaveTwice(const QString& file, int round, Measured& first, Measured& second) {
    testing::FakeView view;
    duskvale::Process process(view, duskvale::NativeFiles(), duskvale::Backups::None());
    view.process = &process;
    if (!process.LoadState(file)) std::exit(1);
    for (Measured* out : {&first, &second}) {
        view.setText(duskvale::Field::Stage, QString::number((round + (out == &second)) % 60));
        ResetPeak();
        const long before = StatusKiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        if (!process.SaveState(file)) std::exit(1);
        out->ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        out->addedKiB.push_back(StatusKiB("VmHWM") - before);
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int others = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    QTemporaryDir plainDir, crowdedDir;
    const QString plain = plainDir.filePath(QStringLiteral("slot.zst"));
    const QString crowded = crowdedDir.filePath(QStringLiteral("slot.zst"));
    testing::WriteFile(plain, testing::MakeState());
    testing::WriteFile(crowded, testing::MakeState());
    for (int i = 0; i < others; ++i) {
        // Screenshots, and now and then a fresh leftover, which is looked at and kept.
        const QByteArray path =
            QFile::encodeName(crowdedDir.path()) + '/' +
            (i % 1000 == 0
                 ? ".slot.zst.duskvale-" + QByteArray::number(0x10000000 + i, 16) + ".part"
                 : "shot-" + QByteArray::number(i) + ".png");
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.constData());
            return 1;
        }
        ::close(fd);
    }
    Measured plainFirst, plainSecond, crowdedFirst, crowdedSecond;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            SaveTwice(plain, round, plainFirst, plainSecond);
            SaveTwice(crowded, round, crowdedFirst, crowdedSecond);
        } else {
            SaveTwice(crowded, round, crowdedFirst, crowdedSecond);
            SaveTwice(plain, round, plainFirst, plainSecond);
        }
    }
    const auto report = [&](const char* what, const Measured& alone, const Measured& beside) {
        const double a = Median(alone.ms), b = Median(beside.ms);
        const auto [low, high] = std::minmax_element(beside.ms.begin(), beside.ms.end());
        const long aKiB = *std::max_element(alone.addedKiB.begin(), alone.addedKiB.end());
        const long bKiB = *std::max_element(beside.addedKiB.begin(), beside.addedKiB.end());
        const double addedMs = b - a;
        const double addedMb = double(bKiB - aKiB) / 1024.0;
        std::printf(
            "%s: alone %.2f ms, beside %d files %.2f ms (%.2f-%.2f); peak +%ld KiB "
            "against +%ld KiB\n",
            what, a, others, b, *low, *high, bKiB, aKiB);
        std::printf("  goal: adds <= 50 ms and <= 10 MiB: +%.2f ms, +%.2f MiB, %s\n", addedMs,
                    addedMb, addedMs <= 50 && addedMb <= 10 ? "met" : "NOT MET");
    };
    // The floor: the system reading the crowded folder's names and nothing else.
    std::vector<double> floor;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        DIR* dir = ::opendir(QFile::encodeName(crowdedDir.path()).constData());
        long names = 0;
        while (::readdir(dir)) ++names;
        ::closedir(dir);
        floor.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (names < others) return 1;
    }
    std::printf("the system reading the %d names alone (readdir): %.2f ms\n", others,
                Median(floor));
    report("first Save of a run", plainFirst, crowdedFirst);
    report("later Save", plainSecond, crowdedSecond);
    return 0;
}
