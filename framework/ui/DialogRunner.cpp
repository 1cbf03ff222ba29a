// The dialog runner of the program.
#include "framework/ui/DialogRunner.h"

namespace {
class ExecRunner : public DialogRunner {
public:
    int RunModal(QDialog& dialog) override { return dialog.exec(); }
};
} // namespace

DialogRunner& DialogRunner::Fallback() {
    static ExecRunner runner;
    return runner;
}
