/*
 * Maps font families to references and fills the maps from the installed fonts, either at once or
 * when a lookup first needs them. Lookups such as GetTtfPath() call EnsureSystemFonts() and then
 * read through Has() and Find(), which start no scan, so the scan itself can use them too.
 * m_scanMutex is held for a whole scan and m_mutex for each short access to the maps; where both
 * are needed, m_scanMutex is taken first. Families enter the maps through Register(), which counts
 * each entry.
 */
#include "text/U7FontDatabase.h"

#include "PlatformFonts.h"
#include "clipmodel/DraftFolder.h"
#include "foundation/LazyInstance.h"
#include "text/font/FontNames.h"
#include "text/font/SystemFontList.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <random>

namespace {

const QStringList kFontSuffixes = {"ttf", "ttc", "otf"};

LazyInstance<U7FontDatabase> s_instance;
// Counts for the whole process, so it does not start again when the instance is released and
// created anew.
std::atomic<std::uint64_t> s_registrations = 0;

/// Every font file once, in the order of registration: a later file replaces an earlier one of the same family.
QStringList SystemFontFiles()
{
    QStringList files;
    for (const QString& folder : platform::FontFolders()) {
        QStringList found;
        QDirIterator walk(folder, QDir::Files | QDir::Readable | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QFileInfo file = walk.nextFileInfo();
            if (kFontSuffixes.contains(file.suffix(), Qt::CaseInsensitive))
                found << file.absoluteFilePath();
        }
        // A directory walk promises no order. Sorting within each folder makes it repeatable which
        // file wins when two hold the same family.
        found.sort();
        files << found;
    }
    files << platform::InstalledFontFiles();
    // A file that is both in a font folder and in the installed list keeps its first, earlier
    // place.
    files.removeDuplicates();
    return files;
}

/// The folders that the scan reads fonts from, each with its sub-folders.
QStringList WatchedFolders()
{
    QStringList folders = platform::FontFolders() + platform::FontConfigFolders();
    folders.removeDuplicates();
    return folders;
}

// Takes the first name found in the order of the languages, so a font that has a Chinese name is
// registered under it. The result may be empty, which ReadFaces() skips.
QString FamilyName(FT_Face face)
{
    for (const char* language : {"zh", "en", "zh-TW", "ja", "ko", "fr", "de", "es"}) {
        const QString name = getFontFamilyName(face, language);
        if (!name.isEmpty())
            return name;
    }
    return QString::fromUtf8(face->family_name);
}

} // namespace

// "a.ttc#1" gives the path "a.ttc" and 1. In "a#b.ttf" no number follows the last mark, so the
// whole string stays the path and the index is 0.
int SplitFontFaceIndex(const QString& reference, QString& path)
{
    const qsizetype mark = reference.lastIndexOf(u'#');
    bool isNumber = false;
    const int index = mark < 0 ? 0 : QStringView(reference).sliced(mark + 1).toInt(&isNumber);
    path = isNumber ? reference.first(mark) : reference;
    return isNumber ? index : 0;
}

QString U7FontDatabase::DefaultFamily()
{
    return QStringLiteral("宋体");
}

U7FontDatabase* U7FontDatabase::GetInstance()
{
    return &s_instance.Get([] { return new U7FontDatabase; });
}

void U7FontDatabase::ReleaseInstance()
{
    s_instance.Release();
}

void U7FontDatabase::Initialize()
{
    m_library = std::make_shared<FreeTypeLibrary>();
}

void U7FontDatabase::Uninitialize()
{
    m_library.reset();
}

void U7FontDatabase::AddSystemFont()
{
    const std::lock_guard lock(m_scanMutex);
    // A scan asked for now takes the place of one left pending, so a later lookup does not repeat
    // it.
    m_scanPending.store(false, std::memory_order_release);
    ScanSystemFonts(false);
}

void U7FontDatabase::AddSystemFontOnFirstUse()
{
    m_scanPending.store(true, std::memory_order_release);
}

