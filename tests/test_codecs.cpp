// SPDX-License-Identifier: GPL-3.0-or-later
// The gzip and RZIP codecs on the real compressed states in tests/states (as manifest.json lists
// them) and on files zlib writes here: decoding to the emulator's content, encoding edited
// content back in the same container and at the same level, refusing broken copies with a
// sentence that names the fault, and stopping at kMaxStateBytes without taking more memory.
#include "addressspace.h"
#include "state/formats/format.h"
#include "state/formats/units.h"
#include "statefile.h"

#include <QFile>
#include <QJsonObject>
#include <QTest>

#include <zlib.h>

#include <cstdlib>
#include <new>
#include <optional>

using duskvale::Codec;
using duskvale::kMaxStateBytes;
using testing::AddressSpaceCap;
using testing::Decoded;
using testing::Le;
using testing::Le32;
using testing::Manifest;
using testing::ManifestState;
using testing::ManifestStates;
using testing::ReadFile;
using testing::SetLe;
using testing::StatePath;
using testing::WithLe;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// Any name but "gzip" gives the RZIP codec, so a row must hold one of the two names that
// realStates_data writes.
const Codec& CodecNamed(const QString& name) {
    return name == QStringLiteral("gzip") ? duskvale::GzipCodec() : duskvale::RzipCodec();
}

// Works on its own copy, so the caller's bytes stay whole. Inverting all eight bits makes the byte
// differ from the original whatever it held; at must lie inside bytes.
QByteArray Flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ 0xFF);
    return bytes;
}

