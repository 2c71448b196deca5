// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the codec, container and format units alone, without Process: any bytes
// through the codec that claims them, the container and format that claim the content. No two
// formats claim the same bytes. A refusal has its step's kind and says why in a sentence; decoded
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

// A refusal has the kind of the step that refused and says why in a sentence.
void CheckRefusal(const duskvale::Refused& problem, duskvale::Refused::Why why) {
    Check(problem.why == why, "a refusal has its step's kind");
    Check(!problem.account.isEmpty() && problem.account.endsWith(u'.'),
          "a refusal says why in a sentence");
}

bool ClaimedOnce(QByteArrayView bytes) {
    int formats = 0;
    for (const duskvale::Format* format : duskvale::Formats()) formats += format->claims(bytes);
    int containers = 0;
    for (const duskvale::Container* container : duskvale::Containers())
        containers += container->claims(bytes);
    return formats <= 1 && containers <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const duskvale::Codec& codec = duskvale::CodecFor(raw);
    const duskvale::Refusable<QByteArray> decoded = codec.decode(raw);
    if (!decoded) {
        CheckRefusal(decoded.problem(), duskvale::Refused::Damaged);
        return 0;
    }
    const QByteArray& content = *decoded;
    Check(content.size() <= duskvale::kMaxStateBytes, "content within the limit");
    if (const duskvale::Refusable<QByteArray> encoded = codec.encode(raw, content)) {
        const duskvale::Refusable<QByteArray> again = codec.decode(*encoded);
        Check(again && *again == content, "encoded content decodes to itself");
    } else {
        CheckRefusal(encoded.problem(), duskvale::Refused::NotCompressed);
    }

    Check(ClaimedOnce(content), "no two formats or containers claim the same content");
    const duskvale::Refusable<duskvale::Layers> layers = duskvale::LayersOf(content);
    if (!layers) {
        CheckRefusal(layers.problem(), duskvale::Refused::Layout);
        return 0;
    }
    const QByteArrayView core = QByteArrayView(content).sliced(layers->core.at, layers->core.size);
    Check(layers->core.at >= 0 && layers->core.at + layers->core.size <= content.size(),
          "the core's state lies inside the content");
    Check(!layers->container || ClaimedOnce(core), "no two formats claim the same core state");
    if (!layers->format && !layers->container) return 0;
    const duskvale::Refusable<duskvale::Placement> placed = duskvale::Place(*layers, content);
    if (!placed) {
        CheckRefusal(placed.problem(), duskvale::Refused::Layout);
        return 0;
    }
    const QByteArray& memory = placed->unpacked ? *placed->unpacked : content;
    Check(placed->wramOffset >= 0 && placed->wramOffset + duskvale::kWramSize <= memory.size(),
          "the work RAM lies inside the game's memory");
    if (!placed->unpacked) return 0;

    QByteArray edited = memory;
    const qint64 at = placed->wramOffset + 0x13F2;
    edited[at] = char(edited[at] ^ 0x5A);
    const duskvale::Refusable<QByteArray> packed = duskvale::Pack(*layers, content, edited);
    if (!packed) {
        CheckRefusal(packed.problem(), duskvale::Refused::Layout);
        return 0;
    }
    Check(packed->size() == content.size(), "packing keeps the content's size");
    const duskvale::Refusable<duskvale::Placement> again = duskvale::Place(*layers, *packed);
    Check(again && again->unpacked && *again->unpacked == edited &&
              again->wramOffset == placed->wramOffset,
          "a packed edit unpacks to exactly the edit");
    return 0;
}
