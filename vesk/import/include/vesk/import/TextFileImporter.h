#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vesk/import/AddedObjectNames.h"
#include "vesk/import/ImportDialogBase.h"
#include "vesk/import/LineFields.h"
#include "vesk/import/RecordPatterns.h"
#include "vesk/model/network/FlatMap.h"
#include "vesk/model/network/Network.h"

namespace vesk {

class Object;
class Observation;
class TripletPairing;
class VeskException;
class VeskItem;

// A line that is not blank, as a reader's pass sees it: its text (UTF-8,
// trimmed), its index in the lines list (-1 in direct mode) and its number in
// the file (from 1). The text views the PassLines that hold it.
struct PassLine {
  std::string_view text;
  int listIndex;
  std::size_t fileLine;
};

// The lines of a pass and the text they view: in direct mode the rest of the
// file read whole (a line a view into it, no string a line), with the lines
// that were not UTF-8 re-encoded beside it. Moving keeps the views valid.
struct PassLines {
  std::vector<PassLine> lines;
  std::vector<char> fileText;
  std::deque<std::string> ownTexts;
};

// The importer of the engine's text files, and the base of the readers of
// input files, listings and parameter files. By itself it takes stations and
// points out of any text file by the generic record patterns
// (RecordPatterns.h). In the lines list each section takes the first run of
// lines that fits its records; within a run, a record that fails between two
// that fit (a line of a record's shape whose fields do not convert, a station
// cut short by a line that is not its next) is reported on its line and the
// run goes on. In direct mode the whole file is scanned, its records queued
// in file order and then imported. Observation records are found but not
// imported: there is no type to give them here.
//
// A record is read whole before anything is added, so one that fails adds
// nothing. Names are read whole: the long name is the whole word, the short
// name what the model makes of it (cut to its width, a name taken already
// settled by the name-conflict handling).
class TextFileImporter : public ImportDialogBase {
public:
  TextFileImporter(std::string_view path, bool exportMode);

  bool IsCommandEnabled(int commandId) const override;
  // The messages of the lines the passes refused, each after its number in
  // the file ("Line 4: ..."), in the order they were given.
  const std::vector<std::string>& RefusedLines() const { return refusedLines_; }

protected:
  // Reads the rest of an object's record into it (coordinates, rotations):
  // from the fields of its first line, which are past the name, and from the
  // lines that follow.
  using ObjectReader = std::function<void(Object& object, LineFields& fields)>;
  // Reads the rest of an observation's record into it. For a direction
  // found by its ends it works on that direction, so it reads every field
  // before it changes anything.
  using ObservationReader = std::function<void(Observation& observation, LineFields& fields)>;

  // The lines of one record in the lines list.
  struct RecordLines {
    int first;
    int last;
  };

  // The two ends an observation record names.
  struct ObservationEnds {
    VeskItem* from;
    VeskItem* to;
  };

  // --- Hooks of the frame ---
  int AskDirectImport() override { return directMode ? 1 : 0; }
  // In direct mode, on the file's first line, the whole file is scanned and
  // its records imported; the load then ends. In the lines list each line
  // keeps its number in the file.
  ItemData LineItemData() override;
  void ResetImport() override;
  // After a pass that imported: the document's boundary takes the network's
  // extent (widened from the current one unless the model was empty) and
  // the views refresh.
  void AfterPass() override;
  // The generic pass: the stations, then the points; a section without
  // records says nothing. The number of records found; 0 when aborted.
  int ParseLines() override;
  // "project", "task" and "date" of the lines' header into the document's
  // parameter block.
  void ReadHeader() override;
  // Without an import the dialog ends as cancelled, with nothing undone.
  void OnDone() override;
  // The Import pass. One that imports nothing says "Import canceled" and
  // deselects every line; what it added when it was aborted is taken back.
  bool OnImport() override;
  // "&Properties..." opens the settings.
  void OnCommand(int commandId) override;

  // --- Hooks of the text readers ---
  // Reads lines (ReadFileLine) up to the first one that is not blank, holds
  // textKeywords[a] (any line for a < 0) and not textKeywords[b] (b >= 0),
  // case counting; with `keep` that line joins the pending lines. A line
  // holding "number of" sets the count in file of each section whose count
  // keyword it holds to its last word, when that is a number. ImportFileError
  // endOfFile at the end of the file.
  virtual void SkipToKeywordLine(int a, int b, bool keep);
  // Direct mode: queues the file's records: 1, or 0 when Ctrl+S aborted it;
  // Ctrl+Shift+S ends it with 1 and what was found. The end of the file ends
  // it with ImportFileError endOfFile.
  virtual int ScanFile();
  // Imports the queued records from the pending lines; one that fails is
  // reported and the next follows. 1.
  virtual int ImportQueued();

