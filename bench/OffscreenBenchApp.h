// What a benchmark that opens windows starts with: the offscreen platform unless another is asked for,
// the application object, and a profile of its own in a temporary folder that has its first start
// behind it (no What's New, no welcome), so no question waits for an answer while it measures.
#pragma once

#include "framework/Profile.h"

#include <QApplication>
#include <QTemporaryDir>

class OffscreenBenchApp {
public:
    OffscreenBenchApp(int& argc, char** argv) : m_qt(OffscreenByDefault(argc), argv) {
        Profile::UseFile(m_folder.filePath(QStringLiteral("Quorvex.ini")));
        Profile::WriteInt(QStringLiteral("General"), QStringLiteral("WhatsNew"), 200);
        Profile::WriteInt(QStringLiteral("General"), QStringLiteral("FoundDevicesBefore"), 1);
    }

private:
    static int& OffscreenByDefault(int& argc) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_qt;
    QTemporaryDir m_folder;
};
