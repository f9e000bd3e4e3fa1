#pragma once

#include <QObject>

#include <optional>

class AngleDialWidget;
class FoldableSection;
class QButtonGroup;
class QPushButton;
class QVBoxLayout;
class VideoBasePropertyBaseSub;

/// The drop shadow of the bound videos and stickers, a section of the transform page: on or off, outer or inner, and
/// its keyframed angle, colour, distance, blur and opacity at the play head, whose rows show while the shadow is on.
/// The page binds it and applies its edits; its rows are made when they first show.
class DropShadowSection : public QObject {
    Q_OBJECT

public:
    explicit DropShadowSection(VideoBasePropertyBaseSub& page);

    FoldableSection* Widget() const { return m_section; }

private:
    void AddOwnRows();
    void AddKindRow(QVBoxLayout* body);
    void AddColourRow(QVBoxLayout* body);
    void AddTypeRow(QVBoxLayout* body);
    void SetAngle(int degrees, bool record);
    /// Empty when the clips differ.
    std::optional<double> KindAtPlayHead() const;
    void SetKind(int kind);
    /// The type and its preset distance, blur and opacity, as one step.
    void SetType(int type);
    void ChooseColour();
    void ShowAtPlayHead();

    VideoBasePropertyBaseSub& m_page;
    FoldableSection* m_section;
    QButtonGroup* m_kinds = nullptr;
    AngleDialWidget* m_dial = nullptr;
    QPushButton* m_colour = nullptr;
};
