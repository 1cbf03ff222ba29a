// Running a dialog modally, as a service: the program runs it with the dialog's own event loop; tests
// install a ScriptedDialogs (below) that plays the user, so that code which shows a dialog runs headless.
//
//   CWhatsNewDialog dialog;
//   RunModal(dialog);                       // the dialog's result: QDialog::Accepted, 3, 4 ...
#pragma once

#include "framework/Service.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class DialogRunner : public Service<DialogRunner> {
public:
    // Shows dialog modally and answers the result it ended with.
    virtual int RunModal(QDialog& dialog) = 0;

    // The dialog's own event loop.
    static DialogRunner& Fallback();
};

inline int RunModal(QDialog& dialog) {
    return DialogRunner::Instance().RunModal(dialog);
}

// Plays the user in tests. Each run is recorded by the dialog's class name; the next step of the script
// acts on the dialog (fills it in, clicks its buttons, done() ...) and its result is the run's result.
// A run with no step left counts as unexpected and is cancelled (QDialog::Rejected).
class ScriptedDialogs : public DialogRunner {
public:
    using Step = std::function<int(QDialog& dialog)>;

    ScriptedDialogs() { DialogRunner::Install(this); }
    ~ScriptedDialogs() override { DialogRunner::Install(nullptr); }

    // The next dialog ends with result without being touched.
    void Answer(int result) {
        m_script.append([result](QDialog&) { return result; });
    }
    // The next dialog is handed to step, whose return value is the result.
    void Act(Step step) { m_script.append(std::move(step)); }

    int RunModal(QDialog& dialog) override {
        m_runs << QString::fromLatin1(dialog.metaObject()->className());
        if (m_script.isEmpty()) {
            ++m_unexpected;
            return QDialog::Rejected;
        }
        return m_script.takeFirst()(dialog);
    }

    const QStringList& Runs() const { return m_runs; }
    int UnexpectedCount() const { return m_unexpected; }
    int UnusedSteps() const { return static_cast<int>(m_script.size()); }

private:
    QList<Step> m_script;
    QStringList m_runs;
    int m_unexpected = 0;
};
