#pragma once

#include <QPointer>
#include <QWidget>

/// The translucent black sheet that dims a window while a picture window is open over it.
class OverlayWidget : public QWidget {
    Q_OBJECT

public:
    explicit OverlayWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// Shows one sheet over the outermost window of a widget and takes it away again. Made without parent by its owner;
/// a sheet that is up outlives the controller. GUI thread.
class OverlayWidgetController : public QObject {
    Q_OBJECT

public:
    explicit OverlayWidgetController(QObject* parent = nullptr) : QObject(parent) {}

    /// Covers the window of `widget`; a sheet that is up only moves onto the window's rectangle.
    void showOverlay(QWidget* widget);
    /// Null while no sheet is up.
    OverlayWidget* overlay() const { return m_overlay; }

public Q_SLOTS:
    void hideOverlay();

private:
    QPointer<OverlayWidget> m_overlay;
};
