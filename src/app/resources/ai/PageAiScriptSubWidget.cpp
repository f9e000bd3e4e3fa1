/*
 * Turns a typed prompt into result blocks on a two-page stack, one page for a streamed script and
 * one for titles with their introductions. A press of the process button checks the login and the
 * prompt, then the checked mode button picks the path: GenerateScript builds a header, a reasoning
 * block and an answer block and starts the stream, while titles come back in one answer to
 * onTitleGenerationFinished. The stream's signals are connected once, in the constructor, and
 * write through pointers to the current blocks. Those pointers are null until a script is first
 * asked for, so the handlers check them.
 */
#include "resources/ai/PageAiScriptSubWidget.h"

#include "api/doors/PictureTextDoor.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ai/TextService.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/CopyTextWidget.h"
#include "shell/controls/StreamedMarkdown.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTitlePlaceholders = 5;
const char kDownIcon[] = ":/icon/resources/icon/DownExpand.png";
const char kUpIcon[] = ":/icon/resources/icon/UpExpand.png";

// Names such as @button are not Qt style sheet syntax, so these strings go through Theme::SetStyle
// and not straight to setStyleSheet.
const char kInputStyle[] = "#inputWidget { background: @button; border-radius: 8px; }";
const char kEditStyle[] = "QTextEdit { background: transparent; border: none; color: @text; font-size: 12px; }";
const char kChosenMode[] = "QPushButton { border: 1px solid @accent; border-radius: 6px; color: @text; "
                           "background: @field; padding: 0 12px; }";
const char kPlainMode[] = "QPushButton { border: 1px solid @line; border-radius: 6px; color: @softText; "
                          "background: transparent; padding: 0 12px; }";
const char kExpandStyle[] = "QToolButton { background: transparent; border: none; }";

// Makes one result page and hands its layout back through the reference. The stretch stays the
// last item and pushes the blocks to the top, so blocks are inserted at count() - 1: into an empty
// page that is 0, after one block it is 1. Appending with addWidget would put a block below the
// stretch.
QWidget* Area(QVBoxLayout*& layout)
{
    auto* area = new QWidget;
    layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    return area;
}

} // namespace

PageAiScriptSubWidget::PageAiScriptSubWidget(QWidget* parent)
    : PropertyContentWidgetBase(parent), m_stream(new TextEventStream(this))
{
    // SetupContentUI runs as an argument, before SetupUI itself, so the process button can be
    // connected only after this line.
    SetupUI(SetupContentUI(), tr("开始生成"));
    connect(ProcessButton(), &QPushButton::clicked, this, &PageAiScriptSubWidget::onProcess);

    connect(m_stream, &TextEventStream::reasoningPiece, this, [this](const QString& piece) {
        if (!m_reasoning)
            return;
        m_reasoned = true;
        m_reasoning->appendReasoningResponse(piece);
    });
    connect(m_stream, &TextEventStream::answerPiece, this, [this](const QString& piece) {
        if (!m_answer)
            return;
        m_reasoningLabel->setText(tr("已思考"));
        m_expand->show();
        // Only the first piece folds the reasoning away. Were it hidden on each piece, a user who
        // opened it again while the answer streams would see it close at once.
        if (std::exchange(m_firstAnswer, false)) {
            m_reasoning->hide();
            m_expand->setIcon(QIcon(kDownIcon));
        }
        m_answer->show();
        m_answer->appendAnswerResponse(piece);
    });
    // A stage of its own. A stream that is cut, refused or silent leaves the blocks as they are; it logs its own end.
    connect(m_stream, &TextEventStream::failed, this, [this](const QString& text) { ShowFailure(text); });
    // A reply too long to be an answer was dropped: the answer so far ends saying so, or the waiting block says it.
    connect(m_stream, &TextEventStream::tooLong, this, [this] { EndWithFailure(StreamedMarkdown::TooLongText()); });
    // A request refused, cut or gone silent ends the same way: the answer so far, or the reasoning that came, stays.
    connect(m_stream, &TextEventStream::unanswered, this, &PageAiScriptSubWidget::EndWithFailure);
}

