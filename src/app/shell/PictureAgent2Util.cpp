#include "shell/PictureAgent2Util.h"

namespace {

struct Resolution {
    const char* ratio;
    int width;
    int height;
};

constexpr Resolution kResolutions[] = {
    {"1:1", 1080, 1080},  {"3:4", 1440, 1920},  {"4:3", 1920, 1440},
    {"9:16", 1080, 1920}, {"16:9", 1920, 1080}, {"21:9", 1568, 672},
};
constexpr std::pair<int, int> kDefault{1920, 1080};

} // namespace

std::pair<int, int> PictureAgent2Util::GetResolution(const QString& ratio)
{
    for (const Resolution& row : kResolutions) {
        if (ratio == QLatin1String(row.ratio))
            return {row.width, row.height};
    }
    return kDefault;
}
