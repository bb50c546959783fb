#pragma once

#include "EngineLines.h"
#include "EngineRecords.h"

namespace corvane::engine {

// Both readers give the records in file order, their texts views of the
// lines (a name joined from two words excepted), so the text must outlive the
// records; with a sink they go to it in batches (RecordBatches) and the
// result holds none. Only a record's first words are split, so a line of any
// length takes no room beyond the text.

// The engine's points file: stations of three lines (name, "RxRyRz :" and
// rotations, "xyz :" and coordinates) and points of one line (name and
// coordinates). Records are strict; a line that starts neither is skipped.
RecordList ReadPointsFile(TextLines lines, const RecordSink& sink = {});

// The engine's target file: one record per line, chosen by its first word
// (THEO, POINT, SCALE, PDIR, SDIR, DIST, PTDST, PTHDIF, RELAT; "#" comments).
// Records are tolerant: a word that does not fit its field is kept as a
// problem text of the record, naming the file and the line. Status words are
// read as statuses (StatusOfWord).
RecordList ReadTargetFile(TextLines lines, const RecordSink& sink = {});

}  // namespace corvane::engine
