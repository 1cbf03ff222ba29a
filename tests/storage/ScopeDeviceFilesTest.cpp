// File upload, download and deletion: their framing and failures on a scripted device, and end to end
// against the simulated instrument, with what its disk holds afterwards.
#include "QtPrinters.h"
#include "SimStorageFixture.h"

#include "comm/NetworkDevice.h"
#include "comm/ScopeDevice.h"
#include "sim/core/RolpServer.h"
#include "storage/ErrorRegister.h"
#include "storage/ScopeDeviceFiles.h"
#include "storage/ScopeDisk.h"
#include "support/ScriptedDevice.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The term i / 7 keeps the pattern from repeating every 256 bytes. Bytes 0, 4096 and 8192 are 0,
// 73 and 146 (4096 / 7 is 585, and 585 & 0xFF is 73), so upload chunks that were swapped or sent
// twice would not compare equal.
QByteArray Pattern(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 31 + i / 7) & 0xFF);
    return data;
}

// The count is passed apart from the payload so that a header can promise more than follows. It
// covers the eight trailer characters but not the closing line feed: hello and its CRC make 13.
QByteArray Block(const QByteArray& payload, long count) {
    char header[16];
    std::snprintf(header, sizeof header, "#9%09ld", count);
    return QByteArray(header) + payload;
}

// ---- Upload ----------------------------------------------------------------------------------------

TEST(SendFile, FramingAndCompletionWait) {
    // 10000 bytes go out as 4096 + 4096 + 1808, two full chunks and a partial one. The header
    // announces 10008 because the trailer counts too.
    const QByteArray data = Pattern(10000);
    const QString crc = QString::fromLatin1(CScopeDevice::CrcTrailer(data));
    const struct {
        const char* keyword;
        // The longer wait for the floppy goes by the keyword in upper or lower case, while the
        // command carries the keyword as the caller wrote it.
        float completionTimeout;
    } cases[] = {{"flpy", 100.0f}, {"FLPY", 100.0f}, {"HDD", 30.0f}, {"CARD", 30.0f}, {"C", 30.0f}};
    for (const auto& c : cases) {
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        // 7 s is neither of the waits SendFile uses, so the last check shows that the caller's
        // value is put back.
        dev.SetTimeout(7.0f);
        dev.ClearTimeouts();
        dev.Answer("*OPC?", "1\n");
        CScopeDevice scope(&dev);
        EXPECT_EQ(SendFile(scope, data, c.keyword, "SC1.TRC"), TRUE) << c.keyword;
        EXPECT_EQ(
            dev.Writes(),
            QStringList({QStringLiteral("TRANSFER_FILE DISK,%1,FILE,'SC1.TRC',#9000010008").arg(c.keyword),
                         "<chunk 4096>", "<chunk 4096>", "<chunk 1808>", crc, "*OPC?"}))
            << c.keyword;
        EXPECT_EQ(dev.ChunkBytes(), data) << c.keyword;
        EXPECT_EQ(dev.ReadTimeouts(), QList<float>{c.completionTimeout}) << c.keyword;
        EXPECT_EQ(dev.GetTimeout(), 7.0f) << c.keyword;
    }
}

