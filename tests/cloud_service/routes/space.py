"""Each user's cloud space: a tree of folders and uploaded files."""

import math
from dataclasses import dataclass, field

from state import Account, Resource, now_ms
from web import BAD_REQUEST, NOT_FOUND, Refusal, page, route

QUOTA = 5 << 30


@dataclass
class Entry:
    id: int
    owner: Account
    parent: int | None
    name: str
    resource: Resource | None = None  # None: a folder
    created: int = field(default_factory=now_ms)

    @property
    def inner_type(self):
        return self.resource.mime_type.partition("/")[0].capitalize() if self.resource else ""


def _entries(state, request):
    user = state.user(request)
    return [entry for entry in state.entries.values() if entry.owner is user]


def _entry(state, request, entry_id):
    for entry in _entries(state, request):
        if entry.id == entry_id:
            return entry
    raise Refusal(NOT_FOUND, "文件不存在")


def _folder_id(state, request, key):
    """None for the root."""
    if request[key] is None or request[key] <= 0:
        return None
    if _entry(state, request, request[key]).resource:
        raise Refusal(BAD_REQUEST, "目标不是文件夹")
    return request[key]


def _is_within(state, entry_id, folder_id):
    while entry_id not in (folder_id, None):
        entry_id = state.entries[entry_id].parent
    return entry_id == folder_id


def _add(state, request, name, resource=None):
    entry = Entry(state.new_id(), state.user(request), _folder_id(state, request, "parentId"), name, resource)
    state.entries[entry.id] = entry
    return {"newId": entry.id}


def _record(state, entry):
    record = {
        "id": entry.id,
        "fileName": entry.name,
        "fileCode": f"file-{entry.id}",
        "fileType": "File" if entry.resource else "Folder",
        "fileInnerType": entry.inner_type,
        "isFolder": not entry.resource,
        "fileStatus": "Normal",
        "createAtStamp": entry.created,
        "updateAtStamp": entry.created,
    }
    if entry.resource:
        record["fileResource"] = state.stored(entry.resource.id)
        record["thumbResource"] = state.sample("picture.png", entry.id)
    return record


@route("POST", "/cloudSpace/getSpaceBasicInfo")
def space_info(state, request):
    files = [entry.resource for entry in _entries(state, request) if entry.resource]
    used = sum(file.size for file in files)
    return {
        "id": 1,
        "spaceName": "默认空间",
        "isDefault": True,
        "spaceMaxSize": QUOTA,
        "spaceUsedSize": used,
        "spaceAvailableSize": QUOTA - used,
        "usagePercent": used * 100 / QUOTA,
        "fileCount": len(files),
    }


@route("POST", "/cloudFile/getFileList")
def file_list(state, request):
    parent = _folder_id(state, request, "parentId")
    entries = [
        entry
        for entry in _entries(state, request)
        if (_is_within(state, entry.parent, parent) if request["flatten"] else entry.parent == parent)
        and request["fileInnerType"] in (None, entry.inner_type)
    ]
    number, size, total = request["page"], request["pageSize"], len(entries)
    folders = sum(not entry.resource for entry in entries)
    return {
        "list": [_record(state, entry) for entry in page(entries, number, size)],
        "pagination": {"page": number, "pageSize": size, "total": total, "totalPages": math.ceil(total / size)},
        "statistics": {"totalCount": total, "folderCount": folders, "fileCount": total - folders},
    }


@route("POST", "/cloudFile/createFile")
def create_file(state, request):
    state.user(request)
    resource = state.resource(request["resourceId"])
    return _add(state, request, resource.name, resource)


@route("POST", "/cloudFile/createFolder")
def create_folder(state, request):
    return _add(state, request, request["folderName"])


@route("POST", "/cloudFile/deleteFile")
def delete(state, request):
    top = _entry(state, request, request["id"])
    state.entries = {key: entry for key, entry in state.entries.items() if not _is_within(state, key, top.id)}
    return {"success": True}


@route("POST", "/cloudFile/moveFile")
def move(state, request):
    entry, target = _entry(state, request, request["id"]), _folder_id(state, request, "targetId")
    if _is_within(state, target, entry.id):
        raise Refusal(BAD_REQUEST, "不能移动到自身")
    entry.parent = target
    return {"success": True}


@route("POST", "/cloudFile/renameFile")
def rename(state, request):
    _entry(state, request, request["id"]).name = request["fileName"]
