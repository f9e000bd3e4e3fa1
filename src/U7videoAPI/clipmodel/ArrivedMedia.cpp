#include "clipmodel/ArrivedMedia.h"

ArrivedMedia& ArrivedMedia::Current()
{
    static ArrivedMedia arrivals;
    return arrivals;
}

void ArrivedMedia::Apply(U7TrackClip& clip, const std::function<void()>& change)
{
    if (Current().apply)
        Current().apply(clip, change);
    else
        change();
}
