/*
 * Opens the default sound output, or the first listed one when there is no default, and pushes
 * 16-bit samples to it. The constructor only prepares the sink; EnsureStarted starts it and
 * fetches the device that Write needs, so until then Write does nothing and FreeSamples is 0.
 */
#include "playback/sound/Speaker.h"

#include "Audio/U7Audio.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

Speaker::Speaker(int bufferBytes)
{
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        device = QMediaDevices::audioOutputs().value(0);
    // Without an output m_sink and m_device both stay null, which the other methods test for.
    if (device.isNull())
        return;

    QAudioFormat format;
    format.setSampleRate(U7Audio::kSampleRate);
    format.setChannelCount(U7Audio::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    m_description = device.description();
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(bufferBytes);
}

Speaker::~Speaker()
{
    if (m_sink)
        m_sink->stop();
}

bool Speaker::EnsureStarted()
{
    // A stopped sink is started anew. The sink owns the device it returns, so m_device is replaced
    // and not deleted.
    if (m_sink && m_sink->state() == QAudio::StoppedState)
        m_device = m_sink->start();
    return m_device && m_sink->state() != QAudio::StoppedState;
}

int Speaker::FreeSamples() const
{
    return m_device ? static_cast<int>(m_sink->bytesFree() / U7Audio::kBytesPerSample) : 0;
}

void Speaker::Write(const U7Audio& block)
{
    if (m_device && block.SampleCount() > 0)
        m_device->write(static_cast<const char*>(block.Data()), qint64{block.SampleCount()} * U7Audio::kBytesPerSample);
}

void Speaker::MoveToThread(QThread* thread)
{
    if (m_sink)
        m_sink->moveToThread(thread);
}

QAudio::State Speaker::State() const
{
    return m_sink ? m_sink->state() : QAudio::StoppedState;
}

QAudio::Error Speaker::Error() const
{
    return m_sink ? m_sink->error() : QAudio::OpenError;
}
