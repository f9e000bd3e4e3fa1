#pragma once

class QObject;

/// How soon after a click on a label or a panel that acts as a button another one is taken as part of the same.
inline constexpr int kTapRepeatMs = 300;

/// For the handler of a start button: true when this click came within `withinMs` (half a second unless told) of the
/// one before on the same owner, and is to be ignored. Every call counts as a click; the time of the last is kept on
/// the owner.
bool IsRepeatedClick(QObject* owner, int withinMs = 500);
