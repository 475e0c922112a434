#include "shell/maskdatebox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>

namespace gongsa {

MaskDateBox::MaskDateBox(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("0000-00-00;_"));
    const QFontMetrics fm(font());
    setMinimumWidth(fm.horizontalAdvance(QStringLiteral("0000-00-00")) + 16);
}

QString MaskDateBox::maskText() const
{
    return displayText();
}

void MaskDateBox::setMaskText(const QString &text)
{
    setText(text);
}

int MaskDateBox::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int MaskDateBox::selLength() const
{
    return hasSelectedText() ? selectionLength() : 0;
}

void MaskDateBox::setSelStart(int start)
{
    deselect();
    setCursorPosition(qBound(0, start, int(maskText().size())));
}

void MaskDateBox::setSelLength(int length)
{
    const int start = selStart();
    const int len = qBound(0, length, int(maskText().size()) - start);
    if (len == 0) {
        setSelStart(start);
        return;
    }
    setSelection(start, len);
}

QString MaskDateBox::selText() const
{
    return maskText().mid(selStart(), selLength());
}

void MaskDateBox::setSelText(const QString &text)
{
    if (text.isEmpty()) {
        if (hasSelectedText())
            del(); // a masked edit's delete on a selection restores the prompts
        return;
    }
    insert(text);
}

void MaskDateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit gotFocus();
}

void MaskDateBox::keyPressEvent(QKeyEvent *event)
{
    QPointer<MaskDateBox> self(this);
    emit keyDown(event);
    if (self)
        QLineEdit::keyPressEvent(event);
}

} // namespace gongsa
