#pragma once

namespace cloud {

/// The kind of result that a question about generations' states names. The service answers each the same way; the
/// blocking client also tells of the answer through the signal of the kind.
enum class GenerationFamily { Audio, Decal, TextToVideo, ImageToVideo, VideoFission };

} // namespace cloud
