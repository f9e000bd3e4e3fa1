#pragma once

#include <QWidget>

class QButtonGroup;
class QPushButton;
class AngleDialWidget;
class Switch;
class VideoBasePropertyBaseSub;

/// The drop shadow of the bound videos and stickers: on or off, outer or inner, and its keyframed angle, colour,
/// distance, blur and opacity at the play head. A lower section of the transform page, which binds it and applies
/// its edits.
class DropShadowSection : public QWidget {
    Q_OBJECT

public:
    explicit DropShadowSection(VideoBasePropertyBaseSub& page);

private:
    void AddKindRow(QWidget* settings);
    void AddAngleRow(QWidget* settings);
    void AddColourRow(QWidget* settings);
    void SetKind(int kind);
    void ChooseColour();
    void Show();
    void ShowAtPlayHead();

    VideoBasePropertyBaseSub& m_page;
    Switch* m_enabled;
    QWidget* m_settings;
    QButtonGroup* m_kinds;
    AngleDialWidget* m_dial;
    QPushButton* m_colour;
};
