"""Jobs that rework an upload: upscaling, face swaps, erasing, and video translation."""

from web import page, route

PROCESS = "media process"
TRANSLATION = "video translation"


def _accepted(job):
    return {"id": job.id, "processCode": job.code}


def _status(job):
    return job.params | _accepted(job) | {"processStatus": job.status, "processProgress": job.progress}


def _process_record(state, job):
    record = _status(job)
    if job.complete:
        kind = job.params["processType"]
        picture = state.sample("picture.png", job.id)
        output = picture if kind == "ImageErase" else state.sample("video.mp4", job.id)
        result = {"outputMedia": output, "outputMediaInvert": picture, "outputCover": picture}
        result["inputMediaCover"] = picture
        record[kind[0].lower() + kind[1:]] = result
    elif job.params["processType"] == "SuperResolution":
        # An upscaling shows the cover that was sent with it while it runs.
        cover = job.params.get("inputCoverResourceId")
        shown = state.stored(cover) if cover else state.sample("picture.png", job.id)
        record["superResolution"] = {"inputMediaCover": shown}
    return record


@route("POST", "/mediaProcess/submitMediaProcess")
def submit(state, request):
    return _accepted(state.new_job(PROCESS, state.user(request), request.json))


@route("POST", "/mediaProcess/getMediaProcessInfo")
def info(state, request):
    return _process_record(state, state.poll(PROCESS, state.user(request), request["id"]))


@route("POST", "/mediaProcess/getUserMediaProcessList")
def history(state, request):
    jobs = [
        job
        for job in state.jobs_of(PROCESS, state.user(request))
        if job.params["processType"] == request["processType"]
        and job.params.get("isSubtitles") in (None, request["isSubtitles"])
    ]
    jobs = page(jobs, request["pageNumber"], request["pageCount"])
    return {"mediaProcessList": [_process_record(state, job) for job in jobs]}


@route("POST", "/mediaProcess/deleteMediaProcess")
def delete(state, request):
    user = state.user(request)
    is_translation = any(job.id == request["id"] for job in state.jobs_of(TRANSLATION, user))
    return state.delete_job(TRANSLATION if is_translation else PROCESS, user, request["id"])


def _translation_record(state, job):
    """A translation runs twice: for its source subtitle, and after its update for the dubbed video."""
    updated = "inputVideoMediaId" in job.params
    subtitle = {"taskStatus": "Complete", "resultSrt": state.sample("subtitle.srt", job.id)}
    details = {"sourceSrt": subtitle if updated or job.complete else {"taskStatus": job.status}}
    if updated and job.complete:
        details |= {
            "targetSrt": subtitle,
            "inputVideoMedia": state.stored(job.params["inputVideoMediaId"]),
            "resultVideoMedia": state.sample("video.mp4", job.id),
            "resultVideoCover": state.sample("picture.png", job.id),
            "voiceGenerateRelations": [
                {"voiceGenerate": {"resultVoice": state.sample("sound.mp3", job.id * 100 + line)}} for line in (1, 2)
            ],
        }
    return _status(job) | {"videoTranslate": details}


@route("POST", "/mediaProcess/submitVideoTranslate")
def submit_translation(state, request):
    return _accepted(state.new_job(TRANSLATION, state.user(request), request.json))


@route("POST", "/mediaProcess/updateVideoTranslate")
def update_translation(state, request):
    job = state.job(TRANSLATION, state.user(request), request["mediaProcessId"])
    job.params |= request.json
    job.status, job.polls = "Pending", 0


@route("POST", "/mediaProcess/getVideoTranslateInfo")
def translation_info(state, request):
    user = state.user(request)
    if "mediaProcessId" in request.json:
        job = state.poll(TRANSLATION, user, request["mediaProcessId"])
        return {"mediaProcessInfo": _translation_record(state, job)}
    jobs = [state.poll(TRANSLATION, user, job_id) for job_id in request["mediaProcessIds"]]
    return {"mediaProcessInfos": [_translation_record(state, job) for job in jobs]}


@route("POST", "/mediaProcess/getUserVideoTranslateList")
def translation_history(state, request):
    jobs = page(state.jobs_of(TRANSLATION, state.user(request)), request["pageNumber"], request["pageCount"])
    return {"mediaProcessList": [_translation_record(state, job) for job in jobs]}
