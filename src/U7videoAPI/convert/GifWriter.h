#pragma once

#include "convert/GifPalette.h"

#include <QByteArray>
#include <QSize>

class QImage;
class QIODevice;

/// Writes a looping GIF89a frame by frame. Each frame has its own palette, made of the pixels that changed; the others
/// are left transparent. Every call returns whether the device took the bytes.
class GifWriter {
public:
    /// The delay between frames is in hundredths of a second.
    GifWriter(QIODevice& device, QSize size, int delay);

    /// Also false for a size that the format cannot hold.
    bool Begin();
    /// The frame has the writer's size; its alpha is ignored.
    bool WriteFrame(const QImage& frame);
    bool End();

private:
    bool Write(const QByteArray& bytes);

    QIODevice& m_device;
    QSize m_size;
    int m_delay;
    std::vector<GifPalette::Color> m_shown; ///< What a viewer shows after the frames so far.
};
