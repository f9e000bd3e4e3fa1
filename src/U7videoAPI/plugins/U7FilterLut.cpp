/*
 * Keeps a LUT clip's intensity in percent, while the manager states each filter's default as a
 * fraction.
 */
#include "plugins/U7FilterLut.h"

#include "clipmodel/StreamIO.h"
#include "plugins/U7LutFilterManager.h"

namespace {

constexpr float kFullIntensity = 100.0f;

} // namespace

U7FilterLut::U7FilterLut(const U7Material* material) : U7FilterClip(material, kFullIntensity) {}

bool U7FilterLut::Initialize(const U7PreviewSetting& setting)
{
    // Overwrites whatever was set before, so a stored intensity has to be applied after
    // Initialize().
    m_intensity = DefaultIntensity();
    return U7FilterClip::Initialize(setting);
}

float U7FilterLut::DefaultIntensity() const
{
    const float fraction = U7LutFilterManager::GetInstance()->GetDefaultIntensity(GetFilepath());
    // A default of 0.8 becomes 80; 1.5 is clamped to 1 and becomes 100.
    return std::clamp(fraction, 0.0f, 1.0f) * kFullIntensity;
}

void U7FilterLut::serialize(QDataStream& out) const
{
    U7FilterClip::serialize(out);
    StreamWriter{out}(m_intensity);
}

void U7FilterLut::deserialize(QDataStream& in)
{
    U7FilterClip::deserialize(in);
    StreamReader{in}(m_intensity);
}
