// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the format and codec units alone, without Process: any bytes through the codec
// that claims them and the format that claims the content. A refusal is one sentence; decoded
// content stays within kMaxStateBytes and encodes back to a file that decodes to it again. A
// placed state holds the whole work RAM; where its format unpacked the game's memory, an edited
// byte packs back into a content of the same size that unpacks to exactly the edit, or the
// format says why it cannot.
#include "state/formats/format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

void CheckSentence(const QString& problem) {
    Check(!problem.isEmpty() && problem.endsWith(u'.'), "a refusal says why in a sentence");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const duskvale::Codec& codec = duskvale::CodecFor(raw);
    QByteArray content;
    QString problem;
    if (!codec.decode(raw, content, problem)) {
        CheckSentence(problem);
        Check(content.isEmpty(), "a refused decode leaves no content");
        return 0;
    }
    Check(content.size() <= duskvale::kMaxStateBytes, "content within the limit");
    QByteArray encoded;
    if (codec.encode(raw, content, encoded, problem)) {
        QByteArray again;
        Check(codec.decode(encoded, again, problem) && again == content,
              "encoded content decodes to itself");
    } else {
        CheckSentence(problem);
    }

    const duskvale::Format* format = duskvale::FormatFor(content);
    if (!format) return 0;
    std::optional<duskvale::Placement> placed = format->place(content, problem);
    if (!placed) {
        CheckSentence(problem);
        return 0;
    }
    const QByteArray& memory = placed->unpacked ? *placed->unpacked : content;
    Check(placed->wramOffset >= 0 && placed->wramOffset + duskvale::kWramSize <= memory.size(),
          "the work RAM lies inside the game's memory");
    if (!placed->unpacked) return 0;

    QByteArray edited = memory;
    const qint64 at = placed->wramOffset + 0x13F2;
    edited[at] = char(edited[at] ^ 0x5A);
    QByteArray packed;
    if (!format->pack(content, edited, packed, problem)) {
        CheckSentence(problem);
        return 0;
    }
    Check(packed.size() == content.size(), "packing keeps the content's size");
    const std::optional<duskvale::Placement> again = format->place(packed, problem);
    Check(again && again->unpacked && *again->unpacked == edited &&
              again->wramOffset == placed->wramOffset,
          "a packed edit unpacks to exactly the edit");
    return 0;
}
