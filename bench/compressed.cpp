// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed-state benchmark: Load and Save of the real gzip and RZIP states through Process (no
// window) against a floor measured in the same run. The states are copied into a temporary folder
// (in the current folder, or the one given) twice, one copy for the editor and one for the floor.
// The floor's Load reads the whole file and inflates it with zlib as the codec does (one gzip
// member, or RZIP's chunks one by one); its Save does that, deflates the content at the level the
// codec uses, writes it as a new file beside its copy, syncs, renames it over the copy and syncs
// the folder. The editor's Save writes back the values it loaded, with all it does around that:
// the checks, the read-back of the new bytes and the reload. After a Google Benchmark table it
// prints each ratio to its floor: blocks of rounds in which the two take turns going first, the
// formats in a rotating order from block to block, with the median of all rounds and the range of
// the blocks' medians. Usage: bench_compressed [--benchmark_...] [FOLDER]
#include "../tests/fakeview.h"
#include "state/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 1.3;
constexpr int kBlocks = 7;
constexpr int kRoundsPerBlock = 9;
// Each side of a round runs about this long, so that one sync more or less does not decide it.
constexpr double kRoundUs = 20'000;
constexpr size_t kRzipHeader = 20;
constexpr int kRzipLevel = 6;

struct Sample {
    Sample(const char* file, bool rzip) : file(file), rzip(rzip) {}
    const char* file;
    bool rzip;
    QString editorPath;
    QByteArray floorName, floorTemp, folder;
    int level = Z_DEFAULT_COMPRESSION;
    // The floor's buffers, kept from one run to the next.
    std::vector<char> raw, content, encoded;
    size_t encodedSize = 0;
    std::unique_ptr<testing::FakeView> view;
    std::unique_ptr<duskvale::Process> process;
};

[[noreturn]] void Fail(const char* what, const Sample& sample) {
    std::fprintf(stderr, "%s failed for %s\n", what, sample.file);
    std::exit(1);
}

quint64 Le(const std::vector<char>& bytes, size_t at, int length) {
    quint64 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void PutLe32(char* to, quint64 value) {
    for (int i = 0; i < 4; ++i) to[i] = char((value >> (8 * i)) & 0xFF);
}

bool ReadWhole(const QByteArray& name, std::vector<char>& raw) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        raw.resize(size_t(st.st_size));
        ok = ::pread(fd, raw.data(), raw.size(), 0) == ssize_t(raw.size());
    }
    return ::close(fd) == 0 && ok;
}

// The whole member through zlib's own gzip wrapper, which checks the CRC-32 and the size.
bool InflateGzip(const std::vector<char>& raw, std::vector<char>& content) {
    if (raw.size() < 18) return false;
    content.resize(size_t(Le(raw, raw.size() - 4, 4)));
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(content.data());
    stream.avail_out = uInt(content.size());
    const bool ok =
        inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0;
    inflateEnd(&stream);
    return ok;
}

bool InflateRzip(const std::vector<char>& raw, std::vector<char>& content) {
    if (raw.size() < kRzipHeader) return false;
    const size_t chunk = size_t(Le(raw, 8, 4)), total = size_t(Le(raw, 12, 8));
    content.resize(total);
    z_stream stream{};
    if (chunk == 0 || inflateInit(&stream) != Z_OK) return false;
    size_t at = kRzipHeader;
    bool ok = true;
    for (size_t from = 0; ok && from < total; from += chunk) {
        ok = at + 4 <= raw.size();
        if (!ok) break;
        const size_t length = size_t(Le(raw, at, 4)), piece = std::min(chunk, total - from);
        at += 4;
        ok = length <= raw.size() - at;
        if (!ok) break;
        inflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + at));
        stream.avail_in = uInt(length);
        stream.next_out = reinterpret_cast<Bytef*>(content.data() + from);
        stream.avail_out = uInt(piece);
        ok = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
        at += length;
    }
    inflateEnd(&stream);
    return ok && at == raw.size();
}

