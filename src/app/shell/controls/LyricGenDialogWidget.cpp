#include "shell/controls/LyricGenDialogWidget.h"

#include "kit/Theme.h"
#include "shell/controls/U7ProcessPushButton.h"
#include "shell/controls/U7TextEdit.h"

#include <QBoxLayout>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr QSize kDialogSize{600, 400};
constexpr int kRenderGapMs = 50;
const char kSendEnabled[] = "background: @accent; border-radius: 4px; font-size: 12px; color: @text;";
const char kSendDisabled[] = "background: @line; border-radius: 4px; font-size: 12px; color: @dimText;";

/// The text with each line break inside a paragraph made a hard one: Markdown would join the lines into one, and a
/// lyric or a script is written line by line.
QString WithHardLineBreaks(const QString& markdown)
{
    QStringList lines = markdown.split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty() && !lines[i + 1].trimmed().isEmpty() && !lines[i].endsWith(u"  "))
            lines[i] += u"  ";
    }
    return lines.join(u'\n');
}

struct Frame {
    QLabel* title;
    QPushButton* close;
    U7TextEdit* text;
    U7ProcessPushButton* button;
};

/// The layout that both dialogs share: a title row with a close button, the text, and one button below it.
Frame MakeFrame(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->resize(kDialogSize);
    auto* column = new QVBoxLayout(dialog);
    auto* top = new QHBoxLayout;
    top->addSpacing(30);
    Frame frame{new QLabel(dialog), new QPushButton(dialog), new U7TextEdit(dialog), new U7ProcessPushButton(dialog)};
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
    const Frame frame = MakeFrame(this);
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

LyricGenResultDialogWidget::LyricGenResultDialogWidget(QWidget* parent)
    : FramelessResizableDialog(parent), m_render(new QTimer(this))
{
    m_render->setSingleShot(true);
    m_render->setInterval(kRenderGapMs);
    connect(m_render, &QTimer::timeout, this, &LyricGenResultDialogWidget::Render);
    const Frame frame = MakeFrame(this);
    m_close = frame.close;
    m_text = frame.text;
    m_send = frame.button;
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
    Show(m_reasoning);
}

void LyricGenResultDialogWidget::appendAnswerResponse(const QString& piece)
{
    m_answer << piece;
    Show(m_answer);
}

void LyricGenResultDialogWidget::Show(const QStringList& pieces)
{
    m_pending = WithHardLineBreaks(pieces.join(QString()));
    if (!m_render->isActive())
        m_render->start();
}

void LyricGenResultDialogWidget::Render()
{
    m_render->stop();
    m_text->setMarkdown(m_pending);
    // The view follows the text as it grows.
    m_text->moveCursor(QTextCursor::End);
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}

void LyricGenResultDialogWidget::setContent(const QString& text)
{
    // Pieces that wait are older than this text.
    m_render->stop();
    m_text->setMarkdown(WithHardLineBreaks(text));
}

void LyricGenResultDialogWidget::clearCache()
{
    m_reasoning.clear();
    m_answer.clear();
}

void LyricGenResultDialogWidget::setSendBtnEnabled(bool enabled)
{
    m_send->setEnabled(enabled);
    Theme::SetStyle(m_send, enabled ? kSendEnabled : kSendDisabled);
}

void LyricGenResultDialogWidget::setCloseBtnEnabled(bool enabled)
{
    m_close->setEnabled(enabled);
}

QString LyricGenResultDialogWidget::text()
{
    if (m_render->isActive())
        Render();
    return m_text->toMarkdown(QTextDocument::MarkdownDialectGitHub);
}
