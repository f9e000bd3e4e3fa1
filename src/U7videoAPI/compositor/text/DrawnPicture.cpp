/*
 * Picks the picture class from the clip's resource type and gives the caller sole ownership of a
 * new one, or null for the other types.
 */
#include "compositor/text/DrawnPicture.h"

#include "compositor/text/DecoratedLetterPicture.h"
#include "compositor/text/TextPicture.h"
#include "compositor/text/TextTemplatePicture.h"

std::unique_ptr<DrawnPicture> DrawnPicture::CreateFor(const U7TrackClip& clip)
{
    switch (clip.GetType()) {
    case ResourceType::Text: return std::make_unique<TextPicture>();
    case ResourceType::Decoratedletter: return std::make_unique<DecoratedLetterPicture>();
    case ResourceType::TextTemplate: return std::make_unique<TextTemplatePicture>();
    default: return nullptr;
    }
}
