// A three-button question for tests: records every request and answers from a script.
//
//   ScriptedThreeButtonQuestion question;  // installs itself, uninstalls when it goes
//   question.Answer(2);                    // the next question is answered with button 2
//   ... code under test ...
//   EXPECT_EQ(question.Requests().front().button2, "FULL Format");
//
// A question with no answer left in the script counts as unexpected and gets its default button.
#pragma once

#include "shell/ThreeButtonQuestion.h"

#include <QList>

class ScriptedThreeButtonQuestion : public ThreeButtonQuestion {
public:
    ScriptedThreeButtonQuestion() { ThreeButtonQuestion::Install(this); }
    ~ScriptedThreeButtonQuestion() override { ThreeButtonQuestion::Install(nullptr); }

    void Answer(int button) { m_script.append(button); }

    int Ask(const ThreeButtonRequest& request) override {
        m_requests.append(request);
        if (m_script.isEmpty()) {
            ++m_unexpected;
            return request.defaultButton;
        }
        return m_script.takeFirst();
    }

    const QList<ThreeButtonRequest>& Requests() const { return m_requests; }
    int UnexpectedCount() const { return m_unexpected; }

private:
    QList<int> m_script;
    QList<ThreeButtonRequest> m_requests;
    int m_unexpected = 0;
};
