#pragma once

#include "export/exportside.h"

#include <QString>

namespace gongsa {

class Settings;

// What a conversion run shows while it holds the thread: the window's
// progress bar and pointer and its message box, or the command line's output.
class ConversionView {
public:
    virtual ~ConversionView() = default;
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void showHourglass() = 0;
    virtual void showNormalPointer() = 0;
    // The run's one message (OK button only), before the pointer is restored.
    virtual void showMessage(const QString &text) = 0;
};

struct ConversionOutcome {
    bool completed = false;
    QString message;  // what showMessage was given
};

inline const QString kConversionDoneMessage = QStringLiteral("변환작업이 완료 되었습니다..!!");
inline const QString kConversionFailedMessage = QStringLiteral("취소가 선택 되었습니다..!!");

// The convert button: every day from the start date to the end date
// (inclusive, compared after each day, so the start day is always done) that
// has rows gets its file <folder>/<prefix>YYYYMMDD.txt. A day is written under
// a temporary name in the same folder and takes its final name only when
// complete; a failure removes it, so an older file of that day stays as it
// was. The dates are the boxes' texts as they stand.
ConversionOutcome runConversion(const ExportSide &side, const Settings &settings,
                                const QString &startText, const QString &endText,
                                ConversionView &view);

} // namespace gongsa
