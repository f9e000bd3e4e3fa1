#pragma once

#include "kit/CloudWaits.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

/// One voice that the service can speak a text with: one of its own, or one the user cloned.
struct U7VoiceTemplate {
    /// What a generation is given as its voice, and what tells two voices apart: names may repeat.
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

/// How one speech generation stands, as the service reported it.
struct U7VoiceGeneration {
    /// The numbers of the result tiles' states.
    enum State { Generating = 2, Finished = 3, Failed = 4 };

    int id = 0;
    /// The finished speech; empty before.
    QString previewUrl;
    State state = Generating;
    /// The style words it was spoken with.
    QString prompt;
};

/// The cloud's voices and its text to speech, for every page that lets the user pick a voice or have a text spoken.
/// It keeps nothing: each list answer goes to every listener, whoever asked. GUI thread; one for the process, released
/// by the application object. The requests that answer through its signals (the voice list, a new clone template) wait
/// for the service on a worker of its own, one after another in the order asked, never on the GUI thread; the calls
/// that return what the service said wait on the calling thread, which is a page's worker.
class U7VoiceActing : public QObject {
    Q_OBJECT

public:
    static U7VoiceActing* GetU7VoiceActing();
    static void ReleaseInstance();

    /// Asks for the voices, with the session's token (and so the user's own voices too) or without one. Returns at
    /// once; the answer comes through `submitGetVoiceListFinished`, and then `answered` runs on the GUI thread, unless
    /// `context` is gone by then.
    void GetVoiceList(bool withToken, QObject* context = nullptr, std::function<void()> answered = {});
    /// Asks the service for a new clone template with that token. Returns at once; the answer comes through
    /// `U7VideoApp::submitCreateVoiceTemplateFinished`.
    void CreateVoiceTemplate(const QString& token);

    /// Has each of `contents` spoken with that voice and style. Waits for the service on the calling thread; the
    /// accepted generations are announced through `startGenerateVoiceAssets`. Empty on success, else what went wrong,
    /// never empty; `code` gets the service's code, or a failure code of the cloud client when there was no answer.
    QString RequestMediaFromText(const QString& token, const QList<QString>& contents, int voiceTemplateId,
                                 const QString& prompt, int* code = nullptr);
    /// The same for one text; true on success.
    bool RequestVoiceFromText(const QString& token, const QString& text, int voiceTemplateId, const QString& prompt);
    /// Appends what the service says of those generations, in the order of its reply, each with its id. Waits for the
    /// service on the calling thread; false, with nothing appended, when it refused or did not answer.
    bool GetVoiceGenStatus(const QList<int>& ids, QList<U7VoiceGeneration>& generations);

    /// An entry of the cloud client: the voice's id and its name, role, state, language and demo address, joined by
    /// commas, where a comma or a percent sign within the first four is written "%2C" or "%25".
    static U7VoiceTemplate VoiceOf(int id, const QString& joined);

Q_SIGNALS:
    /// The service took generations with these ids.
    void startGenerateVoiceAssets(const QList<int>& ids);
    void submitGetVoiceListFinished(int code, const std::vector<U7VoiceTemplate>& voices);
    /// The ids of the generations the service took, with the text of each, in its order.
    void voiceIdMappingReady(const QList<int>& ids, const QList<QString>& contents);

private:
    U7VoiceActing();

    void GetVoiceListFinished(int code, const std::vector<std::pair<int, QString>>& entries);

    CloudWaits m_waits{this};

    static inline U7VoiceActing* s_instance = nullptr;
    static inline std::mutex s_mutex;
};
