#pragma once

#include <QWidget>

/// A spinner with a caption, centred, that takes the mouse until the content has loaded.
class LoadingWidget : public QWidget {
    Q_OBJECT

public:
    /// An empty text says that resources are loading.
    explicit LoadingWidget(const QString& text = {}, QWidget* parent = nullptr);

    void onContentLoaded() { m_overlay->hide(); }

protected:
    void showEvent(QShowEvent* /*event*/) override { m_overlay->raise(); }
    void resizeEvent(QResizeEvent* /*event*/) override { m_overlay->setGeometry(rect()); }

private:
    QWidget* m_overlay;
};
