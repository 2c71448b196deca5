// SPDX-License-Identifier: GPL-3.0-or-later
// LazyIconStyle is the application's style as the platform chose it, but for the pictures that
// every menu bar and tool bar asks for when it is made: the icons of their extension buttons,
// which show only when the bar is too narrow for its items. The style hands out such an icon
// unread, and reads the picture from the style it wraps when the icon is first drawn or measured.
#pragma once

#include <QProxyStyle>

namespace duskvale {

class LazyIconStyle final : public QProxyStyle {
public:
    // Wraps a new instance of the style that `key` names (QStyle::name()).
    explicit LazyIconStyle(const QString& key);
    // Wraps this style, which it then owns.
    explicit LazyIconStyle(QStyle* wrapped);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The wrapped style's own icon, read now.
    QIcon readIcon(StandardPixmap which, const QWidget* widget) const;

private:
    mutable bool reading_ = false;
};

}  // namespace duskvale
