// A prompter for tests: records every message box and answers from a script.
//
//   ScriptedPrompter prompter;            // installs itself, uninstalls when it goes
//   prompter.Answer(IDYES);               // the next box is answered Yes
//   ... code under test ...
//   EXPECT_EQ(prompter.Texts(), QStringList{"Delete the file?"});
//
// A box with no answer left in the script counts as unexpected (UnexpectedCount) and gets the
// box's default answer, so that a test can fail on it instead of hanging.
#pragma once

#include "framework/Prompter.h"

#include <QList>
#include <QStringList>

class ScriptedPrompter : public Prompter {
public:
    struct Prompt {
        QString text;
        QString caption;
        unsigned type;
    };

    ScriptedPrompter() { Prompter::Install(this); }
    ~ScriptedPrompter() override { Prompter::Install(nullptr); }

    void Answer(int answer) { m_script.append(answer); }

    int Show(const QString& text, const QString& caption, unsigned type) override {
        m_prompts.append({text, caption, type});
        if (m_script.isEmpty()) {
            ++m_unexpected;
            return DefaultAnswer(type);
        }
        return m_script.takeFirst();
    }

    const QList<Prompt>& Prompts() const { return m_prompts; }
    QStringList Texts() const {
        QStringList texts;
        for (const Prompt& p : m_prompts)
            texts << p.text;
        return texts;
    }
    int UnexpectedCount() const { return m_unexpected; }
    int UnusedAnswers() const { return static_cast<int>(m_script.size()); }
    void Clear() {
        m_prompts.clear();
        m_script.clear();
        m_unexpected = 0;
    }

private:
    QList<int> m_script;
    QList<Prompt> m_prompts;
    int m_unexpected = 0;
};
