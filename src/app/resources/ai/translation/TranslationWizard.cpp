/*
 * Gives the translation wizards their common frame: a stack of two pages, the buttons worded to
 * suit the page showing, and the head of the second page. The stack's current index is the only
 * record of the step, so MakeSteps has to run before any method that reads or changes it.
 * Languages are held as codes, copied from the first page by TakeLanguages and turned into display
 * names on request. Going back passes through ConfirmBack, whose result tells the subclass whether
 * to stop its work.
 */
#include "resources/ai/translation/TranslationWizard.h"

#include "foundation/U7LanguageUtil.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "media/U7videoUtility.h"
#include "resources/ai/translation/VideoTransSteps.h"
#include "shell/controls/ImageWidget.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <algorithm>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char kStackStyle[] = "QStackedWidget { background: @panel; border-radius: 10px; }";
const char kCardStyle[] = "#widget_single { background: @field; border-radius: 6px; }";
const char kPromptStyle[] = "font-size: 10px; color: @text; background: @well; border-radius: 4px;";

/// Ends short of the proofreading button, whose row the prompt overlaps.
constexpr int kPromptWidth = 202;
constexpr int kPromptMinHeight = 32;

// Indices into the stack, so they must match the order in which MakeSteps adds the pages.
enum Step { First, Second };

QLabel* Named(QLabel* label, const char* name, int height)
{
    label->setObjectName(name);
    label->setFixedHeight(height);
    return label;
}

} // namespace

TranslationVideoHead::TranslationVideoHead(QWidget* step)
    : title(Named(MakeLabel({}, step, "@dimText", 12), "label_subtitle", 16)),
      calibrate(new QPushButton(step)),
      thumbnail(new ImageWidget),
      name(Named(MakeLabel({}, step, "@text", 12), "label_single_filename", 17)),
      languages(Named(MakeLabel({}, step, "@text", 12), "label_trans", 14)),
      prompt(new QLabel(step)),
      column(new QVBoxLayout(step))
{
    calibrate->setObjectName("calibSubtitleBtn");
    calibrate->setFixedSize(66, 26);
    auto* card = new QWidget(step);
    card->setObjectName("widget_single");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setFixedHeight(80);
    Theme::SetStyle(card, kCardStyle);
    // Made without a parent in the initialiser list, where the card did not exist yet; from here
    // the card owns it.
    thumbnail->setParent(card);
    thumbnail->setObjectName("single_image_widget");
    thumbnail->setFixedSize(130, 80);
    prompt->setObjectName("promptLabel");
    // The words of some languages take two lines or more of this width.
    prompt->setFixedSize(kPromptWidth, kPromptMinHeight);
    prompt->setWordWrap(true);
    prompt->setContentsMargins(6, 2, 6, 2);
    prompt->setAlignment(Qt::AlignCenter);
    // No layout holds the prompt, so it keeps this place in the step: x from 80 to 282, starting
    // at y = 25.
    prompt->move(80, 25);
    Theme::SetStyle(prompt, kPromptStyle);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(calibrate);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(0, 0, 8, 0);
    cardRow->addWidget(thumbnail);
    auto* texts = new QVBoxLayout;
    texts->addStretch(1);
    texts->addWidget(name);
    texts->addWidget(languages);
    texts->addStretch(1);
    cardRow->addLayout(texts, 1);

    column->setContentsMargins(12, 12, 12, 12);
    // The title row and the card go in first, so rows that the step adds to the column later land
    // below them.
    column->addLayout(titleRow);
    column->addWidget(card);
}

void TranslationVideoHead::SetVideoFile(const QString& path)
{
    std::int64_t durationMs = 0;
    QImage frame;
    // The duration comes with the frame and is not used here. The file name is set whether or not
    // a frame could be read.
    if (U7videoUtility::GetFrameData(path, durationMs, frame))
        thumbnail->SetImage(frame);
    name->setText(QFileInfo(path).fileName());
}

void TranslationVideoHead::SetTranslateLang(const QString& source, const QString& target)
{
    languages->setText(source + "->" + target);
}

void TranslationVideoHead::SetPrompt(const QString& text)
{
    prompt->setText(text);
    // Measured in the font of the prompt's style sheet.
    prompt->ensurePolished();
    // Text that needs 20 pixels keeps the minimum of 32; text that needs 48 makes the prompt 48
    // high.
    prompt->setFixedHeight(std::max(kPromptMinHeight, prompt->heightForWidth(kPromptWidth)));
}

TranslationWizardBase::TranslationWizardBase(QWidget* parent) : PropertyContentWidgetBase(parent) {}

// The stack has no parent yet and is returned for the caller to place. Adding the pages makes it
// their owner.
QStackedWidget* TranslationWizardBase::MakeSteps(QWidget* second)
{
    m_stack = new QStackedWidget;
    Theme::SetStyle(m_stack, kStackStyle);
    m_init = new VideoTransSubInitPage(m_stack);
    m_stack->addWidget(m_init);
    m_stack->addWidget(second);
    return m_stack;
}

void TranslationWizardBase::retranslateUi()
{
    m_init->retranslateUi();
    // The wording depends on the step, so a change of language on the second step keeps the text
    // for starting. Unlike the two Show methods, this one allows for buttons that do not exist.
    if (ProcessButton())
        ProcessButton()->setText(OnFirstStep() ? tr("下一步") : tr("开始生成"));
    if (SecondProcessButton())
        SecondProcessButton()->setText(tr("上一步"));
}

bool TranslationWizardBase::OnFirstStep() const
{
    return m_stack->currentIndex() == First;
}

void TranslationWizardBase::ShowFirstStep()
{
    // Uses the stack and both buttons untested, so it may be called only after MakeSteps and
    // SetupUI.
    m_stack->setCurrentIndex(First);
    SecondProcessButton()->hide();
    ProcessButton()->setText(tr("下一步"));
}

void TranslationWizardBase::ShowSecondStep()
{
    m_stack->setCurrentIndex(Second);
    ProcessButton()->setText(tr("开始生成"));
    SecondProcessButton()->show();
    // Enabled afresh on each entry, whatever state the button was left in.
    SecondProcessButton()->setEnabled(true);
}

QString TranslationWizardBase::ChosenVideo()
{
    const QString video = m_init->GetVideoFile();
    if (video.isEmpty())
        Prompts::Information(this, tr("缺少视频文件"), tr("请上传视频文件"));
    return video;
}

void TranslationWizardBase::TakeLanguages()
{
    // SourceName and TargetName read these copies, so a later choice on the first step shows only
    // after the next call.
    m_init->GetLanguage(m_sourceLang, m_targetLang);
}

QString TranslationWizardBase::SourceName() const
{
    return U7LanguageUtil::LangToDisplayName(m_sourceLang);
}

QString TranslationWizardBase::TargetName() const
{
    return U7LanguageUtil::LangToDisplayName(m_targetLang);
}

bool TranslationWizardBase::ConfirmBack()
{
    // There is nothing to go back from, so no question is asked and the caller stops nothing.
    if (OnFirstStep())
        return false;
    // The dialog deletes itself when it closes.
    auto* dialog = new VideoTransConfirmBackDialog(this);
    // Only the result of exec is used, because the dialog may not be touched once it has closed.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The first step is already showing when the caller gets true and ends the work of the second.
    ShowFirstStep();
    return true;
}
