// The network device and its ROLP link end to end against the simulated instrument on its own loopback
// address: numbering and stale replies, split and long replies, service requests, bad headers, both
// serial polls, device clear, stalls and dropped links, addresses, and what only the socket seam shows
// (send calls, receive pieces, wait lengths).
#include "comm/NetworkDevice.h"
#include "sim/core/RolpServer.h"
#include "support/ScriptedBusDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Forwards to the system's sockets and records what the link asked of them.
class SpySockets : public SocketApi {
public:
    // One entry per Receive call. The count is the size asked for, not the size that arrived, so a
    // test can judge the pieces and waits the link chose apart from what the network delivered.
    struct ReceiveCall {
        long count;
        int ms;
        long got; // what the call returned
    };

    // Installing takes effect for links that exist already: tests create the spy after the
    // fixture's device and still see its calls. The spy is a local of the test body, so its
    // destructor uninstalls it before the fixture destroys the device, whose teardown then cannot
    // reach a dead object.
    SpySockets() { SocketApi::Install(this); }
    ~SpySockets() override { SocketApi::Install(nullptr); }

    std::function<bool(const QByteArray&, uint32_t*)> resolve; // replaces the resolver when set
    QList<QByteArray> resolved;
    QList<long> sends;
    QList<ReceiveCall> receives;
    QList<int> connectWaits; // ms
    // How many of the coming Send calls fail. Each failed call counts it down; at 0 the sends
    // reach the system again.
    int failSends = 0;

    bool Startup() override { return System().Startup(); }
    // The host is logged first, so a lookup that fails or is answered by the replacement shows up
    // too. An empty log therefore proves that the link never asked.
    bool Resolve(const QByteArray& host, uint32_t* address) override {
        resolved << host;
        return resolve ? resolve(host, address) : System().Resolve(host, address);
    }
    SocketHandle Create() override { return System().Create(); }
    bool SetNoDelay(SocketHandle s) override { return System().SetNoDelay(s); }
    bool SetLingerZero(SocketHandle s) override { return System().SetLingerZero(s); }
    bool Connect(SocketHandle s, uint32_t a, uint16_t p, int ms) override {
        connectWaits << ms;
        return System().Connect(s, a, p, ms);
    }
    long Send(SocketHandle s, const char* data, long count, int ms) override {
        // Logged ahead of the injected failure: a send that is made to fail still appears in the
        // list, although no byte of it reaches the socket.
        sends << count;
        if (failSends > 0) {
            --failSends;
            m_failed = true;
            return -1;
        }
        m_failed = false;
        return System().Send(s, data, count, ms);
    }
    long Receive(SocketHandle s, char* data, long count, int ms) override {
        m_failed = false;
        const long got = System().Receive(s, data, count, ms);
        receives << ReceiveCall{count, ms, got};
        return got;
    }
    long SendUrgent(SocketHandle s, uint8_t b) override { return System().SendUrgent(s, b); }
    long ReceiveUrgent(SocketHandle s, uint8_t* b, int ms) override {
        return System().ReceiveUrgent(s, b, ms);
    }
    // An injected failure never reaches the system, whose last error then belongs to some earlier
    // call. The flag masks that error, so the link sees a plain failure and not a timeout. The
    // next Send or Receive that goes through resets it.
    bool LastErrorWasTimeout() override { return !m_failed && System().LastErrorWasTimeout(); }
    void Close(SocketHandle s) override { System().Close(s); }

private:
    bool m_failed = false;
};

uint32_t Ipv4(const QString& dotted) {
    const QStringList parts = dotted.split('.');
    uint32_t a = 0;
    for (const QString& p : parts)
        a = (a << 8) | p.toUInt();
    return a;
}

