// SPDX-License-Identifier: GPL-3.0-or-later
// zlib's streams behind Inflater and Deflater: each is initialised once, reset before every
// stream and ended with its owner. Inflating stops at the room it was given; one more byte of
// room, a byte that is thrown away, tells a stream that ends there from one that would go on.
// Deflating feeds the content in slices and, past a time no real state needs, finishes at
// zlib's fastest level.
#include "zlibstream.h"

#include "bytes.h"
#include "format.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>

namespace duskvale {

namespace {

constexpr qsizetype kFirstGrowth = qsizetype(64) << 10;
// A Deflater takes its content in slices and looks at the clock between them. Once its streams
// have taken this long, the rest is deflated at level 1: no real state comes near it (the largest
// deflates in about 15 ms), and a save stays within a second whatever the content.
constexpr qsizetype kSlice = qsizetype(16) << 10;
constexpr std::chrono::milliseconds kSlowWork(250);

int WindowBits(Wrapper wrapper) { return wrapper == Wrapper::Zlib ? MAX_WBITS : -MAX_WBITS; }

QString Reason(const z_stream& stream, const char* otherwise) {
    return QString::fromLatin1(stream.msg ? stream.msg : otherwise);
}

Bytef* In(QByteArrayView in) { return reinterpret_cast<Bytef*>(const_cast<char*>(in.data())); }

QString NoMemory() { return QStringLiteral("There is not enough memory to inflate it."); }

// What an inflate that stopped short of the stream's end, or failed, means.
QString Failure(const z_stream& stream, int status, const QString& what) {
    if (status == Z_MEM_ERROR) return NoMemory();
    if (status == Z_BUF_ERROR && stream.avail_in == 0)
        return QStringLiteral(
                   "Its %1 is cut short: its compressed data ends before the stream does.")
            .arg(what);
    return QStringLiteral("Its %1 is damaged (%2).").arg(what, Reason(stream, "unreadable"));
}

}  // namespace

struct Inflater::Stream {
    z_stream z{};
    bool ready = false;
};

Inflater::Inflater(Wrapper wrapper) : stream_(std::make_unique<Stream>()) {
    stream_->ready = inflateInit2(&stream_->z, WindowBits(wrapper)) == Z_OK;
}

Inflater::~Inflater() {
    if (stream_->ready) inflateEnd(&stream_->z);
}

bool Inflater::ready(QString& problem) const {
    if (!stream_->ready) problem = NoMemory();
    return stream_->ready;
}

bool Inflater::exact(QByteArrayView in, char* out, qsizetype size, const QString& what,
                     const QString& source, QString& problem) {
    if (!ready(problem)) return false;
    z_stream& z = stream_->z;
    inflateReset(&z);
    z.next_in = In(in);
    z.avail_in = uInt(in.size());
    char beyond = 0;
    z.next_out = reinterpret_cast<Bytef*>(size > 0 ? out : &beyond);
    z.avail_out = size > 0 ? uInt(size) : 1;
    int status = inflate(&z, Z_FINISH);
    if (size > 0 && status == Z_BUF_ERROR && z.avail_out == 0) {
        z.next_out = reinterpret_cast<Bytef*>(&beyond);
        z.avail_out = 1;
        status = inflate(&z, Z_FINISH);
    }
    if (qint64(z.total_out) > size) {
        problem = QStringLiteral("Its %1 inflates to more than the %2 bytes %3.")
                      .arg(what, Count(size), source);
        return false;
    }
    if (status != Z_STREAM_END) {
        problem = Failure(z, status, what);
        return false;
    }
    if (qint64(z.total_out) < size) {
        problem = QStringLiteral("Its %1 inflates to %2 bytes, not the %3 %4.")
                      .arg(what, Count(qint64(z.total_out)), Count(size), source);
        return false;
    }
    if (z.avail_in != 0) {
        problem = QStringLiteral(
                      "Its %1 holds other data after its compressed stream (the last %2 of its %3 "
                      "bytes).")
                      .arg(what, Count(z.avail_in), Count(in.size()));
        return false;
    }
    return true;
}

bool Inflater::growing(QByteArrayView in, qint64 hint, QByteArray& out, qsizetype& used,
                       const QString& what, QString& problem, bool* overLimit) {
    out.clear();
    if (!ready(problem)) return false;
    z_stream& z = stream_->z;
    inflateReset(&z);
    hint = std::min({hint, qint64(in.size()) * kMostInflation, kMaxStateBytes});
    out.resize(qsizetype(std::max<qint64>(hint, 1)));
    z.next_in = In(in);
    z.avail_in = uInt(in.size());
    qsizetype produced = 0;
    char beyond = 0;
    for (;;) {
        // At the limit, one more byte of room is enough to tell an end from excess.
        const bool atLimit = produced == kMaxStateBytes;
        if (!atLimit && produced == out.size())
            out.resize(qsizetype(
                std::min<qint64>(kMaxStateBytes, std::max<qint64>(2 * out.size(), kFirstGrowth))));
        z.next_out = reinterpret_cast<Bytef*>(atLimit ? &beyond : out.data() + produced);
        z.avail_out = atLimit ? 1 : uInt(out.size() - produced);
        const int status = inflate(&z, Z_NO_FLUSH);
        if (atLimit && z.avail_out == 0) {
            out.clear();
            if (overLimit) *overLimit = true;
            problem = QStringLiteral("It inflates to more than %1 bytes, more than any save state.")
                          .arg(Count(kMaxStateBytes));
            return false;
        }
        if (!atLimit) produced = out.size() - qsizetype(z.avail_out);
        if (status == Z_STREAM_END) break;
        if (status == Z_OK) continue;
        out.clear();
        problem = Failure(z, status, what);
        return false;
    }
    out.resize(produced);
    used = in.size() - qsizetype(z.avail_in);
    return true;
}

struct Deflater::Stream {
    z_stream z{};
    bool ready = false;
    bool started = false;
    bool hurried = false;
    std::chrono::steady_clock::time_point since;
};

Deflater::Deflater(Wrapper wrapper, int level) : stream_(std::make_unique<Stream>()) {
    stream_->ready = deflateInit2(&stream_->z, level, Z_DEFLATED, WindowBits(wrapper), 8,
                                  Z_DEFAULT_STRATEGY) == Z_OK;
}

Deflater::~Deflater() {
    if (stream_->ready) deflateEnd(&stream_->z);
}

bool Deflater::ready(QString& problem) const {
    if (!stream_->ready) problem = QStringLiteral("There is not enough memory to compress it.");
    return stream_->ready;
}

qsizetype Deflater::bound(qsizetype size) const {
    return qsizetype(deflateBound(&stream_->z, uLong(size)));
}

Deflater::Result Deflater::deflate(QByteArrayView in, char* out, qsizetype room, qsizetype& written,
                                   QString& problem) {
    written = 0;
    if (!ready(problem)) return Result::Failed;
    z_stream& z = stream_->z;
    if (!stream_->started) {
        stream_->started = true;
        stream_->since = std::chrono::steady_clock::now();
    }
    deflateReset(&z);
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = uInt(room);
    qsizetype from = 0;
    for (;;) {
        if (!stream_->hurried && std::chrono::steady_clock::now() - stream_->since > kSlowWork) {
            // zlib's best levels can take a minute over content made to defeat them; what is
            // left goes at level 1's pace, in a stream that stays valid.
            stream_->hurried = true;
            if (deflateParams(&z, Z_BEST_SPEED, Z_DEFAULT_STRATEGY) != Z_OK) return Result::Full;
        }
        const qsizetype slice = std::min(kSlice, in.size() - from);
        const bool last = from + slice == in.size();
        z.next_in = In(in.sliced(from, slice));
        z.avail_in = uInt(slice);
        const int status = ::deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        from += slice - qsizetype(z.avail_in);
        if (status == Z_STREAM_END) {
            written = qsizetype(z.total_out);
            return Result::Done;
        }
        if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_out == 0)) return Result::Full;
        if (status != Z_OK) {
            problem = QStringLiteral("zlib could not compress the content (%1).")
                          .arg(Reason(z, "no reason given"));
            return Result::Failed;
        }
    }
}

}  // namespace duskvale
