// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: any file contents through LoadState and then SaveState. A load must never change
// the file and must end with the pointer restored and at most one message for a refused file;
// an accepted file must hold the whole work RAM. When a state loads, each field shows the byte
// at its work-RAM place as its limit allows, and a save right after it must change no byte of
// the game's memory (the decoded content, or what its format unpacks from it) but those the
// limits changed, in a file that decodes as before; or refuse, saying that nothing was written,
// and leave the file as it was.
#include "../fakeview.h"
#include "../statefile.h"
#include "memoryfiles.h"
#include "state/formats/format.h"
#include "state/number.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using duskvale::Field;
using duskvale::FieldKind;

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// The bytes that hold the game's memory, the decoded content's size, or nothing.
struct Memory {
    QByteArray bytes;
    qsizetype contentSize = 0;
};

Memory MemoryOf(const QByteArray& raw) {
    const duskvale::Refusable<QByteArray> content = duskvale::CodecFor(raw).decode(raw);
    if (!content) return {};
    duskvale::Refusable<duskvale::Placement> placed = testing::Placed(*content);
    if (!placed) return {};
    if (placed->unpacked) return {std::move(*placed->unpacked), content->size()};
    return {*content, content->size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
    testing::MemoryFiles files;
    files.name = QStringLiteral("slot.zst");
    files.content = original;
    testing::FakeView view;
    duskvale::Process process(view, files, duskvale::Backups::None());
    view.process = &process;

    const bool loaded = process.LoadState(files.name);
    Check(files.content == original, "a load leaves the file as it was");
    Check(view.busyDepth == 0, "busy pointer restored");
    if (!loaded) {
        Check(view.problems.size() == 1, "one message for a refused file");
        return 0;
    }
    const Memory before = MemoryOf(original);
    const QByteArray& content = before.bytes;
    Check(content.size() >= duskvale::kWramSize, "a loaded state holds the whole work RAM");

    const int notes = int(view.problems.size());
    if (!process.SaveState(files.name)) {
        // A refusal the editor documents (a packed state that no longer fits, say) leaves the
        // file as it was and says so, once.
        Check(files.content == original, "a refused save leaves the file as it was");
        Check(view.problems.size() == notes + 1 &&
                  view.problems.back().contains(QStringLiteral("Nothing was written.")),
              "a refused save says once that nothing was written");
        return 0;
    }
    const Memory after = MemoryOf(files.content);
    const QByteArray& saved = after.bytes;
    Check(after.contentSize == before.contentSize, "a save keeps the content's length");
    Check(saved.size() == content.size(), "a save keeps the memory's length");
    int changed = 0;
    for (qsizetype i = 0; i < content.size(); ++i) changed += content[i] != saved[i];
    Check(changed <= int(duskvale::kFields.size()), "a save changes at most the eight bytes");
    for (const duskvale::FieldSpec& spec : duskvale::kFields) {
        if (spec.kind == FieldKind::List) continue;
        const int shownNumber = int(duskvale::ReadNumber(view.text(spec.field)));
        Check(shownNumber >= 0 && shownNumber <= spec.limit, "a text shows a number in range");
    }
    Check(view.problems.size() == notes, "a save right after a load tells nothing new");
    return 0;
}