// Gives each test its own instrument and device. Building the device opens no connection, the
// first operation does, so a test can still install a spy or change the server's behaviour
// beforehand.
class NetworkDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        dev = std::make_unique<CNetworkDevice>(BUS_NET, sim.Address(), QString());
        dev->SetTimeout(2.0f);
    }

    // An empty result stands for a failed read. A read that broke off with some bytes in hand
    // returns those bytes, so the status must be checked as well. The extra byte holds the
    // terminator, which has to come from ReadString: the 'Z' filling supplies no zero of its own.
    QByteArray Read(int max = 255) {
        std::vector<char> buffer(static_cast<size_t>(max) + 1, 'Z');
        if (!dev->ReadString(buffer.data(), max))
            return {};
        return QByteArray(buffer.data());
    }
    // The command goes through "%s" because WriteString takes a format; a percent sign in it stays
    // text. The write's result is not looked at here: when it fails, the read that follows comes
    // back empty.
    QByteArray Query(const char* command, int max = 255) {
        dev->WriteString("%s", command);
        return Read(max);
    }
    DeviceStatus Status() {
        DeviceStatus s;
        dev->GetStatus(&s.ibsta, &s.iberr, &s.ibcnt);
        return s;
    }
    QList<SimRecord> Records() { return sim.Transcript().Records(); }
    // Numbers in the order the server logged the messages. Writes get no reply, so a caller must
    // first wait until the transcript holds as many records as it expects.
    QList<int> Sequences() {
        QList<int> numbers;
        for (const SimRecord& r : Records())
            numbers << r.sequence;
        return numbers;
    }

    // Thirty bytes with the line feed. The tests that split or cut the reply count on this length
    // and on the exact text.
    static constexpr const char* IDN = "VELMAR,DX424,DX42400123,8.6.0\n";
    // Declared before the device, so it is destroyed after it: the device can still close its link
    // against a running server.
    SimInstance sim;
    std::unique_ptr<CNetworkDevice> dev;
};

TEST_F(NetworkDeviceTest, QueryRoundTrip) {
    EXPECT_EQ(Query("*IDN?"), IDN);
    const DeviceStatus s = Status();
    EXPECT_TRUE(s.ibsta & IBSTA_END);
    EXPECT_FALSE(s.ibsta & IBSTA_ERR);
    EXPECT_EQ(s.ibcnt, int(strlen(IDN)));
    // A single record: the read took the reply without sending a message of its own.
    ASSERT_EQ(Records().size(), 1);
    const SimRecord r = Records().first();
    EXPECT_EQ(r.flags, ROLP_DATA | ROLP_EOI);
    EXPECT_EQ(r.sequence, 1);
    EXPECT_EQ(r.length, 5u);
    EXPECT_EQ(r.payload, "*IDN?");
    EXPECT_EQ(dev->WaitForOPC(), 1);
    EXPECT_EQ(dev->SupportsBinaryTransfers(), 1);
}

TEST_F(NetworkDeviceTest, SequenceNumbersMoveOnAfterEoiAndWrapTo1) {
    // Each complete message uses up a number, so these take 1, 2 and 3. The unfinished "*C" and
    // its ending "LS" then share 4, since only an end of message moves the number on.
    ASSERT_TRUE(dev->WriteString("*CLS") && dev->WriteString("*CLS") && dev->WriteString("*CLS"));
    EXPECT_EQ(Status().ibsta, IBSTA_SEND_DONE);
    ASSERT_TRUE(dev->WriteStringNOEOI("*C") && dev->WriteString("LS"));
    ASSERT_TRUE(sim.Transcript().WaitFor(5, 5000));
    EXPECT_EQ(Sequences(), (QList<int>{1, 2, 3, 4, 4}));
    EXPECT_EQ(Records()[3].flags, ROLP_DATA);
    EXPECT_EQ(sim.Transcript().Commands().last(), "*CLS");

    // These 252 writes bring the transcript to 257 records. From index 5 on, the index equals the
    // number, so index 255 holds 255 and index 256 shows the wrap, which goes to 1 and skips 0.
    for (int n = 5; n <= 256; ++n)
        ASSERT_TRUE(dev->WriteBinary("*CLS", 4));
    ASSERT_TRUE(sim.Transcript().WaitFor(257, 5000));
    const QList<int> numbers = Sequences();
    EXPECT_EQ(numbers[255], 255);
    EXPECT_EQ(numbers[256], 1);
}

