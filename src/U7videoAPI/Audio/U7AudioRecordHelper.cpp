/*
 * Carries sound from a microphone to a file over two threads. The capture thread appends raw bytes
 * to a shared buffer and queues a call to the recorder's thread, which cuts them into whole
 * frames, applies the volume and hands the samples to the file; the file reports back what the
 * level meter shows. One mutex guards the shared buffer, another the levels. Starting opens the
 * device before the file, and stopping ends the capture before the last write and the closing of
 * the file.
 */
#include "Audio/U7AudioRecordHelper.h"

#include "Audio/RecordingFile.h"
#include "Audio/U7Audio.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>

#include <numeric>

namespace {

constexpr int kBandCount = 28;
constexpr float kLowestBand = 0.08f;
constexpr int kCaptureBufferMs = 50;

QAudioDevice FindInput(const QByteArray& id)
{
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (input.id() == id)
            return input;
    }
    return QMediaDevices::defaultAudioInput();
}

QAudioFormat CaptureFormat(const QAudioDevice& device)
{
    if (device.preferredFormat().isValid())
        return device.preferredFormat();
    QAudioFormat format;
    format.setSampleRate(U7Audio::kSampleRate);
    format.setChannelCount(std::max(device.maximumChannelCount(), 1));
    format.setSampleFormat(QAudioFormat::Int16);
    // If the device refuses this format too, the invalid preferred one goes back, and initCapture
    // fails on it.
    return device.isFormatSupported(format) ? format : device.preferredFormat();
}

float LevelOf(std::span<const float> samples)
{
    if (samples.empty())
        return 0;
    const double squares = std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0);
    // Five times the root mean square, cut off at 1: an RMS of 0.1 shows as 0.5, and 0.2 or more
    // fills the meter.
    return static_cast<float>(std::min(5 * std::sqrt(squares / static_cast<double>(samples.size())), 1.0));
}

QList<float> computeLevelBands(std::span<const float> samples, int channels)
{
    // The bands are slices of time, not of pitch, and hold whole frames. For 9600 stereo values,
    // 4800 frames / 28 = 171 frames, so 342 values each. With fewer than 28 frames a slice is one
    // frame, and the bands left over keep the lowest level.
    const std::size_t width = std::max<std::size_t>(samples.size() / channels / kBandCount, 1) * channels;
    QList<float> bands(kBandCount, kLowestBand);
    for (int i = 0; i < kBandCount && i * width < samples.size(); ++i) {
        // The last slice also takes the remainder of the division: 366 values in that example.
        const auto slice = samples.subspan(i * width, i + 1 < kBandCount ? width : std::dynamic_extent);
        bands[i] = std::max(LevelOf(slice), kLowestBand);
    }
    return bands;
}

} // namespace

U7AudioRecordHelper::U7AudioRecordHelper(QObject* parent) : QObject(parent) {}

U7AudioRecordHelper::~U7AudioRecordHelper()
{
    stop();
}

bool U7AudioRecordHelper::start(const QString& outputPath, const QByteArray& deviceId, QString* error)
{
    stop();
    m_outputPath = outputPath;
    // What a failed start read.
    m_captured.clear();
    {
        const std::scoped_lock lock(m_arrivedMutex);
        m_arrived.clear();
    }
    // The device comes first, so that a missing microphone leaves an earlier recording at that path alone.
    QString reason = outputPath.isEmpty() ? "Output path is empty." : initCapture(deviceId);
    if (reason.isEmpty())
        m_file = RecordingFile::Open(outputPath, std::bind_front(&U7AudioRecordHelper::updateLevels, this), reason);
    if (!m_file) {
        // The device may be running already when the file fails to open. Without a capture thread
        // this call does nothing.
        releaseCapture();
        if (error)
            *error = reason;
        return false;
    }
    m_file->SetInput(m_format.sampleRate(), m_format.channelCount(), m_denoise);
    // Sound may have arrived by now, but the call queued for it cannot run before this thread is
    // back in its event loop, when file and flag are both set.
    m_recording = true;
    return true;
}

/// Returns the reason of a failure, or nothing.
QString U7AudioRecordHelper::initCapture(const QByteArray& deviceId)
{
    const QAudioDevice device = FindInput(deviceId);
    if (device.isNull())
        return "Audio input device not found.";
    m_format = CaptureFormat(device);
    if (!m_format.isValid())
        return "Invalid capture audio format.";
    // The device keeps only a short stretch: read on this thread, whatever held it up longer, such as a repaint
    // while the draft plays, would be lost from the take.
    m_captureThread = std::make_unique<QThread>();
    m_captureThread->setObjectName("Microphone");
    m_captureContext = std::make_unique<QObject>();
    m_captureContext->moveToThread(m_captureThread.get());
    m_captureThread->start();
    QString reason;
    // Blocks until the device has been opened, which is what lets the lambda use the local
    // `device` and `reason` by reference.
    QMetaObject::invokeMethod(
        m_captureContext.get(),
        [&] {
            m_source = std::make_unique<QAudioSource>(device, m_format);
            // 50 ms of 48 kHz stereo in 16 bits are 9600 bytes; for 8 kHz mono they would be 800,
            // so the minimum of 4096 applies.
            m_source->setBufferSize(std::max(4096, m_format.bytesForDuration(kCaptureBufferMs * 1000LL)));
            m_capture = m_source->start();
            if (!m_capture) {
                reason = "Failed to start audio capture.";
                return;
            }
            // The context object lives on the capture thread, so the device is read there and not
            // on the recorder's thread.
            connect(m_capture, &QIODevice::readyRead, m_captureContext.get(), [this] { readDevice(); });
        },
        Qt::BlockingQueuedConnection);
    return reason;
}

