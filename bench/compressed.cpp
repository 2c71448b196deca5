// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed-state benchmark: Load and Save of the real gzip, RZIP and Mesen-S states through
// Process (no window) against a floor measured in the same run. The states are copied into a
// temporary folder (in the current folder, or the one given) twice, one copy for the editor and
// one for the floor. The floor's Load reads the whole file and inflates it with zlib as the codec
// does (one gzip member, or RZIP's chunks one by one), and for Mesen-S inflates the core's stream
// inside as well; its Save does that, deflates the content at the level the codec uses (Mesen-S:
// its stream at level 1 into the blob's place, zeros after it, then RZIP's chunks where the file
// has them), writes it as a new file beside its copy, syncs, renames it over the copy and syncs
// the folder. The editor's Save writes back the values it loaded, with all it does around that:
// the checks, the read-back of the new bytes and the reload. After a Google Benchmark table it
// prints each ratio to its floor: blocks of rounds in which the two take turns going first, the
// formats in a rotating order from block to block, with the median of all rounds and the range of
// the blocks' medians. Last, the time a Load and a Save take on crafted files that ask for the
// most work a file can: RZIP of one-byte chunks, of 4096 chunks, a gzip bomb, content made to
// defeat deflate's best levels (gzip and RZIP), a Mesen-S blob whose header claims the most a
// stream can inflate to.
// Usage: bench_compressed [--benchmark_...] [FOLDER]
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
#include <functional>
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
constexpr int kMesenLevel = 1;

