// The display document's image steps: each runs one ScreenImage step and shows its problem.
#include "display/DisplayImageSteps.h"

#include "display/DibImage.h"
#include "framework/Clipboard.h"
#include "framework/Prompter.h"

namespace {
// Shows the problem of result and gives its image.
ScreenImage Shown(ScreenImageResult result) {
    ShowScreenImageProblem(result.problem);
    // A result can carry both a problem and an image, so the image is passed on even after a
    // message. The explicit move is needed because a member of a local object is not moved by a
    // plain return.
    return std::move(result.image);
}
} // namespace

void ShowScreenImageProblem(const QString& problem) {
    if (!problem.isEmpty())
        QvMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
}

BOOL DecodeCompressedBMP(const QByteArray& reply, ScreenImage& raw) {
    const ScreenImage checked = Shown(ScreenImage::FromBmp(reply));
    // Decoding is skipped when the check gave no image, so a refused reply brings no second
    // message. raw is assigned either way and never keeps an earlier image.
    raw = checked.IsEmpty() ? ScreenImage() : Shown(checked.DecodedRle8());
    return raw.IsEmpty() ? FALSE : TRUE;
}

void CreateWorkingImage(const ScreenImage& raw, ScreenImage& working, int invertImage, int blackAndWhite,
                        int modelFamily) {
    // Without a raw image, working keeps what it held rather than being emptied.
    if (!raw.IsEmpty())
        working = Shown(WorkingImageFrom(raw, invertImage, blackAndWhite, modelFamily));
}

void FancyInvertPalette(const ScreenImage& source, ScreenImage& destination, int blackAndWhite) {
    if (!source.IsEmpty())
        destination = Shown(source.OnWhiteBackground(blackAndWhite));
}

void InvertPalette(const ScreenImage& source, ScreenImage& destination) {
    if (!source.IsEmpty())
        destination = source.WithTwoColoursComplemented();
}

void ConvertTo8bpp(ScreenImage& working) {
    working = working.WidenedTo8Bits();
}

BOOL CropImage(const ScreenImage& working, ScreenImage& destination, int top, int left, int bottom,
               int right) {
    // The cut goes into a local first, so that a failed crop, already reported by Shown, cannot
    // disturb destination.
    ScreenImage cut = Shown(working.Cropped(top, left, bottom, right));
    if (cut.IsEmpty())
        return FALSE;
    destination = std::move(cut);
    return TRUE;
}

BOOL CopyBmpToClipboard(const ScreenImage& image) {
    if (image.IsEmpty())
        return FALSE;
    CDibImage dib;
    // The load serves as the test; the slower full check runs only after a refusal, to find its
    // reason.
    if (!dib.Load(image)) {
        // Only the refusal is worth the words of the full check.
        const QString reason = CDibImage::CheckPackedDib(image.Bytes().mid(Bmp::kFileHeaderSize));
        ShowScreenImageProblem(ScreenImageRefusal(reason));
        return FALSE;
    }
    // The file is rebuilt from the packed image, so its size and pixel offset fields are freshly
    // calculated instead of taken over from the source bytes.
    return Clipboard::Instance().SetImage(dib.ToBmpFile()) ? TRUE : FALSE;
}