// Four rules meet in the table: number 0 means an unnumbered reply and is accepted, a service
// request is exempt, a lower number is stale, and a number far above the last one sent is a
// leftover from before the wrap, as with 250 after 2. A number just ahead, such as 6 after 5, is
// accepted.
TEST(NetworkLink, StaleReplyRule) {
    const struct {
        int last, received;
        bool srq, stale;
    } cases[] = {
        {5, 4, false, true},   {2, 250, false, true}, {250, 2, false, true}, {5, 5, false, false},
        {5, 0, false, false},  {5, 6, false, false},  {5, 4, true, false},   {1, 255, false, true},
        {255, 1, false, true}, {1, 2, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNetworkLink::IsStaleReply(c.last, c.received, c.srq), c.stale)
            << c.last << " " << c.received;
}

TEST_F(NetworkDeviceTest, StaleRepliesAreDropped) {
    sim.Server().InjectFault(RolpFault::StaleReply);
    EXPECT_EQ(Query("*IDN?"), IDN);

    // A reply that comes after its read gave up is older than the next command and is dropped too.
    sim.Server().InjectFault(RolpFault::Delay, 600);
    // The read gives up after 200 ms while the reply is held back for 600 ms, so it arrives when
    // the next command is already under way. The 3 seconds set below leave that query time to drop
    // it and wait for its own answer.
    dev->SetTimeout(0.2f);
    EXPECT_TRUE(Query("*IDN?").isEmpty());
    EXPECT_EQ(Status().ibsta & (IBSTA_ERR | IBSTA_TIMO), IBSTA_ERR | IBSTA_TIMO);
    EXPECT_EQ(Status().iberr, IBERR_TRANSFER);
    dev->SetTimeout(3.0f);
    EXPECT_EQ(Query("*OPC?"), "1\n");
}

// Without numbers nothing can be recognised as stale, so the second query passes only if the link
// takes unnumbered replies as they come.
TEST_F(NetworkDeviceTest, UnnumberedRepliesAreAccepted) {
    sim.Server().SetNumbered(false);
    EXPECT_EQ(Query("*IDN?"), IDN);
    EXPECT_EQ(Query("*OPC?"), "1\n");
    EXPECT_FALSE(dev->Link().PeerNumbersMessages());
}

TEST_F(NetworkDeviceTest, SplitReplyIsReadAsOneAndEndsWithTheLastPart) {
    sim.Server().InjectFault(RolpFault::SplitReply, 7);
    EXPECT_EQ(Query("*IDN?"), IDN);
    EXPECT_TRUE(Status().ibsta & IBSTA_END);

    // The first part is exactly as long as the read. A full buffer at the end of a part must not
    // count as the end of the reply: END stays off until the last part has been read.
    sim.Server().InjectFault(RolpFault::SplitReply, 10);
    EXPECT_EQ(Query("*IDN?", 10), "VELMAR,DX4");
    EXPECT_FALSE(Status().ibsta & IBSTA_END);
    EXPECT_EQ(Read(), QByteArray(IDN).mid(10));
    EXPECT_TRUE(Status().ibsta & IBSTA_END);
}

TEST_F(NetworkDeviceTest, ReplyLongerThanTheReadStaysPending) {
    // The 30 bytes are taken in reads of 10, 5 and 15. The later reads send no command; they
    // continue where the previous one stopped.
    EXPECT_EQ(Query("*IDN?", 10), "VELMAR,DX4");
    EXPECT_EQ(Status().ibcnt, 10);
    EXPECT_EQ(Read(5), "24,DX");
    EXPECT_EQ(Read(), "42400123,8.6.0\n");
    // A write flushes what is left of a reply no one reads.
    EXPECT_EQ(Query("*IDN?", 3), "VEL");
    // 27 bytes of the identification were still unread. Left in the stream, they would stand in
    // front of this reply and be taken for its header.
    EXPECT_EQ(Query("*OPC?"), "1\n");
}

TEST_F(NetworkDeviceTest, ServiceRequestMessagesSetAndClearRqs) {
    sim.Server().InjectFault(RolpFault::SrqMessage, '1');
    EXPECT_EQ(Query("*OPC?"), "1\n");
    EXPECT_TRUE(Status().ibsta & IBSTA_RQS);
    // Two bytes are "1\n" alone: the service request that came before the reply is handled on the
    // way and adds nothing to the count.
    EXPECT_EQ(Status().ibcnt, 2);
    sim.Server().InjectFault(RolpFault::SrqMessage, '0');
    EXPECT_EQ(Query("*OPC?"), "1\n");
    EXPECT_FALSE(Status().ibsta & IBSTA_RQS);
}

TEST_F(NetworkDeviceTest, BadHeadersReconnectAndTheReadRunsToItsTimeout) {
    const struct {
        RolpFault fault;
        int argument;
    } cases[] = {{RolpFault::BadVersion, 0}, {RolpFault::NoDataFlag, 0}, {RolpFault::ShortHeader, 3}};
    int connections = 0;
    // Opens the connection first, so that the counts taken below start from a link that is already
    // up.
    EXPECT_EQ(Query("*OPC?"), "1\n");
    for (const auto& c : cases) {
        connections = sim.Server().Connections();
        dev->SetTimeout(0.5f);
        sim.Server().InjectFault(c.fault, c.argument);
        EXPECT_TRUE(Query("*IDN?").isEmpty());
        EXPECT_EQ(Status().ibsta & (IBSTA_ERR | IBSTA_TIMO), IBSTA_ERR | IBSTA_TIMO);
        dev->SetTimeout(2.0f);
        EXPECT_EQ(Query("*OPC?"), "1\n");
        // Exactly one more connection: the bad header cost the old link, and neither the rest of
        // the read nor the next query opened further ones.
        EXPECT_EQ(sim.Server().Connections(), connections + 1);
    }
}

TEST_F(NetworkDeviceTest, SerialPollOutOfBandWhenThePeerNumbersItsMessages) {
    sim.Instrument().Update([](SimState& s) { s.statusByte = 0x41; });
    // A reply has to come in before the poll, because the way the poll is sent depends on whether
    // the peer numbers its messages.
    EXPECT_EQ(Query("*OPC?"), "1\n");
    ASSERT_TRUE(dev->Link().PeerNumbersMessages());
    unsigned short results[5] = {};
    EXPECT_EQ(dev->SerialPoll(results), 1);
    EXPECT_EQ(results[0], 0x41);
    const SimRecord last = Records().last();
    EXPECT_TRUE(last.urgent);
    EXPECT_EQ(last.payload, "S");

    sim.Server().InjectFault(RolpFault::NoUrgentReply);
    dev->SetTimeout(0.3f);
    // A value that cannot be mistaken for a result: the failed poll must overwrite it with 0. Its
    // status is the error bit alone, without the timeout bit that a read sets when it runs out of
    // time.
    results[0] = 9;
    EXPECT_EQ(dev->SerialPoll(results), 0);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(Status().ibsta, IBSTA_ERR);
    EXPECT_EQ(Status().iberr, IBERR_TRANSFER);
}

TEST_F(NetworkDeviceTest, SerialPollInBandWhenThePeerDoesNotNumber) {
    sim.Server().SetNumbered(false);
    // Has the top bit set, so a sign extension on the way into the unsigned short would show as
    // 0xFFC4.
    sim.Instrument().Update([](SimState& s) { s.statusByte = 0xC4; });
    EXPECT_EQ(Query("*OPC?"), "1\n");
    unsigned short results[5] = {};
    EXPECT_EQ(dev->SerialPoll(results), 1);
    EXPECT_EQ(results[0], 0xC4);
    EXPECT_EQ(Status().ibsta, IBSTA_CMPL);
    const SimRecord last = Records().last();
    EXPECT_EQ(last.flags, ROLP_DATA | ROLP_POLL);
    EXPECT_EQ(last.length, 0u);
}

TEST_F(NetworkDeviceTest, DeviceClearKeepsTheConnectionOfANumberingPeerUnlessForced) {
    // A clear keeps the link only for a numbering peer without force, where the numbers tell old
    // replies from new ones. In the other two cases the leftover of the reply has to go with the
    // connection.
    const struct {
        bool numbered;
        int force;
        bool reconnects;
    } cases[] = {{true, 0, false}, {true, 1, true}, {false, 0, true}};
    for (const auto& c : cases) {
        sim.Server().SetNumbered(c.numbered);
        EXPECT_EQ(Query("*IDN?", 4), "VELM"); // leaves the rest of the reply pending
        const int connections = sim.Server().Connections();
        dev->DeviceClear(c.force);
        // The server has surely accepted a new connection once a reply came over it.
        EXPECT_EQ(Query("*OPC?"), "1\n") << c.numbered << c.force;
        EXPECT_EQ(sim.Server().Connections(), connections + (c.reconnects ? 1 : 0)) << c.numbered << c.force;
        bool cleared = false;
        for (const SimRecord& r : Records())
            cleared = cleared || (r.flags == (ROLP_DATA | ROLP_CLEAR) && r.length == 0);
        EXPECT_TRUE(cleared);
    }
}

TEST_F(NetworkDeviceTest, StallMidPayloadEndsTheReadAtItsTimeout) {
    dev->SetTimeout(0.4f);
    sim.Server().InjectFault(RolpFault::StallPayload, 4);
    // The four bytes that came are returned even though the read failed. The link is closed
    // because the rest of the payload could still arrive and would be read as the next header.
    EXPECT_EQ(Query("*IDN?"), "VELM");
    const DeviceStatus s = Status();
    EXPECT_EQ(s.ibsta & (IBSTA_ERR | IBSTA_TIMO), IBSTA_ERR | IBSTA_TIMO);
    EXPECT_EQ(s.iberr, IBERR_TRANSFER);
    EXPECT_EQ(s.ibcnt, 4);
    EXPECT_FALSE(dev->Link().IsConnected());
    dev->SetTimeout(2.0f);
    EXPECT_EQ(Query("*OPC?"), "1\n");
    EXPECT_EQ(sim.Server().Connections(), 2);
}

// A peer whose header announces 0x7fffffff bytes and then sends one byte every 20 ms keeps every wait
// short; the read, and the flush of the rest that the next command starts, must still end soon, as a
// stall does: the bytes so far kept, error 6, the link closed.
class TricklingPeerTest : public NetworkDeviceTest {
protected:
    // The base set-up comes first since it creates the instrument and the device used here. The
    // 100 bytes at 20 ms each take 2 seconds, four times the timeout of half a second.
    void SetUp() override {
        NetworkDeviceTest::SetUp();
        sim.Instrument().AddCommand({"TRICKLE?"}, [](SimCommand& c) { c.ReplyRaw(QByteArray(kBytes, 't')); });
        dev->SetTimeout(0.5f);
        sim.Server().InjectFault(RolpFault::TrickleReply, 20);
        ASSERT_TRUE(dev->WriteString("TRICKLE?"));
    }
    void ExpectEndedAsAStall() {
        const DeviceStatus s = Status();
        EXPECT_EQ(s.ibsta & (IBSTA_ERR | IBSTA_TIMO), IBSTA_ERR | IBSTA_TIMO);
        EXPECT_EQ(s.iberr, IBERR_TRANSFER);
        EXPECT_FALSE(dev->Link().IsConnected());
    }
    void ExpectTheNextQueryWorks() {
        dev->SetTimeout(2.0f);
        EXPECT_EQ(Query("*OPC?"), "1\n");
    }

    static constexpr int kBytes = 100; // two seconds of trickle, far beyond the read's budget
};

TEST_F(TricklingPeerTest, TheReadEndsBeforeTheTrickleDoes) {
    std::vector<char> buffer(256, 'Z');
    const int n = dev->ReadBinary(buffer.data(), 255);
    EXPECT_LT(n, kBytes);
    EXPECT_EQ(QByteArray(buffer.data(), n), QByteArray(n, 't'));
    ExpectEndedAsAStall();
    EXPECT_EQ(Status().ibcnt, n);
    ExpectTheNextQueryWorks();
}

TEST_F(TricklingPeerTest, TheFlushOfThePendingRestEndsBeforeTheTrickleDoes) {
    char buffer[4];
    ASSERT_EQ(dev->ReadBinary(buffer, 4), 4); // the announced rest stays pending
    ASSERT_TRUE(dev->Link().IsConnected());
    // Installed after the first read, so its log holds the receives of the flush alone. Failed
    // receives count as 0 in the sum below, which must stay under the 96 bytes still to come.
    SpySockets spy;
    EXPECT_EQ(dev->WriteString("*OPC?"), 0); // its flush gives up, and the command is not sent
    long flushed = 0;
    for (const auto& r : spy.receives)
        flushed += std::max(r.got, 0L);
    EXPECT_LT(flushed, kBytes - 4);
    EXPECT_EQ(Status().iberr, IBERR_TRANSFER);
    EXPECT_FALSE(dev->Link().IsConnected());
    ExpectTheNextQueryWorks();
}

TEST_F(NetworkDeviceTest, A64MiBBlockAtLoopbackSpeedArrivesWholeWithAShortTimeout) {
    const QByteArray block(64 * 1024 * 1024, 'b');
    sim.Instrument().AddCommand({"BLOCK?"}, [block](SimCommand& c) { c.ReplyRaw(block); });
    dev->SetTimeout(0.1f); // far shorter than the transfer: the floor rate's budget carries it
    ASSERT_TRUE(dev->WriteString("BLOCK?"));
    std::vector<char> buffer(block.size());
    EXPECT_EQ(dev->ReadBinary(buffer.data(), int(block.size())), int(block.size()));
    EXPECT_FALSE(Status().ibsta & IBSTA_ERR);
    EXPECT_TRUE(Status().ibsta & IBSTA_END);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two blocks of 64 MiB.
    EXPECT_TRUE(QByteArray(buffer.data(), int(block.size())) == block);
}

TEST_F(NetworkDeviceTest, DroppedLinkAndStoppedInstrument) {
    EXPECT_EQ(Query("*OPC?"), "1\n");
    sim.Server().InjectFault(RolpFault::DropConnection);
    dev->SetTimeout(0.5f);
    EXPECT_TRUE(Query("*IDN?").isEmpty());
    EXPECT_TRUE(Status().ibsta & IBSTA_ERR);
    EXPECT_EQ(Query("*OPC?"), "1\n");

    // Kept so that the server can come back at the address the device already holds. The device
    // needs no call to recover: its next operation connects again.
    const QString address = sim.Address();
    sim.Stop();
    EXPECT_TRUE(Query("*IDN?").isEmpty());
    EXPECT_FALSE(dev->WriteString("*IDN?"));
    EXPECT_EQ(Status().ibsta, IBSTA_ERR);
    EXPECT_EQ(Status().iberr, IBERR_TRANSFER);
    EXPECT_EQ(Status().ibcnt, 0);

    ASSERT_TRUE(sim.Server().Start(address));
    EXPECT_EQ(Query("*IDN?"), IDN);
}

TEST_F(NetworkDeviceTest, AddressesThatNameNoInstrumentFailWithoutConnecting) {
    SpySockets spy;
    // Refuses every name, so no case depends on the machine's own name lookup. Malformed dotted
    // text such as "1.2.3" is passed on as a name, while the empty text and the two reserved
    // addresses fail before the resolver is asked.
    spy.resolve = [](const QByteArray&, uint32_t*) { return false; };
    const struct {
        const char* address;
        bool resolves; // goes to the resolver
    } cases[] = {
        {"", false},      {"no-such-host", true}, {"300.1.1.1", true},        {"1.2.3", true},
        {"1..2.3", true}, {"10.0.0.1x", true},    {"255.255.255.255", false}, {"0.0.0.0", false},
    };
    for (const auto& c : cases) {
        spy.resolved.clear();
        CNetworkDevice bad(BUS_NET, c.address, QString());
        EXPECT_EQ(bad.WriteString("*IDN?"), 0) << c.address;
        int status = 0, error = 0, count = -1;
        bad.GetStatus(&status, &error, &count);
        EXPECT_EQ(status, IBSTA_ERR) << c.address;
        EXPECT_EQ(error, IBERR_ADDRESS) << c.address;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(spy.resolved, c.resolves ? QList<QByteArray>{c.address} : QList<QByteArray>{}) << c.address;
    }
    EXPECT_EQ(sim.Server().Connections(), 0);

    // A dotted address is used as it stands; a name that resolves is used like one.
    spy.resolved.clear();
    const QString address = sim.Address();
    spy.resolve = [address](const QByteArray& host, uint32_t* a) {
        *a = Ipv4(address);
        return host == "scope.lab";
    };
    CNetworkDevice named(BUS_NET, "scope.lab", QString());
    EXPECT_EQ(named.WriteString("*OPC?"), 1);
    char reply[8] = {};
    EXPECT_EQ(named.ReadString(reply, 7), 1);
    EXPECT_STREQ(reply, "1\n");
    // One lookup for a write and a read: the name is resolved when connecting, and the connection
    // is then reused.
    EXPECT_EQ(spy.resolved, QList<QByteArray>{"scope.lab"});
}

TEST_F(NetworkDeviceTest, RefusedConnectionIsATransferError) {
    sim.Stop();
    EXPECT_EQ(dev->WriteString("*IDN?"), 0);
    EXPECT_EQ(Status().ibsta, IBSTA_ERR);
    EXPECT_EQ(Status().iberr, IBERR_TRANSFER);
    EXPECT_FALSE(dev->Link().IsConnected());
}

TEST_F(NetworkDeviceTest, ConnectingWaitsWhatItIsAskedToAndDataOperationsAskForTwoSeconds) {
    SpySockets spy;
    EXPECT_EQ(dev->EnsureConnected(5), 1);
    EXPECT_EQ(dev->EnsureConnected(5), 1); // connected already: no second attempt
    dev->Disconnect();
    EXPECT_EQ(Query("*OPC?"), "1\n");
    // EnsureConnected takes seconds, hence 5000 for the first attempt. The second call adds no
    // entry, and the query after the disconnect adds 2000.
    EXPECT_EQ(spy.connectWaits, (QList<int>{5000, 2000}));
}

TEST_F(NetworkDeviceTest, SmallPayloadsGoOutInOneSendLargeOnesInTwo) {
    SpySockets spy;
    const QByteArray small(8191, 'a'), large(8192, 'b');
    ASSERT_TRUE(dev->WriteBinary(small.constData(), int(small.size())));
    // The limit lies at 8192 payload bytes. One byte less goes out together with the 8-byte header
    // as 8199 bytes; from 8192 on, header and payload are sent separately. The device's count
    // covers the payload only.
    EXPECT_EQ(spy.sends, (QList<long>{8 + 8191}));
    spy.sends.clear();
    ASSERT_TRUE(dev->WriteBinary(large.constData(), int(large.size())));
    EXPECT_EQ(spy.sends, (QList<long>{8, 8192}));
    EXPECT_EQ(Status().ibcnt, 8192);
    ASSERT_TRUE(sim.Transcript().WaitFor(2, 5000));
    EXPECT_EQ(Records()[1].payload, large);
}

TEST_F(NetworkDeviceTest, PayloadsAreReceivedInPiecesOf512) {
    sim.Instrument().AddCommand({"BLOCK?"}, [](SimCommand& c) { c.ReplyRaw(QByteArray(2000, 'q')); });
    ASSERT_TRUE(dev->WriteString("BLOCK?"));
    SpySockets spy;
    std::vector<char> buffer(4096);
    EXPECT_EQ(dev->ReadBinary(buffer.data(), 4096), 2000);
    ASSERT_FALSE(spy.receives.isEmpty());
    EXPECT_EQ(spy.receives.first().count, 8); // the header
    long total = 0;
    for (int i = 1; i < spy.receives.size(); ++i) {
        EXPECT_LE(spy.receives[i].count, 512);
        total += spy.receives[i].count;
    }
    // The sum is over the sizes asked for. It comes to 2000, for instance as three pieces of 512
    // and one of 464, when no byte is asked for twice.
    EXPECT_EQ(total, 2000);
    EXPECT_EQ(QByteArray(buffer.data(), 2000), QByteArray(2000, 'q'));
}

TEST_F(NetworkDeviceTest, HeaderWaitsOfAShortReadLastNoLongerThanItsTimeout) {
    EXPECT_EQ(Query("*OPC?"), "1\n");
    SpySockets spy;
    // Ten milliseconds, which is the bound for the single waits checked below. The link is already
    // up, so the log holds nothing but the read's own receives.
    dev->SetTimeout(0.01f);
    char buffer[16];
    EXPECT_EQ(dev->ReadString(buffer, 15), 0); // nothing was asked: nothing comes
    EXPECT_EQ(Status().ibsta & (IBSTA_ERR | IBSTA_TIMO), IBSTA_ERR | IBSTA_TIMO);
    ASSERT_FALSE(spy.receives.isEmpty());
    for (const auto& r : spy.receives)
        EXPECT_LE(r.ms, 10);
}

TEST_F(NetworkDeviceTest, FailedSendClosesTheLinkAndTheNextOperationReconnects) {
    EXPECT_EQ(Query("*OPC?"), "1\n");
    SpySockets spy;
    spy.failSends = 1;
    EXPECT_EQ(dev->WriteString("*IDN?"), 0);
    EXPECT_TRUE(Status().ibsta & IBSTA_ERR);
    EXPECT_EQ(Status().iberr, IBERR_TRANSFER);
    EXPECT_FALSE(dev->Link().IsConnected());
    EXPECT_EQ(Query("*IDN?"), IDN);
    EXPECT_EQ(sim.Server().Connections(), 2);
}

TEST_F(NetworkDeviceTest, RemoteLocalAndLocalAll) {
    // Remote sends an empty message with its flag and no end of message, and the flag then stays
    // on the messages that follow. Local sends an empty message without it, which ends that state
    // at the instrument.
    EXPECT_EQ(dev->Remote(), 1);
    EXPECT_EQ(Query("*OPC?"), "1\n");
    EXPECT_TRUE(sim.Instrument().State().remote);
    EXPECT_EQ(dev->Local(), 1);
    EXPECT_EQ(dev->LocalAll(), 1);
    EXPECT_EQ(Query("*OPC?"), "1\n");
    const QList<SimRecord> r = Records();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].flags, ROLP_DATA | ROLP_REMOTE);
    EXPECT_EQ(r[0].length, 0u);
    EXPECT_EQ(r[1].flags, ROLP_DATA | ROLP_REMOTE | ROLP_EOI);
    EXPECT_EQ(r[2].flags, ROLP_DATA);
    EXPECT_EQ(r[2].length, 0u);
    EXPECT_EQ(r[3].flags, ROLP_DATA | ROLP_EOI); // LocalAll sent nothing of its own
    EXPECT_FALSE(sim.Instrument().State().remote);
}

