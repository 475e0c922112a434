#include "shell/inputcontrols.h"

#include "db/inputhelpers.h"
#include "shell/maskdatebox.h"
#include "shell/msgbox.h"

#include <QWidget>

namespace gongsa {

void ClearTextControls(QWidget *window)
{
    if (!window)
        return;
    const auto boxes = window->findChildren<MaskDateBox *>();
    for (MaskDateBox *box : boxes) {
        box->setSelStart(0);
        box->setSelLength(int(box->maskText().size()));
        box->setSelText(QString());
    }
}

bool CheckDate(const QString &text, QWidget *parent)
{
    if (isDate(text))
        return true;
    MsgBox::show(parent, QStringLiteral("일자를 확인하세요..!!"), MsgBox::Icon::Information,
                 QStringLiteral("다솜누리(주)"));
    return false;
}

void SelectAllText(MaskDateBox *box)
{
    box->setSelStart(0);
    box->setSelLength(int(box->maskText().size()));
}

} // namespace gongsa
