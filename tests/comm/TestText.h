// Qt texts as standard strings for comparisons, so that a failure shows them as text.
//
//   EXPECT_EQ(Text(device.Writes()), Text({"*IDN?", "*opt?"}));
//
// (A PrintTo overload would not do: the printer templates are shared by every test of the program, and
// one instantiated without it wins.)
#pragma once

#include <QString>
#include <QStringList>

#include <string>

inline std::string Text(const QString& text) {
    return text.toStdString();
}

// One item a line, each in quotes, so that a difference shows which command it is.
inline std::string Text(const QStringList& list) {
    std::string text;
    for (const QString& item : list)
        text += '"' + item.toStdString() + "\"\n";
    return text;
}
