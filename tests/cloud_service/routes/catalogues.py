"""The fixed stock: material and template categories, fonts, AI examples and digital-human presets."""

from web import NOT_FOUND, Refusal, page, route

MATERIALS_PER_CATEGORY = 30
# id: type, name, the sample that its materials serve. The materials of category 3 have the ids 301, 302 and so on.
CATEGORIES = {
    1: ("Video", "风景", "video.mp4"),
    2: ("Video", "城市", "video.mp4"),
    3: ("Voice", "轻音乐", "sound.mp3"),
    4: ("Sticker", "表情", "sticker.gif"),
    5: ("Default", "日常", "video.mp4"),
}


def _material(state, material_id):
    category, number = divmod(material_id, 100)
    if category not in CATEGORIES or not 1 <= number <= MATERIALS_PER_CATEGORY:
        raise Refusal(NOT_FOUND, "素材不存在")
    _, name, sample = CATEGORIES[category]
    source = state.sample(sample, material_id)
    return {
        "id": material_id,
        "materialName": f"{name}{number}",
        "fileName": source["fileName"],
        "coverImage": state.sample("picture.png", material_id),
        "sourceFile": source,
        "previewUrl": source["previewUrl"],
    }


def _materials(state, category):
    numbers = range(1, MATERIALS_PER_CATEGORY + 1) if category in CATEGORIES else []
    return [_material(state, category * 100 + number) for number in numbers]


def _categories(request):
    return [
        {"id": category, "classifyType": kind, "classifyName": name}
        for category, (kind, name, _) in CATEGORIES.items()
        if kind == request["classifyType"]
    ]


@route("POST", "/material/getMaterialClassifyList")
def material_categories(_, request):
    return {"materialClassifyList": _categories(request)}


@route("POST", "/template/getTemplateClassifyList")
def template_categories(_, request):
    return {"templateClassifyList": _categories(request)}


@route("POST", "/material/getMaterialList")
def material_list(state, request):
    materials = _materials(state, request["materialClassifyId"])
    return {"materialList": page(materials, request["pageNumber"], request["pageCount"])}


@route("POST", "/material/getMaterialInfo")
def material_info(state, request):
    return {"materialInfo": _material(state, request["materialId"])}


@route("POST", "/template/getTemplateList")
def template_list(state, request):
    materials = _materials(state, request["templateClassifyId"])
    return {"templateList": [each | {"templateName": each["materialName"]} for each in materials]}


@route("GET", "/search/searchMaterial")
def search(state, request):
    """Unlike the lists, the search gives its files as bare addresses."""
    found = [
        each | {key: each[key]["previewUrl"] for key in ("coverImage", "sourceFile")}
        for category in CATEGORIES
        for each in _materials(state, category)
        if request.query["q"] in each["materialName"]
    ]
    return {"materialList": page(found, int(request.query["pageNumber"]), int(request.query["pageCount"]))}


@route("POST", "/digitalHuman/getTemplateList")
def digital_human_presets(state, request):
    presets = _materials(state, 1)
    return {"materialList": page(presets, request["pageNumber"], request["pageCount"]), "materialCount": len(presets)}


@route("POST", "/font/getFontList")
def fonts(state, _):
    font = {"id": 1, "fontName": "云端黑体", "languages": "zh"}
    return [font | {"fontImage": state.sample("picture.png", 1), "fontFile": state.sample("font.ttf", 1)}]


@route("POST", "/aiExample/getAiExampleList")
def examples(state, request):
    picture = state.sample("picture.png", 1)
    example = {
        "id": 1,
        "exampleName": "海边",
        "examplePrompt": "海浪拍打沙滩",
        "examplePromptEnglish": "Waves on a beach",
        "exampleRatio": "16:9",
        "inputs": [{"id": 1, "inputMedia": picture, "inputCover": picture}],
        "exampleDemoMedia": state.sample("video.mp4", 1),
        "exampleDemoCover": picture,
    }
    return {"aiExampleList": page([example], request["pageNumber"], request["pageCount"])}
