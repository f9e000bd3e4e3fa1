#pragma once

#include <QPushButton>

/// The round button that starts and stops a recording: a red dot while idle, a red rounded square while checked,
/// which means recording. The dialog that records places it and owns it. GUI thread.
class RecordCircleButton : public QPushButton {
    Q_OBJECT
public:
    explicit RecordCircleButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
