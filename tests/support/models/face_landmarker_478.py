"""A stand-in face mesh model: it gives the drawn face of face_mesh.py in every crop it is shown. The retouch cuts
that crop around the eyes that the face detector found, so the 478 points follow the detected face in the picture.

    face_landmarker_478.py OUT_PATH

Input "input" [1, 3, 256, 256] float RGB 0..1. Output "landmarks" [1, 478, 3]: x and y as fractions of the crop, and a
depth that is the input's mean brightness (so that the points are not read as pixels, and the input takes part).
Padded to the minimum size that the program asks of this file.
"""

import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import padding

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import face_mesh  # noqa: E402

MIN_BYTES = 1024 * 1024


def main(out_path):
    mesh = np.array(face_mesh.layout(), dtype=np.float32).reshape(1, face_mesh.COUNT, 2)
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["brightness"], keepdims=0),
        helper.make_node("Expand", ["brightness", "depth_shape"], ["depth"]),
        *padding.nodes("mesh", "mesh_padded"),
        helper.make_node("Concat", ["mesh_padded", "depth"], ["landmarks"], axis=2),
    ]
    initializers = [
        numpy_helper.from_array(mesh, "mesh"),
        numpy_helper.from_array(np.array([1, face_mesh.COUNT, 1], dtype=np.int64), "depth_shape"),
        *padding.initializers(MIN_BYTES),
    ]
    graph = helper.make_graph(
        nodes,
        "face_mesh_stand_in",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 256, 256])],
        [helper.make_tensor_value_info("landmarks", TensorProto.FLOAT, [1, face_mesh.COUNT, 3])],
        initializers,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 12)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, out_path)


if __name__ == "__main__":
    main(sys.argv[1])
