#pragma once

#include <QList>
#include <QString>

/// The languages that video translation offers. Names are given in the interface language and accepted in that or in
/// Chinese; anything unknown maps to an empty text.
namespace U7LanguageUtil {

QList<QString> GetSupportedTranslationLang();
QString DisplayNameToLang(const QString& name);
/// The code that the text translation service expects.
QString DisplayNameToTranlationLang(const QString& name);
QString LangToDisplayName(const QString& code);

} // namespace U7LanguageUtil
