"""The padding that brings a stand-in model to the minimum size the model store asks of its file.

The padding is a block of zero bytes that takes part in the network, one of its bytes times zero added to a value,
so that neither the checker nor the runtime drops it as unused.
"""

import numpy as np
from onnx import TensorProto, helper, numpy_helper


def nodes(value, padded):
    """The nodes that give `padded`: `value` with nothing added, through the padding."""
    return [
        helper.make_node("Slice", ["padding", "padding_start", "padding_end", "padding_axis"], ["padding_byte"]),
        helper.make_node("Cast", ["padding_byte"], ["padding_value"], to=TensorProto.FLOAT),
        helper.make_node("Mul", ["padding_value", "padding_nothing"], ["padding_zero"]),
        helper.make_node("Add", [value, "padding_zero"], [padded]),
    ]


def initializers(min_bytes):
    """The padding itself and the constants its nodes use."""
    return [
        numpy_helper.from_array(np.array([0], dtype=np.int64), "padding_start"),
        numpy_helper.from_array(np.array([1], dtype=np.int64), "padding_end"),
        numpy_helper.from_array(np.array([0], dtype=np.int64), "padding_axis"),
        numpy_helper.from_array(np.array(0.0, dtype=np.float32), "padding_nothing"),
        numpy_helper.from_array(np.zeros(min_bytes, dtype=np.uint8), "padding"),
    ]
