#pragma once

#include "properties/ClipPage.h"

class AnimPresetCard;
class ClipAnimDurationBar;
class QGridLayout;
class QLabel;
class QToolButton;
class TextAnimCycleBar;
class U7Time;

/// The cards of the enter, exit or loop animations of a picture or a text, above the length of the chosen one: a
/// picture's and a text's enter and exit pages have the two-handle length bar, a text's loop page the cycle bar, and
/// a text's pages a header that folds the cards away. The page's id says which. One clip, the last one bound.
class AnimPresetPage : public ClipPage {
    Q_OBJECT

public:
    AnimPresetPage(PropertyPageId id, QWidget* parent);

protected:
    void retranslateUi() override;
    void OnBound() override;

private:
    bool IsForText() const;
    U7TrackClip* Clip() const { return Clips().empty() ? nullptr : Clips().back(); }
    /// The text pages' title of their kind, whose button folds the cards away.
    void SetupTypeHeader();
    void ToggleTypeList();
    QString TypeHeaderText() const;
    /// The parameter that holds the animation's id.
    /// Of the page's own slot, or of another (0 enter, 1 exit, 2 loop).
    std::string TypeParam(int slot = -1) const;
    std::string DurationParam(int slot = -1) const;
    /// Empty without a clip or without an animation.
    QString CurrentAnimId() const;
    /// The card of the clip's animation; the "none" card for one that no card offers.
    int CurrentIndex() const;
    double LongestDuration(U7TrackClip& clip) const;

    /// The cards of every animation that the registry lists, after the "none" card.
    void RebuildCards(QWidget* content, QGridLayout* grid);
    QString CardTitle(int index) const;
    void SyncSelection();
    void AddBars();
    void OnCardClicked(int index);
    void ApplyAnimType(int index);
    /// Shows the frame at which the clip's animation of this page starts.
    void PreviewCurrent();

    /// 0 enter, 1 exit, 2 loop.
    int m_slot;
    /// The ids of the cards, in their order; the first is the empty one of the "none" card.
    QStringList m_ids;
    std::vector<AnimPresetCard*> m_cards;
    QLabel* m_typeTitle = nullptr;
    QToolButton* m_typeFold = nullptr;
    bool m_expanded = true;
    /// The enter and exit lengths; null on a text's loop page.
    ClipAnimDurationBar* m_durationBar = nullptr;
    /// Only on a text's loop page.
    TextAnimCycleBar* m_cycleBar = nullptr;
};

/// The enter or exit animation of a video, picture or sticker.
class ClipAnimPresetPage : public AnimPresetPage {
    Q_OBJECT

public:
    using AnimPresetPage::AnimPresetPage;
};

/// The enter, exit or loop animation of a text, under its fold header.
class TextAnimPresetPage : public AnimPresetPage {
    Q_OBJECT

public:
    using AnimPresetPage::AnimPresetPage;
};
