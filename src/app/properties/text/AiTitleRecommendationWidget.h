#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class U7TextEdit;

/// A small panel for a title idea: the user describes the picture and presses "开始生成", which keeps the text,
/// offers the login to a user who is not logged in, and announces the press. It sends nothing itself: a listener of
/// `onGenerateTitleFinished` reads `Inspiration`. GUI thread.
class AiTitleRecommendationWidget : public QWidget {
    Q_OBJECT

public:
    explicit AiTitleRecommendationWidget(QWidget* parent = nullptr);

    /// What was typed at the last press; empty before the first.
    QString Inspiration() const { return m_inspiration; }

Q_SIGNALS:
    /// After every press, whether or not the user logged in.
    void onGenerateTitleFinished();

private Q_SLOTS:
    void onGenerateTitleButton();

private:
    U7TextEdit* m_textEdit = nullptr;
    QPushButton* m_generate = nullptr;
    QString m_inspiration;
};
