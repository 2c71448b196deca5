// SPDX-License-Identifier: GPL-3.0-or-later
// The locale's languages are taken in the user's order until one is English, the texts' own, or
// has a translation; the translations are built into the program (under :/i18n), Qt's come from
// the system's Qt, where it has them in the same language.
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace duskvale {

Translations::Translations(const QLocale& locale) {
    if (locale.language() == QLocale::C) return;
    for (QString language : locale.uiLanguages()) {
        if (language == u"C" || language == u"en" || language.startsWith(u"en-")) return;
        language.replace(u'-', u'_');
        auto own = std::make_unique<QTranslator>();
        if (!own->load(QStringLiteral("duskvale-editor_") + language, QStringLiteral(":/i18n")))
            continue;
        QCoreApplication::installTranslator(own.get());
        own_ = std::move(own);
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + language,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            qt_ = std::move(qt);
        }
        return;
    }
}

Translations::~Translations() {
    if (qt_) QCoreApplication::removeTranslator(qt_.get());
    if (own_) QCoreApplication::removeTranslator(own_.get());
}

QString Translations::language() const { return own_ ? own_->language() : QStringLiteral("en"); }

QString FieldText(std::string_view text) {
    // The field map's texts are literals, and so end in a NUL.
    return QCoreApplication::translate("FieldMap", text.data());
}

}  // namespace duskvale
