#pragma once

#include <QBoxLayout>
#include <QPushButton>

class QLabel;

/// A picture and a caption on a plate, which is clicked as a whole. The caption follows the language. The picture is
/// read when the tile is first shown: the start window builds most of its tiles hidden, and never shows them.
class Tile : public QPushButton {
    Q_OBJECT

public:
    struct Look {
        QBoxLayout::Direction direction;
        int pictureSize;
        /// A style sheet of the theme, for "Tile" and its "QLabel".
        QString style;
    };

    /// `caption` is a QT_TR_NOOP. The contents of a column are centred; those of a row start at its left.
    Tile(const Look& look, const QString& picture, const char* caption, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Translate();

    const char* m_source;
    QLabel* m_caption;
    QLabel* m_picture;
    /// Empty once read.
    QString m_pictureFile;
};