  // --- Sections, shared with the readers of input files and listings ---
  // Empties the pending lines, the queue, the counts and the lists of what
  // the pass added.
  void ResetSections();
  // The word of the "number of" lines that counts the section's records.
  void SetCountKeyword(int section, std::string keyword);
  int CountInFile(int section) const { return sections_.at(section).countInFile; }
  // The records of the section's first run in the lines list (see the class
  // comment); the count in file becomes their number.
  std::vector<RecordLines> CountSection(int section);
  // Reads and adds the records, marking their lines (MarkLine); when lines
  // are selected, only records with a selected line. A record that fails is
  // reported on the line where it failed, a name the network changed on the
  // record's line. Ends with "%d %s(s) imported". goOn; stopKeeping after
  // Ctrl+Shift+S, abortPass after Ctrl+S, a cancelled name conflict or a
  // refused pass (RefuseRecord).
  int ReadRecords(int section, const std::vector<RecordLines>& records);
  // Reads the record of a station or point section from the next lines
  // (ReadNextLine) and adds it: false when the name was refused, and for a
  // record of an observation section, whose line it only reads.
  bool ReadObjectRecord(int section);

  // --- The lines of a reader's pass (PassLines.cpp) ---
  // The lines list as PassLines.
  PassLines ListPassLines() const;
  // Direct mode: reads the rest of the file into `lines`, blank lines left
  // out, with the file progress: 1, or 0 when Ctrl+S aborted it (Ctrl+Shift+S
  // ends it with 1 and what was read). The end of the file ends it with
  // ImportFileError endOfFile.
  int ReadFilePassLines(PassLines& lines);
  // A message about a pass line, after its number in the file ("Line 4: "),
  // on its line in the lines list.
  void AddLineMessage(std::string_view text, const PassLine& line);
  static std::string LineMessage(std::string_view text, const PassLine& line);
  // The pass's progress at line `index` of `count`, reported every few
  // lines: goOn; stopKeeping after Ctrl+Shift+S, abortPass after Ctrl+S.
  int PassProgress(std::size_t index, std::size_t count);
  // Reads and adds the record from line `at`, moving `at` along the lines it
  // reads; false when the object was dropped.
  using RecordReader = std::function<bool(std::size_t& at)>;
  // Reads the object records of the type that begin at the lines `starts`,
  // marking their lines (MarkLine); when lines are selected, only records
  // whose first line is. A record that fails is reported on the line where
  // it failed, a name the network changed on the record's first line. Ends
  // with "%d %s(s) imported". goOn; stopKeeping, abortPass as PassProgress;
  // abortPass for a cancelled name conflict or a refused pass (RefuseRecord).
  int ReadObjectList(int type, const std::vector<PassLine>& lines,
                     const std::vector<std::size_t>& starts, const RecordReader& read);

  // --- Refusals and changed names ---
  // A record the model refused: its message on the line (-1: none) and goOn.
  // A taken name that no number fits refuses the whole pass: abortPass, and
  // the message waits until the pass is taken back (EndFailedPass).
  int RefuseRecord(const VeskException& error, const std::string& message, int listIndex);
  // The user cancelled a name conflict: the whole pass ends. abortPass.
  int CancelPass();
  // Whether a record refused or cancelled the running pass.
  bool PassRefused() const { return passRefusal_.has_value(); }
  // After a pass that imported nothing or was aborted (Ctrl+S, a cancelled
  // name conflict, a refusal): what it added goes, with the passes before
  // it; the refusal is shown, then "Import canceled"; no line stays selected.
  void EndFailedPass();
  // The names the network gave the pass's objects in place of theirs, and
  // the objects the user left out, each once, as messages on the record's
  // line in the lines list (-1: none), after its number in the file when
  // that is known (0: not).
  void ReportNameChanges(int listIndex, std::size_t fileLine);

