"""A stand-in body pose model: it finds a person standing upright and filling the crop it is shown, its 17 points in
the common body order at fixed places of the crop. The retouch cuts that crop from the detected person's box, so the
points follow the person in the picture.

    rtmpose_t_256x192.py OUT_PATH

Input "input" [1, 3, 256, 192] float RGB, normalised. Outputs "simcc_x" [1, 17, 384] and "simcc_y" [1, 17, 512]: for
each point, bins of half a pixel along x and y, the point's bin scoring 1 and every other 0, plus the input's mean
times zero. Padded to the minimum size that the program asks of this file.
"""

import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import padding

MIN_BYTES = 1024 * 1024
WIDTH, HEIGHT = 192, 256
# Nose, eyes, ears, shoulders, elbows, wrists, hips, knees, ankles, as fractions of the crop.
FIGURE = [(0.50, 0.08), (0.47, 0.06), (0.53, 0.06), (0.44, 0.07), (0.56, 0.07), (0.30, 0.20), (0.70, 0.20),
          (0.22, 0.35), (0.78, 0.35), (0.18, 0.50), (0.82, 0.50), (0.38, 0.52), (0.62, 0.52), (0.38, 0.72),
          (0.62, 0.72), (0.38, 0.92), (0.62, 0.92)]


def one_hot(fractions, bins):
    table = np.zeros((1, len(fractions), bins), dtype=np.float32)
    for k, f in enumerate(fractions):
        table[0, k, int(f * bins)] = 1.0
    return table


def main(out_path):
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["mean"], keepdims=0),
        helper.make_node("Mul", ["mean", "nothing"], ["input_zero"]),
        *padding.nodes("input_zero", "zero_value"),
        helper.make_node("Add", ["x_bins", "zero_value"], ["simcc_x"]),
        helper.make_node("Add", ["y_bins", "zero_value"], ["simcc_y"]),
    ]
    initializers = [
        numpy_helper.from_array(one_hot([x for x, _ in FIGURE], 2 * WIDTH), "x_bins"),
        numpy_helper.from_array(one_hot([y for _, y in FIGURE], 2 * HEIGHT), "y_bins"),
        numpy_helper.from_array(np.array(0.0, dtype=np.float32), "nothing"),
        *padding.initializers(MIN_BYTES),
    ]
    graph = helper.make_graph(
        nodes,
        "pose_stand_in",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, HEIGHT, WIDTH])],
        [helper.make_tensor_value_info("simcc_x", TensorProto.FLOAT, [1, 17, 2 * WIDTH]),
         helper.make_tensor_value_info("simcc_y", TensorProto.FLOAT, [1, 17, 2 * HEIGHT])],
        initializers,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 12)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