QWidget* PageAiScriptSubWidget::SetupContentUI()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    m_results = new QStackedWidget(content);
    // The order of these two calls fixes the indices that SetMode uses: 0 is the script page, 1
    // the title page.
    m_results->addWidget(Area(m_scriptLayout));
    m_results->addWidget(Area(m_titleLayout));
    column->addWidget(m_results, 1);

    auto* input = new QWidget(content);
    // The name is what the "#inputWidget" selector of kInputStyle matches, so the background and
    // its round corners go to this box and not to the controls in it.
    input->setObjectName("inputWidget");
    input->setAttribute(Qt::WA_StyledBackground);
    input->setFixedHeight(130);
    Theme::SetStyle(input, kInputStyle);
    m_textEdit = new QTextEdit(input);
    m_textEdit->setObjectName("mTextEdit");
    // Pasted text loses its formatting here, in keeping with onProcess, which reads the prompt as
    // plain text.
    m_textEdit->setAcceptRichText(false);
    Theme::SetStyle(m_textEdit, kEditStyle);
    m_scriptButton = new QPushButton(input);
    m_scriptButton->setObjectName("mScriptBtn");
    m_titleButton = new QPushButton(input);
    m_titleButton->setObjectName("mTitleBtn");
    auto* modes = new QHBoxLayout;
    for (QPushButton* button : {m_scriptButton, m_titleButton}) {
        button->setCheckable(true);
        button->setFixedHeight(30);
        button->setCursor(Qt::PointingHandCursor);
        modes->addWidget(button);
    }
    modes->addStretch(1);
    auto* inputColumn = new QVBoxLayout(input);
    inputColumn->addWidget(m_textEdit, 1);
    inputColumn->addLayout(modes);
    column->addWidget(input);

    connect(m_scriptButton, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            SetMode(true);
    });
    connect(m_titleButton, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            SetMode(false);
    });
    m_scriptButton->setChecked(true);
    SetMode(true);
    retranslateUi();
    return content;
}

void PageAiScriptSubWidget::retranslateUi()
{
    if (!m_textEdit)
        return;
    m_textEdit->setPlaceholderText(tr("请输入提示词"));
    m_scriptButton->setText(tr("脚本生成"));
    m_titleButton->setText(tr("标题和简介"));
    // The first call comes from SetupContentUI, before SetupUI has run, so the button is checked
    // for before it is labelled.
    if (ProcessButton())
        ProcessButton()->setText(tr("开始生成"));
}

// Makes one mode button the chosen one and shows its page. The toggled handlers call this for a
// button that becomes checked and ignore one that is unchecked.
void PageAiScriptSubWidget::SetMode(bool script)
{
    QPushButton* chosen = script ? m_scriptButton : m_titleButton;
    QPushButton* other = script ? m_titleButton : m_scriptButton;
    {
        // The other button is unchecked silently, so that one change of mode does not send a
        // second toggled signal while this one is being handled.
        const QSignalBlocker blocker(other);
        other->setChecked(false);
    }
    Theme::SetStyle(chosen, kChosenMode);
    Theme::SetStyle(other, kPlainMode);
    m_results->setCurrentIndex(script ? 0 : 1);
}

void PageAiScriptSubWidget::onProcess()
{
    if (RepeatedPress())
        return;
    if (U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(this).isEmpty()) {
        Prompts::Information(this, tr("未登录"), tr("请先登录以使用该功能"));
        return;
    }
    const QString prompt = m_textEdit->toPlainText();
    if (prompt.isEmpty()) {
        qDebug() << "Send message:" << prompt;
        return;
    }
    if (m_titleButton->isChecked()) {
        // Old results go before the request is sent. The placeholders stand in for an unknown
        // number of titles: the answer clears all five and adds one block for each title it
        // brings.
        clearAllWidgets(m_titleWidgets, m_titleLayout);
        for (int i = 0; i < kTitlePlaceholders; ++i)
            addContentWidget(m_titleWidgets, m_titleLayout, tr("生成中"), tr("请耐心等候..."));
        const bool asked = U7VideoApp::GetU7VideoApp()->PictureTexts().Titles(
            prompt, this, [this](const cloud::AsyncAnswer<cloud::GeneratedTitles>& answer) {
                onTitleGenerationFinished(answer.code, answer.message, answer.record.titles,
                                          answer.record.introductions);
            });
        // A request that could not go out is answered as a failed one, rather than leaving the placeholders.
        if (!asked)
            onTitleGenerationFinished(cloud::kFailCode, {}, {}, {});
    } else if (m_scriptButton->isChecked()) {
        GenerateScript(prompt);
    }
}

