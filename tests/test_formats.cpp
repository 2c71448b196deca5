// SPDX-License-Identifier: GPL-3.0-or-later
// The format units against the real states in tests/states: each state, decoded by its codec, is
// claimed by its emulator's format and placed where manifest.json says, with the eight values
// there (inside the unpacked state where the format packs the game's memory, and such a state
// packs its edits back exactly); copies of them that are cut short or changed are refused with a
// reason and claimed by no other format.
#include "mesenblob.h"
#include "state/formats/format.h"
#include "statefile.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using duskvale::Format;
using duskvale::Formats;
using duskvale::kWramBase;
using duskvale::kWramSize;
using duskvale::Layers;
using duskvale::Placement;
using duskvale::Refusable;
using testing::Decoded;
using testing::Le32;
using testing::Manifest;
using testing::ManifestState;
using testing::ManifestStates;
using testing::MesenBlob;
using testing::MesenSizesAt;
using testing::MesenState;
using testing::Put;
using testing::PutBe32;
using testing::PutLe32;
using testing::PutLe64;
using testing::ReadFile;
using testing::StatePath;

namespace {

// The array is taken by value, so the caller's real state stays as it was. Everything from `at` on
// moves up by the length of `with`, so offsets past that point no longer match the ones noted for
// the original.
QByteArray Inserted(QByteArray bytes, qsizetype at, const QByteArray& with) {
    return bytes.insert(at, with);
}

// Snes9x 2005's fields: memory speeds at 80, 88 and 96, the scanline at 72, the next event at
// 9, the program bank at 144 and its shifted copy at 168; the data bank at 145 and 172.
QByteArray Snes9x2005Speeds(const QByteArray& bytes, quint64 memory, quint64 twice, quint64 rom) {
    // The three fields lie side by side, eight bytes apart, and do not overlap, so the order of
    // the nested calls does not matter; each works on the result of the one inside it.
    return PutLe64(PutLe64(PutLe64(bytes, 80, memory), 88, twice), 96, rom);
}

// The content's layers, as a load finds them; none when its container does not hold together.
Layers LayersOf(const QByteArray& content) {
    // The qualifier is needed: unqualified, the name would find this helper itself. The reason for
    // a refusal is dropped here, so callers test `format` for null, and brokenStateIsRefused,
    // which needs the reason, calls the editor's function directly.
    const Refusable<Layers> layers = duskvale::LayersOf(content);
    return layers ? *layers : Layers{};
}

// Whether no two formats, and no two containers, claim the same bytes.
bool ClaimedOnce(QByteArrayView bytes) {
    // Formats and containers are counted apart, as a container and the format of the state inside
    // it are different layers. No claim at all passes too, so callers must check separately that
    // the right unit claims the bytes.
    int formats = 0;
    for (const Format* format : Formats()) formats += format->claims(bytes);
    int containers = 0;
    for (const duskvale::Container* container : duskvale::Containers())
        containers += container->claims(bytes);
    return formats <= 1 && containers <= 1;
}

// A SNES ROM image of 512 KiB with an internal header at `at`, after a copier's header if asked.
QByteArray Rom(qsizetype at, char mapMode, char romSize, quint16 complement, quint16 checksum,
               bool copierHeader = false) {
    // The filler also keeps the unused header place from looking real: read there, checksum and
    // complement would both be 0x5A5A, which add up to 0xB4B4 and not to the 0xFFFF a matching
    // pair gives.
    QByteArray rom(512 * 1024, '\x5a');
    // The title field is 21 bytes wide, so the 13 letters are followed by 8 spaces; the expected
    // titles below have none of these, so the reader has to trim them.
    rom.replace(at, 21, QByteArray("DUSKVALE TARN").leftJustified(21, ' '));
    rom[at + 0x15] = mapMode;
    rom[at + 0x17] = romSize;
    // Both 16-bit values are stored low byte first: a complement of 0x1234 becomes 34 12.
    rom[at + 0x1C] = char(complement & 0xFF);
    rom[at + 0x1D] = char(complement >> 8);
    rom[at + 0x1E] = char(checksum & 0xFF);
    rom[at + 0x1F] = char(checksum >> 8);
    // `at` counts from the start of the ROM proper, so with the extra 512 bytes a header asked for
    // at 0xFFC0 ends up at 0x101C0.
    return copierHeader ? QByteArray(512, '\0') + rom : rom;
}

// The format each real state belongs to, and how its placement names the emulator.
struct Expected {
    // For a state inside a container this is the container's name, as Layers::name() gives it,
    // while `placement` names both the container and the core.
    const char* format;
    const char* placement;
};
const QHash<QString, Expected>& ExpectedFormats() {
    // Built on the first call and keyed by the manifest's file names. A state added to the
    // manifest needs an entry here as well, or realStateIsPlaced fails for it.
    static const QHash<QString, Expected> expected = {
        {QStringLiteral("zsnes-2.0.12.zst"), {"ZSNES", "ZSNES 1.51 or 2.0"}},
        {QStringLiteral("zsnes-2.1.1.zst"), {"ZSNES", "ZSNES 2.1"}},
        {QStringLiteral("snes9x.000"), {"Snes9x", "Snes9x, snapshot version 12"}},
        {QStringLiteral("retroarch-snes9x.state"),
         {"RetroArch", "RetroArch (Snes9x, snapshot version 12)"}},
        {QStringLiteral("retroarch-snes9x-rzip.state"),
         {"RetroArch", "RetroArch (Snes9x, snapshot version 12)"}},
        {QStringLiteral("libretro-bsnes-balanced.bst"),
         {"bsnes-mercury", "bsnes-mercury v094 Balanced"}},
        {QStringLiteral("retroarch-bsnes-accuracy.state"),
         {"RetroArch", "RetroArch (bsnes-mercury v094 Accuracy)"}},
        {QStringLiteral("retroarch-bsnes-balanced.state"),
         {"RetroArch", "RetroArch (bsnes-mercury v094 Balanced)"}},
        {QStringLiteral("retroarch-bsnes-balanced-rzip.state"),
         {"RetroArch", "RetroArch (bsnes-mercury v094 Balanced)"}},
        {QStringLiteral("retroarch-bsnes-performance.state"),
         {"RetroArch", "RetroArch (bsnes-mercury v094 Performance)"}},
        {QStringLiteral("libretro-bsnes-115.bst"), {"bsnes", "bsnes 115"}},
        {QStringLiteral("libretro-bsnes-115.1.bst"), {"bsnes", "bsnes 115.1"}},
        {QStringLiteral("libretro-bsnes-115-sram8k.bst"), {"bsnes", "bsnes 115"}},
        {QStringLiteral("retroarch-bsnes-115.state"), {"RetroArch", "RetroArch (bsnes 115)"}},
        {QStringLiteral("retroarch-bsnes-115-rzip.state"), {"RetroArch", "RetroArch (bsnes 115)"}},
        {QStringLiteral("retroarch-bsnes-115.1.state"), {"RetroArch", "RetroArch (bsnes 115.1)"}},
        {QStringLiteral("retroarch-bsnes-115.1-rzip.state"),
         {"RetroArch", "RetroArch (bsnes 115.1)"}},
        {QStringLiteral("libretro-snes9x2005.bin"),
         {"Snes9x 2005", "Snes9x 2005, 64-bit x86 build"}},
        {QStringLiteral("retroarch-snes9x2005.state"),
         {"RetroArch", "RetroArch (Snes9x 2005, 64-bit x86 build)"}},
        {QStringLiteral("retroarch-snes9x2005-rzip.state"),
         {"RetroArch", "RetroArch (Snes9x 2005, 64-bit x86 build)"}},
        {QStringLiteral("libretro-snes9x2010.s9x"), {"Snes9x", "Snes9x, snapshot version 10"}},
        {QStringLiteral("retroarch-snes9x2010.state"),
         {"RetroArch", "RetroArch (Snes9x, snapshot version 10)"}},
        {QStringLiteral("retroarch-snes9x2010-rzip.state"),
         {"RetroArch", "RetroArch (Snes9x, snapshot version 10)"}},
        {QStringLiteral("zsnes-1.51-debian.zst"), {"ZSNES", "ZSNES 1.51 or 2.0"}},
        {QStringLiteral("mednafen-snes.mca"), {"Mednafen", "Mednafen 1.29.0 (snes)"}},
        {QStringLiteral("mednafen-snes.mc0"), {"Mednafen", "Mednafen 1.29.0 (snes)"}},
        {QStringLiteral("mednafen-snes_faust.mca"), {"Mednafen", "Mednafen 1.29.0 (snes_faust)"}},
        {QStringLiteral("mednafen-snes_faust.mc0"), {"Mednafen", "Mednafen 1.29.0 (snes_faust)"}},
        {QStringLiteral("mednafen-snes_faust-raw.mca"),
         {"Mednafen", "Mednafen 1.29.0 (snes_faust)"}},
        {QStringLiteral("libretro-mesen-s.mss"), {"Mesen-S", "Mesen-S 0.4.0"}},
        {QStringLiteral("retroarch-mesen-s.state"), {"RetroArch", "RetroArch (Mesen-S 0.4.0)"}},
        {QStringLiteral("retroarch-mesen-s-rzip.state"),
         {"RetroArch", "RetroArch (Mesen-S 0.4.0)"}},
    };
    return expected;
}

}  // namespace

