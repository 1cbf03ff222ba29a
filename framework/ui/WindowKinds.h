// Document templates from classes: the factories that make a kind's document, frame and view.
//
//   app.AddDocTemplate(MakeDocTemplate<CTerminalDoc, CTerminalChildFrm, CTerminalInputView>(IDR_TERMINAL));
//
// The frame class derives from MdiChildFrame and has a default constructor; the view class takes its parent
// widget; the document class has a default constructor. The document string is the string-table entry of
// the resource id.
#pragma once

#include "framework/Application.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/View.h"
#include "framework/ui/MdiChildFrame.h"
#include "framework/ui/MdiMainWindow.h"
#include "resources/Strings.h"

template <class Doc> DocTemplate::DocumentFactory DocumentFactoryFor() {
    return []() -> Document* { return new Doc; };
}

template <class Frame> DocTemplate::FrameFactory FrameFactoryFor() {
    return [](Document* doc, DocTemplate* tmpl) -> FrameWindow* {
        Application* app = Application::Current();
        auto* host = app ? dynamic_cast<MdiMainWindow*>(app->GetMainWnd()) : nullptr;
        if (!host)
            return nullptr;
        auto* frame = new Frame;
        if (!frame->Create(doc, tmpl, host)) {
            delete frame;
            return nullptr;
        }
        return frame;
    };
}

template <class V> DocTemplate::ViewFactory ViewFactoryFor() {
    return [](QWidget* parent) -> View* { return new V(parent); };
}

template <class Doc, class Frame, class V> DocTemplate* MakeDocTemplate(int resourceId) {
    return new DocTemplate(resourceId, LoadResString(resourceId), DocumentFactoryFor<Doc>(),
                           FrameFactoryFor<Frame>(), ViewFactoryFor<V>());
}
