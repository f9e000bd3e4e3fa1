#pragma once

#include "properties/PropertyBatchApply.h"
#include "properties/PropertyContentWidgetBase.h"
#include "properties/parts/PropertyRow.h"

class QCheckBox;
class QComboBox;

/// How a control reads a number from a clip, and what it writes.
struct ClipValue {
    std::function<double(U7TrackClip&)> read;
    std::function<ClipChange(U7TrackClip&, double)> write;

    /// A parameter, stored with that many decimals as the shown value divided by `divisor`.
    static ClipValue Parameter(const std::string& key, int decimals = 6, double divisor = 1);
    /// A keyframed number at the play head.
    static ClipValue Animated(int id, int decimals = 6, double divisor = 1);
};

/// The frame of the clip that is nearest to the play head.
int PlayHeadOffset(const U7TrackClip& clip);

/// A page of controls that are bound to the selected clips. Each shows the value that the clips share, or the mixed
/// state, and edits them all as one undo step. Its host unbinds it before the clips go.
class ClipPage : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    using PropertyContentWidgetBase::PropertyContentWidgetBase;

    /// An empty list unbinds.
    void BindTrackClips(const std::vector<U7TrackClip*>& clips);
    void Refresh() override;
    /// The play head has moved: shows the keyframed values anew.
    void UpdateClipAnimProperty();

protected:
    /// The ids of the properties that a row's keyframe buttons key together.
    using KeyedIds = std::function<std::vector<int>(U7TrackClip&)>;

    const std::vector<U7TrackClip*>& Clips() const { return m_clips; }
    /// Other clips, or none, have been bound. A page whose controls depend on the clip makes them here.
    virtual void OnBound() {}
    void Apply(const PropertyBatchApply::Edit& edit, bool record = true) { m_batch.Apply(m_clips, edit, record); }

    /// `name` becomes the control's object name. A row with `keyed` follows the play head.
    PropertyRow* AddRow(const QString& name, const QString& caption, const NumberRange& range, const ClipValue& value,
                        const KeyedIds& keyed = {}, const QString& unit = {});
    QCheckBox* AddSwitch(const QString& name, const QString& caption, const ClipValue& value);
    QComboBox* AddChoice(const QString& name, const QString& caption, const QStringList& items, const ClipValue& value);
    void AddKeyButtons(CaptionRow* row, const KeyedIds& keyed);
    static KeyedIds Keys(int id);
    /// Runs at every refresh, which is only while clips are bound, and if `animated` also when the play head moves.
    void OnRefresh(std::function<void()> show, bool animated = false);
    void ClearControls();
    /// Empty when the clips differ.
    std::optional<double> CommonValue(const ClipValue& value) const;

private:
    struct Shower {
        std::function<void()> show;
        bool animated;
    };

    void Write(const ClipValue& value, double number, bool record = true);
    void Show(bool animatedOnly);

    std::vector<U7TrackClip*> m_clips;
    std::vector<Shower> m_showers;
    PropertyBatchApply m_batch;
};
