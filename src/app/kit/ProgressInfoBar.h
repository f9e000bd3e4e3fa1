#pragma once

#include <QFrame>

class QLabel;

/// A notice with a spinner in the top right corner of a window. It deletes itself when it is closed, which the user
/// can do too: hold it in a QPointer.
class ProgressInfoBar : public QFrame {
    Q_OBJECT

public:
    ProgressInfoBar(const QString& title, const QString& content, QWidget* window);

    void setTitle(const QString& title);
    void setContent(const QString& content);
    /// Puts a tick or a cross in the spinner's place.
    void Finish(bool succeeded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Place();

    QLabel* m_title;
    QLabel* m_content;
};
