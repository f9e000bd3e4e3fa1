// Fonts, material categories and AI examples.
#include "api/U7VideoHttpCallAsync.h"

#include "api/ApiCall.h"
#include "api/HttpCallAsyncEnum.h"

using cloud::ApiCall;
using Kind = HttpCallAsyncEnum;

namespace {

struct CategoryKind {
    const char* name;
    const char* classifyType;
    const char* path;
    Kind kind;
};

constexpr char kMaterialCategories[] = "/material/getMaterialClassifyList";
constexpr CategoryKind kCategoryKinds[] = {
    {"Video", "Video", kMaterialCategories, Kind::VideoCategories},
    {"Audio", "Voice", kMaterialCategories, Kind::AudioCategories},
    {"Voice", "Voice", kMaterialCategories, Kind::AudioCategories},
    {"Sticker", "Sticker", kMaterialCategories, Kind::StickerCategories},
    {"Default", "Default", "/template/getTemplateClassifyList", Kind::TemplateCategories},
};

CategoryKind CategoryKindOf(const QString& name)
{
    for (const CategoryKind& row : kCategoryKinds) {
        if (name == row.name)
            return row;
    }
    return {"", "Video", kMaterialCategories, Kind::Unanswered};
}

} // namespace

bool U7VideoHttpCallAsync::getCloudFontList()
{
    return Post(Kind::CloudFontList, ApiCall("/font/getFontList"));
}

bool U7VideoHttpCallAsync::getMaterialsType(const QString& kind)
{
    const CategoryKind row = CategoryKindOf(kind);
    return Post(row.kind, ApiCall(row.path, {{"classifyType", row.classifyType}}));
}

bool U7VideoHttpCallAsync::getAIExampleList(const QString& exampleType, int pageNumber, int pageCount,
                                            const QString& token)
{
    const QJsonObject body = cloud::PageRequest(pageNumber, pageCount, {{"exampleType", exampleType}});
    return Post(exampleType == u"TextToVideo" ? Kind::I2VExamples : Kind::Unanswered,
                ApiCall("/aiExample/getAiExampleList", body).Token(token));
}
