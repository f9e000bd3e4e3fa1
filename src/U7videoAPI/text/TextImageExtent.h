#pragma once

#include "text/TextPlate.h"

#include <QPoint>
#include <QRectF>
#include <QSize>

class TextBlock;
class TextStyle;
struct TextAnimTiming;
struct TextPath;

/// The image that a text needs for itself, its effects, its plates and its animations, and where things lie in it.
struct TextImageExtent {
    bool operator==(const TextImageExtent&) const = default;

    QSize image;
    QSize background;
    QSize frontground;   ///< 0 x 0 without usable media.
    QPoint centerOffset; ///< From the image's lower-left corner to that of the text block.
    QPoint pathOffset;   ///< From the image's top-left corner to the origin of the path.
};

/// Works out a TextImageExtent. It lives for one calculation.
class TextImageSizer {
public:
    /// The values are read at `frame`. Plates that are switched off keep their size from `previous`.
    TextImageSizer(const TextStyle& style, const TextBlock& block, const TextAnimTiming& anims, OptionalFrame frame,
                   const TextImageExtent& previous);

    /// Makes the image fit the text as it lies on the path at a frame of the clip. An unusable path changes nothing.
    void FitToPath(const TextPath& path, int pathFrame);
    const TextImageExtent& Result() const { return m_extent; }

private:
    int EffectPad() const;
    void FitCharacterPlates();
    void FitBackground();
    void FitFrontground();
    void FitSlantAndCentre();
    void AddBuiltinAnimMargins();
    void AddFxLayerMargins();
    void AddMargins(int x, int y);
    double PathAnimAllowance(const QRectF& content) const;
    double PathPlateAllowance(int pathFrame) const;

    const TextStyle& m_style;
    const TextBlock& m_block;
    const TextAnimTiming& m_anims;
    const OptionalFrame m_frame;
    const QSize m_text;
    const int m_pad;
    TextImageExtent m_extent;
};
