// SPDX-License-Identifier: GPL-3.0-or-later
// gzip-compressed states (Snes9x's .000 to .009, Mednafen's .mc0 to .mc9 and .mca). The file is
// one gzip member: a header, raw deflate data, then the content's CRC-32 and size. Decode walks
// the header, inflates the data straight into the content (never past kMaxStateBytes), then holds
// the content against the trailer and makes sure nothing follows. Encode writes the original's
// header back byte for byte, deflates the content at the level its XFL byte records, and appends
// the new trailer.
#include "bytes.h"
#include "format.h"
#include "units.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace duskvale {

namespace {

constexpr unsigned char kMagic[] = {0x1F, 0x8B};
constexpr unsigned char kDeflateMethod = 8;
constexpr unsigned kHeaderCrcFlag = 0x02;
constexpr unsigned kExtraFlag = 0x04;
constexpr unsigned kNameFlag = 0x08;
constexpr unsigned kCommentFlag = 0x10;
constexpr unsigned kReservedFlags = 0xE0;
constexpr qsizetype kFixedHeader = 10;
constexpr qsizetype kFlagsByte = 3;
constexpr qsizetype kExtraFlagsByte = 8;
constexpr qsizetype kTrailer = 8;
// Deflate turns at most 258 bytes into a few bits: no stream inflates more than this many times.
constexpr qint64 kMostInflation = 1032;
constexpr qsizetype kFirstGrowth = qsizetype(64) << 10;

unsigned Byte(QByteArrayView bytes, qsizetype at) { return static_cast<unsigned char>(bytes[at]); }

// The length of the gzip header, up to where the deflate data begins, or 0 with the reason.
qsizetype HeaderLength(QByteArrayView raw, QString& problem) {
    const QString cut = QStringLiteral("It is a gzip file cut short inside its header.");
    if (raw.size() < kFixedHeader) {
        problem = cut;
        return 0;
    }
    if (Byte(raw, 2) != kDeflateMethod) {
        problem = QStringLiteral(
                      "It is a gzip file of compression method %1; gzip defines only deflate (8).")
                      .arg(Byte(raw, 2));
        return 0;
    }
    const unsigned flags = Byte(raw, kFlagsByte);
    if (flags & kReservedFlags) {
        problem =
            QStringLiteral("Its gzip header is damaged: it sets flags that gzip reserves (0x%1).")
                .arg(flags, 2, 16, QLatin1Char('0'));
        return 0;
    }
    qsizetype at = kFixedHeader;
    if (flags & kExtraFlag) {
        if (raw.size() < at + 2) {
            problem = cut;
            return 0;
        }
        at += 2 + qsizetype(Byte(raw, at) | Byte(raw, at + 1) << 8);
    }
    for (const unsigned text : {kNameFlag, kCommentFlag}) {
        if (!(flags & text) || at > raw.size()) continue;
        const qsizetype end = raw.indexOf('\0', at);
        at = end < 0 ? raw.size() + 1 : end + 1;
    }
    if (flags & kHeaderCrcFlag) {
        if (at + 2 > raw.size()) {
            problem = cut;
            return 0;
        }
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(raw.data()), uInt(at));
        if ((crc & 0xFFFF) != (Byte(raw, at) | Byte(raw, at + 1) << 8)) {
            problem = QStringLiteral(
                "Its gzip header is damaged: it does not match the header checksum it holds.");
            return 0;
        }
        at += 2;
    }
    if (at >= raw.size()) {
        problem = cut;
        return 0;
    }
    return at;
}

// The level the original was deflated at, as far as gzip's XFL byte tells it.
int Level(unsigned extraFlags) {
    switch (extraFlags) {
        case 2:
            return Z_BEST_COMPRESSION;
        case 4:
            return Z_BEST_SPEED;
        default:
            return Z_DEFAULT_COMPRESSION;
    }
}

class Gzip final : public Codec {
public:
    QString name() const override { return QStringLiteral("gzip"); }

    bool claims(QByteArrayView raw) const override {
        return raw.size() >= 2 && Byte(raw, 0) == kMagic[0] && Byte(raw, 1) == kMagic[1];
    }

    bool decode(QByteArrayView raw, QByteArray& content, QString& problem) const override {
        content.clear();
        if (raw.size() > kMaxStateBytes) {
            problem = QStringLiteral("It holds more than %1 bytes, more than any save state.")
                          .arg(Count(kMaxStateBytes));
            return false;
        }
        const qsizetype start = HeaderLength(raw, problem);
        if (start == 0) return false;

        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            problem = QStringLiteral("There is not enough memory to inflate it.");
            return false;
        }
        const struct End {
            z_stream* stream;
            ~End() { inflateEnd(stream); }
        } end{&stream};