// The file zlib's own gzip writer makes of content, with the header fields a test chooses.
QByteArray ZlibGzip(const QByteArray& content, int level, gz_header* header) {
    // Zeroed first because deflateInit2 reads the allocator fields: null there selects zlib's own
    // malloc and free.
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer in place of its own
    // zlib wrapper.
    deflateInit2(&stream, level, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    // Must come after the init and before the first deflate call. zlib keeps the pointer and reads
    // the fields as it writes, so header and the buffers it points to must live until then.
    // Without it zlib writes a bare header.
    if (header) deflateSetHeader(&stream, header);
    // deflateBound depends on the stream's settings, so it is asked only once they are made. The
    // room must hold the whole file, since deflate is called a single time.
    QByteArray raw(qsizetype(deflateBound(&stream, uLong(content.size()))) + 512, '\0');
    // zlib takes a non-const input pointer but only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_out = uInt(raw.size());
    deflate(&stream, Z_FINISH);
    raw.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return raw;
}

// Raw deflate data of `count` zero bytes, made cheaply whatever the count: a fully flushed piece
// for a mebibyte of zeros depends on nothing before it, so it is repeated; a final empty block
// closes the stream.
struct Zeros {
    // Raw: no header and no checksum, so that GzipOfZeros and ZlibOfZeros can each put their own
    // wrapper around the same data.
    QByteArray deflate;
    // Of the uncompressed zeros, for a gzip trailer; adler is the same for a zlib one.
    quint32 crc;
    quint32 adler;
};

// Compresses count zero bytes into a piece that can be joined to others: negative window bits
// leave out header and trailer. Z_FULL_FLUSH ends the piece on a byte boundary and forgets the
// history; Z_FINISH marks its last block as the stream's end, so only the last piece may use it.
QByteArray FlushedPiece(qint64 count, int flush) {
    const QByteArray zeros(qsizetype(count), '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(count))) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = uInt(count);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, flush);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Joins one compressed mebibyte as often as it fits and closes with the remainder. A gibibyte
// takes 1024 copies and a remainder of 0, so only one mebibyte is ever compressed and the zeros
// are never held at full length.
Zeros ZeroDeflate(qint64 count) {
    const QByteArray mebibyte = FlushedPiece(kMiB, Z_FULL_FLUSH);
    const QByteArray zeros(qsizetype(kMiB), '\0');
    const auto* data = reinterpret_cast<const Bytef*>(zeros.data());
    const uLong crcMebibyte = crc32(0, data, uInt(kMiB));
    const uLong adlerMebibyte = adler32(1, data, uInt(kMiB));
    // Called with a null buffer, each function returns its starting value, 0 for CRC-32 and 1 for
    // Adler-32, which is the checksum of no data and so the right start for combining.
    Zeros out{{}, quint32(crc32(0, nullptr, 0)), quint32(adler32(0, nullptr, 0))};
    out.deflate.reserve(qsizetype(count / kMiB + 1) * mebibyte.size() + 64);
    for (qint64 i = 0; i < count / kMiB; ++i) {
        out.deflate += mebibyte;
        // Combining needs only the two checksums and the length of the second part, so the running
        // value grows by a mebibyte without reading the zeros again.
        out.crc = quint32(crc32_combine(out.crc, crcMebibyte, kMiB));
        out.adler = quint32(adler32_combine(out.adler, adlerMebibyte, kMiB));
    }
    const qint64 rest = count % kMiB;
    // Needed even when rest is 0: the repeated pieces hold no final block, and an inflater would
    // wait for more data without one. As rest is below a mebibyte, the zeros buffer above also
    // serves for its checksums.
    out.deflate += FlushedPiece(rest, Z_FINISH);
    out.crc = quint32(crc32_combine(out.crc, crc32(0, data, uInt(rest)), rest));
    out.adler = quint32(adler32_combine(out.adler, adler32(1, data, uInt(rest)), rest));
    return out;
}

// The trailer's size is given apart from the true count, so that a test can make a file that lies
// about its length. The CRC-32 is that of the real content in either case.
QByteArray GzipOfZeros(qint64 count, qint64 trailerSize) {
    const Zeros zeros = ZeroDeflate(count);
    return QByteArray::fromHex("1f8b08000000000002ff") + zeros.deflate + Le32(zeros.crc) +
           Le32(quint32(trailerSize));
}

QByteArray ZlibOfZeros(qint64 count) {
    const Zeros zeros = ZeroDeflate(count);
    QByteArray adler(4, '\0');
    // zlib stores its Adler-32 with the highest byte first, shifts of 24, 16, 8 and 0, where
    // gzip's trailer is little-endian.
    for (int i = 0; i < 4; ++i) adler[i] = char((zeros.adler >> (24 - 8 * i)) & 0xFF);
    return QByteArray::fromHex("78da") + zeros.deflate + adler;
}

// The 20 bytes an RZIP file begins with: 8 of magic and version, 4 of chunk size, 8 of total size.
// Tests also pass it alone as the original to encode from, with no chunks behind it.
QByteArray RzipHeader(quint32 chunkSize, quint64 totalSize) {
    QByteArray header("#RZIPv\x01#", 8);
    // The bytes resize adds have no set value; the two calls below fill exactly 8 to 11 and 12 to
    // 19, leaving none of them unset.
    header.resize(20);
    SetLe(header, 8, chunkSize, 4);
    SetLe(header, 12, totalSize, 8);
    return header;
}

// Where the chunks of an RZIP file begin and end.
struct Chunk {
    qsizetype at;      // its length field
    qsizetype length;  // of its zlib stream
};

// Walks the length fields alone, without inflating. A first chunk of length 100 lies at 20, so the
// next lies at 124. A length is not checked against the file's end, so the walk is meant for whole
// files; callers compare the last chunk's end where it matters.
QList<Chunk> ChunksOf(const QByteArray& raw) {
    QList<Chunk> chunks;
    for (qsizetype at = 20; at + 4 <= raw.size();) {
        const auto length = qsizetype(Le(raw, at, 4));
        chunks.append({at, length});
        at += 4 + length;
    }
    return chunks;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after. A new test has to be declared here to run at all.
class TestCodecs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realStates_data();
    void realStates();
    // Runs over the same rows as realStates. Columns are fetched by name, so the test takes those
    // it needs and leaves decodedSize alone.
    void editedStates_data() { realStates_data(); }
    void editedStates();
    void gzipHeadersAndLevels_data();
    void gzipHeadersAndLevels();
    void rzipChunking_data();
    void rzipChunking();
    void claims_data();
    void claims();
    void refusals_data();
    void refusals();
    void limits_data();
    void limits();
    void contentThatDefeatsDeflate_data();
    void contentThatDefeatsDeflate();
    void rzipEncodeRefusesHeaderBeyondAnyState_data();
    void rzipEncodeRefusesHeaderBeyondAnyState();
};

void TestCodecs::realStates_data() {
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("decodedSize");
    QTest::addColumn<qint64>("wramOffset");
    QTest::addColumn<QJsonObject>("values");

    // One set of values serves all rows, since the manifest lists them once for all its states.
    const QJsonObject values = Manifest().value(QStringLiteral("values")).toObject();
    int rows = 0;
    for (const ManifestState& state : ManifestStates()) {
        QString codec;
        if (state.compression.startsWith(QStringLiteral("gzip"), Qt::CaseInsensitive))
            codec = QStringLiteral("gzip");
        else if (state.compression.startsWith(QStringLiteral("rzip"), Qt::CaseInsensitive))
            codec = QStringLiteral("RZIP");
        else
            continue;
        // A packed state's offset counts from the start of the inner, unpacked state and would
        // point at the wrong bytes of this content; -1 turns the memory checks off in both tests
        // that use the row.
        QTest::newRow(qPrintable(state.file)) << codec << state.file << state.decodedSize
                                              << (state.packed ? -1 : state.wramOffset) << values;
        ++rows;
    }
    // A manifest that cannot be read gives an empty list, not an error, so the count is what makes
    // that a failure.
    QVERIFY(rows >= 7);
}

// Each real state decodes to the manifest's size with the test ROM's memory where the manifest
// puts it, and encoding the unchanged content gives the emulator's own bytes back (the same
// header, chunking and level: zlib makes the same stream of the same content at the same level).
void TestCodecs::realStates() {
    QFETCH(QString, codec);
    QFETCH(QString, file);
    QFETCH(qint64, decodedSize);
    QFETCH(qint64, wramOffset);
    QFETCH(QJsonObject, values);

    // ReadFile gives no bytes when the file cannot be opened, so a missing state stops here and
    // not at a puzzling codec name.
    const QByteArray raw = ReadFile(StatePath(file));
    QVERIFY(!raw.isEmpty());
    QCOMPARE(duskvale::CodecFor(raw).name(), codec);

    const duskvale::Refusable<QByteArray> decoded = duskvale::CodecFor(raw).decode(raw);
    QVERIFY2(decoded, qPrintable(decoded.account()));
    const QByteArray& content = *decoded;
    QCOMPARE(qint64(content.size()), decodedSize);
    // Turns a console address into an index in the content. It holds only for a wramOffset of 0 or
    // more, which is why both loops below test that first.
    const auto at = [&](quint32 address) {
        return quint8(content.at(qsizetype(wramOffset + address - duskvale::kWramBase)));
    };
    // A state whose work RAM lies packed inside the content (Mesen-S) is the formats' to place.
    for (int i = 0; wramOffset >= 0 && i < 256; ++i) {
        // Each run holds all 256 byte values once, beginning 0xA5, 0xA4 here and 0x5A, 0x5B in the
        // other, so an offset wrong by even one byte fails. The runs lie 0x1DF00 bytes apart.
        QCOMPARE(at(0x7E2000 + i), quint8(i ^ 0xA5));
        QCOMPARE(at(0x7FFF00 + i), quint8(i ^ 0x5A));
    }
    // The keys are addresses written in hexadecimal, hence the base 16; each value is the one byte
    // expected there.
    for (auto value = values.begin(); wramOffset >= 0 && value != values.end(); ++value)
        QCOMPARE(at(value.key().toUInt(nullptr, 16)), quint8(value.value().toInt()));

    const duskvale::Refusable<QByteArray> encoded = CodecNamed(codec).encode(raw, content);
    QVERIFY2(encoded, qPrintable(encoded.account()));
    // Compared before the bytes because a failure here prints both sizes, while the line after can
    // only say that the files differ.
    QCOMPARE(encoded->size(), raw.size());
    QVERIFY(*encoded == raw);
}

// The eight fields and the content's first and last bytes changed: the new file decodes to
// exactly the changed content, and keeps the original's header.
void TestCodecs::editedStates() {
    QFETCH(QString, codec);
    QFETCH(QString, file);
    QFETCH(qint64, wramOffset);
    QFETCH(QJsonObject, values);

    const QByteArray raw = ReadFile(StatePath(file));
    QByteArray edited = Decoded(raw);
    QVERIFY(!edited.isEmpty());
    for (auto value = values.begin(); wramOffset >= 0 && value != values.end(); ++value) {
        const qsizetype at =
            qsizetype(wramOffset + value.key().toUInt(nullptr, 16) - duskvale::kWramBase);
        // XOR with a constant other than 0 changes the byte whatever it held, so no field can end
        // up edited to its old value.
        edited[at] = char(edited[at] ^ 0x3C);
    }
    // The two ends fall in the first and the last chunk of an RZIP state, so edits there pass
    // through the short last chunk too.
    edited.front() = char(edited.front() ^ 1);
    edited.back() = char(edited.back() ^ 1);

    const duskvale::Refusable<QByteArray> encoded = CodecNamed(codec).encode(raw, edited);
    QVERIFY2(encoded, qPrintable(encoded.account()));
    QCOMPARE(duskvale::CodecFor(*encoded).name(), codec);
    QVERIFY(Decoded(*encoded) == edited);
    // 10 is the fixed part of a gzip header, and gzipHeadersAndLevels checks the optional fields
    // behind it. 20 is the whole RZIP header, its total size included, which stays equal because
    // the edits keep the length.
    const qsizetype header = codec == QStringLiteral("gzip") ? 10 : 20;
    QCOMPARE(encoded->left(header).toHex(), raw.left(header).toHex());
}

void TestCodecs::gzipHeadersAndLevels_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("fields");  // extra field, name, comment and header checksum
    // Whether the encoder can find the original's level again and so write the very same file.
    QTest::addColumn<bool>("sameBytes");

    // XFL tells level 9 (2) and level 1 (4); any other level is taken for zlib's default.
    QTest::newRow("level 9, every header field") << 9 << true << true;
    QTest::newRow("level 1, every header field") << 1 << true << true;
    QTest::newRow("level 6, bare header") << 6 << false << true;
    QTest::newRow("level 9, bare header") << 9 << false << true;
    // Level 3 leaves no mark in XFL, so the encoder takes the default, level 6. Header and content
    // still survive, but the compressed bytes differ.
    QTest::newRow("level 3, every header field") << 3 << true << false;
}

void TestCodecs::gzipHeadersAndLevels() {
    QFETCH(int, level);
    QFETCH(bool, fields);
    QFETCH(bool, sameBytes);

    const QByteArray content =
        Decoded(ReadFile(StatePath(QStringLiteral("mednafen-snes_faust.mca"))));
    QVERIFY(!content.isEmpty());
    // The length is given because the field holds a zero byte, at which a plain literal would end.
    // It is one subfield: two bytes of name, the length 4 in two little-endian bytes, then four of
    // data.
    QByteArray extra("SX\x04\0abcd", 8);
    QByteArray name("Duskvale (U).000");
    QByteArray comment("kept as it was");
    // Zeroed, so that each field left unset is absent from the file: a null pointer tells zlib to
    // write no such field.
    gz_header header{};
    // A time other than 0 makes the header comparison below fail if the encoder writes a fresh
    // header in place of the original's.
    header.time = 0x5E1F2A3B;
    header.os = 3;
    if (fields) {
        header.extra = reinterpret_cast<Bytef*>(extra.data());
        header.extra_len = uInt(extra.size());
        header.name = reinterpret_cast<Bytef*>(name.data());
        header.comment = reinterpret_cast<Bytef*>(comment.data());
        header.hcrc = 1;
    }
    const QByteArray original = ZlibGzip(content, level, &header);
    // With all fields: 10 fixed bytes, 2 for the extra field's length and its 8 bytes, 16 + 1 for
    // the name with its closing zero, 14 + 1 for the comment, and 2 for the checksum, 54 in all.
    const qsizetype headerSize =
        fields ? 10 + 2 + extra.size() + name.size() + 1 + comment.size() + 1 + 2 : 10;
    QCOMPARE(Decoded(original), content);

    QByteArray edited = content;
    edited[1000] = char(edited[1000] ^ 0x40);
    const duskvale::Refusable<QByteArray> same = duskvale::GzipCodec().encode(original, content);
    QVERIFY2(same, qPrintable(same.account()));
    // Works both ways: the level 3 row fails if the bytes come out equal, just as the others fail
    // if they differ.
    QCOMPARE(*same == original, sameBytes);
    const duskvale::Refusable<QByteArray> encoded = duskvale::GzipCodec().encode(original, edited);
    QVERIFY2(encoded, qPrintable(encoded.account()));
    QCOMPARE(encoded->left(headerSize).toHex(), original.left(headerSize).toHex());
    QVERIFY(Decoded(*encoded) == edited);
    // Where the level is known, the edited file must match what zlib itself writes for the edited
    // content, trailer included.
    if (sameBytes) QVERIFY(*encoded == ZlibGzip(edited, level, &header));
}

void TestCodecs::rzipChunking_data() {
    QTest::addColumn<quint32>("chunkSize");
    QTest::addColumn<qint64>("size");

    // The suffix and the casts matter: Qt Test checks at run time that a value has exactly its
    // column's type, and a plain int would stop the test.
    QTest::newRow("one byte") << 131072u << qint64(1);
    QTest::newRow("one byte short of a chunk") << 131072u << qint64(131071);
    QTest::newRow("one chunk") << 131072u << qint64(131072);
    QTest::newRow("a chunk and a byte") << 131072u << qint64(131073);
    QTest::newRow("two chunks") << 131072u << qint64(262144);
    // Ten chunks of 1000 bytes and one of 500, which shows that the chunk size comes from the
    // header and is no constant.
    QTest::newRow("small chunks") << 1000u << qint64(10500);
}

// Encoding cuts the content at the original's chunk size, the last chunk taking the rest, and
// the header gives the new total; decoding takes it back.
void TestCodecs::rzipChunking() {
    QFETCH(quint32, chunkSize);
    QFETCH(qint64, size);

    const QByteArray source =
        Decoded(ReadFile(StatePath(QStringLiteral("retroarch-snes9x-rzip.state"))));
    const QByteArray content = source.left(qsizetype(size));
    // The header's total of 5 is no row's size, so the check of the total below fails if the
    // encoder merely copies it.
    const duskvale::Refusable<QByteArray> result =
        duskvale::RzipCodec().encode(RzipHeader(chunkSize, 5), content);
    QVERIFY2(result, qPrintable(result.account()));
    const QByteArray& encoded = *result;
    QCOMPARE(Le(encoded, 8, 4), quint64(chunkSize));
    QCOMPARE(Le(encoded, 12, 8), quint64(size));
    const QList<Chunk> chunks = ChunksOf(encoded);
    // Division rounded up: 131073 bytes give (131073 + 131071) / 131072 = 2 chunks, and 131072
    // bytes give 1, with no empty chunk after it.
    QCOMPARE(chunks.size(), qsizetype((size + chunkSize - 1) / chunkSize));
    // The last chunk must end where the file does; ChunksOf alone would not notice stray bytes or
    // a length that runs too far.
    QCOMPARE(chunks.back().at + 4 + chunks.back().length, encoded.size());
    QVERIFY(Decoded(encoded) == content);
}

void TestCodecs::claims_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("codec");

    const QByteArray gzip = ReadFile(StatePath(QStringLiteral("snes9x.000")));
    const QByteArray rzip = ReadFile(StatePath(QStringLiteral("retroarch-snes9x-rzip.state")));
    QTest::newRow("gzip") << gzip << QStringLiteral("gzip");
    // Byte 2 is the compression method. The magic alone decides the claim, so that decode can then
    // refuse the file with a reason; refusals_data has the same bytes.
    QTest::newRow("gzip of another method") << WithLe(gzip, 2, 9, 1) << QStringLiteral("gzip");
    QTest::newRow("gzip magic changed") << Flipped(gzip, 1) << QString();
    QTest::newRow("gzip magic alone") << gzip.left(1) << QString();
    QTest::newRow("RZIP") << rzip << QStringLiteral("RZIP");
    // Byte 6 is the version; as with gzip's method, the file is still claimed and it is decode
    // that refuses it.
    QTest::newRow("RZIP of another version") << WithLe(rzip, 6, 2, 1) << QStringLiteral("RZIP");
    QTest::newRow("RZIP magic changed") << WithLe(rzip, 1, 'r', 1) << QString();
    QTest::newRow("uncompressed RetroArch state")
        << ReadFile(StatePath(QStringLiteral("retroarch-snes9x.state"))) << QString();
    QTest::newRow("ZSNES") << ReadFile(StatePath(QStringLiteral("zsnes-2.1.1.zst"))) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestCodecs::claims() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, codec);
    QCOMPARE(duskvale::CodecFor(raw).name(), codec);
    // An empty name marks the codec for files that no compression claims, and that codec alone is
    // expected to work in place.
    QCOMPARE(duskvale::CodecFor(raw).inPlace(), codec.isEmpty());
}

