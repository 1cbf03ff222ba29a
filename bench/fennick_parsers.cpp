// The rates of the text readers at 1x, 10x and 100x a realistic size: INF sections (a driver INF of
// 200 sections, each naming a string of [Strings]), device-tree devices through a removal run (/r
// over 200 devices, one in twenty removed), and firmware database lines (a database of 1,000 lines,
// and one group line of 1,000 models). A reader that grows linearly keeps its rate as the input
// grows, so the last column, the rate at this size over the rate at 1x, stays near 1.
#include "firmware/FirmwareDatabase.h"
#include "installer/DeviceTree.h"
#include "installer/DriverInstaller.h"
#include "installer/InfReader.h"
#include "installer/PosixInstallerPlatform.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScales[] = {1, 10, 100};
// The largest scale measured; a first argument lowers it, for readers too slow to wait for at 100x.
int g_maxScale = 100;

// The best of a few runs, so that one slow run of a busy machine does not count; fewer runs of the
// large sizes, which take long enough on their own.
double BestSeconds(int scale, const std::function<void()>& run) {
    const int runs = scale >= 100 ? 2 : 5;
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (best == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

// One line per size: the count, the time, the rate and its ratio to the rate at 1x.
void Measure(const char* what, const char* unit, int realistic,
             const std::function<std::function<void()>(int count)>& prepare) {
    double baseRate = 0;
    for (int scale : kScales) {
        if (scale > g_maxScale)
            break;
        const int count = realistic * scale;
        const std::function<void()> run = prepare(count);
        const double seconds = BestSeconds(scale, run);
        const double rate = count / seconds;
        if (baseRate == 0)
            baseRate = rate;
        std::printf("%-34s %4dx %9d %-8s %9.4f s %12.0f %s/s  ratio %.2f\n", what, scale, count, unit,
                    seconds, rate, unit, rate / baseRate);
        std::fflush(stdout);
    }
}

std::string MakeInf(int sections) {
    std::string text = "[Version]\nSignature = \"$Windows NT$\"\nClass = USB\nProvider = %Maker%\n";
    for (int i = 0; i < sections; ++i) {
        const std::string n = std::to_string(i);
        text += "[Install_" + n + "]\nAddReg = Reg_" + n + ", %Desc_" + n + "%\nCopyFiles = Files_" + n +
                "\nDriverVer = 01/02/2024, 1.2.3." + n + " ; the version\n";
    }
    text += "[Strings]\nMaker = \"Velmar\"\n";
    for (int i = 0; i < sections; ++i)
        text += "Desc_" + std::to_string(i) + " = \"Device " + std::to_string(i) + ", USB\"\n";
    return text;
}

// Reads the INF and every line of every install section, as the INF cleaning does.
std::function<void()> ReadInf(int sections) {
    return [text = MakeInf(sections), sections] {
        InfDocument doc;
        if (doc.Parse(text) != ERROR_SUCCESS)
            std::abort();
        size_t length = 0;
        for (int i = 0; i < sections; ++i) {
            const int s = doc.FindSection("Install_" + std::to_string(i));
            for (int line = 0; line < doc.LineCount(s); ++line)
                length += doc.LineText(s, line).size();
        }
        if (length == 0)
            std::abort();
    };
}

std::string MakeTree(int devices) {
    std::string text = "[Tree]\nReenumerations = 3\n";
    for (int i = 0; i < devices; ++i) {
        const bool wanted = i % 20 == 0;
        const std::string n = std::to_string(i);
        text += "[" + std::string(wanted ? "USB\\VID_1234&PID_5678\\" : "PCI\\VEN_8086&DEV_") + n +
                "]\nHardwareIds = " +
                (wanted ? "USB\\VID_1234&PID_5678&REV_0100, USB\\VID_1234&PID_5678"
                        : "PCI\\VEN_8086&DEV_" + n + "&REV_01, PCI\\VEN_8086&DEV_" + n) +
                "\nState = started\nPlugged = 1\nInstalls = 1\n";
    }
    return text;
}

// A removal run over a fresh copy of the tree.
std::function<void()> RemoveDevices(const std::string& windows, int devices) {
    return [windows, text = MakeTree(devices)] {
        std::ofstream(windows + "/DeviceTree.ini", std::ios::binary | std::ios::trunc) << text;
        std::remove((windows + "/Fennick.log").c_str());
        PosixInstallerPlatform platform;
        CDriverInstaller installer(platform);
        if (installer.OpenLog() != ERROR_SUCCESS)
            std::abort();
        installer.AddDeviceToRemove("USB\\VID_1234&PID_5678");
        BOOL needsReboot = FALSE;
        installer.RemoveDevices(needsReboot);
    };
}

QByteArray MakeDatabase(int lines) {
    // Blocks of ten lines: a group of five models and an update naming it.
    QByteArray text;
    for (int block = 0; block < lines / 10; ++block) {
        const QByteArray n = QByteArray::number(block);
        text += "group G" + n + "\n{\nYC" + n + "A, YC" + n + "B ,YC" + n + "C,YC" + n + "D,\"YC" + n +
                "E\"\n}\nupdate U" + n + "\n{\ngroups: G" + n + "\ncurVer: 8.2." + n + "\nflaFile: yc" + n +
                ".fla\n}\n";
    }
    return text;
}

QByteArray MakeLongGroup(int models) {
    QByteArray line;
    for (int i = 0; i < models; ++i)
        line += "M" + QByteArray::number(i) + ",";
    return "group G\n{\n" + line + "\n}\nupdate U\n{\ngroups: G\ncurVer: 1.0\n}\n";
}

std::function<void()> LoadDatabase(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        std::abort();
    file.close();
    return [path] {
        CFirmwareDatabase db;
        if (db.Load(path) != 1)
            std::abort();
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        g_maxScale = std::atoi(argv[1]);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // The firmware database logs into the data folder: this one, never the user's.
    qputenv("QUORVEX_DATA_DIR", dir.path().toUtf8());
    const std::string windows = dir.path().toStdString();
    ::setenv("WINDIR", windows.c_str(), 1);

    Measure("INF, sections and their strings", "sections", 200, ReadInf);
    Measure("device tree, removal run", "devices", 200,
            [&](int devices) { return RemoveDevices(windows, devices); });
    const QString database = dir.filePath("firmwareDatabase.txt");
    Measure("firmware database", "lines", 1000,
            [&](int lines) { return LoadDatabase(database, MakeDatabase(lines)); });
    Measure("firmware database, one group line", "models", 1000,
            [&](int models) { return LoadDatabase(database, MakeLongGroup(models)); });
    return 0;
}
