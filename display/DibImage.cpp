// CDibImage: the packed image, its header fields and its palette (the painting is in display/ui/).
#include "display/DibImage.h"

#include <algorithm>
#include <cstdint>

namespace {
// Holds one bitmap as a single packed byte block and computes its properties from the header on
// demand. The Raw helpers read fields from a block at offsets that depend on the header kind;
// CheckPackedDib uses them to vet a block before Adopt stores it and builds the palette.
// Afterwards the accessors use the same helpers on the stored block, guarded by IsValid. The
// helpers do no size check of their own, so a block must have passed the checks before its fields
// are used.
constexpr int kInfoHeader = 40;
constexpr int kCoreHeader = 12;
constexpr int kMaxColors = 256;

bool IsInfoHeader(const QByteArray& block) {
    return Bmp::ReadU32(block, 0) == kInfoHeader;
}

// Colour table entries are blue, green, red and a reserved byte behind an info header, but only
// the three colour bytes behind a core header.
int TableEntrySize(const QByteArray& block) {
    return IsInfoHeader(block) ? 4 : 3;
}

int RawWidth(const QByteArray& block) {
    return IsInfoHeader(block) ? static_cast<int32_t>(Bmp::ReadU32(block, 4)) : Bmp::ReadU16(block, 4);
}
// The info header stores a signed height, negative for rows stored top first. The cast keeps the
// sign, so 0xFFFFFF9C reads as -100 and CheckPackedDib refuses it as below 1.
int RawHeight(const QByteArray& block) {
    return IsInfoHeader(block) ? static_cast<int32_t>(Bmp::ReadU32(block, 8)) : Bmp::ReadU16(block, 6);
}
int RawBitCount(const QByteArray& block) {
    return Bmp::ReadU16(block, IsInfoHeader(block) ? 14 : 10);
}
// The colours-used field; 0 when the header has none.
int64_t RawColorsUsed(const QByteArray& block) {
    return IsInfoHeader(block) ? Bmp::ReadU32(block, 32) : 0;
}
// Without a colours-used value the count is 2^bits: 16 at 4 bits, 16777216 at 24 bits. At 32 bits
// that would not fit an int, so INT32_MAX stands in, and NumColors can narrow the result without
// loss.
int64_t ColorCount(const QByteArray& block) {
    const int64_t used = RawColorsUsed(block);
    const int bits = RawBitCount(block);
    const int64_t count = used != 0 ? used : (bits < 31 ? int64_t(1) << bits : INT32_MAX);
    return std::min<int64_t>(count, INT32_MAX);
}
// An 8-bit image with 256 colours has its pixels at 40 + 256 * 4 = 1064 behind an info header, or
// at 12 + 256 * 3 = 780 behind a core header. The sum is 64-bit so that CheckPackedDib can compare
// it with the block size without overflow.
int64_t BitsOffset(const QByteArray& block) {
    int64_t offset = Bmp::ReadU32(block, 0);
    if (RawBitCount(block) <= 8)
        offset += ColorCount(block) * TableEntrySize(block);
    return offset;
}
} // namespace

