// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the window's own controls from their Qt base's state: the value of the bar, the chosen
// entry and the style's options of the list. The backdrop follows the application's palette.
#include "paintedcontrols.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QWheelEvent>

namespace duskvale {

namespace {

const QColor kBarColour(202, 49, 17);

// Below this lightness a palette's window colour counts as dark; under it the fields get a
// window colour from which the frames come out mid-grey on the black backdrop.
constexpr int kDarkWindow = 96;
const QColor kFrameWindow(150, 150, 150);

// In pixels: the list's text and arrow keep clear of the frame's outer line only, and of each
// other by one.
constexpr int kTextLeft = 1;
constexpr int kGap = 1;
constexpr int kArrowWidth = 5;
constexpr int kArrowRight = 1;

}  // namespace

Backdrop::Backdrop(QWidget* parent) : QWidget(parent) { fitPalette(); }

bool Backdrop::event(QEvent* event) {
    // A new application palette reaches a child as a change of its own palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        fitPalette();
    if (event->type() == QEvent::ToolTip) {
        const QWidget* over = childAt(static_cast<QHelpEvent*>(event)->pos());
        if (over && over->focusPolicy() != Qt::NoFocus) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QWidget::event(event);
}

void Backdrop::fitPalette() {
    if (fitting_) return;
    const QScopedValueRollback<bool> fitting(fitting_, true);
    // Styles draw a field's frame a little darker than the window colour; from a dark one that
    // is black on black.
    const QPalette application = QApplication::palette();
    if (application.color(QPalette::Window).lightness() >= kDarkWindow) {
        setPalette(QPalette());
        return;
    }
    QPalette lighter;
    lighter.setColor(QPalette::Window, kFrameWindow);
    setPalette(lighter);
}

void Backdrop::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

void HealthBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const int span = maximum() - minimum();
    if (span <= 0 || value() <= minimum()) return;
    const int filled = int(qint64(width()) * (value() - minimum()) / span);
    painter.fillRect(QRect(0, 0, filled, height()), kBarColour);
}

EntryList::EntryList(QWidget* parent) : QComboBox(parent) {
    // The focus comes by a click or the Tab key, never by the wheel.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
}

void EntryList::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void EntryList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);

    QStyleOptionButton face;
    face.QStyleOption::operator=(option);
    face.state = option.state & (QStyle::State_Enabled | QStyle::State_HasFocus |
                                 QStyle::State_MouseOver | QStyle::State_KeyboardFocusChange);
    if (option.state & QStyle::State_On) {
        face.state |= QStyle::State_Sunken;
        face.state &= ~QStyle::State_MouseOver;
    }
    painter.drawPrimitive(QStyle::PE_PanelButtonCommand, face);

    // The arrow in whole pixels: rows of 5, 3 and 1, which stay sharp at this size.
    const int arrowLeft = width() - kArrowRight - kArrowWidth;
    const int arrowTop = (height() - (kArrowWidth + 1) / 2) / 2;
    QColor arrowColour = palette().color(QPalette::ButtonText);
    arrowColour.setAlpha(isEnabled() ? 200 : 100);
    for (int row = 0; 2 * row < kArrowWidth; ++row) {
        painter.fillRect(arrowLeft + row, arrowTop + row, kArrowWidth - 2 * row, 1, arrowColour);
    }

    const QRect field(kTextLeft, 0, arrowLeft - kGap - kTextLeft, height());
    painter.setClipRect(field);
    painter.drawItemText(field, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                         fittingPart(currentText(), field.width()), QPalette::ButtonText);
}

QString EntryList::fittingPart(const QString& text, int width) const {
    const QFontMetrics metrics = fontMetrics();
    if (metrics.tightBoundingRect(text).right() < width) return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        if (metrics.tightBoundingRect(text.left(end)).right() >= width) break;
        fits = end;
    }
    return text.left(fits);
}

}  // namespace duskvale
