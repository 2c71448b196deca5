// SPDX-License-Identifier: GPL-3.0-or-later
// RetroArch's compressed states (RZIP, written while savestate_file_compression is on). The file
// is a 20-byte header ("#RZIPv", version 1, "#", the chunk size as a u32 and the content's total
// size as a u64, little-endian), then one chunk per chunk size of content, each a u32 of its
// length and a zlib stream of its own. Decode checks the header's sizes against what any state
// can need and what the file's bytes can inflate to, sets aside the total size once and inflates
// each chunk straight into its place, which it must fill exactly; encode cuts the content at the
// original's chunk size and deflates each piece as RetroArch does, the output growing by each.
#include "bytes.h"
#include "format.h"
#include "units.h"
#include "zlibstream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "#RZIPv";
constexpr unsigned char kVersion = 1;
constexpr qsizetype kVersionByte = 6;
constexpr qsizetype kHeader = 20;
constexpr qsizetype kChunkHeader = 4;
// RetroArch 1.9 to 1.14 deflate every chunk at zlib's level 6 (RZIP_COMPRESSION_LEVEL).
constexpr int kLevel = 6;

// RetroArch cuts content into chunks of 131072 bytes: 128 chunks for the largest content read
// here. More than this many chunks is refused before any is read, which bounds the work a file
// can ask for (a file of one-byte chunks would take a zlib stream per byte).
constexpr qint64 kMostChunks = 4096;

struct Header {
    quint32 chunkSize;
    quint64 totalSize;
};

qint64 ChunksOf(qint64 total, quint32 chunkSize) { return (total + chunkSize - 1) / chunkSize; }

// Whether `total` bytes of content, cut at the chunk size, make few enough chunks.
bool FewChunks(qint64 total, quint32 chunkSize, QString& problem) {
    const qint64 chunks = ChunksOf(total, chunkSize);
    if (chunks <= kMostChunks) return true;
    problem = QStringLiteral(
                  "Its RZIP header's chunk size of %1 bytes cuts its %2 bytes of content into %3 "
                  "chunks, more than the %4 this editor reads (RetroArch writes chunks of 131072 "
                  "bytes).")
                  .arg(Count(chunkSize), Count(total), Count(chunks), Count(kMostChunks));
    return false;
}

// The header's sizes, each within what any save state can need, or false with the reason.
bool ReadHeader(QByteArrayView raw, Header& header, QString& problem) {
    if (raw.size() < kHeader) {
        problem =
            QStringLiteral("It is an RZIP file cut short inside its %1-byte header.").arg(kHeader);
        return false;
    }
    if (Byte(raw, kVersionByte) != kVersion || raw[kVersionByte + 1] != '#') {
        problem = QStringLiteral(
                      "It is an RZIP file of a version this editor does not know (its header "
                      "reads version byte %1 and then 0x%2); RetroArch writes version 1 and '#'.")
                      .arg(Byte(raw, kVersionByte))
                      .arg(Byte(raw, kVersionByte + 1), 2, 16, QLatin1Char('0'));
        return false;
    }
    header.chunkSize = Le32(raw, 8);
    header.totalSize = Le64(raw, 12);
    if (header.chunkSize == 0 || header.totalSize == 0) {
        problem = QStringLiteral("Its RZIP header is damaged: it gives a %1 of 0 bytes.")
                      .arg(header.chunkSize == 0 ? QStringLiteral("chunk size")
                                                 : QStringLiteral("total size"));
        return false;
    }
    for (const auto& [size, what] : {std::pair{quint64(header.chunkSize), "chunk size"},
                                     std::pair{header.totalSize, "content size"}}) {
        if (size > quint64(kMaxStateBytes)) {
            problem =
                QStringLiteral(
                    "Its RZIP header gives a %1 of %2 bytes, more than any save state (at "
                    "most %3).")
                    .arg(QLatin1String(what), Count(qint64(std::min<quint64>(size, INT64_MAX))),
                         Count(kMaxStateBytes));
            return false;
        }
    }
    return true;
}

// The file's chunks, read one after the other, each into its share of the content.
struct Chunks {
    QByteArrayView raw;
    qint64 total;    // the content's size as the header gives it
    QString source;  // where a chunk's share comes from, as a clause
    qsizetype at = kHeader;  // where the next chunk's length stands

