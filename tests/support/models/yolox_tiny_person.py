"""A stand-in person detector: the person is whatever is darker than the letterbox's grey, and the box is the smallest
one around all of it, scored 0.9 (or 0 when nothing is dark, which finds nobody).

    yolox_tiny_person.py OUT_PATH

Input "images" [1, 3, 416, 416] float BGR 0..255, the picture in the top-left corner of a grey (114) square. Output
"dets" [1, 1, 5]: x1, y1, x2, y2, score in that square's pixels. Padded to the minimum size that the program asks of
this file.
"""

import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import padding

MIN_BYTES = 1024 * 1024
SIDE = 416
DARK = 100.0
SCORE = 0.9


def const(name, values, dtype=np.int64):
    return numpy_helper.from_array(np.array(values, dtype=dtype), name)


def extent(axis, name):
    """The first and one past the last index along `axis` where anything is dark, as floats."""
    other = 3 if axis == 2 else 2
    return [
        helper.make_node("ReduceMax", ["dark"], [f"{name}_any"], axes=[other], keepdims=0),
        helper.make_node("Reshape", [f"{name}_any", "flat"], [f"{name}_line"]),
        helper.make_node("ArgMax", [f"{name}_line"], [f"{name}_first"], axis=0, keepdims=1),
        helper.make_node("ArgMax", [f"{name}_line"], [f"{name}_last"], axis=0, keepdims=1, select_last_index=1),
        helper.make_node("Cast", [f"{name}_first"], [f"{name}_start"], to=TensorProto.FLOAT),
        helper.make_node("Cast", [f"{name}_last"], [f"{name}_last_float"], to=TensorProto.FLOAT),
        helper.make_node("Add", [f"{name}_last_float", "one_float"], [f"{name}_end"]),
    ]


def main(out_path):
    nodes = [
        helper.make_node("ReduceMean", ["images"], ["gray"], axes=[1], keepdims=1),
        helper.make_node("Less", ["gray", "dark_level"], ["is_dark"]),
        helper.make_node("Cast", ["is_dark"], ["dark"], to=TensorProto.FLOAT),
        *extent(3, "x"),
        *extent(2, "y"),
        helper.make_node("ReduceMax", ["dark"], ["anything"], keepdims=0),
        helper.make_node("Mul", ["anything", "score"], ["scored"]),
        helper.make_node("Reshape", ["scored", "single"], ["score_value"]),
        *padding.nodes("score_value", "score_padded"),
        helper.make_node("Concat", ["x_start", "y_start", "x_end", "y_end", "score_padded"], ["row"], axis=0),
        helper.make_node("Reshape", ["row", "out_shape"], ["dets"]),
    ]
    initializers = [
        const("flat", [SIDE]),
        const("single", [1]),
        const("out_shape", [1, 1, 5]),
        const("dark_level", DARK, np.float32),
        const("score", SCORE, np.float32),
        const("one_float", 1.0, np.float32),
        *padding.initializers(MIN_BYTES),
    ]
    graph = helper.make_graph(
        nodes,
        "person_stand_in",
        [helper.make_tensor_value_info("images", TensorProto.FLOAT, [1, 3, SIDE, SIDE])],
        [helper.make_tensor_value_info("dets", TensorProto.FLOAT, [1, 1, 5])],
        initializers,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 12)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
