#pragma once

#include <QWidget>

#include <optional>

class QComboBox;
class QPushButton;
class Switch;
class VideoBasePropertyBaseSub;

/// What fills the canvas behind the bound videos and stickers: a blurred copy of the clip, a colour or a pattern.
/// A lower section of the transform page, which binds it and applies its edits.
class BackgroundFillSection : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundFillSection(VideoBasePropertyBaseSub& page);

private:
    void AddBlurPanel();
    void AddColourRow();
    void AddPatternGrid();
    void Write(const char* key, const QString& text);
    void SetLevel(int level);
    void ChooseColour();
    /// Shows the panel of the fill type, only while the fill is on for every clip.
    void SyncPanels();
    void Show();

    VideoBasePropertyBaseSub& m_page;
    Switch* m_enabled;
    QWidget* m_typeRow;
    QComboBox* m_type;
    QWidget* m_blurPanel;
    std::vector<QPushButton*> m_levels;
    QWidget* m_colourRow;
    QPushButton* m_customColour;
    QWidget* m_patternGrid;
    std::vector<QPushButton*> m_patterns;
};
