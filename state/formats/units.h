// SPDX-License-Identifier: GPL-3.0-or-later
// The format and codec units that formats.cpp lists; each is defined in a file of its own.
#pragma once

#include "format.h"

namespace duskvale {

const Codec& GzipCodec();
const Codec& RzipCodec();
const Codec& PlainCodec();
const Format& ZsnesFormat();
const Format& Snes9xFormat();
const Format& BsnesFormat();
const Format& Bsnes115Format();
const Format& RetroArchFormat();
const Format& MednafenFormat();
const Format& MesenSFormat();
const Format& Snes9x2005Format();

}  // namespace duskvale
