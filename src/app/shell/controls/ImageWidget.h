#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <optional>

/// A picture with rounded corners, and optionally a border, a shade and a progress bar.
class ImageWidget : public QWidget {
    Q_OBJECT

public:
    explicit ImageWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    /// Upright, whatever way the camera was held; null when the file does not load.
    static QImage LoadImageWithAutoTransform(const QString& path);

    /// The picture is fitted to the widget's height on a black plate.
    void SetImage(const QImage& image);
    void SetImage(const QString& path) { SetImage(LoadImageWithAutoTransform(path)); }
    const QImage& Image() const { return m_image; }
    /// From now on the picture is stretched over the widget.
    void SetDirectMode();
    /// From now on the whole picture is shown, as large as fits, centred on the black plate.
    void SetWholeMode();

    void SetBorderRadius(int radius);
    void SetImageBorderRadius(int topLeft, int topRight, int bottomLeft, int bottomRight);
    /// `color` is any text that QColor reads; a width of 0 is no border.
    void SetBorder(int width, const QString& color);
    void SetSelectStatus(bool shaded);

    void SetProgress(int percent);
    int GetProgress() const { return m_progress; }
    void SetProgressVisible(bool visible);

Q_SIGNALS:
    /// For the release of any button.
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath Outline() const;
    const QPixmap& Prepared();
    void PaintProgress(QPainter& painter) const;

    QImage m_image;
    /// The picture at the size at which it was last painted.
    QPixmap m_prepared;
    bool m_direct = false;
    bool m_whole = false;
    int m_radius = 10;
    std::optional<std::array<int, 4>> m_cornerRadii;
    int m_borderWidth = 0;
    QColor m_borderColor;
    bool m_shaded = false;
    int m_progress = 0;
    bool m_progressVisible = false;
};
