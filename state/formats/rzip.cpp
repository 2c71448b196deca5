// SPDX-License-Identifier: GPL-3.0-or-later
// RetroArch's compressed states (RZIP, written while savestate_file_compression is on). The file
// is a 20-byte header ("#RZIPv", version 1, "#", the chunk size as a u32 and the content's total
// size as a u64, little-endian), then one chunk per chunk size of content, each a u32 of its
// length and a zlib stream of its own. Decode checks the header, sets aside the total size once
// and inflates each chunk straight into its place, which it must fill exactly; encode cuts the
// content at the original's chunk size and deflates each piece as RetroArch does.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace duskvale {

namespace {

constexpr QByteArrayView kMagic = "#RZIPv";
constexpr unsigned char kVersion = 1;
constexpr qsizetype kVersionByte = 6;
constexpr qsizetype kHeader = 20;
constexpr qsizetype kChunkHeader = 4;
// RetroArch 1.9 to 1.14 deflate every chunk at zlib's level 6 (RZIP_COMPRESSION_LEVEL).
constexpr int kLevel = 6;

unsigned Byte(QByteArrayView bytes, qsizetype at) { return static_cast<unsigned char>(bytes[at]); }

quint64 Le(QByteArrayView bytes, qsizetype at, int length) {
    quint64 value = 0;
    for (int i = length - 1; i >= 0; --i) value = value << 8 | Byte(bytes, at + i);
    return value;
}

void PutLe(char* to, quint64 value, int length) {
    for (int i = 0; i < length; ++i) to[i] = char((value >> (8 * i)) & 0xFF);
}

struct Header {
    quint32 chunkSize;
    quint64 totalSize;
};

// The header's sizes, or false with the reason.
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
    header.chunkSize = quint32(Le(raw, 8, 4));
    header.totalSize = Le(raw, 12, 8);
    if (header.chunkSize == 0 || header.totalSize == 0) {
        problem = QStringLiteral("Its RZIP header is damaged: it gives a %1 of 0 bytes.")
                      .arg(header.chunkSize == 0 ? QStringLiteral("chunk size")
                                                 : QStringLiteral("total size"));
        return false;
    }
    return true;
}

class Rzip final : public Codec {
public:
    QString name() const override { return QStringLiteral("RZIP"); }

    bool claims(QByteArrayView raw) const override { return raw.startsWith(kMagic); }

    bool decode(QByteArrayView raw, QByteArray& content, QString& problem) const override {
        content.clear();
        Header header;
        if (!ReadHeader(raw, header, problem)) return false;
        if (header.totalSize > quint64(kMaxStateBytes)) {
            problem =
                QStringLiteral(
                    "Its RZIP header gives a content size of %1 bytes, more than any save state "
                    "(at most %2).")
                    .arg(Count(qint64(std::min<quint64>(header.totalSize, INT64_MAX))),
                         Count(kMaxStateBytes));
            return false;
        }

        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) {
            problem = QStringLiteral("There is not enough memory to inflate it.");
            return false;
        }
        const struct End {
            z_stream* stream;
            ~End() { inflateEnd(stream); }
        } end{&stream};

        const qsizetype total = qsizetype(header.totalSize);
        content.resize(total);
        qsizetype at = kHeader;
        qsizetype produced = 0;
        for (int chunk = 1; produced < total; ++chunk) {
            const qsizetype expected = std::min<qsizetype>(header.chunkSize, total - produced);
            if (!inflateChunk(stream, raw, at, chunk, content.data(), produced, expected, header,
                              problem)) {
                content.clear();
                return false;
            }
            produced += expected;
        }
        if (at != raw.size()) {
            content.clear();
            problem = QStringLiteral(
                          "Other data follows its last RZIP chunk (the last %1 of the file's %2 "
                          "bytes), past the %3 bytes of content its header gives.")
                          .arg(Count(raw.size() - at), Count(raw.size()), Count(total));
            return false;
        }
        return true;
    }

    bool encode(QByteArrayView original, QByteArrayView content, QByteArray& raw,
                QString& problem) const override {
        Header header;
        if (!ReadHeader(original, header, problem)) return false;
        if (content.isEmpty() || content.size() > kMaxStateBytes) {
            problem = QStringLiteral("RetroArch reads RZIP content of 1 to %1 bytes, not %2.")
                          .arg(Count(kMaxStateBytes), Count(content.size()));
            return false;
        }

        z_stream stream{};
        if (deflateInit(&stream, kLevel) != Z_OK) {
            problem = QStringLiteral("There is not enough memory to compress it.");
            return false;
        }
        const struct End {
            z_stream* stream;
            ~End() { deflateEnd(stream); }
        } end{&stream};

        const qsizetype chunkSize = header.chunkSize;
        const qsizetype chunks = (content.size() + chunkSize - 1) / chunkSize;
        const qsizetype bound = qsizetype(deflateBound(&stream, uLong(chunkSize)));
        raw.resize(kHeader + chunks * (kChunkHeader + bound));
        std::memcpy(raw.data(), original.data(), kMagic.size() + 2);
        PutLe(raw.data() + 8, header.chunkSize, 4);
        PutLe(raw.data() + 12, quint64(content.size()), 8);
        qsizetype at = kHeader;
        for (qsizetype from = 0; from < content.size(); from += chunkSize) {
            const qsizetype piece = std::min(chunkSize, content.size() - from);
            deflateReset(&stream);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data() + from));
            stream.avail_in = uInt(piece);
            stream.next_out = reinterpret_cast<Bytef*>(raw.data() + at + kChunkHeader);
            stream.avail_out = uInt(bound);
            if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
                raw.clear();
                problem =
                    QStringLiteral("zlib could not compress the content (%1).")
                        .arg(QString::fromLatin1(stream.msg ? stream.msg : "no reason given"));
                return false;
            }
            PutLe(raw.data() + at, stream.total_out, 4);
            at += kChunkHeader + qsizetype(stream.total_out);
        }
        raw.resize(at);
        return true;
    }