bool DeflateGzip(Sample& s) {
    z_stream stream{};
    if (deflateInit2(&stream, s.level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    s.encoded.resize(deflateBound(&stream, uLong(s.content.size())));
    stream.next_in = reinterpret_cast<Bytef*>(s.content.data());
    stream.avail_in = uInt(s.content.size());
    stream.next_out = reinterpret_cast<Bytef*>(s.encoded.data());
    stream.avail_out = uInt(s.encoded.size());
    const bool ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    s.encodedSize = stream.total_out;
    deflateEnd(&stream);
    return ok;
}

// Every chunk on its own, at RetroArch's level, each behind a u32 of its length.
bool DeflateRzip(Sample& s) {
    z_stream stream{};
    if (deflateInit(&stream, kRzipLevel) != Z_OK) return false;
    const size_t chunk = size_t(Le(s.raw, 8, 4));
    const size_t chunks = (s.content.size() + chunk - 1) / chunk;
    const size_t bound = deflateBound(&stream, uLong(chunk));
    s.encoded.resize(kRzipHeader + chunks * (4 + bound));
    std::copy_n(s.raw.begin(), kRzipHeader, s.encoded.begin());
    size_t at = kRzipHeader;
    bool ok = true;
    for (size_t from = 0; ok && from < s.content.size(); from += chunk) {
        deflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(s.content.data() + from);
        stream.avail_in = uInt(std::min(chunk, s.content.size() - from));
        stream.next_out = reinterpret_cast<Bytef*>(s.encoded.data() + at + 4);
        stream.avail_out = uInt(bound);
        ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
        PutLe32(s.encoded.data() + at, stream.total_out);
        at += 4 + stream.total_out;
    }
    s.encodedSize = at;
    deflateEnd(&stream);
    return ok;
}

// A new file beside the old one, written, synced, renamed over it; then the folder synced.
bool WriteReplacing(const Sample& s) {
    const int fd =
        ::open(s.floorTemp.constData(), O_CLOEXEC | O_NOCTTY | O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    bool ok = ::pwrite(fd, s.encoded.data(), s.encodedSize, 0) == ssize_t(s.encodedSize);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(s.floorTemp.constData(), s.floorName.constData()) == 0;
    const int folder = ::open(s.folder.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    ok = folder >= 0 && ::fsync(folder) == 0 && ok;
    if (folder >= 0) ::close(folder);
    return ok;
}

bool FloorLoad(Sample& s) {
    return ReadWhole(s.floorName, s.raw) &&
           (s.rzip ? InflateRzip(s.raw, s.content) : InflateGzip(s.raw, s.content));
}

bool FloorSave(Sample& s) {
    return FloorLoad(s) && (s.rzip ? DeflateRzip(s) : DeflateGzip(s)) && WriteReplacing(s);
}

bool EditorLoad(Sample& s) { return s.process->LoadState(s.editorPath); }
bool EditorSave(Sample& s) { return s.process->SaveState(s.editorPath); }

// One operation of one state, with its floor, and the ratios of its rounds block by block.
struct Pair {
    Pair(const char* what, Sample* sample, bool (*floor)(Sample&), bool (*editor)(Sample&))
        : what(what), sample(sample), floor(floor), editor(editor) {}
    const char* what;
    Sample* sample;
    bool (*floor)(Sample&);
    bool (*editor)(Sample&);
    int perRound = 1;
    std::vector<std::vector<double>> ratios;
    std::vector<double> floorUs, editorUs;
};

double TimeUs(Pair& pair, bool (*op)(Sample&), int times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i)
        if (!op(*pair.sample)) Fail(pair.what, *pair.sample);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
               .count() /
           times;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Interleave(std::vector<Pair>& pairs) {
    for (Pair& pair : pairs) {
        const double once = std::max(TimeUs(pair, pair.floor, 3), TimeUs(pair, pair.editor, 3));
        pair.perRound = std::max(1, int(kRoundUs / once));
        pair.ratios.assign(kBlocks, {});
    }
    for (int block = 0; block < kBlocks; ++block) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& pair = pairs[(i + size_t(block)) % pairs.size()];
            for (int round = 0; round < kRoundsPerBlock; ++round) {
                double floorUs, editorUs;
                if ((round + block) % 2 == 0) {
                    floorUs = TimeUs(pair, pair.floor, pair.perRound);
                    editorUs = TimeUs(pair, pair.editor, pair.perRound);
                } else {
                    editorUs = TimeUs(pair, pair.editor, pair.perRound);
                    floorUs = TimeUs(pair, pair.floor, pair.perRound);
                }
                pair.floorUs.push_back(floorUs);
                pair.editorUs.push_back(editorUs);
                pair.ratios[size_t(block)].push_back(editorUs / floorUs);
            }
        }
    }
}

void Report(const std::vector<Pair>& pairs) {
    std::printf("%-4s %-38s %11s %11s %7s %15s  %s\n", "", "state", "editor us", "floor us",
                "ratio", "block medians", "goal <= 1.3");
    for (const Pair& pair : pairs) {
        std::vector<double> all, blocks;
        for (const std::vector<double>& block : pair.ratios) {
            all.insert(all.end(), block.begin(), block.end());
            blocks.push_back(Median(block));
        }
        const double ratio = Median(all);
        const auto [low, high] = std::minmax_element(blocks.begin(), blocks.end());
        std::printf("%-4s %-38s %11.1f %11.1f %7.3f %7.3f-%-7.3f  %s\n", pair.what,
                    pair.sample->file, Median(pair.editorUs), Median(pair.floorUs), ratio, *low,
                    *high, ratio <= kGoal ? "met" : "missed");
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    const QString where = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(QDir(where).filePath(QStringLiteral("bench-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder in %s\n", qPrintable(where));
        return 1;
    }

    struct Source {
        const char* file;
        bool rzip;
    };
    const Source sources[] = {{"snes9x.000", false},
                              {"mednafen-snes_faust.mc0", false},
                              {"mednafen-snes_faust.mca", false},
                              {"mednafen-snes.mc0", false},
                              {"retroarch-snes9x-rzip.state", true},
                              {"retroarch-bsnes-balanced-rzip.state", true}};
    std::vector<Sample> samples;
    for (const Source& source : sources) samples.emplace_back(source.file, source.rzip);
    for (Sample& s : samples) {
        const QString source =
            QStringLiteral(DUSKVALE_SOURCE_DIR "/tests/states/") + QString::fromLatin1(s.file);
        const QString name = QString::fromLatin1(s.file);
        s.editorPath = dir.filePath(name);
        const QString floorPath = dir.filePath(QStringLiteral("floor-") + name);
        if (!QFile::copy(source, s.editorPath) || !QFile::copy(source, floorPath) ||
            !QFile(s.editorPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
            !QFile(floorPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            Fail("copying", s);
        s.floorName = QFile::encodeName(floorPath);
        s.floorTemp = QFile::encodeName(
            dir.filePath(QStringLiteral(".floor-") + name + QStringLiteral(".part")));
        s.folder = QFile::encodeName(dir.path());
        if (!ReadWhole(s.floorName, s.raw)) Fail("reading", s);
        if (!s.rzip) {
            switch (static_cast<unsigned char>(s.raw[8])) {
                case 2:
                    s.level = Z_BEST_COMPRESSION;
                    break;
                case 4:
                    s.level = Z_BEST_SPEED;
                    break;
            }
        }
        s.view = std::make_unique<testing::FakeView>();
        s.process = std::make_unique<duskvale::Process>(*s.view, duskvale::NativeFiles(),
                                                        duskvale::Backups::None());
        s.view->process = s.process.get();
        if (!EditorLoad(s) || !FloorSave(s) || !EditorSave(s) || !s.view->problems.isEmpty())
            Fail("the first load and save", s);
    }

    for (Sample& s : samples) {
        const auto add = [&](const char* what, bool (*op)(Sample&)) {
            const std::string name = std::string(what) + "/" + s.file;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [&s, op](benchmark::State& state) {
                                             for (auto _ : state)
                                                 if (!op(s)) state.SkipWithError("failed");
                                         })
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->MinTime(0.1)
                ->Unit(benchmark::kMicrosecond);
        };
        add("load/floor", FloorLoad);
        add("load/editor", EditorLoad);
        add("save/floor", FloorSave);
        add("save/editor", EditorSave);
    }
    benchmark::RunSpecifiedBenchmarks();

    std::vector<Pair> pairs;
    for (Sample& s : samples) pairs.emplace_back("load", &s, FloorLoad, EditorLoad);
    for (Sample& s : samples) pairs.emplace_back("save", &s, FloorSave, EditorSave);
    std::printf(
        "\n%ld cores, zlib %s, %s folder; through Process, no window; medians of %d blocks of %d "
        "interleaved rounds\n",
        sysconf(_SC_NPROCESSORS_ONLN), zlibVersion(),
        QStorageInfo(dir.path()).fileSystemType().constData(), kBlocks, kRoundsPerBlock);
    Interleave(pairs);
    Report(pairs);
    return 0;
}
