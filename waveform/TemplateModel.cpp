// The in-memory waveform template: type words and widths, and freeing a template.
#include "waveform/TemplateModel.h"

#include <cstring>
#include <iterator>

namespace {

const char* const kTypeWords[] = {
    "string",          "text",       "enum", "byte", "word", "long", "float", "double",
    "unit_definition", "time_stamp", "data"};

} // namespace

void FreeWaveformTemplate(WaveformTemplate* tpl) {
    delete tpl;
}

int TemplateTypeCode(const char* word) {
    if (!word)
        return kTypeUnknown;
    for (int i = 0; i < static_cast<int>(std::size(kTypeWords)); ++i)
        if (std::strcmp(word, kTypeWords[i]) == 0)
            return i;
    return kTypeUnknown;
}

const char* TemplateTypeWord(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kTypeWords)) ? kTypeWords[type] : "";
}

int TemplateTypeWidth(int type) {
    switch (type) {
    case kTypeByte:
        return 1;
    case kTypeEnum:
    case kTypeWord:
        return 2;
    case kTypeLong:
    case kTypeFloat:
        return 4;
    case kTypeDouble:
        return 8;
    case kTypeTimeStamp:
        return 14; // seconds, minutes, hours, day, month, year; what follows is not read
    default:
        return 0;
    }
}

bool IsTextType(int type) {
    return type == kTypeString || type == kTypeText || type == kTypeUnitDefinition;
}
