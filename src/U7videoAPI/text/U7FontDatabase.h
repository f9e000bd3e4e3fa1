#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class FreeTypeLibrary;
struct SystemFace;

/// Splits a font reference ("file" or "file#index") into `path` and the index of the face in that file.
int SplitFontFaceIndex(const QString& reference, QString& path);

/// The fonts that text can be set in: family name to font reference. A reference is a file path, a path followed by
/// "#" and a face index, or a Qt resource path. The engine's start asks for the system fonts, which are read when a
/// family is first looked up: from the list that an earlier run kept while the font folders are as they were then,
/// else from the font files, which renews the list. Safe to use from any thread.
class U7FontDatabase {
public:
    /// The family of new text, and the one that supplies the characters that other fonts lack.
    static QString DefaultFamily();

    static U7FontDatabase* GetInstance();
    static void ReleaseInstance();

    /// Starts the font engine that AddSystemFont() reads font files with.
    void Initialize();
    void Uninitialize();

    /// Registers the regular faces of all installed fonts, and stand-ins for the common families that are absent.
    void AddSystemFont();
    /// Where the list of the installed fonts is kept between runs: beside the settings, in the default drafts root
    /// (not in a folder that a run opens its drafts from).
    static QString ListFile();
    /// Has AddSystemFont() run when a family is first looked up, or the registrations first counted, instead of now:
    /// reading every installed font takes long, and most runs set no text. A font registered before then keeps its
    /// place against a system font of the same family, as it would have had the system fonts been read first.
    void AddSystemFontOnFirstUse();
    /// Reads the system fonts now where AddSystemFontOnFirstUse() left them to be read; a lookup on another thread
    /// meanwhile waits for the reading.
    void EnsureSystemFonts() const;
    /// Registers a font file under `name`, replacing an earlier font of that name; waits while the system fonts are
    /// read on another thread, so that it wins over theirs of the same family.
    void AddFont(const QString& path, const QString& name, const QString& language);
    /// Grows with every registration, so that text set in a family that was missing, or has another file now, can
    /// tell when to look it up again. Reads the system fonts first where they are still to be read.
    static std::uint64_t Registrations();
    /// Registers a font embedded in the resources; `file` has no folder and no suffix.
    void AddFontResource(const QString& file, const QString& name, const QString& language);

    /// A snapshot of all families with their references.
    QMap<QString, QString> GetFonts() const;
    bool HasFont(const QString& name) const;
    /// The reference of a registered family or of an existing font file; empty for anything else.
    QString GetTtfPath(const QString& nameOrPath) const;
    /// The reference of DefaultFamily().
    QString GetDefaultFont() const;
    /// The family that a name or reference is registered under; empty when it is unknown.
    QString GetFontDisplayName(const QString& nameOrPath) const;
    /// Some family that supports the language code; empty when there is none.
    QString GetRandomFont(const QString& language) const;

private:
    U7FontDatabase() = default;

    void ScanSystemFonts(bool keepRegistered);
    /// The installed fonts' regular faces in the order of registration, from the kept list where it holds.
    std::vector<SystemFace> SystemFaces();
    /// Appends the regular faces of a font file.
    void ReadFaces(const QString& path, std::vector<SystemFace>& faces);
    void AddAliases();
    void Register(const QString& name, const QString& reference, const QStringList& languages,
                  const QSet<QString>& kept = {});
    bool Has(const QString& name) const;
    QString Find(const QString& nameOrPath) const;

    std::shared_ptr<FreeTypeLibrary> m_library;
    /// Held while the system fonts are read, so that a lookup or a registration on another thread waits for them.
    mutable std::mutex m_scanMutex;
    mutable std::atomic<bool> m_scanPending = false;
    mutable QMutex m_mutex;
    /// In the order of their names, which decides among families that share a file.
    QMap<QString, QString> m_fonts;
    /// The same, for finding one: every text clip asks for its font several times as it loads.
    QHash<QString, QString> m_fontsByName;
    QMap<QString, QStringList> m_familiesByLanguage;
    QStringList m_aliases;
};
