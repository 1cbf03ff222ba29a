// Reading the firmware database file and answering the wizard's questions about it.
#include "firmware/FirmwareDatabase.h"

#include "firmware/ErrorLog.h"
#include "firmware/FirmwareText.h"
#include "framework/FileError.h"
#include "framework/Prompter.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

using FirmwareText::CommaFields;
using FirmwareText::Trim;
using FirmwareText::TrimLeft;

namespace {
enum BlockKind { Outside, Group, Update, Miscellaneous };

// Model names are kept as a 40-byte field buffer held them, so that a long name read here still equals
// the same name cut from an instrument's identity.
constexpr int kModelFieldSize = 40;

// The maker writes the file in plain ASCII; a file that is not valid UTF-8 came from a Windows editor,
// whose code page Latin-1 matches for the few accented letters a description may hold.
QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// A line as a report quotes it: long enough to find it, short enough for one log line.
QString Excerpt(const QString& line) {
    return line.size() <= 60 ? line : line.left(60) + "...";
}
} // namespace

void CFirmwareDatabase::Clear() {
    m_models.clear();
    m_modelGroups.clear();
    m_groups.clear();
    m_updates.clear();
    m_updateValues.clear();
    m_misc.clear();
    m_modelCount = m_groupCount = m_updateCount = 0;
    m_problems.clear();
}

void CFirmwareDatabase::Report(const QString& problem) {
    m_problems << problem;
    logError("CFirmwareDatabase::Load: " + problem);
}

int CFirmwareDatabase::Refuse(const QString& message) {
    QvMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int CFirmwareDatabase::Load(const QString& path) {
    // Cleared even when the file cannot be read, so that a failed load never leaves the models of an
    // earlier server or CD behind to be offered against this source's files.
    Clear();
    const QString corrupted = "The firmware update database could not be\ninterpreted, it may be corrupted";
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(kMaxFileSize + 1);
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        return Refuse(FileErrorMessage(path, file.errorString()));
    if (bytes.size() > kMaxFileSize) {
        Report(QString("the file is larger than %1 bytes and was not read").arg(kMaxFileSize));
        return Refuse(corrupted);
    }
    const int depth = Parse(DecodeText(bytes));
    CheckUpdates();
    if (m_modelCount > 0 && m_groupCount > 0 && m_updateCount > 0 && depth == 0)
        return 1;
    return Refuse(corrupted);
}

int CFirmwareDatabase::Parse(const QString& text) {
    BlockKind kind = Outside;
    int depth = 0;
    QString group;
    KeyValues* values = nullptr;
    int lineNumber = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QString line = Trim(text.mid(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.isEmpty())
            continue;
        if (line.startsWith('{')) {
            ++depth;
            continue;
        }
        if (line.startsWith('}')) {
            if (--depth < 0)
                Report(QString("line %1: \"}\" without a \"{\" before it").arg(lineNumber));
            kind = Outside;
            continue;
        }
        switch (kind) {
        case Outside:
            if (line.startsWith("group")) {
                // The name follows the keyword and one separator.
                ++m_groupCount;
                kind = Group;
                group = Trim(line.mid(6).toUpper());
                m_groups << group;
                if (group.isEmpty())
                    Report(QString("line %1: a group without a name").arg(lineNumber));
            } else if (line.startsWith("update")) {
                ++m_updateCount;
                kind = Update;
                const QString name = Trim(line.mid(7).toUpper());
                if (name.isEmpty())
                    Report(QString("line %1: an update without a name").arg(lineNumber));
                if (m_updateValues.contains(name))
                    Report(QString("line %1: update %2 is defined again and replaces the earlier one")
                               .arg(lineNumber)
                               .arg(name));
                else
                    m_updates << name;
                values = &m_updateValues[name];
                values->clear();
            } else if (line.startsWith("miscellaneous")) {
                kind = Miscellaneous;
                values = &m_misc;
            } else {
                Report(QString("line %1: ignored, it is in no block: %2").arg(lineNumber).arg(Excerpt(line)));
            }
            break;
        case Group:
            ReadModels(line.toUpper(), group, lineNumber);
            break;
        case Update:
        case Miscellaneous: {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) {
                Report(QString("line %1: ignored, it has no \":\": %2").arg(lineNumber).arg(Excerpt(line)));
                break;
            }
            // The key stays exactly as written, blanks included; only the value loses its leading blanks.
            values->insert(line.left(colon), TrimLeft(line.mid(colon + 1)));
            break;
        }
        }
    }
    if (depth > 0)
        Report(QString("the braces do not balance: %1 \"{\" not closed").arg(depth));
    if (m_modelCount == 0)
        Report("no group lists a model");
    if (m_groupCount == 0)
        Report("no group is defined");
    if (m_updateCount == 0)
        Report("no update is defined");
    return depth;
}

