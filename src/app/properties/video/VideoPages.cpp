#include "properties/video/VideoPages.h"

#include "properties/video/VideoBasePropertyBaseSub.h"
#include "shell/Features.h"

namespace {

template <class Page>
void Register(std::initializer_list<PropertyPageId> ids)
{
    for (const PropertyPageId id : ids)
        Features::Pages<PropertyPageId>::Register(id, [id](QWidget* parent) { return new Page(id, parent); });
}

} // namespace

void RegisterVideoPages()
{
    using enum PropertyPageId;
    Register<VideoBasePropertyBaseSub>({Video_Base_Base, Decal_Base_Base});
}
