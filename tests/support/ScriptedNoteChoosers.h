// The annotation dialog's colour and font choosers, played by a test: each answer is taken in turn (none
// left: the chooser is cancelled and counted as unexpected); every request records what it started from.
#pragma once

#include "display/PostItRules.h"

#include <QList>

#include <optional>

class ScriptedNoteChoosers : public NoteChoosers {
public:
    ScriptedNoteChoosers() { NoteChoosers::Install(this); }
    ~ScriptedNoteChoosers() override { NoteChoosers::Install(nullptr); }

    // The next colour chooser answers colour (0x00BBGGRR), or is cancelled.
    void AnswerColor(uint32_t colour) { m_colours.append(colour); }
    void CancelColor() { m_colours.append(std::nullopt); }
    void AnswerFont(const LogFont& font) { m_fonts.append(font); }
    void CancelFont() { m_fonts.append(std::nullopt); }

    bool ChooseColor(uint32_t& colour) override { return Take(m_colours, colourRequests, colour); }
    bool ChooseFont(LogFont& font) override { return Take(m_fonts, fontRequests, font); }

    QList<uint32_t> colourRequests;
    QList<LogFont> fontRequests;
    int unexpected = 0;

private:
    template <class T> bool Take(QList<std::optional<T>>& answers, QList<T>& requests, T& value) {
        requests << value;
        if (answers.isEmpty()) {
            ++unexpected;
            return false;
        }
        const std::optional<T> answer = answers.takeFirst();
        if (answer)
            value = *answer;
        return answer.has_value();
    }

    QList<std::optional<uint32_t>> m_colours;
    QList<std::optional<LogFont>> m_fonts;
};