        // The trailer's size, where the file is whole, is all the content needs.
        const qint64 compressed = raw.size() - start;
        qint64 expected = compressed >= kTrailer ? Le32(raw, raw.size() - 4) : 0;
        expected = std::min({expected, compressed * kMostInflation, kMaxStateBytes});
        content.resize(qsizetype(std::max<qint64>(expected, 1)));

        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + start));
        stream.avail_in = uInt(compressed);
        qsizetype produced = 0;
        char beyond = 0;
        for (;;) {
            // At the limit, one more byte of output is room enough to tell an end from excess.
            const bool atLimit = produced == kMaxStateBytes;
            if (!atLimit && produced == content.size())
                content.resize(qsizetype(std::min<qint64>(
                    kMaxStateBytes, std::max<qint64>(2 * content.size(), kFirstGrowth))));
            stream.next_out =
                reinterpret_cast<Bytef*>(atLimit ? &beyond : content.data() + produced);
            stream.avail_out = atLimit ? 1 : uInt(content.size() - produced);
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (atLimit && stream.avail_out == 0) {
                content.clear();
                problem =
                    QStringLiteral("It inflates to more than %1 bytes, more than any save state.")
                        .arg(Count(kMaxStateBytes));
                return false;
            }
            if (!atLimit) produced = content.size() - qsizetype(stream.avail_out);
            if (status == Z_STREAM_END) break;
            if (status == Z_OK) continue;
            content.clear();
            if (status == Z_BUF_ERROR && stream.avail_in == 0)
                problem = QStringLiteral("It is a gzip file cut short inside its compressed data.");
            else if (status == Z_MEM_ERROR)
                problem = QStringLiteral("There is not enough memory to inflate it.");
            else
                problem = QStringLiteral("Its gzip stream is damaged (%1).")
                              .arg(QString::fromLatin1(stream.msg ? stream.msg : "unreadable"));
            return false;
        }
        content.resize(produced);

        const qsizetype trailer = raw.size() - qsizetype(stream.avail_in);
        const qsizetype after = raw.size() - trailer - kTrailer;
        if (after < 0) {
            content.clear();
            problem = QStringLiteral(
                "It is a gzip file cut short after its compressed data, in the checksum and "
                "size that end it.");
            return false;
        }
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(produced)));
        if (crc != Le32(raw, trailer)) {
            content.clear();
            problem = QStringLiteral(
                "Its gzip stream is damaged: what it inflates to does not match its CRC-32 "
                "checksum.");
            return false;
        }
        if (quint32(produced) != Le32(raw, trailer + 4)) {
            content.clear();
            problem = QStringLiteral(
                          "Its gzip stream is damaged: it inflates to %1 bytes, and its trailer "
                          "gives %2.")
                          .arg(Count(produced), Count(Le32(raw, trailer + 4)));
            return false;
        }
        if (after > 0) {
            content.clear();
            problem = QStringLiteral(
                          "Other data follows the gzip stream (the last %1 of the file's %2 "
                          "bytes), where a save state holds one stream only.")
                          .arg(Count(after), Count(raw.size()));
            return false;
        }
        return true;
    }

    bool encode(QByteArrayView original, QByteArrayView content, QByteArray& raw,
                QString& problem) const override {
        const qsizetype header = HeaderLength(original, problem);
        if (header == 0) return false;
        if (content.size() > kMaxStateBytes) {
            problem = QStringLiteral("The content is larger than %1 bytes, more than any state.")
                          .arg(Count(kMaxStateBytes));
            return false;
        }

        z_stream stream{};
        if (deflateInit2(&stream, Level(Byte(original, kExtraFlagsByte)), Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            problem = QStringLiteral("There is not enough memory to compress it.");
            return false;
        }
        const struct End {
            z_stream* stream;
            ~End() { deflateEnd(stream); }
        } end{&stream};

        const uLong bound = deflateBound(&stream, uLong(content.size()));
        raw.resize(header + qsizetype(bound) + kTrailer);
        std::memcpy(raw.data(), original.data(), size_t(header));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        stream.avail_in = uInt(content.size());
        stream.next_out = reinterpret_cast<Bytef*>(raw.data() + header);
        stream.avail_out = uInt(bound);
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
            raw.clear();
            problem = QStringLiteral("zlib could not compress the content (%1).")
                          .arg(QString::fromLatin1(stream.msg ? stream.msg : "no reason given"));
            return false;
        }
        const qsizetype trailer = header + qsizetype(stream.total_out);
        PutLe32(raw.data() + trailer,
                quint32(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                              uInt(content.size()))));
        PutLe32(raw.data() + trailer + 4, quint32(content.size()));
        raw.resize(trailer + kTrailer);
        return true;
    }
};

}  // namespace

const Codec& GzipCodec() {
    static const Gzip codec;
    return codec;
}

}  // namespace duskvale
