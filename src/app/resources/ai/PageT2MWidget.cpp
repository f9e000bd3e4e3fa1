/*
 * Builds the music page, where one form serves two modes: a song with lyrics, or instrumental
 * music. The segment button picks the mode and the visible sub-form, and Process reads that
 * sub-form, checks it and passes a closure to the list of results, which makes the cloud call.
 * PageT2MWidget creates the form and the list, connects them through SubmitThrough and turns to
 * the list when the form emits switchToResult.
 */
#include "resources/ai/PageT2MWidget.h"

#include "kit/Prompts.h"
#include "resources/ai/AiTextToAudioResultWidget.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/PropertyPageId.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7SegmentControlButton.h"

#include <QStackedWidget>

namespace {

/// Each submission asks for this many pieces.
constexpr int kPiecesPerJob = 2;

} // namespace

PageT2MSubWidget::PageT2MSubWidget(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::Audio_AIMusicGen, parent),
      m_songForm(new PageAIMusicGenLyrics),
      m_instrumentalForm(new PageAIMusicGenBGM)
{
    // The sub-forms are created in the initializer list because SetupContentUI hands them to
    // setupUi here.
    SetupUI(SetupContentUI(), tr("开始生成"));
    ui.segmentBtn->setButtonsText({tr("人声歌曲"), tr("纯音乐")});
    // Mirrors the song form's lyrics switch, so that Process knows whether lyrics are required.
    connect(m_songForm, &PageAIMusicGenLyrics::lyricsEnabled, this,
            [this](bool enabled) { m_lyricsEnabled = enabled; });
    connect(ui.segmentBtn, &U7SegmentControlButton::buttonClicked, this, &PageT2MSubWidget::onSegmentBtnClicked);
    connect(ProcessButton(), &QPushButton::clicked, this, &PageT2MSubWidget::Process);
}

QWidget* PageT2MSubWidget::SetupContentUI()
{
    // A repeated call returns the existing content instead of placing the same sub-forms in a
    // second widget.
    if (ui.stackedWidget)
        return ui.stackedWidget->parentWidget();
    auto* content = new QWidget;
    ui.setupUi(content, m_songForm, m_instrumentalForm);
    return content;
}

void PageT2MSubWidget::retranslateUi()
{
    ui.segmentBtn->setButtonsText({tr("人声歌曲"), tr("纯音乐")});
    ProcessButton()->setText(tr("开始生成"));
    m_songForm->retranslateUi();
    m_instrumentalForm->retranslateUi();
}

// The index is both the mode and the stack page: 0 is the song, 1 the instrumental. Other values
// change nothing.
void PageT2MSubWidget::onSegmentBtnClicked(int index)
{
    if (index != 0 && index != 1)
        return;
    m_songMode = index == 0;
    ui.stackedWidget->setCurrentIndex(index);
}

void PageT2MSubWidget::Process()
{
    const QString prompt = m_songMode ? m_songForm->getPromptText() : m_instrumentalForm->getPromptText();
    if (prompt.trimmed().isEmpty()) {
        Prompts::Information(this, tr("提示词为空"), tr("请填写描述生成歌曲的提示词"));
        return;
    }
    const QString lyrics = m_songMode ? m_songForm->getLyricsText() : QString();
    // Lyrics are required only for a song with custom lyrics on.
    if (m_songMode && m_lyricsEnabled && lyrics.trimmed().isEmpty()) {
        Prompts::Information(this, tr("歌词为空"), tr("请填写生成歌曲的歌词"));
        return;
    }
    // Asked last, so an incomplete form never reaches the gate. If the button's parent is of
    // another type, the cast gives null and the submission goes ahead.
    auto* gate = qobject_cast<ProcessButtonWidget*>(ProcessButton()->parentWidget());
    if (gate && !gate->checkProcessBtnClicked())
        return;
    Q_EMIT switchToResult();
    UsageStatisticsUtil::GetInstance().submitUseData("PageT2MSubWidget::ProcessButton:@Clicked");
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserTokenWithTryLogin(nullptr);
    if (!m_results)
        return;
    // The lyrics field is sent as it stands even with custom lyrics off; instrumental music has none.
    m_results->Submit([app, token, prompt, lyrics, custom = m_songMode && m_lyricsEnabled, instrumental = !m_songMode,
                       style = m_songMode ? m_songForm->getStyle() : m_instrumentalForm->getStyle()] {
        // With instrumental music the values are custom false, instrumental true and empty lyrics,
        // even while m_lyricsEnabled is still true from the song form.
        app->submitSunoAPI(token, kPiecesPerJob, prompt, lyrics, custom, instrumental, style);
    });
}

void PageT2MSubWidget::SubmitThrough(GenerationResultWidget* results)
{
    m_results = results;
}

PageT2MWidget::PageT2MWidget(QWidget* parent)
    : PageAIWidgetBase(parent), m_form(new PageT2MSubWidget), m_results(new AiTextToAudioResultWidget)
{
    AddSubPage(tr("AI音乐"), m_form);
    // Form first, list second: retranslateSubPageTitles relies on these positions.
    AddSubPage(tr("生成结果"), m_results);
    m_form->SubmitThrough(m_results);
    connect(m_form, &PageT2MSubWidget::switchToResult, this, &PageT2MWidget::onSwitchToResult);
}

// The list is cleared here, before the base class destructors delete child widgets.
PageT2MWidget::~PageT2MWidget()
{
    m_results->ClearResult();
}

void PageT2MWidget::onSwitchToResult()
{
    SwitchToSubPage(m_results);
}

void PageT2MWidget::retranslateSubPageTitles()
{
    setSubPageTitle(0, tr("AI音乐"));
    setSubPageTitle(1, tr("生成结果"));
}
