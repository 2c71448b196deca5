// SPDX-License-Identifier: GPL-3.0-or-later
// A look is the unit's running and then its reads; a write refuses a patch outside work RAM
// before anything goes out, and once one has gone a failure is PartlyWritten. A refusal of the
// server ends the puts there: what runs is asked all the same, for the message, and nothing is
// read back. What runs after the puts, or why not, is the look's; a read-back that fails leaves
// its bytes empty, which writes nothing more and reads the values anew.
#include "requestprotocol.h"

#include <algorithm>

namespace duskvale {

Problem RequestProtocol::unreachable(const QString& reason) const {
    return Failed(Kind::GameNotAnswering, address(), reason);
}

qint64 RequestProtocol::Total(std::span<const WramRange> ranges) {
    qint64 total = 0;
    for (const WramRange& range : ranges) total += range.count;
    return total;
}

std::vector<QByteArray> RequestProtocol::Split(const QByteArray& bytes,
                                               std::span<const WramRange> ranges) {
    std::vector<QByteArray> split;
    qsizetype at = 0;
    for (const WramRange& range : ranges) {
        split.push_back(bytes.mid(at, range.count));
        at += range.count;
    }
    return split;
}

bool RequestProtocol::OnlyZeros(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
}

Result<Look> RequestProtocol::look(std::span<const WramRange> ranges) {
    Result<Running> now = running();
    if (!now) return now.problem();
    Result<std::vector<QByteArray>> bytes = reads(ranges);
    if (!bytes) return bytes.problem();
    Look look;
    look.running = *now;
    look.bytes = std::move(*bytes);
    return look;
}

Result<Look> RequestProtocol::write(std::span<const WramPatch> patches,
                                    std::span<const WramRange> readBack) {
    for (const WramPatch& patch : patches)
        if (!InWram(patch.offset, patch.bytes.size())) return Problem(Kind::UnknownStatus);
    if (const Result<Done> open = writable(); !open) return PartlyWritten(open.problem());
    Look look;
    for (const WramPatch& patch : patches) {
        Result<QString> refusal = put(patch);
        if (!refusal) return PartlyWritten(refusal.problem());
        if (!refusal->isEmpty()) {
            look.refused = true;
            look.refusal = *refusal;
            break;
        }
    }
    Result<Running> now = running();
    if (!now) {
        look.running.status = now.problem().account;
        return look;
    }
    look.running = *now;
    if (look.refused) return look;
    Result<std::vector<QByteArray>> bytes = reads(readBack);
    if (bytes)
        look.bytes = std::move(*bytes);
    else
        Dropped(bytes.problem(), "the values written are read anew");
    return look;
}

}  // namespace duskvale
