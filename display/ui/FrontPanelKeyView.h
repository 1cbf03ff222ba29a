// The key-table front panels: nine families of one design. A mouse press on a key sends the instrument
// "$$SY_FP <key>,1", a knob's turn "$$SY_FP <key>,<notches>", and releasing the mouse anywhere in the
// panel refreshes the display window below it. The soft-key broadcast of the display image presses the
// panel's soft keys. Keys go down only from the mouse: the space bar and a double click's second press
// send nothing.
#pragma once

#include "display/FrontPanelKeys.h"
#include "framework/AppMessage.h"
#include "framework/Types.h"
#include "framework/View.h"

#include <QEvent>
#include <QPointF>
#include <QWidget>

#include <vector>

class CColorButton;

class CFrontPanelKeyView : public QWidget, public View, public AppMessageHandler {
    Q_OBJECT
public:
    ~CFrontPanelKeyView() override;

    // Makes the family's keys, then fits the frame to the panel.
    void OnInitialUpdate() override;

    // The key code of the control and its knob flag; -1 when the table has no such control.
    int FindKey(int controlId, int* knob) const;
    // Presses the key of a control: TRUE when the soft-key tip was shown instead of the press going down.
    BOOL PressKey(int controlId);
    // Sends the current key code and value.
    void SendKey();
    BOOL OnKnobEvent(int controlId, int value);
    // Soft keys 0 to 6 from the display image.
    int OnApp(qintptr wParam, qintptr lParam);
    void OnAppMessage(int message, qintptr wParam, qintptr lParam) override;

    KeyPanelFamily Family() const { return m_family; }
    // The family's current key code (-1 between presses) and its value, shared by all its windows.
    static int CurrentKeyCode(KeyPanelFamily family);
    static int CurrentValue(KeyPanelFamily family);
    // The coloured key of table row i, null where the row has none.
    CColorButton* Button(size_t row) const { return row < m_buttons.size() ? m_buttons[row] : nullptr; }

protected:
    CFrontPanelKeyView(QWidget* parent, KeyPanelFamily family);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildKeys();
    void WatchMouse(QWidget* widget);
    void Release();

    const KeyPanelFamily m_family;
    const std::vector<FrontPanelKey>& m_table;
    std::vector<CColorButton*> m_buttons;
    struct {
        quint64 timestamp = 0;
        QEvent::Type type = QEvent::None;
        QPointF global;
    } m_lastMouse;
};

// clang-format off
class CFrontPanelR8x2View : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelR8x2View(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::R8x2) {} };
class CFrontPanelR8x4View : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelR8x4View(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::R8x4) {} };
class CFrontPanelRKAView : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelRKAView(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::RKA) {} };
class CFrontPanelRKPView : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelRKPView(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::RKP) {} };
class CFrontPanelYCView : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelYCView(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::YC) {} };
class CFrontPanelYPView : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelYPView(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::YP) {} };
class CFrontPanelYSView : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelYSView(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::YS) {} };
class CFrontPanelYTView : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelYTView(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::YT) {} };
class CFrontPanelDUView : public CFrontPanelKeyView { Q_OBJECT public: explicit CFrontPanelDUView(QWidget* p = nullptr) : CFrontPanelKeyView(p, KeyPanelFamily::DU) {} };
// clang-format on
