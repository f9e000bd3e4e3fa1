#pragma once

class QString;

/// The easing curve of that name at `t`, which is clamped to [0, 1]: "linear", "easeIn", "easeOutSine" or
/// "cubic-bezier(x1, y1, x2, y2)", in any letter case. Every other name is a cubic ease-out.
float EvalClipAnimEase(const QString& name, float t);
