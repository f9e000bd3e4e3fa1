/*
 * Retouches the colours of one face in place, inside the rectangle around it. ApplyColorPass
 * brings the landmarks into that rectangle's coordinates and takes the skin and protection masks
 * from the face, rebuilding them through BuildMasks when their key no longer fits. It then
 * smooths, whitens skin and teeth, softens folds and bags, sharpens and brightens the eyes, in
 * that order. All steps write to the same pixels, so each one works on the result of those before
 * it, and a step whose value is zero is skipped.
 */
#include "beauty/BeautyMasks.h"
#include "beauty/BeautyPasses.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

#include <bit>

namespace beauty {

namespace {

using enum BeautyParam;

// The parser's classes that the pass reads.
constexpr std::uint8_t kSkinClass = 1;
// This class counts neither as skin nor as protected; it narrows the region searched for teeth.
constexpr std::uint8_t kMouthClass = 11;
/// Brows, eyes, glasses, nose, lips and hair.
constexpr std::array<std::uint8_t, 9> kProtectedClasses = {2, 3, 4, 5, 6, 10, 12, 13, 17};

/// Fewer set pixels than these and a mask is not used.
constexpr int kMinSkinPixels = 32;
constexpr int kMinTeethPixels = 24;
constexpr int kMinFoldPixels = 16;
constexpr int kMinSmallPixels = 8;
constexpr int kMinIrisPixels = 4;

/// A closed mouth shows no teeth: the lips' opening against the mouth's width.
constexpr float kMinMouthOpening = 0.11f;

// Values outside the range are pulled in: 35 gives 0.35 and 140 gives 1.
float Amount(const U7BeautyRetouchState& state, BeautyParam param)
{
    return static_cast<float>(std::clamp(state[param], 0, 100)) / 100;
}

// Hashes all that the masks are keyed on: the rectangle, the parse generation and the landmarks.
// Multiplying after each value makes their order count, so swapping x and y gives another key. An
// input added to BuildMasks must be mixed in here too, or old masks would be kept after it
// changes.
std::uint64_t MaskKey(const FaceTrack& face, const cv::Rect& roi)
{
    constexpr std::uint64_t kPrime = 0x100000001b3;
    std::uint64_t hash = 0x14650fb0739d0383;
    const auto mix = [&](std::uint32_t value) { hash = (hash ^ value) * kPrime; };
    for (const int value : {roi.x, roi.y, roi.width, roi.height, face.parseGeneration, int{face.hasLandmarks}})
        mix(static_cast<std::uint32_t>(value));
    if (face.hasLandmarks) {
        for (const cv::Point2f& p : face.landmarks) {
            // The raw bits go in, so a move of a fraction of a pixel changes the key, which a cast
            // to an integer could miss.
            mix(std::bit_cast<std::uint32_t>(p.x));
            mix(std::bit_cast<std::uint32_t>(p.y));
        }
    }
    return hash;
}

// The size test also turns down masks that were never built, whatever the key says, because an
// empty mask cannot have the size of the rectangle.
bool CachedMasksFit(const FaceTrack& face, std::uint64_t key, const cv::Rect& roi)
{
    const auto fits = [&](const cv::Mat& mask) { return mask.type() == CV_8UC1 && mask.size() == roi.size(); };
    return face.maskHash == key && fits(face.skinMask) && fits(face.protectMask);
}

/// The skin mask with the kept features taken out of it: nothing wherever a feature's soft outline reaches, and from
/// there a fade over as many pixels again instead of a step. The step showed as a rim around the eyes and lips in
/// smoothed and whitened skin.
cv::Mat FadeOutOver(const cv::Mat& skin, const cv::Mat& protect)
{
    constexpr int kHalf = 128;
    // Any non-zero value counts as fully kept, so the faint rim of a soft outline blocks skin as
    // much as its middle.
    const cv::Mat kept = protect != 0;
    cv::Mat spread;
    cv::GaussianBlur(kept, spread, cv::Size(11, 11), 0, 0, cv::BORDER_REFLECT_101);
    cv::Mat faded(skin.size(), CV_8UC1);
    for (int y = 0; y < skin.rows; ++y) {
        const auto* from = skin.ptr<std::uint8_t>(y);
        const auto* feature = kept.ptr<std::uint8_t>(y);
        const auto* near = spread.ptr<std::uint8_t>(y);
        auto* to = faded.ptr<std::uint8_t>(y);
        // At a straight edge the blurred features are near 128, which leaves no skin; where the
        // blur has run out, the skin is whole. In between, skin 255 with a blur of 32 gives 255 *
        // 96 / 128 = 191.
        for (int x = 0; x < skin.cols; ++x)
            to[x] = feature[x] != 0 ? 0 : static_cast<std::uint8_t>(from[x] * std::max(kHalf - near[x], 0) / kHalf);
    }
    return faded;
}

/// A low-pass copy of the skin alone: each pixel the mean of the skin around it, weighted by the mask, so that the
/// eyes, brows, lips, hair and background beside the skin do not bleed into it (a plain low-pass darkened the skin
/// next to them, and the skin just outside the mask then stood out as a light patch). Where no skin is near, the
/// plain low-pass copy, which the mask then leaves unused.
cv::Mat SkinLowPass(const cv::Mat& area, const cv::Mat& skin, int factor)
{
    constexpr float kMinWeight = 0.02f;
    cv::Mat weight;
    skin.convertTo(weight, CV_32F, 1.0 / 255);
    cv::Mat colours;
    area.convertTo(colours, CV_32FC3);
    cv::Mat weights;
    cv::merge(std::vector{weight, weight, weight}, weights);
    // Colours are multiplied by the mask before the low-pass and divided by the equally filtered
    // mask after it. Take skin of 200 and hair of 40 in equal parts: the sums are 100 and 0.5, so
    // the result is 200, where a plain mean gives 120.
    const cv::Mat lowColours = LowPassCopy(colours.mul(weights), factor);
    const cv::Mat lowWeight = LowPassCopy(weight, factor);
    cv::Mat low = LowPassCopy(area, factor);
    for (int y = 0; y < low.rows; ++y) {
        const auto* colour = lowColours.ptr<cv::Vec3f>(y);
        const auto* share = lowWeight.ptr<float>(y);
        auto* out = low.ptr<cv::Vec3b>(y);
        for (int x = 0; x < low.cols; ++x) {
            // Dividing by a share near zero would blow up rounding noise, and by zero would give
            // no colour at all, so the plain copy stays here.
            if (share[x] < kMinWeight)
                continue;
            for (int c = 0; c < 3; ++c)
                out[x][c] = cv::saturate_cast<std::uint8_t>(colour[x][c] / share[x]);
        }
    }
    return low;
}

/// Skin from the parser's classes within the face's outline, or the outline less eyes and lips without them.
void BuildMasks(FaceTrack& face, const cv::Rect& roi, const Landmarks& local, const cv::Mat& labels)
{
    cv::Mat skin = cv::Mat::zeros(roi.size(), CV_8UC1);
    cv::Mat protect = cv::Mat::zeros(roi.size(), CV_8UC1);
    if (!labels.empty()) {
        for (int y = 0; y < labels.rows; ++y) {
            const auto* label = labels.ptr<std::uint8_t>(y);
            auto* skinRow = skin.ptr<std::uint8_t>(y);
            auto* protectRow = protect.ptr<std::uint8_t>(y);
            for (int x = 0; x < labels.cols; ++x) {
                if (label[x] == kSkinClass)
                    skinRow[x] = 255;
                else if (std::ranges::find(kProtectedClasses, label[x]) != kProtectedClasses.end())
                    protectRow[x] = 255;
            }
        }
        // The blur softens the hard steps between classes but also spreads skin onto the
        // neighbouring features, so these are cleared after it.
        cv::GaussianBlur(skin, skin, cv::Size(7, 7), 0, 0, cv::BORDER_REFLECT_101);
        skin.setTo(0, protect);
    }
    if (face.hasLandmarks) {
        const cv::Mat oval = SoftPolygonMask(roi.size(), local, mesh::kFaceOval);
        if (MaskHasPixels(skin, kMinSkinPixels))
            cv::bitwise_and(skin, oval, skin);
        // Tested again because the outline may have removed what skin there was. This branch
        // covers missing labels as well as labels with too little skin in the face, and replaces
        // both masks, so that they come from one source.
        if (!MaskHasPixels(skin, kMinSkinPixels)) {
            protect = MaxOf(
                MaxOf(SoftPolygonMask(roi.size(), local, mesh::kEyeA), SoftPolygonMask(roi.size(), local, mesh::kEyeB)),
                SoftPolygonMask(roi.size(), local, mesh::kLips));
            skin = FadeOutOver(oval, protect);
        }
    }
    face.skinMask = skin;
    face.protectMask = protect;
}

cv::Mat TeethOf(const cv::Mat& area, const FaceTrack& face, const Landmarks& local, const cv::Mat& labels)
{
    // The gap between the inner lips is set against the mouth's width, which makes the test
    // independent of the face's size: a gap of 12 in a mouth of 100 gives 0.12 and passes, a gap
    // of 10 does not. The lower limit of 1 avoids a division by zero.
    const float opening = Length(At(local, mesh::kUpperInnerLip) - At(local, mesh::kLowerInnerLip)) /
                          std::max(Length(At(local, mesh::kMouthCornerA) - At(local, mesh::kMouthCornerB)), 1.0f);
    if (!face.hasLandmarks || opening < kMinMouthOpening)
        return cv::Mat::zeros(area.size(), CV_8UC1);
    const cv::Mat mouth = SoftPolygonMask(area.size(), local, mesh::kInnerLips);
    if (!MaskHasPixels(mouth, kMinSmallPixels))
        return cv::Mat::zeros(area.size(), CV_8UC1);
    cv::Mat region = mouth;
    if (!labels.empty()) {
        cv::Mat inside = labels == kMouthClass;
        // `inside` holds 0 or 255, so this keeps the mouth's soft values where the parser agrees
        // and clears the rest. If too little remains, the whole mouth outline is used.
        cv::bitwise_and(inside, mouth, inside);
        if (MaskHasPixels(inside, kMinSmallPixels))
            region = inside;
    }
    return TeethMask(area, region);
}

void SoftenFoldsAndBags(cv::Mat& area, const Landmarks& local, const U7BeautyRetouchState& state)
{
    const cv::Point2f axis = At(local, mesh::kChin) - At(local, mesh::kForehead);
    const float faceLength = Length(axis);
    const float reach = std::max(faceLength, 8.0f);
    const cv::Point2f down = axis * (1 / std::max(faceLength, 1.0f));
    // Taken once, before either step writes, so folds and bags both blend towards the area as it
    // was on entry.
    const cv::Mat low = LowPassCopy(area, 4);
    if (const float folds = Amount(state, Nasolabial); folds > 0) {
        // A face of 300 pixels gives a stroke of 25; below about 106 pixels the minimum of 9 takes
        // over.
        int thickness = static_cast<int>(reach * 0.085f);
        if (thickness < 9)
            thickness = 9;
        const cv::Mat mask = MaxOf(StrokeMask(area.size(), local, mesh::kFoldA, thickness),
                                   StrokeMask(area.size(), local, mesh::kFoldB, thickness));
        if (MaskHasPixels(mask, kMinFoldPixels)) {
            // The factor makes the blend complete a little before the end of the scale: 95 gives
            // 0.9975 and 96 is already capped at 1.
            BlendByMask(area, low, mask, std::min(folds * 1.05f, 1.0f));
            LiftDarkDetails(area, mask, std::min(folds * 0.85f, 1.0f));
        }
    }
    if (const float bags = Amount(state, Pouch); bags > 0) {
        const float width = std::max(reach * 0.11f, 6.0f);
        cv::Mat mask = MaxOf(SweptLandmarkMask(area.size(), local, mesh::kUnderEyeA, down, width),
                             SweptLandmarkMask(area.size(), local, mesh::kUnderEyeB, down, width));
        const cv::Mat eyes =
            MaxOf(SoftPolygonMask(area.size(), local, mesh::kEyeA), SoftPolygonMask(area.size(), local, mesh::kEyeB));
        // The swept band can overlap the eyes, and blending it there would blur lids and lashes.
        if (MaskHasPixels(eyes, kMinSkinPixels))
            mask.setTo(0, eyes);
        if (MaskHasPixels(mask, kMinFoldPixels)) {
            BlendByMask(area, low, mask, std::min(bags * 1.05f, 1.0f));
            LiftDarkDetails(area, mask, std::min(bags * 0.9f, 1.0f));
        }
    }
}

void SharpenFace(cv::Mat& area, const FaceTrack& face, const Landmarks& local, const cv::Mat& skin, float amount)
{
    float extent = static_cast<float>(std::max(area.cols, area.rows));
    if (face.hasLandmarks)
        extent = std::max(extent, Length(At(local, mesh::kChin) - At(local, mesh::kForehead)));
    // Tying the blur to the face's extent sharpens details of the same relative size in near and
    // far faces: 300 pixels give a sigma of 4.8.
    const double sigma = std::max(extent * 0.016, 1.8);
    cv::Mat blurred;
    cv::GaussianBlur(area, blurred, cv::Size(0, 0), sigma, 0, cv::BORDER_REFLECT_101);
    cv::Mat sharp;
    const double gain = amount * 1.85;
    // Adds the difference from the blurred copy back on top. At an amount of 0.5 the gain is
    // 0.925, so a pixel of 120 over a blurred 100 becomes 138.5 before rounding; results outside 0
    // to 255 are cut off.
    cv::addWeighted(area, 1 + gain, blurred, -gain, 0, sharp);
    // Unlike smoothing and whitening, which are skipped without a usable skin mask, sharpening
    // then covers the whole rectangle.
    if (!MaskHasPixels(skin, kMinSkinPixels))
        sharp.copyTo(area);
    else
        BlendByMask(area, sharp, skin, 1);
}

void BrightenEyes(cv::Mat& area, const Landmarks& local, float amount)
{
    const cv::Mat white =
        MaxOf(SoftPolygonMask(area.size(), local, mesh::kEyeA), SoftPolygonMask(area.size(), local, mesh::kEyeB));
    const cv::Mat iris =
        MaxOf(SoftPolygonMask(area.size(), local, mesh::kIrisA), SoftPolygonMask(area.size(), local, mesh::kIrisB));
    if (!MaskHasPixels(white, kMinSmallPixels))
        return;
    cv::Mat whiteOnly = white.clone();
    // Clearing the iris from the white keeps the two lifts below from adding up on one pixel.
    if (MaskHasPixels(iris, kMinIrisPixels))
        whiteOnly.setTo(0, iris);
    // Colour conversion is limited to the box around both eyes. The masks keep the area's
    // coordinates, so the rows below are offset by the box's corner while `lab` and `touched` are
    // not.
    cv::Rect box = cv::boundingRect(white);
    if (MaskHasPixels(iris, 1))
        box |= cv::boundingRect(iris);
    if (box.empty())
        return;
    cv::Mat region = area(box);
    cv::Mat lab;
    cv::cvtColor(region, lab, cv::COLOR_BGR2Lab);
    // Lightness runs from 0 to 255 in 8-bit Lab, so at full amount the white gains up to 92 and
    // the iris up to 66.
    const int whiteGain = static_cast<int>(std::lround(amount * 0.36f * 255));
    const int irisGain = static_cast<int>(std::lround(amount * 0.26f * 255));
    cv::Mat touched = cv::Mat::zeros(box.size(), CV_8UC1);
    for (int y = 0; y < box.height; ++y) {
        const auto* w = whiteOnly.ptr<std::uint8_t>(box.y + y) + box.x;
        const auto* i = iris.ptr<std::uint8_t>(box.y + y) + box.x;
        auto* pixel = lab.ptr<cv::Vec3b>(y);
        auto* mark = touched.ptr<std::uint8_t>(y);
        for (int x = 0; x < box.width; ++x) {
            if (w[x] != 0) {
                // The mask scales the lift: a gain of 92 under a mask value of 128 gives 46. The
                // third channel runs from blue to yellow, so taking off 46 / 6 = 7 also makes the
                // white less yellow.
                const int lift = whiteGain * w[x] / 255;
                pixel[x][0] = static_cast<std::uint8_t>(std::min(pixel[x][0] + lift, 255));
                pixel[x][2] = static_cast<std::uint8_t>(std::max(pixel[x][2] - lift / 6, 0));
            }
            if (i[x] != 0)
                pixel[x][0] = static_cast<std::uint8_t>(std::min(pixel[x][0] + irisGain * i[x] / 255, 255));
            mark[x] = (w[x] != 0 || i[x] != 0) ? 255 : 0;
        }
    }
    cv::Mat bgr;
    cv::cvtColor(lab, bgr, cv::COLOR_Lab2BGR);
    // Just the marked pixels go back, since the trip through Lab and back can alter even unedited
    // pixels by rounding.
    bgr.copyTo(region, touched);
}

} // namespace

// Gives one class number per pixel of the rectangle, or an empty matrix when there are no labels
// or no way to place them. Callers treat empty as a normal case and fall back to the landmarks.
cv::Mat ParseLabelsToRoi(const FaceTrack& face, const cv::Rect& roi, const cv::Mat& image)
{
    if (face.parseLabels.empty())
        return {};
    if (!face.parseToImage.empty()) {
        // Copying a cv::Mat shares its data, so without the clone the subtraction below would
        // change the face's own matrix and add up from call to call.
        cv::Mat transform = face.parseToImage.clone();
        // Moves the target origin to the rectangle's corner: with `roi.x` at 100, a label that
        // falls on image column 130 lands in column 30.
        transform.at<double>(0, 2) -= roi.x;
        transform.at<double>(1, 2) -= roi.y;
        cv::Mat labels;
        // Class numbers must not be averaged: halfway between skin, 1, and mouth, 11, lies 6, a
        // protected class. Pixels outside the labels become 0, which is neither skin nor
        // protected.
        cv::warpAffine(face.parseLabels, labels, transform, roi.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, 0);
        return labels;
    }
    if (face.parseLabels.size() == image.size())
        return face.parseLabels(roi).clone();
    return {};
}

void ApplyColorPass(cv::Mat& image, FaceTrack& face, const U7BeautyRetouchState& state)
{
    if (!state.NeedColor())
        return;
    const cv::Rect roi = FaceRoiFromLandmarks(face, image.cols, image.rows);
    if (roi.width < 8 || roi.height < 8)
        return;
    // A view into the image, so edits to `area` change the image itself.
    cv::Mat area = image(roi);
    Landmarks local = face.landmarks;
    const cv::Point2f corner(static_cast<float>(roi.x), static_cast<float>(roi.y));
    for (cv::Point2f& p : local)
        p -= corner;

    const std::uint64_t key = MaskKey(face, roi);
    const bool wantsTeeth = state.Acts(Teeth);
    cv::Mat labels;
    if (CachedMasksFit(face, key, roi)) {
        // With the masks cached, nothing but the teeth search needs labels, so they are not warped
        // for the other steps.
        if (wantsTeeth)
            labels = ParseLabelsToRoi(face, roi, image);
    } else {
        labels = ParseLabelsToRoi(face, roi, image);
        BuildMasks(face, roi, local, labels);
        // Stored along with the masks just built; the key must always describe the masks beside
        // it.
        face.maskHash = key;
    }
    const cv::Mat& skin = face.skinMask;
    // The teeth are found before any step has changed the colours, so the mask does not depend on
    // smoothing or whitening.
    const cv::Mat teeth = wantsTeeth ? TeethOf(area, face, local, labels) : cv::Mat();

    if (const float smooth = Amount(state, Smooth); smooth > 0 && MaskHasPixels(skin, kMinSkinPixels))
        BlendByMask(area, SkinLowPass(area, skin, 3), skin, std::min(smooth * 1.05f, 1.0f));
    if (const float whiten = Amount(state, Whiten); whiten > 0 && MaskHasPixels(skin, kMinSkinPixels))
        BrightenInLab(area, skin, whiten * kWhitenLift, 0);
    if (const float teethWhite = Amount(state, Teeth); teethWhite > 0 && MaskHasPixels(teeth, kMinTeethPixels))
        BrightenInLab(area, teeth, teethWhite * kTeethLift, 3);
    if ((state[Nasolabial] > 0 || state[Pouch] > 0) && face.hasLandmarks)
        SoftenFoldsAndBags(area, local, state);
    if (const float sharpen = Amount(state, Sharpen); sharpen > 0)
        SharpenFace(area, face, local, skin, sharpen);
    if (const float bright = Amount(state, EyeBright); bright > 0 && face.hasLandmarks)
        BrightenEyes(area, local, bright);
}

} // namespace beauty