void U7AudioRecordHelper::readDevice()
{
    bool first = false;
    for (QByteArray block; m_capture && !(block = m_capture->read(8192)).isEmpty();) {
        const std::scoped_lock lock(m_arrivedMutex);
        // If the writer empties the buffer between two blocks, the next block finds it empty and
        // asks for another call, so no bytes are left waiting without one.
        first = first || m_arrived.isEmpty();
        m_arrived += block;
    }
    // One call at a time is waiting for what has arrived.
    if (first)
        QMetaObject::invokeMethod(this, &U7AudioRecordHelper::pollCaptureAudio, Qt::QueuedConnection);
}

void U7AudioRecordHelper::releaseCapture()
{
    if (m_captureThread) {
        QMetaObject::invokeMethod(
            m_captureContext.get(),
            [this] {
                if (m_source) {
                    readDevice();
                    m_source->stop();
                }
                // The pointer belongs to the source and must not outlive it.
                m_capture = nullptr;
                m_source.reset();
            },
            Qt::BlockingQueuedConnection);
        // The thread has to end before its objects are destroyed: deleting a QThread that still
        // runs aborts the program.
        m_captureThread->quit();
        m_captureThread->wait();
        m_captureContext.reset();
        m_captureThread.reset();
    }
}

bool U7AudioRecordHelper::stop()
{
    // The exchange makes a second stop, or the destructor after a stop, return at once with true.
    if (!m_recording.exchange(false))
        return true;
    releaseCapture();
    // The capture thread is gone, so this takes the very last bytes. A frame that is still
    // incomplete is dropped below.
    writeArrived();
    m_captured.clear();
    {
        const std::scoped_lock lock(m_arrivedMutex);
        m_arrived.clear();
    }
    const bool complete = m_file->Finish();
    m_file.reset();
    const std::scoped_lock lock(m_levelMutex);
    m_peakLevel = 0;
    m_levelBands.clear();
    return complete;
}

void U7AudioRecordHelper::pollCaptureAudio()
{
    // A queued call can come in after the stop, when there is no file to write to.
    if (m_recording)
        writeArrived();
}

void U7AudioRecordHelper::writeArrived()
{
    {
        const std::scoped_lock lock(m_arrivedMutex);
        m_captured += m_arrived;
        m_arrived.clear();
    }
    // Only whole frames are converted. With 4 bytes per frame, 4098 bytes give 4096 now, and the
    // other 2 wait for the next block.
    const qsizetype bytes = m_captured.size() - m_captured.size() % m_format.bytesPerFrame();
    // The volume is read once per batch. At 150 percent a sample of 0.8 becomes 1.2 and is cut to
    // 1.
    const float gain = static_cast<float>(m_inputVolume) / 100;
    std::vector<float> samples;
    for (qsizetype at = 0; at < bytes; at += m_format.bytesPerSample())
        samples.push_back(std::clamp(m_format.normalizedSampleValue(m_captured.constData() + at) * gain, -1.0f, 1.0f));
    m_captured.remove(0, bytes);
    if (!samples.empty())
        m_file->Write(samples);
}

void U7AudioRecordHelper::setInputVolume(int percent)
{
    m_inputVolume = std::clamp(percent, 0, 200);
}

void U7AudioRecordHelper::setDenoiseEnabled(bool enabled)
{
    if (!m_recording)
        m_denoise = enabled;
}

void U7AudioRecordHelper::updateLevels(std::span<const float> samples, int channels)
{
    const std::scoped_lock lock(m_levelMutex);
    m_peakLevel = LevelOf(samples);
    m_levelBands = computeLevelBands(samples, channels);
}

float U7AudioRecordHelper::peakLevel() const
{
    const std::scoped_lock lock(m_levelMutex);
    return m_peakLevel;
}

QList<float> U7AudioRecordHelper::levelBands(int barCount) const
{
    const std::scoped_lock lock(m_levelMutex);
    QList<float> bands = m_levelBands;
    const float padding = bands.isEmpty() ? kLowestBand : bands.last();
    // For 40 bars the 28 bands are followed by 12 copies of the last; for 10 bars only the first
    // 10 remain. Before any sound, all bars show the lowest level.
    bands.resize(std::max(barCount, 0), padding);
    return bands;
}
