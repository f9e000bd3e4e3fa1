"""The services beside the cloud API, each with a reply form of its own and no accounts."""

import json
from base64 import b64encode

import media
from web import Response, document, route

RESTYLE = "style transfer"
RESTYLE_STYLES = ("Anime", "Illustration", "Realistic")
ANALYSIS = "video analysis"
OUTSIDE_VIDEO = "outside video"


@route("POST", "/v1/title_generation")
def titles(_, request):
    prompt = request["prompt"]
    return document({"result": [{"title": f"{prompt}{number}", "introduction": f"简介{number}"} for number in (1, 2)]})


@route("POST", "/v1/(?:script|document|lyrics)_generation")
def streamed_text(_, request):
    pieces = [("reasoning", "正在构思"), ("answer", "关于"), ("answer", request["prompt"])]
    events = (f"data: {json.dumps({'stage': stage, 'content': content})}\n\n" for stage, content in pieces)
    return Response("".join(events).encode(), "text/event-stream")


@route("POST", "/v1/submit_task/style_transfer")
def submit_restyle(state, request):
    return document({"result": state.new_job(RESTYLE, None, request.json).code, "clientId": "loopback"})


@route("GET", "/v1/get_task_status/<code>")
def restyle_status(state, _, code):
    job = state.poll(RESTYLE, None, code)
    if job.status.capitalize() == "Error":
        return document({"code": 1, "msg": "任务失败", "result": {}})
    return document({"code": 0, "result": {"progress": int(job.progress) / 100, "stop_signal": job.ended}})


@route("GET", "/v1/get_result/<code>")
def restyle_result(state, _, code):
    job = state.job(RESTYLE, None, code)
    return document({"result": state.sample("video.mp4", job.id)["previewUrl"] if job.complete else job.status})


@route("POST", "/v1/get_style_list")
def restyle_styles(state, _):
    """Each style with its sample picture, and one that the application does not know."""
    picture = b64encode(media.sample(state.folder, "picture.png").read_bytes()).decode()
    styles = [{"style": style, "img_content": picture} for style in (*RESTYLE_STYLES, "Sketch")]
    return document({"code": 0, "styles": styles})


def _analysis(job):
    return document({"code": 200, "message": "ok", "data": {"task_id": job.code, "status": job.status}})


@route("POST", "/api/viral/analyze-async")
def submit_analysis(state, request):
    return _analysis(state.new_job(ANALYSIS, None, {"video": request.part("file").file_name}))


@route("GET", "/api/viral/task/<code>")
def analysis_status(state, _, code):
    return _analysis(state.poll(ANALYSIS, None, code))


@route("POST", "/api/viral/task/<code>/cancel")
def cancel_analysis(state, _, code):
    job = state.job(ANALYSIS, None, code)
    job.status = "Error"
    return _analysis(job)


@route("POST", "/api/v3/contents/generations/tasks")
def submit_outside_video(state, request):
    return document({"id": state.new_job(OUTSIDE_VIDEO, None, request.json).code})


@route("GET", "/api/v3/contents/generations/tasks/<code>")
def outside_video_status(state, _, code):
    return document({"id": code, "status": state.poll(OUTSIDE_VIDEO, None, code).status})
