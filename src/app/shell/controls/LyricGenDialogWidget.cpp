/*
 * Implements a prompt dialog and a result dialog on one shared frame of title, text and button.
 * The prompt dialog passes the typed text out by signal and looks its texts up again when the
 * language changes. The result dialog keeps the pieces of two stages in separate lists, while
 * `m_stage` tells which of them the view is showing. A new piece is either appended to the view
 * or, when the stage changes, replaces its content with all pieces of the new stage.
 */
#include "shell/controls/LyricGenDialogWidget.h"

#include "kit/Theme.h"
#include "shell/controls/StreamedMarkdown.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7TextEdit.h"

#include <QBoxLayout>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr QSize kDialogSize{600, 400};
const char kSendEnabled[] = "background: @accent; border-radius: 4px; font-size: 12px; color: @text;";
const char kSendDisabled[] = "background: @line; border-radius: 4px; font-size: 12px; color: @dimText;";

struct Frame {
    QLabel* title;
    QPushButton* close;
    U7TextEdit* text;
    U7ProcessPushButton* button;
};

/// The layout that both dialogs share: a title row with a close button, the text, and one button below it.
Frame MakeFrame(QDialog* dialog, U7TextEdit* text)
{
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->resize(kDialogSize);
    auto* column = new QVBoxLayout(dialog);
    auto* top = new QHBoxLayout;
    // Balances the close button, which is at most 30 wide, so that the title stays about centred
    // in the dialog.
    top->addSpacing(30);
    Frame frame{new QLabel(dialog), new QPushButton(dialog), text, new U7ProcessPushButton(dialog)};
    frame.title->setObjectName("label");
    Theme::SetStyle(frame.title, "color: @text; font-size: 13px; background: transparent;");
    frame.title->setAlignment(Qt::AlignCenter);
    top->addWidget(frame.title, 1);
    frame.close->setObjectName("pushButton_close");
    frame.close->setFlat(true);
    frame.close->setMaximumWidth(30);
    frame.close->setIcon(QIcon(":/icon/resources/icon/close.png"));
    top->addWidget(frame.close);
    column->addLayout(top);
    frame.text->setObjectName("textEdit");
    column->addWidget(frame.text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    frame.button->setObjectName("pushButton");
    frame.button->setMinimumSize(82, 26);
    frame.button->setMaximumSize(100, 50);
    frame.button->setFlat(true);
    bottom->addWidget(frame.button);
    column->addLayout(bottom);
    return frame;
}

} // namespace

LyricGenDialogWidget::LyricGenDialogWidget(QWidget* parent) : FramelessResizableDialog(parent)
{
    const Frame frame = MakeFrame(this, new U7TextEdit(this));
    m_title = frame.title;
    m_close = frame.close;
    m_text = frame.text;
    m_generate = frame.button;
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_generate, &QPushButton::clicked, this, [this] {
        const QString text = m_text->toPlainText();
        qDebug() << "Generate with the prompt" << text;
        Q_EMIT generateBtnClickedSend(text);
    });
    retranslateUi();
}

void LyricGenDialogWidget::setWidgetTitle(const QString& title)
{
    // The untranslated text is kept as the lookup key, because `retranslateUi` needs it again
    // after a language change. `tr` returns the text itself when this class's context has no
    // translation for it.
    m_titleText = title;
    m_title->setText(tr(title.toUtf8().constData()));
}

void LyricGenDialogWidget::setPlaceHolderText(const QString& text)
{
    m_placeholderText = text;
    m_text->setPlaceholderText(tr(text.toUtf8().constData()));
}

void LyricGenDialogWidget::setCloseBtnEnabled(bool enabled)
{
    m_close->setEnabled(enabled);
}

