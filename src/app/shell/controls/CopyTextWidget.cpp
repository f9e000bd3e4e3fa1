/*
 * Builds cards whose copy button asks the subclass for its text through TextToCopy. One card joins
 * two labels; the other feeds streamed Markdown to a text view. There a piece first joins its
 * stage's own buffer, then Enter passes on what the stream lacks, or starts the stream over when
 * the stage changes.
 */
#include "shell/controls/CopyTextWidget.h"

#include "kit/Labels.h"
#include "kit/Theme.h"
#include "shell/controls/StreamedMarkdown.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextEdit>

CopyTextCard::CopyTextCard(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this,
                    "CopyTextCard, QTextEdit { background: @well; color: @text; border: none; border-radius: 6px; }");
    // The subclasses cast layout() to QVBoxLayout, so the type must stay.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
}

QWidget* CopyTextCard::MakeCopyButton()
{
    auto* button = MakeIconButton(Theme::Icon("Copy.png"), {16, 16}, this);
    connect(button, &QPushButton::pressed, this, [this] {
        // Asked at the press, so the copy has the text of that moment.
        QGuiApplication::clipboard()->setText(TextToCopy());
        Q_EMIT copyBtnClicked();
    });
    return button;
}

CopyTextWidget::CopyTextWidget(QWidget* parent)
    : CopyTextCard(parent), m_title(MakeLabel({}, this)), m_content(MakeLabel({}, this))
{
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->setWordWrap(true);
    auto* head = new QHBoxLayout;
    head->addWidget(m_title, 1);
    head->addWidget(MakeCopyButton());
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addLayout(head);
    column->addWidget(m_content, 1);
}

void CopyTextWidget::setTitle(const QString& title)
{
    m_title->setText(title);
}

void CopyTextWidget::setContent(const QString& content)
{
    m_content->setText(content);
}

QString CopyTextWidget::TextToCopy() const
{
    return m_title->text() + m_content->text();
}

namespace {

/// A stage's text grows no longer than what is shown of it.
void AddBounded(QString& text, const QString& piece)
{
    // One character over the limit is kept, so that the stream can tell a text that is too long
    // from one that just fits. left() takes a negative count as the whole string, hence the floor
    // of 0.
    text += piece.left(std::max<qsizetype>(0, StreamedMarkdown::kMaxChars + 1 - text.size()));
}

} // namespace

CopyTextWidget2::CopyTextWidget2(QWidget* parent)
    : CopyTextCard(parent),
      m_view(new StreamedMarkdownView<QTextEdit>(this)),
      m_stream(new StreamedMarkdown(m_view, false)),
      m_reasoning(tr("思考过程："))
{
    m_view->setReadOnly(true);
    layout()->addWidget(m_view);
    static_cast<QVBoxLayout*>(layout())->addWidget(MakeCopyButton(), 0, Qt::AlignRight);
}

void CopyTextWidget2::appendReasoningResponse(const QString& piece)
{
    AddBounded(m_reasoning, piece);
    Enter(Stage::Reasoning, m_reasoning);
}

void CopyTextWidget2::appendAnswerResponse(const QString& piece)
{
    AddBounded(m_answer, piece);
    Enter(Stage::Answer, m_answer);
}

void CopyTextWidget2::Enter(Stage stage, const QString& text)
{
    if (m_stage == stage) {
        // The buffer holds the whole stage, so only its tail is new: with 120 characters here and
        // 100 in the stream, the last 20 are appended.
        m_stream->Append(text.mid(m_stream->Text().size()));
        return;
    }
    // The other stage's buffer is kept, so a return to it shows its earlier text again.
    m_stage = stage;
    m_stream->Reset();
    m_stream->Append(text);
}

void CopyTextWidget2::clearResponse()
{
    m_reasoning.clear();
    m_answer.clear();
    m_stage = Stage::None;
    m_stream->Reset();
}

void CopyTextWidget2::setContent(const QString& markdown)
{
    m_stream->Show(markdown);
}

void CopyTextWidget2::endWithFailure(const QString& text)
{
    // The stage tells whether a piece has come; text shown by setContent does not count.
    if (m_stage == Stage::None)
        setContent(text);
    else
        m_stream->EndWithFailure(text);
}

QString CopyTextWidget2::TextToCopy() const
{
    // Drops the extra character that AddBounded may have kept.
    return m_answer.left(StreamedMarkdown::kMaxChars);
}

QString CopyTextWidget2::shownText()
{
    m_stream->Flush();
    return m_view->toPlainText().remove(QChar(0x200B));
}
