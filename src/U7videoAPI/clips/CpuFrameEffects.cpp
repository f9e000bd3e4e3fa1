#include "clips/CpuFrameEffects.h"

U7Image CpuFrameEffects::Apply(const U7Image& frame, std::int64_t frameTime, std::uint64_t key,
                               const std::function<U7Image(const U7Image&)>& effects)
{
    if (m_valid && m_key == key && m_pixels == frame.Data() && m_width == frame.Width() && m_height == frame.Height() &&
        m_frameTime == frameTime)
        return m_result;
    m_result = effects(frame);
    m_key = key;
    m_pixels = frame.Data();
    m_width = frame.Width();
    m_height = frame.Height();
    m_frameTime = frameTime;
    m_valid = true;
    return m_result;
}
