#include "kit/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

constexpr auto kContext = "Veldra";

/// Looks every text up in the one context that the table is compiled into.
class SharedTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    /// A text with a disambiguation that the table has no row for takes the row of the text alone.
    QString translate(const char* /*context*/, const char* text, const char* disambiguation, int n) const override
    {
        return QTranslator::translate(kContext, text, disambiguation, n);
    }
};

} // namespace

void InstallTranslations(bool english)
{
    // Deleting a translator also removes it from the application.
    static QPointer<QObject> owner;
    delete owner;
    owner = new QObject(QCoreApplication::instance());

    auto* ours = new SharedTranslator(owner);
    if (ours->load(english ? ":/lang/resources/lang/en_EN.qm" : ":/lang/resources/lang/zh_CN.qm"))
        QCoreApplication::installTranslator(ours);
    auto* qt = new QTranslator(owner);
    if (!english && qt->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

QString Tr(const char* text, const char* disambiguation)
{
    return QCoreApplication::translate(kContext, text, disambiguation);
}
