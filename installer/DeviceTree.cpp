// Reading and writing the simulated device tree file.
#include "installer/DeviceTree.h"

#include "installer/InfReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Takes the whole text or nothing: on failure value is left as it was. Base 0 lets the prefix
// choose the base, so "10" is 10 and "0x10" is 16.
bool ParseNumber(const std::string& text, DWORD& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // The minus sign needs its own test because strtoull accepts it and wraps the result:
    // -18446744073709551615 would come out as 1 and pass the range check.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull || text[0] == '-')
        return false;
    value = DWORD(v);
    return true;
}

// The longest result, 0x and eight digits, fits the buffer with its closing zero. The prefix is
// what makes ParseNumber read the value back as hexadecimal.
std::string Hex(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", unsigned(v));
    return buf;
}

// The state is the index, so the words must stay in the order of the State values, and they must
// be words that Load accepts.
const char* StateName(SimulatedDevice::State state) {
    static const char* const kStates[] = {"started", "disabled", "removed"};
    return kStates[state];
}

} // namespace

// Starts from an empty tree and fills it section by section. When a later line is rejected, what
// was read before it stays in the object, so the tree is complete only when the result is 0.
DWORD DeviceTree::Load(const std::string& path) {
    *this = DeviceTree();
    std::error_code error;
    // A file that is merely missing sets no error and counts as success; an error here means that
    // the path could not be examined.
    if (!std::filesystem::exists(path, error))
        return error ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ERROR_ACCESS_DENIED;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    InfDocument doc;
    if (doc.Parse(bytes) != ERROR_SUCCESS)
        return ERROR_INVALID_DATA;

    const std::vector<std::string> names = doc.SectionNames();
    for (size_t section = 0; section < names.size(); ++section) {
        const int s = int(section);
        const bool tree = EqualsNoCase(names[section], "Tree");
        // A fresh device for each section, so keys that are left out get the defaults: started,
        // plugged in and installed once.
        SimulatedDevice device;
        device.instanceId = names[section];
        for (int i = 0; i < doc.LineCount(s); ++i) {
            if (!doc.HasKey(s, i))
                return ERROR_INVALID_DATA;
            const std::string key = doc.Key(s, i);
            const std::string first = doc.Field(s, i, 0);
            DWORD number = 0;
            if (tree) {
                // Handled before the other tree keys because it takes two numbers: "2, 0x5" sets
                // the index to 2 and the code to 5.
                if (EqualsNoCase(key, "FailEnumAt")) {
                    DWORD index = 0;
                    // The upper limit on index keeps the cast to int from going negative, since a
                    // negative failEnumIndex means that no failure is set.
                    if (doc.FieldCount(s, i) != 2 || !ParseNumber(first, index) ||
                        !ParseNumber(doc.Field(s, i, 1), number) || index > 0x7FFFFFFF)
                        return ERROR_INVALID_DATA;
                    failEnumIndex = int(index);
                    failEnumCode = number;
                    continue;
                }
                // The remaining tree keys each take one number, so it is parsed once before the
                // key is looked at; an unknown key is an error, not ignored.
                if (!ParseNumber(first, number))
                    return ERROR_INVALID_DATA;
                if (EqualsNoCase(key, "Reenumerations"))
                    reenumerations = number;
                else if (EqualsNoCase(key, "FailClassDevs"))
                    failClassDevs = number;
                else if (EqualsNoCase(key, "FailLocate"))
                    failLocate = number;
                else if (EqualsNoCase(key, "FailReenumerate"))
                    failReenumerate = number;
                else
                    return ERROR_INVALID_DATA;
                continue;
            }
            if (EqualsNoCase(key, "HardwareIds")) {
                for (const std::string& id : doc.Fields(s, i))
                    if (!id.empty())
                        device.hardwareIds.push_back(id);
            } else if (EqualsNoCase(key, "State")) {
                if (EqualsNoCase(first, "started"))
                    device.state = SimulatedDevice::Started;
                else if (EqualsNoCase(first, "disabled"))
                    device.state = SimulatedDevice::Disabled;
                else if (EqualsNoCase(first, "removed"))
                    device.state = SimulatedDevice::Removed;
                else
                    return ERROR_INVALID_DATA;
            } else if (EqualsNoCase(key, "NeedsReboot")) {
                // The file holds words and the device the DI_ flag. An empty value or 0 means that
                // neither is needed, a case for which Save writes no line.
                if (EqualsNoCase(first, "reboot"))
                    device.needsReboot = DI_NEEDREBOOT;
                else if (EqualsNoCase(first, "restart"))
                    device.needsReboot = DI_NEEDRESTART;
                else if (first.empty() || first == "0")
                    device.needsReboot = 0;
                else
                    return ERROR_INVALID_DATA;
            } else {
                // Everything left takes a number, and a key that matches none of the names below
                // makes the whole load fail.
                if (!ParseNumber(first, number))
                    return ERROR_INVALID_DATA;
                if (EqualsNoCase(key, "Plugged"))
                    device.plugged = number != 0;
                else if (EqualsNoCase(key, "Installs"))
                    device.installs = number;
                else if (EqualsNoCase(key, "FailProperty"))
                    device.failProperty = number;
                else if (EqualsNoCase(key, "FailDisable"))
                    device.failDisable = number;
                else if (EqualsNoCase(key, "FailInstallParams"))
                    device.failInstallParams = number;
                else if (EqualsNoCase(key, "FailRemove"))
                    device.failRemove = number;
                else
                    return ERROR_INVALID_DATA;
            }
        }
        // A device joins the list only after all the lines of its section have been accepted.
        if (!tree)
            devices.push_back(device);
    }
    return ERROR_SUCCESS;
}

