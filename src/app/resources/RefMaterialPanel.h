#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include <array>

class ItemGrid;
class ManagerItem;
class QLabel;
class QPushButton;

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
    /// Leaves out what is there already, what does not play, and what its kind has no room for, and says so.
    void addFiles(const QStringList& paths);
    void retranslateUi();

Q_SIGNALS:
    void materialsChanged();

private:
    bool HasRoom(Kind kind) const;
    QString Filter() const;
    bool Add(const QString& path);
    void Remove(ManagerItem* tile);

    QLabel* m_header;
    QPushButton* m_add;
    ItemGrid* m_grid;
    QList<Item> m_items;
    /// By kind.
    std::array<int, 3> m_limits{};
};
