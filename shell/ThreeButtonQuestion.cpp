// The three-button question without a window system.
#include "shell/ThreeButtonQuestion.h"

namespace {
class DefaultAnswerQuestion : public ThreeButtonQuestion {
public:
    int Ask(const ThreeButtonRequest& request) override { return request.defaultButton; }
};
} // namespace

ThreeButtonQuestion& ThreeButtonQuestion::Fallback() {
    static DefaultAnswerQuestion fallback;
    return fallback;
}
