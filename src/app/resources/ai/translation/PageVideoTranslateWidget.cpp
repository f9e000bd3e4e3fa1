/*
 * Runs the two-step video translation wizard and ties it to its results tab. The first press of
 * the process button checks the file and the login, passes the path and languages to the second
 * step and starts recognition there. The second press submits the task, asks the page to show the
 * results and puts the wizard back on its first step. The second step's transferTask signal is
 * relayed through the wizard to the results list, so those two need not know each other.
 */
#include "resources/ai/translation/PageVideoTranslateWidget.h"

#include "resources/ai/GenSubtitleTask.h"

#include "Audio/U7AudioContext.h"
#include "kit/Prompts.h"
#include "resources/ai/translation/VideoTransResultWidget.h"
#include "resources/ai/translation/VideoTransSubGenSubtitlePage.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QFileInfo>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
// 500 * 1,048,576 = 524,288,000 bytes. The check uses >=, so a file of exactly this size is
// refused too.
constexpr qint64 kLargestFile = 500 * kMegabyte;

} // namespace

PageVideoTransSubWidget::PageVideoTransSubWidget(QWidget* parent) : TranslationWizardBase(parent)
{
    // The argument builds the stack that ShowFirstStep switches, so this call has to come first.
    SetupUI(SetupContentUI(), tr("下一步"), tr("上一步"));
    ShowFirstStep();
    connect(ProcessButton(), &QPushButton::clicked, this, &PageVideoTransSubWidget::onProcess);
    connect(SecondProcessButton(), &QPushButton::clicked, this, &PageVideoTransSubWidget::onSecondProcess);
}

QWidget* PageVideoTransSubWidget::SetupContentUI()
{
    m_generate = new VideoTransSubGenSubtitlePage;
    connect(m_generate, &VideoTransSubGenSubtitlePage::transferTask, this, &PageVideoTransSubWidget::transferTask);
    return MakeSteps(m_generate);
}

void PageVideoTransSubWidget::retranslateUi()
{
    // The base class renews only the first step and the buttons.
    m_generate->retranslateUi();
    TranslationWizardBase::retranslateUi();
}

bool PageVideoTransSubWidget::checkVideoFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        Prompts::Warning(this, tr("文件错误"), tr("文件不存在或不是有效文件"));
        return false;
    }
    if (file.size() >= kLargestFile) {
        const QString megabytes = QString::number(static_cast<double>(file.size()) / kMegabyte, 'f', 2);
        Prompts::Warning(this, tr("文件过大"), tr("视频文件大小不能超过500MB。当前文件大小：%1MB").arg(megabytes));
        return false;
    }
    if (U7AudioContext audio; !audio.Initialize(path)) {
        Prompts::Warning(this, tr("缺少音频"), tr("视频文件必须包含音频轨道。请选择包含音频的视频文件。"));
        return false;
    }
    return true;
}

void PageVideoTransSubWidget::onProcess()
{
    if (OnFirstStep()) {
        const QString path = ChosenVideo();
        // The order matters: the login is asked for only once the file has passed, and ChosenVideo
        // has already told the user about an empty path.
        if (path.isEmpty() || !checkVideoFile(path) ||
            U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty())
            return;
        // Fills m_sourceLang and m_targetLang, which the names and StartGenSubtitle below read.
        TakeLanguages();
        m_generate->SetVideoFile(path);
        // "kor" is the code that the cloud takes for Korean, which the label shows as "韩文".
        m_generate->SetTranslateLang(SourceName(), TargetName());
        m_generate->StartGenSubtitle(path, m_sourceLang, m_targetLang);
        ShowSecondStep();
        return;
    }
    // The token is asked for again on this step. If it is empty or SubmitTask returns false, the
    // wizard stays where it is.
    if (U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty() || !m_generate->SubmitTask())
        return;
    Q_EMIT switchToResult();
    ShowFirstStep();
}

void PageVideoTransSubWidget::onSecondProcess()
{
    // On the first step, or when the user declines, this is false and the task runs on.
    if (ConfirmBack())
        m_generate->StopTask();
}

PageVideoTranslateWidget::PageVideoTranslateWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_wizard(new PageVideoTransSubWidget), m_results(new VideoTransResultWidget)
{
    // The order of these two calls matches the indices 0 and 1 in retranslateSubPageTitles.
    AddSubPage(tr("视频翻译"), m_wizard);
    AddSubPage(tr("生成结果"), m_results);
    connect(m_wizard, &PageVideoTransSubWidget::switchToResult, this, &PageVideoTranslateWidget::onSwitchToResult);
    connect(m_wizard, &PageVideoTransSubWidget::transferTask, m_results, &VideoTransResultWidget::onTransferTask);
}

void PageVideoTranslateWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("视频翻译"));
    setSubPageTitle(1, tr("生成结果"));
}

void PageVideoTranslateWidget::onSwitchToResult()
{
    SwitchToSubPage(m_results);
}
