#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

/// The turning mark of something being waited for. It turns only while it is shown.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(QWidget* parent = nullptr, int size = 24);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QBasicTimer m_timer;
    int m_angle = 0;
};