void CFirmwareDatabase::ReadModels(const QString& line, const QString& group, int lineNumber) {
    int empty = 0;
    int moved = 0;
    QString firstMoved, firstFrom;
    for (const QString& field : CommaFields(line, kModelFieldSize)) {
        const QString model = Trim(field);
        ++m_modelCount;
        if (model.isEmpty())
            ++empty;
        const auto known = m_modelGroups.constFind(model);
        if (known == m_modelGroups.constEnd()) {
            m_models << model;
        } else if (known.value() != group) {
            if (moved++ == 0) {
                firstMoved = model;
                firstFrom = known.value();
            }
        }
        m_modelGroups.insert(model, group);
    }
    // One entry for the line however many of its fields are wrong: a line of a thousand commas is
    // one mistake, not a thousand.
    QStringList problems;
    if (empty == 1)
        problems << "an empty model name";
    else if (empty > 1)
        problems << QString("%1 empty model names").arg(empty);
    if (moved == 1)
        problems << QString("model %1 is listed again and moves from group %2 to group %3")
                        .arg(firstMoved, firstFrom, group);
    else if (moved > 1)
        problems << QString("%1 models are listed again and move to group %2, the first (%3) from group %4")
                        .arg(moved)
                        .arg(group, firstMoved, firstFrom);
    if (!problems.isEmpty())
        Report(QString("line %1: %2").arg(lineNumber).arg(problems.join("; ")));
}

// An update that names no known group, or has no version, loads but can never be offered properly; the
// maker should hear of it through the log rather than find out from a missing update.
void CFirmwareDatabase::CheckUpdates() {
    const QSet<QString> defined(m_groups.cbegin(), m_groups.cend());
    for (const QString& update : std::as_const(m_updates)) {
        const KeyValues values = m_updateValues.value(update);
        if (!values.contains("groups")) {
            Report(QString("update %1 has no \"groups\" and applies to no model").arg(update));
        } else {
            const QString groups = values.value("groups").toUpper();
            for (const QString& field : CommaFields(groups, 0)) {
                const QString name = Trim(field);
                if (!name.isEmpty() && !defined.contains(name))
                    Report(QString("update %1 names group %2, which no group defines").arg(update, name));
            }
        }
        if (!values.contains("curVer"))
            Report(QString("update %1 has no \"curVer\"").arg(update));
    }
}

QString CFirmwareDatabase::GetModelList() const {
    QString list;
    for (const QString& model : m_models)
        list += model + ",";
    return list;
}

QString CFirmwareDatabase::GroupOfModel(const QString& model) const {
    // Models are stored upper-cased, so a model asked for in other letters is the same model.
    return m_modelGroups.value(model.toUpper());
}

int CFirmwareDatabase::GetUpdatesForModel(const QString& model, QStringList& updates) const {
    updates.clear();
    const auto found = m_modelGroups.constFind(model.toUpper());
    if (found == m_modelGroups.constEnd())
        return 0;
    for (const QString& update : m_updates) {
        // Group names are compared whole: a header's name is never cut, so neither is a reference to it.
        const QString groups = m_updateValues.value(update).value("groups").toUpper();
        for (const QString& field : CommaFields(groups, 0)) {
            if (Trim(field) == found.value()) {
                updates << update;
                break;
            }
        }
    }
    return updates.isEmpty() ? 0 : 1;
}

QString CFirmwareDatabase::GetUpdateValue(const QString& update, const QString& key) const {
    return m_updateValues.value(update.toUpper()).value(key);
}

QString CFirmwareDatabase::GetMiscValue(const QString& key) const {
    return m_misc.value(key);
}
