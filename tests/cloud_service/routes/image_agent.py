"""The product-image generator, and the texts that are made from pictures."""

import json

from web import page, route

from .generation import echo

FAMILY = "image agent"


def _record(state, job):
    params = job.params
    count = params.get("count", 1)
    inputs = [{"image": state.stored(resource_id)} for resource_id in params["inputImageIds"]]
    pictures = [state.sample("picture.png", job.id * 100 + number) for number in range(count if job.complete else 0)]
    return {
        "id": job.id,
        "taskStatus": job.status,
        "taskStatusText": job.status,
        "taskProgress": job.progress,
        "createAtStamp": job.created,
        "userPrompt": params["prompt"],
        "outputCount": count,
        "resolution": f"{params['width']}*{params['height']}",
        "inputCover": inputs[0]["image"] if inputs else {},
        "inputs": inputs,
        "outputs": [{"id": picture["id"], "image": picture, "imageCover": picture} for picture in pictures],
    }


@route("POST", "/imageAgent/submitTask")
def submit(state, request):
    return echo(request) | {"id": state.new_job(FAMILY, state.user(request), request.json).id}


@route("POST", "/imageAgent/submitGroupTask")
def submit_group(state, request):
    user = state.user(request)
    group = {"groupCode": f"group-{state.new_id()}", "groupType": request["groupType"]}
    ids = [state.new_job(FAMILY, user, task | group).id for task in request["tasks"]]
    return echo(request) | {"ids": ids, "groupCode": group["groupCode"]}


@route("POST", "/imageAgent/getTaskInfo")
def info(state, request):
    return {"imageAgent": _record(state, state.poll(FAMILY, state.user(request), request["id"]))}


@route("POST", "/imageAgent/getUserTaskList")
def history(state, request):
    jobs = [job for job in state.jobs_of(FAMILY, state.user(request)) if "groupCode" not in job.params]
    return {"taskList": [_record(state, job) for job in page(jobs, request["pageNumber"], request["pageCount"])]}


@route("POST", "/imageAgent/getGroupTaskList")
def group_history(state, request):
    groups = {}
    for job in state.jobs_of(FAMILY, state.user(request)):
        if job.params.get("groupType") == request["groupType"]:
            groups.setdefault(job.params["groupCode"], []).insert(0, _record(state, job))
    records = [{"groupCode": code, "groupType": request["groupType"], "tasks": tasks} for code, tasks in groups.items()]
    return {"groupList": page(records, request["pageNumber"], request["pageCount"])}


@route("POST", "/imageAgent/deleteTask")
def delete(state, request):
    user = state.user(request)
    for job_id in request["ids"]:
        state.delete_job(FAMILY, user, job_id)


@route("POST", "/imageAgent/deleteGroupTask")
def delete_group(state, request):
    for job in state.jobs_of(FAMILY, state.user(request)):
        if job.params.get("groupCode") == request["groupCode"]:
            del state.jobs[job.id]


def _first_picture(state, request):
    state.user(request)
    return request.part("files").file_name


@route("POST", "/aiPrompt/imageToPrompt")
def describe(state, request):
    return {"prompt": f"一张图片：{_first_picture(state, request)}"}


@route("POST", "/aiPrompt/goodsImageExtract")
@route("POST", "/aiPrompt/goodsImageExtract2")
def product_facts(state, request):
    facts = {
        "goodsName": _first_picture(state, request),
        "goodsType": "家居",
        "corePoint": "轻便",
        "targetUser": "上班族",
        "targetScene": "办公室",
        "targetCountry": "中国",
        "sizeParam": "20 cm",
    }
    for number in (1, 2, 3):
        facts |= {f"corePoint{number}": f"卖点{number}", f"secondaryPoint{number}": f"次要卖点{number}"}
    return {"items": [facts]}


@route("POST", "/aiPrompt/styleRecommend")
def product_styles(state, request):
    _first_picture(state, request)
    return {"items": [{"title": "简约", "desc": "白色背景"}, {"title": "自然", "desc": "户外光线"}]}


# What marks the text service's prompt for the plan of a product-image suite.
SUITE_PLAN_MARK = "张宣传该商品的广告套图"


def suite_plan(prompt):
    """The plan of seven advertising pictures, wrapped in prose as a language model would write it."""
    start = prompt.find("现有商品信息如下:") + len("现有商品信息如下:")
    product = prompt[start : prompt.find("现在需要生成", start)].split("\n")[0]
    kinds = ["品牌主图", "细节图", "场景图", "对比效果图", "展示图", "创意图", "收尾图"]
    images = [{"title": kind, "description": f"{product}的{kind}"} for kind in kinds]
    return "以下是套图方案：\n```json\n" + json.dumps({"result": {"images": images}}, ensure_ascii=False) + "\n```\n"
