#include "resources/ai/TextWriterDialogs.h"

#include "resources/ai/TextService.h"
#include "shell/controls/LyricGenDialogWidget.h"
#include "shell/controls/StreamedMarkdown.h"

TextWriterDialogs::TextWriterDialogs(const QString& path, QWidget* dialogParent)
    : QObject(dialogParent), m_path(path), m_dialogParent(dialogParent), m_writer(new TextEventStream(this))
{
}

void TextWriterDialogs::SetPromptTexts(const QString& title, const QString& placeholder)
{
    m_title = title;
    m_placeholder = placeholder;
}

void TextWriterDialogs::ShowPrompt()
{
    if (!m_promptDialog) {
        m_promptDialog = new LyricGenDialogWidget(m_dialogParent);
        if (!m_title.isEmpty())
            m_promptDialog->setWidgetTitle(m_title);
        if (!m_placeholder.isEmpty())
            m_promptDialog->setPlaceHolderText(m_placeholder);
        connect(m_promptDialog, &LyricGenDialogWidget::generateBtnClickedSend, this, &TextWriterDialogs::promptSent);
    }
    m_promptDialog->show();
}

void TextWriterDialogs::Write(const QString& prompt)
{
    if (m_promptDialog)
        m_promptDialog->hide();
    if (!m_resultDialog) {
        m_resultDialog = new LyricGenResultDialogWidget(m_dialogParent);
        connect(m_resultDialog, &LyricGenResultDialogWidget::lyricResultSend, this, &TextWriterDialogs::resultSent);
        connect(m_writer, &TextEventStream::reasoningPiece, m_resultDialog,
                &LyricGenResultDialogWidget::appendReasoningResponse);
        connect(m_writer, &TextEventStream::answerPiece, m_resultDialog,
                &LyricGenResultDialogWidget::appendAnswerResponse);
        connect(m_writer, &TextEventStream::failed, m_resultDialog, &LyricGenResultDialogWidget::setContent);
        connect(m_writer, &TextEventStream::tooLong, m_resultDialog,
                [dialog = m_resultDialog] { dialog->endWithFailure(StreamedMarkdown::TooLongText()); });
        connect(m_writer, &TextEventStream::ended, m_resultDialog, [dialog = m_resultDialog] {
            dialog->setCloseBtnEnabled(true);
            dialog->setSendBtnEnabled(true);
            dialog->clearCache();
        });
    }
    // A request that still streams ends inside Start and enables the buttons; they are disabled again for this one.
    m_writer->Start(m_path, prompt);
    m_resultDialog->setCloseBtnEnabled(false);
    m_resultDialog->setSendBtnEnabled(false);
    m_resultDialog->show();
}

void TextWriterDialogs::HideResult()
{
    if (m_resultDialog)
        m_resultDialog->hide();
}

void TextWriterDialogs::retranslateUi()
{
    if (m_promptDialog)
        m_promptDialog->retranslateUi();
}
