#pragma once

#include <QObject>

#include <array>

class FoldableSection;
class QComboBox;
class QWidget;
class TextPropertySub;

/// The outline of the glyphs: on or off, and the colour and width of one of its three layers, chosen in a list that
/// the page keeps (not the clip), back at the inner layer whenever other clips are bound. A foldable section whose
/// rows are made when it first opens. Owned by its page.
class TextOutlineSection : public QObject {
    Q_OBJECT

public:
    static constexpr int kLayers = 3;
    static constexpr int kInnerLayer = 2;

    explicit TextOutlineSection(TextPropertySub& page);

    FoldableSection* Section() const { return m_section; }
    /// The layer being edited: 0 outer, 1 middle, 2 inner.
    int Layer() const { return m_layer; }
    void OnBound();

private:
    void AddLayerChoice();
    void ShowLayer(int layer);

    TextPropertySub& m_page;
    FoldableSection* m_section = nullptr;
    QComboBox* m_choice = nullptr;
    /// Per layer: its colour row and its width row.
    std::array<std::array<QWidget*, 2>, kLayers> m_rows{};
    int m_layer = kInnerLayer;
};
