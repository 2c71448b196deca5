// SPDX-License-Identifier: GPL-3.0-or-later
// Translations installs the editor's translation into the language of a locale, with Qt's own
// for its dialogs, buttons and menus, for as long as it lives. The editor's texts are written in
// English: for an English or C locale nothing is loaded, nor looked for.
#pragma once

#include <QLocale>

#include <QString>

#include <memory>
#include <string_view>

class QTranslator;

namespace duskvale {

class Translations {
public:
    // The system's locale unless told otherwise.
    explicit Translations(const QLocale& locale = QLocale());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The language the editor speaks: "en", or that of the translation installed.
    QString language() const;

private:
    std::unique_ptr<QTranslator> own_;
    std::unique_ptr<QTranslator> qt_;
};

// A caption, name or list entry of the field map, in the editor's language.
QString FieldText(std::string_view text);

}  // namespace duskvale
