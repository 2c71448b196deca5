// SPDX-License-Identifier: GPL-3.0-or-later
// A factory that Qt asks before its own for each widget's accessible interface: for an
// EntryList it gives one that answers from the list itself, its name and description as set on
// the widget, its value and text the current entry, and the open list as its one child.
#include "accessiblelist.h"

#include "paintedcontrols.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace duskvale {

namespace {

class AccessibleList final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleList(EntryList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return list()->currentText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            list()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // The current entry, as read-only text.
    QString text(int start, int end) const override {
        return entry().mid(start, end < 0 ? -1 : end - start);
    }
    int characterCount() const override { return int(entry().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    EntryList* list() const { return static_cast<EntryList*>(widget()); }
    QString entry() const { return list()->currentText(); }
};

QAccessibleInterface* ListFactory(const QString& className, QObject* object) {
    // EntryList declares no meta-object of its own, so Qt names it by its base.
    if (className != u"QComboBox") return nullptr;
    auto* list = dynamic_cast<EntryList*>(object);
    return list ? new AccessibleList(list) : nullptr;
}

}  // namespace

void InstallAccessibleLists() {
    static const bool installed = [] {
        QAccessible::installFactory(ListFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace duskvale
