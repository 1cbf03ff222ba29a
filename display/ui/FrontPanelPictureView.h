// The picture front panels: twelve families that show a picture of the instrument's front panel. A press
// on it sends the instrument where it was pressed, as fractions of the panel's width and height
// ("$$SY_FP 0.500000,0.250000"); releasing the mouse refreshes the display window below the panel. The
// hand cursor shows from the press to the next move.
#pragma once

#include "framework/View.h"

#include <QWidget>

class QLabel;

class CFrontPanelPictureView : public QWidget, public View {
    Q_OBJECT
public:
    ~CFrontPanelPictureView() override;

    // Fits the frame to the picture.
    void OnInitialUpdate() override;
    // The picture's resource id.
    int BitmapId() const { return m_bitmapId; }

protected:
    CFrontPanelPictureView(QWidget* parent, int bitmapId);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const int m_bitmapId;
    QLabel* m_picture;
};

// clang-format off
class CFrontPanelFPView : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelFPView(QWidget* p = nullptr) : CFrontPanelPictureView(p, 295) {} };
class CFrontPanelRKMView : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelRKMView(QWidget* p = nullptr) : CFrontPanelPictureView(p, 5565) {} };
class CFrontPanelFwView : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelFwView(QWidget* p = nullptr) : CFrontPanelPictureView(p, 5570) {} };
class CFrontPanelOSView : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelOSView(QWidget* p = nullptr) : CFrontPanelPictureView(p, 269) {} };
class CFrontPanelHA2View : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelHA2View(QWidget* p = nullptr) : CFrontPanelPictureView(p, 281) {} };
class CFrontPanelHAView : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelHAView(QWidget* p = nullptr) : CFrontPanelPictureView(p, 280) {} };
class CFrontPanelHAZu2View : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelHAZu2View(QWidget* p = nullptr) : CFrontPanelPictureView(p, 5568) {} };
class CFrontPanelHAZuView : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelHAZuView(QWidget* p = nullptr) : CFrontPanelPictureView(p, 5569) {} };
class CFrontPanelBR2View : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelBR2View(QWidget* p = nullptr) : CFrontPanelPictureView(p, 276) {} };
class CFrontPanelBR4View : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelBR4View(QWidget* p = nullptr) : CFrontPanelPictureView(p, 277) {} };
class CFrontPanelBRZo2View : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelBRZo2View(QWidget* p = nullptr) : CFrontPanelPictureView(p, 5566) {} };
class CFrontPanelBRZO4View : public CFrontPanelPictureView { Q_OBJECT public: explicit CFrontPanelBRZO4View(QWidget* p = nullptr) : CFrontPanelPictureView(p, 5567) {} };
// clang-format on
