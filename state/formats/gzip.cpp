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
#include "zlibstream.h"

#include <zlib.h>

#include <cstring>

namespace duskvale {

namespace {

// HeaderLength is the ground both directions stand on: decoding starts inflating at the offset it
// returns, and encoding copies that many bytes of the old file unchanged. Its 0 means failure,
// with the reason already in problem, since a valid header takes at least 10 bytes. The stream
// itself is handled raw, without any wrapper, so the header, CRC-32 and size are read and written
// here. Gzip keeps no state between calls, which lets GzipCodec hand out one shared instance.
constexpr unsigned char kMagic[] = {0x1F, 0x8B};
constexpr unsigned char kDeflateMethod = 8;
constexpr unsigned kHeaderCrcFlag = 0x02;
constexpr unsigned kExtraFlag = 0x04;
constexpr unsigned kNameFlag = 0x08;
constexpr unsigned kCommentFlag = 0x10;
// The top three bits. Bit 0x01 is in none of these masks, so a header that sets it is accepted and
// parsed as if it were clear.
constexpr unsigned kReservedFlags = 0xE0;
constexpr qsizetype kFixedHeader = 10;
constexpr qsizetype kFlagsByte = 3;
constexpr qsizetype kExtraFlagsByte = 8;
constexpr qsizetype kTrailer = 8;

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
        // The field is a two-byte little-endian length and then that many bytes: with 05 00 at
        // offset 10, at becomes 10 + 2 + 5 = 17. The sum may land past the end of the file; the
        // checks below catch that.
        at += 2 + qsizetype(Byte(raw, at) | Byte(raw, at + 1) << 8);
    }
    // The name comes before the comment in a gzip header, so the order of this list matters. Each
    // ends at a NUL; where none is found, at becomes size + 1, which skips the next search and
    // fails the length checks that follow.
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
        // The checksum is the low 16 bits of the CRC-32 of every header byte before it. The length
        // check above must come first, as at may lie past the end.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(raw.data()), uInt(at));
        if ((crc & 0xFFFF) != (Byte(raw, at) | Byte(raw, at + 1) << 8)) {
            problem = QStringLiteral(
                "Its gzip header is damaged: it does not match the header checksum it holds.");
            return 0;
        }
        at += 2;
    }
    // At least one byte must follow the header. This also turns away an extra field or text that
    // ran past the end.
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

class Gzip final : public StreamCodec {
public:
    QString name() const override { return QStringLiteral("gzip"); }

    bool claims(QByteArrayView raw) const override {
        return raw.size() >= 2 && Byte(raw, 0) == kMagic[0] && Byte(raw, 1) == kMagic[1];
    }

private:
    bool inflate(QByteArrayView raw, QByteArray& content, QString& problem,
                 Refused::Why& why) const override {
        content.clear();
        if (raw.size() > kMaxStateBytes) {
            problem = QStringLiteral("It holds more than %1 bytes, more than any save state.")
                          .arg(Count(kMaxStateBytes));
            return false;
        }
        const qsizetype start = HeaderLength(raw, problem);
        if (start == 0) return false;

        // The trailer's size, where the file is whole, is all the content needs.
        const QByteArrayView data = raw.sliced(start);
        // This reads the last four bytes before the end of the stream is known, so with data
        // appended it is not the real size. It serves as a hint; the size is compared later at the
        // trailer's true place.
        const qint64 hint = data.size() >= kTrailer ? Le32(raw, raw.size() - 4) : 0;
        qsizetype used = 0;
        Inflater inflater(Wrapper::Raw);
        bool beyond = false;
        if (!inflater.growing(data, hint, content, used, QStringLiteral("gzip stream"), problem,
                              &beyond)) {
            if (beyond) why = Refused::TooLarge;
            return false;
        }

        const qsizetype trailer = start + used;
        // With a header of 10 bytes and 80 used, the trailer starts at 90: a 98-byte file gives 0,
        // a 95-byte one -3. The negative case must be refused before the trailer is read.
        const qsizetype after = raw.size() - trailer - kTrailer;
        // By now content is filled, so a refusal has to empty it. The parameter hides the outer
        // why, which these refusals leave as it was.
        const auto refuse = [&](const QString& why) {
            content.clear();
            problem = why;
            return false;
        };
        if (after < 0) {
            return refuse(QStringLiteral(
                "It is a gzip file cut short after its compressed data, in the checksum and "
                "size that end it."));
        }
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
        if (crc != Le32(raw, trailer)) {
            return refuse(QStringLiteral(
                "Its gzip stream is damaged: what it inflates to does not match its CRC-32 "
                "checksum."));
        }
        // gzip stores the size modulo 2^32, hence the cast.
        if (quint32(content.size()) != Le32(raw, trailer + 4)) {
            return refuse(QStringLiteral("Its gzip stream is damaged: it inflates to %1 bytes, and "
                                         "its trailer gives %2.")
                              .arg(Count(content.size()), Count(Le32(raw, trailer + 4))));
        }
        // Tested last, so a damaged stream is reported as such first. A second gzip member counts
        // as other data too.
        if (after > 0) {
            return refuse(QStringLiteral("Other data follows the gzip stream (the last %1 of the "
                                         "file's %2 bytes), where a save state holds one stream "
                                         "only.")
                              .arg(Count(after), Count(raw.size())));
        }
        return true;
    }

    bool deflate(QByteArrayView original, QByteArrayView content, QByteArray& raw,
                 QString& problem) const override {
        raw.clear();
        const qsizetype header = HeaderLength(original, problem);
        if (header == 0) return false;
        if (content.size() > kMaxStateBytes) {
            problem = QStringLiteral("The content is larger than %1 bytes, more than any state.")
                          .arg(Count(kMaxStateBytes));
            return false;
        }
        Deflater deflater(Wrapper::Raw, Level(Byte(original, kExtraFlagsByte)));
        if (!deflater.ready(problem)) return false;
        const qsizetype room = deflater.bound(content.size());
        raw.resize(header + room + kTrailer);
        // A header checksum, if there is one, stays valid because the bytes it covers are copied
        // unchanged.
        std::memcpy(raw.data(), original.data(), size_t(header));
        qsizetype written = 0;
        if (deflater.deflate(content, raw.data() + header, room, written, problem) !=
            Deflater::Result::Done) {
            raw.clear();
            if (problem.isEmpty())
                problem = QStringLiteral(
                    "zlib could not compress the content in the room its "
                    "own bound gives.");
            return false;
        }
        // The trailer goes right after the bytes really written, not after the room reserved: a
        // header of 10, room of 1000 and 400 written put it at 410, and the final resize cuts the
        // buffer from 1018 bytes to 418.
        const qsizetype trailer = header + written;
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
