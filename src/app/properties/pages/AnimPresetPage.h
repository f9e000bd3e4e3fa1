#pragma once

#include "properties/ClipPage.h"

class ClipAnimDurationBar;
class QLabel;
class U7Time;

/// The cards of the enter, exit or loop animations of a picture or a text, above the length of the chosen one.
/// The page's id says which.
class AnimPresetPage : public ClipPage {
    Q_OBJECT

public:
    AnimPresetPage(PropertyPageId id, QWidget* parent);

protected:
    void retranslateUi() override;
    void OnBound() override;

private:
    bool IsForText() const;
    /// The text pages' title of their kind, whose button folds the cards away.
    void AddTypeHeader();
    /// The parameter that holds the animation's id.
    /// Of the page's own slot, or of another (0 enter, 1 exit, 2 loop).
    std::string TypeParam(int slot = -1) const;
    std::string DurationParam(int slot = -1) const;
    QString CurrentAnimId(int slot = -1) const;
    double LongestDuration(U7TrackClip& clip, int slot = -1) const;
    U7Time PreviewTime(U7TrackClip& clip) const;

    template <class Registry>
    void AddCards(const Registry& registry, QStringList ids);
    void AddDurationBar();
    /// The length of one side of a text; hidden unless the clip has this page's animation and that side's.
    void AddDurationRow(int slot, const QString& name);
    void OnCardClicked(const QString& id);
    void ApplyAnimType(const QString& id);

    /// 0 enter, 1 exit, 2 loop.
    int m_slot;
    QLabel* m_typeTitle = nullptr;
    /// A picture's enter and exit lengths; null on the text pages.
    ClipAnimDurationBar* m_clipBar = nullptr;
    bool m_expanded = true;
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
