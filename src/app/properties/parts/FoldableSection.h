#pragma once

#include "properties/parts/NamedRows.h"
#include "properties/parts/PropertyRow.h"

#include <span>
#include <string>
#include <vector>

class AnimPropertyWidget;
class ClipPage;
class QCheckBox;
class QPushButton;
class QVBoxLayout;
class U7TrackClip;

/// One row of a foldable section, as a table states it: the control of a parameter that the engine declares (caption,
/// range, scale, kind and keyframed property come from its spec).
struct SectionRow {
    /// The control's object name, by which the section hands the row back.
    const char* name;
    const ParamSpec* param;
    /// Shown only while every bound clip passes; null: always.
    bool (*shownWhen)(const std::vector<U7TrackClip*>& clips) = nullptr;
    /// What the number's box shows beside it, such as "°"; null: nothing.
    const char* unit = nullptr;
};

/// A foldable section: its header, and the table of its rows.
struct SectionSpec {
    const char* name;
    const char* caption;
    /// The clip parameter that the header's switch turns on ("1") and off ("0"); null: the header has no switch.
    const char* enableKey = nullptr;
    /// Keyed together by keyframe buttons in the header; empty: none there.
    std::span<const int> headerKeys = {};
    std::span<const SectionRow> rows = {};
    /// Ticking the switch opens the section only the first time, when its rows are made: once folded by the user, it
    /// stays folded.
    bool opensOnFirstTickOnly = false;
    /// The rows show exactly while the switch is on, and the section has no fold button.
    bool rowsFollowSwitch = false;
};

/// A titled part of a `ClipPage` that folds. Its rows are made the first time it opens, and they are refreshed only
/// while it is open, and when it opens. Ticking its switch opens it (see `opensOnFirstTickOnly`); unticking leaves it
/// as it is, unless its rows follow the switch (see `rowsFollowSwitch`). Owned by its page.
class FoldableSection : public QWidget {
    Q_OBJECT

public:
    /// Made in `parent`, where the page puts it.
    FoldableSection(const SectionSpec& spec, ClipPage* page, QWidget* parent);

    bool IsBuilt() const { return m_built; }
    bool IsOpen() const { return m_built && !m_body->isHidden(); }
    void SetOpen(bool open);
    /// Null without one.
    QCheckBox* Switch() const { return m_switch; }
    QPushButton* FoldButton() const { return m_fold; }
    /// Where a page puts rows of its own; they are made when the section is first opened (see `built`).
    QVBoxLayout* Body() const { return m_bodyLayout; }
    /// The rows that the page made in the section, by their controls' names; empty until it is built.
    const NamedRows& Rows() const { return m_rows; }

Q_SIGNALS:
    /// Once, when the rows have just been made: the moment for a page to add rows of its own.
    void built();

private:
    friend class ClipPage;

    void Build();

    ClipPage* m_page;
    SectionSpec m_spec;
    QCheckBox* m_switch = nullptr;
    QPushButton* m_fold;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    bool m_built = false;
    NamedRows m_rows;
};
