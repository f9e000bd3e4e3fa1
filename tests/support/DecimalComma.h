#pragma once

#include <QtGlobal>

namespace test {

/// While one lives, the C library prints and reads 0,5, as it does for half of Europe.
class DecimalComma {
public:
    DecimalComma();
    ~DecimalComma();
    Q_DISABLE_COPY_MOVE(DecimalComma)
};

} // namespace test
