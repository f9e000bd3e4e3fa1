"""The chat-completions service of the product-video wizard: answers in JSON of the schema that the request names,
with as many scenes as the prompt asks for, the way a multimodal model would."""

import json
import re

from web import Response, document, route


def _scenes_asked(prompt, pattern):
    found = re.search(pattern, prompt)
    return int(found.group(1)) if found else 1


def _shots(count, mark):
    return [
        {"title": f"{mark}{n}", "description": f"画面{n}", "action": f"动作{n}", "speech": f"台词{n}"}
        for n in range(1, count + 1)
    ]


def _detail(keys):
    return {key: f"新{key}" for key in keys}


def _answer(request):
    schema = request["response_format"]["json_schema"]
    prompt = request["messages"][0]["content"][0]["text"]
    properties = schema["schema"]["properties"]
    if schema["name"] == "video_analysis":
        count = _scenes_asked(prompt, r"有(\d+)个分镜")
        storyboards = [
            {"subject": f"主题{n}", "scene description": f"场景{n}", "photograph method": f"手法{n}"}
            for n in range(1, count + 1)
        ]
        return {"storyboards": storyboards, "analysis detail": _detail(properties["analysis detail"]["properties"])}
    count = _scenes_asked(prompt, r"分镜的个数为(\d+)个")
    if "new_video_script" in properties:
        schemes = [
            {
                "title": f"方案{n}",
                "description 1": f"描述{n}甲",
                "description 2": f"描述{n}乙",
                "changes": [{"subject": "场景", "new_script": f"新场景{n}"}, {"subject": "风格", "new_script": "明快"}],
                "storyboard": _shots(count, f"方案{n}分镜"),
            }
            for n in range(1, 4)
        ]
        return {"new_video_script": schemes}
    if "analysis detail" in properties:
        return {"items": _shots(count, "复刻分镜"), "analysis detail": _detail(properties["analysis detail"]["properties"])}
    return {"items": _shots(count, "分镜")}


@route("POST", "/aiPrompt/appChatStream/chat/completions")
def chat_completions(_, request):
    if not request.headers.get("access-token"):
        return Response(json.dumps({"error": "no access token"}).encode(), "application/json", 401)
    content = json.dumps(_answer(request.json), ensure_ascii=False)
    return document({"choices": [{"message": {"role": "assistant", "content": content}}]})
