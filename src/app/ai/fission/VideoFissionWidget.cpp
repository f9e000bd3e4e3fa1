/*
 * Holds three step pages and a records page in one stack and hands the data of each step to the
 * next. A page's signal unlocks the following step, shows it and starts its work there; the last
 * step's signal opens the records page and starts the video generation. Step buttons lead only to
 * steps that are enabled. Switching pages also restyles the buttons, so that the highlight matches
 * the page shown.
 */
#include "ai/fission/VideoFissionWidget.h"

#include "ai/fission/DocGenerateTabWidget.h"
#include "ai/fission/GenResultTabWidget.h"
#include "ai/fission/MaterialTabWidget.h"
#include "ai/fission/ParseDocTabWidget.h"
#include "home/HomeNavigation.h"
#include "kit/Theme.h"
#include "shell/Features.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by step, so the order has to match the step buttons and `m_stepTabs`. The macro only
// marks the texts for translation; `tr` looks them up when the buttons are built, under the same
// context name.
constexpr const char* kStepTexts[VideoFissionWidget::kSteps] = {
    QT_TRANSLATE_NOOP("VideoFissionWidget", "素材信息"), QT_TRANSLATE_NOOP("VideoFissionWidget", "视频解析与方案"),
    QT_TRANSLATE_NOOP("VideoFissionWidget", "分镜与生成")};

/// The look of one element, active or not, for the selector "#name".
QString StepButtonStyle(const QString& name, bool active)
{
    // The @ names are not stylesheet syntax, so these strings have to go through `Theme::SetStyle`
    // and not straight to `setStyleSheet`.
    return QStringLiteral("#%1 { background: %2; border: none; border-radius: 6px; } #%1:hover { background: %3; }")
        .arg(name, active ? "@accent" : "@panel", active ? "@accentHover" : "@field");
}

QString StepNumberStyle(const QString& name, bool active)
{
    // The radius of 12px is half the label's fixed size of 24, which makes the badge a circle.
    return active ? QStringLiteral("#%1 { border-radius: 12px; background: @text; color: @accent; font-size: 12px; "
                                   "font-weight: bold; }")
                        .arg(name)
                  : QStringLiteral("#%1 { border-radius: 12px; background: transparent; border: 1px solid rgba(255, "
                                   "255, 255, 0.2); color: rgba(255, 255, 255, 0.5); font-size: 12px; "
                                   "font-weight: bold; }")
                        .arg(name);
}

QString StepTextStyle(const QString& name, bool active)
{
    return QStringLiteral("#%1 { color: %2; font-size: 14px; background: transparent; }")
        .arg(name, active ? "@text" : "rgba(255, 255, 255, 0.5)");
}

} // namespace

VideoFissionWidget::VideoFissionWidget(QWidget* parent) : QWidget(parent)
{
    // Has to come first: the connections below use the pages and buttons it creates.
    SetupUI();
    connect(m_materialTab, &MaterialTabWidget::startAnalyzeClicked, this, &VideoFissionWidget::OnStartAnalyzeClicked);
    connect(m_parseDocTab, &ParseDocTabWidget::documentSelected, this, &VideoFissionWidget::OnDocumentSelected);
    connect(m_docGenerateTab, &DocGenerateTabWidget::generateFissionVideo, this, &VideoFissionWidget::OnGenerateVideo);
    connect(m_resultButton, &QPushButton::clicked, this, &VideoFissionWidget::ShowResults);
    for (int i = 0; i < kSteps; ++i)
        connect(m_stepButtons[i], &QPushButton::clicked, this, [this, i] { ShowStep(i); });
}

void VideoFissionWidget::SetupUI()
{
    setObjectName("VideoFissionWidget");
    // A QWidget subclass does not paint its stylesheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, R"(
        #VideoFissionWidget { background-color: @field; border-radius: 12px; }
        #widget { background-color: @panel; border: none; }
        #stepSeparator { color: rgba(255, 255, 255, 0.3); font-size: 14px; background: transparent; border: none;
                         padding: 0 8px; })");
    // Not placed in a layout of this widget; `resizeEvent` gives it its size.
    m_central = new QWidget(this);
    m_central->setObjectName("widget");
    m_central->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(m_central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(inner);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    SetupStepButtons(m_central, bar);
    inner->addLayout(bar);

    m_stack = new QStackedWidget(m_central);
    m_materialTab = new MaterialTabWidget(m_stack);
    m_parseDocTab = new ParseDocTabWidget(m_stack);
    m_docGenerateTab = new DocGenerateTabWidget(m_stack);
    m_genResultTab = new GenResultTabWidget(m_stack);
    m_stack->addWidget(m_materialTab);
    m_stack->addWidget(m_parseDocTab);
    m_stack->addWidget(m_docGenerateTab);
    m_stack->addWidget(m_genResultTab);
    // The records page is left out because it is not a step: it has no index and is reached
    // through `ShowResults`.
    m_stepTabs = {m_materialTab, m_parseDocTab, m_docGenerateTab};
    inner->addWidget(m_stack, 1);

    updateStepStyle(Material, true);
    updateStepStyle(ParseDoc, false);
    updateStepStyle(Storyboard, false);
    // A button's own size ignores the labels laid in it; they are measured in the fonts their styles give them.
    for (int i = 0; i < kSteps; ++i) {
        // Has to follow the `updateStepStyle` calls, which set the fonts. Polishing applies them
        // before the layout is measured. A hint of 168 widens the button to 168, while one of 110
        // leaves it at 140.
        m_stepNumbers[i]->ensurePolished();
        m_stepTexts[i]->ensurePolished();
        m_stepButtons[i]->setMinimumWidth(std::max(140, m_stepButtons[i]->layout()->sizeHint().width()));
    }
    m_stack->setCurrentWidget(m_materialTab);
}