TEST_F(NetworkDeviceTest, ReadLineAddsNoTerminatorAndReadBinaryCounts) {
    dev->WriteString("*OPC?");
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 'Z');
    EXPECT_EQ(dev->ReadLine(buffer, 15), 1);
    // The third byte still holds the filling, which shows that ReadLine wrote the two reply bytes
    // and no zero behind them.
    EXPECT_EQ(QByteArray(buffer, 3), "1\nZ");
    dev->WriteString("*IDN?");
    EXPECT_EQ(dev->ReadBinary(buffer, 15), 15);
}

TEST_F(NetworkDeviceTest, DeviceOperationsAgainstTheInstrument) {
    sim.Instrument().Update([](SimState& s) {
        s.headerMode = SimHeaderMode::Short;
        s.byteOrderHi = false;
        s.presentOptions = {"HW", "OS STD"};
        s.mathAliases["F2"] = "Ratio";
    });
    dev->ModelFamily = FAMILY_KIVO;
    {
        // The inner block matters: both objects put back the settings they found when it closes.
        // The query after it therefore answers SHORT and LO again, although HI and no headers were
        // in force inside.
        CSavedHeaderMode header(dev.get());
        CSavedByteOrder order(dev.get());
        dev->WriteString("CHDR OFF;CORD HI");
        EXPECT_EQ(Query("CORD?"), "HI\n");
    }
    EXPECT_EQ(Query("CHDR?;CORD?"), "CHDR SHORT;CORD LO\n");
    EXPECT_TRUE(dev->RefreshOptions());
    EXPECT_EQ(dev->Options, "MC0,FD0,HW");
    EXPECT_EQ(dev->CheckStatusByte(), 1);
    EXPECT_EQ(dev->QueryMathNames(), 1);
    EXPECT_EQ(dev->NbChannels, 4);
    EXPECT_EQ(dev->NbParameters, 6);
    ASSERT_EQ(dev->MathNamePairs.size(), 4);
    EXPECT_EQ(dev->MathNamePairs[1].Alias, "Ratio");
    EXPECT_EQ(dev->MathNamePairs[2].Alias, "F3");
}

