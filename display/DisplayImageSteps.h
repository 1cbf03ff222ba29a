// The display document's image steps, under the names the document gives them: each takes the images
// as checked values (display/ScreenImage.h), runs one step, keeps its result and tells the user of any
// problem with the document's messages. This is the one place in display/ that shows them; the
// document's methods of these names forward here with its own images and flags, as its read of a new
// image does:
//
//   QByteArray reply;
//   if (scope.GetHardcopy(reply, command, background)) {
//       DecodeCompressedBMP(reply, m_RawImage); // the one check of the instrument's bytes
//       CreateWorkingImage(m_RawImage, m_WorkingImage, m_InvertImage, m_BlackAndWhite, family);
//       ConvertTo8bpp(m_WorkingImage);
//   }
//
// Every step after DecodeCompressedBMP works on the checked value and checks nothing again.
#pragma once

#include "display/ScreenImage.h"
#include "framework/Types.h"

#include <QByteArray>
#include <QString>

// Shows problem (a whole message, as the steps of ScreenImage give it); nothing when it is empty.
void ShowScreenImageProblem(const QString& problem);

// raw = the instrument's reply checked and, when RLE8, decoded. A reply that fails the check is refused
// with a message and raw is emptied (FALSE); so is an empty reply (FALSE, no message). Data that ends
// without the end-of-image escape shows message 10098 once and keeps what was decoded (TRUE).
BOOL DecodeCompressedBMP(const QByteArray& reply, ScreenImage& raw);

// working = the image shown from raw (WorkingImageFrom); nothing happens for no raw image. Message
// 10099 when a recolouring met more than 256 colours (working is then the plain copy).
void CreateWorkingImage(const ScreenImage& raw, ScreenImage& working, int invertImage, int blackAndWhite,
                        int modelFamily);

// destination = source on a white background (ScreenImage::OnWhiteBackground), with message 10099 above
// 256 colours; nothing for no source.
void FancyInvertPalette(const ScreenImage& source, ScreenImage& destination, int blackAndWhite);

// destination = source with its two colours complemented; nothing for no source.
void InvertPalette(const ScreenImage& source, ScreenImage& destination);

// A 1-bit working image becomes an 8-bit one with the fixed colour table; others stay as they are.
void ConvertTo8bpp(ScreenImage& working);

// destination = rows bottom ... top and columns left ... right of an 8-bit working image. Message 129 for
// a rectangle outside the image (or no image), our bad-image message for an image that is not 8-bit
// uncompressed; destination is untouched on failure (FALSE).
BOOL CropImage(const ScreenImage& working, ScreenImage& destination, int top, int left, int bottom,
               int right);

// Puts image on the clipboard as an image (the packed image behind a file header that describes it). An
// image the clipboard's image class refuses (a compressed one, more colours used than its bits allow) is
// refused with a message and the clipboard keeps what it held; no image is nothing to copy. TRUE when the
// clipboard took it.
BOOL CopyBmpToClipboard(const ScreenImage& image);
