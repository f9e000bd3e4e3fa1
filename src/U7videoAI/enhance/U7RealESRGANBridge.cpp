/*
 * Enlarges 8-bit BGR pictures by running them through an ONNX network. `initialize` has to succeed
 * before `enhance` gives anything. `enhance` sends a small picture through the network in one pass
 * and walks a larger one tile by tile, each tile taking that same one-pass road. The passes share
 * one session, one input buffer and one output list, so two calls must not overlap. A failure
 * comes back as an empty picture, never as a partly filled one.
 */
#include "enhance/U7RealESRGANBridge.h"

#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <thread>

// `hardware_concurrency` may answer 0 when the count is unknown, hence the floor of 1.
U7RealESRGANBridge::U7RealESRGANBridge() : m_hardwareThreads(int(std::max(1u, std::thread::hardware_concurrency()))) {}

U7RealESRGANBridge::~U7RealESRGANBridge() = default;

int U7RealESRGANBridge::inference(cv::Mat&)
{
    return 0;
}

void U7RealESRGANBridge::preprocess(cv::Mat&) {}

void U7RealESRGANBridge::postprocess(std::vector<U7OnnxOutput>&) {}

int U7RealESRGANBridge::initialize(std::string modelPath, bool useCuda)
{
    // Cleared before anything can fail, so that after an unsuccessful reload `enhance` refuses
    // pictures instead of running on whatever the session then holds.
    m_initialized = false;
    const QString path = QString::fromStdString(modelPath);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return NoModelFile;

    U7OnnxSessionOptions options;
    options.sequential = true;
    options.interOpThreads = 1;
    options.graphOptimizationLevel = 99;
    options.cpuMemArena = true;
    options.memPattern = true;
    options.configEntries = {{"session.set_denormal_as_zero", "1"}};
    if (useCuda) {
        options.intraOpThreads = 1;
        options.useCuda = true;
        options.cudaDevice = 0;
        options.cudaOptions = {{"cudnn_conv_algo_search", "HEURISTIC"},
                               {"arena_extend_strategy", "kNextPowerOfTwo"},
                               {"do_copy_in_default_stream", "1"},
                               {"tunable_op_enable", "0"}};
        // There is no fall back to the CPU here: any load failure on this branch gives
        // `CudaUnavailable`, and the caller may call again with `useCuda` false.
        if (!m_session.Load(path, options, &m_error))
            return CudaUnavailable;
        std::puts("Using CUDA...");
    } else {
        // Leaves one hardware thread to the rest of the program: 8 give 7, and a single one still
        // gives 1.
        options.intraOpThreads = std::max(1, m_hardwareThreads - 1);
        options.configEntries.emplace_back("session.intra_op.allow_spinning", "1");
        if (!m_session.Load(path, options, &m_error))
            return SessionFailed;
        std::printf("Using CPU, intra-op threads=%d\n", options.intraOpThreads);
    }
    std::fflush(stdout);
    m_initialized = true;
    m_usingCuda = useCuda;
    return Ready;
}

cv::Mat U7RealESRGANBridge::enhance(const cv::Mat& image)
{
    if (!m_initialized || image.empty() || image.type() != CV_8UC3)
        return {};
    // Nothing may leave a job thread as an exception: an OpenCV, inference or allocation error is a failed picture
    // like any other.
    try {
        // A side of exactly 256 still goes through whole; 257 x 100 is cut into two tiles.
        if (image.cols > kTileSide || image.rows > kTileSide)
            return RunTiled(image);
        return RunWhole(image);
    } catch (const std::exception& error) {
        m_error = error.what();
        m_outputs.clear();
        return {};
    }
}

