// The explorer's document.
#include "shell/QuorvexDoc.h"

namespace {
// Raised in the constructor and lowered in the destructor, so with two documents open it reads 2.
int g_automationLocks = 0;
}

const char* const CQuorvexDoc::kInterfaceId = "{B3F38713-C852-11D0-A409-0000F840FC5E}";

CQuorvexDoc::CQuorvexDoc() {
    ++g_automationLocks;
}

CQuorvexDoc::~CQuorvexDoc() {
    --g_automationLocks;
}

int CQuorvexDoc::AutomationLocks() {
    return g_automationLocks;
}
