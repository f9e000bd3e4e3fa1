/*
 * Keeps sound as one flat vector of 16-bit values, filled at the back and taken from the front;
 * counts of samples become counts of values in one helper, which reads a negative count as zero.
 */
#include "Audio/U7Audio.h"

#include <algorithm>

namespace {

std::size_t ValueCount(int samples)
{
    return static_cast<std::size_t>(std::max(samples, 0)) * U7Audio::kChannels;
}

} // namespace

void U7Audio::Initialize(int count)
{
    m_values.clear();
    m_values.reserve(ValueCount(count));
}

void U7Audio::Initialize(int count, const void* samples)
{
    m_values.clear();
    if (samples)
        Append(samples, count);
    else
        m_values.resize(ValueCount(count));
}

void U7Audio::Append(const void* samples, int count)
{
    if (const auto* values = static_cast<const std::int16_t*>(samples))
        m_values.insert(m_values.end(), values, values + ValueCount(count));
}

void U7Audio::PadTo(int count)
{
    m_values.resize(std::max(m_values.size(), ValueCount(count)));
}

// With 1000 samples held, a request for 1470 empties the block and returns -470.
int U7Audio::Consume(int count)
{
    const int held = SampleCount();
    if (held == 0)
        return 0;
    m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(ValueCount(std::min(count, held))));
    return held - count;
}

U7Audio U7Audio::Take(int count)
{
    U7Audio front;
    // The copy has to come before Consume, which erases these samples.
    front.Append(Data(), std::min(count, SampleCount()));
    Consume(count);
    return front;
}
