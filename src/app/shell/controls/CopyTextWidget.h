#pragma once

#include <QWidget>

class QLabel;
class QTextEdit;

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
class CopyTextWidget2 : public CopyTextCard {
    Q_OBJECT

public:
    explicit CopyTextWidget2(QWidget* parent = nullptr);

    void appendReasoningResponse(const QString& piece) { setContent(m_reasoning += piece); }
    void appendAnswerResponse(const QString& piece) { setContent(m_answer += piece); }
    /// Forgets the pieces; the view stays as it is.
    void clearResponse();
    void setContent(const QString& markdown);

protected:
    QString TextToCopy() const override { return m_answer; }

private:
    QTextEdit* m_view;
    QString m_reasoning;
    QString m_answer;
};