void TestCodecs::refusals_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("says");

    const QByteArray gzip = ReadFile(StatePath(QStringLiteral("snes9x.000")));
    // The trailer is 8 bytes: the CRC-32 at gzipEnd and the content's size at gzipEnd + 4, both
    // little-endian.
    const qsizetype gzipEnd = gzip.size() - 8;  // where the trailer begins
    QTest::newRow("gzip cut inside the header") << gzip.left(6) << "cut short inside its header";
    QTest::newRow("gzip cut after the header") << gzip.left(10) << "cut short inside its header";
    QTest::newRow("gzip cut in the data")
        << gzip.left(gzip.size() / 2) << "gzip stream is cut short";
    QTest::newRow("gzip cut before the trailer") << gzip.left(gzipEnd) << "cut short after";
    QTest::newRow("gzip cut in the trailer") << gzip.left(gzip.size() - 1) << "cut short after";
    QTest::newRow("gzip of another method") << WithLe(gzip, 2, 9, 1) << "compression method 9";
    QTest::newRow("gzip reserved flag") << WithLe(gzip, 3, 0x20, 1) << "reserves";
    // The flag byte announces a name, but the bytes end before the zero that would close it, so a
    // search for that zero must stop at the file's end.
    QTest::newRow("gzip name without its end")
        << QByteArray::fromHex("1f8b080800000000000364757363") << "cut short inside its header";
    QTest::newRow("gzip data flipped") << Flipped(gzip, gzip.size() / 2) << "damaged";
    QTest::newRow("gzip data flipped near the start") << Flipped(gzip, 12) << "damaged";
    QTest::newRow("gzip CRC mismatch") << Flipped(gzip, gzipEnd) << "CRC-32";
    // The data and its CRC-32 stay right, so only the comparison of sizes can refuse this one.
    QTest::newRow("gzip size mismatch")
        << WithLe(gzip, gzipEnd + 4, Le(gzip, gzipEnd + 4, 4) + 1, 4) << "trailer gives";
    QTest::newRow("gzip trailing data")
        << gzip + QByteArray("\0\0\0\0", 4) << "Other data follows the gzip stream (the last 4 of";
    // The gzip format allows several members in one file; this codec takes a single one and treats
    // a second as foreign data.
    QTest::newRow("gzip second member") << gzip + gzip << "Other data follows the gzip stream";
    {
        const QByteArray content(5000, 'x');
        gz_header header{};
        QByteArray name("x.000");
        header.name = reinterpret_cast<Bytef*>(name.data());
        header.hcrc = 1;
        const QByteArray withCrc = ZlibGzip(content, 6, &header);
        // The checksum lies behind the fixed 10 bytes and the name with its zero, at 10 + 5 + 1 =
        // 16. Flipping it leaves the header readable but no longer matching.
        QTest::newRow("gzip header checksum mismatch")
            << Flipped(withCrc, 10 + name.size() + 1) << "header checksum";
    }

    const QByteArray rzip = ReadFile(StatePath(QStringLiteral("retroarch-snes9x-rzip.state")));
    const QList<Chunk> chunks = ChunksOf(rzip);
    // 823432 bytes are six chunks of 131072 and one of 37000. The messages expected below rest on
    // these numbers, and the indexing needs the chunks to exist.
    QCOMPARE(chunks.size(), 7);
    const Chunk first = chunks[0];
    const qsizetype total = qsizetype(Le(rzip, 12, 8));
    QTest::newRow("RZIP cut inside the header")
        << rzip.left(12) << "cut short inside its 20-byte header";
    // 22 bytes are the header and two of the four bytes of the first length.
    QTest::newRow("RZIP cut inside a chunk's length")
        << rzip.left(22) << "cut short at RZIP chunk 1, with 0 of the 823432 bytes";
    QTest::newRow("RZIP cut inside a chunk")
        << rzip.left(first.at + 4 + first.length / 2) << "cut short inside RZIP chunk 1";
    QTest::newRow("RZIP cut between chunks")
        << rzip.left(chunks[2].at) << "cut short at RZIP chunk 3, with 262144 of the 823432";
    QTest::newRow("RZIP version changed") << WithLe(rzip, 6, 2, 1) << "version byte 2";
    QTest::newRow("RZIP header's # changed") << WithLe(rzip, 7, '$', 1) << "version";
    QTest::newRow("RZIP chunk size 0") << WithLe(rzip, 8, 0, 4) << "chunk size of 0";
    QTest::newRow("RZIP total size 0") << WithLe(rzip, 12, 0, 8) << "total size of 0";
    // Chunk 1 still holds 131072 bytes, twice what the header now allows; in the doubled row below
    // it falls short of the 262144 that a chunk before the last must fill.
    QTest::newRow("RZIP chunk size halved")
        << WithLe(rzip, 8, 65536, 4) << "RZIP chunk 1 inflates to more than the 65536 bytes";
    QTest::newRow("RZIP chunk size doubled")
        << WithLe(rzip, 8, 262144, 4) << "RZIP chunk 1 inflates to 131072 bytes";
    // The last chunk has to give what is left of the total: 823433 - 786432 = 37001 here, and
    // 36999 in the next row, against the 37000 it holds.
    QTest::newRow("RZIP total size one more")
        << WithLe(rzip, 12, total + 1, 8) << "RZIP chunk 7 inflates to 37000 bytes";
    QTest::newRow("RZIP total size one less")
        << WithLe(rzip, 12, total - 1, 8) << "RZIP chunk 7 inflates to more than the 36999";
    // The total is now 786432, which six chunks fill exactly, so the seventh is left over.
    QTest::newRow("RZIP total size a chunk less")
        << WithLe(rzip, 12, total - 37000, 8) << "Other data follows its last RZIP chunk";
    QTest::newRow("RZIP chunk length 0") << WithLe(rzip, first.at, 0, 4) << "length is 0";
    QTest::newRow("RZIP chunk length past the end")
        << WithLe(rzip, first.at, quint64(rzip.size()), 4) << "cut short inside RZIP chunk 1";
    // The chunk loses the last byte of its zlib checksum, so its stream cannot end within the
    // length given.
    QTest::newRow("RZIP chunk length one short")
        << WithLe(rzip, first.at, quint64(first.length - 1), 4) << "RZIP chunk 1 is cut short";
    {
        // Length and data both grow by one byte, so the chunks behind stay in step and only the
        // surplus byte inside chunk 1 is at fault.
        QByteArray longer = WithLe(rzip, first.at, quint64(first.length + 1), 4);
        longer.insert(first.at + 4 + first.length, '\0');
        QTest::newRow("RZIP chunk with a byte after its stream")
            << longer << "RZIP chunk 1 holds other data after its compressed stream (the last 1 of";
    }
    // Only the chunk is named: a byte flipped in the middle may break the stream itself or surface
    // later, as a wrong size or checksum.
    QTest::newRow("RZIP chunk data flipped")
        << Flipped(rzip, first.at + 4 + first.length / 2) << "RZIP chunk 1";
    QTest::newRow("RZIP chunk checksum flipped")
        << Flipped(rzip, first.at + 4 + first.length - 1) << "RZIP chunk 1 is damaged";
    QTest::newRow("RZIP chunk's zlib header flipped")
        << Flipped(rzip, first.at + 4) << "RZIP chunk 1 is damaged";
    // Three bytes are too few even for a length field, yet count as trailing data, since the total
    // has already been reached.
    QTest::newRow("RZIP trailing data")
        << rzip + QByteArray(3, '\0') << "Other data follows its last RZIP chunk (the last 3 of";
}

