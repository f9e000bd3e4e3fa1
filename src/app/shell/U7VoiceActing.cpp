#include "shell/U7VoiceActing.h"

#include "api/U7VideoHttpCall.h"
#include "shell/U7VideoApp.h"

U7VoiceActing* U7VoiceActing::GetU7VoiceActing()
{
    if (s_instance)
        return s_instance;
    const std::lock_guard lock(s_mutex);
    if (!s_instance)
        s_instance = new U7VoiceActing();
    return s_instance;
}

void U7VoiceActing::ReleaseInstance()
{
    const std::lock_guard lock(s_mutex);
    delete std::exchange(s_instance, nullptr);
}

U7VoiceActing::U7VoiceActing()
{
    qRegisterMetaType<std::vector<U7VoiceTemplate>>();
    connect(U7VideoApp::GetU7VideoApp()->GetHttpCall(), &U7VideoHttpCall::submitGetVoiceListFinished, this,
            &U7VoiceActing::GetVoiceListFinished);
}

void U7VoiceActing::GetVoiceList(bool withToken)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    app->GetHttpCall()->GetVoiceList(withToken ? app->GetUserToken() : QString());
}

U7VoiceTemplate U7VoiceActing::VoiceOf(int id, const QString& joined)
{
    const QStringList fields = joined.split(u',');
    // An entry that does not have its five parts is a voice of the service whose state is unknown.
    if (fields.size() != 5)
        return {.id = id};
    const QString& status = fields[2];
    return {.id = id,
            .name = fields[0],
            .language = fields[3],
            .previewUrl = fields[4],
            .userVoice = fields[1] != u"System",
            .readyState = status == u"Ready"             ? 0
                          : status == u"WaitUploadVoice" ? 1
                                                         : 2};
}

void U7VoiceActing::GetVoiceListFinished(int code, const std::vector<std::pair<int, QString>>& entries)
{
    std::vector<U7VoiceTemplate> voices;
    voices.reserve(entries.size());
    for (const auto& [id, joined] : entries)
        voices.push_back(VoiceOf(id, joined));
    Q_EMIT submitGetVoiceListFinished(code, voices);
}
