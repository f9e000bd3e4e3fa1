#include "clipmodel/ClipMaker.h"

#include "clipmodel/U7TrackClip.h"

namespace ClipMaker {
namespace {

// Constant-initialised, so it is null before the factory's initialiser runs rather than overwritten after.
constinit Maker s_maker = nullptr;

} // namespace

void Install(Maker maker)
{
    s_maker = maker;
}

std::unique_ptr<U7TrackClip> Make(const U7Material* material)
{
    return s_maker ? s_maker(material) : nullptr;
}

} // namespace ClipMaker