struct Sample {
    Sample(const char* file, bool rzip, bool mesen) : file(file), rzip(rzip), mesen(mesen) {}
    const char* file;
    bool rzip;
    bool mesen;  // a Mesen-S blob, bare or in RetroArch's container
    QString editorPath;
    QByteArray floorName, floorTemp, folder;
    int level = Z_DEFAULT_COMPRESSION;
    // The floor's buffers, kept from one run to the next.
    std::vector<char> raw, content, encoded, state;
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

// Where a Mesen-S blob lies in a container: bare, or in RetroArch's MEM block.
struct Blob {
    size_t at, size, sizesAt;
};

Blob BlobIn(const std::vector<char>& container) {
    const bool bare = container[0] == 'M';
    const size_t at = bare ? 0 : 16;
    const size_t size = bare ? container.size() : size_t(Le(container, 12, 4));
    return {at, size, at + 56 + size_t(Le(container, at + 52, 4))};
}

// The core's stream inflated by zlib into exactly the size its header gives.
bool InflateMesen(const std::vector<char>& container, std::vector<char>& state) {
    const Blob blob = BlobIn(container);
    uLongf size = uLongf(Le(container, blob.sizesAt, 4));
    state.resize(size);
    return uncompress(reinterpret_cast<Bytef*>(state.data()), &size,
                      reinterpret_cast<const Bytef*>(container.data() + blob.sizesAt + 8),
                      uLong(Le(container, blob.sizesAt + 4, 4))) == Z_OK &&
           size == state.size();
}

// The state deflated at the core's level into the blob's place, its sizes, zeros to the blob's end.
bool DeflateMesen(std::vector<char>& container, const std::vector<char>& state) {
    const Blob blob = BlobIn(container);
    const size_t streamAt = blob.sizesAt + 8;
    uLongf room = uLongf(blob.at + blob.size - streamAt);
    if (compress2(reinterpret_cast<Bytef*>(container.data() + streamAt), &room,
                  reinterpret_cast<const Bytef*>(state.data()), uLong(state.size()),
                  kMesenLevel) != Z_OK)
        return false;
    PutLe32(container.data() + blob.sizesAt, state.size());
    PutLe32(container.data() + blob.sizesAt + 4, room);
    std::fill(container.begin() + long(streamAt + room),
              container.begin() + long(blob.at + blob.size), '\0');
    return true;
}

// A new file beside the old one, written, synced, renamed over it; then the folder synced.
bool WriteReplacing(const Sample& s, const std::vector<char>& bytes, size_t size) {
    const int fd =
        ::open(s.floorTemp.constData(), O_CLOEXEC | O_NOCTTY | O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    bool ok = ::pwrite(fd, bytes.data(), size, 0) == ssize_t(size);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(s.floorTemp.constData(), s.floorName.constData()) == 0;
    const int folder = ::open(s.folder.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    ok = folder >= 0 && ::fsync(folder) == 0 && ok;
    if (folder >= 0) ::close(folder);
    return ok;
}

bool FloorLoad(Sample& s) {
    if (!ReadWhole(s.floorName, s.raw)) return false;
    if (s.mesen)
        return (!s.rzip || InflateRzip(s.raw, s.content)) &&
               InflateMesen(s.rzip ? s.content : s.raw, s.state);
    return s.rzip ? InflateRzip(s.raw, s.content) : InflateGzip(s.raw, s.content);
}

bool FloorSave(Sample& s) {
    if (!FloorLoad(s)) return false;
    if (s.mesen && !s.rzip)
        return DeflateMesen(s.raw, s.state) && WriteReplacing(s, s.raw, s.raw.size());
    if (s.mesen && !DeflateMesen(s.content, s.state)) return false;
    return (s.rzip ? DeflateRzip(s) : DeflateGzip(s)) &&
           WriteReplacing(s, s.encoded, s.encodedSize);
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

QByteArray Le32Bytes(quint64 value) {
    QByteArray bytes(4, '\0');
    PutLe32(bytes.data(), value);
    return bytes;
}

QByteArray Zlib(const QByteArray& data, int level) {
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length,
              reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), level);
    out.truncate(qsizetype(length));
    return out;
}

QByteArray RzipHeader(quint32 chunkSize, quint64 total) {
    QByteArray header = QByteArray("#RZIPv\x01#", 8) + Le32Bytes(chunkSize) + Le32Bytes(total) +
                        Le32Bytes(total >> 32);
    return header;
}

// Files whose headers ask for the most work a file can make a Load or Save do, each with what
// the editor is expected to make of it.
struct Crafted {
    const char* what;
    QByteArray bytes;
};

std::vector<Crafted> CraftedFiles(const QByteArray& retroarch, const QByteArray& mesen) {
    std::vector<Crafted> files;
    const QByteArray zeroByte = Zlib(QByteArray(1, '\0'), 6);
    QByteArray ones = RzipHeader(1, quint64(retroarch.size()));
    ones.reserve(ones.size() + retroarch.size() * (4 + zeroByte.size()));
    for (qsizetype i = 0; i < retroarch.size(); ++i) ones += Le32Bytes(zeroByte.size()) + zeroByte;
    files.push_back({"RZIP, 823432 one-byte chunks", ones});

    const quint32 chunk = quint32((retroarch.size() + 4095) / 4096);
    QByteArray most = RzipHeader(chunk, quint64(retroarch.size()));
    for (qsizetype from = 0; from < retroarch.size(); from += chunk) {
        const QByteArray piece = Zlib(retroarch.mid(from, chunk), 6);
        most += Le32Bytes(piece.size()) + piece;
    }
    files.push_back({"RZIP, 4077 chunks (the most is 4096)", most});

    QByteArray bomb = QByteArray::fromHex("1f8b08000000000002ff");
    const QByteArray zeros((qint64(16) << 20) + 1, '\0');
    QByteArray deflated = Zlib(zeros, 9);
    bomb += deflated.mid(2, deflated.size() - 6) + Le32Bytes(0) + Le32Bytes(zeros.size());
    files.push_back({"gzip, 16 MiB + 1 of zeros", bomb});

    // Content made to defeat deflate (each byte 'a' or 'b' at random) in a Snes9x snapshot of
    // 15 MiB, gzip-compressed with XFL saying level 9; and in RetroArch's container, RZIP in the
    // most chunks allowed. Both load and save: their save is the slowest a content can make it.
    QByteArray hard(qsizetype(15) << 20, 'a');
    quint32 seed = 1;
    for (char& c : hard) {
        seed = seed * 1103515245u + 12345u;
        c = char('a' + ((seed >> 16) & 1));
    }
    QByteArray snapshot = QByteArray("#!s9xsnp:0012\n") + "RAM:131072:" + hard.left(131072) +
                          "ZZZ:--" + QByteArray(4, '\0') + ":" + hard;
    for (int i = 0; i < 4; ++i)
        snapshot[14 + 11 + 131072 + 6 + i] = char(hard.size() >> (24 - 8 * i));
    {
        z_stream stream{};
        deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        QByteArray gzip(qsizetype(deflateBound(&stream, uLong(snapshot.size()))), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(snapshot.data());
        stream.avail_in = uInt(snapshot.size());
        stream.next_out = reinterpret_cast<Bytef*>(gzip.data());
        stream.avail_out = uInt(gzip.size());
        deflate(&stream, Z_FINISH);
        gzip.truncate(qsizetype(stream.total_out));
        deflateEnd(&stream);
        gzip[8] = char(2);
        files.push_back({"gzip level 9, 15 MiB made to defeat it", gzip});
    }
    QByteArray container =
        QByteArray("RASTATE\x01MEM ", 12) + Le32Bytes(snapshot.size()) + snapshot;
    container = container.leftJustified((container.size() + 7) / 8 * 8, '\0') +
                QByteArray("END \0\0\0\0", 8);
    const quint32 hardChunk = quint32((container.size() + 4095) / 4096);
    QByteArray rzip = RzipHeader(hardChunk, quint64(container.size()));
    for (qsizetype from = 0; from < container.size(); from += hardChunk) {
        const QByteArray piece = Zlib(container.mid(from, hardChunk), 1);
        rzip += Le32Bytes(piece.size()) + piece;
    }
    files.push_back({"RZIP, 4096 chunks of that", rzip});

    // Mesen-S: a header that claims the most its stream can inflate to, of zeros.
    const qsizetype sizesAt = 56 + qsizetype(static_cast<unsigned char>(mesen[52]));
    const QByteArray stream = Zlib(QByteArray(qint64(16) << 20, '\0'), 9);
    QByteArray blob =
        mesen.left(sizesAt) + Le32Bytes(quint64(16) << 20) + Le32Bytes(stream.size()) + stream;
    files.push_back({"Mesen-S, 16 MiB of zeros inside",
                     blob.leftJustified((blob.size() + 1023) / 1024 * 1024, '\0')});
    return files;
}

double MedianMs(const std::function<void()>& op) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        op();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return Median(times);
}

void ReportCrafted(const QTemporaryDir& dir, const std::vector<Crafted>& files) {
    testing::FakeView view;
    duskvale::Process process(view, duskvale::NativeFiles());
    view.process = &process;
    if (!process.LoadState(dir.filePath(QStringLiteral("snes9x.000")))) {
        std::fprintf(stderr, "the window's state did not load\n");
        std::exit(1);
    }
    std::printf("\n%-40s %10s %10s  %s\n", "crafted file", "Load ms", "Save ms", "outcome");
    for (const Crafted& file : files) {
        const QString path = dir.filePath(QStringLiteral("crafted.state"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(file.bytes) != file.bytes.size())
            std::exit(1);
        out.close();
        bool loaded = false, saved = false;
        const double load =
            MedianMs([&] { loaded = process.LoadState(path, duskvale::Notice::Quiet); });
        const double save = MedianMs([&] {
            saved = process.SaveState(path);
            view.problems.clear();
        });
        std::printf("%-40s %10.2f %10.2f  %s, %s (%lld bytes)\n", file.what, load, save,
                    loaded ? "loads" : "refused at Load", saved ? "saves" : "refused at Save",
                    static_cast<long long>(file.bytes.size()));
        process.LoadState(dir.filePath(QStringLiteral("snes9x.000")));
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
        bool mesen;
    };
    const Source sources[] = {{"snes9x.000", false, false},
                              {"mednafen-snes_faust.mc0", false, false},
                              {"mednafen-snes_faust.mca", false, false},
                              {"mednafen-snes.mc0", false, false},
                              {"retroarch-snes9x-rzip.state", true, false},
                              {"retroarch-bsnes-balanced-rzip.state", true, false},
                              {"libretro-mesen-s.mss", false, true},
                              {"retroarch-mesen-s.state", false, true},
                              {"retroarch-mesen-s-rzip.state", true, true}};
    std::vector<Sample> samples;
    for (const Source& source : sources)
        samples.emplace_back(source.file, source.rzip, source.mesen);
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
        if (!s.rzip && !s.mesen) {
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

    const auto source = [](const char* file) {
        QFile in(QStringLiteral(DUSKVALE_SOURCE_DIR "/tests/states/") + QString::fromLatin1(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    ReportCrafted(dir,
                  CraftedFiles(source("retroarch-snes9x.state"), source("libretro-mesen-s.mss")));
    return 0;
}
