#pragma once

#include <QString>
#include <QStringList>

// The system's statements in their bound form: every value spliced into the
// text is a '?' parameter, everything else exactly as the windows write it.
namespace gongsa::test::statements {

inline QString queue()
{
    return QStringLiteral("select top 1 * from s_real_home ") + QStringLiteral("where h_tran = '1' ")
        + QStringLiteral("order by h_date, h_no, h_seq, h_seq2 ");
}

inline QString markSent()
{
    return QStringLiteral("update s_real_home set h_tran = '2' where h_date = ? and h_no = ? and h_seq = ? and h_seq2 = ? ");
}

inline QString numbersOfDate() { return QStringLiteral("Select r_date, r_seq from real_seq where r_date = ? "); }
inline QString maxNumberOfDate() { return QStringLiteral("Select max(r_seq) Seq from real_seq where r_date = ? "); }

inline QString detail()
{
    return QStringLiteral("select de_s_kind,de_gods_code,de_weight,de_unit,de_packing,de_high,de_quality,de_loca,de_quantity,de_price1, ")
        + QStringLiteral("         de_amer_code , de_asso_code, de_ton, de_amt1, de_farm_code, de_farm_name, ")
        + QStringLiteral("         as_name, as_tel, as_post, as_kind, as_tel, isnull(as_addr1,'') as_addr, ")
        + QStringLiteral("         am_pr_no, e.gm_ky_code, e.gm_name sGName, de_chul_gbn, ft_sanji ")
        + QStringLiteral("from    (select * From Detltrns ")
        + QStringLiteral("         where de_date = ? and de_no = ? and de_seq = ? and de_seq2 = ?) a ")
        + QStringLiteral("left outer join assomast b on as_kind = de_chul_gbn and as_code = de_asso_code ")
        + QStringLiteral("left outer join farmmast c on ft_kind = de_chul_gbn and ft_asso_code = de_asso_code and ft_farm_code = de_farm_code ")
        + QStringLiteral("left outer join amermast d on am_code = de_amer_code ")
        + QStringLiteral("left outer join godsmast e on e.gm_code = de_gods_code ");
}

inline QString category() { return QStringLiteral("select gm_code,gm_name from godsmast ") + QStringLiteral("where gm_code = ? "); }
inline QString place() { return QStringLiteral("select * from s_place where p_code = ? "); }
inline QString claimNumber() { return QStringLiteral("Insert into real_seq values ( ?,? )"); }

inline QString settlement(bool day)
{
    QString s = day ? QStringLiteral("select A.AUDATE, '1099017', B.INNUM, B.INSEQ, B.AUNUM, B.SALEGB, C.ITEM, J.ITEMNM, left(J.GONGCODE, 5) as GONGCODE, left(J.NONGCODE, 6) as NONGCODE, C.KG, B.SBCNT, B.SCOST,  B.COST, B.SCCOST, case when E.SHIPGB = '3' then '4' else '3' end as SHIPGB, D.POST, K.SHIPPERNM, H.MNGCODE as BROKER, isnull(L.USERNM,'') as USERNM, E.YTGB, E.SHIPGB, K.JUMIN, B.AUDTIME, K.URL ")
                    : QStringLiteral("select A.AUDATE, '1099017', B.INNUM, B.INSEQ, B.AUNUM, B.SALEGB, C.ITEM, J.ITEMNM, left(J.GONGCODE, 5) as GONGCODE, left(J.NONGCODE, 6) as NONGCODE, C.KG, B.SBCNT, B.SCOST,  B.COST, B.SCCOST, case when E.SHIPGB = '3' then '4' else '3' end as SHIPGB, D.POST, K.SHIPPERNM, H.MNGCODE as BROKER, isnull(L.USERNM,'') as USERNM, E.YTGB, E.SHIPGB, K.JUMIN, B.AUDTIME ");
    s += QStringLiteral("        from TB026 A ")
        + QStringLiteral("          inner join   TB027_VJ B on (B.INNUM = A.INNUM) ")
        + QStringLiteral("          left outer join TB019 C on (C.INNUM = B.INNUM and C.INSEQ = B.INSEQ) ")
        + QStringLiteral("          left outer join TB018 G on (G.INNUM = C.INNUM) ")
        + QStringLiteral("          left outer join TB005 D on (D.HOME = C.HOME) ")
        + QStringLiteral("          left outer join TB013 E on (E.SHIPPER = G.SHIPPER) ")
        + QStringLiteral("          left outer join TB058 K on (K.GSHIPPER = E.GSHIPPER) ")
        + QStringLiteral("          left outer join TB011 H on (H.BROKER = B.BIDMAN) ")
        + QStringLiteral("          left outer join TB004 J on (J.ITEM = C.ITEM) ")
        + QStringLiteral("          left outer join TB017 L on (L.USERID = A.AUDEALER) ")
        + QStringLiteral("       Where B.COST > 0 ")
        + (day ? QStringLiteral("       and A.AUDATE = ? ") : QStringLiteral("       and A.AUDATE between ? and ? "))
        + QStringLiteral("       order by A.INNUM, B.INSEQ, B.AUNUM ");
    return s;
}

inline QString correction(bool day)
{
    const QString single = day ? QStringLiteral("                   where CONVERT(varchar(10), DTIME, 120) = ? ) A ")
                               : QStringLiteral("                   where CONVERT(varchar(10), DTIME, 120) between ? and ? ) A ");
    const QString grouped = day ? QStringLiteral("            where CONVERT(varchar(10), DTIME, 120) = ? ) A ")
                                : QStringLiteral("            where CONVERT(varchar(10), DTIME, 120) between ? and ? ) A ");
    return QStringLiteral("Select B.AUDTIME as EDATE, C.ADTIME as EDATE1, '1099017', C.INNUM, C.INSEQ, C.AUNUM,'1', ")
        + QStringLiteral("       A.ITEM, H.ITEMNM, left(H.GONGCODE, 5) as GONGCODE, left(H.NONGCODE, 6) as NONGCODE, ")
        + QStringLiteral("       A.KG, case C.GB   when '03' then K.SBCNT  else B.SBCNT  end as BCNT, E.SHIPPERNM, isnull(F.USERNM,'') as AUDEALER, ")
        + QStringLiteral("       case C.GB  when 2  then C.BEFOREVALUE else B.SCOST end as TCOST, isnull(M.MNGCODE,'') as BROKER, ")
        + QStringLiteral("       B.SCOST, isnull(L.MNGCODE,'') as MBROKER, ")
        + QStringLiteral("       CONVERT(varchar(19), K.DTIME, 120) as DTIME, CONVERT(varchar(10), K.DTIME, 120) as SDATE, ")
        + QStringLiteral("       case C.GB  when 1 then '낙찰자수정'  when 2 then '단가수정'  when '03' then '수정:유찰'  end as ECODE, ")
        + QStringLiteral("       C.BEFOREVALUE as BDATA, C.AFTERVALUE as ADATA,  AMCODE as DCODE, AMEMO as DTXT, ")
        + QStringLiteral("       C.SID as ENUM, B.ORGNUM, C.GB ")
        + QStringLiteral("from (SELECT SID, CONVERT(varchar(10), A.DTIME, 120) as ADTIME, A.INNUM, A.INSEQ, A.AUNUM, A.GB, A.BEFOREVALUE, A.AFTERVALUE, ")
        + QStringLiteral("             AMEMO, AMCODE, BEFORESID, USERID, BIDMAN, A.INSEQ MaxINSEQ ")
        + QStringLiteral("             FROM (select * from TB021_V2 ")
        + single
        + QStringLiteral("                   INNER JOIN TB018 B ON (B.INNUM = A.INNUM AND (B.INGB <> '2' OR B.INNUM NOT LIKE 'A%')) ")
        + QStringLiteral("      Union All ")
        + QStringLiteral("      SELECT MIN(SID) as SID, CONVERT(varchar(10), A.DTIME, 120), A.INNUM, MIN(A.INSEQ), A.AUNUM, A.GB, A.BEFOREVALUE, A.AFTERVALUE, ")
        + QStringLiteral("             Max (AMEMO), Max(AMCODE), Min(BEFORESID), USERID, BIDMAN, Max(A.INSEQ) ")
        + QStringLiteral("      FROM (select * from TB021_V2 ")
        + grouped
        + QStringLiteral("            INNER JOIN TB018    B ON (B.INNUM = A.INNUM AND B.INGB = '2' AND B.INNUM LIKE 'A%') ")
        + QStringLiteral("      GROUP BY CONVERT(varchar(10), A.DTIME, 120), A.INNUM, A.AUNUM, A.GB, A.BEFOREVALUE, A.AFTERVALUE, A.USERID, A.BIDMAN) C ")
        + QStringLiteral("inner join tb027_VJ  B on (B.INNUM    = C.INNUM and (B.INSEQ = C.INSEQ or B.INSEQ = C.MaxINSEQ) and B.AUNUM = C.AUNUM) ")
        + QStringLiteral("left outer join tb019    A on (A.INNUM    = C.INNUM and A.INSEQ = C.INSEQ) ")
        + QStringLiteral("left outer join TB018    G on (G.INNUM    = C.INNUM) ")
        + QStringLiteral("left outer join TB013    D on (D.SHIPPER  = G.SHIPPER) ")
        + QStringLiteral("left outer join TB058    E on (E.GSHIPPER = D.GSHIPPER) ")
        + QStringLiteral("left outer join TB017    F on (F.USERID   = C.USERID) ")
        + QStringLiteral("left outer join TB004    H on (H.ITEM     = A.ITEM) ")
        + QStringLiteral("left outer join TB011    L on (L.BROKER = B.BIDMAN) ")
        + QStringLiteral("left outer join TB011    M on (M.BROKER = C.BIDMAN) ")
        + QStringLiteral("left outer join TB003    I on (I.UNIT     = H.BUNIT) ")
        + QStringLiteral("inner join      TB021    J on (J.SID      = C.SID) ")
        + QStringLiteral("inner join      TB021    K on (K.SID      = C.BEFORESID) ")
        + QStringLiteral("where B.ORGNUM <> '' ")
        + QStringLiteral("order by C.INNUM, B.ORGNUM, B.SALEGB, C.AUNUM, C.INSEQ, C.SID, J.BIDMAN DESC ");
}

} // namespace gongsa::test::statements
