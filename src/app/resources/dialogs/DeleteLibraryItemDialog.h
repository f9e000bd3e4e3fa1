#pragma once

#include "resources/dialogs/SmallDialog.h"

/// Asks before a library item is deleted with the clips that use it. Accepted means yes.
class DeleteLibraryItemDialog : public SmallDialog {
    Q_OBJECT
public:
    explicit DeleteLibraryItemDialog(QWidget* parent = nullptr);
};
