// Fuzz target: any file contents through LoadState and then SaveState. A load must accept
// exactly the files that begin with the ZSNES signature and reach every field, must never
// change the file, and must show each byte as its field's limit allows; a save right after it
// must change no byte but those the limits changed.
#include "../fakeview.h"
#include "memoryfiles.h"
#include "state/number.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using duskvale::Field;
using duskvale::FieldKind;
using duskvale::Spec;

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
    testing::MemoryFiles files;
    files.name = QStringLiteral("slot.zst");
    files.content = original;
    testing::FakeView view;
    duskvale::Process process(view, files);
    view.process = &process;

    const bool loaded = process.LoadState(files.name);
    const bool isState = original.size() >= duskvale::kStatePrefixSize &&
                         original.startsWith(duskvale::kStateSignature.data());
    Check(loaded == isState, "accepted exactly the save states");
    Check(files.content == original, "a load leaves the file as it was");
    Check(view.busyDepth == 0, "busy pointer restored");
    if (!loaded) {
        Check(view.problems.size() == 1, "one message for a refused file");
        return 0;
    }

    QByteArray expected = original;
    for (const duskvale::FieldSpec& spec : duskvale::kFields) {
        const int byte = static_cast<unsigned char>(original[spec.position - 1]);
        if (spec.kind == FieldKind::List) {
            const int shown = byte < int(spec.entries.size()) ? byte : -1;
            Check(view.selectedIndex(spec.field) == shown, "list shows its byte or nothing");
            continue;
        }
        const int shownNumber =
            std::min(spec.field == Field::Lives ? byte + 1 : byte, int(spec.limit));
        Check(view.text(spec.field) == QString::number(shownNumber),
              "text shows its byte, held by the limit");
        expected[spec.position - 1] =
            char(spec.field == Field::Lives ? shownNumber - 1 : shownNumber);
    }
    Check(process.SaveState(files.name), "a loaded state saves");
    Check(files.content == expected, "a save changes only what the limits changed");
    Check(view.problems.size() <= 1, "at most the note on unknown list values");
    return 0;
}
