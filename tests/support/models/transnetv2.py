"""A stand-in shot-boundary network: its score of a frame follows the mean absolute difference between the frame and
the next one, so the last frame before a hard cut between two different pictures scores near 1, as a shot's last frame
does in the real network, and a still or slowly moving shot near 0.

    transnetv2.py OUT_PATH

Input "input" [1, 100, 27, 48, 3] uint8 RGB. Outputs, in this order: "many_hot" [1, 100, 1] (the scores reversed in
time, which a reader must not take) and "single_frame_pred" [1, 100, 1], the last frame scoring 0. Padded to the minimum size
that the program asks of this file.
"""

import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import padding

MIN_BYTES = 20 * 1024 * 1024
# A mean difference of a quarter of the range (64 of 255) and more scores 1; within a shot the difference stays far
# below 32, which scores under 0.5.
GAIN = 4.0 / 255.0


def const(name, values, dtype=np.int64):
    return numpy_helper.from_array(np.array(values, dtype=dtype), name)


def main(out_path):
    nodes = [
        helper.make_node("Cast", ["input"], ["frames"], to=TensorProto.FLOAT),
        helper.make_node("Slice", ["frames", "one", "hundred", "axis1"], ["later"]),
        helper.make_node("Slice", ["frames", "zero", "ninety_nine", "axis1"], ["earlier"]),
        helper.make_node("Sub", ["later", "earlier"], ["difference"]),
        helper.make_node("Abs", ["difference"], ["magnitude"]),
        helper.make_node("ReduceMean", ["magnitude"], ["mean"], axes=[2, 3, 4], keepdims=0),
        helper.make_node("Mul", ["mean", "gain"], ["scaled"]),
        helper.make_node("Min", ["scaled", "ceiling"], ["clipped"]),
        helper.make_node("Concat", ["clipped", "last_frame"], ["scores"], axis=1),
        *padding.nodes("scores", "scores_padded"),
        helper.make_node("Unsqueeze", ["scores_padded"], ["single_frame_pred"], axes=[2]),
        helper.make_node("Slice", ["single_frame_pred", "minus_one", "before_start", "axis1", "minus_one"],
                         ["many_hot"]),
    ]
    initializers = [
        const("zero", [0]),
        const("one", [1]),
        const("ninety_nine", [99]),
        const("hundred", [100]),
        const("minus_one", [-1]),
        const("before_start", [-(2**62)]),
        const("axis1", [1]),
        const("gain", GAIN, np.float32),
        const("ceiling", 1.0, np.float32),
        const("last_frame", np.zeros((1, 1)), np.float32),
        *padding.initializers(MIN_BYTES),
    ]
    graph = helper.make_graph(
        nodes,
        "shot_stand_in",
        [helper.make_tensor_value_info("input", TensorProto.UINT8, [1, 100, 27, 48, 3])],
        [
            helper.make_tensor_value_info("many_hot", TensorProto.FLOAT, [1, 100, 1]),
            helper.make_tensor_value_info("single_frame_pred", TensorProto.FLOAT, [1, 100, 1]),
        ],
        initializers,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 12)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
