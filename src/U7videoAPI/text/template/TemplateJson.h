#pragma once

#include "plugins/kit/Manifest.h"
#include "text/TextTemplateParts.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

class U7TextClip;

// The vocabulary that template files and stored layouts share. Both are read with the plug-in kit's helpers, and
// reading never fails: a value of the wrong type gives the fallback, and numbers and flags may be written as text.

namespace TextTemplate {

/// {"x", "y"}.
QJsonObject PointToJson(double x, double y);

/// What the object leaves out stays as it is, except the target, which becomes the origin.
void ReadPlacement(const Manifest::Json& object, Placement& placement);
/// Nothing for an entry without a file. A relative file lies in `directory`.
std::optional<ImageEdit> ReadImage(const Manifest::Json& object, const QString& directory);
/// Takes an array of animations; anything else sets none.
void ApplyTextAnims(U7TextClip& clip, const Manifest::Json& anims);

/// The three text animations of a clip and whether its plate goes by character.
void CaptureTextClip(const U7TextClip& clip, SegmentEdit& segment);
QJsonArray TextAnimsToJson(const SegmentEdit& segment);
/// Images inside `directory` are written relative to it.
QJsonObject SegmentToJson(const SegmentEdit& segment, const QString& directory);

} // namespace TextTemplate