// Broken copies are refused with a sentence that says what is wrong, and no content.
void TestCodecs::refusals() {
    QFETCH(QByteArray, raw);
    QFETCH(QString, says);

    const Codec& codec = duskvale::CodecFor(raw);
    // A row must leave the magic whole; otherwise the bytes fall to the nameless codec, and the
    // test stops here.
    QVERIFY(!codec.name().isEmpty());
    const duskvale::Refusable<QByteArray> content = codec.decode(raw);
    QVERIFY(!content);
    QCOMPARE(content.problem().why, duskvale::Refused::Damaged);
    QCOMPARE(content.problem().subject, codec.name());
    const QString& problem = content.problem().account;
    QVERIFY2(problem.contains(says), qPrintable(problem));
    QVERIFY2(problem.endsWith(QLatin1Char('.')), qPrintable(problem));
}

void TestCodecs::limits_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<qint64>("decodedSize");  // -1: refused

    QTest::newRow("gzip of exactly the limit")
        << GzipOfZeros(kMaxStateBytes, kMaxStateBytes) << kMaxStateBytes;
    QTest::newRow("gzip a byte over the limit")
        << GzipOfZeros(kMaxStateBytes + 1, kMaxStateBytes + 1) << qint64(-1);
    QTest::newRow("gzip bomb of a gibibyte") << GzipOfZeros(1024 * kMiB, 1024 * kMiB) << qint64(-1);
    // The trailer claims one byte, so a decoder that sized or limited its work by the trailer
    // would be misled; the limit has to hold against what is really inflated.
    QTest::newRow("gzip bomb whose trailer says 1 byte")
        << GzipOfZeros(1024 * kMiB, 1) << qint64(-1);

    const QByteArray limit(qsizetype(kMaxStateBytes), '\0');
    const duskvale::Refusable<QByteArray> encoded =
        duskvale::RzipCodec().encode(RzipHeader(131072, 1), limit);
    QVERIFY(encoded);
    const QByteArray& rzipLimit = *encoded;
    QTest::newRow("RZIP of exactly the limit") << rzipLimit << kMaxStateBytes;
    // Only the header's total changes, so the refusal has to come from the header and not from the
    // chunks, which still hold the limit's worth.
    QTest::newRow("RZIP total a byte over the limit")
        << WithLe(rzipLimit, 12, quint64(kMaxStateBytes + 1), 8) << qint64(-1);
    const QByteArray bomb = ZlibOfZeros(1024 * kMiB);
    // The header stays within the limit and announces a single chunk of that size, while the
    // chunk's stream goes on to a gibibyte.
    QTest::newRow("RZIP bomb chunk of a gibibyte")
        << RzipHeader(quint32(kMaxStateBytes), quint64(kMaxStateBytes)) +
               Le32(quint32(bomb.size())) + bomb
        << qint64(-1);
}

