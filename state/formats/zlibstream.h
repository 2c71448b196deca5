// SPDX-License-Identifier: GPL-3.0-or-later
// The one place the codecs and formats meet zlib. An Inflater turns compressed bytes into
// content, either into exactly as many bytes as a header gives (RZIP's chunks, Mesen-S's
// stream) or into a buffer that grows up to kMaxStateBytes (gzip, whose size comes last); a
// Deflater compresses content into room its caller has set aside. Each holds its zlib stream
// from construction to destruction, is reset between streams, and says what went wrong in a
// sentence that names the stream as its caller calls it ("gzip stream", "RZIP chunk 3"). A
// StreamCodec gives such a codec's sentences back as the problems of a decode or an encode.
#pragma once

#include "format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace duskvale {

// A codec of zlib streams: its steps say what went wrong in a sentence, which decode and encode
// give as the problem of their kind.
class StreamCodec : public Codec {
public:
    Refusable<QByteArray> decode(QByteArrayView raw) const final {
        QByteArray content;
        QString problem;
        Refused::Why why = Refused::Damaged;
        if (!inflate(raw, content, problem, why)) return Refused(why, problem, name());
        return content;
    }
    Refusable<QByteArray> encode(QByteArrayView original, QByteArrayView content) const final {
        QByteArray raw;
        QString problem;
        if (!deflate(original, content, raw, problem))
            return Refused(Refused::NotCompressed, problem, name());
        return raw;
    }

protected:
    // why is Damaged unless the stream inflates past any save state (TooLarge).
    virtual bool inflate(QByteArrayView raw, QByteArray& content, QString& problem,
                         Refused::Why& why) const = 0;
    virtual bool deflate(QByteArrayView original, QByteArrayView content, QByteArray& raw,
                         QString& problem) const = 0;
};

// A zlib stream (a two-byte header and an Adler-32 after the deflate data) or bare deflate data.
enum class Wrapper { Zlib, Raw };

// Deflate turns at most 258 bytes into a few bits, so no stream inflates to more than this many
// times its length. A header's size beyond it is a lie, refused before anything is sized by it.
inline constexpr qint64 kMostInflation = 1032;

class Inflater {
public:
    explicit Inflater(Wrapper wrapper);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // False, with the reason, when zlib could not set up its stream.
    bool ready(QString& problem) const;

    // Inflates the whole of `in`, one stream that ends exactly at its end, into exactly `size`
    // bytes at `out`. `what` names the stream ("RZIP chunk 3"); `source` says where the size
    // comes from, as a clause ("that its header gives").
    bool exact(QByteArrayView in, char* out, qsizetype size, const QString& what,
               const QString& source, QString& problem);

    // Inflates one stream from the start of `in` into `out`, which grows from `hint` bytes up to
    // at most kMaxStateBytes; `used` is how much of `in` the stream took, so the caller can look
    // at what follows it.
    // overLimit tells, on failure, whether the stream inflated past that limit.
    bool growing(QByteArrayView in, qint64 hint, QByteArray& out, qsizetype& used,
                 const QString& what, QString& problem, bool* overLimit = nullptr);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

class Deflater {
public:
    Deflater(Wrapper wrapper, int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ready(QString& problem) const;

    // The most that `size` bytes can compress to, for sizing the room.
    qsizetype bound(qsizetype size) const;

    enum class Result { Done, Full, Failed };
    // Compresses all of `in` as one stream into at most `room` bytes at `out`; `written` is the
    // stream's length. Full when it does not fit, Failed with the reason when zlib fails. Once
    // this Deflater's streams have taken a quarter of a second, it goes on at level 1.
    Result deflate(QByteArrayView in, char* out, qsizetype room, qsizetype& written,
                   QString& problem);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace duskvale
