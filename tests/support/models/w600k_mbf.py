"""A stand-in face embedder: OUT_PATH gets an ONNX network with the embedder's contract.

Input [1,3,112,112], output [1,512]. The vector is a fixed random projection of the aligned face pooled to 16 x 16,
so it follows the face's pixels: the same face gives nearly the same vector, a different one another.
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

POOL = 7
SIDE = 112 // POOL
FEATURES = 3 * SIDE * SIDE
SIZE = 512


def main(out_path):
    rng = np.random.default_rng(600)
    projection = rng.standard_normal((FEATURES, SIZE)).astype(np.float32)
    nodes = [
        helper.make_node("AveragePool", ["input"], ["pooled"], kernel_shape=[POOL, POOL], strides=[POOL, POOL]),
        helper.make_node("Flatten", ["pooled"], ["flat"], axis=1),
        helper.make_node("MatMul", ["flat", "projection"], ["embedding"]),
    ]
    graph = helper.make_graph(
        nodes,
        "embedder",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 112, 112])],
        [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, [1, SIZE])],
        [numpy_helper.from_array(projection, "projection")],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 7
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
