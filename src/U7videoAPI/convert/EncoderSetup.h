#pragma once

#include "foundation/ffmpeg/Handles.h"

// Encoders that keep what a decoder delivers.

/// The size, the pixels' shape and the colour description.
void CopyPictureDescription(const AVCodecContext& decoder, AVCodecContext& encoder);

/// The picture description, the frame rate, and the decoder's pixel format where the encoder takes it.
void MatchVideoEncoder(const AVCodecContext& decoder, AVCodecContext& encoder);

/// The rate, the channels, and the decoder's sample format where the encoder takes it.
void MatchAudioEncoder(const AVCodecContext& decoder, AVCodecContext& encoder);
