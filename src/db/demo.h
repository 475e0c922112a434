#pragma once

#include <QString>
#include <QtGlobal>

namespace gongsa {

// A demo auction in the auction database's shape, made up by our own
// generator so the program can be tried without the auction system.
//
// Content: fixed master data (Korean goods with their category rows, shippers,
// farms with places of origin, buyers, auctioneers) and, drawn from `seed`,
// the sales of the five days ending today (Clock::today()): detail rows, the
// settlement tables, queue rows (sent ones with their numbers, the last of
// today still pending, plus one without a detail row and one unsold), and
// corrections of all three kinds with their log rows. The same seed on the
// same day gives the same file.
//
// Refuses an existing file unless `overwrite`; the file is built under a
// temporary name beside it and put in place when complete.
void demoInit(const QString &file, quint32 seed, bool overwrite);

// Adds `count` new sales of today, numbered after the last one, with their
// detail rows and pending queue rows, in one short transaction (waiting for
// a reader or writer that holds the file). The file must exist.
void demoFeed(const QString &file, int count, quint32 seed);

} // namespace gongsa