  // --- Model insertion ---
  // The object of the name: one the running pass added under that long
  // name, else the network's object of that long name, else of that short
  // name (names compared case-blind); null for none.
  VeskItem* FindObjectByName(std::string_view name) const;
  // Reads a station (133) or point (134): its name from `fields` (of a record
  // of `fieldCount` fields), then the rest by `readRest`. Added to the
  // network, a name taken asked about (ConflictCancelled passes on), kept as
  // added by the pass and counted; a name the model refuses throws its
  // VeskException. In a dry run it is read and not added. False when the
  // object was dropped.
  bool AddObjectFromLine(int type, LineFields& fields, std::size_t fieldCount,
                         const ObjectReader& readRest);
  // Reads the two names of an observation record and finds their objects
  // (FindObjectByName). None when neither was added by the running pass: the
  // record is not taken (ImportTextError instead while ExplainEndsFromBefore
  // is set). ImportTextError for a name of no object and for an observation
  // from an object to itself (61233). In a dry run the names are read and the
  // ends are null.
  std::optional<ObservationEnds> ReadObservationEnds(LineFields& fields, std::size_t fieldCount);
  // Reads a direction (138), distance (139) or height difference (140): its
  // ends (ReadObservationEnds), then the rest by `readRest`. False, with
  // nothing added, when the record is not taken or when the network parks
  // it (an end dropped); VeskException 158 for an observation that is there
  // already, 61284 for a direction between two objects that are no
  // stations. A direction whose ends have one already fills that one. In a
  // dry run the names are read and true is the result.
  bool AddObservationFromLine(int kind, LineFields& fields, std::size_t fieldCount,
                              const ObservationReader& readRest);
  // Room for the records about to be added, as (type id, count), in the
  // network and in what the pass keeps of them.
  void ReserveForAdding(std::initializer_list<std::pair<int, std::size_t>> countsByType);
  // The observations the running pass added, in the order it added them.
  ItemList& AddedObservations() { return addedObservations_; }
  // While set, the directions and distances read are kept back there
  // instead of added (AddObservationFromLine still reports what it would).
  void KeepPairsBackIn(TripletPairing* pairing) { pairing_ = pairing; }
  // A listing's tables hold every observation and skip those of objects from
  // elsewhere unremarked; a reader whose records were all written to be
  // imported says why such a record is not taken.
  void ExplainEndsFromBefore(bool explain) { explainEndsFromBefore_ = explain; }
  // The import count: the pass count and each section's count to 0; one more
  // (section -1: only the pass count); "%d %s(s) imported" for each section
  // that imported something.
  void BeginImportCount();
  void IncrementImportCounter(int section);
  void ReportAllCounts();
  // Counts an observation taken between the ends, as IncrementImportCounter
  // does; one of whose ends the pass did not add is joined to an object the
  // document had before, and counted so as well.
  void CountObservation(int section, const ObservationEnds& ends);
  // "%d %s(s) imported" for the section, then, when some of them were joined
  // to objects the document had before, how many.
  void ReportObservationCount(int section, std::string_view typeName);

private:
  struct SectionState {
    int countInFile = 0;
    int imported = 0;
    // Of the observations imported, those joined to objects from before.
    int joined = 0;
    std::string countKeyword;
  };
  struct QueuedRecord {
    int section;
    std::size_t lineCount;
  };

  // The record starting at currentLine, tried against each section in turn:
  // a complete one joins the pending lines and the queue; the lines read
  // beyond it are given back.
  void ClassifyRecord();
  // Starts a pass with no remembered conflict answers, changed names or refusal.
  void BeginAdding();
  void ReadNonBlankFileLine();
  void TakeCounts(std::string_view line);
  bool AnyLineSelected(const RecordLines& record) const;
  std::string SectionTypeName(int section) const;

  std::array<SectionState, sectionCount> sections_;
  std::deque<QueuedRecord> sectionQueue_;
  // The objects the running pass added.
  FlatMap<const VeskItem*, bool> addedObjects_;
  // The objects added by the pass, by long name.
  AddedObjectNames addedByName_;
  ItemList addedObservations_;
  TripletPairing* pairing_ = nullptr;
  bool explainEndsFromBefore_ = false;
  // Lines of the file the load has read.
  std::size_t linesLoaded_ = 0;
  // What the running pass added or filled.
  int itemsThisPass_ = 0;
  // The name changes of the conflict registry reported so far.
  std::size_t nameChangesReported_ = 0;
  // Set once a record ended the whole pass; a refusal's message and its
  // line wait there to be shown after the pass is taken back.
  struct PassRefusal {
    std::string message;
    int listIndex = -1;
  };
  std::optional<PassRefusal> passRefusal_;
  std::vector<std::string> refusedLines_;
};

}  // namespace vesk
