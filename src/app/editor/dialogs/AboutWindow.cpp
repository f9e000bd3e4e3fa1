/*
 * Builds a fixed-size about box: logo, version and channel, then links to the agreements if the
 * deployment names a web site. The constructor does the layout and gets each link's HTML from one
 * helper, which picks the page by UI language.
 */
#include "editor/dialogs/AboutWindow.h"

#include "api/Deployment.h"
#include "editor/EditorServices.h"
#include "kit/Labels.h"
#include "shell/AppIdentity.h"

#include <QBoxLayout>

namespace {

// With a UI language of 0 both links lead to the same page; otherwise `privacyPolicy` picks one of
// two. The address is escaped for the attribute, while `text` goes in as it is and so must be
// valid HTML.
QString AgreementLink(const QString& site, bool privacyPolicy, const QString& text)
{
    const char* englishPage = privacyPolicy ? "/sorne_private.html" : "/sorne_user.html";
    const QString address = site + (editor::Controller().GetUiLanguage() ? englishPage : "/veldraai_user.html");
    return QString(R"(<a href="%1" style="color: %2">%3</a>)")
        .arg(address.toHtmlEscaped(), Theme::kAccentText.name(), text);
}

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : DialogBase(parent)
{
    setFixedSize(539, 409);
    auto* logo = new QLabel(this);
    logo->setPixmap(
        QPixmap(AppIdentity::IsCormy() ? Theme::Icon("homePage/VeldraCormy.png") : Theme::Icon("homePage/veldra.png")));
    QLabel* version = MakeLabel(
        tr("版本: ") + AppIdentity::kVersion + '\n' + tr("CHANNEL_ID: ") + AppIdentity::kChannel, this, "@softText");
    version->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 24);
    layout->setSpacing(14);
    layout->addLayout(MakeTitleRow(tr("关于Veldra")));
    layout->addStretch();
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(version);
    if (const QString site = deployment::Value(deployment::Setting::WebBase); !site.isEmpty()) {
        // Both links go in through one arg call, so a percent sign inside the first is not taken
        // for a place marker.
        auto* links = new QLabel(
            tr("%1、%2 和 账号规则")
                .arg(AgreementLink(site, false, tr("用户协议")), AgreementLink(site, true, tr("个人信息保护政策"))),
            this);
        links->setTextFormat(Qt::RichText);
        links->setOpenExternalLinks(true);
        layout->addWidget(links, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}
