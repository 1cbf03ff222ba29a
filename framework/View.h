// A view: the part of a window that shows a document and takes commands first.
//
// View is a mix-in, so that any widget can be a view (class CTerminalInputView : public QPlainTextEdit,
// public View), and so that tests can make plain C++ views with no widget at all. Name the widget first:
// then the view counts as gone before the widget part is torn down. The document keeps a list
// of its views; a view removes itself from that list when it is destroyed.
#pragma once

#include "framework/CommandTarget.h"

#include <memory>

class Document;
class FrameWindow;

class View : public CommandTarget {
public:
    View();
    ~View() override;

    Document* GetDocument() const { return m_pDocument; }
    // The frame that holds this view; set by the frame when it creates its views.
    FrameWindow* GetParentFrame() const { return m_pFrame; }
    void SetParentFrame(FrameWindow* frame) { m_pFrame = frame; }

    // Called once after the frame and all its views exist and the document is ready.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
    // The document changed; sender is the view that changed it (or null), hint says what.
    virtual void OnUpdate(View* sender, long hint) {}

    // A flag that turns false when this view is destroyed; ViewRef keeps one.
    std::shared_ptr<const bool> AliveFlag() const { return m_alive; }

private:
    friend class Document;
    Document* m_pDocument = nullptr;
    FrameWindow* m_pFrame = nullptr;
    std::shared_ptr<bool> m_alive;
};

// A pointer to a view that reads back null once the view is gone. The view's class may stay incomplete
// where the pointer is only stored or passed commands (view()); get() needs it complete.
template <class T> class ViewRef {
public:
    ViewRef() = default;
    ViewRef(T* v) { *this = v; }
    ViewRef& operator=(T* v) {
        m_view = v;
        m_alive = v ? static_cast<View*>(v)->AliveFlag() : nullptr;
        return *this;
    }
    // Watches a view known only as a View; get() then answers it only if it really is a T.
    void Watch(View* v) {
        m_view = v;
        m_alive = v ? v->AliveFlag() : nullptr;
    }
    View* view() const { return m_alive && *m_alive ? m_view : nullptr; }
    T* get() const { return dynamic_cast<T*>(view()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return view() != nullptr; }

private:
    View* m_view = nullptr;
    std::shared_ptr<const bool> m_alive;
};