TEST(SendFile, FailuresAndRefusals) {
    const struct {
        const char* name;
        int family;
        int size;
        QString fileName;
        // Chunks count from 0, and -1 makes none of them come short. With 1 the second chunk
        // fails, so two chunks appear in the record and the third, of 1808 bytes, is not sent.
        int shortChunk;
        QByteArray opcReply;
        const char* writes; // separated by '|'; "<crc>" stands for the trailer
        int messages;
    } cases[] = {
        // the chunk that came short is followed by a clear before anything else: no trailer, no wait
        {"a short chunk", FAMILY_CLASSIC, 10000, "A.TRC", 1, "1\n",
         "TRANSFER_FILE DISK,HDD,FILE,'A.TRC',#9000010008|<chunk 4096>|<chunk 4096>|<clear 0>", 0},
        {"not completed", FAMILY_CLASSIC, 10, "A.TRC", -1, "0\n",
         "TRANSFER_FILE DISK,HDD,FILE,'A.TRC',#9000000018|<chunk 10>|<crc>|*OPC?", 0},
        {"empty data", FAMILY_CLASSIC, 0, "A.TRC", -1, "1\n", "", 0},
        {"Quillon", FAMILY_QUILLON, 10, "A.TRC", -1, "1\n", "", 0},
        {"a quote in the name", FAMILY_CLASSIC, 10, "a';DELETE_FILE DISK,HDD,FILE,'b", -1, "1\n", "", 1},
    };
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        ScriptedDevice dev(BUS_NET, c.family);
        dev.Answer("*OPC?", c.opcReply);
        dev.ShortChunk(c.shortChunk);
        CScopeDevice scope(&dev);
        const QByteArray data = Pattern(c.size);
        EXPECT_EQ(SendFile(scope, data, "HDD", c.fileName), FALSE) << c.name;
        const QString writes = QString::fromLatin1(c.writes).replace("<crc>", CScopeDevice::CrcTrailer(data));
        // Splitting an empty text gives a list with one empty entry, not an empty list, so the
        // rows that send nothing are handled apart.
        EXPECT_EQ(dev.Writes(), writes.isEmpty() ? QStringList() : writes.split('|')) << c.name;
        EXPECT_EQ(prompter.Prompts().size(), c.messages) << c.name;
        EXPECT_EQ(dev.GetTimeout(), 10.0f) << c.name;
    }
}

// ---- Download --------------------------------------------------------------------------------------

