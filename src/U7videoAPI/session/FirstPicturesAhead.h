#pragma once

#include <QString>

/// Decodes, on the caller's thread, the pictures that the draft in the folder shows first, at its beginning: those of
/// its video clips that start there, at most a few, for the clips to take over when the draft is opened (see
/// `U7VideoContext::DecodeAhead`). Meant for a thread of its own while the window that shows them is made. Reads the
/// draft's scene file on its own; a draft that does not read, and a clip whose file is not named by a full local path,
/// gives nothing ahead, and the draft then opens as it would have.
void DecodeFirstPicturesAhead(const QString& draftFolder);
