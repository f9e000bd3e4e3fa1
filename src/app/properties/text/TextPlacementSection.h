#pragma once

#include <QObject>

class QLabel;
class TextPropertySub;

/// Where the text sits on the canvas: scale with its ratio lock, position, rotation, the buttons that align the text
/// box with the canvas, and the opacity blend. Owned by its page.
class TextPlacementSection : public QObject {
    Q_OBJECT

public:
    explicit TextPlacementSection(TextPropertySub& page);

private:
    void AddScale();
    void AddPosition();
    void AddCanvasAlignment();
    void AddBlend();

    TextPropertySub& m_page;
};
