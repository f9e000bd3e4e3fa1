/*
 * Keeps the frame being composed, its work targets and the frame set aside, and records what the
 * two frames hold so that clears can be put off and kept small. ClearFrame merely notes a colour;
 * the accessors then settle, narrow or skip that clear according to what the caller means to do.
 * Targets change roles by swapping, and the record of contents has to follow.
 */
#include "compositor/U7ContainerRenderResource.h"

#include "render/IU7RenderDevice.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

/// Beyond that many, the rectangles drawn into a frame are held as the one that bounds them all.
constexpr std::size_t kMostRectangles = 8;

bool SameColour(const U7ClearValue& a, const U7ClearValue& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

void U7ContainerRenderResource::Contents::Add(const QRect& rect)
{
    if (!ground || rect.isEmpty())
        return;
    if (std::ranges::any_of(drawn, [&](const QRect& held) { return held.contains(rect); }))
        return;
    drawn.push_back(rect);
    // A ninth rectangle merges them all into their bounds, which may take in untouched pixels, so
    // a later clear may do more than it must.
    if (drawn.size() > kMostRectangles)
        drawn = {std::accumulate(drawn.begin(), drawn.end(), QRect(),
                                 [](const QRect& bound, const QRect& next) { return bound.united(next); })};
}

bool U7ContainerRenderResource::Initialize(QSize size)
{
    if (size != Size()) {
        m_work.clear();
        m_asideTarget = {};
        if (m_aside == Aside::Kept)
            m_aside = Aside::Lost;
        m_frameContents = {};
        m_asideContents = {};
        ClearFrame({0, 0, 0, 1});
    }
    return m_frame.Ensure(m_device, size);
}

void U7ContainerRenderResource::SettleClear(const QRect& replaced)
{
    if (!m_pendingClear)
        return;
    const U7ClearValue colour = *std::exchange(m_pendingClear, std::nullopt);
    if (!m_frame)
        return;
    // Clearing rectangles is enough only if the rest of the target already has this very colour;
    // with another or an unknown ground the whole target is cleared.
    if (!m_frameContents.ground || !SameColour(*m_frameContents.ground, colour)) {
        m_frame.BindAndClear(colour);
    } else {
        std::vector<U7BlitRect> stale;
        for (const QRect& rect : m_frameContents.drawn) {
            // QRect's right and bottom are inclusive, hence the added 1: left 10 and width 5 give
            // a right of 14, passed on as 15.
            if (replaced.isEmpty() || !replaced.contains(rect))
                stale.push_back({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
        }
        if (!stale.empty()) {
            m_frame.Bind();
            m_device.ClearRects(stale, colour);
        }
    }
    // Rectangles within `replaced` are forgotten though not cleared: the coming draw writes them
    // whole, and FrameToDrawWithin then records its reach.
    m_frameContents = {colour, {}};
}

const GpuTarget& U7ContainerRenderResource::Frame()
{
    SettleClear({});
    m_frameContents.ground.reset();
    return m_frame;
}

const GpuTarget& U7ContainerRenderResource::FrameToDrawWithin(const QRect& reach, const QRect& replaced)
{
    SettleClear(replaced);
    m_frameContents.Add(reach.intersected({{}, Size()}));
    return m_frame;
}

const GpuTarget& U7ContainerRenderResource::FrameToCover()
{
    // The caller overwrites every pixel, so carrying out the clear would be wasted work.
    m_pendingClear.reset();
    m_frameContents.ground.reset();
    return m_frame;
}

const GpuTarget& U7ContainerRenderResource::FrameToRead()
{
    SettleClear({});
    return m_frame;
}

const GpuTarget& U7ContainerRenderResource::Work(Slot slot, QSize size)
{
    GpuTarget& target = m_work[slot];
    target.Ensure(m_device, size);
    return target;
}

void U7ContainerRenderResource::Adopt(Slot slot)
{
    // An empty slot leaves the frame and its pending clear alone. Otherwise that clear was meant
    // for the old frame and would wipe the adopted picture.
    if (GpuTarget& target = m_work[slot]) {
        m_frame.swap(target);
        m_pendingClear.reset();
        // Work targets are drawn into without account.
        m_frameContents = {};
    }
}

void U7ContainerRenderResource::SaveFrame(Slot slot)
{
    // A pending clear means the frame is one flat colour, so remembering it saves a copy. Saves do
    // not nest: the next one overwrites m_savedClear.
    m_savedClear = m_pendingClear;
    if (!m_pendingClear)
        m_device.CopyColorTexture(m_frame.Texture(), Work(slot).Texture());
}

void U7ContainerRenderResource::RestoreFrame(Slot slot)
{
    if (m_savedClear)
        ClearFrame(*m_savedClear);
    else
        Adopt(slot);
}

void U7ContainerRenderResource::SetFrameAside()
{
    FrameToRead();
    // Asked before Ensure, which may make a new target that the old record of contents would
    // misdescribe.
    const bool asideKept = m_asideTarget && m_asideTarget.Size() == Size();
    if (!m_asideTarget.Ensure(m_device, Size())) {
        m_aside = Aside::Lost;
        return;
    }
    if (!asideKept)
        m_asideContents = {};
    m_frame.swap(m_asideTarget);
    std::swap(m_frameContents, m_asideContents);
    m_aside = Aside::Kept;
    // The frame target now holds an older picture.
    ClearFrame({0, 0, 0, 1});
}

std::optional<QRect> U7ContainerRenderResource::FrameAsideDrawn() const
{
    const std::optional<U7ClearValue>& ground = m_asideContents.ground;
    if (m_aside != Aside::Kept || !ground || !SameColour(*ground, {0, 0, 0, 0}))
        return std::nullopt;
    // With nothing drawn this is an empty rectangle, not nullopt: the frame is known to be
    // transparent everywhere.
    return std::accumulate(m_asideContents.drawn.begin(), m_asideContents.drawn.end(), QRect(),
                           [](const QRect& bound, const QRect& next) { return bound.united(next); });
}

void U7ContainerRenderResource::TakeFrameAside()
{
    if (m_aside == Aside::Kept) {
        m_frame.swap(m_asideTarget);
        std::swap(m_frameContents, m_asideContents);
        m_pendingClear.reset();
    }
    m_aside = Aside::None;
}
