#pragma once

#include <QString>

class QWidget;
class U7Image;

/// Turning the open draft into a file, from the user's choices to the report. Each returns when the job has ended; its
/// steps are taken on a worker while the progress box's own loop runs, so that the window paints and the Cancel button
/// is read however long a step takes. `parent` is that of every box and dialog. GUI thread.
namespace DraftOutput {

/// `cover` is offered as the cover, and becomes the one last chosen, also when nothing is exported.
void ExportVideo(QWidget* parent, U7Image& cover);
void SaveTemplate(QWidget* parent);
/// What the user is told of a file or folder that could not be written.
QString WriteFailure(const QString& path);
/// What the user is told of a draft that could not be saved into that folder: that it runs past what a draft can
/// hold, when it does, as no folder would take it; else `WriteFailure`.
QString SaveFailure(const QString& folder);

} // namespace DraftOutput
