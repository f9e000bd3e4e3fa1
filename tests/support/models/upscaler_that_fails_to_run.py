"""An upscaler that the model store takes and that fails on every picture: OUT_PATH gets an ONNX network of one RGB
picture [1,3,h,w] in and one [1,3,h,w] out, whose one step reshapes the picture to 7 x 7, which only a picture of 49
pixels allows, so that the runtime refuses each frame with a reason of its own.
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import padding

MIN_BYTES = 1024 * 1024


def main(out_path):
    nodes = [
        helper.make_node("Reshape", ["input", "seven_by_seven"], ["reshaped"]),
        *padding.nodes("reshaped", "output"),
    ]
    graph = helper.make_graph(
        nodes,
        "fails_to_run",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, "h", "w"])],
        [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 3, "h", "w"])],
        [numpy_helper.from_array(np.array([1, 3, 7, 7], dtype=np.int64), "seven_by_seven"),
         *padding.initializers(MIN_BYTES)],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 7
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
