#pragma once

#include "kit/FramelessWindows.h"

#include <QStringList>

class QLabel;
class QPushButton;
class StreamedMarkdown;
class U7ProcessPushButton;
class U7TextEdit;

/// Asks the user what the text service should write. The page that owns it sends the request; the dialog is shown and
/// hidden again, and keeps what was typed. GUI thread.
class LyricGenDialogWidget : public FramelessResizableDialog {
    Q_OBJECT

public:
    explicit LyricGenDialogWidget(QWidget* parent = nullptr);

    /// Untranslated texts, which follow the interface's language.
    void setWidgetTitle(const QString& title);
    void setPlaceHolderText(const QString& text);
    void setCloseBtnEnabled(bool enabled);
    void retranslateUi();

Q_SIGNALS:
    /// The prompt as typed, also when it is empty; the dialog stays shown.
    void generateBtnClickedSend(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_title;
    QPushButton* m_close;
    U7TextEdit* m_text;
    U7ProcessPushButton* m_generate;
    QString m_titleText;
    QString m_placeholderText;
};

/// Shows what the text service streams, first its reasoning and then its answer, and hands the text back. The owner
/// feeds it piece by piece and enables its buttons when the stream has ended. GUI thread.
class LyricGenResultDialogWidget : public FramelessResizableDialog {
    Q_OBJECT

public:
    explicit LyricGenResultDialogWidget(QWidget* parent = nullptr);

    /// Each shows all pieces of its kind received so far; the first answer takes the place of the reasoning.
    void appendReasoningResponse(const QString& piece);
    void appendAnswerResponse(const QString& piece);
    /// Shows a text, such as an error, without touching the pieces.
    void setContent(const QString& text);
    /// Ends what has come with a line that tells the failure; with nothing come yet, shows that line alone.
    void endWithFailure(const QString& text);
    /// For the next stream; what is on show stays.
    void clearCache();
    void setSendBtnEnabled(bool enabled);
    void setCloseBtnEnabled(bool enabled);
    /// What is on show, with the pieces that wait.
    QString text();

Q_SIGNALS:
    /// What is on show, as Markdown.
    void lyricResultSend(const QString& markdown);

private:
    enum class Stage { None, Reasoning, Answer };
    /// Shows the pieces of that stage, in place of the other's.
    void Show(Stage stage, const QStringList& pieces);

    QPushButton* m_close;
    U7TextEdit* m_text;
    U7ProcessPushButton* m_send;
    QStringList m_reasoning;
    QStringList m_answer;
    /// Shows the pieces as they come, at a cost that grows with the text's length.
    StreamedMarkdown* m_stream;
    Stage m_stage = Stage::None;
};