TEST_F(NetworkDeviceTest, ConfigureThroughTheDialogHook) {
    EXPECT_EQ(dev->Configure(), 0); // no dialog installed
    ScriptedBusDialogs dialogs;

    // Brings the link up, so that finding it closed after the address change means something.
    EXPECT_EQ(Query("*OPC?"), "1\n");
    NetworkDeviceSettings shown;
    dialogs.network = [&](NetworkDeviceSettings& s) {
        shown = s;
        s.Address = "192.0.2.7";
        s.SimDesc = "bench scope";
        return true;
    };
    dev->SimFamily = "family";
    EXPECT_EQ(dev->Configure(), 1);
    EXPECT_EQ(shown.Address, sim.Address());
    EXPECT_EQ(shown.SimFamily, "family");
    EXPECT_EQ(dev->GetAddressString(), "192.0.2.7");
    EXPECT_EQ(dev->SimDesc, "bench scope");
    // The old connection must not serve the new address.
    EXPECT_FALSE(dev->Link().IsConnected());

    // The callback changes the settings and then declines. The device must work on a copy, since
    // its address has to stay as it was.
    dialogs.network = [](NetworkDeviceSettings& s) {
        s.Address = "changed";
        return false;
    };
    EXPECT_EQ(dev->Configure(), 0);
    EXPECT_EQ(dev->GetAddressString(), "192.0.2.7");

    CNetworkDevice longAddress(BUS_NET, QString(300, 'a'), QString());
    EXPECT_EQ(longAddress.GetAddressString().size(), 255);
}

} // namespace
