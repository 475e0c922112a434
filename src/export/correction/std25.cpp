#include "export/exportwindow.h"

namespace gongsa {

namespace {
constexpr int kLeft = 0, kRight = 1, kCentre = 2;

// A grid column showing the result column of that name.
FwGridColumn col(const char *header, const char *field, int alignment, int width, const char *format = "",
                 bool visible = true)
{
    FwGridColumn c = exportGridColumn(header, alignment, width, format, visible);
    c.field = QString::fromLatin1(field);
    return c;
}

// A grid column showing an unnamed result column (a constant) by its position.
FwGridColumn at(const char *header, int position, int alignment, int width)
{
    FwGridColumn c = exportGridColumn(header, alignment, width);
    c.sourceIndex = position;
    return c;
}
} // namespace

// STD25 "정정 자료 전송": the corrections of the range, grid filled by name;
// the sale's auction time (EDATE) and the kind code (GB) are not shown.
ExportWindowConfig std25Config()
{
    ExportWindowConfig c;
    c.name = QStringLiteral("STD25");
    c.caption = QStringLiteral("정정 자료 전송");
    c.widthTwips = 15280;
    c.heightTwips = 9285;
    c.side = &correctionSide();
    c.columns = {
        col("정정일자", "EDATE1", kCentre, 1035),
        at("법인코드", 2, kCentre, 1005),
        col("INNUM", "INNUM", kLeft, 990),
        col("INSEQ", "INSEQ", kCentre, 945),
        col("ANUM", "AUNUM", kCentre, 915),
        at("경매구분", 6, kCentre, 885),
        col("품종코드", "ITEM", kCentre, 930),
        col("품목명", "ITEMNM", kLeft, 1515),
        col("공사코드", "GONGCODE", kCentre, 1080),
        col("농림부코드", "NONGCODE", kCentre, 1080),
        col("중량", "KG", kRight, 840, "###,###,##0.0"),
        col("거래량", "BCNT", kRight, 855, "###,###,##0"),
        col("출하처명", "SHIPPERNM", kCentre, 1335),
        col("경매사명", "AUDEALER", kCentre, 1185),
        col("정정전단가", "TCOST", kRight, 1185, "###,###,##0"),
        col("정정전중매인", "BROKER", kCentre, 1290),
        col("정정후단가", "SCOST", kRight, 1515, "###,###,##0"),
        col("정정후중매인", "MBROKER", kCentre, 1455),
        col("정정시간", "DTIME", kCentre, 1395),
        col("정정일", "SDATE", kCentre, 1185),
        col("정정내역", "ECODE", kLeft, 1814),
        col("a", "BDATA", kLeft, 1814, "", false),
        col("b", "ADATA", kLeft, 1814, "", false),
        col("c", "DCODE", kLeft, 1814, "", false),
        col("조치내역", "DTXT", kLeft, 1814),
        col("SID", "ENUM", kCentre, 1365),
        col("원표번호", "ORGNUM", kCentre, 1380),
    };
    return c;
}

} // namespace gongsa