    // Inflates chunk number `chunk` onto the end of the content, which it must grow by exactly
    // `expected` bytes, and moves past it; false, with the reason, where it does not.
    bool inflate(int chunk, qsizetype expected, Inflater& inflater, QByteArray& content,
                 QString& problem) {
        const qsizetype produced = content.size();
        const QString which = QStringLiteral("RZIP chunk %1").arg(chunk);
        const auto refuse = [&](const QString& why) {
            problem = why;
            return false;
        };
        if (raw.size() - at < kChunkHeader) {
            return refuse(QStringLiteral("It is an RZIP file cut short at %1, with %2 of the %3 "
                                         "bytes of content its header gives.")
                              .arg(which, Count(produced), Count(total)));
        }
        const qsizetype length = qsizetype(Le32(raw, at));
        at += kChunkHeader;
        if (length == 0)
            return refuse(QStringLiteral("Its %1 is damaged: its length is 0 bytes.").arg(which));
        if (length > raw.size() - at) {
            return refuse(QStringLiteral("It is an RZIP file cut short inside %1: the chunk's "
                                         "length is %2 bytes, and only %3 follow.")
                              .arg(which, Count(length), Count(raw.size() - at)));
        }
        if (expected > length * kMostInflation) {
            return refuse(QStringLiteral("Its %1 of %2 bytes cannot inflate to the %3 bytes %4.")
                              .arg(which, Count(length), Count(expected), source));
        }
        content.resize(produced + expected);
        if (!inflater.exact(raw.sliced(at, length), content.data() + produced, expected, which,
                            source, problem))
            return false;
        at += length;
        return true;
    }
};

class Rzip final : public StreamCodec {
public:
    QString name() const override { return QStringLiteral("RZIP"); }

    bool claims(QByteArrayView raw) const override { return raw.startsWith(kMagic); }

private:
    // Each chunk inflates to exactly its share of the size the header gives, which is never
    // more than any save state: a refusal is of a damaged file.
    bool inflate(QByteArrayView raw, QByteArray& content, QString& problem,
                 Refused::Why&) const override {
        content.clear();
        Header header;
        if (!ReadHeader(raw, header, problem)) return false;
        const qint64 total = qint64(header.totalSize);
        if (!FewChunks(total, header.chunkSize, problem)) return false;
        Inflater inflater(Wrapper::Zlib);
        if (!inflater.ready(problem)) return false;

        // The content grows chunk by chunk, each chunk's share only once its length shows it
        // can inflate to that much; set aside at once is what the whole file can inflate to.
        content.reserve(qsizetype(std::min(total, (raw.size() - kHeader) * kMostInflation)));
        const QString source = QStringLiteral(
                                   "that the header's chunk size (%1) and total size (%2) leave "
                                   "for it")
                                   .arg(Count(header.chunkSize), Count(total));
        const auto refuse = [&](const QString& why) {
            content.clear();
            problem = why;
            return false;
        };
        Chunks chunks{raw, total, source};
        for (int chunk = 1; content.size() < total; ++chunk) {
            QString why;
            const qsizetype expected =
                std::min<qsizetype>(header.chunkSize, total - content.size());
            if (!chunks.inflate(chunk, expected, inflater, content, why)) return refuse(why);
        }
        const qsizetype at = chunks.at;
        if (at != raw.size()) {
            return refuse(
                QStringLiteral("Other data follows its last RZIP chunk (the last %1 of the "
                               "file's %2 bytes), past the %3 bytes of content its "
                               "header gives.")
                    .arg(Count(raw.size() - at), Count(raw.size()), Count(total)));
        }
        return true;
    }

    // The output grows chunk by chunk, each by what zlib may need for that piece of content.
    bool deflate(QByteArrayView original, QByteArrayView content, QByteArray& raw,
                 QString& problem) const override {
        raw.clear();
        Header header;
        if (!ReadHeader(original, header, problem)) return false;
        if (content.isEmpty() || content.size() > kMaxStateBytes) {
            problem = QStringLiteral("RetroArch reads RZIP content of 1 to %1 bytes, not %2.")
                          .arg(Count(kMaxStateBytes), Count(content.size()));
            return false;
        }
        if (!FewChunks(content.size(), header.chunkSize, problem)) return false;
        Deflater deflater(Wrapper::Zlib, kLevel);
        if (!deflater.ready(problem)) return false;

        raw.resize(kHeader);
        std::memcpy(raw.data(), original.data(), kMagic.size() + 2);
        PutLe32(raw.data() + 8, header.chunkSize);
        PutLe64(raw.data() + 12, quint64(content.size()));
        const qsizetype chunkSize = header.chunkSize;
        for (qsizetype from = 0; from < content.size(); from += chunkSize) {
            const QByteArrayView piece =
                content.sliced(from, std::min(chunkSize, content.size() - from));
            const qsizetype at = raw.size();
            const qsizetype room = deflater.bound(piece.size());
            raw.resize(at + kChunkHeader + room);
            qsizetype written = 0;
            if (deflater.deflate(piece, raw.data() + at + kChunkHeader, room, written, problem) !=
                Deflater::Result::Done) {
                raw.clear();
                if (problem.isEmpty())
                    problem = QStringLiteral(
                        "zlib could not compress the content in the room its "
                        "own bound gives.");
                return false;
            }
            PutLe32(raw.data() + at, quint32(written));
            raw.resize(at + kChunkHeader + written);
        }
        return true;
    }
};

}  // namespace

const Codec& RzipCodec() {
    static const Rzip codec;
    return codec;
}

}  // namespace duskvale
