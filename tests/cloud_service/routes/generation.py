"""AI pictures, videos and music, and digital humans."""

import media
from web import envelope, page, route

GENERATION = "generation"
DIGITAL_HUMAN = "digital human"
_SAMPLES = {"Image": "picture.png", "Video": "video.mp4", "Music": "sound.mp3"}


def echo(request):
    """Submits send the caller's custom id back."""
    return {"x-u7-custom-id": request.headers.get("x-u7-custom-id", "")}


def _media_type(job):
    return next((kind for kind in _SAMPLES if f"To{kind}" in job.params.get("generateType", "")), "Video")


def _record(state, job):
    record = job.params | {
        "id": job.id,
        "generateCode": job.code,
        "generateStatus": job.status,
        "generateProgress": job.progress,
        "createAt": job.created,
    }
    if job.complete:
        record["outputFile"] = state.sample(_SAMPLES[_media_type(job)], job.id)
        record["outputCover"] = state.sample("picture.png", job.id)
        if _media_type(job) == "Music":
            record["outputFile"]["mediaDuration"] = str(media.SOUND_MS)
    return record


def _page_of(state, request, jobs):
    return [_record(state, job) for job in page(jobs, request["pageNumber"], request["pageCount"])]


@route("POST", "/aiGenerate/submitAiGenerate")
def submit(state, request):
    user = state.user(request)
    jobs = [state.new_job(GENERATION, user, request.json) for _ in range(request.json.get("generateCount", 1))]
    return envelope(echo(request), msg=",".join(job.code for job in jobs))


@route("POST", "/aiGenerate/getUserAiGenerateInfo")
def info(state, request):
    user = state.user(request)
    jobs = [state.poll(GENERATION, user, code) for code in request["generateCodes"]]
    return {"generateVideoList": [_record(state, job) for job in jobs]}


@route("POST", "/aiGenerate/getUserAiGenerateList")
def history(state, request):
    wanted = request["generateMediaType"], request.json.get("scopeName")
    jobs = state.jobs_of(GENERATION, state.user(request))
    jobs = [job for job in jobs if (_media_type(job), job.params.get("scopeName")) == wanted]
    return {"generateVideoList": _page_of(state, request, jobs)}


@route("POST", "/aiGenerate/deleteAiGenerate")
def delete(state, request):
    return state.delete_job(GENERATION, state.user(request), request["generateCode"])


def _digital_human(state, job):
    """A digital human names its files otherwise: the cover is the presenter's, the video the spoken result."""
    record = job.params | {
        "id": job.id,
        "generateCode": job.code,
        "generateStatus": job.status,
        "generateProgress": job.progress,
        "createAt": job.created,
        "mediaCoverResource": state.stored(job.params.get("mediaCoverResourceId", 0)),
    }
    if job.complete:
        record["resultResource"] = state.sample("video.mp4", job.id)
    return record


@route("POST", "/digitalHuman/submitGenerate")
def submit_digital_human(state, request):
    return echo(request) | {"id": state.new_job(DIGITAL_HUMAN, state.user(request), request.json).id}


@route("POST", "/digitalHuman/getGenerateInfo")
def digital_human_info(state, request):
    user = state.user(request)
    jobs = [state.poll(DIGITAL_HUMAN, user, job_id) for job_id in request["ids"]]
    return {"digitalHumanGenerateList": [_digital_human(state, job) for job in jobs]}


@route("POST", "/digitalHuman/getUserGenerateList")
def digital_human_history(state, request):
    jobs = page(state.jobs_of(DIGITAL_HUMAN, state.user(request)), request["pageNumber"], request["pageCount"])
    return {"generateList": [_digital_human(state, job) for job in jobs]}


@route("POST", "/digitalHuman/deleteDigitalHumanGenerate")
def delete_digital_human(state, request):
    return state.delete_job(DIGITAL_HUMAN, state.user(request), request["generateCode"])