CDibPalette::CDibPalette(const DibLogPalette& buffer) {
    m_colors.reserve(buffer.palNumEntries);
    for (int i = 0; i < buffer.palNumEntries && i < kMaxColors; ++i) {
        const DibPaletteEntry& e = buffer.palPalEntry[i];
        // Red 0x12, green 0x34 and blue 0x56 become 0xFF123456.
        m_colors.append(0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
    }
}

// The pointer refers to the object's own buffer; a member-wise copy would point into the source
// object, which is one reason the class must stay non-copyable.
CDibImage::CDibImage() : m_pPaletteBuffer(&m_PaletteBuffer) {}

CDibImage::~CDibImage() {
    Free();
}

// The order of the checks matters: the header kind and its full length are settled before any
// other field is read, and the depth and size before the offsets are calculated from them.
QString CDibImage::CheckPackedDib(const QByteArray& block) {
    Bmp::CountCheck();
    if (block.size() < 4)
        return QStringLiteral("it holds no header");
    const uint32_t headerSize = Bmp::ReadU32(block, 0);
    if (headerSize != kInfoHeader && headerSize != kCoreHeader)
        return QStringLiteral("its header of %1 bytes is of an unknown kind").arg(headerSize);
    if (block.size() < int64_t(headerSize))
        return QStringLiteral("its header is cut short");
    const int bits = RawBitCount(block);
    const bool info = headerSize == kInfoHeader;
    const bool knownDepth =
        bits == 1 || bits == 4 || bits == 8 || bits == 24 || (info && (bits == 16 || bits == 32));
    if (!knownDepth)
        return QStringLiteral("it has %1 bits per pixel").arg(bits);
    if (info && Bmp::ReadU32(block, 16) != Bmp::kCompressionNone)
        return QStringLiteral("it is compressed");
    const int64_t width = RawWidth(block);
    const int64_t height = RawHeight(block);
    if (width < 1 || height < 1 || width > Bmp::kMaxDimension || height > Bmp::kMaxDimension)
        return QStringLiteral("its size of %1 x %2 pixels is out of range").arg(width).arg(height);
    // Besides matching the depth, this keeps the count within 256, the room Adopt has in the
    // palette buffer.
    if (bits <= 8) {
        const int64_t used = RawColorsUsed(block);
        if (used > (int64_t(1) << bits))
            return QStringLiteral("it declares %1 colours at %2 bits per pixel").arg(used).arg(bits);
    }
    const int64_t rows = Bmp::RowStride(width, bits) * height;
    if (rows > Bmp::kMaxPixelBytes)
        return QStringLiteral("its size of %1 x %2 pixels is too large").arg(width).arg(height);
    const int64_t offset = BitsOffset(block);
    if (offset > block.size())
        return QStringLiteral("its colour table is cut short");
    // Only a shortage is refused; bytes behind the last row are accepted and stay in the block.
    if (block.size() - offset < rows)
        return QStringLiteral("its pixel data is cut short (%1 of %2 bytes)")
            .arg(block.size() - offset)
            .arg(rows);
    return QString();
}

BOOL CDibImage::Load(const QByteArray& bmp) {
    if (IsValid() || bmp.size() < Bmp::kFileHeaderSize + 1)
        return FALSE;
    const QByteArray block = bmp.mid(Bmp::kFileHeaderSize);
    if (!CheckPackedDib(block).isEmpty())
        return FALSE;
    Adopt(block);
    return TRUE;
}

BOOL CDibImage::Load(const ScreenImage& image) {
    const ScreenImageLayout& l = image.Layout();
    if (IsValid() || image.IsEmpty() || image.IsCompressed() ||
        (l.bitCount <= 8 && l.colorsUsed > l.colorCount))
        return FALSE;
    Adopt(image.Bytes().mid(Bmp::kFileHeaderSize));
    return TRUE;
}

void CDibImage::Adopt(const QByteArray& block) {
    // The block must be stored first: BitCount, NumColors and HeaderSize read it and report an
    // empty image until then.
    m_Block = block;
    if (BitCount() > 8)
        return;
    m_PaletteBuffer.palVersion = 0x300;
    m_PaletteBuffer.palNumEntries = static_cast<uint16_t>(NumColors());
    const int entrySize = TableEntrySize(m_Block);
    const uchar* table = reinterpret_cast<const uchar*>(m_Block.constData()) + HeaderSize();
    for (int i = 0; i < NumColors(); ++i) {
        DibPaletteEntry& e = m_PaletteBuffer.palPalEntry[i];
        // The file order is blue, green, red. Behind an info header entry 2 starts at 40 + 4 * 2 =
        // 48 in the block.
        e.peBlue = table[entrySize * i];
        e.peGreen = table[entrySize * i + 1];
        e.peRed = table[entrySize * i + 2];
        e.peFlags = PC_NOCOLLAPSE;
    }
    m_pPalette = std::make_unique<CDibPalette>(m_PaletteBuffer);
}

// Clearing the block makes IsValid false, so Load accepts a new image. The palette buffer is not
// cleared; GetPalette, not the buffer, tells whether there is a palette.
void CDibImage::Free() {
    m_Block.clear();
    m_pPalette.reset();
}

int CDibImage::Width() const {
    return IsValid() ? RawWidth(m_Block) : 0;
}

int CDibImage::Height() const {
    return IsValid() ? RawHeight(m_Block) : 0;
}

int CDibImage::BitCount() const {
    return IsValid() ? RawBitCount(m_Block) : -1;
}

int CDibImage::NumColors() const {
    return IsValid() ? static_cast<int>(ColorCount(m_Block)) : -1;
}

int CDibImage::HeaderSize() const {
    return IsValid() ? static_cast<int>(Bmp::ReadU32(m_Block, 0)) : 0;
}

// The pointer leads into m_Block and must not be used after Free or after the image is gone.
const uchar* CDibImage::Bits() const {
    if (!IsValid())
        return nullptr;
    return reinterpret_cast<const uchar*>(m_Block.constData()) + BitsOffset(m_Block);
}

int CDibImage::Stride() const {
    return IsValid() ? static_cast<int>(Bmp::RowStride(Width(), BitCount())) : 0;
}

QByteArray CDibImage::ToBmpFile() const {
    if (!IsValid())
        return QByteArray();
    QByteArray file(Bmp::kFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Bmp::WriteU32(file, Bmp::kFileSize, static_cast<uint32_t>(Bmp::kFileHeaderSize + m_Block.size()));
    // The offset counts from the start of the file: 14 + 1064 = 1078 for an 8-bit image with an
    // info header and 256 colours. The reserved fields of the file header stay zero.
    Bmp::WriteU32(file, Bmp::kPixelOffset, static_cast<uint32_t>(Bmp::kFileHeaderSize + BitsOffset(m_Block)));
    file += m_Block;
    return file;
}
