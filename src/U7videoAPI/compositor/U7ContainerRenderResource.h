#pragma once

#include "render/GpuResources.h"

#include <map>
#include <optional>

/// The off-screen targets of one scene: the frame being composed, and work targets that are made when first needed.
///
/// Passes are what a frame costs, so this class spares two kinds. Clearing the frame is put off until something reads
/// it or blends over it, and a pass that reads the frame draws into a work target which then becomes the frame.
class U7ContainerRenderResource {
public:
    /// A work target's contents last only for the drawing of one clip.
    enum class Slot {
        Scratch,
        Layer,
        ClipAnimSource,
        MaskScreen,
        TransitionFrom,
        TransitionTo,
        BlurA,
        BlurB,
        SoftBlurA,
        SoftBlurB
    };

    explicit U7ContainerRenderResource(IU7RenderDevice& device) : m_device(device) {}

    /// Sets the size, dropping every target of another one. False when the frame cannot be made.
    bool Initialize(QSize size);
    bool IsInvalid() const { return !m_frame; }
    QSize Size() const { return m_frame.Size(); }

    void ClearFrame(const U7ClearValue& color) { m_pendingClear = color; }
    /// The frame composed so far. May bind it.
    const GpuTarget& Frame();
    /// The frame, for a pass that replaces every pixel of it.
    const GpuTarget& FrameToCover();

    /// Of the frame's size unless another is given; empty when it cannot be made.
    const GpuTarget& Work(Slot slot) { return Work(slot, Size()); }
    const GpuTarget& Work(Slot slot, QSize size);
    /// Makes a full-size work target the frame, and the old frame that work target.
    void Adopt(Slot slot);

    /// Keeps a copy of the frame, in the slot if need be, for one RestoreFrame.
    void SaveFrame(Slot slot);
    void RestoreFrame(Slot slot);

    /// Keeps the finished frame aside, to be read while the next one is composed, and takes the target that was
    /// aside before in its place. A frame kept aside outlives the drawing of any number of clips, not a new size.
    void SetFrameAside();
    /// Whether a frame was set aside and not taken back or dropped since, even when a new size has lost it.
    bool HasFrameAside() const { return m_aside != Aside::None; }
    /// Null when none is aside or it was lost.
    const GpuTarget* FrameAside() const { return m_aside == Aside::Kept ? &m_asideTarget : nullptr; }
    /// Makes the frame kept aside the frame again.
    void TakeFrameAside();
    void DropFrameAside() { m_aside = Aside::None; }

private:
    IU7RenderDevice& m_device;
    GpuTarget m_frame;
    std::optional<U7ClearValue> m_pendingClear;
    std::optional<U7ClearValue> m_savedClear;
    std::map<Slot, GpuTarget> m_work;
    enum class Aside { None, Kept, Lost } m_aside = Aside::None;
    GpuTarget m_asideTarget;
};
