#pragma once

#include "resources/LocalLibraryPage.h"

/// The imported videos, sounds and pictures.
class PageMediaLocal2 : public LocalLibraryPage {
    Q_OBJECT
public:
    explicit PageMediaLocal2(QWidget* parent = nullptr);

private:
    void ImportLink();
};
