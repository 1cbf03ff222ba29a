// CTraceListView: the trace list window. The active instrument's traces as large icons; a trace is
// saved as a binary trace file or as text, shown as its descriptor, or a trace file is sent into one of
// the instrument's memories. The rules are waveform/TraceList.h and waveform/QuillonExport.h.
#pragma once

#include "framework/View.h"
#include "shell/ui/ImageListHolder.h"
#include "waveform/TraceList.h"

#include <QListWidget>

class CommandState;
class QToolBar;

class CTraceListView : public QListWidget, public View {
    Q_OBJECT
public:
    explicit CTraceListView(QWidget* parent = nullptr);
    ~CTraceListView() override;

    void OnInitialUpdate() override;
    void OnUpdate(View* sender, long hint) override;

    // Reads the trace (what: "ALL" or "DESC") from the active instrument; with showDialog (and not on
    // the Quillon family) the capture dialog chooses the part. FALSE when cancelled or failed (told).
    BOOL ReadTrace(const QString& name, QByteArray& data, const QString& what, BOOL showDialog,
                   BOOL words = FALSE);
    static float ParseSIValue(const QString& text) { return ::ParseSIValue(text); }

    void OnGetBinary();
    void OnGetAscii();
    void OnSendToMemory();
    void OnShowProperties();
    void OnExplore();
    void OnRefresh();
    void OnUpdateNotQuillon(CommandState& state);

    // Selects the row (as a click does).
    void SelectTrace(int row);
    const QString& DisplayName() const { return m_strDisplayName; }
    const QString& CommandName() const { return m_strCommandName; }
    int Sparsing() const { return m_nSparsing; }
    int FirstPoint() const { return m_nFirstPoint; }
    // The stored widths of the six columns (the list shows icons; the widths are kept for the user).
    void SaveColumnWidths();
    QToolBar* ToolBar() const { return m_wndToolBar; }

    // The menu 144 (its third popup is the context menu).
    static void RegisterMenu();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnItemChanged(int row);
    void ExportQuillonText();
    void SaveAsText(QByteArray& block);

    QToolBar* m_wndToolBar = nullptr;
    CImageListHolder m_SmallImages;
    CImageListHolder m_LargeImages;
    int m_nSelected = -1;
    QString m_strDisplayName;
    QString m_strCommandName;
    int m_nSparsing = 0;
    int m_nFirstPoint = 0;
    QList<int> m_columnWidths;
};
