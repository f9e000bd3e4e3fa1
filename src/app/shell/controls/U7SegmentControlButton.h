#pragma once

#include <QWidget>

class QButtonGroup;
class QPropertyAnimation;

/// Two or more buttons side by side, with a highlight that slides behind the chosen one. Their ids count from 0.
class U7SegmentControlButton : public QWidget {
    Q_OBJECT

public:
    explicit U7SegmentControlButton(QWidget* parent = nullptr);

    /// For the first two buttons; fewer texts change nothing.
    void setButtonsText(const QList<QString>& texts);
    void addButton(const QString& text);
    /// Chooses a button as a click does.
    void onButtonClicked(int id);

Q_SIGNALS:
    void buttonClicked(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* m_buttons;
    QWidget* m_highlight;
    QPropertyAnimation* m_slide;
    int m_chosen = 0;
};
