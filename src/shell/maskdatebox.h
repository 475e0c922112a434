#pragma once

#include <QLineEdit>

namespace gongsa {

// The masked date box: mask "####-##-##", prompt "_". Its text is always 10
// characters, typed digits, the two hyphens and a prompt for every place not
// yet typed; an empty box reads "____-__-__".
//
// Read and write the box through maskText()/setMaskText(), not QLineEdit's
// text(), which drops the prompts.
class MaskDateBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr QChar kPrompt = u'_';
    static QString emptyText() { return QStringLiteral("____-__-__"); }

    explicit MaskDateBox(QWidget *parent = nullptr);

    // The box's text, always 10 characters with prompts.
    QString maskText() const;
    // Sets the text through the mask: digits fill the places in order, the
    // hyphens are literal; what does not fit the mask is dropped.
    void setMaskText(const QString &text);

    // Selection as the masked edit box has it: start (0-based; the cursor
    // when nothing is selected) and length.
    int selStart() const;
    int selLength() const;
    void setSelStart(int start);   // also empties the selection
    void setSelLength(int length); // from selStart()
    QString selText() const;
    // Replaces the selection. An empty text puts prompts back into the
    // emptied places; literals stay.
    void setSelText(const QString &text);

signals:
    // The box has the focus, after its own focus handling (which moves the
    // cursor), so a handler may select the text (a date box's GotFocus).
    void gotFocus();
    // A key press, after the window's key preview and before the box
    // handles the key itself (a date box's KeyDown).
    void keyDown(QKeyEvent *event);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace gongsa
