"""The text service's document form: one JSON concept of a product video, written the way a language model answers."""

import json

from web import Response, route

from .image_agent import SUITE_PLAN_MARK, suite_plan

# What the model would have made of any product; "subject" echoes the start of the prompt, so a test can tell replies apart.
CONCEPT = {
    "style": "明亮清新",
    "scene": ["厨房台面", "户外野餐"],
    "lighting": "自然光",
    "lens": "特写",
    "voiceover_style": "温柔女声",
    "actions": [{"description": "拿起产品"}, "倒入杯中"],
    "voiceover": "每一口都是夏天",
    "background_music": "轻快吉他",
}


@route("POST", "/v1/json_completion")
def json_completion(_, request):
    if SUITE_PLAN_MARK in request["prompt"]:
        return Response(suite_plan(request["prompt"]).encode(), "application/json")
    concept = dict(CONCEPT, subject=request["prompt"][:12])
    text = "好的，以下是创意：\n```json\n" + json.dumps({"result": concept}, ensure_ascii=False, indent=2) + "\n```\n"
    return Response(text.encode(), "application/json")
