// SPDX-License-Identifier: GPL-3.0-or-later
// An extension button's icon comes out of standardIcon as a deferred engine that keeps only the
// style, the kind of icon and the widget it was asked for; its first paint, size or pixmap asks
// the wrapped style for the real icon, and every later call goes to that.
#include "lazyiconstyle.h"

#include <QIconEngine>
#include <QPointer>
#include <QWidget>

namespace duskvale {

namespace {

class DeferredIcon final : public QIconEngine {
public:
    DeferredIcon(const LazyIconStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(const_cast<LazyIconStyle*>(style)),
          widget_(const_cast<QWidget*>(widget)),
          which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        picture().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return picture().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return picture().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return picture().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return picture().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon& picture() {
        if (!read_) {
            read_ = true;
            if (style_) picture_ = style_->readIcon(which_, widget_);
        }
        return picture_;
    }

    QPointer<LazyIconStyle> style_;
    QPointer<QWidget> widget_;
    QStyle::StandardPixmap which_;
    bool read_ = false;
    QIcon picture_;
};

}  // namespace

LazyIconStyle::LazyIconStyle(const QString& key) : QProxyStyle(key) {}

LazyIconStyle::LazyIconStyle(QStyle* wrapped) : QProxyStyle(wrapped) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                  const QWidget* widget) const {
    const bool extension =
        which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton;
    if (!extension || option || reading_) return QProxyStyle::standardIcon(which, option, widget);
    return QIcon(new DeferredIcon(this, which, widget));
}

QIcon LazyIconStyle::readIcon(StandardPixmap which, const QWidget* widget) const {
    reading_ = true;
    QIcon icon = QProxyStyle::standardIcon(which, nullptr, widget);
    reading_ = false;
    return icon;
}

}  // namespace duskvale
