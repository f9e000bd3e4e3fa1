#pragma once

#include "render/GpuResources.h"

#include <QRect>

#include <map>
#include <optional>
#include <vector>

/// The off-screen targets of one scene: the frame being composed, and work targets that are made when first needed.
///
/// Passes are what a frame costs, so this class spares two kinds. Clearing the frame is put off until something reads
/// it or blends over it, and a pass that reads the frame draws into a work target which then becomes the frame.
///
/// Each of the two frame targets (the one drawn and the one set aside) also remembers what it holds: the colour it
/// was last cleared to and the rectangles drawn into it since. Cleared to the same colour again, it clears only those
/// rectangles, and not those that the coming draw writes whole. A draw whose reach is not known makes the whole
/// target unknown, which the next clear clears whole.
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
        TransitionBelow,
        TransitionFromAlone,
        TransitionToAlone,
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
    /// The frame composed so far, for passes that may draw anywhere in it. May bind it.
    const GpuTarget& Frame();
    /// The frame, for a pass that writes only pixels within `reach` and every pixel of `replaced`, in the frame's
    /// pixels and memory rows. May bind it.
    const GpuTarget& FrameToDrawWithin(const QRect& reach, const QRect& replaced = {});
    /// The frame, for a pass that replaces every pixel of it.
    const GpuTarget& FrameToCover();
    /// The frame as composed so far, to be read and not drawn into. May bind it.
    const GpuTarget& FrameToRead();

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
    /// Where the frame kept aside may hold anything but transparent black, in the frame's pixels and memory rows: the
    /// bounds of what was drawn into it since it was cleared transparent, empty when nothing was. None when it was
    /// cleared to another colour, or what it holds is not known.
    std::optional<QRect> FrameAsideDrawn() const;
    /// Makes the frame kept aside the frame again.
    void TakeFrameAside();
    void DropFrameAside() { m_aside = Aside::None; }

private:
    /// What a frame target holds. Without a ground colour, anything anywhere.
    struct Contents {
        std::optional<U7ClearValue> ground;
        /// Where anything but the ground colour may lie.
        std::vector<QRect> drawn;

        void Add(const QRect& rect);
    };

    /// Carries out the clear that was put off, leaving alone what lies within `replaced`.
    void SettleClear(const QRect& replaced);

    IU7RenderDevice& m_device;
    GpuTarget m_frame;
    Contents m_frameContents;
    std::optional<U7ClearValue> m_pendingClear;
    std::optional<U7ClearValue> m_savedClear;
    std::map<Slot, GpuTarget> m_work;
    enum class Aside { None, Kept, Lost } m_aside = Aside::None;
    GpuTarget m_asideTarget;
    Contents m_asideContents;
};
