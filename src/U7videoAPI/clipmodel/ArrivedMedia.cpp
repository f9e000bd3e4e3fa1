#include "clipmodel/ArrivedMedia.h"

#include <QCoreApplication>
#include <QThread>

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
