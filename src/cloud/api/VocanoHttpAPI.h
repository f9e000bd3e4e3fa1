#pragma once

#include <QByteArray>
#include <QString>

/// The outside video-generation service. Both calls wait in a local event loop and return whatever body arrived, also
/// with an error status; `httpStatus` receives the status, 0 when no answer came.
namespace VocanoHttpAPI {

QByteArray CreateGenerationTask(const QString& apiKey, const QString& prompt, int* httpStatus = nullptr);
QByteArray GetGenerationTask(const QString& apiKey, const QString& taskId, int* httpStatus = nullptr);

} // namespace VocanoHttpAPI
