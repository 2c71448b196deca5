// SPDX-License-Identifier: GPL-3.0-or-later
// File-work benchmark: Load and Save of a ZSNES-sized state through Process (no window) against
// a bare POSIX baseline that does the least a sound load or save needs, measured in the same run;
// the refusal of a sparse gibibyte, larger than any state, with the number of opens and reads it
// takes (none: its status alone refuses it); and Load and Save
// through the real window (fields, change events, bar) on the offscreen platform. After the
// table it prints each ratio to its baseline, from blocks of rounds that alternate between the
// two, with the range of the blocks' ratios.
#include "../tests/fakeview.h"
#include "../tests/forwardingfiles.h"
#include "../tests/statefile.h"
#include "editor/frmeditor.h"
#include "state/process.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QTemporaryDir* gDir = nullptr;
QString gState, gSparse, gBareSaved;

QString MakeFile(const QString& name, qint64 size) {
    const QString path = gDir->filePath(name);
    testing::WriteFile(path, testing::MakeState());
    QFile(path).resize(size);
    return path;
}

// Native files, counting the calls that reach the system.
class CountingFiles final : public testing::ForwardingFiles {
public:
    long opens = 0, reads = 0;

protected:
    std::unique_ptr<duskvale::OpenFile> wrap(std::unique_ptr<duskvale::OpenFile> file,
                                             bool) override {
        ++opens;
        return std::make_unique<File>(*this, std::move(file));
    }

private:
    class File final : public testing::ForwardingFile {
    public:
        File(CountingFiles& owner, std::unique_ptr<OpenFile> inner)
            : ForwardingFile(std::move(inner)), owner_(owner) {}
        qint64 readAt(qint64 offset, char* data, qint64 size) override {
            ++owner_.reads;
            return ForwardingFile::readAt(offset, data, size);
        }

    private:
        CountingFiles& owner_;
    };
};

// The least a sound load does: open, one read of the whole state, the signature check, close.
bool BareLoad(const QByteArray& name) {
    static std::vector<char> buffer(testing::kStateSize + 1);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    ::close(fd);
    return got == testing::kStateSize && std::memcmp(buffer.data(), "ZSNES", 5) == 0;
}

// The bare load with the one call the editor adds: the status of the name before it is
// opened, so that a device or FIFO is never opened.
bool BareLoadWithStat(const QByteArray& name) {
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && BareLoad(name);
}

