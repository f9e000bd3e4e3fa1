#include "resources/ai/translation/PageVideoTranslateWidget.h"

#include "resources/ai/GenSubtitleTask.h"

#include "Audio/U7AudioContext.h"
#include "foundation/U7LanguageUtil.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/translation/VideoTransResultWidget.h"
#include "resources/ai/translation/VideoTransSteps.h"
#include "resources/ai/translation/VideoTransSubGenSubtitlePage.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QFileInfo>
#include <QStackedWidget>

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kLargestFile = 500 * kMegabyte;
const char kStackStyle[] = "QStackedWidget { background: @panel; border-radius: 10px; }";

enum Step { Choose, Recognise };

} // namespace

PageVideoTransSubWidget::PageVideoTransSubWidget(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    SetupUI(SetupContentUI(), tr("下一步"), tr("上一步"));
    ShowFirstStep();
    connect(ProcessButton(), &QPushButton::clicked, this, &PageVideoTransSubWidget::onProcess);
    connect(SecondProcessButton(), &QPushButton::clicked, this, &PageVideoTransSubWidget::onSecondProcess);
}

QWidget* PageVideoTransSubWidget::SetupContentUI()
{
    m_stack = new QStackedWidget;
    Theme::SetStyle(m_stack, kStackStyle);
    m_init = new VideoTransSubInitPage(m_stack);
    m_generate = new VideoTransSubGenSubtitlePage(m_stack);
    m_stack->addWidget(m_init);
    m_stack->addWidget(m_generate);
    connect(m_generate, &VideoTransSubGenSubtitlePage::transferTask, this, &PageVideoTransSubWidget::transferTask);
    return m_stack;
}

void PageVideoTransSubWidget::retranslateUi()
{
    m_init->retranslateUi();
    m_generate->retranslateUi();
    if (ProcessButton())
        ProcessButton()->setText(m_stack->currentIndex() == Choose ? tr("下一步") : tr("开始生成"));
    if (SecondProcessButton())
        SecondProcessButton()->setText(tr("上一步"));
}

void PageVideoTransSubWidget::ShowFirstStep()
{
    m_stack->setCurrentIndex(Choose);
    SecondProcessButton()->hide();
    ProcessButton()->setText(tr("下一步"));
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
    if (m_stack->currentIndex() == Choose) {
        const QString path = m_init->GetVideoFile();
        if (path.isEmpty()) {
            Prompts::Information(this, tr("缺少视频文件"), tr("请上传视频文件"));
            return;
        }
        if (!checkVideoFile(path) || U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty())
            return;
        m_init->GetLanguage(m_sourceLang, m_targetLang);
        m_generate->SetVideoFile(path);
        // "kor" is the code that the cloud takes for Korean, which the label shows as "韩文".
        m_generate->SetTranslateLang(U7LanguageUtil::LangToDisplayName(m_sourceLang),
                                     U7LanguageUtil::LangToDisplayName(m_targetLang));
        m_generate->StartGenSubtitle(path, m_sourceLang, m_targetLang);
        m_stack->setCurrentIndex(Recognise);
        ProcessButton()->setText(tr("开始生成"));
        SecondProcessButton()->show();
        SecondProcessButton()->setEnabled(true);
        return;
    }
    if (U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty() || !m_generate->SubmitTask())
        return;
    Q_EMIT switchToResult();
    ShowFirstStep();
}

void PageVideoTransSubWidget::onSecondProcess()
{
    if (m_stack->currentIndex() != Recognise)
        return;
    auto* dialog = new VideoTransConfirmBackDialog(this);
    if (dialog->exec() != QDialog::Accepted)
        return;
    ShowFirstStep();
    m_generate->StopTask();
}

PageVideoTranslateWidget::PageVideoTranslateWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_wizard(new PageVideoTransSubWidget), m_results(new VideoTransResultWidget)
{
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
