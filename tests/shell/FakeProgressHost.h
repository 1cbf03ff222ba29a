// A window system of one owner window for the progress tests, whose progress windows record what they
// are told.
#pragma once

#include "shell/ProgressDialog.h"

#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

class FakeHost : public ProgressWindowHost {
public:
    struct Window : ProgressWindow {
        FakeHost* host;
        explicit Window(FakeHost* h) : host(h) {
            ++host->open;
            ++host->created;
        }
        ~Window() override { --host->open; }
        void SetCaption(const QString& c) override { host->caption = c; }
        void SetText(const QString& t) override { host->text = t; }
        void SetRange(int low, int high) override { host->range = {low, high}; }
        void SetPos(int pos) override {
            host->pos = pos;
            if (host->atPos)
                host->atPos(pos);
        }
        void HideCancel() override { host->cancelHidden = true; }
    };

    FakeHost() { Install(this); }
    ~FakeHost() override { Install(nullptr); }
    QObject* OwnerOf(QWidget*) override { return &owner; }
    bool IsEnabled(QObject*) override { return ownerEnabled; }
    void SetEnabled(QObject*, bool e) override { ownerEnabled = e; }
    std::unique_ptr<ProgressWindow> Create(QWidget* p, ProgressWindowEvents* e) override {
        parent = p;
        events = e;
        return failCreate ? nullptr : std::make_unique<Window>(this);
    }

    QObject owner;
    bool ownerEnabled = true, failCreate = false, cancelHidden = false;
    int open = 0, created = 0, pos = -99;
    QPair<int, int> range{-1, -1};
    QString caption, text;
    ProgressWindowEvents* events = nullptr;
    QWidget* parent = nullptr; // the last window's parent
    // Called at each position the window is given (a test plays the user there: Cancel, a pulled cable).
    std::function<void(int pos)> atPos;
};