// The least a sound save does: open, one read for the checks, eight writes, sync, close.
bool BareSave(const QByteArray& name) {
    static std::vector<char> buffer(testing::kStateSize + 1);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    bool ok = ::pread(fd, buffer.data(), buffer.size(), 0) == testing::kStateSize;
    for (const duskvale::FieldSpec& spec : duskvale::kFields) {
        const qint64 offset = testing::OffsetOf(spec.field);
        ok = ::pwrite(fd, buffer.data() + offset, 1, offset) == 1 && ok;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// The bare save with the status calls the editor adds: of the name before it is opened and of
// the opened file. Asking for a file's times makes the kernel keep them fine-grained, so the
// sync then has the new modification time to write as well.
bool BareSaveWithStat(const QByteArray& name) {
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular && BareSave(name);
}

void BaselineLoad(benchmark::State& state) {
    const QByteArray name = QFile::encodeName(gState);
    for (auto _ : state) benchmark::DoNotOptimize(BareLoad(name));
}

void BaselineSave(benchmark::State& state) {
    const QByteArray name = QFile::encodeName(gBareSaved);
    for (auto _ : state) benchmark::DoNotOptimize(BareSave(name));
}

void ProcessLoad(benchmark::State& state, const QString& path) {
    testing::FakeView view;
    duskvale::Process process(view, duskvale::NativeFiles(), duskvale::Backups::None());
    view.process = &process;
    for (auto _ : state) benchmark::DoNotOptimize(process.LoadState(path));

    // Counted apart from the timed loop, so that the counting costs nothing there.
    CountingFiles files;
    testing::FakeView counted;
    duskvale::Process countedProcess(counted, files);
    counted.process = &countedProcess;
    countedProcess.LoadState(path);
    state.counters["opens/op"] = double(files.opens);
    state.counters["reads/op"] = double(files.reads);
}

void ProcessLoadState(benchmark::State& state) { ProcessLoad(state, gState); }
void ProcessLoadSparse(benchmark::State& state) { ProcessLoad(state, gSparse); }

void ProcessSave(benchmark::State& state) {
    testing::FakeView view;
    duskvale::Process process(view, duskvale::NativeFiles(), duskvale::Backups::None());
    view.process = &process;
    process.LoadState(gState);
    for (auto _ : state) benchmark::DoNotOptimize(process.SaveState(gState));
}

// Shows the window and waits for it to be on the (offscreen) screen, as it is when a user loads.
void ShowExposed(frmEditor& window) {
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.windowHandle()->isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void WindowLoad(benchmark::State& state) {
    frmEditor window;
    ShowExposed(window);
    for (auto _ : state) benchmark::DoNotOptimize(window.openFile(gState));
}

void WindowSave(benchmark::State& state) {
    frmEditor window;
    ShowExposed(window);
    window.openFile(gState);
    QAction* save = window.findChild<QAction*>(QStringLiteral("mnuFileSave"));
    for (auto _ : state) save->trigger();
}

// The ratio that the summary prints: in each of several blocks, rounds that take turns at
// which of the two goes first, so that both see the same state of the machine; each block gives
// the ratio of its medians, and the line shows the median of those ratios with their range.
struct RatioSpread {
    double median, low, high;
};

template <typename Baseline, typename Measured>
RatioSpread Interleaved(const char* what, int perRound, Baseline baseline, Measured measured) {
    constexpr int kBlocks = 7, kRounds = 9;
    const auto time = [&](auto&& op) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perRound; ++i) op();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                   .count() /
               perRound;
    };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> ratios, measuredMedians, baselineMedians;
    for (int block = 0; block < kBlocks; ++block) {
        std::vector<double> b, m;
        for (int r = 0; r < kRounds; ++r) {
            if ((block * kRounds + r) % 2 == 0) {
                b.push_back(time(baseline));
                m.push_back(time(measured));
            } else {
                m.push_back(time(measured));
                b.push_back(time(baseline));
            }
        }
        baselineMedians.push_back(median(b));
        measuredMedians.push_back(median(m));
        ratios.push_back(measuredMedians.back() / baselineMedians.back());
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("ratio %-32s %.3f (%.3f-%.3f)  %.2f us against %.2f us\n", what, median(ratios),
                *low, *high, median(measuredMedians), median(baselineMedians));
    return {median(ratios), *low, *high};
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("bench-XXXXXX"));
    gDir = &dir;
    gState = MakeFile(QStringLiteral("slot.zst"), testing::kStateSize);
    gSparse = MakeFile(QStringLiteral("sparse.zst"), qint64(1) << 30);
    gBareSaved = MakeFile(QStringLiteral("bare.zst"), testing::kStateSize);

    const auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(
            benchmark::kMicrosecond);
    };
    add("load/baseline", BaselineLoad);
    add("load/process", ProcessLoadState);
    add("load/process_sparse_1GiB", ProcessLoadSparse);
    add("save/baseline", BaselineSave);
    add("save/process", ProcessSave);
    add("window/load", WindowLoad);
    add("window/save", WindowSave);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    testing::FakeView view;
    duskvale::Process process(view, duskvale::NativeFiles(), duskvale::Backups::None());
    view.process = &process;
    const QByteArray state = QFile::encodeName(gState);
    std::printf(
        "\n%ld cores; file work only, no window. Ratios: median of 7 blocks' ratios of\n"
        "medians (9 rounds a block, taking turns at going first), with their range;\n"
        "then the medians of the block medians.\n",
        sysconf(_SC_NPROCESSORS_ONLN));
    Interleaved(
        "load / bare load", 2000, [&] { BareLoad(state); }, [&] { process.LoadState(gState); });
    const RatioSpread load = Interleaved(
        "load / bare load with stat", 2000, [&] { BareLoadWithStat(state); },
        [&] { process.LoadState(gState); });
    Interleaved(
        "refusing 1 GiB / bare load", 2000, [&] { BareLoad(state); },
        [&] { process.LoadState(gSparse, duskvale::Notice::Quiet); });
    // The bare save writes a file of its own, since a save must not find its file changed under
    // it; the two files then swap, as a sync costs more on one file than on another.
    const QByteArray bareSaved = QFile::encodeName(gBareSaved);
    process.LoadState(gState);
    Interleaved(
        "save / bare save", 40, [&] { BareSave(bareSaved); }, [&] { process.SaveState(gState); });
    process.LoadState(gBareSaved);
    Interleaved(
        "save / bare save, files swapped", 40, [&] { BareSave(state); },
        [&] { process.SaveState(gBareSaved); });
    Interleaved(
        "save / bare save with stat", 40, [&] { BareSaveWithStat(state); },
        [&] { process.SaveState(gBareSaved); });
    std::printf("\ngoal: load / bare load with stat <= 1.25: %.3f (%.3f-%.3f) %s\n", load.median,
                load.low, load.high,
                load.median > 1.25 ? "NOT MET"
                : load.high > 1.25 ? "met, not in every block"
                                   : "met in every block");
    return 0;
}
