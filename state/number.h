// SPDX-License-Identifier: GPL-3.0-or-later
// How the editor turns the text of a field into a number, a number into a stored byte, and a
// stored byte back into the text a field shows.
#pragma once

#include "fieldmap.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace duskvale {

// The number a text begins with: an optional sign, digits with at most one period as the
// decimal point, and an optional exponent. A digit is a decimal digit of any script (ASCII,
// full-width, Arabic-Indic, Devanagari, ...), worth its value. Blanks, tabs and line feeds are
// skipped wherever they stand. A text that does not begin with a number reads as 0. The user's
// locale plays no part, and words such as "inf" or "nan" are not numbers. A number too large
// for a double reads as an infinity of its sign.
double ReadNumber(QStringView text);

// Whether the whole text is such a number, with nothing before or after it but blanks, tabs
// and line feeds; an empty text is none.
bool IsNumber(QStringView text);

// Rounds to the nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// The byte a rounded number stands for, or nothing when it lies outside 0 to 255.
std::optional<std::uint8_t> NumberToByte(double value);

// What a text field shows for a stored byte, and the number it stands for before the field's
// limit applies (the field map's shownAbove: Lives is stored one below the number shown).
QString ByteToText(Field field, std::uint8_t byte);
int ShownNumber(Field field, std::uint8_t byte);

// The byte a text field stores for its text, or nothing when the text is not a number or its
// number has no byte.
std::optional<std::uint8_t> TextToByte(Field field, QStringView text);

// The smallest and largest numbers a text field can store.
int SmallestStored(Field field);
int LargestStored(Field field);

}  // namespace duskvale
