// The toolbars that windows bring into the main window's toolbar row.
#pragma once

#include <QList>
#include <QString>

class QToolBar;
class QWidget;

// A toolbar of command buttons: one button per id (0 is a separator), their pictures cut in 16-pixel
// cells from bitmap bitmapId, their tips and prompts from the string table.
QToolBar* MakeCommandToolBar(const QString& title, int bitmapId, const QList<int>& ids, QWidget* parent);
