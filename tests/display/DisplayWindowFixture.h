// A display window test's set-up: the simulated instrument, the main frame shown with the display kind's
// template, the test's profile and scripted services; UseSim makes the simulator the active instrument
// (identified as at start-up), Open opens a display window on it.
#pragma once

#include "comm/NetworkDevice.h"
#include "display/ui/ScopeDisplayDoc.h"
#include "display/ui/ScopeDisplayView.h"
#include "framework/ui/DialogRunner.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/DisplayFlags.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/ChildFrames.h"
#include "shell/ui/MainFrame.h"
#include "sim/core/RolpServer.h"
#include "sim/core/SimPersonalities.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedServices.h"
#include "support/TestMainFrame.h"
#include "support/TestProfile.h"

#include "QtTestSupport.h"

#include <QImage>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

// The colours of every third pixel of every third row: a picture with something on it has many.
inline int ColoursIn(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class DisplayWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        frame = MakeTestMainFrame(app);
        ASSERT_TRUE(frame);
        tmpl = MakeDocTemplate<CScopeDisplayDoc, CChildFrame, CScopeDisplayView>(IDR_DISPLAY);
        app.AddDocTemplate(tmpl);
        frame->resize(1000, 760);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        g_bDisplayAutoRefresh = FALSE;
        g_bAutoRefreshSuspended = FALSE;
    }
    void TearDown() override {
        app.CloseAllDocuments();
        FlushDeletes();
        EXPECT_FALSE(g_bReadingImage);
        EXPECT_EQ(dialogs.UnexpectedCount(), 0) << dialogs.Runs().join(',').toStdString();
        EXPECT_EQ(prompter.UnexpectedCount(), 0) << prompter.Texts().join('|').toStdString();
    }
    // The simulated instrument as the active one, with a personality, identified as at start-up.
    CNetworkDevice* UseSim(const QString& personality = QString()) {
        if (!personality.isEmpty())
            sim.Instrument().Update([&](SimState& s) { ASSERT_TRUE(ApplySimPersonality(personality, s)); });
        auto* device = new CNetworkDevice(BUS_NET, sim.Address(), QString());
        const int index = app.m_DeviceList.Add(device);
        app.m_DeviceList.SetActiveIndex(index);
        device->Identify(0, 1.0f, 0);
        return device;
    }
    CScopeDisplayDoc* Open() {
        auto* doc = dynamic_cast<CScopeDisplayDoc*>(tmpl->OpenDocumentFile(QString(), TRUE));
        if (doc)
            QCoreApplication::processEvents();
        return doc;
    }

    TestProfile profile;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    TestClipboard clipboard;
    ScriptedFileDialogs files;
    SimInstance sim;
    CQuorvexApp app;
    CMainFrame* frame = nullptr;
    DocTemplate* tmpl = nullptr;
};