void PageAiScriptSubWidget::GenerateScript(const QString& prompt)
{
    clearAllWidgets(m_scriptWidgets, m_scriptLayout);
    // Both flags describe the current request only. Left over from the last one, they would keep
    // the reasoning from folding, or show a waiting text as if it were reasoning.
    m_firstAnswer = true;
    m_reasoned = false;

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_reasoningLabel = MakeLabel(tr("思考中"), header, "@softText", 14);
    m_reasoningLabel->setObjectName("reasoningLabel");
    m_expand = new QToolButton(header);
    m_expand->setIcon(QIcon(kDownIcon));
    m_expand->setIconSize({9, 8});
    Theme::SetStyle(m_expand, kExpandStyle);
    m_expand->hide();
    headerRow->addWidget(m_reasoningLabel);
    headerRow->addWidget(m_expand);
    headerRow->addStretch(1);
    m_scriptLayout->insertWidget(m_scriptLayout->count() - 1, header);
    // Only the header is listed for clearing; the label and the button are its children and are
    // deleted with it.
    m_scriptWidgets.append(header);

    m_reasoning = addContentWidget(m_scriptWidgets, m_scriptLayout, tr("思考中，请耐心等候..."));
    m_answer = addContentWidget(m_scriptWidgets, m_scriptLayout, tr("生成中，请耐心等候..."));
    m_answer->hide();
    connect(m_expand, &QToolButton::clicked, this, [this] {
        const bool open = !m_reasoning->isVisible();
        m_reasoning->setVisible(open);
        m_expand->setIcon(QIcon(open ? kUpIcon : kDownIcon));
    });
    // Started last, so that the first piece finds its blocks in place.
    m_stream->Start(textservice::kScriptPath, prompt);
}

// Puts the text in place of the whole answer block and hides the reasoning. EndWithFailure builds
// on this and then decides anew whether the reasoning shows.
void PageAiScriptSubWidget::ShowFailure(const QString& text)
{
    if (!m_answer)
        return;
    // The thinking is over, however it ended: the header no longer says that it goes on.
    m_reasoningLabel->setText(tr("已思考"));
    m_reasoning->hide();
    m_answer->show();
    m_answer->setContent(text);
}

void PageAiScriptSubWidget::EndWithFailure(const QString& text)
{
    if (!m_answer)
        return;
    // Three cases follow. With some answer shown, the failure is added to its end. With reasoning
    // only, it takes the place of the waiting answer and the reasoning is shown again. With
    // nothing received, m_reasoned is false and the failure stands alone, without the waiting text
    // of the reasoning block.
    if (!m_firstAnswer) {
        m_answer->endWithFailure(text);
        return;
    }
    ShowFailure(text);
    // Reasoning that came stays on show above the failure.
    m_reasoning->setVisible(m_reasoned);
}

// Code 0 is success and any other code gives a single error block. The titles set the number of
// blocks.
void PageAiScriptSubWidget::onTitleGenerationFinished(int code, const QString& /*message*/,
                                                      const QList<QString>& titles, const QList<QString>& introductions)
{
    qDebug() << "title generation finished";
    clearAllWidgets(m_titleWidgets, m_titleLayout);
    if (code != 0) {
        addContentWidget(m_titleWidgets, m_titleLayout, tr("出错了..."), tr("请稍后再试"));
        return;
    }
    // value(i) gives an empty string past the end of its list: with three titles and two
    // introductions the third block has a title and no text, where introductions[i] would read out
    // of range.
    for (qsizetype i = 0; i < titles.size(); ++i)
        addContentWidget(m_titleWidgets, m_titleLayout, titles[i], introductions.value(i));
}

CopyTextWidget2* PageAiScriptSubWidget::addContentWidget(QList<QWidget*>& list, QVBoxLayout* layout,
                                                         const QString& text)
{
    auto* block = new CopyTextWidget2;
    block->setContent(text);
    layout->insertWidget(layout->count() - 1, block);
    list.append(block);
    return block;
}

CopyTextWidget* PageAiScriptSubWidget::addContentWidget(QList<QWidget*>& list, QVBoxLayout* layout,
                                                        const QString& title, const QString& text)
{
    auto* block = new CopyTextWidget;
    block->setTitle(title);
    block->setContent(text);
    layout->insertWidget(layout->count() - 1, block);
    list.append(block);
    return block;
}

// Empties one result page, leaving its stretch. The list is emptied before the loop, and the
// widgets are deleted later by the event loop.
void PageAiScriptSubWidget::clearAllWidgets(QList<QWidget*>& list, QVBoxLayout* layout)
{
    for (QWidget* widget : std::exchange(list, {})) {
        layout->removeWidget(widget);
        widget->deleteLater();
    }
    // The script page's blocks are still named by these members, so they are reset at once rather
    // than left pointing at widgets about to be deleted. Clearing the title page must not touch
    // them, as a script may still be streaming.
    if (layout == m_scriptLayout) {
        m_reasoning = nullptr;
        m_answer = nullptr;
        m_reasoningLabel = nullptr;
        m_expand = nullptr;
    }
}
