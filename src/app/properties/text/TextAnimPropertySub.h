#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

#include <QPointer>

/// The animations of a text: the pages of its enter, exit and loop animation, each made when first opened and bound
/// to the host's last clip. GUI thread.
class TextAnimPropertySub : public PropertySubWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit TextAnimPropertySub(QWidget* parent = nullptr);

    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override { BindTrackClip(nullptr); }
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

protected:
    QWidget* ConstructSubPage(PropertyPageId page) override;

private:
    std::vector<ClipPropertyWidgetInterface*> Built() const;

    std::vector<QPointer<QWidget>> m_built;
    U7TrackClip* m_clip = nullptr;
};