void LyricGenDialogWidget::retranslateUi()
{
    setWindowTitle("LyricGenDialogWidget");
    // An empty stored text stands for "never set" and selects the built-in default, so setting an
    // empty title brings the default back at the next language change.
    m_title->setText(m_titleText.isEmpty() ? tr("智能歌词") : tr(m_titleText.toUtf8().constData()));
    m_generate->setText(tr("开始生成"));
    m_text->setPlaceholderText(m_placeholderText.isEmpty() ? tr("请描述你想生成什么样的歌词~ 例如：写一首夏天的摇滚曲")
                                                           : tr(m_placeholderText.toUtf8().constData()));
}

void LyricGenDialogWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    FramelessResizableDialog::changeEvent(event);
}

LyricGenResultDialogWidget::LyricGenResultDialogWidget(QWidget* parent) : FramelessResizableDialog(parent)
{
    const Frame frame = MakeFrame(this, new StreamedMarkdownView<U7TextEdit>(this));
    m_close = frame.close;
    m_text = frame.text;
    m_send = frame.button;
    // A lyric or a script is written line by line: each line break inside a paragraph is kept.
    m_stream = new StreamedMarkdown(m_text, true);
    setWindowTitle("LyricGenResultDialogWidget");
    frame.title->setText(tr("生成结果"));
    m_send->setText(tr("填进输入框"));
    m_text->setReadOnly(true);
    setSendBtnEnabled(true);
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_send, &QPushButton::clicked, this, [this] { Q_EMIT lyricResultSend(text()); });
}

void LyricGenResultDialogWidget::appendReasoningResponse(const QString& piece)
{
    m_reasoning << piece;
    Show(Stage::Reasoning, m_reasoning);
}

void LyricGenResultDialogWidget::appendAnswerResponse(const QString& piece)
{
    m_answer << piece;
    Show(Stage::Answer, m_answer);
}

// Expects the new piece to be already the last in `pieces`. After the reasoning pieces "a" and
// "b", an answer piece "x" changes the stage, so the view is reset and given "x" alone. A second
// answer piece "y" is merely appended. A late reasoning piece "c" would switch back and show
// "abc".
void LyricGenResultDialogWidget::Show(Stage stage, const QStringList& pieces)
{
    if (m_stage == stage) {
        m_stream->Append(pieces.back());
        return;
    }
    m_stage = stage;
    m_stream->Reset();
    m_stream->Append(pieces.join(QString()));
}

void LyricGenResultDialogWidget::setContent(const QString& text)
{
    // `m_stage` is left alone, so a text shown before the first piece still gives way to that
    // piece.
    m_stream->Show(text);
}

void LyricGenResultDialogWidget::endWithFailure(const QString& text)
{
    // No stage means that no piece has come since the last `clearCache`, so there is nothing to
    // keep above the failure.
    if (m_stage == Stage::None)
        setContent(text);
    else
        m_stream->EndWithFailure(text);
}

void LyricGenResultDialogWidget::clearCache()
{
    m_reasoning.clear();
    m_answer.clear();
    // Makes the first piece of either kind take the replacing path in `Show`, even if the next
    // stream begins with the stage that the last one ended in.
    m_stage = Stage::None;
    // What is on show stays until the next stream's first piece.
    m_stream->Reset();
}

void LyricGenResultDialogWidget::setSendBtnEnabled(bool enabled)
{
    m_send->setEnabled(enabled);
    // Neither style has a rule for the disabled state, so the style has to be swapped together
    // with the state.
    Theme::SetStyle(m_send, enabled ? kSendEnabled : kSendDisabled);
}

void LyricGenResultDialogWidget::setCloseBtnEnabled(bool enabled)
{
    m_close->setEnabled(enabled);
}

QString LyricGenResultDialogWidget::text()
{
    // The text is read from the view's document and not from the piece lists, so pieces still
    // waiting must be put in first. The Markdown is therefore written anew from what is shown:
    // reasoning while that stage is on, or a text given to `setContent`.
    m_stream->Flush();
    // The breaks that keep an endless word from holding the layout are the view's, not the text's.
    return m_text->toMarkdown(QTextDocument::MarkdownDialectGitHub).remove(QChar(0x200B));
}
