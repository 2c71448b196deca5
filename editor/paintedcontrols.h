// SPDX-License-Identifier: GPL-3.0-or-later
// The window's custom-painted controls. Each takes its value or text the way its Qt base does
// and only draws it differently: the black backdrop, the borderless health bar and the narrow
// list whose face shows as much of the chosen entry as fits, and which the wheel turns only
// once the user has given it the focus.
#pragma once

#include <QComboBox>
#include <QProgressBar>
#include <QWidget>

namespace duskvale {

// The black area below the menu bar. It paints itself rather than setting a palette, so that
// the fields keep the platform's own colours; only under a dark palette, whose field frames
// would vanish on black, it gives the fields a lighter window colour, from which the styles
// draw those frames. Its tooltip shows over the backdrop and the captions, not over a field.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitPalette();
    bool fitting_ = false;
};

// Health as a borderless bar: black, with the filled part in proportion to the value.
class HealthBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A closed list narrow for its entries: the style's face and frame, but a slim arrow and
// little padding, so that as much of the entry shows as fits; the whole entry is its tooltip.
class EntryList final : public QComboBox {
public:
    explicit EntryList(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A wheel over a list that does not have the focus is not meant for it.
    void wheelEvent(QWheelEvent* event) override;

private:
    // The longest beginning of the text, in whole characters, whose ink fits the width.
    QString fittingPart(const QString& text, int width) const;
};

}  // namespace duskvale
