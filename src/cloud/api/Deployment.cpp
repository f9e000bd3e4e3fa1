#include "api/Deployment.h"

#include "transport/U7HttpCallUtil.h"

#include "DeploymentDefaults.h"

#include <QDebug>
#include <QHostAddress>
#include <QUrl>

#include <algorithm>
#include <array>
#include <mutex>

namespace deployment {
namespace {

/// A folder base may also be a local folder as a `file:` address, as Qt's network access reads it.
enum class Form { Text, Base, FolderBase };

struct Row {
    Setting setting;
    const char* name;
    const char* buildDefault;
    Form form;
};

constexpr Row kRows[] = {
    {Setting::ApiBase, "U7_API_BASE", U7_API_BASE, Form::Base},
    {Setting::ModelBase, "U7_MODEL_BASE", U7_MODEL_BASE, Form::FolderBase},
    {Setting::TextBase, "U7_TEXT_BASE", U7_TEXT_BASE, Form::Base},
    {Setting::TextSilenceSeconds, "U7_TEXT_SILENCE_SECONDS", U7_TEXT_SILENCE_SECONDS, Form::Text},
    {Setting::StyleTransferBase, "U7_STYLE_TRANSFER_BASE", U7_STYLE_TRANSFER_BASE, Form::Base},
    {Setting::AnalysisBase, "U7_ANALYSIS_BASE", U7_ANALYSIS_BASE, Form::Base},
    {Setting::OutsideVideoBase, "U7_OUTSIDE_VIDEO_BASE", U7_OUTSIDE_VIDEO_BASE, Form::Base},
    {Setting::OutsideVideoModel, "U7_OUTSIDE_VIDEO_MODEL", U7_OUTSIDE_VIDEO_MODEL, Form::Text},
    {Setting::ChatBase, "U7_CHAT_BASE", U7_CHAT_BASE, Form::Base},
    {Setting::ChatModel, "U7_CHAT_MODEL", U7_CHAT_MODEL, Form::Text},
    {Setting::DocsBase, "U7_DOCS_BASE", U7_DOCS_BASE, Form::Base},
    {Setting::WebBase, "U7_WEB_BASE", U7_WEB_BASE, Form::Base},
    {Setting::AgreementUrl, "U7_AGREEMENT_URL", U7_AGREEMENT_URL, Form::Text},
    {Setting::SupportEmail, "U7_SUPPORT_EMAIL", U7_SUPPORT_EMAIL, Form::Text},
    {Setting::SupportPhone, "U7_SUPPORT_PHONE", U7_SUPPORT_PHONE, Form::Text},
    {Setting::ProductVideoLengths, "U7_PRODUCT_VIDEO_LENGTHS", U7_PRODUCT_VIDEO_LENGTHS, Form::Text},
    {Setting::UiLanguage, "U7_UI_LANGUAGE", U7_UI_LANGUAGE, Form::Text},
};

const Row& RowOf(Setting setting)
{
    return *std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& row) { return row.setting == setting; });
}

/// Tokens and passwords travel to these addresses, so they may leave the machine only encrypted.
bool IsSafeBase(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const bool loopback = url.host() == u"localhost" || QHostAddress(url.host()).isLoopback();
    return url.scheme() == u"https" || (url.scheme() == u"http" && loopback);
}

/// Only files are read from a folder base, and nothing is sent to it.
bool IsLocalFolder(const QUrl& url)
{
    return url.isValid() && url.isLocalFile() && url.host().isEmpty() && url.path().startsWith(u'/');
}

void WarnOnceOfUnsafeBase(const Row& row)
{
    static std::array<std::once_flag, std::size(kRows)> warned;
    std::call_once(warned[&row - kRows], [&] {
        qWarning("DeploymentSettings: %s is ignored: it must be https://, or http:// on loopback%s", row.name,
                 row.form == Form::FolderBase ? ", or a local file: folder" : "");
    });
}

} // namespace

QString Value(Setting setting)
{
    const Row& row = RowOf(setting);
    QString value = qEnvironmentVariable(row.name, QString::fromUtf8(row.buildDefault)).trimmed();
    if (row.form == Form::Text || value.isEmpty())
        return value;
    // A folder's name may hold spaces, which an address would have encoded.
    if (!IsSafeBase(QUrl(value, QUrl::StrictMode)) &&
        !(row.form == Form::FolderBase && IsLocalFolder(QUrl(value, QUrl::TolerantMode)))) {
        WarnOnceOfUnsafeBase(row);
        return {};
    }
    while (value.endsWith(u'/'))
        value.chop(1);
    return value;
}

const char* Name(Setting setting)
{
    return RowOf(setting).name;
}

} // namespace deployment

namespace cloud {

QString ApiBase()
{
    return deployment::Value(deployment::Setting::ApiBase);
}

QString ModelBase()
{
    return deployment::Value(deployment::Setting::ModelBase);
}

bool IsCommerceEdition()
{
    return sVeldraBranchCode == "EC";
}

} // namespace cloud
