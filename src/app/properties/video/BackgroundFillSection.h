#pragma once

#include <QObject>

class FoldableSection;
class QPushButton;
class QVBoxLayout;
class QWidget;
class VideoBasePropertyBaseSub;

/// What fills the canvas behind the bound videos and stickers: a blurred copy of the clip, a colour or a pattern. A
/// section of the transform page whose rows show while the fill is on; the page binds it and applies its edits, and
/// its rows are made when they first show.
class BackgroundFillSection : public QObject {
    Q_OBJECT

public:
    explicit BackgroundFillSection(VideoBasePropertyBaseSub& page);

    FoldableSection* Widget() const { return m_section; }

private:
    void AddOwnRows();
    void AddBlurLevels(QVBoxLayout* body);
    void AddColourRow(QVBoxLayout* body);
    void AddPatternGrid(QVBoxLayout* body);
    void Write(const char* key, const QString& text);
    void ChooseColour();
    void Show();

    VideoBasePropertyBaseSub& m_page;
    FoldableSection* m_section;
    QWidget* m_blurLevels = nullptr;
    std::vector<QPushButton*> m_levels;
    QWidget* m_colourRow = nullptr;
    QPushButton* m_customColour = nullptr;
    QWidget* m_patternGrid = nullptr;
    std::vector<QPushButton*> m_patterns;
};
