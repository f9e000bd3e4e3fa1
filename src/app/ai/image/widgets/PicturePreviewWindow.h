#pragma once

#include <QDialog>

class ImageWidget;
class OverlayWidgetController;
class QPushButton;

/// The finished pictures of one generation at full size, one at a time, with arrows, a download of the picture
/// file, "再次生成" and a close button. A frameless dialog; its opener sizes it, makes it modal and runs it.
class PicturePreviewWindow : public QDialog {
    Q_OBJECT

public:
    explicit PicturePreviewWindow(QWidget* parent = nullptr);

    /// Local files and their cloud addresses, in the same order.
    void SetImages(const QList<QString>& localPaths, const QList<QString>& urls);
    /// Wraps around the number of pictures; there must be at least one.
    void SetCurImageIndex(int index);
    int curImageIndex() const { return m_index; }
    void HideGenerateBtn();

Q_SIGNALS:
    void regenerate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageWidget* m_picture;
    QPushButton* m_left;
    QPushButton* m_right;
    QPushButton* m_generate;
    QList<QString> m_localPaths;
    QList<QString> m_urls;
    int m_index = 0;
};

/// Dims the window of `over` and runs a preview window of these pictures at `index` until it is closed.
/// `regenerate` is called for each "再次生成"; without it the button is hidden.
void RunPicturePreview(OverlayWidgetController& overlay, QWidget* over, const QList<QString>& localPaths,
                       const QList<QString>& urls, int index, const std::function<void()>& regenerate);