private:
    // Inflates the chunk at `at` into exactly `expected` bytes of the content after `produced`,
    // and moves `at` past it.
    static bool inflateChunk(z_stream& stream, QByteArrayView raw, qsizetype& at, int chunk,
                             char* content, qsizetype produced, qsizetype expected,
                             const Header& header, QString& problem) {
        const QString which = QStringLiteral("RZIP chunk %1").arg(chunk);
        if (raw.size() - at < kChunkHeader) {
            problem = QStringLiteral(
                          "It is an RZIP file cut short at %1, with %2 of the %3 bytes of "
                          "content its header gives.")
                          .arg(which, Count(produced), Count(qint64(header.totalSize)));
            return false;
        }
        const qsizetype length = qsizetype(Le(raw, at, 4));
        at += kChunkHeader;
        if (length == 0) {
            problem = QStringLiteral("Its %1 is damaged: its length is 0 bytes.").arg(which);
            return false;
        }
        if (length > raw.size() - at) {
            problem = QStringLiteral(
                          "It is an RZIP file cut short inside %1: the chunk's length is %2 "
                          "bytes, and only %3 follow.")
                          .arg(which, Count(length), Count(raw.size() - at));
            return false;
        }

        inflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + at));
        stream.avail_in = uInt(length);
        stream.next_out = reinterpret_cast<Bytef*>(content + produced);
        stream.avail_out = uInt(expected);
        int status = inflate(&stream, Z_FINISH);
        char beyond = 0;
        if (status == Z_BUF_ERROR && stream.avail_out == 0) {
            // Full: one more byte tells a stream that ends here from one that goes on.
            stream.next_out = reinterpret_cast<Bytef*>(&beyond);
            stream.avail_out = 1;
            status = inflate(&stream, Z_FINISH);
            if (stream.avail_out == 0) {
                problem = QStringLiteral(
                              "Its %1 inflates to more than the %2 bytes that the header's chunk "
                              "size (%3) and total size (%4) leave for it.")
                              .arg(which, Count(expected), Count(header.chunkSize),
                                   Count(qint64(header.totalSize)));
                return false;
            }
        }
        if (status == Z_STREAM_END && stream.avail_out != 0) {
            problem = QStringLiteral(
                          "Its %1 inflates to %2 bytes, where the header's chunk size (%3) and "
                          "total size (%4) call for %5.")
                          .arg(which, Count(qint64(stream.total_out)), Count(header.chunkSize),
                               Count(qint64(header.totalSize)), Count(expected));
            return false;
        }
        if (status == Z_STREAM_END && stream.avail_in != 0) {
            problem = QStringLiteral(
                          "Other data follows the zlib stream inside its %1 (the last %2 of the "
                          "chunk's %3 bytes).")
                          .arg(which, Count(stream.avail_in), Count(length));
            return false;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0) {
            problem = QStringLiteral("Its %1 is damaged: its zlib stream is cut short.").arg(which);
            return false;
        }
        if (status != Z_STREAM_END) {
            problem =
                status == Z_MEM_ERROR
                    ? QStringLiteral("There is not enough memory to inflate it.")
                    : QStringLiteral("Its %1 is damaged (%2).")
                          .arg(which, QString::fromLatin1(stream.msg ? stream.msg : "unreadable"));
            return false;
        }
        at += length;
        return true;
    }
};

}  // namespace

const Codec& RzipCodec() {
    static const Rzip codec;
    return codec;
}

}  // namespace duskvale