void U7FontDatabase::EnsureSystemFonts() const
{
    // Once the fonts are read, a lookup costs only this check and takes no scan lock.
    if (!m_scanPending.load(std::memory_order_acquire))
        return;
    const std::lock_guard lock(m_scanMutex);
    // Another thread may have finished the scan while this one waited for the lock.
    if (!m_scanPending.load(std::memory_order_acquire))
        return;
    // The registry is filled on behalf of a reader, as if the start had filled it.
    const_cast<U7FontDatabase*>(this)->ScanSystemFonts(true);
    // Cleared only after the scan, so other lookups wait until then; one that reads false here
    // also sees the filled maps.
    m_scanPending.store(false, std::memory_order_release);
}

void U7FontDatabase::ScanSystemFonts(bool keepRegistered)
{
    // ReadFaces() opens files through m_library, which must exist by then.
    if (!m_library)
        Initialize();
    QSet<QString> kept;
    if (keepRegistered) {
        const QMutexLocker lock(&m_mutex);
        // The names are taken before the scan adds its own. Families registered earlier are thus
        // protected, while among the system fonts a later file still replaces an earlier one.
        kept = QSet<QString>(m_fontsByName.keyBegin(), m_fontsByName.keyEnd());
    }
    for (const SystemFace& face : SystemFaces())
        Register(face.family, face.reference, face.languages, kept);
    AddAliases();
}

QString U7FontDatabase::ListFile()
{
    return DraftFolder::Root() + "/fontList.json";
}

std::vector<SystemFace> U7FontDatabase::SystemFaces()
{
    const QString list = ListFile();
    // Taken before the fonts are read, so that a font installed while they are read leaves the list out of date.
    const FontFolderTimes times = SystemFontList::FolderTimes(WatchedFolders());
    if (std::optional<std::vector<SystemFace>> kept = SystemFontList::Read(list, times))
        return std::move(*kept);

    std::vector<SystemFace> faces;
    for (const QString& file : SystemFontFiles())
        ReadFaces(file, faces);
    // Without the list the next start reads the fonts again, as this one did.
    if (!SystemFontList::Write(list, times, faces))
        qWarning().noquote() << "U7FontDatabase: cannot keep the list of installed fonts in" << list;
    return faces;
}

void U7FontDatabase::ReadFaces(const QString& path, std::vector<SystemFace>& faces)
{
    // The real count is known only once a face is open. If face 0 cannot be opened, the loop ends
    // after it.
    int faceCount = 1;
    for (int index = 0; index < faceCount; ++index) {
        const FreeTypeLibrary::Face face = m_library->OpenFace(path, index);
        if (!face)
            continue;
        faceCount = static_cast<int>(face->num_faces);
        // A font of ready-made bitmaps has no contours to draw text from.
        if (!FT_IS_SCALABLE(face) || isBoldOrItalicVariant(QString::fromLatin1(face->style_name)))
            continue;
        const QString name = FamilyName(face.get());
        // Only a file with several faces gets an index: one with two yields "a.ttc#0" and
        // "a.ttc#1", while a single face is stored as the plain path.
        if (!name.isEmpty())
            faces.push_back({name, faceCount < 2 ? path : path + u'#' + QString::number(index),
                             getFontSupportedLanguages(face.get())});
    }
}

void U7FontDatabase::AddAliases()
{
    for (const platform::FontAlias& alias : platform::FontAliases()) {
        const auto standIn = std::ranges::find_if(alias.standIns, [this](const QString& name) { return Has(name); });
        if (Has(alias.family) || standIn == alias.standIns.end())
            continue;
        // Register() locks m_mutex itself, so the lock is taken only afterwards. It also strikes
        // the name from m_aliases, so the name must be added after the call.
        Register(alias.family, Find(*standIn), {"zh"});
        const QMutexLocker lock(&m_mutex);
        m_aliases << alias.family;
    }
}

void U7FontDatabase::AddFont(const QString& path, const QString& name, const QString& language)
{
    // A reading of the system fonts on another thread would lay its own font of this family over this one, which
    // must win as it would have had the reading ended first: it waits for the reading.
    const std::lock_guard lock(m_scanMutex);
    Register(name, path, {language});
}

void U7FontDatabase::AddFontResource(const QString& file, const QString& name, const QString& language)
{
    AddFont(":/font/resources/font/" + file + ".ttf", name, language);
}

