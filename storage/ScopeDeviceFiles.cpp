// CScopeDevice's file operations: upload, download and deletion of files on the instrument's disks.
#include "storage/ScopeDeviceFiles.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "framework/Prompter.h"
#include "resources/Strings.h"
#include "storage/CommandName.h"
#include "storage/ErrorRegister.h"
#include "storage/ListingParser.h"
#include "storage/ScopeDisk.h"

#include <algorithm>
#include <new>

namespace {

// A floppy takes long to write; everything else finishes within the shorter wait.
constexpr float FLOPPY_COMPLETION_TIMEOUT = 100.0f;
constexpr float COMPLETION_TIMEOUT = 30.0f;
constexpr float GET_FILE_TIMEOUT = 30.0f;
constexpr float REMOVE_CHECK_TIMEOUT = 3.0f;
constexpr int REPLY_MAX = 255;
// Behind a download's data: the eight CRC digits and the reply's terminator.
constexpr int TRAILER_AND_TERMINATOR = BLOCK_CRC_LENGTH + 1;

bool IsQuillon(const CDevice* device) {
    return device->ModelFamily == FAMILY_QUILLON;
}

} // namespace

BOOL SendFile(CScopeDevice& scope, const QByteArray& data, const QString& diskKeyword,
              const QString& fileName) {
    CDevice* device = scope.m_pDevice;
    if (IsQuillon(device) || data.isEmpty() || data.size() > FILE_MAX_UPLOAD_BYTES)
        return FALSE;
    if (!CheckQuotableName(fileName))
        return FALSE;
    const QByteArray header =
        CScopeDevice::FormatBlockHeader(data.size() + BLOCK_CRC_LENGTH, device->ModelFamily);
    if (header.isEmpty())
        return FALSE;
    device->Init();
    // Chunks behind a header that did not go out would reach the instrument as commands.
    if (!device->WriteStringNOEOI("TRANSFER_FILE DISK,%s,FILE,'%s',%s", diskKeyword.toLatin1().constData(),
                                  fileName.toLatin1().constData(), header.constData())) {
        device->DeviceClear(0);
        return FALSE;
    }
    if (!scope.WriteBlockPayloadWithCrc(data)) {
        // The instrument is still inside the block: only a clear gets it out before the next command.
        device->DeviceClear(0);
        return FALSE;
    }
    const bool floppy = diskKeyword.compare(QLatin1String("FLPY"), Qt::CaseInsensitive) == 0;
    const float saved = device->SetTimeout(floppy ? FLOPPY_COMPLETION_TIMEOUT : COMPLETION_TIMEOUT);
    const int done = device->WaitForOPC();
    device->SetTimeout(saved);
    return done ? TRUE : FALSE;
}

BOOL GetFile(CScopeDevice& scope, QByteArray& data, const QString& diskKeyword, const QString& fileName) {
    CDevice* device = scope.m_pDevice;
    data.clear();
    if (IsQuillon(device) || !CheckQuotableName(fileName))
        return FALSE;
    const float saved = device->SetTimeout(GET_FILE_TIMEOUT);
    device->Init();
    device->WaitForOPC();
    CSavedHeaderMode headerMode(device);
    auto fail = [&](const QString& message) {
        device->DeviceClear(0);
        data.clear();
        headerMode.Restore();
        device->SetTimeout(saved);
        QvMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    };

    device->WriteString("CHDR OFF;TRANSFER_FILE? DISK,%s,FILE,'%s'", diskKeyword.toLatin1().constData(),
                        fileName.toLatin1().constData());
    char header[BLOCK_HEADER_LENGTH + 1];
    long count = -1;
    const int got = scope.ReadBlockHeader(header, BLOCK_MAX_COUNT, &count);
    if (got < 2 || header[0] != '#' || header[1] != '9')
        return fail(LoadResString(10910).arg(fileName));
    if (count >= 0 && count <= BLOCK_CRC_LENGTH) {
        // The whole of a block this short, into a buffer of its own: it holds no file.
        char shortBlock[BLOCK_CRC_LENGTH];
        if (count > 0)
            device->ReadBinary(shortBlock, static_cast<int>(count));
    }
    const long length = count - BLOCK_CRC_LENGTH;
    if (length < 1)
        return fail(LoadResString(count == BLOCK_CRC_LENGTH ? 10911 : 10912));
    try {
        data.resize(length);
    } catch (const std::bad_alloc&) {
        return fail(LoadResString(10913));
    }
    const int read = device->ReadBinary(data.data(), static_cast<int>(length));
    if (read != length)
        return fail(LoadResString(10914).arg(fileName).arg(std::max(read, 0)).arg(length));
    // The trailer is not compared: instruments are known to send one that does not match.
    char trailer[TRAILER_AND_TERMINATOR];
    device->ReadBinary(trailer, TRAILER_AND_TERMINATOR);
    headerMode.Restore();
    device->SetTimeout(saved);
    return TRUE;
}

int RemoveFile(CScopeDevice& scope, CScopeDisk* disk, const QString& fileName) {
    CDevice* device = scope.m_pDevice;
    if (IsQuillon(device) || !disk)
        return -1;
    const QString keyword = disk->GetDiskKeyword();
    if (keyword.isEmpty() || fileName.isEmpty())
        return 0;
    if (!CheckQuotableName(fileName))
        return -1;
    // The "EXR?" in front clears the register, so a code read later is the deletion's.
    device->WriteString("EXR?;DELETE_FILE DISK,%s,FILE,'%s'", keyword.toLatin1().constData(),
                        fileName.toLatin1().constData());
    device->ReadReply(REPLY_MAX);
    // A listing that failed or broke off says nothing about the file: it may well be there still.
    if (!disk->ReadDirectory(disk->CurrentDirectory, nullptr, LISTING_FILES, REMOVE_CHECK_TIMEOUT))
        return -1;
    const bool listed = std::any_of(disk->Files.cbegin(), disk->Files.cend(), [&](const ScopeFileEntry& e) {
        return e.Name.compare(fileName, Qt::CaseInsensitive) == 0;
    });
    if (!listed)
        return 0;
    int code = 0;
    if (!ReadErrorRegister(device, &code))
        return -1;
    return code > 0 ? code : -1;
}
