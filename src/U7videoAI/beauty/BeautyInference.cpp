/*
 * Turns pictures into the float inputs of the face and body models, and their raw outputs into
 * landmarks, class labels and body points. The Run functions lay the pixels out, go through
 * RunFirstInput and pass the result to a Decode function, which holds the value counts against the
 * shapes before it reads. Body pose takes two models in turn: one finds a person's box, the other
 * the points inside it. Body points come out in picture pixels, while face landmarks and labels
 * stay in the crop's own grid, and CropAlignedFace supplies the transform back. No state is kept
 * here between calls, and failure is a false or an empty Mat.
 */
#include "beauty/BeautyInference.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace beauty {

namespace {

// Both the side of the crop that the landmark model takes and the factor that turns fractional
// landmarks into crop pixels.
constexpr int kLandmarkSide = 256;
/// Fewer values than 478 points of x and y is no face mesh; from 478 x 3 on, each point also has a depth.
constexpr std::size_t kMinMeshValues = 2 * kLandmarkCount;
constexpr std::size_t kMeshValuesWithDepth = 3 * kLandmarkCount;
// A second dimension from 1 up to this is read as the class count of a parse output, anything
// larger as its height.
constexpr int kMaxParseClasses = 32;

constexpr int kDetectorSide = 416;
constexpr float kLetterboxGrey = 114;
constexpr float kMinPersonScore = 0.4f;
// In pixels of the picture, not of the detector's canvas.
constexpr int kMinPersonSide = 9;
constexpr int kPoseWidth = 192;
constexpr int kPoseHeight = 256;
/// The pose model splits each pixel of its input into two bins.
constexpr float kSimccSplit = 0.5f;

/// The product of the positive dimensions, held to the values there are.
std::size_t ValueCount(const U7OnnxOutput& output)
{
    // A dimension of 0 or less is left out of the product. A shape of {1, 100, 5} with only 40
    // values counts 40, so readers stay inside the vector.
    std::size_t count = 1;
    for (const std::int64_t dimension : output.shape) {
        if (dimension > 0)
            count *= static_cast<std::size_t>(dimension);
    }
    return std::min(count, output.values.size());
}

// True also promises at least one output, which lets callers take outputs.front() unchecked.
bool RunFirstInput(ModelSlot& slot, std::vector<std::int64_t> shape, const std::vector<float>& data,
                   std::vector<U7OnnxOutput>& outputs)
{
    if (!slot.Ready() || data.empty())
        return false;
    return slot.session.Run({U7OnnxInput::Float(std::move(shape), data)}, outputs) && !outputs.empty();
}

// A scale of 1 keeps values in 0..255, and 1.0 / 255 brings them to 0..1. The person detector does
// not pass through here: it gets its channels in BGR order.
cv::Mat ToFloatRgb(const cv::Mat& bgr, double scale)
{
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    cv::Mat values;
    rgb.convertTo(values, CV_32FC3, scale);
    return values;
}

/// The index of the first largest of `count` values from `row`; 0 with none.
int FirstLargest(const float* row, std::int64_t count)
{
    int best = 0;
    float value = -1e9f;
    for (std::int64_t i = 0; i < count; ++i) {
        // Strictly greater, so the earliest of equal values wins and a NaN is never chosen.
        if (row[i] > value) {
            value = row[i];
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool DetectPerson(ModelSlot& detector, const cv::Mat& image, cv::Rect& box)
{
    // The smaller ratio makes both sides fit: a picture of 832 x 416 gets 0.5 and fills 416 x 208
    // of the canvas.
    const float scale = std::min(static_cast<float>(kDetectorSide) / static_cast<float>(image.rows),
                                 static_cast<float>(kDetectorSide) / static_cast<float>(image.cols));
    // A very thin picture would otherwise round down to a side of 0, which cannot be resized to.
    const cv::Size scaled(std::max(static_cast<int>(static_cast<float>(image.cols) * scale), 1),
                          std::max(static_cast<int>(static_cast<float>(image.rows) * scale), 1));
    cv::Mat canvas(kDetectorSide, kDetectorSide, CV_8UC3, cv::Scalar::all(kLetterboxGrey));
    cv::Mat resized;
    cv::resize(image, resized, scaled, 0, 0, cv::INTER_LINEAR);
    // The picture sits in the top left corner, so DecodePersonBox only has to divide by the scale,
    // with no offset to take away.
    resized.copyTo(canvas(cv::Rect({0, 0}, scaled)));
    cv::Mat values;
    canvas.convertTo(values, CV_32FC3);
    std::vector<float> data;
    MatToPlanar(values, data);

    std::vector<U7OnnxOutput> outputs;
    return RunFirstInput(detector, {1, 3, kDetectorSide, kDetectorSide}, data, outputs) &&
           DecodePersonBox(outputs.front(), scale, image.size(), box);
}

bool FindPose(ModelSlot& poseModel, const cv::Mat& image, const cv::Rect& box, BodyPose& pose)
{
    cv::Mat crop;
    // The box must be non-empty and inside the picture, as DecodePersonBox leaves it. It is
    // stretched to the model's size without keeping its proportions, so DecodeBodyPose scales x
    // and y separately.
    cv::resize(image(box), crop, cv::Size(kPoseWidth, kPoseHeight), 0, 0, cv::INTER_LINEAR);
    cv::Mat values = ToFloatRgb(crop, 1);
    // In red, green, blue order and for values in 0..255. These are the numbers of RunFaceParsing
    // times 255, such as 0.485 * 255 = 123.675, so the scale given to ToFloatRgb and these
    // constants must change together.
    cv::subtract(values, cv::Scalar(123.675, 116.28, 103.53), values);
    cv::divide(values, cv::Scalar(58.395, 57.12, 57.375), values);
    std::vector<float> data;
    MatToPlanar(values, data);
    std::vector<U7OnnxOutput> outputs;
    return RunFirstInput(poseModel, {1, 3, kPoseHeight, kPoseWidth}, data, outputs) &&
           DecodeBodyPose(outputs, box, pose);
}

} // namespace

// Reads rows of two corners and a score, and takes the row with the best score. `scale` is canvas
// pixels per picture pixel. `box` is written only on success.
bool DecodePersonBox(const U7OnnxOutput& rows, float scale, cv::Size image, cv::Rect& box)
{
    const std::size_t rowLength =
        rows.shape.size() >= 2 && rows.shape.back() >= 4 ? static_cast<std::size_t>(rows.shape.back()) : 5;
    // Whole rows only: 12 values in rows of 5 make 2 rows, and the rest is ignored.
    const std::size_t rowCount = ValueCount(rows) / rowLength;
    if (rowCount == 0)
        return false;
    const std::size_t scoreAt = std::min<std::size_t>(4, rowLength - 1);
    const float* best = nullptr;
    float threshold = kMinPersonScore;
    for (std::size_t i = 0; i < rowCount; ++i) {
        const float* row = rows.values.data() + i * rowLength;
        // The threshold rises to each score that passes, so the highest one is left at the end; of
        // equal scores the later row wins.
        if (row[scoreAt] >= threshold) {
            threshold = row[scoreAt];
            best = row;
        }
    }
    if (best == nullptr)
        return false;
    // The corners may come in either order. Dividing by the scale leads back to the picture: 104
    // on the canvas at a scale of 0.5 is 208.
    const int left = static_cast<int>(std::min(best[0], best[2]) / scale);
    const int right = static_cast<int>(std::max(best[0], best[2]) / scale);
    const int top = static_cast<int>(std::min(best[1], best[3]) / scale);
    const int bottom = static_cast<int>(std::max(best[1], best[3]) / scale);
    // Measured before the box is cut to the picture, so a box at the edge can still come out
    // narrower than this.
    if (right - left < kMinPersonSide || bottom - top < kMinPersonSide)
        return false;
    // A box wholly outside the picture leaves nothing to crop: that is no person found.
    const cv::Rect clipped = cv::Rect(left, top, right - left, bottom - top) & cv::Rect({0, 0}, image);
    if (clipped.empty())
        return false;
    box = clipped;
    return true;
}

// The first output holds a row of x bins for each point, the second a row of y bins, and the
// fullest bin of a row is the coordinate. When the model has fewer than 17 points, the remaining
// ones keep what `pose` held before.
bool DecodeBodyPose(const std::vector<U7OnnxOutput>& outputs, const cv::Rect& box, BodyPose& pose)
{
    if (outputs.size() < 2)
        return false;
    const U7OnnxOutput& xs = outputs[0];
    const U7OnnxOutput& ys = outputs[1];
    const bool shapedX = xs.shape.size() >= 3;
    const std::int64_t points = shapedX ? xs.shape[xs.shape.size() - 2] : BodyPose::kPointCount;
    // Without a usable shape the bins are taken as two per input pixel: 384 for a width of 192,
    // 512 for a height of 256.
    const std::int64_t xBins = shapedX ? xs.shape.back() : 384;
    const std::int64_t yBins = ys.shape.size() >= 3 ? ys.shape.back() : 512;
    const std::int64_t used = std::min<std::int64_t>(points, BodyPose::kPointCount);
    // Checked before any point is written, so a short output leaves `pose` as it was.
    if (xBins < 0 || yBins < 0 || static_cast<std::int64_t>(xs.values.size()) < used * xBins ||
        static_cast<std::int64_t>(ys.values.size()) < used * yBins)
        return false;
    for (std::int64_t k = 0; k < used; ++k) {
        const int ix = FirstLargest(xs.values.data() + k * xBins, xBins);
        const int iy = FirstLargest(ys.values.data() + k * yBins, yBins);
        // From bin to input pixel, then to the box, then to the picture: bin 200 in a box 384 wide
        // at x = 100 gives 200 * 0.5 * 384 / 192 + 100 = 300.
        pose.points[static_cast<std::size_t>(k)] = {
            static_cast<float>(ix) * kSimccSplit * static_cast<float>(box.width) / kPoseWidth +
                static_cast<float>(box.x),
            static_cast<float>(iy) * kSimccSplit * static_cast<float>(box.height) / kPoseHeight +
                static_cast<float>(box.y)};
    }
    pose.valid = true;
    return true;
}

cv::Mat FaceAlignMatrix(cv::Point2f centre, double angle, double sourceSide, int outputSide)
{
    cv::Mat matrix = cv::getRotationMatrix2D(centre, angle, outputSide / sourceSide);
    // The rotation leaves `centre` where it was, and this shift brings it to the middle of the
    // output. With a side of 512 and a centre at x = 300 it adds 256 - 300 = -44.
    matrix.at<double>(0, 2) += outputSide * 0.5 - centre.x;
    matrix.at<double>(1, 2) += outputSide * 0.5 - centre.y;
    return matrix;
}

AlignedCrop CropAlignedFace(const cv::Mat& image, const FaceTrack& face, int side)
{
    const cv::Point2f first = face.points[0], second = face.points[1], nose = face.points[2];
    const cv::Point2f centre = (first + second) * 0.5f;
    const float distance = Length(first - second);
    // Ordered by x, so the angle stays within -90 to 90 degrees whichever eye the detector lists
    // first.
    const cv::Point2f from = second.x < first.x ? second : first;
    const cv::Point2f to = second.x < first.x ? first : second;
    const double angle = std::atan2(to.y - from.y, to.x - from.x) * 180 / 3.1415927;
    // The larger of two estimates: eyes 100 apart in a box of 300 x 360 give 420 and 558, so 558.
    // The floor of 8 keeps the side above 0 even when both eyes coincide, since FaceAlignMatrix
    // divides by it.
    const double sourceSide =
        std::max(std::max(distance, 8.0f) * 4.2, static_cast<double>(std::max(face.box.width, face.box.height)) * 1.55);
    AlignedCrop crop;
    crop.toCrop = FaceAlignMatrix(centre, angle, sourceSide, side);
    const auto cropY = [&](cv::Point2f p) {
        const auto* row = crop.toCrop.ptr<double>(1);
        return row[0] * p.x + row[1] * p.y + row[2];
    };
    // The nose above the eyes in the crop: the face is upside down there.
    if (cropY(centre) > cropY(nose))
        crop.toCrop = FaceAlignMatrix(centre, angle + 180, sourceSide, side);
    // A crop that reaches past the picture is filled with its mirrored edge.
    cv::warpAffine(image, crop.image, crop.toCrop, cv::Size(side, side), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    cv::invertAffineTransform(crop.toCrop, crop.toImage);
    return crop;
}

// Writes all of the first channel, then the second, and so on. It appends, so `planes` must start
// empty, and the image must hold floats.
void MatToPlanar(const cv::Mat& image, std::vector<float>& planes)
{
    std::vector<cv::Mat> channels;
    cv::split(image, channels);
    for (const cv::Mat& channel : channels) {
        // The values are copied as one run, which needs rows without gaps between them.
        const cv::Mat flat = channel.isContinuous() ? channel : channel.clone();
        planes.insert(planes.end(), flat.ptr<float>(), flat.ptr<float>() + flat.total());
    }
}

// `crop` must be 256 x 256, since the shape given to the model is fixed. The points come back in
// pixels of that crop.
bool RunFaceLandmarks(ModelSlot& slot, const cv::Mat& crop, Landmarks& points)
{
    const cv::Mat values = ToFloatRgb(crop, 1.0 / 255);
    const std::vector<std::int64_t>& declared = slot.firstInputShape;
    // {1, 256, 256, 3} is channels last and {1, 3, 256, 256} channels first. With fewer than four
    // declared dimensions, channels first is assumed.
    const bool channelsLast = declared.size() >= 4 && (declared[1] < 1 || declared[1] > 4);
    std::vector<float> data;
    std::vector<std::int64_t> shape;
    if (channelsLast) {
        const cv::Mat flat = values.isContinuous() ? values : values.clone();
        data.assign(flat.ptr<float>(), flat.ptr<float>() + flat.total() * 3);
        shape = {1, kLandmarkSide, kLandmarkSide, 3};
    } else {
        MatToPlanar(values, data);
        shape = {1, 3, kLandmarkSide, kLandmarkSide};
    }
    std::vector<U7OnnxOutput> outputs;
    return RunFirstInput(slot, std::move(shape), data, outputs) && DecodeFaceLandmarks(outputs.front(), points);
}

bool DecodeFaceLandmarks(const U7OnnxOutput& mesh, Landmarks& points)
{
    const std::size_t count = ValueCount(mesh);
    if (count < kMinMeshValues)
        return false;
    // 956 values are pairs; from 1434 on they are triples, whose depth is skipped.
    const std::size_t stride = count < kMeshValuesWithDepth ? 2 : 3;
    Landmarks found(kLandmarkCount);
    // The largest absolute coordinate decides the unit for the whole mesh: if it is 0.9, a point
    // at (0.5, 0.25) becomes (128, 64).
    float largest = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i] = {mesh.values[i * stride], mesh.values[i * stride + 1]};
        largest = std::max({largest, std::abs(found[i].x), std::abs(found[i].y)});
    }
    // Coordinates of at most 2 are fractions of the crop.
    const float scale = largest > 2 ? 1.0f : static_cast<float>(kLandmarkSide);
    for (cv::Point2f& p : found)
        p *= scale;
    // Replaced only here, so a failed decode leaves the caller's earlier landmarks alone.
    points = std::move(found);
    return true;
}

cv::Mat RunFaceParsing(ModelSlot& slot, const cv::Mat& crop)
{
    cv::Mat values = ToFloatRgb(crop, 1.0 / 255);
    cv::subtract(values, cv::Scalar(0.485, 0.456, 0.406), values);
    cv::divide(values, cv::Scalar(0.229, 0.224, 0.225), values);
    std::vector<float> data;
    MatToPlanar(values, data);
    std::vector<U7OnnxOutput> outputs;
    if (!RunFirstInput(slot, {1, 3, crop.rows, crop.cols}, data, outputs))
        return {};
    return DecodeFaceParsing(outputs.front());
}

cv::Mat DecodeFaceParsing(const U7OnnxOutput& scores)
{
    if (scores.shape.size() != 4)
        return {};
    // {1, 19, 512, 512} has its 19 classes first; {1, 512, 512, 19} has them last, since 512 is
    // above the limit.
    const bool channelsFirst = scores.shape[1] >= 1 && scores.shape[1] <= kMaxParseClasses;
    const std::int64_t classes = channelsFirst ? scores.shape[1] : scores.shape[3];
    const std::int64_t height = channelsFirst ? scores.shape[2] : scores.shape[1];
    const std::int64_t width = channelsFirst ? scores.shape[3] : scores.shape[2];
    if (height < 1 || width < 1)
        return {};
    cv::Mat labels = cv::Mat::zeros(static_cast<int>(height), static_cast<int>(width), CV_8UC1);
    // A single class leaves nothing to choose, so every pixel is class 0. That is a valid result,
    // unlike the empty Mat of a failure.
    if (classes < 2)
        return labels;
    if (static_cast<std::int64_t>(scores.values.size()) < classes * height * width)
        return {};
    const float* all = scores.values.data();
    if (channelsFirst) {
        const std::int64_t plane = height * width;
        // Class 0 is the starting best, which matches the zeroed labels; a later class must be
        // strictly higher to take a pixel. Going plane by plane reads the scores in memory order.
        std::vector<float> best(all, all + plane);
        auto* label = labels.ptr<std::uint8_t>();
        for (std::int64_t c = 1; c < classes; ++c) {
            const float* score = all + c * plane;
            for (std::int64_t i = 0; i < plane; ++i) {
                if (score[i] > best[static_cast<std::size_t>(i)]) {
                    best[static_cast<std::size_t>(i)] = score[i];
                    label[i] = static_cast<std::uint8_t>(c);
                }
            }
        }
        return labels;
    }
    // Each row of labels is written by one task alone, so no lock is needed. Ties go to the lower
    // class, as in the other layout.
    cv::parallel_for_(cv::Range(0, static_cast<int>(height)), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            auto* label = labels.ptr<std::uint8_t>(y);
            for (std::int64_t x = 0; x < width; ++x) {
                const float* score = all + (y * width + x) * classes;
                label[x] = static_cast<std::uint8_t>(FirstLargest(score, classes));
            }
        }
    });
    return labels;
}

bool RunBodyPose(ModelSlot& detector, ModelSlot& poseModel, const cv::Mat& image, BodyPose& pose)
{
    cv::Rect box;
    if (image.empty() || !DetectPerson(detector, image, box))
        return false;
    // Set before the pose model runs, so the box is new even when the points then fail. Failure
    // does not clear pose.valid, so the return value tells whether this call found a pose.
    pose.personBox = box;
    return FindPose(poseModel, image, box, pose);
}

} // namespace beauty
