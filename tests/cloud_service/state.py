"""Everything the service remembers while it runs."""

import base64
import itertools
import json
import secrets
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

from faults import Faults
from web import BAD_REQUEST, LOGIN_EXPIRED, NO_LOGIN, NOT_FOUND, Refusal


def now_ms():
    return int(time.time() * 1000)


@dataclass(eq=False)
class Account:
    username: str
    password: str = ""
    phone: str = ""
    email: str = ""
    uuid: str = field(default_factory=lambda: secrets.token_hex(8))


@dataclass
class Resource:
    """An announced upload. It has a path once the storage has accepted the bytes."""

    id: int
    name: str
    size: int
    mime_type: str
    md5: str
    credentials: dict
    path: Path | None = None


@dataclass
class Job:
    """Any long task of the service. It moves on when it is polled, or when a test says so."""

    id: int
    family: str
    owner: Account | None
    params: dict
    status: str = "Pending"
    polls: int = 0
    created: int = field(default_factory=now_ms)

    @property
    def code(self):
        return f"job-{self.id}"

    @property
    def complete(self):
        return self.status == "Complete"

    @property
    def ended(self):
        return self.status.capitalize() in ("Complete", "Error")

    @property
    def progress(self):
        return {"Pending": "0", "Complete": "100"}.get(self.status, "50")


class State:
    def __init__(self, base, folder):
        self.base = base
        self.folder = folder
        self.lock = threading.RLock()
        self._ids = itertools.count(1)

        self.log = []
        self.faults = Faults()
        self.served = {}  # path: bytes or Path

        self.accounts = []
        self.tokens = {}  # token: account
        self.verification_codes = {}  # phone or e-mail address: code
        self.qr_logins = {}  # (scene id, ticket): the account that has scanned it, or None
        self.resources = {}
        self.jobs = {}
        self.polls_per_job = 2  # 0: jobs end only by command
        self.voices = []
        self.entries = {}  # of the cloud spaces, by id

    def new_id(self):
        return next(self._ids)

    def user(self, request):
        token = request.headers.get("access-token")
        if not token:
            raise Refusal(NO_LOGIN, "请先登录")
        if token not in self.tokens:
            raise Refusal(LOGIN_EXPIRED, "登录已过期")
        return self.tokens[token]

    def find_account(self, name):
        """By user name, phone number or e-mail address."""
        return next((each for each in self.accounts if name and name in (each.username, each.phone, each.email)), None)

    def register(self, username, **details):
        if any(self.find_account(name) for name in (username, details.get("phone"), details.get("email"))):
            raise Refusal(BAD_REQUEST, "用户已存在")
        self.accounts.append(Account(username, **details))
        return self.accounts[-1]

    def sign_in(self, account):
        # The application reads the expiry out of a stored token.
        claims = json.dumps({"sub": account.uuid, "exp": int(time.time()) + 24 * 3600})
        token = f"token.{base64.urlsafe_b64encode(claims.encode()).decode().rstrip('=')}.{secrets.token_hex(8)}"
        self.tokens[token] = account
        return {"uuid": account.uuid, "accessToken": token, "refreshToken": "refresh-" + secrets.token_hex(8)}

    def resource(self, resource_id):
        resource = self.resources.get(int(resource_id))
        if not resource or not resource.path:
            raise Refusal(NOT_FOUND, "资源不存在")
        return resource

    def sample(self, name, tag=0):
        """The record of a stored file that serves a sample of media.py. The tag keeps the file names apart."""
        return {"id": tag, "fileName": f"{tag}-{name}", "previewUrl": f"{self.base}/media/{tag}-{name}"}

    def stored(self, resource_id):
        """The record of an uploaded file, or of a sample when nothing has been uploaded under that id."""
        resource = self.resources.get(resource_id)
        if not resource or not resource.path:
            return self.sample("picture.png", resource_id)
        address = f"{self.base}/storage/{resource.id}/{resource.id}{Path(resource.name).suffix}"
        return {"id": resource.id, "fileName": resource.name, "fileSize": str(resource.size), "previewUrl": address}

    def new_job(self, family, owner, params):
        job = Job(self.new_id(), family, owner, params)
        self.jobs[job.id] = job
        return job

    def job(self, family, owner, key):
        """By id or by code."""
        for job in self.jobs_of(family, owner):
            if key in (job.id, job.code):
                return job
        raise Refusal(NOT_FOUND, "任务不存在")

    def poll(self, family, owner, key):
        job = self.job(family, owner, key)
        if not job.ended:
            job.polls += 1
            job.status = "Complete" if 0 < self.polls_per_job <= job.polls else "InProgress"
        return job

    def jobs_of(self, family, owner):
        """Newest first."""
        return [job for job in reversed(self.jobs.values()) if job.family == family and job.owner is owner]

    def delete_job(self, family, owner, key):
        del self.jobs[self.job(family, owner, key).id]
        return "删除成功"