// Content up to kMaxStateBytes decodes; past it, decoding stops there, even when the stream
// would go on to a gibibyte, with no more memory taken than the limit's worth.
void TestCodecs::limits() {
    QFETCH(QByteArray, raw);
    QFETCH(qint64, decodedSize);

    const Codec& codec = duskvale::CodecFor(raw);
    QVERIFY(!codec.name().isEmpty());
    // Declared outside the block so that the result outlives the cap, and the checks and their
    // messages run without it.
    std::optional<duskvale::Refusable<QByteArray>> decoded;
    {
        AddressSpaceCap cap(4 * kMaxStateBytes);
        if (cap.active()) {
            // Asks for twice the cap, which must fail, or the test would prove nothing about
            // memory. The volatile pointer keeps the compiler from removing the malloc and free
            // pair and taking the allocation as granted.
            void* volatile probe = std::malloc(size_t(8 * kMaxStateBytes));
            const bool capped = probe == nullptr;
            std::free(probe);
            QVERIFY2(capped, "the address space cap does not hold");
        }
        try {
            decoded = codec.decode(raw);
        } catch (const std::bad_alloc&) {
            QFAIL("decoding asked for more memory than the limit's worth");
        }
    }
    QVERIFY(decoded);
    if (decodedSize < 0) {
        QVERIFY(!*decoded);
        // A gzip stream that inflates past the limit is too large, not damaged; an RZIP chunk
        // past the size its header gives is damaged.
        QCOMPARE(decoded->problem().why, codec.name() == u"gzip" ? duskvale::Refused::TooLarge
                                                                 : duskvale::Refused::Damaged);
        const QString& problem = decoded->problem().account;
        QVERIFY2(problem.contains(QStringLiteral("more than")), qPrintable(problem));
    } else {
        QVERIFY2(*decoded, qPrintable(decoded->account()));
        QCOMPARE(qint64((*decoded)->size()), decodedSize);
    }
}

