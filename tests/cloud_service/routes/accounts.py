"""Accounts and logins, and what the application reports about itself."""

import secrets

import media
from web import BAD_REQUEST, Refusal, Response, route


def _send_code(state, to):
    state.verification_codes[to] = f"{secrets.randbelow(10**6):06}"


def _check_code(state, to, code):
    if state.verification_codes.get(to) != code:
        raise Refusal(BAD_REQUEST, "验证码错误")


@route("POST", "/sms/registerSendSms")
def send_sms(state, request):
    _send_code(state, request["phone"])


@route("POST", "/sms/checkSmsCode")
def check_sms(state, request):
    _check_code(state, request["phone"], request["code"])


@route("POST", "/sms/sendEmailCode")
def send_email(state, request):
    _send_code(state, request["email"])
    return {"expiresIn": 300}


@route("POST", "/user/register")
def register(state, request):
    return {"uuid": state.register(request["username"], phone=request["phone"], password=request["password"]).uuid}


@route("POST", "/user/registerWithPhone")
def register_with_phone(state, request):
    check_sms(state, request)
    return register(state, request)


@route("POST", "/user/registerWithEmail")
def register_with_email(state, request):
    _check_code(state, request["email"], request["emailCode"])
    return {"uuid": state.register(request["username"], email=request["email"], password=request["password"]).uuid}


@route("POST", "/user/resetPasswordWithPhone")
def reset_password(state, request):
    check_sms(state, request)
    account = state.find_account(request["phone"])
    if not account:
        raise Refusal(BAD_REQUEST, "用户不存在")
    account.password = request["newPassword"]


@route("POST", "/user/login")
def login(state, request):
    account = state.find_account(request["username"])
    if not account or not account.password or account.password != request["password"]:
        raise Refusal(BAD_REQUEST, "用户名或密码错误")
    return state.sign_in(account)


@route("POST", "/user/phoneLoginOrRegister")
def phone_login(state, request):
    check_sms(state, request)
    phone = request["phone"]
    return state.sign_in(state.find_account(phone) or state.register(phone, phone=phone))


@route("POST", "/user/parvaneLogin")
def partner_login(state, request):
    name = "partner-" + request["token"]
    return state.sign_in(state.find_account(name) or state.register(name))


@route("POST", "/wxqrlogin/generateQRCode")
def generate_qr_code(state, _):
    scene, ticket = state.new_id(), secrets.token_hex(8)
    state.qr_logins[scene, ticket] = None
    return {"qrCodeUrl": state.sample("qrcode.png", scene)["previewUrl"], "sceneId": scene, "ticket": ticket}


@route("POST", "/wxqrlogin/getUser")
def qr_login(state, request):
    key = request["sceneId"], request["ticket"]
    if key not in state.qr_logins:
        raise Refusal(BAD_REQUEST, "二维码已过期")
    return state.sign_in(state.qr_logins.pop(key)) if state.qr_logins[key] else {}


@route("GET", "/qrCode/wechatMiniAppVoiceRecordQr")
def voice_record_qr_code(state, _):
    return Response(media.sample(state.folder, "picture.png"), "image/png")


@route("POST", "/user/userInfo")
def user_info(state, request):
    account = state.user(request)
    return {
        "uuid": account.uuid,
        "username": account.username,
        "roleName": "user",
        "profile": {"name": account.username, "avatar": state.sample("picture.png")["previewUrl"]},
        "createAt": "2024-01-01 00:00:00",
    }


@route("POST", "/system/getWindowsAppLatestVersion")
def latest_version(_, request):
    version = request["currentVersion"]
    return {"latestVersion": version, "latestContent": "", "latestDownloadUrl": "", "forceUpdate": False}


@route("POST", "/system/getRegisterActivity")
def register_activity(state, _):
    """No promotion runs, but the login dialogs get their banner."""
    return {"hasActivity": False, "activityInfo": {"leftBannerUrl": state.sample("banner.png")["previewUrl"]}}


@route("POST", "/feedback/submitFeedback")
@route("POST", "/feedback/submitCrashStack")
@route("POST", "/point/pcBatchView")
@route("GET", "/point/pcView")
def accept(*_):
    """The request log is all that becomes of a report."""
