// Helpers shared by the waveform tests: the installed template, templates from inline text, blocks
// built by the block builder and edits of their descriptor fields.
#pragma once

#include "waveform/WaveformBlockBuilder.h"
#include "waveform/WaveformTemplate.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

struct TemplateDeleter {
    void operator()(WaveformTemplate* t) const { FreeWaveformTemplate(t); }
};
using TemplatePtr = std::unique_ptr<WaveformTemplate, TemplateDeleter>;

// The copy of the template the build places beside the programs.
inline QString InstalledTemplatePath() {
    return QStringLiteral(QUORVEX_BIN_DIR "/R8xx.tpl");
}

inline std::string InstalledTemplateText() {
    QFile f(InstalledTemplatePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// Parses template text as the program reads a template file.
inline TemplatePtr ParseTemplateText(const std::string& text, QString* error = nullptr) {
    FILE* f = std::tmpfile();
    if (!f)
        return nullptr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    TemplatePtr t(ParseWaveformTemplate(f, error));
    std::fclose(f);
    return t;
}

inline TemplatePtr InstalledTemplate() {
    QString error;
    return TemplatePtr(ReadWaveformTemplateFile(InstalledTemplatePath(), &error));
}

// Text with every occurrence of from replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

inline QByteArray BuildBlock(const WaveformTemplate* tpl, const WaveformBlockParams& params) {
    QByteArray block;
    BuildWaveformBlock(tpl, params, block);
    return block;
}

// The address of a WAVEDESC field of a block in the machine's order (null when the template lacks it).
inline unsigned char* DescField(const WaveformTemplate* tpl, QByteArray& block, const char* name) {
    return FindValue(reinterpret_cast<unsigned char*>(block.data()), 0,
                     FindTemplateBlock("WAVEDESC", kKindBlock, tpl), name);
}

template <typename T> T ReadField(const WaveformTemplate* tpl, const unsigned char* data, const char* name) {
    T v{};
    const unsigned char* p = FindValue(data, 0, FindTemplateBlock("WAVEDESC", kKindBlock, tpl), name);
    if (p)
        std::memcpy(&v, p, sizeof v);
    return v;
}

inline void SetLong(const WaveformTemplate* tpl, QByteArray& block, const char* name, int32_t value) {
    if (unsigned char* p = DescField(tpl, block, name))
        std::memcpy(p, &value, sizeof value);
}

// "#9" and nine digits of the length in front of bytes.
inline QByteArray WithHeader(const QByteArray& bytes) {
    return QByteArray("#9") + QByteArray::number(bytes.size()).rightJustified(9, '0') + bytes;
}