void VideoFissionWidget::SetupStepButtons(QWidget* parent, QLayout* bar)
{
    // The cast is unchecked, so `bar` must be a QHBoxLayout; `addStretch` is not part of QLayout.
    auto* row = static_cast<QHBoxLayout*>(bar);
    for (int i = 0; i < kSteps; ++i) {
        auto* button = new QPushButton(parent);
        button->setObjectName(QStringLiteral("step_button_%1").arg(i));
        button->setMinimumSize(140, 36);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setCursor(Qt::PointingHandCursor);
        auto* content = new QHBoxLayout(button);
        content->setSpacing(8);
        content->setContentsMargins(8, 6, 8, 6);
        auto* number = new QLabel(QString::number(i + 1), button);
        number->setObjectName(QStringLiteral("step_number_%1").arg(i));
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        auto* text = new QLabel(tr(kStepTexts[i]), button);
        text->setObjectName(QStringLiteral("step_text_%1").arg(i));
        content->addWidget(number);
        content->addWidget(text);
        content->addStretch();
        m_stepButtons[i] = button;
        m_stepNumbers[i] = number;
        m_stepTexts[i] = text;
        row->addWidget(button);
        if (i + 1 < kSteps) {
            auto* separator = new QLabel(QStringLiteral(">"), parent);
            separator->setObjectName("stepSeparator");
            separator->setAlignment(Qt::AlignCenter);
            row->addWidget(separator);
        }
    }
    // Pushes the records button to the right end of the bar.
    row->addStretch();
    m_resultButton = new QPushButton(tr("生成记录"), parent);
    m_resultButton->setObjectName("result_button");
    m_resultButton->setMinimumSize(80, 36);
    m_resultButton->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_resultButton);
    StyleRecordButton(false);
}

// Builds the three stylesheets of one step anew for its state. Activating a step also takes the
// highlight off the records button, so the two are not lit together; deactivating leaves that
// button alone. An index out of range is ignored.
void VideoFissionWidget::updateStepStyle(int index, bool active)
{
    if (index < 0 || index >= kSteps)
        return;
    m_stepButtons[index]->setProperty("active", active);
    Theme::SetStyle(m_stepButtons[index], StepButtonStyle(m_stepButtons[index]->objectName(), active));
    Theme::SetStyle(m_stepNumbers[index], StepNumberStyle(m_stepNumbers[index]->objectName(), active));
    Theme::SetStyle(m_stepTexts[index], StepTextStyle(m_stepTexts[index]->objectName(), active));
    if (active)
        StyleRecordButton(false);
}

void VideoFissionWidget::StyleRecordButton(bool active)
{
    m_resultButton->setProperty("active", active);
    Theme::SetStyle(m_resultButton,
                    QStringLiteral("#result_button { background: %1; border-radius: 6px; color: %2; font-size: 12px; "
                                   "border: none; } #result_button:hover { background: %3; }")
                        .arg(active ? "@accent" : "@panel", active ? "@text" : "rgba(255, 255, 255, 0.5)",
                             active ? "@accentHover" : "@field"));
}

void VideoFissionWidget::ShowStep(int index)
{
    // A click on a locked step ends here and leaves both the page and the highlight as they were.
    if (!isStepEnabled(index) || !m_stepTabs[index])
        return;
    m_stack->setCurrentWidget(m_stepTabs[index]);
    for (int i = 0; i < kSteps; ++i)
        updateStepStyle(i, i == index);
}

void VideoFissionWidget::OnStartAnalyzeClicked(const QString& videoPath, const std::pair<quint64, quint64>& rangeMs,
                                               const FissionGoodsInfo& goods)
{
    if (!m_stack || !m_parseDocTab)
        return;
    // Unlocking comes before `ShowStep`, which would otherwise refuse the step. `StartAnalyze`
    // ignores a call during a run, so the page then goes on showing the run already under way.
    m_stepEnabled[ParseDoc] = true;
    ShowStep(ParseDoc);
    m_parseDocTab->StartAnalyze(videoPath, rangeMs, goods);
}

// Takes the highlight off every step but locks none, so a step button leads back to its page.
void VideoFissionWidget::ShowResults()
{
    m_stack->setCurrentWidget(m_genResultTab);
    for (int i = 0; i < kSteps; ++i)
        updateStepStyle(i, false);
    StyleRecordButton(true);
}

void VideoFissionWidget::OnDocumentSelected(const VideoFissionGenerationData& data)
{
    if (!m_stack || !m_docGenerateTab)
        return;
    // Same order as for the analysis: unlock, show, then start the work with the job of the picked
    // card.
    m_stepEnabled[Storyboard] = true;
    ShowStep(Storyboard);
    m_docGenerateTab->StartGenerate(data);
}

void VideoFissionWidget::OnGenerateVideo(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                                         const QString& quality, const QString& ratio)
{
    // The click reaches `ShowResults` through the connection made in the constructor, so the
    // records page is in front before generation starts. A disabled button would ignore the call.
    m_resultButton->click();
    m_genResultTab->StartGenerate(data, model, quality, ratio);
}

void VideoFissionWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Stands in for a layout: without it the central widget would keep its old size when this one
    // is resized.
    m_central->setGeometry(rect());
}

// Registers a factory and builds no page itself. The page gets the parent handed to the factory,
// which by Qt's rules then owns and deletes it.
void RegisterVideoFissionPage()
{
    Features::Pages<HomePage>::Register(HomePage::VideoFission,
                                        [](QWidget* parent) { return new VideoFissionWidget(parent); });
}
