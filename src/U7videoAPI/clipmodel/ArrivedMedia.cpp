#include "clipmodel/ArrivedMedia.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/DraftWorkHold.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

ArrivedMedia& ArrivedMedia::Current()
{
    static ArrivedMedia arrivals;
    return arrivals;
}

bool ArrivedMedia::WaitsHere()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return Current().waitForFiles || !application || QThread::currentThread() != application->thread();
}

void ArrivedMedia::Apply(U7TrackClip& clip, const std::function<void()>& change)
{
    if (Current().apply)
        Current().apply(clip, change);
    else
        change();
}

PendingMedia::PendingMedia(U7TrackClip& clip) : m_clip(clip) {}

PendingMedia::~PendingMedia() = default;

std::optional<QString> PendingMedia::Fetch(const U7Material& material, Arrived arrived, Prepare prepare)
{
    Drop();
    m_material = &material;
    m_arrived = std::move(arrived);
    m_prepare = std::move(prepare);
    m_context = std::make_unique<QObject>();
    std::optional<QString> atHand;
    m_atHand = &atHand;
    Ask();
    m_atHand = nullptr;
    if (atHand)
        Drop();
    return atHand;
}

void PendingMedia::Drop()
{
    m_context.reset();
    m_arrived = nullptr;
    m_prepare = nullptr;
}

void PendingMedia::Ask()
{
    QObject* const context = m_context.get();
    CloudMediaManager::GetInstance().FetchLocalFile(m_material, context, [this, context](const QString& local) {
        if (m_atHand) {
            *m_atHand = local;
            return;
        }
        if (m_context.get() != context)
            return;
        // A big file on a slow line takes longer than the cache waits; the clip waits for it while it lives.
        if (local.isEmpty() && CloudMediaManager::DownloadStillRuns())
            return Ask();
        const auto putInPlace = [this, context, local] {
            if (m_context.get() != context)
                return;
            // A file that comes while a worker reads the draft waits for its end.
            DraftWorkHold::WhenFree(context, [this, local] {
                const Arrived arrived = std::exchange(m_arrived, nullptr);
                m_prepare = nullptr;
                // This runs inside the answer's own context.
                m_context.release()->deleteLater();
                ArrivedMedia::Apply(m_clip, [&arrived, &local] { arrived(local); });
            });
        };
        // A copy, as the file may be put in place before the call returns, which lets go of the wait's own.
        if (const Prepare prepare = m_prepare)
            prepare(local, context, putInPlace);
        else
            putInPlace();
    });
}
