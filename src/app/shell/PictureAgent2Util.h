#pragma once

#include <QString>

#include <utility>

/// What the product-image pages share about the pictures they ask the service for.
namespace PictureAgent2Util {

/// The size in pixels, width first, of a picture of that aspect ratio ("16:9"). The text is compared exactly; any
/// other, "auto" and an empty one among them, gives 1920 x 1080.
std::pair<int, int> GetResolution(const QString& ratio);

} // namespace PictureAgent2Util
