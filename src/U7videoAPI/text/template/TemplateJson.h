#pragma once

#include "text/TextTemplateParts.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

class U7TextClip;

// The vocabulary that template files and stored layouts share. Reading never fails: a value of the wrong type gives
// the fallback, and numbers and flags may be written as text.

namespace TextTemplate {

float ReadJsonFloat(const QJsonValue& value, float fallback);
bool ReadJsonBool(const QJsonValue& value, bool fallback);
/// {"x", "y"}.
QJsonObject PointToJson(double x, double y);

/// What the object leaves out stays as it is, except the target, which becomes the origin.
void ReadPlacement(const QJsonObject& object, Placement& placement);
/// Nothing for an entry without a file. A relative file lies in `directory`.
std::optional<ImageEdit> ReadImage(const QJsonObject& object, const QString& directory);
void ApplyTextAnims(U7TextClip& clip, const QJsonArray& anims);

/// The three text animations of a clip and whether its plate goes by character.
void CaptureTextClip(const U7TextClip& clip, SegmentEdit& segment);
QJsonArray TextAnimsToJson(const SegmentEdit& segment);
/// Images inside `directory` are written relative to it.
QJsonObject SegmentToJson(const SegmentEdit& segment, const QString& directory);

} // namespace TextTemplate
