// SPDX-License-Identifier: GPL-3.0-or-later
// The eight game values of a save state: where each byte stands in the game's work RAM, which
// control shows it, and how far a typed number may go. Loading and saving walk this table in its
// order; a state's format says where work RAM lies in the file. The captions, names and entries
// are English; QT_TRANSLATE_NOOP marks them for the editor's translations (context FieldMap).
#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace duskvale {

enum class Field { Lives, Hearts, Weapon, Health, Throw, Whip, Stage, Enemy };
enum class FieldKind { Text, List };

struct FieldSpec {
    Field field;
    std::string_view caption;  // label text in the window
    std::string_view name;     // the caption without its colon, for messages and screen readers
    std::string_view control;  // object name of the control that shows the value
    FieldKind kind;
    std::uint32_t address;  // SNES address of the byte, in work RAM ($7E0000 to $7FFFFF)
    std::int16_t limit;
    int maxLength;                              // text fields only; 0 means no limit
    std::span<const std::string_view> entries;  // list fields only; index == stored byte
    // Text fields: the number shown is the stored byte and this. Lives is stored one below the
    // number the game shows.
    int shownAbove = 0;
};

inline constexpr std::array<std::string_view, 6> kWeaponEntries = {
    QT_TRANSLATE_NOOP("FieldMap", "0-Nothing"), QT_TRANSLATE_NOOP("FieldMap", "1-Knife"),
    QT_TRANSLATE_NOOP("FieldMap", "2-Axe"),     QT_TRANSLATE_NOOP("FieldMap", "3-Holy Water"),
    QT_TRANSLATE_NOOP("FieldMap", "4-Cross"),   QT_TRANSLATE_NOOP("FieldMap", "5-Clock")};
inline constexpr std::array<std::string_view, 3> kThrowEntries = {
    QT_TRANSLATE_NOOP("FieldMap", "0-One"), QT_TRANSLATE_NOOP("FieldMap", "1-Two"),
    QT_TRANSLATE_NOOP("FieldMap", "2-Three")};
inline constexpr std::array<std::string_view, 3> kWhipEntries = {
    QT_TRANSLATE_NOOP("FieldMap", "0-Normal"), QT_TRANSLATE_NOOP("FieldMap", "1-Chain S"),
    QT_TRANSLATE_NOOP("FieldMap", "2-Chain L")};
inline constexpr std::array<std::string_view, 5> kEnemyEntries = {
    QT_TRANSLATE_NOOP("FieldMap", "0-1 bar left"), QT_TRANSLATE_NOOP("FieldMap", "1-4 bars left"),
    QT_TRANSLATE_NOOP("FieldMap", "2-8 bars left"), QT_TRANSLATE_NOOP("FieldMap", "3-12 bars left"),
    QT_TRANSLATE_NOOP("FieldMap", "4-Full")};

inline constexpr std::array<FieldSpec, 8> kFields = {{
    {Field::Lives,
     QT_TRANSLATE_NOOP("FieldMap", "Lives:"),
     QT_TRANSLATE_NOOP("FieldMap", "Lives"),
     "txtLives",
     FieldKind::Text,
     0x7E007C,
     50,
     0,
     {},
     1},
    {Field::Hearts,
     QT_TRANSLATE_NOOP("FieldMap", "Hearts:"),
     QT_TRANSLATE_NOOP("FieldMap", "Hearts"),
     "txtHearts",
     FieldKind::Text,
     0x7E13F2,
     255,
     3,
     {}},
    {Field::Weapon, QT_TRANSLATE_NOOP("FieldMap", "Weapon:"),
     QT_TRANSLATE_NOOP("FieldMap", "Weapon"), "cboWeapon", FieldKind::List, 0x7E008E, 0, 0,
     kWeaponEntries},
    {Field::Health,
     QT_TRANSLATE_NOOP("FieldMap", "Health:"),
     QT_TRANSLATE_NOOP("FieldMap", "Health"),
     "txtHealth",
     FieldKind::Text,
     0x7E13F4,
     16,
     0,
     {}},
    {Field::Throw, QT_TRANSLATE_NOOP("FieldMap", "Can throw:"),
     QT_TRANSLATE_NOOP("FieldMap", "Can throw"), "cboThrow", FieldKind::List, 0x7E0090, 0, 0,
     kThrowEntries},
    {Field::Whip, QT_TRANSLATE_NOOP("FieldMap", "Whip Type:"),
     QT_TRANSLATE_NOOP("FieldMap", "Whip Type"), "cboWhip", FieldKind::List, 0x7E0092, 0, 0,
     kWhipEntries},
    {Field::Stage,
     QT_TRANSLATE_NOOP("FieldMap", "Current Stage:"),
     QT_TRANSLATE_NOOP("FieldMap", "Current Stage"),
     "txtStage",
     FieldKind::Text,
     0x7E0086,
     67,
     0,
     {}},
    {Field::Enemy, QT_TRANSLATE_NOOP("FieldMap", "Enemy Health:"),
     QT_TRANSLATE_NOOP("FieldMap", "Enemy Health"), "cboEnemy", FieldKind::List, 0x7E0587, 0, 0,
     kEnemyEntries},
}};

constexpr const FieldSpec& Spec(Field field) { return kFields[static_cast<std::size_t>(field)]; }
constexpr std::size_t Index(Field field) { return static_cast<std::size_t>(field); }

// The health bar shows Health against the top of this range.
inline constexpr int kHealthBarMaximum = 16;

}  // namespace duskvale