TEST(GetFile, BlockHeadersAndPayloads) {
    const QByteArray hello = "hello";
    const QByteArray helloCrc = CScopeDevice::CrcTrailer(hello);
    const QString query = "CHDR OFF;TRANSFER_FILE? DISK,C,FILE,'a.txt'";
    const struct {
        const char* name;
        QByteArray reply; // empty: the instrument stays silent
        BOOL result;
        QByteArray data;
        // Sizes in the messages leave out the trailer: in the last row the block promises 108,
        // which less 8 makes 100, and 50 arrived. A count of 5 cannot even hold a trailer and is
        // refused as silly, while exactly 8 is a file of 0 bytes.
        QString message;
    } cases[] = {
        {"good", Block(hello + helloCrc + "\n", 13), TRUE, hello, ""},
        {"wrong CRC accepted", Block(hello + "00000000\n", 13), TRUE, hello, ""},
        {"a payload holding line ends and zeros", Block(QByteArray("a\nb\0c", 5) + "12345678\n", 13), TRUE,
         QByteArray("a\nb\0c", 5), ""},
        {"empty", Block("00000000\n", 8), FALSE, "", "Could not read file, 0 byte size."},
        {"silly: shorter than its trailer", Block("abcde\n", 5), FALSE, "",
         "Could not read file, 'silly' file size received"},
        {"silly: negative", "#9-00000001abcdefgh\n", FALSE, "",
         "Could not read file, 'silly' file size received"},
        {"silly: not a digit", "#90000x0013hello12345678\n", FALSE, "",
         "Could not read file, 'silly' file size received"},
        {"silly: header cut", "#900\n", FALSE, "", "Could not read file, 'silly' file size received"},
        {"not a block", "ERROR 21\n", FALSE, "", "Could not get file a.txt from scope"},
        {"no reply", "", FALSE, "", "Could not get file a.txt from scope"},
        {"short payload", Block(Pattern(50), 108), FALSE, "",
         "Could not read file a.txt: the DSO sent 50 of its 100 bytes."},
    };
    for (const auto& c : cases) {
        ScriptedPrompter prompter;
        ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
        dev.SetTimeout(4.0f);
        dev.Answer("*OPC?", "1\n");
        dev.Answer("CHDR?", "CHDR SHORT\n");
        if (!c.reply.isEmpty())
            dev.Answer(query.toLatin1(), c.reply);
        CScopeDevice scope(&dev);
        // The buffer starts filled because a failed download must empty it; the failing rows all
        // expect no data.
        QByteArray data = "stale";
        EXPECT_EQ(GetFile(scope, data, "C", "a.txt"), c.result) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
        EXPECT_EQ(prompter.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.name;
        QStringList writes{"*OPC?", "CHDR?", query};
        // A failure clears the link before the header setting is restored, so that the rest of a
        // bad reply is not taken for the answer to a later query.
        if (!c.result)
            writes << "<clear 0>";
        writes << "CHDR SHORT";
        EXPECT_EQ(dev.Writes(), writes) << c.name;
        for (float t : dev.ReadTimeouts())
            EXPECT_EQ(t, 30.0f) << c.name;
        EXPECT_EQ(dev.GetTimeout(), 4.0f) << c.name;
        EXPECT_EQ(dev.PendingMessages(), 0) << c.name << ": nothing of the reply is left for the next one";
    }
}

TEST(GetFile, RefusedWithoutACommand) {
    // One prompter serves both refusals, so the count of 1 at the end also shows that the Quillon
    // one is silent.
    ScriptedPrompter prompter;
    ScriptedDevice quillon(BUS_NET, FAMILY_QUILLON);
    CScopeDevice quillonScope(&quillon);
    QByteArray data;
    EXPECT_EQ(GetFile(quillonScope, data, "C", "a.txt"), FALSE);
    EXPECT_TRUE(quillon.Writes().isEmpty());

    ScriptedDevice dev(BUS_NET, FAMILY_CLASSIC);
    CScopeDevice scope(&dev);
    // The quote would end the quoted argument early and leave the rest of the name standing as
    // command text, so the name is refused before even *OPC? is sent.
    EXPECT_EQ(GetFile(scope, data, "C", "x'\r\n*RST"), FALSE);
    EXPECT_TRUE(dev.Writes().isEmpty());
    EXPECT_EQ(prompter.Prompts().size(), 1);
}

// ---- Against the simulated instrument -----------------------------------------------------------------

class ScopeFilesSim : public SimStorageFixture {
protected:
    // A file that cannot be opened reads as <missing>, which keeps it apart from one that was
    // stored empty.
    QByteArray Read(const QString& relative) const {
        QFile file(Path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The file is put on the disk directly, without a command to the instrument, so a medium's
    // write protection plays no part. It is closed on return, which leaves the bytes in place for
    // the next command. A failed ASSERT leaves this function, not the test that called it.
    void Write(const QString& relative, const QByteArray& bytes) {
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(ScopeFilesSim, AnUploadToTheFloppyArrivesInItsPartsAndIsStored) {
    TakeRecords();
    const QByteArray data = Pattern(10000);
    CScopeDevice scope(m_device.get());
    // TRANSFER_FILE names a medium and a file but no directory, so the upload goes to the
    // directory that is current on the medium.
    ASSERT_TRUE(CScopeDisk(DISK_FLOPPY, m_device.get()).ChangeDirectory("\\VELMAR_1.DIR\\"));
    TakeRecords();
    ASSERT_EQ(SendFile(scope, data, "flpy", "SC2.TRC"), TRUE);
    const QList<SimRecord> records = TakeRecords();
    ASSERT_EQ(records.size(), 6);
    // the header, three chunks and the trailer make one message, ended by the trailer only
    const QByteArray header = "TRANSFER_FILE DISK,flpy,FILE,'SC2.TRC',#9000010008";
    const QByteArray parts[] = {
        header, data.left(4096), data.mid(4096, 4096), data.mid(8192), CScopeDevice::CrcTrailer(data),
        "*OPC?"};
    const bool eoi[] = {false, false, false, false, true, true};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(records[i].payload, parts[i]) << i;
        EXPECT_EQ((records[i].flags & ROLP_EOI) != 0, eoi[i]) << i;
        // The first five records share one sequence number as parts of a single message. *OPC? is
        // a message of its own, and its number is left unchecked.
        if (i < 5) {
            EXPECT_EQ(records[i].sequence, records[0].sequence) << i;
        }
    }
    EXPECT_EQ(Read("FLPY/VELMAR_1.DIR/SC2.TRC"), data);
    EXPECT_TRUE(State().storage.transfers.crcMismatches.isEmpty());
    EXPECT_EQ(m_device->GetTimeout(), 10.0f);
    TakeCommands();

    // and back, whole, the trailer not in it
    QByteArray back;
    ASSERT_EQ(GetFile(scope, back, "FLPY", "SC2.TRC"), TRUE);
    EXPECT_EQ(back, data);
    EXPECT_EQ(TakeCommands(), QStringList({"*OPC?", "CHDR?",
                                           "CHDR OFF;TRANSFER_FILE? DISK,FLPY,FILE,'SC2.TRC'", "CHDR OFF"}));
    EXPECT_EQ(m_device->GetTimeout(), 10.0f);
}

TEST_F(ScopeFilesSim, AProtectedMediumKeepsItsFileAndABadTrailerIsRecorded) {
    Write("CARD/VELMAR_1.DIR/KEEP.TXT", "kept");
    ASSERT_TRUE(CScopeDisk(DISK_CARD, m_device.get()).ChangeDirectory("\\VELMAR_1.DIR\\"));
    Change([](SimState& s) { s.storage.classic["CARD"].writeProtected = true; });
    CScopeDevice scope(m_device.get());
    EXPECT_EQ(SendFile(scope, "new", "CARD", "KEEP.TXT"), TRUE) << "completion is all an upload reports";
    int code = 0;
    // SendFile returned TRUE because *OPC? was answered. That the medium refused the file is found
    // in the error register, which the caller has to read itself.
    ASSERT_TRUE(ReadErrorRegister(m_device.get(), &code));
    EXPECT_EQ(code, 53);
    EXPECT_EQ(Read("CARD/VELMAR_1.DIR/KEEP.TXT"), "kept");

    // a trailer that does not match (sent by hand: the program always sends the right one)
    Change([](SimState& s) { s.storage.classic["CARD"].writeProtected = false; });
    // The count of 11 is three data bytes and eight trailer characters. The NOEOI writes keep the
    // message open and the last WriteString ends it, as SendFile does with its trailer.
    m_device->WriteStringNOEOI("TRANSFER_FILE DISK,CARD,FILE,'BAD.TXT',#9000000011");
    m_device->WriteBinaryNOEOI("abc", 3);
    m_device->WriteString("%s", "00000000");
    EXPECT_EQ(State().storage.transfers.crcMismatches, QList<QByteArray>{"BAD.TXT"});
    ASSERT_TRUE(ReadErrorRegister(m_device.get(), &code));
    EXPECT_NE(code, 0);
    EXPECT_FALSE(QFile::exists(Path("CARD/VELMAR_1.DIR/BAD.TXT")));
}

TEST_F(ScopeFilesSim, DownloadFaults) {
    Write("C/big.bin", Pattern(20000));
    m_device->ModelFamily = FAMILY_KIVO;
    CScopeDevice scope(m_device.get());
    QByteArray data;
    {
        // a wrong trailer is accepted
        Change([](SimState& s) { s.storage.transfers.wrongDownloadCrc = true; });
        ScriptedPrompter prompter;
        ASSERT_EQ(GetFile(scope, data, "C", "big.bin"), TRUE);
        EXPECT_EQ(data, Pattern(20000));
        EXPECT_TRUE(prompter.Texts().isEmpty());
    }
    {
        // a block that ends before its count is no file
        Change([](SimState& s) { s.storage.transfers.cutDownloadAfter = 12000; });
        TakeCommands();
        ScriptedPrompter prompter;
        EXPECT_EQ(GetFile(scope, data, "C", "big.bin"), FALSE);
        // The block before left 20000 bytes in data, so this shows the failed call emptying it.
        EXPECT_TRUE(data.isEmpty());
        EXPECT_EQ(prompter.Texts(),
                  QStringList{"Could not read file big.bin: the DSO sent 12000 of its 20000 bytes."});
        // The comparison starts behind the first command, the completion wait. The clear is not a
        // command, so it does not stand between the query and the restored header setting.
        EXPECT_EQ(TakeCommands().mid(1, 3),
                  QStringList({"CHDR?", "CHDR OFF;TRANSFER_FILE? DISK,C,FILE,'big.bin'", "CHDR OFF"}));
        // the clear left nothing behind for the next exchange
        Change([](SimState& s) { s.storage.transfers.cutDownloadAfter = -1; });
        // The wrong trailer from the first block is still switched on. It makes no difference,
        // because a download is accepted whatever its trailer says.
        ASSERT_EQ(GetFile(scope, data, "C", "big.bin"), TRUE);
        EXPECT_EQ(data.size(), 20000);
    }
}

TEST_F(ScopeFilesSim, Deletions) {
    const struct {
        const char* name;
        QString fileName;
        std::function<void(SimMedium&)> medium;
        // 0 means the file is not listed afterwards, a positive value is the instrument's error
        // code, and -1 means that the deletion could not be confirmed or was refused. An empty
        // name gives 0 without sending anything.
        int result;
        // This is about SC1.TRC whatever name the row deletes, which is why NONE.TRC and the empty
        // name expect it to stay.
        bool stays;
        bool sent;
    } cases[] = {
        {"gone", "SC1.TRC", [](SimMedium&) {}, 0, false, true},
        {"refused with a code", "SC1.TRC", [](SimMedium& m) { m.writeProtected = true; }, 53, true, true},
        {"still listed with code 0", "SC1.TRC", [](SimMedium& m) { m.ignoreDeletes = true; }, -1, true, true},
        {"the check listing fails", "SC1.TRC", [](SimMedium& m) { m.leaveOutSummary = true; }, -1, false,
         true},
        {"not there at all", "NONE.TRC", [](SimMedium&) {}, 0, true, true},
        {"an empty name", "", [](SimMedium&) {}, 0, true, false},
        {"a name with a quote", "SC1.TRC';*RST;'", [](SimMedium&) {}, -1, true, false},
    };
    for (const auto& c : cases) {
        Change([&](SimState& s) {
            SetUpSimStorage(s.storage, m_dir.path());
            s.storage.classic["CARD"] = SimMedium{};
            s.storage.classic["CARD"].folder = Path("CARD");
            s.storage.classic["CARD"].currentDirectory = "\\VELMAR_1.DIR\\";
            // The row's fault goes in last, since assigning a new SimMedium above would wipe it
            // out.
            c.medium(s.storage.classic["CARD"]);
        });
        Write("CARD/VELMAR_1.DIR/SC1.TRC", "trace");
        CScopeDisk card(DISK_CARD, m_device.get());
        ASSERT_TRUE(card.ChangeDirectory("\\VELMAR_1.DIR\\"));
        TakeCommands();
        ScriptedPrompter prompter;
        CScopeDevice scope(m_device.get());
        // RemoveFile checks its work by listing the directory after the delete. A listing without
        // its summary counts as failed, so the result is -1 although the file is gone.
        EXPECT_EQ(RemoveFile(scope, &card, c.fileName), c.result) << c.name;
        EXPECT_EQ(QFile::exists(Path("CARD/VELMAR_1.DIR/SC1.TRC")), c.stays) << c.name;
        const QStringList commands = TakeCommands();
        // value(0) gives an empty text when no command was sent, which matches what those rows
        // expect.
        EXPECT_EQ(commands.value(0),
                  c.sent ? QStringLiteral("EXR?;DELETE_FILE DISK,CARD,FILE,'%1'").arg(c.fileName) : QString())
            << c.name;
        EXPECT_EQ(prompter.Prompts().size(), c.fileName.contains('\'') ? 1 : 0) << c.name;
    }

    ScriptedDevice quillon(BUS_NET, FAMILY_QUILLON);
    CScopeDevice quillonScope(&quillon);
    CScopeDisk disk(DISK_CARD, &quillon);
    EXPECT_EQ(RemoveFile(quillonScope, &disk, "SC1.TRC"), -1);
    EXPECT_TRUE(quillon.Writes().isEmpty());
}

} // namespace
