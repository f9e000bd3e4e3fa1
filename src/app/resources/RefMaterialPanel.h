#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include <array>
#include <vector>

class ItemGrid;
class ManagerItem;
class QLabel;
class QPushButton;
class WorkQueue;

/// The pictures, videos and sounds that a generation is to refer to, with a limit for each kind.
class RefMaterialPanel : public QWidget {
    Q_OBJECT
public:
    enum Kind { Image = 0, Video = 1, Audio = 2 };

    struct Item {
        Kind kind;
        QString filePath;
        ManagerItem* tile;
    };

    explicit RefMaterialPanel(QWidget* parent = nullptr);

    /// By the file name's suffix, in any case; a name without one is of no kind.
    static bool isAudioFile(const QString& path);
    static bool isImageFile(const QString& path);
    static bool isVideoFile(const QString& path);

    /// In the order in which they were added.
    const QList<Item>& items() const { return m_items; }
    static QString filePathOf(const Item& item) { return item.filePath; }
    /// An image whole and upright, the sound symbol, or a video's first frame. Null when the file gives none.
    static QImage thumbnailOf(const Item& item);
    /// A negative limit counts as 0.
    void setLimits(int maxImages, int maxVideos, int maxAudios);
    /// Leaves out what is there already, what does not play, and what its kind has no room for, and says so. The files
    /// are looked at off this thread, and added, in their order, when the look answers.
    void addFiles(const QStringList& paths);
    /// Whether files given to `addFiles` are still being looked at.
    bool CheckingFiles() const { return m_filesChecked > 0; }
    void retranslateUi();

Q_SIGNALS:
    void materialsChanged();

private:
    bool HasRoom(Kind kind) const;
    QString Filter() const;
    /// A file as looked at off the window's thread: whether it is of a kind and plays, and its tile's picture.
    struct Looked {
        QString path;
        Kind kind = Image;
        bool playable = false;
        QImage thumbnail;
    };
    static std::vector<Looked> Look(const QStringList& paths);
    bool Add(const Looked& file);
    void Remove(ManagerItem* tile);

    QLabel* m_header;
    QPushButton* m_add;
    ItemGrid* m_grid;
    QList<Item> m_items;
    /// By kind.
    std::array<int, 3> m_limits{};
    /// Decodes the first frame of each video or sound, and reads each picture, which a large or slow file makes long.
    WorkQueue* m_checker;
    int m_filesChecked = 0;
};
