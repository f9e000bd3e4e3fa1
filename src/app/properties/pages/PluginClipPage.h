#pragma once

#include "properties/GenerateClipProperty.h"

class U7GenerateClipInterface;

/// The name and the parameters of an effect or a filter. Of several clips it edits the last.
class PluginClipPage : public GenerateClipProperty {
    Q_OBJECT

public:
    using GenerateClipProperty::GenerateClipProperty;

protected:
    void OnBound() override;
    void onPropertyValueChange(const std::string& name, const std::string& value) override;

private:
    void AddParameters(U7TrackClip& clip, U7GenerateClipInterface& plugin);
    void AddIntensity(U7TrackClip& clip);

    PropertyBatchApply m_edits;
    U7TrackClip* m_clip = nullptr;
    U7GenerateClipInterface* m_plugin = nullptr;
};
