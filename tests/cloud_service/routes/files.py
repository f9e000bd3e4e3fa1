"""The two-step upload, the storage behind it, and the sample media."""

import secrets

import media
from state import Resource
from web import NOT_FOUND, Refusal, Response, route

_NOT_FOUND = Response(b"<Error>NoSuchKey</Error>", "application/xml", 404)


@route("POST", "/file/requestUploadDemoPost")
def announce_upload(state, request):
    resource_id = state.new_id()
    credentials = {name: f"{name}-{secrets.token_hex(8)}" for name in ("policy", "OSSAccessKeyId", "signature")}
    credentials["key"] = str(resource_id)
    state.resources[resource_id] = Resource(
        resource_id, request["fileName"], request["fileSize"], request["fileMimeType"], request["fileMd5"], credentials
    )
    return {"resourceId": resource_id, "url": f"{state.base}/storage", "params": credentials}


@route("POST", "/storage")
def store(state, request):
    """Like any object storage, it answers with HTTP statuses and knows no envelope."""
    fields = {part.name: part.text for part in request.parts if part.file_name is None}
    signed = (each for each in state.resources.values() if each.credentials.items() <= fields.items())
    resource = next(signed, None)
    if not resource:
        return Response(b"<Error>AccessDenied</Error>", "application/xml", 403)
    file = request.parts[-1]
    if (file.name, file.size, file.md5) != ("file", resource.size, resource.md5):
        return Response(b"<Error>InvalidDigest</Error>", "application/xml", 400)
    resource.path = file.path
    return Response(status=204)


@route("GET", "/storage/<resource>/<name>")
def stored_file(state, _, resource_id, _name):
    resource = state.resources.get(int(resource_id))
    return Response(resource.path, resource.mime_type) if resource and resource.path else _NOT_FOUND


@route("POST", "/file/checkFromResourceIdDemo")
def check_resource(state, request):
    """Whether the storage holds the bytes of an announced upload, and how many."""
    resource = state.resources.get(int(request.query["resourceId"]))
    if not resource:
        raise Refusal(NOT_FOUND, "资源不存在")
    stored = resource.path is not None
    return {
        "exist": stored,
        "note": "" if stored else "文件未上传",
        "contentLength": resource.path.stat().st_size if stored else 0,
    }


@route("GET", "/media/<name>")
def sample(state, _, name):
    path = media.sample(state.folder, name.rpartition("-")[2])
    return Response(path) if path else _NOT_FOUND
