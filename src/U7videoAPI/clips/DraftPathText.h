#pragma once

#include "clipmodel/U7DraftResourceMgr.h"

#include <string>

/// The text form of a path in a parameter map: relative to the draft when it lies inside it.
namespace DraftPathText {

inline std::string Write(const QString& path)
{
    return U7DraftResourceMgr::GetInstance().AbsoluteToRelativePath(path).toStdString();
}

inline QString Read(const std::string& text)
{
    return U7DraftResourceMgr::GetInstance().RelativeToAbsolutePath(QString::fromStdString(text));
}

} // namespace DraftPathText
