// SPDX-License-Identifier: GPL-3.0-or-later
// A read has the protocol look at what runs and read the eight fields' bytes, and keeps what ran
// as the identity the next write checks. A write looks at what runs alone first and writes only
// when it is the same game, the same name with the same mark, and the server may write into it;
// then the edited bytes go out once with the eight read behind them, and the read after the write
// takes those values without asking again. Before each read that asks and before each write, no
// socket of another account may hold the server's port.
#include "livegame.h"

#include "livefailure.h"

#include <algorithm>

namespace duskvale {

namespace {

// The eight fields, one byte each, by their offsets into work RAM.
std::vector<WramRange> FieldRanges() {
    std::vector<WramRange> ranges;
    for (const FieldSpec& spec : kFields) ranges.push_back({spec.address - kWramBus, 1});
    return ranges;
}

// Whether the look holds exactly one byte for each field.
bool HoldsTheFields(const Look& look) {
    return look.bytes.size() == kFields.size() &&
           std::all_of(look.bytes.begin(), look.bytes.end(),
                       [](const QByteArray& bytes) { return bytes.size() == 1; });
}

}  // namespace

LiveGame::LiveGame(std::unique_ptr<LiveProtocol> protocol) : protocol_(std::move(protocol)) {}

Problem LiveGame::told(Problem problem) const {
    problem.port = protocol_->port();
    const LiveWay way = protocol_->way();
    problem.server = way.server;
    problem.turnOn = way.turnOn;
    return problem;
}

Result<Done> LiveGame::portFree() const {
    const PortHolders holders = ForeignHolders(protocol_->transport(), protocol_->port());
    if (holders.foreign.empty()) return Done{};
    return told(
        Problem(Kind::PortHeldByOther,
                DescribeHolders(protocol_->transport(), protocol_->port(), holders.foreign)));
}

ValueSource::Values LiveGame::valuesOf(const Look& look) const {
    Values values;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        values.stored[i] = std::uint8_t(look.bytes[i].at(0));
    values.format = protocol_->describe();
    return values;
}

void LiveGame::keepReadBack(const Look& look) {
    if (HoldsTheFields(look)) {
        readBack_ = valuesOf(look);
    } else if (!look.bytes.empty()) {
        Dropped(Failed(Kind::UnknownStatus, look.running.status,
                       QStringLiteral("a read-back that does not hold the bytes asked for")),
                "the values written are read anew");
    }
}

Result<ValueSource::Values> LiveGame::read() {
    if (readBack_) {
        Values values = std::move(*readBack_);
        readBack_.reset();
        return values;
    }
    // Before every exchange: another account may bind the port at any time, also while the
    // server holds it, and would then answer in its place.
    if (Result<Done> free = portFree(); !free) return free.problem();
    const std::vector<WramRange> ranges = FieldRanges();
    const Result<Look> look = protocol_->look(ranges);
    if (!look) return told(look.problem());
    if (!HoldsTheFields(*look))
        return told(Problem(Kind::UnknownStatus,
                            QStringLiteral("%1: a reply that does not hold the bytes asked for")
                                .arg(look->running.status)));
    game_ = look->running.game;
    running_ = look->running;
    return valuesOf(*look);
}

ValueSource::Outcome LiveGame::write(const Bytes& bytes, const Fields& edited, const Answers&) {
    readBack_.reset();
    Outcome outcome;
    const auto failed = [&](Problem why) {
        outcome.problem = told(std::move(why));
        return outcome;
    };
    // Nothing is written unless the game read last still runs.
    const auto nothingWritten = [&](const Problem& why) {
        Problem found = why;
        found.parts = {why.kind};
        found.kind = Kind::NothingWritten;
        return failed(found);
    };
    if (Result<Done> free = portFree(); !free) return nothingWritten(free.problem());
    const Result<Look> now = protocol_->look({});
    if (!now) return nothingWritten(now.problem());
    // The name a message gives the game now: with its mark when only that tells it apart, and
    // the mark alone for a game the server names not.
    const auto named = [&](const Running& running) {
        if (running.game != game_ || running.mark.isEmpty()) return running.game;
        if (running.game.isEmpty()) return running.mark;
        return QStringLiteral("%1, %2").arg(running.game, running.mark);
    };
    const QString account = QStringLiteral("%1\nThe values shown are those of: %2")
                                .arg(now->running.status, running_.identity.left(240));
    if (running_.identity.isEmpty() || now->running.identity != running_.identity)
        return failed(Problem(Kind::GameSwitched, account, named(now->running)));
    if (!now->running.noWrites.isEmpty())
        return failed(Problem(Kind::WritesOutOfReach, now->running.noWrites));

    std::vector<WramPatch> patches;
    Bytes wrote{};
    for (const FieldSpec& spec : kFields) {
        const std::size_t i = Index(spec.field);
        if (!edited[i] || !bytes[i]) continue;
        patches.push_back({spec.address - kWramBus, QByteArray(1, char(*bytes[i]))});
        wrote[i] = bytes[i];
    }
    if (!patches.empty()) {
        const std::vector<WramRange> ranges = FieldRanges();
        const Result<Look> took = protocol_->write(patches, ranges);
        if (!took) return failed(took.problem());
        if (took->running.identity != running_.identity) {
            Problem switched(Kind::SwitchedWhileWriting, took->running.status, named(took->running));
            switched.runsAnother = !took->running.identity.isEmpty();
            return failed(switched);
        }
        if (took->refused) return failed(Problem(Kind::WriteRefused, took->refusal));
        keepReadBack(*took);
    }
    outcome.is = Outcome::Is::Written;
    outcome.wrote = wrote;
    return outcome;
}

}  // namespace duskvale
