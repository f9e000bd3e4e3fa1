// A colour cube file as a filter brings it.

#include "plugins/U7CubeLutParser.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    U7CubeLutData cube;
    const bool read = U7CubeLutParser::ParseText({reinterpret_cast<const char*>(data), size}, cube);
    const auto points = static_cast<std::size_t>(cube.size);
    // A refused text is not judged. An accepted one needs four values for each of size cubed
    // points, so a size of 2 means 32.
    if (read && (cube.size < 2 || cube.size > 128 || cube.rgba.size() != points * points * points * 4))
        std::abort();
    return 0;
}
