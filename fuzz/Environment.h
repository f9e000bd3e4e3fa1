#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

/// What every reader under test needs, made once for the process by the fuzzer's initialiser: a home of its own, the
/// application object, and the engine with an empty draft open. Nothing of it is torn down: the process ends instead.
namespace fuzz {

void StartEngine();
/// The folder of the draft that was opened at the start.
QString DraftFolder();
QByteArray Bytes(const std::uint8_t* data, std::size_t size);
/// Stops the run, so that the fuzzer keeps the input, when an edit left the timeline broken.
void RequireSoundScene();

} // namespace fuzz
