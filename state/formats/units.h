// SPDX-License-Identifier: GPL-3.0-or-later
// The codec, container and format units that formats.cpp lists; each is defined in a file of its
// own.
#pragma once

#include "format.h"

namespace duskvale {

// The serializer blobs of bsnes begin "BST1". In bsnes 115's the next field is the blob's length,
// never less than its header and work RAM; the older blobs keep a small version number there.
inline constexpr std::uint32_t kBst1LengthFloor = 644 + 131072;

const Codec& GzipCodec();
const Codec& RzipCodec();
const Codec& PlainCodec();
const Format& ZsnesFormat();
const Format& Snes9xFormat();
const Format& BsnesFormat();
const Format& Bsnes115Format();
const Container& RetroArchContainer();
const Format& MednafenFormat();
const Format& MesenSFormat();
const Format& Snes9x2005Format();

}  // namespace duskvale