std::uint64_t U7FontDatabase::Registrations()
{
    // Find() serves here to ask for an instance that may not exist; without one there is no scan
    // to wait for and the count is returned as it stands.
    if (const U7FontDatabase* fonts = s_instance.Find())
        fonts->EnsureSystemFonts();
    return s_registrations.load(std::memory_order_acquire);
}

void U7FontDatabase::Register(const QString& name, const QString& reference, const QStringList& languages,
                              const QSet<QString>& kept)
{
    // A family that is kept leaves the maps, its languages and the count untouched.
    if (kept.contains(name))
        return;
    const QMutexLocker lock(&m_mutex);
    s_registrations.fetch_add(1, std::memory_order_acq_rel);
    m_fonts[name] = reference;
    m_fontsByName[name] = reference;
    // A font registered under the name of an alias makes it a family in its own right;
    // GetFontDisplayName() may then return it for a file.
    m_aliases.removeAll(name);
    for (const QString& language : languages) {
        QStringList& families = m_familiesByLanguage[language];
        if (!families.contains(name))
            families << name;
    }
}

QMap<QString, QString> U7FontDatabase::GetFonts() const
{
    EnsureSystemFonts();
    const QMutexLocker lock(&m_mutex);
    return m_fonts;
}

bool U7FontDatabase::HasFont(const QString& name) const
{
    EnsureSystemFonts();
    return Has(name);
}

// Used during a scan, when m_scanMutex is already held: calling EnsureSystemFonts() from here
// would lock it a second time on the same thread.
bool U7FontDatabase::Has(const QString& name) const
{
    const QMutexLocker lock(&m_mutex);
    return m_fontsByName.contains(name);
}

QString U7FontDatabase::GetTtfPath(const QString& nameOrPath) const
{
    EnsureSystemFonts();
    return Find(nameOrPath);
}

// A registered family comes before a file of the same name. Like Has(), this must not ask for a
// scan, as AddAliases() calls it during one.
QString U7FontDatabase::Find(const QString& nameOrPath) const
{
    {
        // The inner block frees the lock before the disk is asked about the file.
        const QMutexLocker lock(&m_mutex);
        if (const auto font = m_fontsByName.constFind(nameOrPath); font != m_fontsByName.constEnd())
            return *font;
    }

    QString path;
    // The index is cut off first, as "ttc#1" would match no font suffix.
    SplitFontFaceIndex(nameOrPath, path);
    const QFileInfo file(path);
    if (!kFontSuffixes.contains(file.suffix(), Qt::CaseInsensitive) || !file.isFile())
        return {};
    // Puts the "#index" part back behind the absolute path, so the face is not lost.
    return QDir::toNativeSeparators(file.absoluteFilePath()) + nameOrPath.sliced(path.size());
}

QString U7FontDatabase::GetDefaultFont() const
{
    return GetTtfPath(DefaultFamily());
}

QString U7FontDatabase::GetFontDisplayName(const QString& nameOrPath) const
{
    EnsureSystemFonts();
    // A registered name is its own display name, even that of an alias; aliases are passed over
    // only when the search goes by file.
    if (nameOrPath.isEmpty() || Has(nameOrPath))
        return nameOrPath;
    const QString resolved = Find(nameOrPath);
    // Both sides are compared with native separators, so a path written with the other kind of
    // slash still matches.
    const QString native = QDir::toNativeSeparators(resolved.isEmpty() ? nameOrPath : resolved);

    const QMutexLocker lock(&m_mutex);
    for (auto font = m_fonts.begin(); font != m_fonts.end(); ++font) {
        // An alias shares its file with the family that the file really holds.
        if ((*font == nameOrPath || QDir::toNativeSeparators(*font) == native) && !m_aliases.contains(font.key()))
            return font.key();
    }
    return {};
}

QString U7FontDatabase::GetRandomFont(const QString& language) const
{
    EnsureSystemFonts();
    const QMutexLocker lock(&m_mutex);
    const QStringList families = m_familiesByLanguage.value(language == u"kor" ? "ko" : language);
    // The range below runs to size - 1, which an empty list would make -1.
    if (families.isEmpty())
        return {};
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    return families[std::uniform_int_distribution<qsizetype>(0, families.size() - 1)(random)];
}
