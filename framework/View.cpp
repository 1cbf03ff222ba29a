// Views and their bond to their document.
#include "framework/View.h"

#include "framework/Document.h"

View::View() : m_alive(std::make_shared<bool>(true)) {}

View::~View() {
    *m_alive = false;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}
