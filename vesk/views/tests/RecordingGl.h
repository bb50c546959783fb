/*
 * Stands in for OpenGL in tests of the views: each drawing or state call is appended to one list
 * as a name and numbers, which a test then reads back. Nothing is drawn and no context is needed.
 * The recorder keeps just enough state to answer the calls that return something, namely the
 * display list names in use and the result of FinishPicture.
 */
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/views/GlCalls.h"

namespace vesk::test {

// One OpenGL call: its name without "gl" and its numeric arguments.
struct GlCall {
  // Enumerated arguments of Begin and MatrixMode are part of the name, as in "Begin lines" or
  // "MatrixMode projection".
  std::string name;
  // Floats are widened, not rounded: a recorded 0.1F equals double(0.1F) but not 0.1.
  std::vector<double> args;
};

// A line segment drawn between Begin(lines) and End, with its colour.
struct GlSegment {
  std::array<float, 3> colour;
  std::array<float, 3> from;
  std::array<float, 3> to;
};

// OpenGL calls recorded instead of made.
class RecordingGl : public GlCalls {
public:
  // Grows over the recorder's whole life; a test that wants one picture alone uses a new recorder
  // or clears it.
  std::vector<GlCall> calls;
  // What FinishPicture answers.
  bool pictureShown = true;

  // The recorded calls of the name, in order.
  std::vector<GlCall> Named(std::string_view name) const;
  // The vertex pairs of every Begin(lines) .. End, in order.
  std::vector<GlSegment> LineSegments() const;
  // The names of the calls, in order.
  std::vector<std::string> Names() const;

  void Begin(Primitive primitive) override;
  void End() override { Add("End", {}); }
  void Color(float red, float green, float blue) override { Add("Color", {red, green, blue}); }
  void Vertex(float x, float y, float z) override { Add("Vertex", {x, y, z}); }
  void PushMatrix() override { Add("PushMatrix", {}); }
  void PopMatrix() override { Add("PopMatrix", {}); }
  void Rotate(float degrees, float x, float y, float z) override {
    Add("Rotate", {degrees, x, y, z});
  }
  void ClearColor(float red, float green, float blue, float alpha) override {
    Add("ClearColor", {red, green, blue, alpha});
  }
  void ClearDepth(double depth) override { Add("ClearDepth", {depth}); }
  void Clear() override { Add("Clear", {}); }
  void Enable(unsigned capability) override { Add("Enable", {double(capability)}); }
  void Disable(unsigned capability) override { Add("Disable", {double(capability)}); }
  void DepthFunc(unsigned function) override { Add("DepthFunc", {double(function)}); }
  void ShadeModel(unsigned mode) override { Add("ShadeModel", {double(mode)}); }
  // Only the four values are kept, so calls for different lights or parameters look alike in the
  // record.
  void Light(unsigned, unsigned, const std::array<float, 4>& v) override {
    Add("Light", {v[0], v[1], v[2], v[3]});
  }
  // Both overloads record the same name; four arguments or one tell them apart.
  void Material(unsigned, unsigned, const std::array<float, 4>& v) override {
    Add("Material", {v[0], v[1], v[2], v[3]});
  }
  void Material(unsigned, unsigned, float value) override { Add("Material", {value}); }
  void Viewport(int x, int y, int width, int height) override {
    Add("Viewport", {double(x), double(y), double(width), double(height)});
  }
  void MatrixMode(Matrix matrix) override {
    Add(matrix == Matrix::projection ? "MatrixMode projection" : "MatrixMode modelView", {});
  }
  void LoadIdentity() override { Add("LoadIdentity", {}); }
  void Ortho(double l, double r, double b, double t, double n, double f) override {
    Add("Ortho", {l, r, b, t, n, f});
  }
  void Frustum(double l, double r, double b, double t, double n, double f) override {
    Add("Frustum", {l, r, b, t, n, f});
  }
  void Translate(float x, float y, float z) override { Add("Translate", {x, y, z}); }
  // The sixteen numbers keep the order in which they were passed.
  void MultMatrix(const std::array<float, 16>& m) override {
    Add("MultMatrix", std::vector<double>(m.begin(), m.end()));
  }
  unsigned GenLists(int range) override;
  // A query, not recorded: whether GenLists of this recorder made the name.
  bool IsList(unsigned list) override { return lists_.contains(list); }
  void DeleteLists(unsigned list, int range) override;
  void NewList(unsigned list) override { Add("NewList", {double(list)}); }
  void EndList() override { Add("EndList", {}); }
  void CallList(unsigned list) override { Add("CallList", {double(list)}); }
  bool FinishPicture() override {
    Add("FinishPicture", {});
    return pictureShown;
  }

private:
  // Takes both by value, so that temporaries are moved into the record rather than copied.
  void Add(std::string name, std::vector<double> args) {
    calls.push_back({std::move(name), std::move(args)});
  }
  // Starts at 1 because OpenGL uses 0 for no list. Deleted names are not handed out again.
  unsigned nextList_ = 1;
  // Names made by GenLists and not yet deleted; NewList adds none.
  std::set<unsigned> lists_;
};

}  // namespace vesk::test
