#pragma once

#include "clipmodel/ParamMap.h"
#include "media/VideoParams.h"
#include "plugins/ParamDef.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDataStream;
class U7AnimPropertyInterface;

/// Second base of every clip and transition that a shader plug-in draws. It holds the owner's parameter values,
/// the plug-in's defaults and one keyframed property per animatable parameter. The scene's lock guards it.
class U7GenerateClipInterface {
public:
    U7GenerateClipInterface();
    U7GenerateClipInterface(U7GenerateClipInterface&&) noexcept;
    U7GenerateClipInterface& operator=(U7GenerateClipInterface&&) noexcept;
    virtual ~U7GenerateClipInterface();

    /// Adds pixel formats the owner can draw in (repeats kept) and orders the list, best first.
    void SetSupportFormat(const std::vector<PixelFormat>& formats);
    bool IsSupportedFormat(PixelFormat format) const;
    /// The best of the supported formats; 100 while there are none.
    PixelFormat GetBestSupportFormat() const;
    const std::vector<PixelFormat>& GetSupportFormat() const { return m_supportedFormats; }

    /// The plug-in's key in its registry.
    virtual std::string GetName() const = 0;
    virtual bool SupportsParamAnimation() const { return true; }

    /// Takes the plug-in's definitions as values and as defaults, and discards every keyframe.
    void SetParamDefs(const std::vector<ParamDef>& definitions);
    /// The values last set or applied, in manifest order.
    const std::vector<ParamDef>& GetParamDefs() const { return m_params; }

    /// Adds the "gen_" values and "genanim_" keyframes that the map does not hold yet.
    void GetParameters(ParamMap& params, bool onlyChanged) const;
    void SetParameters(const ParamMap& params);
    static std::string GetFullParamName(const std::string& name);
    static std::string GetFullAnimParamName(const std::string& name);

    /// Sets every parameter to its property's value at a frame offset inside the clip.
    void ApplyGenerateParamsAtTime(int frameOffset);
    /// Sets the static value of every property without keys from its parameter.
    void SyncAnimStaticFromParamDefs();
    void SyncParamDefsFromAnimStatic();
    /// Drops the keys that lie beyond a clip of that many frames.
    void ClampParamAnimToDuration(int frames);

    /// Turns a value typed in a page into keyframe text: colours go from 0..1 to 0..255, the rest is unchanged.
    std::string FormatAnimValueFromUiString(const std::string& name, const std::string& text) const;
    static bool IsAnimatableParam(ParamType type);
    void ForEachParamAnim(const std::function<void(U7AnimPropertyInterface*)>& visit) const;
    /// Null when there is none. Ids count up from 100000 in parameter order.
    U7AnimPropertyInterface* GetAnimPropertyById(int id) const;
    U7AnimPropertyInterface* GetAnimPropertyByName(const std::string& name) const;

    void serialize(QDataStream& stream) const;
    void deserialize(QDataStream& stream);

private:
    void RebuildParamAnimProperties();
    void ReadValue(const std::string& name, const std::string& text);
    void ReadPropertyBlock(QDataStream& stream);

    std::vector<PixelFormat> m_supportedFormats;
    std::vector<ParamDef> m_params;
    std::vector<ParamDef> m_defaults;
    std::vector<std::unique_ptr<U7AnimPropertyInterface>> m_properties;
    std::map<std::string, U7AnimPropertyInterface*> m_propertyByName;
    /// What a draft stored for a plug-in that is not installed, kept so that the next save does not lose it.
    ParamMap m_unclaimed;
};
