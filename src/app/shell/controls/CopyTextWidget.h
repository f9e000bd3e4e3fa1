#pragma once

#include <QWidget>

class QLabel;
class QTextEdit;
class StreamedMarkdown;

/// A dark card of generated text with a button that copies it.
class CopyTextCard : public QWidget {
    Q_OBJECT

Q_SIGNALS:
    void copyBtnClicked();

protected:
    explicit CopyTextCard(QWidget* parent);

    QWidget* MakeCopyButton();
    virtual QString TextToCopy() const = 0;
};

/// A title and a text; both are copied.
class CopyTextWidget : public CopyTextCard {
    Q_OBJECT

public:
    explicit CopyTextWidget(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setContent(const QString& content);

protected:
    QString TextToCopy() const override;

private:
    QLabel* m_title;
    QLabel* m_content;
};

/// Markdown that arrives piece by piece: first the reasoning, then in its place the answer, which is what is copied.
/// The pieces are shown as they come, at a cost that grows with the text's length (StreamedMarkdown); a text longer
/// than StreamedMarkdown::kMaxChars is cut there and ends with a line that says so.
class CopyTextWidget2 : public CopyTextCard {
    Q_OBJECT

public:
    explicit CopyTextWidget2(QWidget* parent = nullptr);

    void appendReasoningResponse(const QString& piece);
    void appendAnswerResponse(const QString& piece);
    /// Forgets the pieces; the view stays as it is.
    void clearResponse();
    void setContent(const QString& markdown);
    /// Ends what has come with a line that tells the failure; with nothing come yet, shows that line alone.
    void endWithFailure(const QString& text);
    /// What is on show, the pieces that wait included.
    QString shownText();

protected:
    /// The answer, as far as it is shown.
    QString TextToCopy() const override;

private:
    enum class Stage { None, Reasoning, Answer };
    /// Shows the text of that stage, in place of the other's.
    void Enter(Stage stage, const QString& text);

    QTextEdit* m_view;
    StreamedMarkdown* m_stream;
    Stage m_stage = Stage::None;
    QString m_reasoning;
    QString m_answer;
};
