#pragma once

#include <string>
#include <string_view>

#include "engine_files/EngineLines.h"
#include "engine_files/EngineLinePattern.h"
#include "engine_files/EngineRecords.h"
#include "HandleFile.h"

namespace corvane {

// The engine's text files. Import reads the whole file in Prepare and hands
// every record, in file order, to the handler's record through the network
// builder, which files it by its type. Export, but for the input file, is
// the base's: one line per field of the record.
//
// HandleVorn reads the points file (stations and points).
class HandleVorn : public HandleFile {
public:
  explicit HandleVorn(std::string_view fileName, std::string_view displayName = "Vorn")
      : HandleFile(fileName, displayName) {}

  // The whole file is read at once: one Scan.
  bool Import() override;
  // Reads the file in one piece and counts its lines.
  bool Prepare() override;
  // Reads the records and hands them on as they are read.
  bool Read() override;

protected:
  // The records of `lines`; their texts may be views of the lines. With a
  // sink they go to it in batches instead (RecordBatches).
  virtual engine::RecordList Parse(engine::TextLines lines, const engine::RecordSink& sink);
  // The lines of the file as far as it was read, named after it.
  engine::TextLines Lines() const;
  // Lets go of the file once its records are handed on.
  void ReleaseFile();

private:
  Text text_;
  std::string_view read_;  // the part of text_ read: all of it unless stopped
  std::size_t lineCount_ = 0;  // of read_
};

// The target file: one tolerant record per keyword line.
class HandleVornTarget : public HandleVorn {
public:
  explicit HandleVornTarget(std::string_view fileName) : HandleVorn(fileName, "Vorn Target") {}

protected:
  engine::RecordList Parse(engine::TextLines lines, const engine::RecordSink& sink) override;
};

// The files read by the line pattern of their format in pattern.xml.
class HandleVornText : public HandleVorn {
public:
  HandleVornText(std::string_view fileName, std::string_view displayName, std::string_view formatKey,
                 engine::ListEnd listEnd)
      : HandleVorn(fileName, displayName), formatKey_(formatKey), listEnd_(listEnd) {}

protected:
  engine::RecordList Parse(engine::TextLines lines, const engine::RecordSink& sink) override;
  const engine::PatternResult& Result() const { return result_; }

private:
  std::string formatKey_;
  engine::ListEnd listEnd_;
  engine::PatternResult result_;
};

// The input file; lists end at a line "end". Export writes the handler's
// record, a network, as an input file.
class HandleVornInput : public HandleVornText {
public:
  explicit HandleVornInput(std::string_view fileName)
      : HandleVornText(fileName, "Vorn Input", "inp", engine::ListEnd::EndLine) {}

  bool OpenExportOutput() override;
  bool Write() override;
};

// The output listing; lists end by the counts of its summary.
class HandleVornOutput : public HandleVornText {
public:
  explicit HandleVornOutput(std::string_view fileName)
      : HandleVornText(fileName, "Vorn Output", "out", engine::ListEnd::ByCount) {}
};

// The parameter file: its lists become collections of the handler's record.
class HandleVornParameter : public HandleVornText {
public:
  explicit HandleVornParameter(std::string_view fileName)
      : HandleVornText(fileName, "Vorn Parameter", "par", engine::ListEnd::EndLine) {}

  bool Read() override;
};

}  // namespace corvane
