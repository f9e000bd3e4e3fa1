#pragma once

#include <QObject>

#include <string>

class QPushButton;
class QWidget;
class TextGradientBar;
class TextPropertySub;

/// How the glyphs are filled: a colour, a picture, or a gradient of stops at an angle. A drag of a stop shows at
/// once and is one undo step when it ends, which returns every clip to its own stops. Owned by its page.
class TextFillSection : public QObject {
    Q_OBJECT

public:
    explicit TextFillSection(TextPropertySub& page);

    TextGradientBar* Bar() const { return m_bar; }

private:
    void AddGradient();
    void AddTexture();
    void ShowModeRows();
    void ShowGradient();
    void PreviewStops(const std::string& text);
    void CommitStops(const std::string& text);
    void ChooseTexture();

    TextPropertySub& m_page;
    QWidget* m_colourRow = nullptr;
    QWidget* m_gradientRow = nullptr;
    QWidget* m_angleRow = nullptr;
    QWidget* m_textureRow = nullptr;
    QWidget* m_textureAlignRow = nullptr;
    TextGradientBar* m_bar = nullptr;
    QPushButton* m_deleteStop = nullptr;
    QPushButton* m_texture = nullptr;
    /// The stops last shown during a drag, so that a move that changes nothing writes nothing.
    std::string m_lastPreview;
    bool m_previewed = false;
};