// Qt Test runs initTestCase before the other slots, wherever it is declared, and that fills the
// two members the rest read. It then calls a slot's `_data` partner to build its table and runs
// the slot once for each row, so the tables can already take real states from `content_` and
// change them.
class TestFormats : public QObject {
    Q_OBJECT

    QJsonObject manifest_;
    QHash<QString, QByteArray> content_;  // each real state's decoded content, by file name

    // An unknown name gives an empty array and adds nothing to the hash. The result is a
    // temporary; the tables bind it to a const reference, which keeps it alive to the end of their
    // scope.
    QByteArray state(const char* file) const { return content_.value(QLatin1String(file)); }

private Q_SLOTS:
    // The documents that list the emulators name every format the editor opens: the manual
    // page, the package's description and the README.
    void documentsNameEveryFormat_data() {
        QTest::addColumn<QString>("document");
        QTest::newRow("manual page") << QStringLiteral("docs/duskvale-editor.6.in");
        QTest::newRow("package") << QStringLiteral("debian/control");
        QTest::newRow("README") << QStringLiteral("README.md");
    }
    void documentsNameEveryFormat() {
        QFETCH(QString, document);
        // The macro is a string literal joined to the slash at compile time, so the path starts
        // from the directory the build names and not from the one the test runs in.
        QFile file(QStringLiteral(DUSKVALE_SOURCE_DIR "/") + document);
        // The release tarball leaves the packaging out.
        if (document.startsWith(u"debian/") && !file.exists()) QSKIP("no debian/ here");
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // Lines joined, as a name may be broken over two of them.
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        for (const QString& name : duskvale::KnownFormats())
            QVERIFY2(text.contains(name), qPrintable(name + QStringLiteral(" is not named")));
        // Format names alone do not tell these cores apart: a Snes9x 2010 state is claimed by the
        // format named Snes9x, and a bsnes 115 state by the one named bsnes. So the names a reader
        // would look for are spelled out.
        for (const char* core : {"Snes9x 2010", "Snes9x 2005", "bsnes 115"})
            QVERIFY2(text.contains(QLatin1String(core)), core);
    }

    // A failure in this slot makes Qt Test skip the other tests, so none of them runs on missing
    // or half-decoded content.
    void initTestCase() {
        manifest_ = Manifest();
        const QList<ManifestState> states = ManifestStates();
        // With no states, the tables built from the manifest would have no rows and the loops over
        // the contents would check nothing.
        QVERIFY(!states.isEmpty());
        for (const ManifestState& state : states) {
            // Offsets throughout the tests count bytes of this decoded content, not of the file on
            // disk. The size check below catches a decoding that stops early before its offsets
            // mislead a later test.
            const QByteArray content = Decoded(ReadFile(StatePath(state.file)));
            QVERIFY2(!content.isEmpty(), qPrintable(state.file));
            QCOMPARE(content.size(), state.decodedSize);
            content_[state.file] = content;
        }
    }

