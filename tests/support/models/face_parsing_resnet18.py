"""A stand-in face parser that tells skin from the rest by colour: red well above blue is skin (class 1), a bright
pixel of little colour is the inside of the mouth (class 11, where teeth show), everything else background (0). The
classes come at a quarter of the crop's size, as a real parser may give them.

    face_parsing_resnet18.py OUT_PATH

Input "input" [1, 3, 512, 512] float RGB with ImageNet's mean and deviation taken off. Output "scores"
[1, 19, 128, 128]: every other class scores far below these three. Padded to the minimum size that the program asks
of this file.
"""

import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import padding

MIN_BYTES = 8 * 1024 * 1024
CLASSES = 19
SIDE = 128
# In ImageNet-normalised units: skin's red exceeds its blue by about 1, grey's by about 0; teeth average about 1.6.
BACKGROUND_SCORE = 0.5
BRIGHTNESS_OFFSET = 1.0


def const(name, values, dtype=np.int64):
    return numpy_helper.from_array(np.array(values, dtype=dtype), name)


def main(out_path):
    nodes = [
        helper.make_node("AveragePool", ["input"], ["small"], kernel_shape=[4, 4], strides=[4, 4]),
        helper.make_node("Split", ["small"], ["red", "green", "blue"], axis=1),
        helper.make_node("Sub", ["red", "blue"], ["skin"]),
        helper.make_node("ReduceMean", ["small"], ["mean"], axes=[1], keepdims=1),
        helper.make_node("Sub", ["mean", "brightness_offset"], ["mouth"]),
        helper.make_node("Mul", ["mean", "nothing"], ["zeros"]),
        helper.make_node("Add", ["zeros", "background_score"], ["background"]),
        helper.make_node("Add", ["zeros", "far_below"], ["other"]),
        *padding.nodes("background", "background_padded"),
        helper.make_node("Concat", ["background_padded", "skin"] + ["other"] * 9 + ["mouth"] + ["other"] * 7,
                         ["scores"], axis=1),
    ]
    initializers = [
        const("nothing", 0.0, np.float32),
        const("far_below", -10.0, np.float32),
        const("background_score", BACKGROUND_SCORE, np.float32),
        const("brightness_offset", BRIGHTNESS_OFFSET, np.float32),
        *padding.initializers(MIN_BYTES),
    ]
    graph = helper.make_graph(
        nodes,
        "face_parser_stand_in",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 512, 512])],
        [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [1, CLASSES, SIDE, SIDE])],
        initializers,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 12)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
