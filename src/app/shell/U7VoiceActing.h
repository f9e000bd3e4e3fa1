#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <mutex>
#include <vector>

/// One voice that the service can speak a text with: one of its own, or one the user cloned.
struct U7VoiceTemplate {
    /// What a generation is given as its voice.
    int id = 0;
    QString name;
    QString language;
    /// The voice's demo.
    QString previewUrl;
    bool userVoice = false;
    /// 0 ready, 1 waiting for the recording of a clone, 2 anything else.
    int readyState = 2;
};

Q_DECLARE_METATYPE(std::vector<U7VoiceTemplate>)

/// The cloud's voices, for every page that lets the user pick one. It keeps nothing: each answer goes to every
/// listener, whoever asked. GUI thread; one for the process, released by the application object.
class U7VoiceActing : public QObject {
    Q_OBJECT

public:
    static U7VoiceActing* GetU7VoiceActing();
    static void ReleaseInstance();

    /// Asks for the voices, with the session's token (and so the user's own voices too) or without one.
    void GetVoiceList(bool withToken);

    /// An entry of the cloud client: the voice's id and its name, role, state, language and demo address, joined by
    /// commas.
    static U7VoiceTemplate VoiceOf(int id, const QString& joined);

Q_SIGNALS:
    void submitGetVoiceListFinished(int code, const std::vector<U7VoiceTemplate>& voices);

private:
    U7VoiceActing();

    void GetVoiceListFinished(int code, const std::vector<std::pair<int, QString>>& entries);

    static inline U7VoiceActing* s_instance = nullptr;
    static inline std::mutex s_mutex;
};
