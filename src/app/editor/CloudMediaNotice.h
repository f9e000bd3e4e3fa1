#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

class QWidget;

/// Tells the user, over the editor's window, why the cloud media that the draft's clips asked for did not come: the
/// downloads that the cache of cloud media starts on its own, as a draft opens or a clip needs its file. The failures
/// of a moment go into one notice that names their files, so that a draft of many such clips shows one box, not one a
/// clip. Owned by the editor's window; GUI thread.
class CloudMediaNotice : public QObject {
    Q_OBJECT

public:
    explicit CloudMediaNotice(QWidget* window);

    /// How long failures are gathered after the first before their notice shows.
    static constexpr int kGatherMs = 800;
    /// The most files that one notice names; it counts the rest.
    static constexpr int kMostNamed = 8;

private:
    void Add(const QString& address, const QString& name, const QString& reason);
    void Show();

    QWidget* m_window;
    QTimer m_gather;
    /// "name：reason", in the order in which they failed.
    QStringList m_lines;
    /// The addresses gathered for the notice to come.
    QStringList m_addresses;
    /// Their reasons, in the same order.
    QStringList m_reasons;
    /// When each address was last shown in a notice within the last minute, and why: a clip that asks again at once is
    /// not told of again.
    struct Told {
        QString reason;
        QElapsedTimer since;
    };
    QHash<QString, Told> m_told;
    /// The cache keys of the copies that the open draft's clips asked for: only their failures are told over it.
    QSet<QString> m_asked;
};
