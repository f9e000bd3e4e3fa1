#include "PlatformFonts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>

namespace platform {
namespace {

QString StringProperty(const FcPattern* font, const char* name)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, name, 0, &value) != FcResultMatch)
        return {};
    return QFile::decodeName(reinterpret_cast<const char*>(value));
}

} // namespace

void BeginReadingFontConfiguration()
{
    static std::once_flag once;
    // Waited for as the process ends.
    static std::future<void> reading;
    std::call_once(once, [] { reading = std::async(std::launch::async, [] { FcInit(); }); });
}

QStringList FontFolders()
{
    // Qt lists the user's folders first.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    std::reverse(folders.begin(), folders.end());
    folders << QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}

QStringList InstalledFontFiles()
{
    const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    const FcFontSet* fonts = config ? FcConfigGetFonts(config.get(), FcSetSystem) : nullptr;
    QStringList files;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        const QString format = StringProperty(fonts->fonts[i], FC_FONTFORMAT);
        if (format == u"TrueType" || format == u"CFF")
            files << StringProperty(fonts->fonts[i], FC_FILE);
    }
    files.sort();
    files.removeDuplicates();
    return files;
}

QStringList FontConfigFolders()
{
    // The configuration that the process already holds (the toolkit reads it for its own fonts): parsing it anew
    // would cost more than all the rest of a start's look at the font folders.
    QStringList folders;
    FcStrList* names = FcConfigGetFontDirs(nullptr);
    if (!names)
        return folders;
    while (const FcChar8* name = FcStrListNext(names))
        folders << QFile::decodeName(reinterpret_cast<const char*>(name));
    FcStrListDone(names);
    return folders;
}

std::vector<FontAlias> FontAliases()
{
    // The last one has no Chinese, but with it a machine without Chinese fonts still opens its drafts.
    const QStringList sans = {"Noto Sans CJK SC", "思源黑体", "文泉驿微米黑", "文泉驿正黑", "DejaVu Sans"};
    return {{"宋体", sans}, {"黑体", sans}, {"Microsoft YaHei", sans}};
}

} // namespace platform
