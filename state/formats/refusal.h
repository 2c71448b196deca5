// SPDX-License-Identifier: GPL-3.0-or-later
// Why a codec, container or format gives no result, with its account in a sentence: the formats'
// own refusals, which the steps above them turn into the problems the user is told of.
#pragma once

#include "expected.h"

#include <QString>

#include <utility>

namespace duskvale {

struct Refused {
    enum Why {
        Damaged,        // subject: the compression whose stream does not decode
        NotCompressed,  // subject: the compression that could not encode the content
        Layout,         // subject: the emulator whose format cannot place the memory
        TooLarge,       // subject: the compression whose stream inflates past any save state
        Unknown,        // subject: the compression, empty for none; no format claims what it holds
        GameImage,      // subject: the game's title; the game's ROM, not a save state
        NotPacked,      // the edited memory could not be packed into the content
        CompressedMisread,  // the encoded file did not decode to the content
        PackedMisread,      // the packed content did not unpack to the edited memory
    };
    Refused(Why why, QString account = {}, QString subject = {})
        : why(why), account(std::move(account)), subject(std::move(subject)) {}

    Why why;
    QString account;
    QString subject;
};

// A codec's, container's or format's value, or its refusal.
template <class T>
using Refusable = Expected<T, Refused>;

}  // namespace duskvale