void TestCodecs::contentThatDefeatsDeflate_data() {
    QTest::addColumn<QByteArray>("original");
    // Only the header matters to the encoder, as it carries the level; the 64 bytes of content are
    // replaced.
    QTest::newRow("gzip at level 9") << ZlibGzip(QByteArray(64, 'a'), 9, nullptr);
    QTest::newRow("RZIP") << RzipHeader(131072, 64);
}

// Bytes 'a' or 'b' at random take zlib's best level a minute for 16 MiB; past a quarter of a
// second the codec finishes at level 1, and the file it writes is whole all the same.
void TestCodecs::contentThatDefeatsDeflate() {
    QFETCH(QByteArray, original);
    QByteArray content(qsizetype(4) << 20, 'a');
    quint32 seed = 7;
    for (char& c : content) {
        // A fixed seed gives the same bytes in each run. Bit 16 is taken because the lowest bit of
        // such a generator merely alternates. From 7 the first seed is 3429651764, whose upper
        // half, 52332, is even and gives 'a'.
        seed = seed * 1103515245u + 12345u;
        c = char('a' + ((seed >> 16) & 1));
    }
    const duskvale::Refusable<QByteArray> encoded =
        duskvale::CodecFor(original).encode(original, content);
    QVERIFY2(encoded, qPrintable(encoded.account()));
    // No time is measured: what is checked is that a change of level midway still leaves one
    // stream that decodes to the whole content.
    QVERIFY(Decoded(*encoded) == content);
}

