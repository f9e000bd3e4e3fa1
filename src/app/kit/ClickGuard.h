#pragma once

class QObject;

/// For the handler of a start button: true when this click came within half a second of the one before on the same
/// owner, and is to be ignored. Every call counts as a click; the time of the last is kept on the owner.
bool IsRepeatedClick(QObject* owner);
