// The firmware update wizard's window: one dialog with a stack of the fourteen pages and its own Back,
// Next, Finish and Cancel, over the wizard's sheet (firmware/FirmwareWizard.h), which decides everything.
// Each page is a picture on the left and its texts and controls on the right; a control carries its
// numeric id as object name.
#pragma once

#include "firmware/FirmwareWizard.h"
#include "framework/ui/Dialog.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class CFirmwareWizardPageWidget : public QWidget, public FirmwareWizardPageView {
    Q_OBJECT
public:
    CFirmwareWizardPageWidget(CFirmwareUpdateWizardPage& page, QWidget* parent);
    ~CFirmwareWizardPageWidget() override;

    // Where the page's texts and controls go, top to bottom.
    QVBoxLayout* Column() const { return m_column; }

    void UpdateData(BOOL saveAndValidate) override;
    void ShowControl(int id, BOOL show) override;
    void FocusControl(int id) override;
    void MakeLink(int id, const QString& address) override;
    QWidget* Widget() override { return this; }

private:
    CFirmwareUpdateWizardPage& m_page;
    QVBoxLayout* m_column;
};

// The advanced version dialog, run for the wizard.
class FirmwareAdvancedWindow : public FirmwareAdvancedChooser {
public:
    int Run(AdvancedVersionRequest& request) override;
};

class CFirmwareUpdateWizardDialog : public Dialog, public FirmwareWizardSheetView {
    Q_OBJECT
public:
    enum { IDB_WIZARD = 224 };

    explicit CFirmwareUpdateWizardDialog(CFirmwareUpdateWizardSheet& sheet, QWidget* parent = nullptr);
    ~CFirmwareUpdateWizardDialog() override;

    CFirmwareUpdateWizardSheet& Sheet() const { return m_sheet; }
    // The window of a page, by its index in the sheet.
    CFirmwareWizardPageWidget* PageWidget(int index) const;
    QPushButton* Button(int id) const;

    void ShowPage(int index) override;
    void SetButtons(unsigned flags) override;
    void EndSheet(int result) override;

    // Escape and the close box are Cancel.
    void reject() override;

protected:
    // Shows the start page.
    void OnInitDialog() override;

private:
    CFirmwareUpdateWizardSheet& m_sheet;
    QStackedWidget* m_stack;
    QList<CFirmwareWizardPageWidget*> m_pageWidgets;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_cancel;
    std::unique_ptr<FirmwareAdvancedWindow> m_advanced;
};

// The application's firmware wizard command: the wizard over the active instrument, modal.
void RunFirmwareUpdateWizard();
