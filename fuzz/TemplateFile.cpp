// A text template's "template.json", in a folder that also holds the style files and pictures of a shipped
// template, opened as a text template clip and played through.

#include "Environment.h"

#include "support/Sandbox.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextTemplateClip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

QString sFolder;

void CopyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = to + '/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(file, copy);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    U7FontDatabase::GetInstance()->AddSystemFont();
    sFolder = test::ScratchPath("templates/fuzzed");
    CopyFolder(test::SourcePath("content/TextTemplatePlugin/neon_sign"), sFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    test::WriteFile(sFolder + "/template.json", fuzz::Bytes(data, size));
    const U7Material material(ResourceType::TextTemplate, sFolder, {});
    U7TextTemplateClip clip(&material);
    if (!clip.Initialize({}))
        return 0;
    const std::int64_t lengthMs = clip.GetDuration().toNormalTime();
    for (const std::int64_t timeMs : {std::int64_t{0}, lengthMs / 2, lengthMs})
        clip.PrepareFrame(timeMs);
    clip.ExportLayoutJson();
    return 0;
}
