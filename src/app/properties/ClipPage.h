#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyBatchApply.h"
#include "properties/parts/FoldableSection.h"
#include "properties/parts/PropertyRow.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QPushButton;

/// How a control reads a number from a clip, and what it writes.
struct ClipValue {
    std::function<double(U7TrackClip&)> read;
    std::function<ClipChange(U7TrackClip&, double)> write;

    /// A parameter, stored with that many decimals as the shown value divided by `divisor`.
    static ClipValue Parameter(const std::string& key, int decimals = 6, double divisor = 1);
    /// A keyframed number at the play head.
    static ClipValue Animated(int id, int decimals = 6, double divisor = 1);
    /// What the declared row names, stored with its decimals (see ParamSpec::StoredDecimals).
    static ClipValue Of(const ParamSpec& spec);
};

/// The frame of the clip that is nearest to the play head.
int PlayHeadOffset(const U7TrackClip& clip);

/// A page of controls that are bound to the selected clips: the one bound property row of every page. Each control
/// shows the value that the clips share, or the mixed state, and edits them all as one undo step; the steps of a drag
/// undo to each clip's own value at press. Hidden pages and folded sections are refreshed when they are shown, not
/// while hidden. Keyframe buttons show for one clip. Unbinding drops every clip that the page, its rows and its
/// keyframe buttons hold.
class ClipPage : public PropertyContentWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    ClipPage(PropertyPageId id, QWidget* parent);

    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override { BindTrackClips({}); }
    /// An empty list unbinds.
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipProperty(U7TrackClip* /*clip*/) override { Refresh(); }
    void UpdateClipProperties(const std::vector<U7TrackClip*>& /*clips*/) override { Refresh(); }
    void UpdateClipAnimProperty(const U7Time& time) override;
    QWidget* SetupContentUI() override { return MakeColumnContent(); }
    void Refresh() override;
    const std::vector<U7TrackClip*>& GetBindClips() const { return m_clips; }

protected:
    /// The ids of the properties that a row's keyframe buttons key together.
    using KeyedIds = std::function<std::vector<int>(U7TrackClip&)>;

    const std::vector<U7TrackClip*>& Clips() const { return m_clips; }
    /// Other clips, or none, have been bound. A page whose controls depend on the clip makes them here.
    virtual void OnBound() {}
    void Apply(const PropertyBatchApply::Edit& edit, bool record = true) { m_batch.Apply(m_clips, edit, record); }

    /// What a control that is added now is best made in: the column's widget, or the body of the section being made.
    /// A control made elsewhere is moved there when it is added, and every widget of it then takes its style again.
    QWidget* Place() const;
    /// Appends to the column, or to the section being made.
    template <class Widget>
    Widget* Add(Widget* widget)
    {
        AddWidget(widget);
        return widget;
    }
    /// `name` becomes the control's object name. A row with `keyed` follows the play head.
    PropertyRow* AddRow(const QString& name, const QString& caption, const NumberRange& range, const ClipValue& value,
                        const KeyedIds& keyed = {}, const QString& unit = {});
    QCheckBox* AddSwitch(const QString& name, const QString& caption, const ClipValue& value);
    QComboBox* AddChoice(const QString& name, const QString& caption, const QStringList& items, const ClipValue& value);
    /// A colour of the keyframed property `id`, or of the parameter `key` when `id` is negative.
    QPushButton* AddColour(const QString& name, const QString& caption, int id, const std::string& key = {});
    /// The control of a parameter as the engine declares it (see ParamSpec): a keyframed one follows the play head and
    /// has keyframe buttons. Returns the row; its control is `name`.
    CaptionRow* AddParam(const QString& name, const ParamSpec& spec, const QString& unit = {});
    PropertyRow* AddRow(const QString& name, const ParamSpec& spec, const QString& unit = {});
    /// The declared row's caption, range and keyframe buttons, with a value of the page's own.
    PropertyRow* AddRow(const QString& name, const ParamSpec& spec, const ClipValue& value, const QString& unit = {});
    /// And keyframe buttons that key what `keyed` names, or none where it is empty.
    PropertyRow* AddRow(const QString& name, const ParamSpec& spec, const ClipValue& value, const KeyedIds& keyed,
                        const QString& unit = {});
    QCheckBox* AddSwitch(const QString& name, const ParamSpec& spec);
    QCheckBox* AddSwitch(const QString& name, const ParamSpec& spec, const ClipValue& value);
    QComboBox* AddChoice(const QString& name, const ParamSpec& spec);
    QPushButton* AddColour(const QString& name, const ParamSpec& spec);
    /// The rows made on the page outside its sections, by their controls' names.
    const NamedRows& Rows() const { return m_rows; }
    void AddKeyButtons(CaptionRow* row, const KeyedIds& keyed);
    static KeyedIds Keys(int id);
    static KeyedIds Keys(std::vector<int> ids);
    /// A section whose rows are made when it first opens.
    FoldableSection* AddSection(const SectionSpec& spec);
    /// Runs at every refresh, which is only while clips are bound and the page (and the section that is being made,
    /// if any) shows; if `animated`, also when the play head moves.
    void OnRefresh(std::function<void()> show, bool animated = false);
    void ClearControls();
    /// Empty when the clips differ.
    std::optional<double> CommonValue(const ClipValue& value) const;

private:
    friend class FoldableSection;

    struct Shower {
        std::function<void()> show;
        bool animated;
        /// Null: the page's own.
        const FoldableSection* section;
    };

    void AddWidget(QWidget* widget);
    void Write(const ClipValue& value, double number, bool record = true);
    bool Shows(const Shower& shower) const;
    void Show(bool animatedOnly, const FoldableSection* only = nullptr);
    /// Makes the rows of the table into the section's body.
    void BuildSection(FoldableSection* section, const SectionSpec& spec);
    void AddSectionRow(const SectionRow& row);
    /// Names the row in the section being made, or in the page's own.
    void Name(const QString& name, CaptionRow* row, QWidget* control);

    std::vector<U7TrackClip*> m_clips;
    std::vector<Shower> m_showers;
    PropertyBatchApply m_batch;
    /// While a section is made: where its rows go.
    FoldableSection* m_building = nullptr;
    NamedRows m_rows;
};
