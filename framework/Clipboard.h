// The clipboard, as a service: text, and images as BMP files.
#pragma once

#include "framework/Service.h"

#include <QByteArray>
#include <QString>

class Clipboard : public Service<Clipboard> {
public:
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() = 0;
    // bmp is a whole BMP file; the clipboard offers it as an image. FALSE when it is not one.
    virtual bool SetImage(const QByteArray& bmp) = 0;
    // The clipboard's image as a BMP file; empty when it holds none.
    virtual QByteArray Image() = 0;

    // Without a window system the clipboard is a private one of this process.
    static Clipboard& Fallback();
};

// A clipboard of this process only (the fallback, and the one tests read).
class MemoryClipboard : public Clipboard {
public:
    void SetText(const QString& text) override {
        m_text = text;
        m_image.clear();
    }
    QString Text() override { return m_text; }
    bool SetImage(const QByteArray& bmp) override {
        if (!bmp.startsWith("BM"))
            return false;
        m_image = bmp;
        m_text.clear();
        return true;
    }
    QByteArray Image() override { return m_image; }

private:
    QString m_text;
    QByteArray m_image;
};
