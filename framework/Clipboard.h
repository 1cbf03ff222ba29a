// The clipboard, as a service: text, images as BMP files, and data of any format (such as files
// offered by their URLs) that may be made only when a paste asks for it.
#pragma once

#include "framework/Service.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <memory>

class Clipboard : public Service<Clipboard> {
public:
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() = 0;
    // bmp is a whole BMP file; the clipboard offers it as an image. FALSE when it is not one.
    virtual bool SetImage(const QByteArray& bmp) = 0;
    // The clipboard's image as a BMP file; empty when it holds none.
    virtual QByteArray Image() = 0;
    // Puts data on the clipboard, which owns it from then on (null empties the clipboard). What it
    // offers is asked for only when a paste needs it.
    virtual void SetMimeData(QMimeData* data) = 0;
    // What the clipboard holds now; null when nothing. Owned by the clipboard: valid until it changes.
    virtual const QMimeData* MimeData() = 0;
    // Whether the clipboard offers a list of files by URL. Only the formats are looked at, so nothing
    // on offer is made for the answer.
    bool OffersFileUrls() {
        const QMimeData* data = MimeData();
        return data && data->hasFormat(QStringLiteral("text/uri-list"));
    }

    // Without a window system the clipboard is a private one of this process.
    static Clipboard& Fallback();
};

// A clipboard of this process only (the fallback, and the one tests read).
class MemoryClipboard : public Clipboard {
public:
    void SetText(const QString& text) override {
        m_data.reset();
        m_text = text;
        m_image.clear();
    }
    QString Text() override { return m_text; }
    bool SetImage(const QByteArray& bmp) override {
        if (!bmp.startsWith("BM"))
            return false;
        m_data.reset();
        m_image = bmp;
        m_text.clear();
        return true;
    }
    QByteArray Image() override { return m_image; }
    void SetMimeData(QMimeData* data) override {
        m_data.reset(data);
        m_text.clear();
        m_image.clear();
    }
    const QMimeData* MimeData() override { return m_data.get(); }

private:
    QString m_text;
    QByteArray m_image;
    std::unique_ptr<QMimeData> m_data;
};