cv::Mat U7RealESRGANBridge::RunWhole(const cv::Mat& bgr)
{
    const int rows = bgr.rows;
    const int cols = bgr.cols;
    const std::size_t plane = std::size_t(rows) * std::size_t(cols);
    // Resizing keeps the capacity, so later tiles of the same size need no new allocation.
    m_input.resize(3 * plane);

    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    // Written straight into the tensor's planes, red, green, blue: no intermediate copies.
    std::vector<cv::Mat> planes;
    // These are headers over `m_input`, not copies. `cv::split` fills them in place because their
    // size and type already match; otherwise it would allocate planes of its own and the tensor
    // would stay unfilled.
    for (int channel = 0; channel < 3; ++channel)
        planes.emplace_back(rows, cols, CV_32FC1, m_input.data() + channel * plane);
    cv::Mat rgbFloat;
    rgb.convertTo(rgbFloat, CV_32FC3, 1.0 / 255.0);
    cv::split(rgbFloat, planes);

    const std::vector<U7OnnxInput> inputs{U7OnnxInput::Float({1, 3, rows, cols}, m_input)};
    if (!m_session.Run(inputs, m_outputs, &m_error, {0}) || m_outputs.empty())
        return {};
    const U7OnnxOutput& output = m_outputs.front();
    // The shape is read as batch, channels, height, width. Channels past the third are ignored.
    if (output.shape.size() < 4 || output.shape[1] < 3 || output.shape[2] <= 0 || output.shape[3] <= 0) {
        m_error = "the network gave no picture";
        return {};
    }
    const int height = int(output.shape[2]);
    const int width = int(output.shape[3]);
    const std::size_t outPlane = std::size_t(height) * std::size_t(width);
    // The plane headers below trust the shape, so the values must really be there before any
    // pointer is made from it.
    if (output.values.size() < 3 * outPlane) {
        m_error = "the network gave too few values";
        return {};
    }
    // `cv::Mat` has no constructor for const data; the planes are only read. They are listed last
    // to first, which turns the network's RGB into BGR.
    auto* values = const_cast<float*>(output.values.data());
    const std::vector<cv::Mat> outPlanes{cv::Mat(height, width, CV_32FC1, values + 2 * outPlane),
                                         cv::Mat(height, width, CV_32FC1, values + outPlane),
                                         cv::Mat(height, width, CV_32FC1, values)};
    cv::Mat merged;
    cv::merge(outPlanes, merged);
    cv::Mat result;
    // The conversion rounds and saturates: 1.02 becomes 255 and a negative value 0.
    merged.convertTo(result, CV_8UC3, 255.0);
    // Possible only now: the planes pointed into these outputs, while `result` owns its pixels.
    m_outputs.clear();
    return result;
}

cv::Mat U7RealESRGANBridge::RunTiled(const cv::Mat& bgr)
{
    cv::Mat result;
    int scale = 0;
    for (int y = 0; y < bgr.rows; y += kTileSide) {
        for (int x = 0; x < bgr.cols; x += kTileSide) {
            // The cores cover the picture without overlapping; the padding is only context. In a
            // picture 600 wide, the second core starts at 256 and is 256 wide, and its padded tile
            // starts at 240 and is 288 wide.
            const cv::Rect core(x, y, std::min(kTileSide, bgr.cols - x), std::min(kTileSide, bgr.rows - y));
            const cv::Rect padded = cv::Rect(core.x - kTileOverlap, core.y - kTileOverlap,
                                             core.width + 2 * kTileOverlap, core.height + 2 * kTileOverlap) &
                                    cv::Rect(0, 0, bgr.cols, bgr.rows);
            // Calls `RunWhole` directly, since a padded tile may exceed `kTileSide` and `enhance`
            // would cut it up again without end.
            const cv::Mat tile = RunWhole(bgr(padded).clone());
            if (tile.empty())
                return {};
            // Every tile must be enlarged by the same whole factor, or the pieces would not fit together.
            const int tileScale = tile.cols / padded.width;
            if (tileScale < 1 || tile.cols != padded.width * tileScale || tile.rows != padded.height * tileScale ||
                (scale != 0 && tileScale != scale)) {
                m_error = "the network's tiles do not fit together";
                return {};
            }
            if (scale == 0) {
                scale = tileScale;
                // The factor is known only once the first tile is back, so the result is allocated
                // here.
                result.create(bgr.rows * scale, bgr.cols * scale, CV_8UC3);
            }
            // Cuts the enlarged core out of its padding. At a factor of 4, the core at 256 with
            // padding from 240 is read from 64 and written at 1024.
            const cv::Rect from((core.x - padded.x) * scale, (core.y - padded.y) * scale, core.width * scale,
                                core.height * scale);
            tile(from).copyTo(result(cv::Rect(core.x * scale, core.y * scale, from.width, from.height)));
        }
    }
    return result;
}
