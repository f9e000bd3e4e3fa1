/*
 * Maps language names shown to the user to codes and back through one constant table. Both name
 * lookups go through CodeOf, while codes are matched against the two code columns directly. Names
 * are translated anew at each call, so they follow the translator installed at that moment.
 */
#include "foundation/U7LanguageUtil.h"

#include <QCoreApplication>

namespace U7LanguageUtil {
namespace {

struct Language {
    const char* name;
    const char* code;
    const char* translationCode;

    QString DisplayName() const { return QCoreApplication::translate("U7LanguageUtil", name); }
};

constexpr Language kLanguages[] = {
    {QT_TRANSLATE_NOOP("U7LanguageUtil", "英文"), "en", "en"},
    {QT_TRANSLATE_NOOP("U7LanguageUtil", "中文"), "zh", "zh"},
    {QT_TRANSLATE_NOOP("U7LanguageUtil", "日文"), "jp", "jp"},
    {QT_TRANSLATE_NOOP("U7LanguageUtil", "韩文"), "ko", "kor"},
};

// The member pointer `code` picks the column to return: for the Korean row, &Language::code gives
// "ko" and &Language::translationCode gives "kor". The first matching row wins.
QString CodeOf(const QString& name, const char* Language::*code)
{
    for (const Language& language : kLanguages) {
        if (name == language.name || name == language.DisplayName())
            return language.*code;
    }
    return {};
}

} // namespace

QList<QString> GetSupportedTranslationLang()
{
    QList<QString> names;
    for (const Language& language : kLanguages)
        names << language.DisplayName();
    return names;
}

QString DisplayNameToLang(const QString& name)
{
    return CodeOf(name, &Language::code);
}

QString DisplayNameToTranlationLang(const QString& name)
{
    return CodeOf(name, &Language::translationCode);
}

QString LangToDisplayName(const QString& code)
{
    // The cloud's translation code for Korean, "kor", differs from the language's own, "ko".
    for (const Language& language : kLanguages) {
        if (code == language.code || code == language.translationCode)
            return language.DisplayName();
    }
    return {};
}

} // namespace U7LanguageUtil
