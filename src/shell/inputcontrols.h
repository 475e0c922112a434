#pragma once

#include <QString>

class QWidget;

namespace gongsa {

class MaskDateBox;

// The window-side input helpers the work windows share (ToCompactDate and the
// date recognition itself are in db/inputhelpers.h).

// Every date box of the window shows its empty mask; other controls,
// text boxes included, are left alone.
void ClearTextControls(QWidget *window);

// True when the text is a date. Otherwise the information box
// "일자를 확인하세요..!!" titled "다솜누리(주)", then false. The focus is not moved.
bool CheckDate(const QString &text, QWidget *parent = nullptr);

// Selects the whole text of the box.
void SelectAllText(MaskDateBox *box);

} // namespace gongsa