DWORD DeviceTree::Save(const std::string& path) const {
    std::ostringstream out;
    out << "; The simulated device tree of this Windows folder.\n[Tree]\nReenumerations = " << reenumerations
        << "\n";
    // Failure codes of 0 are left out of the file, because Load starts with 0 for them anyway.
    if (failClassDevs)
        out << "FailClassDevs = " << Hex(failClassDevs) << "\n";
    // Compared with 0 because index 0, the first device, is a valid place to fail; -1 means none.
    if (failEnumIndex >= 0)
        out << "FailEnumAt = " << failEnumIndex << ", " << Hex(failEnumCode) << "\n";
    if (failLocate)
        out << "FailLocate = " << Hex(failLocate) << "\n";
    if (failReenumerate)
        out << "FailReenumerate = " << Hex(failReenumerate) << "\n";
    for (const SimulatedDevice& d : devices) {
        out << "\n[" << d.instanceId << "]\n";
        if (!d.hardwareIds.empty()) {
            out << "HardwareIds = ";
            for (size_t i = 0; i < d.hardwareIds.size(); ++i)
                out << (i ? ", " : "") << QuoteInfField(d.hardwareIds[i]);
            out << "\n";
        }
        out << "State = " << StateName(d.state) << "\nPlugged = " << (d.plugged ? 1 : 0)
            << "\nInstalls = " << d.installs << "\n";
        // Two words cover all nonzero values: whatever is not DI_NEEDREBOOT is written as a
        // restart.
        if (d.needsReboot)
            out << "NeedsReboot = " << (d.needsReboot == DI_NEEDREBOOT ? "reboot" : "restart") << "\n";
        if (d.failProperty)
            out << "FailProperty = " << Hex(d.failProperty) << "\n";
        if (d.failDisable)
            out << "FailDisable = " << Hex(d.failDisable) << "\n";
        if (d.failInstallParams)
            out << "FailInstallParams = " << Hex(d.failInstallParams) << "\n";
        if (d.failRemove)
            out << "FailRemove = " << Hex(d.failRemove) << "\n";
    }

    // Same folder as the target, so the rename below does not have to cross file systems.
    const std::string temp = path + ".new";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
            return ERROR_ACCESS_DENIED;
        file << out.str();
        // Pushes the buffered text out now, so that a full disk shows in the test below and not
        // unnoticed when the stream closes. The block then ends and closes the file before it is
        // renamed.
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            return ERROR_DISK_FULL;
        }
    }
    // On Linux the rename replaces an existing file in one step, so a reader finds either the old
    // tree or the new one.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

// Records the state and nothing else; changes to the device's other values reach the file only
// through Save. The leading line break puts the section name on its own line even when the file
// does not end with one.
DWORD DeviceTree::AppendState(const std::string& path, const SimulatedDevice& device) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file)
        return ERROR_ACCESS_DENIED;
    file << "\n[" << device.instanceId << "]\nState = " << StateName(device.state) << "\n";
    file.flush();
    // The stream tests false when the write or the flush failed.
    return file ? ERROR_SUCCESS : ERROR_DISK_FULL;
}
