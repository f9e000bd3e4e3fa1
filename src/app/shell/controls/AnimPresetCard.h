#pragma once

#include <QPixmap>
#include <QWidget>

class ElideLabel;
class QMovie;

/// A tile of an animation preset: a thumbnail that plays while the pointer is on it, and the name below.
class AnimPresetCard : public QWidget {
    Q_OBJECT

public:
    AnimPresetCard(const QString& title, const QString& gifPath, QWidget* parent = nullptr);
    explicit AnimPresetCard(const QString& title, QWidget* parent = nullptr) : AnimPresetCard(title, {}, parent) {}

    void setTitle(const QString& title);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    /// Without a picture the tile shows a crossed box.
    void setGifPath(const QString& path);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* /*event*/) override { SetHovered(false); }
    void paintEvent(QPaintEvent* event) override;

private:
    QRect Thumbnail() const { return {(width() - 64) / 2, 4, 64, 64}; }
    void SetHovered(bool hovered);

    ElideLabel* m_title;
    QString m_gifPath;
    QPixmap m_still;
    /// Only while the pointer is on the thumbnail.
    QMovie* m_movie = nullptr;
    bool m_selected = false;
};
