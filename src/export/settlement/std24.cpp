#include "export/exportwindow.h"

namespace gongsa {

namespace {
constexpr int kLeft = 0, kRight = 1, kCentre = 2;

// Filled by position: grid column n shows result column n.
FwGridColumn col(const char *header, int alignment, int width, const char *format = "", bool visible = true)
{
    return exportGridColumn(header, alignment, width, format, visible);
}
} // namespace

// STD24 "정산 자료 전송": the sales of the range, grid filled by position.
ExportWindowConfig std24Config()
{
    ExportWindowConfig c;
    c.name = QStringLiteral("STD24");
    c.caption = QStringLiteral("정산 자료 전송");
    c.widthTwips = 15270;
    c.heightTwips = 9285;
    c.side = &settlementSide();
    c.headerFontFamily = QStringLiteral("굴림");
    c.headerFontPoints = 9;
    c.columns = {
        col("정산일자", kCentre, 1035),
        col("법인코드", kCentre, 1005),
        col("INNUM", kLeft, 990),
        col("INSEQ", kCentre, 945),
        col("ANUM", kCentre, 915),
        col("경매구분", kCentre, 915, "", false),
        col("품종코드", kCentre, 930),
        col("품목명", kLeft, 1515),
        col("공사코드", kLeft, 1365),
        col("농림부코드", kLeft, 1365),
        col("중량", kRight, 840, "###,###,##0.0"),
        col("거래량", kRight, 855, "###,###,##0"),
        col("단가", kRight, 900, "###,###,##0"),
        col("금액", kRight, 1155, "###,###,##0"),
        col("수수료", kRight, 900, "###,###,##0"),
        col("출하구분", kRight, 900),
        col("우편번호", kCentre, 900),
        col("출하주명", kLeft, 1455),
        col("중매인", kLeft, 1395),
        col("경매사", kLeft, 1185),
        col("출하구분", kCentre, 1080),
        col("출하자코드(주민)", kLeft, 1814),
    };
    return c;
}

} // namespace gongsa
