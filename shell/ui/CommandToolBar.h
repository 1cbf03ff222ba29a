// A toolbar of commands whose button pictures are the cells of one bitmap resource (16 x 15 each, left to
// right, one per command; separators take none).
//
//   QToolBar* bar = MakeCommandToolBar("Terminal", IDR_TERMINAL, {ID_A, ID_B, 0, ID_C}, mainFrame);
#pragma once

#include <QList>
#include <QString>

class QToolBar;
class QWidget;

// The toolbar's object name is the bitmap id; 0 in ids is a separator.
QToolBar* MakeCommandToolBar(const QString& title, int bitmapId, const QList<int>& ids, QWidget* parent);
