#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

/// A tile with a dashed frame that holds a button and a caption.
class ItemTile : public QWidget {
    Q_OBJECT

public:
    QPushButton* button() const { return m_button; }
    QLabel* label() const { return m_label; }

protected:
    explicit ItemTile(QWidget* parent);

private:
    QPushButton* m_button;
    QLabel* m_label;
};

/// The button above the caption. A press anywhere on the tile is a press of the button; a checked one frames it.
class ItemButton : public ItemTile {
    Q_OBJECT

public:
    explicit ItemButton(QWidget* parent = nullptr);

    void setSize(int width, int height) { setFixedSize(width, height); }

Q_SIGNALS:
    /// Only for a press beside the button.
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

/// The caption beside the button.
class ItemTitleButton : public ItemTile {
    Q_OBJECT

public:
    explicit ItemTitleButton(QWidget* parent = nullptr);
};
