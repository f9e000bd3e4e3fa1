#pragma once

#include "properties/PropertyWidgetBase.h"

#include <QPointer>

#include <array>

class VideoBasePropertyBaseSub;
class VideoColorRubberPropertySub;

/// The "Base" tab of the video host: sub pages for the placement, the colour key and the mask of the selected
/// clips (and the beauty page once it is offered). The pages are shared with other hosts and borrowed from
/// `SharedPropertyWidgetManager` when their button is pressed; a page that another host holds is neither bound nor
/// refreshed from here, and is bound to this tab's clips again when it comes back. The colour key and the mask work
/// on one clip: under a multi-selection they keep the clip they had. The tab passes on the progress of its pages'
/// long jobs. It also makes the AI eraser page for its id, which has no button here, and binds it to the clip of its
/// "Base" sub page. GUI thread.
class VideoBasePropertySub : public PropertySubWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit VideoBasePropertySub(QWidget* parent);

    void BindTrackClip(U7TrackClip* clip) override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UnbindTrackClip() override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

    /// The clip that the single-clip pages follow: the last one bound; null when none is.
    U7TrackClip* GetBindClip() const { return m_clips.empty() ? nullptr : m_clips.back(); }
    const std::vector<U7TrackClip*>& GetBindClips() const { return m_clips; }

Q_SIGNALS:
    /// The progress of a page's long job, for the editor's progress bar.
    void showProgressBar(QString title, QString text);
    void hideProgressBar(int code);
    void setProgressBar(QString title, QString text);

protected:
    enum Slot { Transform, ColourKey, Mask, Beauty, SlotCount };
    using SlotIds = std::array<PropertyPageId, SlotCount>;

    /// The same tab for a host that names its sub pages by ids of its own, in the order of `Slot`.
    VideoBasePropertySub(QWidget* parent, const SlotIds& ids);

    QWidget* ConstructSubPage(PropertyPageId id) override;
    /// The button of the sub page of `slot`; null when the tab has none.
    QPushButton* ButtonOf(Slot slot) const;

private:
    /// The AI eraser page, made on first use and bound to the clip of the "Base" sub page.
    QWidget* Eraser();
    /// Borrows the page of `slot` for this tab; null when it cannot be made.
    QWidget* Acquire(Slot slot);
    /// The page of `slot` while this tab holds it.
    ClipPropertyWidgetInterface* Held(Slot slot) const;
    /// Binds the page of `slot` as this tab's clips say: the whole selection, or the one clip of a single one.
    void BindHeld(Slot slot, bool keepOnMultiple);

    SlotIds m_ids;
    std::array<QPointer<QWidget>, SlotCount> m_pages{};
    std::vector<U7TrackClip*> m_clips;
    QPointer<VideoColorRubberPropertySub> m_eraser;
};