    // Each real state's name is one that exactly one file type names, and the Load dialog
    // offers: the type of the emulator whose unit claims the state, where that unit names its
    // files. Every unit's type is in the list of file types, once.
    void realStateIsNamedByItsFileType() {
        // Types are compared by address: the list and the units must hand out the very same
        // objects, and a type listed twice, or left out, makes the sorted lists differ.
        QList<const duskvale::FileType*> types(duskvale::FileTypes().begin(),
                                               duskvale::FileTypes().end());
        QList<const duskvale::FileType*> units;
        for (const duskvale::Format* format : duskvale::Formats()) units << format->files();
        for (const duskvale::Container* container : duskvale::Containers())
            units << container->files();
        // A unit that names no files of its own gives a null pointer, which has no counterpart in
        // the list of types.
        units.removeAll(nullptr);
        // The order itself means nothing; sorting both lists the same way lets them be compared as
        // sets that still notice duplicates.
        std::sort(types.begin(), types.end());
        std::sort(units.begin(), units.end());
        QCOMPARE(types, units);

        // The expression Qt makes from a wildcard is anchored at both ends, so a pattern has to
        // match the whole name: "*.mc0" would not take "a.mc0.bak". Letter case counts, as no
        // option turns it off.
        const auto matches = [](const QStringList& patterns, const QString& name) {
            return std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
                return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                    .match(name)
                    .hasMatch();
            });
        };
        for (auto state = content_.cbegin(); state != content_.cend(); ++state) {
            const QString& name = state.key();
            QList<const duskvale::FileType*> naming;
            for (const duskvale::FileType* type : duskvale::FileTypes())
                if (matches(type->names, name)) naming << type;
            // No match and two matches both fail here, which also makes the uses of naming[0]
            // below valid.
            QVERIFY2(naming.size() == 1, qPrintable(name));
            // The dialog's patterns are checked apart from `names`, since a type may be recognised
            // by a name without the dialog showing it.
            QVERIFY2(matches(duskvale::OfferedPatterns(*naming[0]), name), qPrintable(name));
            const duskvale::Refusable<duskvale::Layers> layers = duskvale::LayersOf(*state);
            QVERIFY(layers && layers->format);
            // The outermost layer decides: a RetroArch file with a Snes9x state in it goes by
            // RetroArch's file type, not by Snes9x's.
            const duskvale::FileType* own =
                layers->container ? layers->container->files() : layers->format->files();
            // Where the unit names no files there is nothing to compare with, and the single match
            // found above has to do.
            if (own) QVERIFY2(naming[0] == own, qPrintable(name));
        }
    }

    // Each real state, with where its work RAM lies: in the decoded content, or in the state the
    // format unpacks from it (Mesen-S's zlib stream).
    void realStates(bool packedOnly = false) {
        // Both tests of real states share this table. Where `packed` is set, `wramOffset` counts
        // from the start of the unpacked state and must not be used on the content itself.
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("wramOffset");
        QTest::addColumn<bool>("packed");
        for (const ManifestState& state : ManifestStates()) {
            if (packedOnly && !state.packed) continue;
            QTest::newRow(qPrintable(state.file)) << state.file << state.wramOffset << state.packed;
        }
    }

    void realStateIsPlaced_data() { realStates(); }

    void realStateIsPlaced() {
        QFETCH(QString, file);
        QFETCH(qint64, wramOffset);
        QFETCH(bool, packed);
        // Checked before the lookup, because a missing key would give an entry with null strings
        // and the comparisons further down would fail without saying why.
        QVERIFY2(ExpectedFormats().contains(file), "a state of the manifest has no expectation");
        const Expected expected = ExpectedFormats()[file];
        const QByteArray& content = content_[file];

        const Layers layers = LayersOf(content);
        QVERIFY(layers.format);
        QVERIFY(ClaimedOnce(content));
        // In a container the core's state begins past the first byte, so the check of the whole
        // content says nothing about whether two formats would claim the inner bytes.
        QVERIFY(ClaimedOnce(content.sliced(layers.core.at, layers.core.size)));
        QCOMPARE(layers.name(), QLatin1String(expected.format));
        const Refusable<Placement> placed = duskvale::Place(layers, content);
        QVERIFY2(placed, qPrintable(placed.account()));
        QCOMPARE(placed->format, QLatin1String(expected.placement));
        QCOMPARE(placed->wramOffset, wramOffset);
        // This also guards the dereference of `unpacked` just below: a mismatch ends the test
        // here.
        QCOMPARE(placed->unpacked.has_value(), packed);
        const QByteArray& memory = packed ? *placed->unpacked : content;
        // From here on, each read at an offset inside work RAM stays within the buffer.
        QVERIFY(wramOffset + kWramSize <= memory.size());

        const QJsonObject values = manifest_[QLatin1String("values")].toObject();
        QCOMPARE(values.size(), 8);
        for (auto it = values.begin(); it != values.end(); ++it) {
            // The manifest's keys are addresses in hexadecimal as the game sees them. Taking off
            // the base gives the offset in work RAM: the address kWramBase + 0x10 is read at
            // wramOffset + 0x10.
            const qint64 at = wramOffset + it.key().toLongLong(nullptr, 16) - kWramBase;
            // Plain char may be signed, in which case a byte of 0xA5 would come out as -91 and not
            // as 165; hence the cast before widening.
            QCOMPARE(int(static_cast<unsigned char>(memory[at])), it.value().toInt());
        }
        // Two runs of 256 known bytes, beginning A5 A4 A7 and 5A 5B 58, one at 0x2000 and one at
        // the very end of work RAM. A wrong offset could still hit a few single values, but hardly
        // both runs, and the second shows that the RAM lies there whole.
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(quint8(memory[wramOffset + 0x2000 + i]), quint8(i ^ 0xA5));
            QCOMPARE(quint8(memory[wramOffset + kWramSize - 256 + i]), quint8(i ^ 0x5A));
        }
    }

    // The eight values and the work RAM's first and last bytes edited in the unpacked state:
    // packed, the content keeps its size and every byte outside the blob's compressed state,
    // and unpacks to exactly the edited state.
    void packedStateTakesEdits_data() { realStates(true); }

    void packedStateTakesEdits() {
        QFETCH(QString, file);
        QFETCH(qint64, wramOffset);
        const QByteArray& content = content_[file];
        const Layers layers = LayersOf(content);
        const Refusable<Placement> placed = duskvale::Place(layers, content);
        QVERIFY2(placed, qPrintable(placed.account()));
        QByteArray edited = *placed->unpacked;
        const QJsonObject values = manifest_[QLatin1String("values")].toObject();
        // The first and last bytes are edited as well, to catch a packer that loses an edge of the
        // RAM.
        QList<qint64> offsets{wramOffset, wramOffset + kWramSize - 1};
        for (auto it = values.begin(); it != values.end(); ++it)
            offsets << wramOffset + it.key().toLongLong(nullptr, 16) - kWramBase;
        // XOR with a value other than zero is sure to change the byte. Two equal offsets would
        // cancel each other, so the manifest's addresses have to differ from one another and from
        // the two ends.
        for (const qint64 at : offsets) edited[at] = char(edited[at] ^ 0x3C);

        const Refusable<QByteArray> packed = duskvale::Pack(layers, content, edited);
        QVERIFY2(packed, qPrintable(packed.account()));
        const QByteArray& packedContent = *packed;
        QCOMPARE(packedContent.size(), content.size());
        // The blob starts at the first byte of a bare file but after the headers in a RetroArch
        // one, so it is searched for by its magic.
        const qsizetype blobAt = content.indexOf("MSS");
        // 528384 is the blob's full size with its padding, 516 times 1024 bytes; a bare file ends
        // exactly here, and the slice taken from this point is then empty, which is valid.
        const qsizetype blobEnd = blobAt + 528384;
        // Between this point and the blob's end lie the two sizes, the stream and the padding, all
        // of which may change when the state is deflated again. The bytes on either side must not.
        const qsizetype sizesAt = blobAt + MesenSizesAt(content.sliced(blobAt));
        QCOMPARE(packedContent.left(sizesAt), content.left(sizesAt));
        QCOMPARE(packedContent.sliced(blobEnd), content.sliced(blobEnd));
        // The result is unpacked twice, first with the tests' own helper and then through the
        // editor's Place, so an error shared by the editor's packing and unpacking can show.
        QCOMPARE(MesenState(packedContent.sliced(blobAt)), edited);
        // The layers found in the original content are used again, which works because packing
        // kept the size and therefore the place of the core's state.
        const Refusable<Placement> again = duskvale::Place(layers, packedContent);
        QVERIFY2(again, qPrintable(again.account()));
        QCOMPARE(again->wramOffset, wramOffset);
        QVERIFY(*again->unpacked == edited);
    }

    // A blob padded so tightly that its state, deflated at the core's level, needs more room.
    void packRefusesStateThatNoLongerFits() {
        // The tight blob must itself be a valid state: it is claimed and placed below, so the
        // refusal comes from packing and not from reading.
        const QByteArray tight =
            testing::TightMesenBlob(content_[QStringLiteral("libretro-mesen-s.mss")]);
        const Layers layers = LayersOf(tight);
        QVERIFY(layers.format);
        const Refusable<Placement> placed = duskvale::Place(layers, tight);
        QVERIFY2(placed, qPrintable(placed.account()));
        // The state goes back without any edit, as deflating it again already takes more room than
        // the tight blob has.
        const Refusable<QByteArray> packed = duskvale::Pack(layers, tight, *placed->unpacked);
        QVERIFY(!packed);
        const QString& problem = packed.problem().account;
        QVERIFY2(problem.contains(QStringLiteral("does not fit in the")), qPrintable(problem));
    }

    // Layouts that differ from the real states where the emulators allow it, still placed.
    void variantIsPlaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("wramOffset");
        const QByteArray& faust = state("mednafen-snes_faust-raw.mca");
        // The top bit of the length field is the flag and the bits below it still hold the file's
        // size, hence the OR. Work RAM starts at 249: its record is at 240, with a length byte,
        // four letters of name and a four-byte size before the data.
        QTest::newRow("Mednafen, big-endian flag")
            << PutLe32(faust, 20, quint32(faust.size()) | 0x80000000u) << qint64(249);
        const QByteArray& snes9x = state("snes9x.000");
        // The header "RAM:131072:" is 11 characters long and stands at 68492, which puts the RAM's
        // bytes at 68503. Four digits replace four, so nothing moves.
        QTest::newRow("Snes9x, libretro version 14") << Put(snes9x, 9, "0014") << qint64(68503);
        // A large block has "--" and a big-endian 32-bit number where others have six digits. Both
        // take six bytes, so the SHO block stays where it is and 734213 is still its true length.
        QTest::newRow("Snes9x, length of a large block")
            << PutBe32(Put(snes9x, 823411, "--"), 823413, 734213) << qint64(68503);
        // bsnes 115: the CPU clock at 606 + N, work RAM at 644 + N.
        const QByteArray& b115 = state("libretro-bsnes-115.bst");
        // N is the size of the cartridge's RAM, 0 for this state. The other clock value the format
        // takes is 21477272, so both have to be searched for.
        QTest::newRow("bsnes 115, PAL clock") << PutLe32(b115, 606, 21281370) << qint64(644);
        QTest::newRow("bsnes 115, accurate PPU, no synchronize")
            << Put(b115, 536, QByteArray(2, '\0')) << qint64(644);
        // The second clock is a whole number of KiB further on, but work RAM would then start at
        // 644 + 153600 = 154244 and end at 285316, past the state's 282229 bytes. That place is
        // ruled out and the real one remains.
        QTest::newRow("bsnes 115, clock also past the room for work RAM")
            << PutLe32(b115, 606 + 150 * 1024, 21477272) << qint64(644);
        // 1000 is not a multiple of 1024, so no cartridge RAM could put the clock there and the
        // match does not count. The broken rows have the opposite case, 2048 bytes further on,
        // where both places are possible.
        QTest::newRow("bsnes 115, clock also after a RAM of no whole KiB")
            << PutLe32(b115, 606 + 1000, 21477272) << qint64(644);
        const QByteArray& s05 = state("libretro-snes9x2005.bin");
        // The values sit at the edges of what is accepted: the second speed is twice the first,
        // and 311 is the highest scanline, with 312 refused in the other table.
        QTest::newRow("Snes9x 2005, slow memory, fast ROM, PAL's last line")
            << PutLe64(Snes9x2005Speeds(s05, 12, 24, 6), 72, 311) << qint64(68684);
        // One write sets both bank bytes, 0x80 at 144 and 0x7E at 145. Their copies must follow,
        // shifted left by 16 bits, or the format would not claim the state.
        QTest::newRow("Snes9x 2005, banks 80 and 7E")
            << PutLe32(PutLe32(Put(s05, 144, "\x80\x7e"), 168, 0x800000), 172, 0x7E0000)
            << qint64(68684);
        // The block states a length of 5 but takes 8 bytes, as blocks are padded to a multiple of
        // 8; a reader that stepped on by 5 would miss END. It goes in after MEM, so the work RAM
        // does not move.
        QTest::newRow("RetroArch, ACHV block before END")
            << Inserted(state("retroarch-bsnes-balanced.state"), 375864,
                        "ACHV" + Le32(5) + QByteArray(8, 'a'))
            << qint64(10931);
    }

    void variantIsPlaced() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, wramOffset);
        const Layers layers = LayersOf(content);
        QVERIFY(layers.format);
        // The eight values are not read again here; the rows change fields of the layout, and the
        // offset is what could go wrong.
        const Refusable<Placement> placed = duskvale::Place(layers, content);
        QVERIFY2(placed, qPrintable(placed.account()));
        QCOMPARE(placed->wramOffset, wramOffset);
    }

    // A game's ROM is told by its internal header; a header that does not hold is not one.
    void gameImageIsTold_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("told");
        QTest::addColumn<QString>("title");
        // The pair holds because 0x1234 + 0xEDCB = 0xFFFF. The size byte is a power of two in KiB:
        // 0x09 stands for 512 KiB, the length of the image.
        QTest::newRow("LoROM") << Rom(0x7FC0, 0x20, 0x09, 0x1234, 0xEDCB) << true
                               << QStringLiteral("DUSKVALE TARN");
        QTest::newRow("fast LoROM with SA-1")
            << Rom(0x7FC0, 0x33, 0x09, 0, 0xFFFF) << true << QStringLiteral("DUSKVALE TARN");
        QTest::newRow("HiROM") << Rom(0xFFC0, 0x31, 0x09, 0x00FF, 0xFF00) << true
                               << QStringLiteral("DUSKVALE TARN");
        QTest::newRow("HiROM after a copier's header")
            << Rom(0xFFC0, 0x21, 0x09, 0x00FF, 0xFF00, true) << true
            << QStringLiteral("DUSKVALE TARN");
        // One more than the right checksum: 0x1234 + 0xEDCC = 0x10000.
        QTest::newRow("checksum and complement disagree")
            << Rom(0x7FC0, 0x20, 0x09, 0x1234, 0xEDCC) << false << QString();
        // The same mode byte is accepted at 0xFFC0 in the row above, so it is the pairing of mode
        // and place that fails here.
        QTest::newRow("HiROM mode at the LoROM place")
            << Rom(0x7FC0, 0x21, 0x09, 0x1234, 0xEDCB) << false << QString();
        QTest::newRow("no map mode")
            << Rom(0x7FC0, 0x00, 0x09, 0x1234, 0xEDCB) << false << QString();
        // 0x10 gives 2 to the 16th KiB, which is 64 MiB, above the accepted range; the row with
        // 0x04, 16 KiB, lies below it.
        QTest::newRow("ROM size of 64 MiB")
            << Rom(0x7FC0, 0x20, 0x10, 0x1234, 0xEDCB) << false << QString();
        // A copier's header has 512 bytes. With 256 in front, the internal header lands at 0x80C0,
        // where neither place finds it.
        QTest::newRow("copier's header not taken off")
            << Rom(0x7FC0, 0x20, 0x09, 0x1234, 0xEDCB).prepend(QByteArray(256, '\0')) << false
            << QString();
        // The cut falls 16 bytes into the header, inside its title, so a reader has to check the
        // length before it reads the fields.
        QTest::newRow("cut before the header")
            << Rom(0x7FC0, 0x20, 0x09, 0x1234, 0xEDCB).first(0x7FD0) << false << QString();
        // In an image of 32 KiB the header's 32 bytes at 0x7FC0 end at 0x7FE0, close to the end of
        // the data, and there is no HiROM place to look at.
        QTest::newRow("the real 32 KiB test ROM")
            << ReadFile(StatePath(QStringLiteral("test-rom.sfc"))) << true
            << QStringLiteral("WRAM TEST ROM");
        QTest::newRow("ROM size of 16 KiB")
            << Rom(0x7FC0, 0x20, 0x04, 0x1234, 0xEDCB) << false << QString();
        QTest::newRow("a ZSNES state") << state("zsnes-2.0.12.zst") << false << QString();
    }

    void gameImageIsTold() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, told);
        QFETCH(QString, title);
        const std::optional<QString> found = duskvale::GameImageTitle(bytes);
        QCOMPARE(found.has_value(), told);
        // A wrong answer has already ended the test above, so the value is there whenever this
        // dereferences it.
        if (told) QCOMPARE(*found, title);
    }

    void brokenStateIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("claimer");  // the format that claims it; empty for none
        QTest::addColumn<QString>("reason");   // a part of the message

        // QFETCH needs the exact type of the column, so the plain strings are turned into QString
        // here, in the order the columns were added.
        const auto row = [](const char* name, const QByteArray& content, const char* claimer,
                            const char* reason) {
            QTest::newRow(name) << content << QString::fromLatin1(claimer)
                                << QString::fromLatin1(reason);
        };

        // Blocks: RAM's header at 68492, SRA's at 199575, the last one's, SHO's, at 823407.
        const QByteArray& s9 = state("snes9x.000");
        row("Snes9x, cut in its header", s9.first(10), "Snes9x", "14-byte header");
        row("Snes9x, cut in a block header", s9.first(19), "Snes9x", "header of a block");
        // The RAM's bytes run from 68503 to 199575, so 70000 cuts inside them.
        row("Snes9x, cut in RAM", s9.first(70000), "Snes9x", "RAM block of 131072 bytes runs");
        row("Snes9x, one byte short", s9.first(s9.size() - 1), "Snes9x", "SHO block");
        row("Snes9x, magic changed", Put(s9, 7, "q"), "", "");
        row("Snes9x, newer version", Put(s9, 9, "0015"), "Snes9x", "version is 15");
        row("Snes9x, version not digits", Put(s9, 11, "x"), "Snes9x", "four-digit version");
        row("Snes9x, RAM length", Put(s9, 68496, "131071"), "Snes9x", "holds 131071 bytes");
        // The first block's header is at 14 and its length at 18. With 9 as the length, the next
        // header is looked for at 14 + 11 + 9 = 34, where the block's own data still stands.
        row("Snes9x, NAM length", Put(s9, 18, "000009"), "Snes9x", "not a block header");
        row("Snes9x, empty block", Put(s9, 18, "000000"), "Snes9x", "NAM block is empty");
        // One more than the length that variantIsPlaced accepts, so the last block reaches one
        // byte past the end.
        row("Snes9x, SHO big length", PutBe32(Put(s9, 823411, "--"), 823413, 734214), "Snes9x",
            "SHO block of 734214 bytes");
        row("Snes9x, no RAM block", Put(s9, 68492, "RAX"), "Snes9x", "no RAM block");
        // Renaming the SRA block makes a second RAM block without moving a byte.
        row("Snes9x, two RAM blocks", Put(s9, 199575, "RAM"), "Snes9x", "two RAM blocks");
        row("Snes9x, bytes after the blocks", s9 + QByteArray(16, '\0'), "Snes9x",
            "not a block header");

        const QByteArray& bst = state("libretro-bsnes-balanced.bst");
        row("bsnes, cut in its header", bst.first(100), "bsnes-mercury", "600-byte header");
        row("bsnes, cut in WRAM", bst.first(12000), "bsnes-mercury", "cut short");
        row("bsnes, one byte short", bst.first(bst.size() - 1), "bsnes-mercury", "cut short");
        row("bsnes, magic changed", Put(bst, 3, "2"), "", "");
        row("bsnes, version 26", PutLe32(bst, 4, 26), "bsnes-mercury", "version is 26");
        // The profile is a field of 16 bytes filled up with NULs; the padding replaces all of
        // "Balanced", so no letters of it are left behind.
        row("bsnes, unknown profile", Put(bst, 584, QByteArray("Fast").leftJustified(16, '\0')),
            "bsnes-mercury", "profile \"Fast\"");
        // "Balanced" fills 584 to 591, so this overwrites the first NUL after it, and the next row
        // the byte behind that NUL.
        row("bsnes, profile unpadded", Put(bst, 592, "x"), "bsnes-mercury", "Balancedx");
        row("bsnes, profile with bytes after its NUL", Put(bst, 593, "y"), "bsnes-mercury",
            "profile \"Balanced\\0y\"");
        row("bsnes, fingerprint", Put(bst, 8, "G"), "bsnes-mercury", "fingerprint");
        row("bsnes, cartridge RAM", Inserted(bst, 600, QByteArray(8192, '\0')), "bsnes-mercury",
            "8192 more");

        // bsnes 115: length field at 4, version text at 8, flags at 536 and 537, the CPU clock at
        // 606 + N; the 8 KiB cartridge's at 8798.
        const QByteArray& b115 = state("libretro-bsnes-115.bst");
        const QByteArray& b1151 = state("libretro-bsnes-115.1.bst");
        const QByteArray& b8k = state("libretro-bsnes-115-sram8k.bst");
        row("bsnes 115, cut in its header", b115.first(100), "bsnes", "fewer than the 282229");
        row("bsnes 115, cut in WRAM", b115.first(2000), "bsnes", "cut short");
        row("bsnes 115, one byte short", b1151.first(b1151.size() - 1), "bsnes",
            "282230 bytes, fewer than the 282231");
        row("bsnes 115, a byte more", b115 + QByteArray(1, '\0'), "bsnes",
            "282230 bytes, more than the 282229");
        // The length field is changed to agree with the cut, which gets the state past the length
        // check and on to the search for the clock.
        row("bsnes 115, cut and its length too", PutLe32(b115.first(200000), 4, 200000), "bsnes",
            "stands nowhere");
        row("bsnes 115, magic changed", Put(b115, 0, "b"), "", "");
        row("bsnes 115, version 116", Put(b115, 8, "116"), "bsnes", "version \"116\"");
        row("bsnes 115, version unpadded", Put(b115, 11, "x"), "bsnes", "version \"115x\"");
        row("bsnes 115.1, version 115.2", Put(b1151, 12, "2"), "bsnes", "\"115.2\" is not");
        // The bytes go in after two NULs, and the message must show them escaped: the control
        // character, the quote and the backslash as well as the NULs.
        row("bsnes 115, bytes after the version's NUL", Put(b115, 13, "x\x01\"\\"), "bsnes",
            "version \"115\\0\\0x\\x01\\\"\\\\\" is not");
        row("bsnes 115, synchronize flag", Put(b115, 536, "\x02"), "bsnes",
            "synchronize flag at byte 536 is 2");
        row("bsnes 115, fast-PPU flag", Put(b115, 537, "\xff"), "bsnes", "fast-PPU flag");
        row("bsnes 115, no clock", PutLe32(b115, 606, 21477273), "bsnes", "stands nowhere");
        // 2048 bytes further on is a place that a cartridge with 2 KiB of RAM would give, and work
        // RAM still fits after it. With two possible places the state is refused, not guessed at.
        row("bsnes 115, clock twice", PutLe32(b115, 606 + 2048, 21281370), "bsnes",
            "stands in 2 places");
        // The true clock of this state is at 606 + 8192 = 8798. The false one lies in the
        // cartridge's RAM, just where a cartridge without RAM would have it.
        row("bsnes 115, 8 KiB RAM holding the clock", PutLe32(b8k, 606, 21477272), "bsnes",
            "stands in 2 places");
        // The four bytes at 4 are a length here but a version in bsnes-mercury's header, and both
        // begin with the same magic. A small number there changes which format claims the state.
        row("bsnes 115, length field of a version", PutLe32(b115, 4, 27), "bsnes-mercury",
            "fingerprint");

        // Snes9x 2005: nothing but its length and fields tell it; a copy that fails them is no
        // state this editor knows.
        const QByteArray& s05 = state("libretro-snes9x2005.bin");
        row("Snes9x 2005, one byte short", s05.first(s05.size() - 1), "", "");
        row("Snes9x 2005, a byte more", s05 + QByteArray(1, '\0'), "", "");
        // 14 is twice 7 and 8 is a valid ROM speed, so the first speed alone is at fault; the next
        // two rows break the doubling and the ROM speed in the same way.
        row("Snes9x 2005, memory speed 7", Snes9x2005Speeds(s05, 7, 14, 8), "", "");
        row("Snes9x 2005, speeds not doubled", Snes9x2005Speeds(s05, 8, 12, 8), "", "");
        row("Snes9x 2005, ROM speed 12", Snes9x2005Speeds(s05, 8, 16, 12), "", "");
        // Byte 84 is the fifth of the 64-bit field at 80. A check that read just the low 32 bits
        // would not see the change.
        row("Snes9x 2005, speed's high half", Put(s05, 84, "\x01"), "", "");
        row("Snes9x 2005, scanline 312", PutLe64(s05, 72, 312), "", "");
        row("Snes9x 2005, event 5", Put(s05, 9, "\x05"), "", "");
        row("Snes9x 2005, shifted program bank", PutLe32(s05, 168, 0x10000), "", "");
        row("Snes9x 2005, shifted data bank", PutLe32(s05, 172, 1), "", "");
        {
            // A fixed seed gives the same bytes on every run. The top byte of each step is taken
            // because the low bits of such a generator repeat after short periods; the 32-bit
            // product wraps, as unsigned arithmetic is defined to.
            QByteArray random(s05.size(), Qt::Uninitialized);
            quint32 seed = 0x2005;
            for (char& byte : random) byte = char((seed = seed * 1664525u + 1013904223u) >> 24);
            row("Snes9x 2005's length, random bytes", random, "", "");
            row("Snes9x 2005's length, zeros", QByteArray(s05.size(), '\0'), "", "");
        }

        // MEM's data at 16, END's header at 375864 (bsnes) and 823424 (Snes9x).
        const QByteArray& ra = state("retroarch-bsnes-balanced.state");
        const QByteArray& rs = state("retroarch-snes9x.state");
        row("RetroArch, cut in its header", ra.first(7), "RetroArch", "8-byte header");
        row("RetroArch, cut in a block header", ra.first(12), "RetroArch", "header of a block");
        row("RetroArch, cut in MEM", ra.first(20000), "RetroArch", "MEM block of 375848 bytes");
        // MEM's data ends at 16 + 375848 = 375864, so this copy stops cleanly between two blocks
        // and just END is missing.
        row("RetroArch, cut before END", ra.first(375864), "RetroArch", "no END block");
        row("RetroArch, one byte short", rs.first(rs.size() - 1), "RetroArch", "header of a block");
        row("RetroArch, magic changed", Put(ra, 0, "X"), "", "");
        row("RetroArch, version 2", Put(ra, 7, "\x02"), "RetroArch", "version is 2");
        row("RetroArch, MEM length past the end", PutLe32(ra, 12, 375948), "RetroArch",
            "runs past the end");
        // Eight bytes more than the real length: the MEM block swallows END's header and stops
        // exactly at the end of the file, so it does not run past it.
        row("RetroArch, MEM length over END", PutLe32(ra, 12, 375856), "RetroArch", "no END block");
        row("RetroArch, no MEM block", Put(ra, 8, "MEX "), "RetroArch", "no MEM block");
        row("RetroArch, two MEM blocks", Inserted(ra, 375864, "MEM " + Le32(0)), "RetroArch",
            "two MEM blocks");
        row("RetroArch, bytes after END", ra + QByteArray(8, '\0'), "RetroArch",
            "8 bytes follow its END block");
        // In a RetroArch file the core's state starts at 16, so the profile at 584 is found at
        // 600; the rows below shift their offsets in the same way.
        row("RetroArch, bsnes profile", Put(ra, 600, QByteArray("Fast").leftJustified(16, '\0')),
            "RetroArch", "does not hold together. It claims to be a bsnes-mercury");
        row("RetroArch, Snes9x without RAM", Put(rs, 68508, "RAX"), "RetroArch",
            "does not hold together. It claims to be a Snes9x snapshot, but it has no RAM");
        row("RetroArch, unknown core", Put(ra, 16, "X"), "RetroArch", "no emulator core");
        row("RetroArch, bsnes 115 version", Put(state("retroarch-bsnes-115.state"), 24, "9"),
            "RetroArch", "does not hold together. It claims to be a bsnes 115 save state");
        row("RetroArch, bsnes 115 length field",
            PutLe32(state("retroarch-bsnes-115.1.state"), 20, 282232), "RetroArch",
            "does not hold together. It claims to be a bsnes 115 save state, but it holds 282231");
        // The first 16 bytes are taken off so that the helper's offsets count from the core's
        // state, and put back afterwards. The format gives no reason when such fields fail, so the
        // container can say no more than that it knows no core.
        row("RetroArch, Snes9x 2005 speeds",
            Snes9x2005Speeds(state("retroarch-snes9x2005.state").mid(16), 9, 18, 8)
                .prepend(state("retroarch-snes9x2005.state").first(16)),
            "RetroArch", "no emulator core");

        // snes_faust: SNES's header at 204, WRAM's record at 240, CPU's header at 131408.
        // snes: DATA's header at 204, OmniCat's record at 240, its blob at 252.
        const QByteArray& mf = state("mednafen-snes_faust-raw.mca");
        const QByteArray& ms = state("mednafen-snes.mca");
        row("Mednafen, cut in its header", mf.first(20), "Mednafen", "32-byte header");
        row("Mednafen, cut in WRAM", mf.first(1249), "Mednafen", "cut short");
        row("Mednafen, one byte short", ms.first(ms.size() - 1), "Mednafen", "cut short");
        // With the total length made to agree, the check moves on to the sections: SNES's data
        // starts at 240 and would end at 131408, far past 1249.
        row("Mednafen, cut in WRAM, length too", PutLe32(mf.first(1249), 20, 1249), "Mednafen",
            "section \"SNES\" of 131168 bytes runs past");
        row("Mednafen, magic changed", Put(mf, 0, "X"), "", "");
        row("Mednafen, old version", PutLe32(mf, 16, 0x800), "Mednafen", "version number 0x800");
        row("Mednafen, total length", PutLe32(mf, 20, quint32(mf.size() + 1)), "Mednafen",
            "where its header gives 269613");
        // 100000 by 100000 is ten thousand million, more than 32 bits hold, so the picture's size
        // has to be worked out in a wider type to be refused.
        row("Mednafen, preview size", PutLe32(PutLe32(mf, 24, 100000), 28, 100000), "Mednafen",
            "preview picture");
        row("Mednafen, SNES length", PutLe32(mf, 236, 131169), "Mednafen",
            "past the end of its section \"SNES\"");
        row("Mednafen, WRAM size", PutLe32(mf, 245, 131071), "Mednafen",
            "WRAM record holds 131071 bytes");
        // The name starts at 241, after its length byte. The new name is as long as the old one,
        // so the records after it are still read correctly and the missing name is the sole fault.
        row("Mednafen, no WRAM record", Put(mf, 241, "WRAX"), "Mednafen", "holds neither");
        row("Mednafen, no SNES section", Put(mf, 204, "SNEZ"), "Mednafen", "holds neither");
        row("Mednafen, two SNES sections", Put(mf, 131408, "SNES"), "Mednafen",
            "section \"SNES\" twice");
        row("Mednafen, OmniCat signature", Put(ms, 252, "BST2"), "Mednafen", "\"BST1\"");
        row("Mednafen, OmniCat version", PutLe32(ms, 256, 5), "Mednafen", "version 5");
        row("Mednafen, no OmniCat record", Put(ms, 241, "OmniDog"), "Mednafen", "holds neither");

        // The bare blob: its sizes at 68, its stream at 76 (264407 bytes), zeros from 264483.
        // Its state: 8 blocks, the memory manager's at 40, the count at 62, the last at 200487.
        const QByteArray& mb = state("libretro-mesen-s.mss");
        const QByteArray mstate = MesenState(mb);
        // Deflates a changed inner state into a fresh blob, so that the sizes, the checksum and
        // the padding hold and the refusal comes from the blocks inside.
        const auto remade = [&](const QByteArray& inner) { return MesenBlob(mb, inner); };
        row("Mesen-S, cut in its header", mb.first(30), "Mesen-S", "56-byte header");
        row("Mesen-S, cut in its stream", mb.first(100000), "Mesen-S",
            "compressed state of 264407 bytes runs past the end of its 100000");
        row("Mesen-S, cut in its padding", mb.first(mb.size() - 1), "Mesen-S", "multiple of 1024");
        row("Mesen-S, padded", mb + QByteArray(100, '\0'), "Mesen-S", "multiple of 1024");
        row("Mesen-S, padding not zero", Put(mb, mb.size() - 1, "\x01"), "Mesen-S",
            "byte 528383, after its compressed state, is not the zero");
        row("Mesen-S, magic changed", Put(mb, 0, "N"), "", "");
        row("Mesen-S, emulator version", PutLe32(mb, 3, 0x500), "Mesen-S",
            "emulator version is 0.5.0");
        row("Mesen-S, format 7", PutLe32(mb, 7, 7), "Mesen-S", "format version is 7");
        row("Mesen-S, fingerprint", Put(mb, 11, "g"), "Mesen-S", "fingerprint");
        row("Mesen-S, Game Boy", Put(mb, 51, "\x01"), "Mesen-S", "Game Boy game");
        row("Mesen-S, Game Boy byte 2", Put(mb, 51, "\x02"), "Mesen-S", "mode byte is 2");
        row("Mesen-S, standalone screenshot", PutLe32(PutLe32(mb, 52, 256), 56, 239), "Mesen-S",
            "screenshot");
        row("Mesen-S, name length", PutLe32(mb, 52, 600000), "Mesen-S", "ROM name of 600000");
        // The real state inflates to 266797 bytes; this row and the next miss that by one on
        // either side.
        row("Mesen-S, decoded size one more", PutLe32(mb, 68, 266798), "Mesen-S",
            "inflates to 266797 bytes, not the 266798");
        row("Mesen-S, decoded size one less", PutLe32(mb, 68, 266796), "Mesen-S",
            "inflates to more than the 266796 bytes");
        row("Mesen-S, decoded size beyond the stream", PutLe32(mb, 68, 0x7FFFFFFF), "Mesen-S",
            "decoded size of 2147483647 bytes");
        // The stream ends at 76 + 264407 = 264483. One more counts a padding zero as part of it;
        // one less, in the next row, leaves its last byte at 264482 among the padding.
        row("Mesen-S, stream length one more", PutLe32(mb, 72, 264408), "Mesen-S",
            "holds other data after its compressed stream (the last 1 of its 264408");
        row("Mesen-S, stream length one less", PutLe32(mb, 72, 264406), "Mesen-S",
            "byte 264482, after its compressed state, is not the zero");
        // This is the last byte of the checksum that ends a zlib stream, so the data itself
        // inflates in full before the fault shows.
        row("Mesen-S, stream's checksum", Put(mb, 76 + 264406, "\xFF"), "Mesen-S",
            "its compressed state is damaged (incorrect data check)");
        row("Mesen-S, work RAM count", remade(PutLe32(mstate, 62, 131071)), "Mesen-S",
            "memory manager's block does not hold");
        // The last block's data starts at 200491 and the state ends at 266797, so the true length
        // is 66306 and this one is too long by a byte.
        row("Mesen-S, last block's length", remade(PutLe32(mstate, 200487, 66307)), "Mesen-S",
            "block 8 of its state runs past");
        row("Mesen-S, seven blocks", remade(mstate.first(200487)), "Mesen-S", "holds 7 blocks");
        // Eight zero bytes read as two more blocks of length 0, each with a four-byte length,
        // which makes ten.
        row("Mesen-S, ten blocks", remade(mstate + QByteArray(8, '\0')), "Mesen-S",
            "more than 9 blocks");
        const QByteArray& rm = state("retroarch-mesen-s.state");
        row("RetroArch, Mesen-S format 7", PutLe32(rm, 16 + 7, 7), "RetroArch",
            "does not hold together. It claims to be a Mesen-S save state, but its format");
    }

    void brokenStateIsRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, claimer);
        QFETCH(QString, reason);
        QVERIFY(ClaimedOnce(content));
        const Refusable<Layers> layers = duskvale::LayersOf(content);
        // Bytes that nobody claims are not an error at this stage: finding the layers succeeds and
        // gives neither a format nor a container.
        if (claimer.isEmpty()) {
            QVERIFY(layers && !layers->format && !layers->container);
            return;
        }
        // A state can be refused when its layers are found or later when it is placed. The earlier
        // problem is carried over into the same type, so the checks below need not know which step
        // refused.
        const Refusable<Placement> placed =
            layers ? duskvale::Place(*layers, content) : Refusable<Placement>(layers.problem());
        QVERIFY(!placed);
        QCOMPARE(placed.problem().why, duskvale::Refused::Layout);
        QCOMPARE(placed.problem().subject, claimer);
        const QString& problem = placed.problem().account;
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        // One sentence; a container's core state that does not hold together is said in two,
        // the container's and the core format's own.
        const qsizetype sentences = layers && layers->container && layers->format ? 1 : 0;
        QVERIFY2(problem.startsWith(QLatin1String("It ")) && problem.endsWith(u'.') &&
                     problem.count(QLatin1String(". ")) == sentences,
                 qPrintable(problem));
    }
};

// Makes a main with a QCoreApplication and no GUI, so the tests run without a display. The include
// after it is needed because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestFormats)
#include "test_formats.moc"
