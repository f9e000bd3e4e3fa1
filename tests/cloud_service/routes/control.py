"""What a test uses to steer and watch the service. These requests are neither logged nor open to faults."""

from base64 import b64decode, b64encode
from pathlib import Path

from faults import RANDOM_KINDS, Fault, RandomFaults
from web import route


def _logged(request):
    parts = [
        {
            "name": part.name,
            "fileName": part.file_name,
            "contentType": part.content_type,
            "path": str(part.path),
        }
        for part in request.parts
    ]
    return {
        "method": request.method,
        "path": request.path,
        "query": request.raw_query,
        "headers": request.headers,
        "body": b64encode(request.body).decode(),
        "parts": parts,
    }


@route("POST", "/_control/log")
def log(state, request):
    return [_logged(each) for each in list(state.log) if request["path"] in (each.path, "*")]


@route("POST", "/_control/script")
def script(state, request):
    fault = Fault(**request.json)
    if fault.body is not None:
        fault.body = b64decode(fault.body)
    state.faults.add(fault)


@route("POST", "/_control/release")
def release(state, request):
    state.faults.release(request["path"])


@route("POST", "/_control/serve")
def serve(state, request):
    state.served[request["path"]] = Path(request["file"]) if "file" in request.json else b64decode(request["body"])


@route("POST", "/_control/signIn")
def sign_in(state, request):
    username = request["username"]
    return state.sign_in(state.find_account(username) or state.register(username, password=request["password"]))


@route("POST", "/_control/expireLogins")
def expire_logins(state, _):
    state.tokens.clear()


@route("POST", "/_control/verificationCode")
def verification_code(state, request):
    return state.verification_codes.get(request["to"])


@route("POST", "/_control/scanQrCodes")
def scan_qr_codes(state, request):
    account = state.find_account(request["username"]) or state.register(request["username"])
    state.qr_logins = dict.fromkeys(state.qr_logins, account)
    return len(state.qr_logins)


@route("POST", "/_control/upload")
def upload(state, request):
    return str(state.resource(request["resourceId"]).path)


@route("POST", "/_control/pollsPerJob")
def polls_per_job(state, request):
    state.polls_per_job = request["polls"]


@route("POST", "/_control/endJobs")
def end_jobs(state, request):
    for job in state.jobs.values():
        if not job.ended:
            job.status = request["status"]


@route("POST", "/_control/addJobs")
def add_jobs(state, request):
    """Jobs of a user's earlier sessions, with those parameters, which the history routes list newest first."""
    owner = state.find_account(request["username"])
    for _ in range(request["count"]):
        state.new_job(request["family"], owner, dict(request["params"])).status = request["status"]


@route("POST", "/_control/randomFaults")
def random_faults(state, request):
    """Starts faults at random: {"seed", "chance", optional "kinds" and "slowMs"}; a chance of 0 ends them."""
    chance = request["chance"]
    if not chance:
        state.faults.set_random(None)
        return None
    kinds = tuple(request.json.get("kinds", RANDOM_KINDS))
    slow_ms = request.json.get("slowMs", 1500)
    state.faults.set_random(RandomFaults(request["seed"], chance, kinds, slow_ms))


@route("POST", "/_control/randomFaultsPlayed")
def random_faults_played(state, _):
    return list(state.faults.played)