void TestCodecs::rzipEncodeRefusesHeaderBeyondAnyState_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("says");
    // Buffers sized by this header would take 4 GiB for content of 823432 bytes.
    QTest::newRow("chunk size 0xFFFFFFFF")
        << RzipHeader(0xFFFFFFFFu, 5) << QStringLiteral("chunk size of 4294967295 bytes");
    QTest::newRow("one-byte chunks")
        << RzipHeader(1, 5) << QStringLiteral("into 823432 chunks, more than the 4096");
}

// A save builds on the header of the file it replaces: one whose chunk size no state needs is
// refused before any output is sized by it, under the same cap as the decoder.
void TestCodecs::rzipEncodeRefusesHeaderBeyondAnyState() {
    QFETCH(QByteArray, header);
    QFETCH(QString, says);
    const QByteArray content =
        Decoded(ReadFile(StatePath(QStringLiteral("retroarch-snes9x-rzip.state"))));
    // The second row's message counts one chunk for each byte, so it holds only for content of
    // this size.
    QCOMPARE(content.size(), 823432);
    std::optional<duskvale::Refusable<QByteArray>> encoded;
    {
        AddressSpaceCap cap(4 * kMaxStateBytes);
        try {
            encoded = duskvale::RzipCodec().encode(header, content);
        } catch (const std::bad_alloc&) {
            QFAIL("encoding asked for more memory than the content's worth");
        }
    }
    QVERIFY(!*encoded);
    // The fault is met while writing, so the reason is NotCompressed, where the decoder reports a
    // bad header as Damaged.
    QCOMPARE(encoded->problem().why, duskvale::Refused::NotCompressed);
    const QString& problem = encoded->problem().account;
    QVERIFY2(problem.contains(says), qPrintable(problem));
}

// Supplies main with a QCoreApplication, so the tests need no display. The moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCodecs)
#include "test_codecs.moc"
