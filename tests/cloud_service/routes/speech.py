"""Speech to subtitles, translation, voices and text to speech."""

from web import NOT_FOUND, Refusal, page, route

SUBTITLES = "subtitles"
SPEECH = "speech"
SYSTEM_VOICES = [
    {"id": 9001, "templateName": "晓晓", "templateRole": "System", "readyStatus": "Ready", "language": "zh"},
    {"id": 9002, "templateName": "Emma", "templateRole": "System", "readyStatus": "Ready", "language": "en"},
]


def _subtitle_record(state, job):
    record = job.params | {"taskId": job.code, "status": job.status}
    if job.complete:
        record["url"] = state.sample("subtitle.srt", job.id)["previewUrl"]
    return record


@route("POST", "/voiceToSrt/addSrtAsync")
def recognise(state, request):
    request.part("file")
    clip = {name: request.headers[name.lower()] for name in ("trackIndex", "clipIndex")}
    return _subtitle_record(state, state.new_job(SUBTITLES, state.user(request), clip))


@route("GET", "/voiceToSrt/getSrtResult")
def subtitle(state, request):
    return _subtitle_record(state, state.poll(SUBTITLES, state.user(request), request.query["taskId"]))


@route("POST", "/voiceToSrt/getSrtResultBatch")
def subtitles(state, request):
    user = state.user(request)
    return [_subtitle_record(state, state.poll(SUBTITLES, user, code)) for code in request["taskIds"]]


@route("POST", "/text/translateList")
def translate(_, request):
    return {"results": [f"[{request['to']}] {text}" for text in request["contentList"]]}


@route("POST", "/aiVoice/getVoiceTemplateList")
def voices(state, request):
    user = state.user(request) if "access-token" in request.headers else None
    listed = SYSTEM_VOICES + [voice for owner, voice in state.voices if owner is user]
    records = [each | {"demoVoiceResource": state.sample("sound.mp3", each["id"])} for each in listed]
    return {"voiceTemplateList": records}


@route("POST", "/aiVoice/createVoiceTemplate")
def create_voice(state, request):
    voice_id = state.new_id()
    voice = {
        "id": voice_id,
        "templateName": f"我的声音{voice_id}",
        "templateCode": f"voice-{voice_id}",
        "templateRole": "User",
        "readyStatus": "WaitUploadVoice",
        "language": "zh",
    }
    state.voices.append((state.user(request), voice))
    return voice | {"sourceVoiceLongText": "请朗读这段文字。"}


@route("POST", "/aiVoice/submitVoiceTemplateRecord")
def record_voice(state, request):
    user = state.user(request)
    state.resource(request["resourceId"])
    for owner, voice in state.voices:
        if owner is user and voice["templateCode"] == request["templateCode"]:
            voice.update(readyStatus="Ready", templateName=request.json.get("templateName", voice["templateName"]))
            return "提交成功"
    raise Refusal(NOT_FOUND, "音色不存在")


def _speech_record(state, job):
    record = job.params | {"id": job.id, "generateStatus": job.status}
    if job.complete:
        record["resultVoice"] = state.sample("sound.mp3", job.id)
    return record


@route("POST", "/aiVoice/submitVoiceGenerate")
def speak(state, request):
    user, texts = state.user(request), request["contentList"]
    ids = [state.new_job(SPEECH, user, {"content": text, "userPrompt": request["prompt"]}).id for text in texts]
    return {"ids": ids, "contents": texts}


@route("POST", "/aiVoice/getVoiceGenerateInfo")
def speech_info(state, request):
    user = state.user(request)
    return {"voiceGenerateList": [_speech_record(state, state.poll(SPEECH, user, key)) for key in request["ids"]]}


@route("POST", "/aiVoice/getUserVoiceGenerateList")
def speech_history(state, request):
    jobs = state.jobs_of(SPEECH, state.user(request))
    records = [_speech_record(state, job) for job in page(jobs, request["pageNumber"], request["pageCount"])]
    return {"voiceGenerateList": records, "voiceGenerateCount": len(jobs)}


@route("POST", "/aiVoice/deleteVoiceGenerate")
def delete_speech(state, request):
    return state.delete_job(SPEECH, state.user(request), request["id"])
