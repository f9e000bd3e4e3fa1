#pragma once

#include "properties/ClipPage.h"

class U7GenerateClipInterface;

/// The name and the parameters of an effect or a filter. Of several clips it edits the last.
class PluginClipPage : public ClipPage {
    Q_OBJECT

public:
    using ClipPage::ClipPage;

protected:
    void OnBound() override;

private:
    void AddParameters(U7TrackClip& clip, U7GenerateClipInterface& plugin);
    void AddIntensity(U7TrackClip& clip);

    PropertyBatchApply m_edits;
};
