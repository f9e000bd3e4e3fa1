"""A face detector export that the model store takes and the detector cannot read: OUT_PATH gets an ONNX network of
one BGR picture [1,3,640,640] and twelve outputs, as YuNet's release has, under other names than its heads'.

Each output is the mean of the picture, so that the runtime keeps every node.
"""
import sys

from onnx import TensorProto, helper
import onnx

import padding

MIN_BYTES = 100 * 1024
OUTPUTS = [f"{head}{stride}" for stride in (8, 16, 32) for head in ("score", "object", "box", "points")]


def main(out_path):
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["mean"], keepdims=0),
        *padding.nodes("mean", "mean_padded"),
    ]
    nodes += [helper.make_node("Identity", ["mean_padded"], [name]) for name in OUTPUTS]
    graph = helper.make_graph(
        nodes,
        "other_heads",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 640, 640])],
        [helper.make_tensor_value_info(name, TensorProto.FLOAT, []) for name in OUTPUTS],
        padding.initializers(MIN_BYTES),
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 7
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
